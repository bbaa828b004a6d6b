/*
 * Stores named files in flash, each starting on a sector boundary with a header and its data
 * directly behind, and keeps a table of them in RAM. rfs_initFileSystem fills the table by
 * scanning the headers and has to run first. Lookups, counts and deletions by name pass a handler
 * to rfs_iterateFiles and share the search text in toFind. rfs_storeFile checks the request,
 * reserves a run of sectors and starts erasing; repeated calls of rfs_readyForUse then carry the
 * erasing, the page writes and the final sync forward. Iteration is refused until that store has
 * ended.
 */
#include "romfs/romfs.h"

#include <cstring>

#include "drv/flashImage.h"
#include "romfs/crc.h"
#include "romfs/stringUtils.h"
#include "src/diagLog.h"

namespace {

// Log module of the storage layers (a plain number, so type bits combine with it).
constexpr uint16_t RFS_LOG = LOG_ROMFS;

// A store goes from erasing to writing to idle; a failure leads from either phase straight back to
// idle.
enum states { IDLE_STATE = 0, ERASING_STATE = 1, WRITING_STATE = 2 };

// Longest header: '[' + 39 name characters + 0 + ",aa,sss,cccc]" = 54, aligned 56.
constexpr int PREPEND_DATA_SIZE = 56;

// An entry is free when its romSector is RFS_UNUSED_SECTOR; its other fields then mean nothing.
rfs_fileInfo files[RFS_MAX_FILES];

// Writer state of the one pending store.
states state = IDLE_STATE;
uint16_t eraseFirstSector = 0;
uint16_t eraseNextSector = 0;
uint16_t eraseLastSector = 0;
uint32_t programNextPage = 0;
// Points into the caller's buffer, which is not copied and must stay unchanged until the store has
// ended.
const uint8_t* fileDataPtr = nullptr;
uint32_t updateFileBytesLeft = 0;
uint32_t updateFileSize = 0;
uint8_t prependData[PREPEND_DATA_SIZE];
// Not zero only until the first page is written, which is how writeStep knows that the header is
// still due.
uint32_t prependDataLen = 0;
uint8_t progressPercentage = 100;
uint8_t pageBuffer[EXT_FLASH_PAGE_SIZE];
// The table entry of the store under way, -1 when there is none; abandonStore uses it to take the
// entry back.
int storeEntry = -1;
bool storeFailed = false;
char storeName[RFS_NAME_COMPARE_LENGTH + 1];

// What the search and delete handlers compare with.
char toFind[RFS_NAME_COMPARE_LENGTH + 1];
// Set by rfs_deleteFile and read by rfs_deleteFileByName, since handlers that go on through the
// table return false even after a deletion.
bool fileDeleted = false;
uint8_t filesInROMFS = 0;

// Space to 'z'. Erased flash (0xFF) and control characters fail, which helps to reject sectors
// that hold no header.
bool isNameChar(uint8_t c) { return c >= 0x20 && c <= 0x7A; }

// Rounds up to a multiple of 4: 54 gives 56, and 56 stays 56.
uint32_t alignedLength(uint32_t len) { return (len + 3u) & ~3u; }

// Rounds up: header and data that exactly fill one sector need 1, one byte more needs 2.
uint16_t sectorsFor(uint32_t alignedHeaderLen, uint32_t size) {
    return static_cast<uint16_t>((alignedHeaderLen + size + EXT_FLASH_SECTOR_SIZE - 1) / EXT_FLASH_SECTOR_SIZE);
}

// Parses the header at sector s; with checkCrc a file whose CRC does not
// match is erased on the medium and fails.
bool parseHeader(uint16_t s, bool checkCrc, rfs_headerInfo* out) {
    const uint8_t* p = ext_flash_getSectorStart(s);
    if (p == nullptr || p[0] != '[') return false;
    if (!isNameChar(p[1])) return false;
    uint32_t i = 2;
    // The terminator may be at index 41 at the latest, so names of 1 to 40 characters are accepted
    // and the loop cannot run on through the image.
    while (p[i] != 0) {
        if (i >= 41 || !isNameChar(p[i])) return false;
        i++;
    }
    // From here i is the index of the terminator and the fields lie at fixed distances from it:
    // attributes at i + 2, size at i + 5, both high byte first.
    if (p[i + 1] != ',' || p[i + 4] != ',') return false;
    const uint16_t attributes = static_cast<uint16_t>((p[i + 2] << 8) | p[i + 3]);
    const uint32_t size = (static_cast<uint32_t>(p[i + 5]) << 16) | (static_cast<uint32_t>(p[i + 6]) << 8) | p[i + 7];
    uint32_t storedCrc = 0;
    uint32_t headerLen;
    // The attribute bit decides the form of the header. For a name of 5 characters i is 6, so the
    // header takes 20 bytes with a CRC and 15 without, which is aligned to 16.
    if (attributes & RFS_ATTR_CRC) {
        if (p[i + 8] != ',' || p[i + 13] != ']') return false;
        storedCrc = (static_cast<uint32_t>(p[i + 9]) << 24) | (static_cast<uint32_t>(p[i + 10]) << 16) |
                    (static_cast<uint32_t>(p[i + 11]) << 8) | p[i + 12];
        headerLen = i + 14;
    } else {
        if (p[i + 8] != ']') return false;
        headerLen = i + 9;
    }
    const uint32_t h = alignedLength(headerLen);
    // The header alone makes this at least 1, even for a size of 0, so scans that advance by it
    // always move on.
    const uint16_t n = sectorsFor(h, size);
    // The run must fit the image before any of its data is read.
    if (static_cast<uint32_t>(s) + n > ext_flash_getNoOfSectors()) return false;
    const char* name = reinterpret_cast<const char*>(p + 1);
    if (checkCrc && (attributes & RFS_ATTR_CRC)) {
        // The CRC covers the data only, neither the header nor its padding.
        if (crc32_compute(p + h, size) != storedCrc) {
            // Logged before the erase because name points into the sector about to be erased.
            diag_logmsg(RFS_LOG | LOG_WARNING, "Sector %d: %s, wrong CRC", s, name);
            ext_flash_eraseSectorShallow(s);
            return false;
        }
    }
    if (out != nullptr) {
        // The name and the start of the data point into the flash image; they are not copies.
        out->name = name;
        out->fileStart = p + h;
        out->fileSize = size;
        out->attributes = attributes;
        out->sectors = n;
        out->storedCrc = storedCrc;
    }
    return true;
}

void determineAllFiles() {
    const uint16_t sectors = ext_flash_getNoOfSectors();
    uint32_t sector = 0;
    int count = 0;
    // Stops when the table is full, so further files on the medium stay unlisted and cannot be
    // found by name.
    while (sector < sectors && count < RFS_MAX_FILES) {
        rfs_headerInfo hi;
        if (parseHeader(static_cast<uint16_t>(sector), true, &hi)) {
            diag_logmsg(RFS_LOG | LOG_DEBUG, "Sector %d: %s", static_cast<int>(sector), hi.name);
            files[count].fileStart = hi.fileStart;
            files[count].fileSize = hi.fileSize;
            files[count].romSector = static_cast<uint16_t>(sector);
            files[count].attributes = hi.attributes;
            count++;
            // Jumping over the whole run keeps file data that happens to start with '[' from being
            // taken for a header.
            sector += hi.sectors;
        } else {
            sector++;
        }
    }
    diag_logmsg(RFS_LOG | LOG_NOTICE, "Known files: %d", count);
}

// First fit from sector 0 over the medium; the header at ignoreSector counts
// as erased (the file that a store will replace). RFS_UNUSED_SECTOR: no run.
uint16_t findFreeRun(uint16_t n, uint16_t ignoreSector) {
    const uint16_t sectors = ext_flash_getNoOfSectors();
    uint32_t sector = 0;
    uint32_t run = 0;
    while (sector < sectors) {
        rfs_headerInfo hi;
        // Reads the medium rather than the table, so files that found no table entry still count
        // as occupied. The CRC check is off, so the search erases nothing.
        if (sector != ignoreSector && parseHeader(static_cast<uint16_t>(sector), false, &hi)) {
            run = 0;
            sector += hi.sectors;
        } else {
            sector++;
            run++;
            // sector has already moved past the run: with n = 3 and sectors 4 to 6 free, it is 7
            // here and the result is 4.
            if (run == n) return static_cast<uint16_t>(sector - n);
        }
    }
    return RFS_UNUSED_SECTOR;
}

// The name is not kept in RAM; it is read from the header, one byte after the '['.
const char* entryName(const rfs_fileInfo* info) {
    const uint8_t* p = ext_flash_getSectorStart(info->romSector);
    return p != nullptr ? reinterpret_cast<const char*>(p + 1) : "";
}

void updateProgress() {
    if (state == ERASING_STATE) {
        // With sectors 4 to 7 and 6 next, 2 of 4 are done, which gives 50. The percentage starts
        // again near 0 when writing begins.
        const uint32_t total = static_cast<uint32_t>(eraseLastSector) - eraseFirstSector + 1;
        uint32_t done = static_cast<uint32_t>(eraseNextSector) - eraseFirstSector;
        if (done > total) done = total;
        progressPercentage = static_cast<uint8_t>(done * 100 / total);
    } else if (state == WRITING_STATE) {
        const uint64_t programmed = updateFileSize - updateFileBytesLeft;
        // Stays at 99 at most, so 100 is not shown for the writing phase before the sync. The
        // division relies on rfs_storeFile refusing a length of 0.
        progressPercentage = static_cast<uint8_t>(99 * programmed / updateFileSize);
    } else {
        progressPercentage = 100;
    }
}

// Ends a store whose erase, page write or sync failed: the entry is dropped
// and the run's first sector erased as far as the image still allows.
void abandonStore() {
    diag_logmsg(RFS_LOG | LOG_ERROR, "Store of %s failed", storeName);
    // The entry was filled before any data was written, so it must be freed here or later lookups
    // would return an incomplete file.
    if (storeEntry >= 0) files[storeEntry].romSector = RFS_UNUSED_SECTOR;
    storeEntry = -1;
    // Takes away the header, so that a later scan does not pick up a partly written file.
    ext_flash_eraseSectorShallow(eraseFirstSector);
    // Set before updateProgress, which then reports 100; only storeFailed tells this end from a
    // successful one.
    state = IDLE_STATE;
    storeFailed = true;
    updateProgress();
}

bool eraseStep() {
    bool ok;
    // A block erase is used only from an aligned sector and when all 16 sectors belong to the run.
    // From sector 16 that needs a last sector of 31 or more; with 30 the sectors are erased
    // singly, so nothing behind the run is lost.
    if (eraseNextSector % EXT_FLASH_SECTORS_PER_BLOCK == 0 &&
        static_cast<uint32_t>(eraseNextSector) + 14 < eraseLastSector) {
        diag_logmsg(RFS_LOG | LOG_DEBUG, "Erasing block: sectors %d..%d", eraseNextSector,
                    eraseNextSector + 15);
        ok = ext_flash_eraseBlock(eraseNextSector);
        eraseNextSector = static_cast<uint16_t>(eraseNextSector + EXT_FLASH_SECTORS_PER_BLOCK);
    } else {
        diag_logmsg(RFS_LOG | LOG_DEBUG, "Erasing sector %d", eraseNextSector);
        ok = ext_flash_eraseSector(eraseNextSector);
        eraseNextSector = static_cast<uint16_t>(eraseNextSector + 1);
    }
    if (!ok) {
        abandonStore();
        return false;
    }
    updateProgress();
    return true;
}

void writeStep() {
    // Reached on the call after the last page was written; that call only syncs and ends the
    // store.
    if (updateFileBytesLeft == 0) {
        state = IDLE_STATE;
        // The file counts as stored only once it is on the device.
        if (!ext_flash_sync()) {
            abandonStore();
            return;
        }
        // Giving up the index without freeing the entry is what keeps the file in the table.
        storeEntry = -1;
        updateProgress();
        return;
    }
    uint32_t pos = 0;
    // The header goes ahead of the data in the first page only, leaving that page less room for
    // data.
    if (prependDataLen > 0) {
        diag_logmsg(RFS_LOG | LOG_DEBUG, "First page, prepending %d bytes ", static_cast<int>(prependDataLen));
        std::memcpy(pageBuffer, prependData, prependDataLen);
        pos = prependDataLen;
    }
    uint32_t room = EXT_FLASH_PAGE_SIZE - pos;
    uint32_t n = room;
    if (updateFileBytesLeft < room) {
        n = updateFileBytesLeft;
        diag_logmsg(RFS_LOG | LOG_DEBUG, "Last page only gets %d written ", static_cast<int>(n));
    }
    std::memcpy(pageBuffer + pos, fileDataPtr, n);
    if (!ext_flash_writePage(programNextPage, pageBuffer)) {
        abandonStore();
        return;
    }
    // The position moves on only after a successful write, and clearing the header length makes
    // the following pages start with data.
    prependDataLen = 0;
    fileDataPtr += n;
    updateFileBytesLeft -= n;
    programNextPage++;
    updateProgress();
}

bool notIdle() {
    // This test also drives a pending store one step further, so a refused iteration still makes
    // progress.
    if (rfs_readyForUse()) return false;
    diag_logmsg(RFS_LOG | LOG_WARNING, "Cannot iterate; ROM is not idle");
    return true;
}

bool findHandler(const char* name, rfs_fileInfo*) {
    return std::strncmp(name, toFind, RFS_NAME_COMPARE_LENGTH) == 0;
}

bool countHandler(const char*, rfs_fileInfo*) {
    // Returning false keeps the iteration going, so the whole table is counted.
    filesInROMFS++;
    return false;
}

// Deletes a file whose name matched; logs it.
void deleteMatch(const char* name, rfs_fileInfo* info) {
    diag_logmsg(RFS_LOG | LOG_NOTICE, "Deleting %s", name);
    rfs_deleteFile(info);
}

bool deleteSuffixHandler(const char* name, rfs_fileInfo* info) {
    // Deleting during the iteration is possible because it only marks this entry as free; no
    // entries move.
    if (str_endsWith(name, toFind, false)) deleteMatch(name, info);
    return false;
}

bool deletePrefixHandler(const char* name, rfs_fileInfo* info) {
    // Compares as many characters as the prefix has, so "abc" matches both "abc" and "abcd".
    if (std::strncmp(name, toFind, std::strlen(toFind)) == 0) deleteMatch(name, info);
    return false;
}

bool deleteExactHandler(const char* name, rfs_fileInfo* info) {
    if (std::strncmp(name, toFind, RFS_NAME_COMPARE_LENGTH) != 0) return false;
    deleteMatch(name, info);
    // Ends the iteration at the first match, even if the erase failed.
    return true;
}

// Builds the header into prependData; returns its aligned length.
uint32_t buildHeader(const char* name, size_t nameLen, uint16_t attributes, uint32_t size, const uint8_t* data) {
    // The zeros also serve as padding between the ']' and the aligned start of the data.
    std::memset(prependData, 0, sizeof prependData);
    uint32_t i = 0;
    prependData[i++] = '[';
    std::memcpy(prependData + i, name, nameLen);
    i += static_cast<uint32_t>(nameLen);
    prependData[i++] = 0;
    prependData[i++] = ',';
    prependData[i++] = static_cast<uint8_t>(attributes >> 8);
    prependData[i++] = static_cast<uint8_t>(attributes);
    prependData[i++] = ',';
    // Three bytes, high byte first: 0x012345 is stored as 01 23 45. This limits the size to 24
    // bits.
    prependData[i++] = static_cast<uint8_t>(size >> 16);
    prependData[i++] = static_cast<uint8_t>(size >> 8);
    prependData[i++] = static_cast<uint8_t>(size);
    if (attributes & RFS_ATTR_CRC) {
        // Runs over the whole content within the rfs_storeFile call, before any flash is erased.
        const uint32_t crc = crc32_compute(data, size);
        prependData[i++] = ',';
        prependData[i++] = static_cast<uint8_t>(crc >> 24);
        prependData[i++] = static_cast<uint8_t>(crc >> 16);
        prependData[i++] = static_cast<uint8_t>(crc >> 8);
        prependData[i++] = static_cast<uint8_t>(crc);
    }
    prependData[i++] = ']';
    return alignedLength(i);
}

}  // namespace

