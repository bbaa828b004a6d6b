// Power loss at every write of a store: after a fresh load from disk the
// stored name is complete or absent (or, without a CRC, truncated), every
// other file and every byte outside the new run is unchanged, and the next
// store works.
#include <cerrno>
#include <cstring>

#include "romfs_fixture.h"

namespace romfs_test {
namespace {

// File calls that lose power at the nth write or sync: that call writes only
// cutBytes, and from then on nothing opens.
int opsBeforeCut = -1;
size_t cutBytes = 0;
bool powerLost = false;
int opsDone = 0;

void* cutOpen(const char* path, T_EXT_FLASH_OPEN_MODE mode, int* error) {
    if (powerLost) {
        *error = EIO;
        return nullptr;
    }
    return ext_flash_fileOpsReal.open(path, mode, error);
}
size_t cutWrite(void* h, const uint8_t* d, size_t n) {
    if (powerLost) return 0;
    if (opsDone++ == opsBeforeCut) {
        powerLost = true;
        return cutBytes > 0 ? ext_flash_fileOpsReal.write(h, d, cutBytes < n ? cutBytes : n) : 0;
    }
    return ext_flash_fileOpsReal.write(h, d, n);
}
bool cutSync(void* h) {
    if (powerLost) return false;
    if (opsDone++ == opsBeforeCut) {
        powerLost = true;
        return false;
    }
    return ext_flash_fileOpsReal.sync(h);
}
const T_EXT_FLASH_FILE_OPS cutOps = {cutOpen, ext_flash_fileOpsReal.read, ext_flash_fileOpsReal.seek,
                                     cutWrite, cutSync, ext_flash_fileOpsReal.close};

constexpr uint16_t RUN_FIRST = 15;  // the new file's run: 15..31 (erase 15, block 16)
constexpr uint16_t RUN_SECTORS = 17;
constexpr uint16_t OLD_SECTOR = 33;

class PowerLossTest : public RomFsTest {
protected:
    void layout(bool replace, uint16_t attributes) {
        pad = pattern(13 * 4096 - 16, 1);
        before = pattern(2 * 4096 - 40, 2);
        after = pattern(3000, 3);
        oldData = pattern(5000, 4);
        newData = pattern(RUN_SECTORS * 4096 - 20, 5);
        attr = attributes;
        putFile(0, "pad", 0, pad);                  // 0..12
        putFile(13, "before", 0x4000, before);      // 13..14
        putFile(32, "after", 0x8000, after);        // 32
        if (replace) putFile(OLD_SECTOR, "cfg", 0x8000, oldData);  // 33..34
        putRaw(40 * 4096 - 1, Bytes{0});            // a short image of 40 sectors
        original = disk();
        h = (attributes & 0x4000) ? 20 : 16;
    }

    // Runs the store with the power cut at write or sync number cutAt (-1:
    // never); returns the number of writes and syncs it made.
    int storeWithCut(int cutAt, size_t bytes, int deleteOps = 0) {
        ext_flash_setFileOps(nullptr);
        start();
        opsBeforeCut = cutAt;
        cutBytes = bytes;
        powerLost = false;
        opsDone = 0;
        ext_flash_setFileOps(&cutOps);
        if (rfs_storeFile("cfg", newData.data(), static_cast<uint32_t>(newData.size()), attr, true)) {
            EXPECT_GT(finishStore(), 0);
        }
        // A cut delete refuses the store; any later cut ends the accepted one.
        EXPECT_EQ(rfs_lastStoreFailed(), cutAt >= deleteOps) << cutAt;
        ext_flash_setFileOps(nullptr);
        return opsDone;
    }

    void check(bool replace, int cutAt, int deleteOps) {
        SCOPED_TRACE(cutAt);
        start();  // a fresh load from disk
        Bytes d = disk();
        ASSERT_EQ(d.size(), original.size());
        size_t changed = d.size();
        for (size_t i = 0; i < d.size() && changed == d.size(); i++) {
            if (i >= RUN_FIRST * 4096u && i < (RUN_FIRST + RUN_SECTORS) * 4096u) continue;
            if (replace && i == OLD_SECTOR * 4096u && d[i] == 0) continue;
            if (d[i] != original[i]) changed = i;
        }
        ASSERT_EQ(changed, d.size()) << "a byte outside the new run changed";
        EXPECT_EQ(fileData("pad"), pad);
        EXPECT_EQ(fileData("before"), before);
        EXPECT_EQ(fileData("after"), after);

        static int named;
        named = 0;
        rfs_iterateFiles([](const char* n, rfs_fileInfo*) {
            named += std::strcmp(n, "cfg") == 0;
            return false;
        });
        EXPECT_LE(named, 1);
        uint16_t a = 0;
        Bytes got = fileData("cfg", &a);
        const int erases = 2;
        const int pagesWritten = cutAt - deleteOps - erases;
        if (got.empty()) {
            // Absent: the old file was deleted first, or nothing was written.
        } else if (replace && got == oldData) {
            EXPECT_EQ(cutAt, 0);  // only when the delete itself was cut
            EXPECT_EQ(a, 0x8000);
        } else if (got == newData) {
            EXPECT_EQ(a, attr);
        } else {
            // Only a file without a CRC can be found truncated; the pages
            // programmed before the cut hold the new data.
            ASSERT_FALSE(attr & 0x4000) << "a file with a bad CRC was found";
            ASSERT_EQ(got.size(), newData.size());
            ASSERT_GT(pagesWritten, 0);
            const size_t good = static_cast<size_t>(pagesWritten) * 256 - h;
            EXPECT_TRUE(std::equal(newData.begin(), newData.begin() + good, got.begin()));
        }
        if (attr & 0x4000) {
            EXPECT_TRUE(got.empty() || got == newData || (replace && got == oldData));
        }

        // The next store works and keeps the others.
        const Bytes next = pattern(4000, 9);
        ASSERT_TRUE(store("next", next, 0x4000)) << logText();
        EXPECT_EQ(fileData("next"), next);
        EXPECT_EQ(fileData("after"), after);
        EXPECT_EQ(fileData("before"), before);
    }

    void everyCut(bool replace, uint16_t attributes) {
        layout(replace, attributes);
        const int deleteOps = replace ? 1 : 0;
        const int total = storeWithCut(-1, 0);
        ASSERT_EQ(total, deleteOps + 2 + RUN_SECTORS * 16 + 1);  // delete, 2 erases, pages, sync
        start();
        ASSERT_EQ(fileData("cfg"), newData);
        for (int cut = 0; cut < total; cut++) {
            putRaw(0, original);
            storeWithCut(cut, 0, deleteOps);
            check(replace, cut, deleteOps);
            if (HasFatalFailure()) return;
        }
        // Once in the middle of a page.
        putRaw(0, original);
        storeWithCut(deleteOps + 2 + 5, 100, deleteOps);
        check(replace, deleteOps + 2 + 5, deleteOps);
    }

    Bytes pad, before, after, oldData, newData, original;
    uint16_t attr = 0;
    size_t h = 16;
};

TEST_F(PowerLossTest, NewFileWithCrc) { everyCut(false, 0xC000); }
TEST_F(PowerLossTest, NewFileWithoutCrc) { everyCut(false, 0x8000); }
TEST_F(PowerLossTest, ReplacedFileWithCrc) { everyCut(true, 0xC000); }
TEST_F(PowerLossTest, ReplacedFileWithoutCrc) { everyCut(true, 0x8000); }

}  // namespace
}  // namespace romfs_test
