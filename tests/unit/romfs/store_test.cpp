// Storing, finding and deleting files: the store state machine, its step
// accounting and progress, the refusals and the delete patterns.
#include <cstring>

#include "romfs/crc.h"
#include "romfs_fixture.h"

namespace romfs_test {
namespace {

// Starts each test with an empty, already scanned image. The image must exist before start(), and
// the log is cleared afterwards so that the scan's own lines do not count in the tests.
class StoreTest : public RomFsTest {
protected:
    void SetUp() override {
        RomFsTest::SetUp();
        putEmptyImage();
        start();
        clearLog();
    }
    // Stores and counts the calls of rfs_readyForUse that return false.
    int falseCallsOfStore(const std::string& name, const Bytes& data, uint16_t attributes) {
        EXPECT_TRUE(rfs_storeFile(name.c_str(), data.data(), static_cast<uint32_t>(data.size()), attributes, true));
        int calls = finishStore();
        EXPECT_GT(calls, 0);
        // finishStore includes the final call that returned true, which is taken off here.
        return calls - 1;
    }
    // A store of a 1-byte file with its name: a file of one sector.
    void small(const std::string& name, uint16_t attributes = 0) {
        static const Bytes one(1, 0x42);
        ASSERT_TRUE(store(name, one, attributes)) << logText();
    }
};

TEST_F(StoreTest, HeaderLayoutOnTheMedium) {
    const Bytes data = pattern(10, 1);
    ASSERT_TRUE(store("abc", data, 0));
    ASSERT_TRUE(store("abd", data, 0x4000));
    Bytes d = disk();
    Bytes h13 = makeHeader("abc", 0, 10, 0);
    Bytes h18 = makeHeader("abd", 0x4000, 10, crc32_compute(data.data(), 10));
    ASSERT_EQ(h13.size(), 13u);
    ASSERT_EQ(h18.size(), 18u);
    EXPECT_TRUE(std::equal(h13.begin(), h13.end(), d.begin()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), d.begin() + 16));
    EXPECT_TRUE(std::equal(h18.begin(), h18.end(), d.begin() + 4096));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), d.begin() + 4096 + 20));

    // In place in the RAM copy, and found again after a restart.
    size_t len = 0;
    // The returned pointer leads straight into the RAM copy of the flash: sector 1 plus the
    // 18-byte header padded to 20.
    EXPECT_EQ(rfs_getFile("abd", &len, nullptr), ext_flash_getSectorStart(1) + 20);
    start();
    EXPECT_EQ(fileData("abc"), data);
    EXPECT_EQ(fileData("abd"), data);
    EXPECT_TRUE(logged(RFS_NOTICE, "Known files: 2"));
}

TEST_F(StoreTest, OneSectorBoundary) {
    // The header takes 16 bytes, so 4080 data bytes fill the sector to the last byte and one more
    // needs a second sector.
    ASSERT_TRUE(store("abc", pattern(4096 - 16, 1), 0));
    EXPECT_TRUE(logged(RFS_NOTICE, "Store abc, 4080 (4096) bytes. Sector 0")) << logText();
    ASSERT_TRUE(store("abd", pattern(4096 - 16 + 1, 2), 0));
    EXPECT_TRUE(logged(RFS_NOTICE, "Store abd, 4081 (4097) bytes. Sectors 1..2")) << logText();
    start();
    EXPECT_EQ(fileData("abc"), pattern(4080, 1));
    EXPECT_EQ(fileData("abd"), pattern(4081, 2));
}

TEST_F(StoreTest, StepAccounting) {
    struct Case {
        uint32_t size;
        int eraseSteps;
        int pages;
    };
    // h = 16 for four-letter names without CRC.
    for (const Case& c : {Case{1, 1, 1}, Case{240, 1, 1}, Case{241, 1, 2}, Case{4080, 1, 16},
                          Case{16 * 4096 - 16, 1, 256}, Case{17 * 4096 - 16, 2, 272}}) {
        SCOPED_TRACE(c.size);
        // Frees sector 0 again, so that each case starts on a block boundary and the erase counts
        // hold.
        rfs_deleteFileByName("*");
        EXPECT_EQ(falseCallsOfStore("file", pattern(c.size, 3), 0), (c.eraseSteps - 1) + c.pages);
        EXPECT_EQ(fileData("file"), pattern(c.size, 3));
    }
}