void rfs_initFileSystem() {
    // All entries are freed first, since the scan fills only as many as it finds files.
    for (auto& f : files) {
        f.fileStart = nullptr;
        f.fileSize = 0;
        f.romSector = RFS_UNUSED_SECTOR;
        f.attributes = 0;
    }
    state = IDLE_STATE;
    storeEntry = -1;
    storeFailed = false;
    progressPercentage = 100;
    determineAllFiles();
}

// Besides answering, this is the motor of a store: each call performs the next step if the device
// is idle. True means the store has ended, not that it succeeded; rfs_lastStoreFailed tells that.
bool rfs_readyForUse() {
    if (state == IDLE_STATE) return true;
    if (!ext_flash_idle()) return false;
    if (state == ERASING_STATE) {
        if (eraseNextSector <= eraseLastSector) {
            eraseStep();
            // True here means that the erase failed and the store was abandoned.
            return state == IDLE_STATE;
        }
        state = WRITING_STATE;
        // Writing starts at the first page of the run, so the header lands at the sector start,
        // where parseHeader looks for it.
        programNextPage = static_cast<uint32_t>(eraseFirstSector) * EXT_FLASH_PAGES_PER_SECTOR;
    }
    writeStep();
    return state == IDLE_STATE;
}

bool rfs_inWritingState() { return state == WRITING_STATE; }

