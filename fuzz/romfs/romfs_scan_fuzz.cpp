// Fuzzes the start-up scan of the flash image: the input is placed at sector
// 0 and then so that it ends at the image's last byte, in a disk-less image
// that stays allocated across runs. Each pass scans, iterates, looks up and
// pattern-deletes the names found and stores one file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drv/flashImage.h"
#include "romfs/romfs.h"

extern "C" void __wrap__Z11diag_logmsgtPKcz(uint16_t, const char*, ...);
// The log is not what is fuzzed here.
extern "C" void __wrap__Z11diag_logmsgtPKcz(uint16_t, const char*, ...) {}

namespace {

constexpr size_t MAX_INPUT = 256 * 1024;
char names[RFS_MAX_FILES][RFS_NAME_COMPARE_LENGTH + 2];
int nameCount = 0;
uint8_t storeData[6000];

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool collect(const char* name, rfs_fileInfo* info) {
    const uint8_t* image = ext_flash_getSectorStart(0);
    const uint8_t* end = image + ext_flash_getImageSize();
    check(info->fileStart >= image && info->fileStart + info->fileSize <= end);
    if (nameCount < RFS_MAX_FILES) {
        std::strncpy(names[nameCount], name, RFS_NAME_COMPARE_LENGTH + 1);
        names[nameCount][RFS_NAME_COMPARE_LENGTH + 1] = 0;
        nameCount++;
    }
    return false;
}

void finish() {
    for (int i = 0; i < 100000 && !rfs_readyForUse(); i++) {
    }
    check(rfs_readyForUse());
}

// Runs one pass over the image and returns it to all zeros.
void pass(const uint8_t* data, size_t size, uint32_t offset) {
    uint8_t* image = ext_flash_getSectorStart(0);
    std::memcpy(image + offset, data, size);
    rfs_initFileSystem();
    nameCount = 0;
    rfs_iterateFiles(collect);
    check(nameCount == rfs_countFiles());
    for (int i = 0; i < nameCount; i++) {
        size_t len = 0;
        uint16_t attributes = 0;
        check(rfs_getFile(names[i], &len, &attributes) != nullptr);
    }
    for (int i = 0; i < nameCount; i += 3) {
        char pattern[RFS_NAME_COMPARE_LENGTH + 2];
        const size_t len = std::strlen(names[i]);
        switch (i % 4) {
        case 0:
            std::snprintf(pattern, sizeof pattern, "*%s", names[i] + (len > 3 ? len - 3 : 0));
            break;
        case 1:
            std::snprintf(pattern, sizeof pattern, "%.2s*", names[i]);
            break;
        default:
            std::snprintf(pattern, sizeof pattern, "%s", names[i]);
            break;
        }
        rfs_deleteFileByName(pattern);
    }
    const uint32_t storeLen = 1 + (size > 0 ? data[0] * 20u : 0);
    for (uint32_t i = 0; i < storeLen; i++) storeData[i] = static_cast<uint8_t>(i * 7 + size);
    if (rfs_storeFile("fuzz.bin", storeData, storeLen, 0x4000, true)) {
        finish();
        size_t len = 0;
        const uint8_t* p = rfs_getFile("fuzz.bin", &len, nullptr);
        check(p != nullptr && len == storeLen && std::memcmp(p, storeData, storeLen) == 0);
        rfs_fileInfo* info = rfs_iterateFiles(
            [](const char* name, rfs_fileInfo*) { return std::strcmp(name, "fuzz.bin") == 0; });
        check(info != nullptr);
        // Whole pages were programmed: clear up to the end of the last one.
        uint8_t* first = ext_flash_getSectorStart(info->romSector);
        const size_t used = static_cast<size_t>(info->fileStart + len - first);
        std::memset(first, 0, (used + EXT_FLASH_PAGE_SIZE - 1) / EXT_FLASH_PAGE_SIZE * EXT_FLASH_PAGE_SIZE);
    }
    std::memset(image + offset, 0, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        ext_flash_setFileOps(&ext_flash_fileOpsNone);
        bool created = false;
        if (!ext_flash_init(&created)) std::abort();
        ready = true;
    }
    if (size > MAX_INPUT) size = MAX_INPUT;
    pass(data, size, 0);
    pass(data, size, ext_flash_getImageSize() - static_cast<uint32_t>(size));
    return 0;
}
