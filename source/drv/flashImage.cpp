/*
 * Keeps the contents of a flash chip in one RAM buffer mirrored by an image file. ext_flash_init
 * has to run first: it sizes the buffer, fills it from the file or creates a zeroed file, and only
 * then lets writes through. After that, callers read RAM directly through sector pointers, while
 * erases and page writes go to the file first and change RAM only once that succeeded. All file
 * access passes through a replaceable table of functions, so the same logic also runs without a
 * disk.
 */
#include "drv/flashImage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "src/diagLog.h"
#include "src/paths.h"

namespace {

// Log module of the storage layers (a plain number, so type bits combine with it).
constexpr uint16_t RFS_LOG = LOG_ROMFS;

// Flash identification word; the capacity code sits in bits 16..23.
uint32_t ids = 0;
// The RAM copy of the whole image; allocated once, never freed.
uint8_t* ext_flash_buffer = nullptr;
// Set when the image exists but could not be read: nothing may overwrite it.
bool writesRefused = true;
// Never null, because ext_flash_setFileOps turns null into the real table; the code below calls
// through it unchecked.
const T_EXT_FLASH_FILE_OPS* fileOps = &ext_flash_fileOpsReal;

// ---- real file calls (stdio) ----

// Creates the missing folders above path (the image's data folder).
void makeParentDirs(const char* path) {
    char dir[PATHS_MAX_LENGTH];
    int n = std::snprintf(dir, sizeof dir, "%s", path);
    // A cut-off path would create wrong folders, so a path that is too long creates none.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof dir) return;
    // Starts after the first character so a leading slash is not taken for an empty name. For
    // "/a/b/c.bin" this makes "/a" and then "/a/b"; the file name has no slash after it and is
    // left out. An existing folder just makes mkdir fail, which is ignored.
    for (char* p = dir + 1; *p != 0; p++) {
        if (*p != '/') continue;
        *p = 0;
        ::mkdir(dir, 0755);
        *p = '/';
    }
}

void* realOpen(const char* path, T_EXT_FLASH_OPEN_MODE mode, int* error) {
    if (mode == EXT_FLASH_OPEN_CREATE) makeParentDirs(path);
    // "r+b" needs an existing file and keeps its bytes, whereas "wb" empties it, so in-place
    // writes must use the update mode.
    const char* how = mode == EXT_FLASH_OPEN_READ ? "rb" : mode == EXT_FLASH_OPEN_UPDATE ? "r+b" : "wb";
    // Cleared so that an old ENOENT cannot be reported here; ext_flash_init would take it as leave
    // to create the image anew.
    errno = 0;
    FILE* f = std::fopen(path, how);
    if (f == nullptr && error != nullptr) *error = errno != 0 ? errno : EIO;
    return f;
}

size_t realRead(void* handle, uint8_t* buffer, size_t len) {
    return std::fread(buffer, 1, len, static_cast<FILE*>(handle));
}

bool realSeek(void* handle, uint32_t offset) {
    return std::fseek(static_cast<FILE*>(handle), static_cast<long>(offset), SEEK_SET) == 0;
}

size_t realWrite(void* handle, const uint8_t* data, size_t len) {
    return std::fwrite(data, 1, len, static_cast<FILE*>(handle));
}

bool realSync(void* handle) {
    FILE* f = static_cast<FILE*>(handle);
    // fflush must come first: fsync sees only what has already left the stdio buffer.
    return std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
}

// fclose writes out buffered data, so a failed write may show up only here. Callers therefore
// count its result.
bool realClose(void* handle) { return std::fclose(static_cast<FILE*>(handle)) == 0; }

// ---- disk-less file calls ----

int noneHandle;

// The address only serves as a non-null handle. With these calls ext_flash_init finds an existing,
// empty image: the first read gives 0, RAM stays zero and createdNew stays false.
void* noneOpen(const char*, T_EXT_FLASH_OPEN_MODE, int*) { return &noneHandle; }
size_t noneRead(void*, uint8_t*, size_t) { return 0; }
bool noneSeek(void*, uint32_t) { return true; }
size_t noneWrite(void*, const uint8_t*, size_t len) { return len; }
bool noneSync(void*) { return true; }
bool noneClose(void*) { return true; }

// Writes len bytes at offset of the image file: open for update, seek,
// write, close. True only when all of it succeeded.
bool writeThrough(uint32_t offset, const uint8_t* data, size_t len) {
    if (writesRefused) {
        diag_logmsg(RFS_LOG | LOG_ERROR, "ROM image write at %lu refused: image was not read",
                    static_cast<unsigned long>(offset));
        return false;
    }
    int error = 0;
    void* h = fileOps->open(paths_get(PATH_ROM_IMAGE), EXT_FLASH_OPEN_UPDATE, &error);
    if (h == nullptr) {
        diag_logmsg(RFS_LOG | LOG_ERROR, "Cannot open ROM image for writing: %s", std::strerror(error));
        return false;
    }
    bool ok = fileOps->seek(h, offset) && fileOps->write(h, data, len) == len;
    // close stands first so that it runs even after a failed seek or write; the other way round,
    // the handle would leak.
    ok = fileOps->close(h) && ok;
    if (!ok) {
        diag_logmsg(RFS_LOG | LOG_ERROR, "Cannot write %u bytes at %lu of ROM image",
                    static_cast<unsigned>(len), static_cast<unsigned long>(offset));
    }
    return ok;
}

}  // namespace