uint8_t rfs_getPercentageDone() { return state == IDLE_STATE ? 100 : progressPercentage; }

bool rfs_lastStoreFailed() { return storeFailed; }

// Returns the entry at which the handler returned true. Null can mean no match, no handler or a
// store still under way, so callers cannot tell these apart.
rfs_fileInfo* rfs_iterateFiles(fp_romFileHandler fileHandler) {
    if (fileHandler == nullptr) return nullptr;
    if (notIdle()) return nullptr;
    for (auto& f : files) {
        if (f.romSector == RFS_UNUSED_SECTOR) continue;
        if (fileHandler(entryName(&f), &f)) return &f;
    }
    return nullptr;
}

const uint8_t* rfs_getFile(const char* name, size_t* fileLen, uint16_t* fileAttributes) {
    if (name == nullptr) return nullptr;
    std::strncpy(toFind, name, RFS_NAME_COMPARE_LENGTH);
    // strncpy adds no terminator when the name fills the whole length.
    toFind[RFS_NAME_COMPARE_LENGTH] = 0;
    rfs_fileInfo* f = rfs_iterateFiles(findHandler);
    if (f == nullptr) return nullptr;
    // The outputs are written only when the file was found.
    if (fileLen != nullptr) *fileLen = f->fileSize;
    if (fileAttributes != nullptr) *fileAttributes = f->attributes;
    // Points straight into the flash image, so the content is valid only until the file is deleted
    // or replaced.
    return f->fileStart;
}

