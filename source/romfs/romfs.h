#pragma once
// The ROM file system: a flat file system in the flash image. Each file is
// one run of 4096-byte sectors starting with a self-describing header; a RAM
// table of up to 150 files is built at start-up and files are used in place.
#include <cstddef>
#include <cstdint>

constexpr int RFS_MAX_FILES = 150;
// Names are 1..39 characters from 0x20..0x7A; lookups compare 40 characters.
constexpr int RFS_MAX_NAME_LENGTH = 39;
constexpr int RFS_NAME_COMPARE_LENGTH = 40;
// Data size: 1 .. 2^24 - 1 bytes.
constexpr uint32_t RFS_MAX_FILE_SIZE = 0xFFFFFF;
constexpr uint16_t RFS_UNUSED_SECTOR = 0xFFFF;

// Attribute bits.
constexpr uint16_t RFS_ATTR_SYSTEM = 0x8000;     // never replaced by a non-system file
constexpr uint16_t RFS_ATTR_CRC = 0x4000;        // header carries a CRC of the data
constexpr uint16_t RFS_ATTR_CUP_LOGO = 0x0001;
constexpr uint16_t RFS_ATTR_SCREENSAVER_LOGO = 0x0002;
constexpr uint16_t RFS_ATTR_RECIPE_IMAGE = 0x0004;
constexpr uint16_t RFS_ATTR_SLIDESHOW_IMAGE = 0x0008;

struct rfs_fileInfo {
    const uint8_t* fileStart;  // first data byte in the RAM copy of the image
    uint32_t fileSize;         // data size in bytes
    uint16_t romSector;        // first sector of the run; RFS_UNUSED_SECTOR: unused entry
    uint16_t attributes;
};

// Called with the file's name and entry; returning true stops the iteration.
typedef bool (*fp_romFileHandler)(const char* name, rfs_fileInfo* info);

// Clears the table and scans the image (after ext_flash_init).
void rfs_initFileSystem();
// True when no store is pending; otherwise performs one step of it and
// returns true only when that step completed the store.
bool rfs_readyForUse();
// True while the pending store programs pages.
bool rfs_inWritingState();
// Progress of the current phase of the pending store; 100 when idle.
uint8_t rfs_getPercentageDone();
// True when the last accepted store ended because an erase, page write or
// the final sync failed; cleared when the next store is accepted.
bool rfs_lastStoreFailed();

// Calls the handler for every used entry in table order; returns the entry
// whose handler returned true, or nullptr.
rfs_fileInfo* rfs_iterateFiles(fp_romFileHandler fileHandler);
// The data of the file whose name equals name in its first 40 characters
// (case-sensitive); fills length and attributes (either may be nullptr).
const uint8_t* rfs_getFile(const char* name, size_t* fileLen, uint16_t* fileAttributes);
bool rfs_fileExists(const char* name);
// Shallow-erases the file's first sector and frees the entry; false (entry
// kept) when the erase failed.
bool rfs_deleteFile(rfs_fileInfo* info);
// "*suffix" (case-insensitive, "*" alone: every file), "prefix*"
// (case-sensitive) or an exact name (first match only). True when any file
// was deleted.
bool rfs_deleteFileByName(const char* pattern);
// Starts storing a file; the caller's data must stay valid and unchanged
// until rfs_readyForUse returns true.
bool rfs_storeFile(const char* name, const uint8_t* fileContentStart, uint32_t fileLen,
                   uint16_t attributes, bool replaceExisting);
// True when the text behind the last '.' of name equals ext, ignoring case.
bool rfs_hasExtension(const char* name, const char* ext);
// Number of used entries (0 when not idle).
uint8_t rfs_countFiles();

// A header as read from the medium, for listing tools (no CRC check, no erase).
struct rfs_headerInfo {
    const char* name;          // in the RAM copy, 0-terminated
    const uint8_t* fileStart;
    uint32_t fileSize;
    uint16_t attributes;
    uint16_t sectors;          // length of the run
    uint32_t storedCrc;        // only with RFS_ATTR_CRC
};
// Parses the header at the sector; false when it is not a valid header whose
// run fits the image.
bool rfs_readHeader(uint16_t sector, rfs_headerInfo* out);