const T_EXT_FLASH_FILE_OPS ext_flash_fileOpsReal = {realOpen, realRead, realSeek, realWrite, realSync, realClose};
const T_EXT_FLASH_FILE_OPS ext_flash_fileOpsNone = {noneOpen, noneRead, noneSeek, noneWrite, noneSync, noneClose};

// Keeps the pointer, not a copy, so the table must outlive its use.
void ext_flash_setFileOps(const T_EXT_FLASH_FILE_OPS* ops) {
    fileOps = ops != nullptr ? ops : &ext_flash_fileOpsReal;
}

bool ext_flash_init(bool* createdNew) {
    bool created = false;
    if (createdNew != nullptr) *createdNew = false;
    ids = EXT_FLASH_IDS;
    // Refused again on each call, so a failed repeat of the init also blocks writing.
    writesRefused = true;
    const uint32_t size = ext_flash_getImageSize();
    if (ext_flash_buffer == nullptr) {
        ext_flash_buffer = static_cast<uint8_t*>(std::calloc(size, 1));
        if (ext_flash_buffer == nullptr) {
            diag_logmsg(RFS_LOG | LOG_ERROR, "Cannot allocate %lu bytes for the ROM image",
                        static_cast<unsigned long>(size));
            return false;
        }
    } else {
        // A repeated init reuses the buffer, so sector pointers handed out earlier stay valid,
        // though their contents are reloaded.
        std::memset(ext_flash_buffer, 0, size);
    }

    const char* path = paths_get(PATH_ROM_IMAGE);
    int error = 0;
    void* h = fileOps->open(path, EXT_FLASH_OPEN_READ, &error);
    if (h != nullptr) {
        // A shorter file leaves the rest zero; a read error keeps what was read.
        uint32_t done = 0;
        while (done < size) {
            size_t n = fileOps->read(h, ext_flash_buffer + done, size - done);
            if (n == 0) break;
            done += static_cast<uint32_t>(n);
        }
        fileOps->close(h);
        writesRefused = false;
        return true;
    }
    // Creating empties the file, so only a certain "does not exist" may go on to it.
    if (error != ENOENT) {
        // The image is there but cannot be read: leave it alone.
        diag_logmsg(RFS_LOG | LOG_ERROR, "Cannot read ROM image: %s", std::strerror(error));
        return false;
    }

    h = fileOps->open(path, EXT_FLASH_OPEN_CREATE, &error);
    if (h == nullptr) {
        diag_logmsg(RFS_LOG | LOG_ERROR, "Cannot create ROM image: %s", std::strerror(error));
        return false;
    }
    created = true;
    writesRefused = false;
    bool ok = fileOps->write(h, ext_flash_buffer, size) == size;
    ok = fileOps->close(h) && ok;
    // Set even when the zero fill failed, since the file has been created by then.
    if (createdNew != nullptr) *createdNew = created;
    if (!ok) {
        diag_logmsg(RFS_LOG | LOG_ERROR, "Cannot write the new ROM image");
        return false;
    }
    return true;
}

