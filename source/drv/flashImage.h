#pragma once
// The flash image: the serial NOR flash of the file system, kept as one image
// file (paths_get(PATH_ROM_IMAGE)) that lives whole in RAM and is written
// through to disk on every change. 4 KiB sectors, 256-byte pages, 64 KiB blocks.
#include <cstddef>
#include <cstdint>

constexpr uint32_t EXT_FLASH_SECTOR_SIZE = 4096;
constexpr uint32_t EXT_FLASH_PAGE_SIZE = 256;
constexpr uint32_t EXT_FLASH_PAGES_PER_SECTOR = EXT_FLASH_SECTOR_SIZE / EXT_FLASH_PAGE_SIZE;
constexpr uint32_t EXT_FLASH_SECTORS_PER_BLOCK = 16;
// The identification word the image reports (capacity code 0x19: 8192 sectors).
constexpr uint32_t EXT_FLASH_IDS = 0x190000;

// How the image file is opened.
enum T_EXT_FLASH_OPEN_MODE {
    EXT_FLASH_OPEN_READ,    // read only; fails when the file is missing
    EXT_FLASH_OPEN_UPDATE,  // read and write, no truncation
    EXT_FLASH_OPEN_CREATE,  // create or truncate, write only
};

// The file calls of the layer. The product uses ext_flash_fileOpsReal; tests
// substitute failing or power-losing tables, fuzzers and benchmarks the
// disk-less one. A handle is opaque; nullptr is a failed open with *error
// holding the errno value.
struct T_EXT_FLASH_FILE_OPS {
    void* (*open)(const char* path, T_EXT_FLASH_OPEN_MODE mode, int* error);
    // Reads up to len bytes; returns how many were read.
    size_t (*read)(void* handle, uint8_t* buffer, size_t len);
    bool (*seek)(void* handle, uint32_t offset);
    // Writes len bytes; returns how many were written.
    size_t (*write)(void* handle, const uint8_t* data, size_t len);
    // Flushes the file to the device (fsync).
    bool (*sync)(void* handle);
    // Closes the handle; false when buffered data could not be written.
    bool (*close)(void* handle);
};

extern const T_EXT_FLASH_FILE_OPS ext_flash_fileOpsReal;
// No file at all: reads give nothing (the image starts zeroed), writes succeed.
extern const T_EXT_FLASH_FILE_OPS ext_flash_fileOpsNone;

// Selects the file calls; nullptr selects the real ones. Set before ext_flash_init.
void ext_flash_setFileOps(const T_EXT_FLASH_FILE_OPS* ops);

// Allocates the zero-filled RAM copy (once; a later call reuses and zeroes it)
// and loads the image file, creating it only when it does not exist.
// createdNew tells whether it was created. False when there is no RAM copy or
// the image could neither be read nor created; after a failed open of an
// existing image every erase and page write is refused until the next init.
bool ext_flash_init(bool* createdNew);

// The identification word (EXT_FLASH_IDS after init).
uint32_t ext_flash_getIds();
// Sectors for a capacity code: 0x18 4096, 0x19 8192, 0x1A 16384, 0x1B 32768, else 0.
uint16_t ext_flash_sectorsForCapacityCode(uint8_t code);
// Number of sectors of the image (8192).
uint16_t ext_flash_getNoOfSectors();
// Size of the image in bytes (sectors x 4096).
uint32_t ext_flash_getImageSize();

// The sector's first byte in the RAM copy; nullptr for a sector out of range
// or when there is no RAM copy.
uint8_t* ext_flash_getSectorStart(uint16_t sector);

// Shallow erase: the sector's first byte becomes 0, on disk first, then in
// RAM. False (RAM unchanged, error logged) when the image cannot be written.
bool ext_flash_eraseSectorShallow(uint16_t sector);
// Erase of a sector and of a block are the shallow erase of the named sector.
bool ext_flash_eraseSector(uint16_t sector);
bool ext_flash_eraseBlock(uint16_t firstSector);
// Programs one whole page (page = sector x 16 + page in sector); on disk
// first, then in RAM. False (RAM unchanged, error logged) on failure.
bool ext_flash_writePage(uint32_t page, const uint8_t data[EXT_FLASH_PAGE_SIZE]);
// The image never reports a busy device.
bool ext_flash_idle();
// Opens, fsyncs and closes the image file.
bool ext_flash_sync();