TEST_F(StoreTest, BlockEraseInsideARunAndProgress) {
    // Sectors 0..14 taken, so a 26-sector file takes 15..40.
    ASSERT_TRUE(store("head", pattern(15 * 4096 - 16, 1), 0));
    clearLog();
    // Must live until the loop below ends, since pages are taken from it call by call.
    const Bytes data = pattern(26 * 4096 - 16, 2);
    ASSERT_TRUE(rfs_storeFile("body", data.data(), static_cast<uint32_t>(data.size()), 0, true));
    EXPECT_TRUE(logged(RFS_NOTICE, "Store body, 106480 (106496) bytes. Sectors 15..40")) << logText();
    // Sampled before the first call, so index 0 shows the state after the erase done by
    // rfs_storeFile, and index n the state after the nth false call.
    std::vector<int> progress{rfs_getPercentageDone()};
    std::vector<bool> writing{rfs_inWritingState()};
    int falseCalls = 0;
    while (!rfs_readyForUse()) {
        falseCalls++;
        progress.push_back(rfs_getPercentageDone());
        writing.push_back(rfs_inWritingState());
    }
    // Sector 15 alone, block 16..31 and nine single sectors 32..40 make 11 erases, the first
    // already done. 26 sectors of 16 pages follow, 426 false calls in all.
    EXPECT_EQ(falseCalls, (11 - 1) + 26 * 16);
    std::vector<std::string> erases;
    for (const auto& l : capturedLog()) {
        if (l.moduleAndType == RFS_DEBUG && l.text.rfind("Erasing", 0) == 0) erases.push_back(l.text);
    }
    std::vector<std::string> expected = {"Erasing sector 15", "Erasing block: sectors 16..31"};
    for (int s = 32; s <= 40; s++) expected.push_back("Erasing sector " + std::to_string(s));
    EXPECT_EQ(erases, expected);
    EXPECT_TRUE(logged(RFS_DEBUG, "First page, prepending 16 bytes "));
    // 106496 bytes are exactly 416 pages, so no line about a short last page appears.
    EXPECT_EQ(countLogged(RFS_DEBUG), 11 + 1);  // the erases, the first page; the last page is full

    // Erase phase: share of the 26 sectors; write phase 0..99; idle 100.
    EXPECT_EQ(progress[0], 100 * 1 / 26);
    EXPECT_EQ(progress[1], 100 * 17 / 26);
    EXPECT_EQ(progress[10], 100);
    EXPECT_FALSE(writing[10]);
    EXPECT_TRUE(writing[11]);
    // The first page holds 240 data bytes behind the header, and 99 * 240 / 106480 rounds down to
    // 0.
    EXPECT_EQ(progress[11], 99 * 240 / data.size());
    EXPECT_EQ(progress.back(), 99);
    // Starts at 12 because progress falls from 100 to 0 between index 10 and 11, where erasing
    // gives way to writing.
    for (size_t i = 12; i < progress.size(); i++) EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_EQ(rfs_getPercentageDone(), 100);
    EXPECT_TRUE(rfs_readyForUse());
    EXPECT_EQ(rfs_getPercentageDone(), 100);
    EXPECT_EQ(fileData("body"), data);
    // Sector 17 begins two sectors into the run, and the 16 header bytes shift the data by that
    // much. It lies within the erased block, so a late erase would show up here.
    EXPECT_EQ(diskByte(17 * 4096), data[2 * 4096 - 16]);  // written by its page, not erased
}

TEST_F(StoreTest, LastPageCarriesThePageBufferTail) {
    const Bytes data = pattern(300, 5);  // page 1: 16 + 240, page 2: 60 bytes
    ASSERT_TRUE(store("tail", data, 0));
    EXPECT_TRUE(logged(RFS_DEBUG, "Last page only gets 60 written ")) << logText();
    Bytes d = disk();
    // The page buffer is not cleared between pages. Bytes 60..255 of the second page thus repeat
    // those of the first, and the medium holds them behind the file's end.
    EXPECT_TRUE(std::equal(d.begin() + 256 + 60, d.begin() + 512, d.begin() + 60));
}