uint32_t ext_flash_getIds() { return ids; }

uint16_t ext_flash_sectorsForCapacityCode(uint8_t code) {
    switch (code) {
    case 0x18: return 4096;
    case 0x19: return 8192;
    case 0x1A: return 16384;
    case 0x1B: return 32768;
    default: return 0;
    }
}

uint16_t ext_flash_getNoOfSectors() {
    // Reads the constant, not ids, so the size is known before ext_flash_init. A code of 0x19 in
    // bits 16..23 gives 8192 sectors; an unknown code gives 0, which puts every sector out of
    // range.
    return ext_flash_sectorsForCapacityCode(static_cast<uint8_t>((EXT_FLASH_IDS >> 16) & 0xFFu));
}

uint32_t ext_flash_getImageSize() {
    return static_cast<uint32_t>(ext_flash_getNoOfSectors()) * EXT_FLASH_SECTOR_SIZE;
}

// Points into the live buffer; changes made through it do not reach the file.
uint8_t* ext_flash_getSectorStart(uint16_t sector) {
    if (ext_flash_buffer == nullptr || sector >= ext_flash_getNoOfSectors()) return nullptr;
    return ext_flash_buffer + static_cast<uint32_t>(sector) * EXT_FLASH_SECTOR_SIZE;
}

// Zeroes only the first byte of the sector, in the file and then in RAM; the remaining bytes keep
// their old values.
bool ext_flash_eraseSectorShallow(uint16_t sector) {
    uint8_t* p = ext_flash_getSectorStart(sector);
    if (p == nullptr) {
        diag_logmsg(RFS_LOG | LOG_ERROR, "Cannot erase sector %u", static_cast<unsigned>(sector));
        return false;
    }
    const uint8_t zero = 0;
    if (!writeThrough(static_cast<uint32_t>(sector) * EXT_FLASH_SECTOR_SIZE, &zero, 1)) return false;
    p[0] = 0;
    return true;
}

bool ext_flash_eraseSector(uint16_t sector) { return ext_flash_eraseSectorShallow(sector); }

bool ext_flash_eraseBlock(uint16_t firstSector) { return ext_flash_eraseSectorShallow(firstSector); }

bool ext_flash_writePage(uint32_t page, const uint8_t data[EXT_FLASH_PAGE_SIZE]) {
    const uint32_t pages = static_cast<uint32_t>(ext_flash_getNoOfSectors()) * EXT_FLASH_PAGES_PER_SECTOR;
    if (ext_flash_buffer == nullptr || page >= pages || data == nullptr) {
        diag_logmsg(RFS_LOG | LOG_ERROR, "Cannot write page %lu", static_cast<unsigned long>(page));
        return false;
    }
    const uint32_t offset = page * EXT_FLASH_PAGE_SIZE;
    if (!writeThrough(offset, data, EXT_FLASH_PAGE_SIZE)) return false;
    // memmove, because data may itself point into this buffer, for instance from
    // ext_flash_getSectorStart.
    std::memmove(ext_flash_buffer + offset, data, EXT_FLASH_PAGE_SIZE);
    return true;
}

bool ext_flash_idle() { return true; }

bool ext_flash_sync() {
    if (writesRefused) return false;
    int error = 0;
    void* h = fileOps->open(paths_get(PATH_ROM_IMAGE), EXT_FLASH_OPEN_UPDATE, &error);
    if (h == nullptr) {
        diag_logmsg(RFS_LOG | LOG_ERROR, "Cannot open ROM image for sync: %s", std::strerror(error));
        return false;
    }
    bool ok = fileOps->sync(h);
    ok = fileOps->close(h) && ok;
    if (!ok) diag_logmsg(RFS_LOG | LOG_ERROR, "Cannot sync ROM image");
    return ok;
}
