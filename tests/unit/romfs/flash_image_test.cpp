// The flash image layer: loading, creating, erasing and page writes.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <algorithm>

#include "romfs_fixture.h"
#include "src/paths.h"

namespace romfs_test {
namespace {

using FlashImageTest = RomFsTest;

// With no image on disk, init has to make the folder and a file of zeros, and report that through
// its out parameter. The capacity code 0x19 in the ids corresponds to the 8192 sectors expected
// here. An image of zeros holds no files, so the file system comes up empty on it.
TEST_F(FlashImageTest, MissingImageIsCreatedAsZeros) {
    ::rmdir(root.file("home/tavro/QMT/data").c_str());  // the data folder is made too
    bool created = false;
    ASSERT_TRUE(ext_flash_init(&created));
    EXPECT_TRUE(created);
    EXPECT_EQ(ext_flash_getIds(), 0x190000u);
    EXPECT_EQ(ext_flash_getNoOfSectors(), 8192);
    Bytes d = disk();
    ASSERT_EQ(d.size(), IMAGE_SIZE);
    EXPECT_EQ(std::count(d.begin(), d.end(), 0), static_cast<long>(IMAGE_SIZE));
    rfs_initFileSystem();
    EXPECT_TRUE(logged(RFS_NOTICE, "Known files: 0"));

    // A second start reads the image it made.
    ASSERT_TRUE(ext_flash_init(&created));
    // The variable still holds true from the first start, so this passes only if init writes false
    // itself.
    EXPECT_FALSE(created);
}

// The code is the power of two of the size in bytes, divided into sectors of 4096: 0x18 is 2^24
// bytes, which gives 4096 sectors, and each step up doubles that. Codes outside 0x18 to 0x1B give
// 0.
TEST_F(FlashImageTest, CapacityCodes) {
    EXPECT_EQ(ext_flash_sectorsForCapacityCode(0x18), 4096);
    EXPECT_EQ(ext_flash_sectorsForCapacityCode(0x19), 8192);
    EXPECT_EQ(ext_flash_sectorsForCapacityCode(0x1A), 16384);
    EXPECT_EQ(ext_flash_sectorsForCapacityCode(0x1B), 32768);
    EXPECT_EQ(ext_flash_sectorsForCapacityCode(0x17), 0);
    EXPECT_EQ(ext_flash_sectorsForCapacityCode(0x1C), 0);
}

// The 10000 bytes end inside sector 2. Loading must fill the rest of the RAM copy with zeros and
// leave the file at its own length.
TEST_F(FlashImageTest, ShortImageLoadsAsFarAsItGoesAndIsNotExtended) {
    Bytes head = pattern(10000, 1);
    putRaw(0, head);
    bool created = true;
    ASSERT_TRUE(ext_flash_init(&created));
    EXPECT_FALSE(created);
    EXPECT_EQ(std::memcmp(ext_flash_getSectorStart(0), head.data(), head.size()), 0);
    const uint8_t* ram = ext_flash_getSectorStart(0);
    EXPECT_TRUE(std::all_of(ram + head.size(), ram + IMAGE_SIZE, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(disk().size(), head.size());

    Bytes page = pattern(256, 2);
    // Page 64 starts at byte 16384, beyond the end of the file. The write makes the file grow just
    // to the end of that page, 16640 bytes, and not to the full image size.
    ASSERT_TRUE(ext_flash_writePage(16 * 4, page.data()));  // sector 4, behind the end
    Bytes d = disk();
    ASSERT_EQ(d.size(), 4 * 4096u + 256);
    EXPECT_TRUE(std::equal(page.begin(), page.end(), d.begin() + 4 * 4096));
}

// Erasing a block clears the first byte of its first sector and nothing more, both in RAM and on
// disk. Block 16 starts at sector 16, so that byte is at 65536. The image is filled with a
// non-zero value so that any other byte set to zero would be counted.
TEST_F(FlashImageTest, BlockEraseChangesExactlyOneByte) {
    Bytes fill(IMAGE_SIZE, 0xA5);
    putRaw(0, fill);
    ASSERT_TRUE(ext_flash_init(nullptr));
    ASSERT_TRUE(ext_flash_eraseBlock(16));
    Bytes d = disk();
    ASSERT_EQ(d.size(), IMAGE_SIZE);
    const uint8_t* ram = ext_flash_getSectorStart(0);
    size_t ramChanged = 0, diskChanged = 0;
    for (size_t i = 0; i < IMAGE_SIZE; i++) {
        ramChanged += ram[i] != 0xA5;
        diskChanged += d[i] != 0xA5;
    }
    EXPECT_EQ(ramChanged, 1u);
    EXPECT_EQ(diskChanged, 1u);
    EXPECT_EQ(ram[16 * 4096], 0);
    EXPECT_EQ(d[16 * 4096], 0);
}

TEST_F(FlashImageTest, PageWriteLandsAtPageOffset) {
    putEmptyImage();
    ASSERT_TRUE(ext_flash_init(nullptr));
    Bytes page = pattern(256, 3);
    ASSERT_TRUE(ext_flash_writePage(32767, page.data()));
    // Page 32767 is page 15 of sector 2047, since 2047 * 16 + 15 = 32767, and its byte offset is
    // 32767 * 256 = 8388352.
    EXPECT_EQ(ext_flash_getSectorStart(2047) + 15 * 256, ext_flash_getSectorStart(0) + 8388352);
    EXPECT_EQ(std::memcmp(ext_flash_getSectorStart(0) + 8388352, page.data(), 256), 0);
    Bytes d = disk();
    EXPECT_TRUE(std::equal(page.begin(), page.end(), d.begin() + 8388352));
    // The pattern may contain zeros of its own, so they are added back to the count of bytes the
    // page did not touch.
    EXPECT_EQ(std::count(d.begin(), d.end(), 0), IMAGE_SIZE - 256 + std::count(page.begin(), page.end(), 0));
    EXPECT_TRUE(ext_flash_sync());
}

TEST_F(FlashImageTest, OutOfRangeSectorsAndPagesAreRefused) {
    putEmptyImage();
    ASSERT_TRUE(ext_flash_init(nullptr));
    Bytes page(256, 1);
    EXPECT_NE(ext_flash_getSectorStart(8191), nullptr);
    EXPECT_EQ(ext_flash_getSectorStart(8192), nullptr);
    EXPECT_EQ(ext_flash_getSectorStart(65535), nullptr);
    EXPECT_FALSE(ext_flash_eraseSector(8192));
    // A block starting at 65520 would end at 65536, which no longer fits in 16 bits, so the range
    // check must not depend on a wrapped sector number.
    EXPECT_FALSE(ext_flash_eraseBlock(65520));
    // The last valid page is 131071. It is written so that the refusals after it pin the exact
    // limit, and the file must not have grown past the image size.
    EXPECT_TRUE(ext_flash_writePage(8192 * 16 - 1, page.data()));
    EXPECT_FALSE(ext_flash_writePage(8192 * 16, page.data()));
    EXPECT_FALSE(ext_flash_writePage(0xFFFFFFFFu, page.data()));
    EXPECT_EQ(disk().size(), IMAGE_SIZE);
}

// File calls whose open fails with a chosen errno for the first read.
int failOpenErrno = 0;
void* failingOpen(const char* path, T_EXT_FLASH_OPEN_MODE mode, int* error) {
    // Opens in other modes still reach the real file. A refused write after a failed load
    // therefore comes from the flash layer's own state and not from this substitute.
    if (mode == EXT_FLASH_OPEN_READ && failOpenErrno != 0) {
        *error = failOpenErrno;
        return nullptr;
    }
    return ext_flash_fileOpsReal.open(path, mode, error);
}
const T_EXT_FLASH_FILE_OPS failingOps = {failingOpen, ext_flash_fileOpsReal.read, ext_flash_fileOpsReal.seek,
                                         ext_flash_fileOpsReal.write, ext_flash_fileOpsReal.sync,
                                         ext_flash_fileOpsReal.close};

// An image that exists but cannot be read must not be taken for a missing one, or it would be
// replaced by zeros. After such a failed init, erases, page writes, sync and file stores are all
// refused, and the disk keeps its content for each of the three error codes.
TEST_F(FlashImageTest, UnreadableImageIsLeftAloneAndNeverWritten) {
    for (int err : {EACCES, EIO, EMFILE}) {
        SCOPED_TRACE(err);
        Bytes content = pattern(3 * 4096, 4);
        putRaw(0, content);
        failOpenErrno = err;
        ext_flash_setFileOps(&failingOps);
        bool created = true;
        EXPECT_FALSE(ext_flash_init(&created));
        EXPECT_FALSE(created);
        Bytes page(256, 7);
        EXPECT_FALSE(ext_flash_eraseSector(1));
        EXPECT_FALSE(ext_flash_writePage(0, page.data()));
        EXPECT_FALSE(ext_flash_sync());
        EXPECT_EQ(ext_flash_getSectorStart(1)[0], 0);  // RAM copy unchanged: zero, as never read
        EXPECT_EQ(disk(), content);
        rfs_initFileSystem();
        EXPECT_FALSE(rfs_storeFile("x", page.data(), 10, 0, true));
        EXPECT_EQ(disk(), content);
    }
}

TEST_F(FlashImageTest, MissingImageThroughSubstitutedCallsIsCreated) {
    // ENOENT is the error that does lead to a new image, in contrast to the codes in the test
    // above. Writes work afterwards.
    failOpenErrno = ENOENT;
    ext_flash_setFileOps(&failingOps);
    bool created = false;
    ASSERT_TRUE(ext_flash_init(&created));
    EXPECT_TRUE(created);
    EXPECT_EQ(disk().size(), IMAGE_SIZE);
    Bytes page(256, 7);
    EXPECT_TRUE(ext_flash_writePage(0, page.data()));
}

// A write that cannot reach the disk leaves the RAM copy as it was.
size_t failingWrite(void*, const uint8_t*, size_t) { return 0; }
const T_EXT_FLASH_FILE_OPS noWriteOps = {ext_flash_fileOpsReal.open, ext_flash_fileOpsReal.read,
                                         ext_flash_fileOpsReal.seek, failingWrite,
                                         ext_flash_fileOpsReal.sync, ext_flash_fileOpsReal.close};

TEST_F(FlashImageTest, FailedWritesReportFailureAndKeepRam) {
    Bytes content = pattern(2 * 4096, 5);
    putRaw(0, content);
    ASSERT_TRUE(ext_flash_init(nullptr));
    // Swapped in after init, so the load succeeds and the failure starts with the first write.
    ext_flash_setFileOps(&noWriteOps);
    Bytes page(256, 9);
    EXPECT_FALSE(ext_flash_eraseSectorShallow(1));
    EXPECT_FALSE(ext_flash_writePage(1, page.data()));
    EXPECT_EQ(std::memcmp(ext_flash_getSectorStart(0), content.data(), content.size()), 0);
    EXPECT_GE(countLogged(RFS_ERROR), 2);
    EXPECT_EQ(disk(), content);

    // An update must not create the file anew. The erase fails and the RAM copy keeps its first
    // byte, so RAM does not run ahead of the disk.
    std::remove(imagePath().c_str());  // the image vanished: open for update fails
    ext_flash_setFileOps(nullptr);
    EXPECT_FALSE(ext_flash_eraseSector(0));
    EXPECT_FALSE(ext_flash_sync());
    EXPECT_EQ(ext_flash_getSectorStart(0)[0], content[0]);
}

// With these file calls, init succeeds without making a file, so created is false although the
// image is empty. Writes and sync report success, yet nothing appears on disk.
TEST_F(FlashImageTest, DisklessImageStartsEmptyAndAcceptsWrites) {
    ext_flash_setFileOps(&ext_flash_fileOpsNone);
    bool created = true;
    ASSERT_TRUE(ext_flash_init(&created));
    EXPECT_FALSE(created);
    Bytes page(256, 3);
    EXPECT_TRUE(ext_flash_writePage(5, page.data()));
    EXPECT_TRUE(ext_flash_sync());
    EXPECT_FALSE(root.exists("home/tavro/QMT/data/QMT.rom"));
}

}  // namespace
}  // namespace romfs_test

namespace romfs_test {
namespace {

// Without a RAM copy (as after a failed allocation: this process never ran
// ext_flash_init) nothing dereferences it and every store is refused.
TEST_F(FlashImageTest, NoRamCopyFindsNothingAndRefusesStores) {
    // The file is put on disk only. As nothing is loaded, the lookup below must miss it even
    // though it is there.
    putFile(0, "cfg", 0, Bytes(10, 1));
    EXPECT_EQ(ext_flash_getSectorStart(0), nullptr);
    rfs_initFileSystem();
    EXPECT_TRUE(logged(RFS_NOTICE, "Known files: 0"));
    EXPECT_EQ(rfs_getFile("cfg", nullptr, nullptr), nullptr);
    const Bytes data(100, 2);
    EXPECT_FALSE(rfs_storeFile("new", data.data(), 100, 0, true));
    EXPECT_TRUE(logged(RFS_ERROR, "No room for new"));
    EXPECT_TRUE(rfs_readyForUse());
    EXPECT_FALSE(ext_flash_eraseSector(0));
    EXPECT_FALSE(ext_flash_writePage(0, data.data()));
    EXPECT_FALSE(rfs_deleteFileByName("*"));
    // The first byte of the stored file is still in place, so neither the erase, the page write
    // nor the delete reached the disk.
    EXPECT_EQ(diskByte(0), '[');
}

}  // namespace
}  // namespace romfs_test
