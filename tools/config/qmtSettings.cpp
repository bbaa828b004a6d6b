// qmt-settings: reads and changes fields of the user settings ("user.mdu")
// inside a flash image with the product's own flash, file-system and
// configuration code.
//
//   qmt-settings IMAGE set NAME VALUE [NAME VALUE ...]
//   qmt-settings IMAGE get NAME
//
// NAME is a field of the settings record (its field table). Values:
// numbers in decimal or 0x hex within the field's width, texts of at most
// the field's width, PINs of 5 digits, periods as ON,OFF (minutes).
// Every pair is checked before anything is written; the file is stored
// once. Exit status: 0 done, 1 refused or failed, 2 usage.
//
// The image must exist (a missing one is not created). Log lines of
// warning and above go to standard error; the machine's log is never written.
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "config/configFiles.h"
#include "config/configRecords.h"
#include "config/modelFiles.h"
#include "drv/flashImage.h"
#include "romfs/romfs.h"
#include "src/paths.h"
#include "toolLog.h"


namespace {


int usage() {
    std::fputs("usage: qmt-settings IMAGE set NAME VALUE [NAME VALUE ...]\n"
               "       qmt-settings IMAGE get NAME\n",
               stderr);
    return 2;
}

uint8_t* mduBytes() { return reinterpret_cast<uint8_t*>(&mdu); }

// Opens the image and loads the user configuration as the machine does at start.
bool openSettings(const char* image) {
    std::string target = image;
    if (target.empty()) return toolLog_fail("no image given") == 0;
    if (target[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr) return toolLog_fail("cannot resolve %s", image) == 0;
        target = std::string(cwd) + "/" + target;
    }
    struct stat st;
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return toolLog_fail("no image %s", image) == 0;
    }
    if (!paths_setOverride(PATH_ROM_IMAGE, target.c_str())) return toolLog_fail("image path %s is too long", image) == 0;
    bool created = false;
    if (!ext_flash_init(&created) || created) return toolLog_fail("cannot open image %s", image) == 0;
    rfs_initFileSystem();
    size_t size = 0;
    if (rfs_getFile(userModelFile, &size, nullptr) == nullptr) {
        return toolLog_fail("no %s in %s", userModelFile, image) == 0;
    }
    if (!config_loadUserConfig(nullptr)) return toolLog_fail("the user configuration of %s does not load", image) == 0;
    return true;
}

// Unsigned number: decimal or 0x hex, no sign, nothing after it.
bool parseNumber(const char* text, unsigned long long max, unsigned long long* out) {
    if (text[0] == '\0' || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
        if (text[0] == '\0' || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    }
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, base);
    if (errno != 0 || end == text || *end != '\0' || v > max) return false;
    *out = v;
    return true;
}

// The field's new bytes from text; false when the value does not fit.
bool encode(const T_RECORD_FIELD& f, const char* value, uint8_t* bytes) {
    std::memset(bytes, 0, f.width);
    switch (f.kind) {
    case FIELD_UNSIGNED: {
        if (f.width != 1 && f.width != 2 && f.width != 4) return false;
        unsigned long long v = 0;
        const unsigned long long max = f.width == 4 ? 0xFFFFFFFFull : (1ull << (8 * f.width)) - 1;
        if (!parseNumber(value, max, &v)) return false;
        for (int i = 0; i < f.width; i++) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
        return true;
    }
    case FIELD_SIGNED: {
        if (f.width != 1) return false;
        bool negative = value[0] == '-';
        unsigned long long v = 0;
        if (!parseNumber(negative ? value + 1 : value, negative ? 128 : 127, &v)) return false;
        bytes[0] = static_cast<uint8_t>(static_cast<int8_t>(negative ? -static_cast<int>(v) : static_cast<int>(v)));
        return true;
    }
    case FIELD_TEXT: {
        size_t n = std::strlen(value);
        if (n > f.width) return false;
        std::memcpy(bytes, value, n);
        return true;
    }
    case FIELD_PIN: {
        if (std::strlen(value) != f.width) return false;
        for (size_t i = 0; i < f.width; i++) {
            if (value[i] < '0' || value[i] > '9') return false;
            bytes[i] = static_cast<uint8_t>(value[i]);
        }
        return true;
    }
    case FIELD_PERIOD: {
        if (f.width != sizeof(T_PERIOD)) return false;
        const char* comma = std::strchr(value, ',');
        if (comma == nullptr) return false;
        std::string on(value, static_cast<size_t>(comma - value));
        unsigned long long a = 0;
        unsigned long long b = 0;
        if (!parseNumber(on.c_str(), 0xFFFF, &a) || !parseNumber(comma + 1, 0xFFFF, &b)) return false;
        rec_set16(bytes, static_cast<uint16_t>(a));
        rec_set16(bytes + 2, static_cast<uint16_t>(b));
        return true;
    }
    }
    return false;
}