bool rfs_fileExists(const char* name) { return rfs_getFile(name, nullptr, nullptr) != nullptr; }

bool rfs_deleteFile(rfs_fileInfo* info) {
    if (info == nullptr || info->romSector == RFS_UNUSED_SECTOR) return false;
    if (!ext_flash_eraseSectorShallow(info->romSector)) return false;
    // The entry is freed only after the erase succeeded, so a file that is still on the medium
    // stays listed.
    info->romSector = RFS_UNUSED_SECTOR;
    fileDeleted = true;
    return true;
}

bool rfs_deleteFileByName(const char* pattern) {
    // Cleared first, so that the result speaks of this call alone and not of an earlier deletion.
    fileDeleted = false;
    if (pattern == nullptr || pattern[0] == 0) return false;
    // A local copy: the caller's text is never changed.
    char p[RFS_NAME_COMPARE_LENGTH + 1];
    std::strncpy(p, pattern, RFS_NAME_COMPARE_LENGTH);
    p[RFS_NAME_COMPARE_LENGTH] = 0;
    const size_t len = std::strlen(p);
    fp_romFileHandler handler;
    // A leading '*' asks for a suffix and is tested first, a trailing one for a prefix; elsewhere
    // the character is taken literally.
    if (p[0] == '*') {
        std::memcpy(toFind, p + 1, len);  // with the terminator
        handler = deleteSuffixHandler;
    } else if (p[len - 1] == '*') {
        p[len - 1] = 0;
        // For "ab*" len is 3 and the '*' has become the terminator, so the 3 bytes copied are "ab"
        // and the 0.
        std::memcpy(toFind, p, len);
        handler = deletePrefixHandler;
    } else {
        std::memcpy(toFind, p, len + 1);
        handler = deleteExactHandler;
    }
    rfs_iterateFiles(handler);
    return fileDeleted;
}

