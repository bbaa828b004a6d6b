// romfs: lists, reads, writes and deletes files of a flash image with the
// product's own flash and file-system modules.
//
//   romfs ls IMAGE
//   romfs get IMAGE NAME OUT
//   romfs put IMAGE NAME FILE ATTRIBUTES
//   romfs rm IMAGE PATTERN
//
// A missing image is created as the machine creates it. The file system's
// log lines go to standard error; the machine's log files are never written.
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "drv/flashImage.h"
#include "romfs/crc.h"
#include "romfs/romfs.h"
#include "src/paths.h"
#include "toolLog.h"


namespace {


// The flash image layer works on the image named on the command line.
bool useImage(const char* image) {
    std::string target = image;
    if (target.empty()) return false;
    // Relative names are joined to the current directory, so the override holds an absolute path:
    // disk.img in /tmp becomes /tmp/disk.img.
    if (target[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr) return false;
        target = std::string(cwd) + "/" + target;
    }
    // openImage prints strerror(errno) after a false return, so errno is set here to give that
    // message a cause.
    if (!paths_setOverride(PATH_ROM_IMAGE, target.c_str())) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

// The path override has to be in place before ext_flash_init opens the image. With scan false the
// file system is not started, which suits list because it reads the headers itself.
bool openImage(const char* image, bool scan) {
    if (!useImage(image)) {
        toolLog_fail("cannot use image %s: %s", image, std::strerror(errno));
        return false;
    }
    bool created = false;
    if (!ext_flash_init(&created)) {
        toolLog_fail("cannot open image %s", image);
        return false;
    }
    if (created) std::fprintf(stderr, "romfs: created a new image %s\n", image);
    if (scan) rfs_initFileSystem();
    return true;
}

int list(const char* image) {
    if (!openImage(image, false)) return 1;
    // Walks the medium as the start-up scan does, without changing it.
    const uint16_t sectors = ext_flash_getNoOfSectors();
    // Wider than the 16-bit sector count, so adding a file's length near the end cannot wrap:
    // 65530 + 10 gives 65540 and ends the loop, where 16 bits would give 4 and start over.
    uint32_t sector = 0;
    int count = 0;
    while (sector < sectors) {
        rfs_headerInfo h;
        // Without a header here the walk tries the next sector; after a file it jumps over all its
        // sectors, so file contents are not taken for headers.
        if (!rfs_readHeader(static_cast<uint16_t>(sector), &h)) {
            sector++;
            continue;
        }
        const char* crc = "none";
        if (h.attributes & RFS_ATTR_CRC) crc = crc32_compute(h.fileStart, h.fileSize) == h.storedCrc ? "good" : "bad";
        // The last sector is inclusive: a file of 3 sectors at sector 8 prints 8..10. count is
        // still the number of files before this one, so the first RFS_MAX_FILES rows carry no
        // mark.
        std::printf("%-40s 0x%04X %8lu %5lu..%-5lu %s%s\n", h.name, h.attributes,
                    static_cast<unsigned long>(h.fileSize), static_cast<unsigned long>(sector),
                    static_cast<unsigned long>(sector + h.sectors - 1), crc,
                    count >= RFS_MAX_FILES ? " (beyond the table)" : "");
        count++;
        sector += h.sectors;
    }
    return 0;
}

int get(const char* image, const char* name, const char* out) {
    if (!openImage(image, true)) return 1;
    size_t len = 0;
    const uint8_t* data = rfs_getFile(name, &len, nullptr);
    if (data == nullptr) return toolLog_fail("no file %s in %s", name, image);
    // Opened only after the lookup succeeded, so a wrong name does not truncate an existing output
    // file.
    FILE* f = std::fopen(out, "wb");
    if (f == nullptr) return toolLog_fail("cannot create %s: %s", out, std::strerror(errno));
    bool ok = std::fwrite(data, 1, len, f) == len;
    // fclose writes out buffered data and can fail even when fwrite did not. It stands before &&
    // so that the file is closed after a short write too.
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : toolLog_fail("cannot write %s", out);
}

// The extra byte reveals an oversized file: fread then returns RFS_MAX_FILE_SIZE + 1, which put
// rejects instead of storing a cut-off file.
uint8_t fileBuffer[RFS_MAX_FILE_SIZE + 1];

int put(const char* image, const char* name, const char* file, const char* attributeText) {
    char* end = nullptr;
    // strtoul reports overflow through errno and does not clear it on success, so an older value
    // would look like a failure.
    errno = 0;
    // Base 0 takes the base from the prefix: 0x10 and 16 are equal, while 010 is 8.
    unsigned long attributes = std::strtoul(attributeText, &end, 0);
    if (errno != 0 || end == attributeText || *end != 0 || attributes > 0xFFFF) {
        return toolLog_fail("attributes %s are not a 16-bit number", attributeText);
    }
    FILE* f = std::fopen(file, "rb");
    if (f == nullptr) return toolLog_fail("cannot read %s: %s", file, std::strerror(errno));
    size_t len = std::fread(fileBuffer, 1, sizeof fileBuffer, f);
    bool readOk = !std::ferror(f);
    std::fclose(f);
    if (!readOk) return toolLog_fail("cannot read %s", file);
    if (len > RFS_MAX_FILE_SIZE) return toolLog_fail("%s is larger than %lu bytes", file, static_cast<unsigned long>(RFS_MAX_FILE_SIZE));
    // The image is opened after the input checks, so bad attributes or an unreadable file do not
    // create a new image.
    if (!openImage(image, true)) return 1;
    if (!rfs_storeFile(name, fileBuffer, static_cast<uint32_t>(len), static_cast<uint16_t>(attributes), true)) {
        return toolLog_fail("storing %s was refused", name);
    }
    // Acceptance by rfs_storeFile is not yet the outcome; rfs_lastStoreFailed is asked only once
    // the file system reports ready.
    while (!rfs_readyForUse()) {
    }
    if (rfs_lastStoreFailed()) return toolLog_fail("storing %s failed", name);
    return 0;
}

int remove(const char* image, const char* pattern) {
    if (!openImage(image, true)) return 1;
    if (!rfs_deleteFileByName(pattern)) return toolLog_fail("no file matches %s", pattern);
    return 0;
}

int usage() {
    std::fputs("usage: romfs ls IMAGE\n"
               "       romfs get IMAGE NAME OUT\n"
               "       romfs put IMAGE NAME FILE ATTRIBUTES\n"
               "       romfs rm IMAGE PATTERN\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    toolLog_setup("romfs", 0x0200);
    if (argc < 3) return usage();
    const std::string cmd = argv[1];
    // The exact argument counts guarantee that each argv element passed on exists; a known command
    // with a wrong count ends in usage.
    if (cmd == "ls" && argc == 3) return list(argv[2]);
    if (cmd == "get" && argc == 5) return get(argv[2], argv[3], argv[4]);
    if (cmd == "put" && argc == 6) return put(argv[2], argv[3], argv[4], argv[5]);
    if (cmd == "rm" && argc == 4) return remove(argv[2], argv[3]);
    return usage();
}
