// The medium imports (settings, variant record, recipes with the copies
// check) and the provisioning reader. The first input byte chooses the
// import; the rest is the medium file. rcu first holds a fixed set of real
// recipes and copies so that the copies check has something to compare.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/configExternals.h"
#include "config/configFiles.h"
#include "config/modelFiles.h"
#include "config/provisioning.h"

namespace {

const uint8_t* input;
size_t inputSize;
uint8_t buffer[70000];

uint8_t* load(const char*, uint32_t* bytes) {
    size_t n = inputSize < sizeof buffer ? inputSize : sizeof buffer;
    std::memcpy(buffer, input, n);
    *bytes = static_cast<uint32_t>(n);
    return n != 0 ? buffer : nullptr;
}
uint8_t write(const char*, const char*, const uint8_t*, uint32_t, bool) { return 0; }
bool mkdirOk(const char*) { return true; }
void readDir(const char*, T_CARD_NAME_FILTER, bool) {}
uint8_t sequence(const char*, uint8_t, const char*) { return 0; }
const char* compile(const char*, uint8_t, const char*) { return "x00.rcu"; }
void resetCopy(uint8_t) {}
void tested(bool) {}
const T_CONFIG_EXTERNALS fakes = {load, write, mkdirOk, readDir, sequence, compile, resetCopy, tested};

// A factory recipe file of one variant with 12 real recipes.
uint8_t factory[69 + 12 * 154];

void prepare() {
    std::memset(factory, 0, sizeof factory);
    factory[0] = 1;
    factory[1] = 4;
    std::memcpy(factory + 2, "42SxS001", 8);
    factory[34] = 1;
    std::memcpy(factory + 35, "42SxA-STANDARD", 14);
    factory[35 + 32] = 154;
    factory[35 + 33] = 12;
    for (int i = 0; i < 12; i++) rec_set16(factory + 69 + 154 * i + 1, static_cast<uint16_t>(100 * (i + 1)));
    rcu_setOriginalRcd(factory, sizeof factory);
    rcu_loadVariantDefaults("42SxA-STANDARD");
    std::memcpy(&rcu.recipes[12], &rcu.recipes[0], sizeof(recipe_s));
    rec_set16(rcu.recipes[12].Id, 101);
    rcu.variant.NrRecipes = 13;
    std::memcpy(mvu.variant.VariantName, "42SxA-STANDARD", 15);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    config_setExternals(&fakes);
    prepare();
    input = data + 1;
    inputSize = size - 1;
    switch (data[0] % 4) {
        case 0:
            config_importUserParametersFromSD("x.mdu");
            break;
        case 1:
            config_importUserMvuFromSD("x.mvu");
            break;
        case 2:
            config_importUserRecipiesFromSD("x.rcu");
            rcd_getRcuLength();
            break;
        default:
            prov_loadFromData(input, inputSize);
            uint32_t code;
            prov_getFallbackCode(PROV_TABLE_HIDDEN, static_cast<uint8_t>(size % 22), &code);
            break;
    }
    return 0;
}
