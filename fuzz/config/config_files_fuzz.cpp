// The start-up load of the user files and the model files through the real
// ROM file system (disk-less image). The input is split into up to eight
// files by 16-bit little-endian length prefixes: user.mdu, user.mvu,
// user.rcu, then MODEL.mdd, .mvd, .rcd, .mda, .mdm with MODEL taken from
// the user.mdu header.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "config/configFiles.h"
#include "config/modelFiles.h"
#include "drv/flashImage.h"
#include "romfs/romfs.h"

namespace {

bool ready = false;

void storeWhole(const char* name, const uint8_t* data, size_t size) {
    if (size == 0) return;
    if (rfs_storeFile(name, data, static_cast<uint32_t>(size), 0x8000, true)) {
        while (!rfs_readyForUse()) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!ready) {
        ext_flash_setFileOps(&ext_flash_fileOpsNone);
        bool created = false;
        ext_flash_init(&created);
        rfs_initFileSystem();
        ready = true;
    }
    rfs_deleteFileByName("*");
    std::memset(&mdu, 0, sizeof mdu);
    std::memset(&mvu, 0, sizeof mvu);
    std::memset(&rcu, 0, sizeof rcu);
    mdu_setOriginalMvd(nullptr, 0);
    rcu_setOriginalRcd(nullptr, 0);

    static const char* const userNames[] = {"user.mdu", "user.mvu", "user.rcu"};
    static const char* const extensions[] = {"mdd", "mvd", "rcd", "mda", "mdm"};
    char model[9] = "MODEL000";
    size_t at = 0;
    for (int part = 0; part < 8 && at + 2 <= size; part++) {
        size_t len = data[at] | (data[at + 1] << 8);
        at += 2;
        if (len > size - at) len = size - at;
        const uint8_t* p = data + at;
        at += len;
        if (part < 3) {
            storeWhole(userNames[part], p, len);
            if (part == 0 && len >= 10) {
                for (int i = 0; i < 8; i++) {
                    char c = static_cast<char>(p[2 + i]);
                    model[i] = (c >= 0x20 && c <= 0x7A) ? c : 'x';
                }
            }
        } else {
            char name[16];
            std::snprintf(name, sizeof name, "%s.%s", model, extensions[part - 3]);
            storeWhole(name, p, len);
        }
    }
    bool usedDefaults = false;
    config_loadUserConfig(&usedDefaults);
    // The variant choice and the factory defaults over whatever was found.
    for (uint16_t i = 0; i < 3; i++) {
        mdu_setMvuByIndexInMvd(i);
        mdu_getAvailableVariantName(i);
        if (rcd_setRcuByIndexInRcd(i)) {
            uint16_t recipeSize = 0;
            rcu_getDefaultRecipe(rec_get16(rcu.recipes[0].Id), &recipeSize);
        }
    }
    config_getNoOfModels();
    config_getAvailableModelName(0);
    return 0;
}