TEST_F(StoreTest, LookupsDuringAPendingStoreFindNothingAndAdvanceIt) {
    small("old");
    const Bytes data = pattern(4080, 6);  // 1 erase, 16 pages
    ASSERT_TRUE(rfs_storeFile("new", data.data(), 4080, 0, true));
    // Drops the lines of the store itself, so that only the refusals below are counted.
    clearLog();
    size_t len = 0;
    // Each of the six calls from here on is refused with one warning and also performs one step of
    // the pending store. Adding or removing a call changes both the warning count and the
    // remaining steps below.
    EXPECT_EQ(rfs_getFile("old", &len, nullptr), nullptr);
    EXPECT_FALSE(rfs_fileExists("old"));
    EXPECT_EQ(rfs_countFiles(), 0);
    EXPECT_EQ(rfs_iterateFiles([](const char*, rfs_fileInfo*) { return true; }), nullptr);
    EXPECT_FALSE(rfs_deleteFileByName("old"));
    EXPECT_FALSE(rfs_storeFile("other", data.data(), 10, 0, true));
    EXPECT_EQ(countLogged(RFS_WARNING), 6);
    EXPECT_EQ(std::count_if(capturedLog().begin(), capturedLog().end(),
                            [](const LogLine& l) { return l.text == "Cannot iterate; ROM is not idle"; }),
              5);
    EXPECT_TRUE(logged(RFS_WARNING, "Can't store other; ROM is not idle"));
    // Six of the 16 false-returning calls are used up.
    EXPECT_EQ(finishStore(), 16 - 6 + 1);
    EXPECT_EQ(fileData("new"), data);
    EXPECT_TRUE(rfs_fileExists("old"));
}

TEST_F(StoreTest, ExistingNamesAndSystemFiles) {
    small("cfg", 0);
    // The temporary buffer dies with this statement, which is fine only because the store is
    // refused and nothing reads it later.
    EXPECT_FALSE(rfs_storeFile("cfg", pattern(5, 1).data(), 5, 0, false));
    EXPECT_TRUE(logged(RFS_ERROR, "File cfg exists"));
    EXPECT_EQ(fileData("cfg"), Bytes(1, 0x42));

    // A system file replaces a non-system one ...
    const Bytes sys = pattern(7, 2);
    // Bit 15 marks a system file.
    ASSERT_TRUE(store("cfg", sys, 0x8000));
    EXPECT_TRUE(logged(RFS_NOTICE, "Deleted existing cfg first"));
    uint16_t attr = 0;
    EXPECT_EQ(fileData("cfg", &attr), sys);
    EXPECT_EQ(attr, 0x8000);
    // ... but a non-system file never replaces a system one.
    clearLog();
    EXPECT_FALSE(rfs_storeFile("cfg", pattern(5, 3).data(), 5, 0x4000, true));
    EXPECT_TRUE(logged(RFS_WARNING, "System file cfg not replaced"));
    EXPECT_EQ(fileData("cfg"), sys);
    // A system file may replace another system file, here with the CRC bit set as well.
    ASSERT_TRUE(store("cfg", pattern(9, 4), 0xC000));
    EXPECT_EQ(fileData("cfg"), pattern(9, 4));
    EXPECT_EQ(rfs_countFiles(), 1);
}

TEST_F(StoreTest, The151stFileFindsNoRoom) {
    // Fills the file table, not the medium: 150 sectors of 8192 are in use, yet the next store is
    // reported as lack of room.
    for (int i = 0; i < 150; i++) small("f" + std::to_string(i));
    clearLog();
    EXPECT_FALSE(rfs_storeFile("f150", pattern(1, 1).data(), 1, 0, true));
    EXPECT_TRUE(logged(RFS_ERROR, "No room for f150"));
    // Replacing one of them still works: its entry counts as free.
    ASSERT_TRUE(store("f7", pattern(3, 1), 0));
    EXPECT_EQ(rfs_countFiles(), 150);
}

