// Placeholders for the calls the configuration files make into modules that
// do not offer them yet: medium files, the directory list with its sequence
// numbers, the copied-recipe counters and the tested mark of the user
// settings. Replace each entry of the default table by the real call once
// its module has it.
#include "config/configExternals.h"

#include <cstdio>

namespace {

uint8_t* noMediumLoad(const char*, uint32_t* bytes) {
    if (bytes != nullptr) *bytes = 0;
    return nullptr;
}
uint8_t noMediumWrite(const char*, const char*, const uint8_t*, uint32_t, bool) { return 1; }
bool noMediumDirectory(const char*) { return false; }
void noMediumReadDir(const char*, T_CARD_NAME_FILTER, bool) {}
uint8_t firstSequenceNo(const char*, uint8_t, const char*) { return 0; }
const char* compileName(const char* base, uint8_t number, const char* extension) {
    static char name[16];
    std::snprintf(name, sizeof name, "%s%d%d.%s", base, (number / 10) % 10, number % 10, extension);
    return name;
}
void keepCopiedCounters(uint8_t) {}
void keepTestedMark(bool) {}

const T_CONFIG_EXTERNALS placeholders = {
    noMediumLoad, noMediumWrite, noMediumDirectory, noMediumReadDir,
    firstSequenceNo, compileName, keepCopiedCounters, keepTestedMark,
};

const T_CONFIG_EXTERNALS* current = &placeholders;

}  // namespace

void config_setExternals(const T_CONFIG_EXTERNALS* externals) {
    current = externals != nullptr ? externals : &placeholders;
}

const T_CONFIG_EXTERNALS* config_getExternals() { return current; }