bool rfs_storeFile(const char* name, const uint8_t* fileContentStart, uint32_t fileLen, uint16_t attributes,
                   bool replaceExisting) {
    const char* shown = name != nullptr ? name : "";
    if (!rfs_readyForUse()) {
        diag_logmsg(RFS_LOG | LOG_WARNING, "Can't store %s; ROM is not idle", shown);
        return false;
    }
    // Only what a header can carry and the next scan will find.
    const size_t nameLen = name != nullptr ? strnlen(name, RFS_MAX_NAME_LENGTH + 1) : 0;
    // The length was measured to at most one above the limit, so a longer name fails here without
    // being read to its end.
    bool nameOk = nameLen >= 1 && nameLen <= static_cast<size_t>(RFS_MAX_NAME_LENGTH);
    for (size_t i = 0; nameOk && i < nameLen; i++) nameOk = isNameChar(static_cast<uint8_t>(name[i]));
    if (!nameOk) {
        diag_logmsg(RFS_LOG | LOG_ERROR, "Can't store %.40s; invalid file name", shown);
        return false;
    }
    if (fileLen == 0 || fileLen > RFS_MAX_FILE_SIZE || fileContentStart == nullptr) {
        diag_logmsg(RFS_LOG | LOG_ERROR, "Can't store %s; invalid size %lu", name,
                    static_cast<unsigned long>(fileLen));
        return false;
    }
    if (ext_flash_getSectorStart(0) == nullptr) {
        diag_logmsg(RFS_LOG | LOG_ERROR, "No room for %s", name);
        return false;
    }

    // The existing file of that name counts as free until the store can go ahead.
    std::memcpy(toFind, name, nameLen + 1);
    rfs_fileInfo* existing = rfs_iterateFiles(findHandler);
    if (existing != nullptr) {
        if (!replaceExisting) {
            diag_logmsg(RFS_LOG | LOG_ERROR, "File %s exists", name);
            return false;
        }
        // A system file can be replaced only by a store that carries the system attribute as well.
        if ((existing->attributes & RFS_ATTR_SYSTEM) && !(attributes & RFS_ATTR_SYSTEM)) {
            diag_logmsg(RFS_LOG | LOG_WARNING, "System file %s not replaced", name);
            return false;
        }
    }
    int entry = -1;
    for (int i = 0; i < RFS_MAX_FILES; i++) {
        // The entry of the file to be replaced counts as free, so replacing works even when the
        // table is full.
        if (files[i].romSector == RFS_UNUSED_SECTOR || &files[i] == existing) {
            entry = i;
            break;
        }
    }
    uint16_t first = RFS_UNUSED_SECTOR;
    uint32_t h = 0;
    uint16_t n = 0;
    if (entry >= 0) {
        h = buildHeader(name, nameLen, attributes, fileLen, fileContentStart);
        n = sectorsFor(h, fileLen);
        if (n <= ext_flash_getNoOfSectors()) {
            // The search comes before the deletion, so the old file survives when there is no room
            // for the new one.
            first = findFreeRun(n, existing != nullptr ? existing->romSector : RFS_UNUSED_SECTOR);
        }
    }
    if (first == RFS_UNUSED_SECTOR) {
        diag_logmsg(RFS_LOG | LOG_ERROR, "No room for %s", name);
        return false;
    }
    if (existing != nullptr) {
        // From here on the old file is gone, even if the store fails later.
        if (!rfs_deleteFile(existing)) {
            diag_logmsg(RFS_LOG | LOG_ERROR, "Deleting existing %s failed", name);
            return false;
        }
        diag_logmsg(RFS_LOG | LOG_NOTICE, "Deleted existing %s first", name);
    }

    rfs_fileInfo& f = files[entry];
    // The entry is complete before the data is on the device; lookups do not see it yet, because
    // iteration is refused until the store ends.
    f.fileStart = ext_flash_getSectorStart(first) + h;
    f.fileSize = fileLen;
    f.romSector = first;
    f.attributes = attributes;
    storeEntry = entry;
    // Cleared only once the store starts, so a request refused earlier leaves the result of the
    // previous store in place.
    storeFailed = false;
    std::memcpy(storeName, name, nameLen + 1);
    fileDataPtr = fileContentStart;
    updateFileBytesLeft = fileLen;
    updateFileSize = fileLen;
    prependDataLen = h;
    eraseFirstSector = first;
    // The last sector is included: first 10 and n = 3 give 12.
    eraseLastSector = static_cast<uint16_t>(first + n - 1);
    if (n == 1) {
        diag_logmsg(RFS_LOG | LOG_NOTICE, "Store %s, %d (%d) bytes. Sector %d", name, static_cast<int>(fileLen),
                    static_cast<int>(h + fileLen), first);
    } else {
        diag_logmsg(RFS_LOG | LOG_NOTICE, "Store %s, %d (%d) bytes. Sectors %d..%d", name,
                    static_cast<int>(fileLen), static_cast<int>(h + fileLen), first, eraseLastSector);
    }
    eraseNextSector = first;
    state = ERASING_STATE;
    progressPercentage = 0;
    // Does the first erase at once. True means only that the store has begun: the caller must go
    // on calling rfs_readyForUse until it returns true.
    return eraseStep();
}

bool rfs_hasExtension(const char* name, const char* ext) {
    if (name == nullptr || ext == nullptr) return false;
    // Only the part after the last dot counts, and ext is given without a dot: "a.tar.GZ" matches
    // "gz".
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr) return false;
    const char* a = dot + 1;
    const char* b = ext;
    for (; *a != 0 && *b != 0; a++, b++) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    // Both must end together, so "txt" does not match "tx".
    return *a == 0 && *b == 0;
}

uint8_t rfs_countFiles() {
    filesInROMFS = 0;
    // Refused while a store is under way, which gives 0 just as an empty file system does.
    rfs_iterateFiles(countHandler);
    return filesInROMFS;
}

// Leaves the CRC unchecked, so reading a header never erases a file; a null out just tests whether
// the header is valid.
bool rfs_readHeader(uint16_t sector, rfs_headerInfo* out) { return parseHeader(sector, false, out); }