TEST_F(StoreTest, FirstFitRun) {
    small("a");                     // 0
    small("gap3", 0);               // 1
    small("gap3b", 0);              // 2
    small("gap3c", 0);              // 3
    small("b");                     // 4
    // 16 header bytes and 40940 data bytes make 40956, just within ten sectors.
    ASSERT_TRUE(store("ten", pattern(10 * 4096 - 20, 1), 0));  // 5..14
    small("c");                     // 15
    rfs_deleteFileByName("gap3*");  // frees 1..3
    rfs_deleteFileByName("ten");    // frees 5..14
    const Bytes two = pattern(5000, 2), four = pattern(3 * 4096, 3);
    // 5016 bytes need two sectors, and the first gap that is long enough is 1..3.
    ASSERT_TRUE(rfs_storeFile("two", two.data(), 5000, 0, true));
    EXPECT_TRUE(logged(RFS_NOTICE, "Store two, 5000 (5016) bytes. Sectors 1..2")) << logText();
    finishStore();
    // 12304 bytes need four sectors. Sector 3, left over from the first gap, is too short, so the
    // run goes to 5..14.
    ASSERT_TRUE(rfs_storeFile("four", four.data(), 3 * 4096, 0, true));
    EXPECT_TRUE(logged(RFS_NOTICE, "Store four, 12288 (12304) bytes. Sectors 5..8")) << logText();
    finishStore();
    EXPECT_EQ(fileData("two"), two);
    EXPECT_EQ(fileData("four"), four);
}

TEST_F(StoreTest, DeletePatterns) {
    // The list order fixes the sectors: a.png gets 0 and user.mdu gets 3, which the check on the
    // medium relies on.
    for (const char* n : {"a.png", "b.Png", "c.pngx", "user.mdu", "User.mdu", "user.mvu", "x.PNG"}) small(n);
    clearLog();
    // An extension pattern ignores case, while the prefix pattern further down does not, so
    // User.mdu survives "user*".
    EXPECT_TRUE(rfs_deleteFileByName("*.PNG"));
    EXPECT_TRUE(logged(RFS_NOTICE, "Deleting a.png"));
    EXPECT_TRUE(logged(RFS_NOTICE, "Deleting b.Png"));
    EXPECT_TRUE(logged(RFS_NOTICE, "Deleting x.PNG"));
    EXPECT_TRUE(rfs_fileExists("c.pngx"));
    EXPECT_FALSE(rfs_deleteFileByName("*.png"));

    char prefix[] = "user*";  // the caller's text stays as it is
    EXPECT_TRUE(rfs_deleteFileByName(prefix));
    EXPECT_STREQ(prefix, "user*");
    EXPECT_FALSE(rfs_fileExists("user.mdu"));
    EXPECT_FALSE(rfs_fileExists("user.mvu"));
    EXPECT_TRUE(rfs_fileExists("User.mdu"));
    EXPECT_EQ(diskByte(3 * 4096), 0);  // user.mdu's first sector

    // Without a star the whole name has to match.
    EXPECT_FALSE(rfs_deleteFileByName("User"));
    EXPECT_TRUE(rfs_deleteFileByName("User.mdu"));
    // What remains is c.pngx, which none of the patterns so far matched.
    EXPECT_EQ(rfs_countFiles(), 1);
    EXPECT_TRUE(rfs_deleteFileByName("*"));
    EXPECT_EQ(rfs_countFiles(), 0);
    EXPECT_FALSE(rfs_deleteFileByName(""));
    start();
    EXPECT_TRUE(logged(RFS_NOTICE, "Known files: 0"));
}

TEST_F(StoreTest, ExactDeleteRemovesOnlyTheFirstMatch) {
    putFile(10, "twin", 0, Bytes(3, 1));
    putFile(11, "twin", 0, Bytes(3, 2));
    // The two files were written behind the file system's back, so a new scan has to pick them up.
    // A store could not create this state, as it replaces or refuses an existing name.
    start();
    ASSERT_EQ(rfs_countFiles(), 2);
    // The scan enters sector 10 before 11, so the copy with the data 1 goes and the one with 2
    // becomes visible.
    EXPECT_TRUE(rfs_deleteFileByName("twin"));
    EXPECT_EQ(rfs_countFiles(), 1);
    EXPECT_EQ(fileData("twin"), Bytes(3, 2));
}