void print(const T_RECORD_FIELD& f) {
    const uint8_t* p = mduBytes() + f.offset;
    switch (f.kind) {
    case FIELD_UNSIGNED:
        if (f.width == 1) std::printf("%u\n", static_cast<unsigned>(p[0]));
        if (f.width == 2) std::printf("%u\n", static_cast<unsigned>(rec_get16(p)));
        if (f.width == 4) std::printf("%lu\n", static_cast<unsigned long>(rec_get32(p)));
        return;
    case FIELD_SIGNED:
        std::printf("%d\n", static_cast<int>(static_cast<int8_t>(p[0])));
        return;
    case FIELD_TEXT:
    case FIELD_PIN: {
        size_t n = 0;
        while (n < f.width && p[n] != 0) n++;
        std::fwrite(p, 1, n, stdout);
        std::fputc('\n', stdout);
        return;
    }
    case FIELD_PERIOD:
        std::printf("%u,%u\n", static_cast<unsigned>(rec_get16(p)), static_cast<unsigned>(rec_get16(p + 2)));
        return;
    }
}

const T_RECORD_FIELD* findField(const char* name) {
    const T_RECORD_FIELD* f = rec_findField(mdd_fields, mdd_fieldsCount, name);
    if (f == nullptr) toolLog_fail("no settings field %s", name);
    return f;
}

bool fieldFits(const T_RECORD_FIELD& f) { return f.width <= 32 && f.offset + f.width <= MDD_SIZE; }

int get(const char* image, const char* name) {
    if (!openSettings(image)) return 1;
    const T_RECORD_FIELD* f = findField(name);
    if (f == nullptr) return 1;
    if (!fieldFits(*f)) return toolLog_fail("field %s lies outside the settings", name);
    print(*f);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int set(const char* image, int pairs, char** args) {
    if (!openSettings(image)) return 1;
    struct Change {
        const T_RECORD_FIELD* field;
        uint8_t bytes[32];
    };
    static Change changes[64];
    if (pairs > static_cast<int>(sizeof changes / sizeof changes[0])) return toolLog_fail("too many fields at once");
    // Every value is checked before the first one is written.
    for (int i = 0; i < pairs; i++) {
        const char* name = args[2 * i];
        const char* value = args[2 * i + 1];
        const T_RECORD_FIELD* f = findField(name);
        if (f == nullptr) return 1;
        if (!fieldFits(*f)) return toolLog_fail("field %s lies outside the settings", name);
        if (!encode(*f, value, changes[i].bytes)) {
            return toolLog_fail("value %s does not fit field %s (%u bytes)", value, name, static_cast<unsigned>(f->width));
        }
        changes[i].field = f;
    }
    for (int i = 0; i < pairs; i++) {
        std::memcpy(mduBytes() + changes[i].field->offset, changes[i].bytes, changes[i].field->width);
    }
    mdu_notifyMduChanged();
    if (!config_saveUserConfig()) return toolLog_fail("storing %s failed", userModelFile);
    while (!rfs_readyForUse()) {
    }
    if (rfs_lastStoreFailed()) return toolLog_fail("storing %s failed", userModelFile);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    toolLog_setup("qmt-settings", 0x0400);
    if (argc < 4) return usage();
    const std::string cmd = argv[2];
    if (cmd == "get" && argc == 4) return get(argv[1], argv[3]);
    if (cmd == "set" && argc >= 5 && (argc - 3) % 2 == 0) return set(argv[1], (argc - 3) / 2, argv + 3);
    return usage();
}
