// Resource bundles from arbitrary bytes: the input is stored as one bundle
// file of the ROM file system (in RAM only), then loaded, and every kind of
// lookup is made on it.
#include "drv/flashImage.h"
#include "graphics/bitmapMemory.h"
#include "media/resources.h"
#include "romfs/romfs.h"

#include <cstring>

namespace {

bool setUp()
{
    ext_flash_setFileOps(&ext_flash_fileOpsNone);
    bool created = false;
    ext_flash_init(&created);
    rfs_initFileSystem();
    bitmapMemory_InitMemory();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    (void)ready;
    if (size < 2 || size > 100000) return 0;
    // The first byte picks the category (and with it the kind of lookup).
    static const uint8_t categories[] = {0, 1, 3, 4, 9};
    const uint8_t c = categories[data[0] % sizeof categories];
    const char* name = res_getResourceFileName(c);
    if (!rfs_storeFile(name, data + 1, uint32_t(size - 1), 0xC000, true)) return 0;
    while (!rfs_readyForUse()) {
    }
    res_loadResources();
    const uint16_t count = res_getNoOfCategoryResources(c);
    for (uint32_t e = 0; e <= uint32_t(count) + 1 && e < 600; e++) {
        uint32_t length = 0;
        const uint8_t* p = res_getMediaAddress(uint16_t(c * 4096 + e), &length);
        if (p != nullptr && length > 0) {
            // Touch every byte of the entry: it must lie inside the file.
            volatile uint8_t sum = 0;
            for (uint32_t i = 0; i < length; i++) sum = uint8_t(sum + p[i]);
        }
        bitmapMemory_ClearMemory();
    }
    for (uint16_t i = 0; i < json_getNumberOfJsonTemplates() + 1; i++) {
        const char* n = json_getJsonTemplateName(i);
        uint16_t length = 0;
        if (n != nullptr) (void)json_getJsonTemplate(n, &length);
    }
    uint16_t length = 0;
    (void)json_getJsonTemplate("sample", &length);
    rfs_deleteFileByName(name);
    return 0;
}