TEST_F(StoreTest, NamesAndSizesThatCannotBeStored) {
    const Bytes data = pattern(100, 1);
    const std::string name39(39, 'a');
    // A store accepts at most 39 characters, one fewer than the scan does. Tab and '{' lie outside
    // the allowed name characters.
    for (const std::string& bad : {std::string(""), std::string(40, 'a'), std::string(60, 'b'),
                                   std::string("tab\there"), std::string("brace{")}) {
        SCOPED_TRACE(bad);
        clearLog();
        EXPECT_FALSE(rfs_storeFile(bad.c_str(), data.data(), 100, 0x4000, true));
        EXPECT_EQ(countLogged(RFS_ERROR), 1) << logText();
    }
    EXPECT_FALSE(rfs_storeFile(nullptr, data.data(), 100, 0, true));
    EXPECT_FALSE(rfs_storeFile("zero", data.data(), 0, 0, true));
    // The header holds the size in three bytes, so 1 << 24 is the first value that does not fit.
    // The buffer has only 100 bytes, so the refusal must come before any data is read.
    EXPECT_FALSE(rfs_storeFile("huge", data.data(), 1u << 24, 0, true));
    EXPECT_FALSE(rfs_storeFile("null", nullptr, 10, 0, true));
    EXPECT_EQ(rfs_countFiles(), 0);

    ASSERT_TRUE(store(name39, data, 0x4000));  // the longest header: 54 bytes, data at 56
    EXPECT_EQ(rfs_getFile(name39.c_str(), nullptr, nullptr), ext_flash_getSectorStart(0) + 56);
    start();
    EXPECT_EQ(fileData(name39), data);
}

TEST_F(StoreTest, RefusedReplacementKeepsTheOldFile) {
    // The image is full but for the old file's single sector.
    const Bytes old = pattern(100, 1);
    putFile(0, "cfg", 0, old);
    // 16 header bytes bring this to 4 bytes under 4096 full sectors, and the size still fits in
    // the three-byte field.
    putFile(1, "fill1", 0, pattern(4096 * 4096 - 20, 2));     // 1..4096 (the largest size)
    putFile(4097, "fill2", 0, pattern(4095 * 4096 - 20, 3));  // 4097..8191
    start();
    clearLog();
    // 5016 bytes need two sectors, but even counting the old file's own there is only one. The
    // room must therefore be checked before the old file is erased.
    EXPECT_FALSE(rfs_storeFile("cfg", pattern(5000, 3).data(), 5000, 0, true));
    EXPECT_TRUE(logged(RFS_ERROR, "No room for cfg")) << logText();
    EXPECT_EQ(fileData("cfg"), old);
    // A restart shows that the old file is intact on the medium too, not merely in the table.
    start();
    EXPECT_EQ(fileData("cfg"), old);

    // A replacement that fits in the old file's place lands there.
    const Bytes fresh = pattern(200, 4);  // must outlive the store
    ASSERT_TRUE(rfs_storeFile("cfg", fresh.data(), 200, 0, true));
    EXPECT_TRUE(logged(RFS_NOTICE, "Store cfg, 200 (216) bytes. Sector 0")) << logText();
    finishStore();
    EXPECT_EQ(fileData("cfg"), fresh);
}

// File calls that fail every write from the nth on.
int writesBeforeFailure = 0;
// Lets the set number of writes through to the real call, then reports 0 bytes written for each
// later one. The counter keeps falling below zero, so failures persist until it is set again.
size_t countingWrite(void* h, const uint8_t* d, size_t n) {
    if (writesBeforeFailure-- <= 0) return 0;
    return ext_flash_fileOpsReal.write(h, d, n);
}
// Lets every write reach the file and fails only when the data is to be flushed.
bool failingSync(void*) { return false; }
const T_EXT_FLASH_FILE_OPS countingOps = {ext_flash_fileOpsReal.open, ext_flash_fileOpsReal.read,
                                          ext_flash_fileOpsReal.seek, countingWrite,
                                          ext_flash_fileOpsReal.sync, ext_flash_fileOpsReal.close};
const T_EXT_FLASH_FILE_OPS noSyncOps = {ext_flash_fileOpsReal.open, ext_flash_fileOpsReal.read,
                                        ext_flash_fileOpsReal.seek, ext_flash_fileOpsReal.write,
                                        failingSync, ext_flash_fileOpsReal.close};

TEST_F(StoreTest, AFailedStepEndsTheStore) {
    const Bytes data = pattern(3000, 1);  // 1 erase, 12 pages
    // The counter value is the index of the write that fails: 0 is the erase, 1 the first page, 5
    // a page in the middle and 12 the last page.
    for (int failAt : {0, 1, 5, 12}) {
        SCOPED_TRACE(failAt);
        ext_flash_setFileOps(nullptr);
        rfs_deleteFileByName("*");
        clearLog();
        // Set after the delete above, which runs on the real calls and so uses up none of the
        // count.
        writesBeforeFailure = failAt;
        ext_flash_setFileOps(&countingOps);
        bool accepted = rfs_storeFile("f", data.data(), 3000, 0x4000, true);
        // The first erase runs inside rfs_storeFile, so its failure refuses the store at once.
        // Later failures surface only in finishStore.
        EXPECT_EQ(accepted, failAt > 0);
        finishStore();
        EXPECT_TRUE(rfs_lastStoreFailed());
        EXPECT_TRUE(logged(RFS_ERROR, "Store of f failed")) << logText();
        EXPECT_FALSE(rfs_fileExists("f"));
        EXPECT_EQ(rfs_getPercentageDone(), 100);
        ext_flash_setFileOps(nullptr);
        ASSERT_TRUE(store("g", data, 0));  // the next store works and clears the flag
        EXPECT_FALSE(rfs_lastStoreFailed());
        rfs_deleteFileByName("g");
    }
    // A failed sync also ends it; the header could still be erased.
    ext_flash_setFileOps(&noSyncOps);
    ASSERT_TRUE(rfs_storeFile("s", data.data(), 3000, 0, true));
    finishStore();
    EXPECT_TRUE(rfs_lastStoreFailed());
    EXPECT_FALSE(rfs_fileExists("s"));
    ext_flash_setFileOps(nullptr);
    // A restart rescans the medium, where the intact data must not come back as a file now that
    // its header is gone.
    start();
    EXPECT_FALSE(rfs_fileExists("s"));
}

TEST_F(StoreTest, DeleteWhoseEraseFailsKeepsTheEntry) {
    small("keep");
    // With no write allowed, the erase of the header fails, and the entry must stay because the
    // file is still on the medium.
    writesBeforeFailure = 0;
    ext_flash_setFileOps(&countingOps);
    EXPECT_FALSE(rfs_deleteFileByName("keep"));
    EXPECT_TRUE(rfs_fileExists("keep"));
    rfs_fileInfo* info = rfs_iterateFiles([](const char*, rfs_fileInfo*) { return true; });
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(rfs_deleteFile(info));
    // A deleted entry would carry RFS_UNUSED_SECTOR; this one must keep its sector.
    EXPECT_NE(info->romSector, RFS_UNUSED_SECTOR);
    // A replacement whose delete fails is refused.
    EXPECT_FALSE(rfs_storeFile("keep", pattern(5, 1).data(), 5, 0, true));
    EXPECT_TRUE(logged(RFS_ERROR, "Deleting existing keep failed")) << logText();
    EXPECT_EQ(fileData("keep"), Bytes(1, 0x42));
}

TEST_F(StoreTest, IterationInTableOrder) {
    small("one");
    small("two");
    small("three");
    rfs_deleteFileByName("two");
    small("four");  // takes the freed entry 1
    // Static, so that the lambda can reach it without a capture.
    static std::vector<std::string> names;
    names.clear();
    EXPECT_EQ(rfs_iterateFiles([](const char* n, rfs_fileInfo*) {
                  names.emplace_back(n);
                  return false;
              }),
              nullptr);
    // "four" reuses the entry freed by "two", so the order follows the table and not the time of
    // storing.
    EXPECT_EQ(names, (std::vector<std::string>{"one", "four", "three"}));
    rfs_fileInfo* hit = rfs_iterateFiles([](const char* n, rfs_fileInfo*) { return std::strcmp(n, "four") == 0; });
    ASSERT_NE(hit, nullptr);
    // The freed sector is reused as well, being the first that fits.
    EXPECT_EQ(hit->romSector, 1);
    EXPECT_EQ(rfs_iterateFiles(nullptr), nullptr);
}

}  // namespace
}  // namespace romfs_test
