/*
 * Checks the diagnostic log from the filter on a single message to the settings file that stores
 * the filters. Messages go in through diag_logmsg, and the results are read from the captured
 * console, the RAM log or the writes that FakeWriter records. Time is moved by setting
 * secondsTicker, so the write decisions need no real waiting. The log, the tickers and
 * FakeWriter's fields are global state: the exact comparisons need an empty RAM log, default
 * masks, zero tenths and fresh FakeWriter fields when a test begins.
 */
#include "src/diagLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bsp/sysTick.h"
#include "drv/flashImage.h"
#include "romfs/romfs.h"
#include "src/paths.h"
#include "support/temp_root.h"

namespace {

// Copies the log by its reported length, so a text taken before a flush can still be compared
// after it.
std::string ram() {
    uint32_t n = 0;
    const char* p = diag_getRamLog(&n);
    return std::string(p, n);
}

size_t count(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (size_t pos = haystack.find(needle); pos != std::string::npos; pos = haystack.find(needle, pos + 1)) n++;
    return n;
}

// A writer that records what it was given.
struct FakeWriter {
    // The fields are static because the log takes plain function pointers and has no object to
    // pass along.
    static inline std::vector<std::string> writes;
    static inline uint32_t acceptAtMost = UINT32_MAX;
    static inline bool askRotation = false;
    static inline bool logFromWriter = false;
    static inline int rotations = 0;

    static uint32_t write(const char* buffer, uint32_t length, bool* rotate) {
        // Records what was offered, even if the return value below accepts less of it.
        writes.emplace_back(buffer, length);
        // Logs while a flush is still running, which is how a test provokes recursion.
        if (logFromWriter) diag_logmsg(LOG_SYSTEM | LOG_ERROR, "writer line %u", length);
        if (askRotation) *rotate = true;
        return length < acceptAtMost ? length : acceptAtMost;
    }
    static void rotate() { rotations++; }
};

// Fills the RAM buffer to at least bytes with 80-character entries.
void fillTo(uint32_t bytes) {
    const std::string text(80, 'f');
    // The size is checked before each entry, so filling stops at the end of an entry, at or a
    // little past the requested size.
    uint32_t size = 0;
    while (diag_getRamLog(&size), size < bytes) diag_logmsg(LOG_UTEST | LOG_NOTICE, "%s", text.c_str());
}

}  // namespace

// ---- Acceptance ----------------------------------------------------------------

struct AcceptCase {
    // In these cases the low byte is the module and bits 8 to 12 are the type: 0x010E is type
    // 0x0100 of module 14.
    uint16_t arg;
    bool accepted;
};

class LogAcceptance : public testing::TestWithParam<AcceptCase> {};

TEST_P(LogAcceptance, OnlyExactlyOneEnabledTypeIsLogged) {
    testing::internal::CaptureStdout();
    diag_logmsg(GetParam().arg, "probe %d", 7);
    // The capture ends before the checks, so that a failure message reaches the real console.
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ram().find("probe 7") != std::string::npos, GetParam().accepted);
    EXPECT_EQ(out.find("probe 7") != std::string::npos, GetParam().accepted);
}

// The type must be a single bit: 0x0300 joins 0x0100 and 0x0200 and is refused, not logged as one
// of them.
INSTANTIATE_TEST_SUITE_P(Cases, LogAcceptance,
                         testing::Values(AcceptCase{0x0200, true},     // notice of System
                                         AcceptCase{0x010E, true},     // debug of Remote
                                         AcceptCase{0x100F, true},     // fatal of PNG
                                         AcceptCase{0x8200, true},     // notice of System, front
                                         AcceptCase{0x4200, true},     // a bit outside the mask is ignored
                                         AcceptCase{0x0212, false},    // module 18
                                         AcceptCase{0x0210, false},    // module 16 has no types
                                         AcceptCase{0x0300, false},    // two type bits
                                         AcceptCase{0x0000, false},    // no type bit
                                         AcceptCase{0x2000, false}));  // not a type bit

TEST(Log, LevelsSetTheMaskAndFilter) {
    struct {
        int level;
        uint16_t mask;
        // Levels 0 and 1 give the same mask, so 0 reads back as 1, and 9 acts as 4. From level 1
        // to 4 each step adds the next lower type bit: 0x1800, 0x1C00, 0x1E00, 0x1F00.
        int reported;
    } table[] = {{0, 0x1800, 1}, {1, 0x1800, 1}, {2, 0x1C00, 2}, {3, 0x1E00, 3}, {4, 0x1F00, 4}, {9, 0x1F00, 4}};
    for (auto& row : table) {
        diag_setLogLevel(LOG_NV, row.level);
        EXPECT_EQ(diag_getEnabledTypes(LOG_NV), row.mask) << row.level;
        EXPECT_EQ(diag_getLogLevel(LOG_NV), row.reported) << row.level;
    }
    diag_setLogLevel(LOG_NV, 2);
    diag_logmsg(LOG_NV | LOG_DEBUG, "nv debug");
    diag_logmsg(LOG_NV | LOG_NOTICE, "nv notice");
    diag_logmsg(LOG_NV | LOG_WARNING, "nv warning");
    EXPECT_EQ(ram().find("nv debug"), std::string::npos);
    EXPECT_EQ(ram().find("nv notice"), std::string::npos);
    EXPECT_NE(ram().find("NV,nv warning\n"), std::string::npos);

    // Setting a level for a module that does not exist must have no effect. The answer 0 stands
    // apart from that of NV, which reads 1 even after being set to 0.
    diag_setLogLevel(18, 0);
    EXPECT_EQ(diag_getLogLevel(18), 0);
    EXPECT_EQ(diag_getLogLevel(16), 0);
    EXPECT_STREQ(diag_getModuleName(15), "PNG");
    EXPECT_EQ(diag_getModuleName(16), nullptr);
    EXPECT_EQ(diag_getModuleName(18), nullptr);
}

// ---- Console and RAM entries -----------------------------------------------------

TEST(Log, ConsoleLineAndRamEntryFormats) {
    secondsTicker.store(123);
    tenthsOfSeconds.store(4);
    testing::internal::CaptureStdout();
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "value %d", 42);
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "%s", std::string(200, 'x').c_str());
    std::string out = testing::internal::GetCapturedStdout();

    // The module prefix counts towards the limit: 8 characters of "System: " leave room for 77 of
    // the 200.
    std::string longLine = "System: " + std::string(77, 'x');  // 85 characters
    EXPECT_EQ(out, "Remote: value 42\n\r" + longLine + "\n\r");
    // The RAM entry keeps the same 77 characters although its time stamp comes on top, and it ends
    // in a line feed without the console's carriage return.
    EXPECT_EQ(ram(), "000000123.4,Remote,value 42\n000000123.4,System," + std::string(77, 'x') + "\n");
}

TEST(Log, OutsideTextIsNeverAFormat) {
    // If the finished text went through a formatter a second time, its conversions would read
    // arguments that were never passed, and %n would write to memory.
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "%s", "%s%n%d");
    EXPECT_NE(ram().find(",System,%s%n%d\n"), std::string::npos);
}

TEST(Log, FrontEntriesGoBeforeEverythingElse) {
    secondsTicker.store(5);
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "first");
    diag_logmsg(LOG_CONFIG | LOG_ERROR, "second");
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE | LOG_FRONT, "front one");
    diag_logmsg(LOG_ROMFS | LOG_WARNING | LOG_FRONT, "front two");
    // Each front entry goes to the very start, so the later one comes first. Both carry a zero
    // stamp instead of the 5 seconds on the ticker.
    EXPECT_EQ(ram(),
              "000000000.0,RomFS,front two\n"
              "000000000.0,System,front one\n"
              "000000005.0,System,first\n"
              "000000005.0,Config,second\n");
}

TEST(Log, FullBufferEndsWithTheMarkerAndDropsEntries) {
    // One byte over the limit is only reached once the 20 characters of the marker are in, so the
    // loop in fillTo ends exactly when the buffer has become full.
    fillTo(LOG_RAM_LIMIT + 1);
    uint32_t size = 0;
    diag_getRamLog(&size);
    EXPECT_EQ(size, LOG_RAM_LIMIT + 20);
    std::string r = ram();
    EXPECT_EQ(r.substr(LOG_RAM_LIMIT), "\nERROR: BUFFER FULL\n");
    EXPECT_EQ(count(r, "ERROR: BUFFER FULL"), 1u);

    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "dropped");
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE | LOG_FRONT, "dropped front");
    EXPECT_EQ(ram(), r);

    // A write that makes room lets entries in again.
    diag_startLoggingToRam(FakeWriter::write, nullptr);
    // FakeWriter accepts everything by default, so this flush empties the buffer, marker included.
    diag_flushLog();
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "after the write");
    EXPECT_NE(ram().find("System,after the write\n"), std::string::npos);
}

// ---- Write decision --------------------------------------------------------------

enum Expect { NONE, CHUNK, ALL };
struct WriteCase {
    uint32_t fill;
    // Counted from diag_startLoggingToRam, not from a real write.
    uint32_t secondsSinceWrite;
    bool force;
    Expect expect;
};

class WriteDecision : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteDecision, AmountFollowsSizeAndTime) {
    const WriteCase& c = GetParam();
    secondsTicker.store(1000);
    fillTo(c.fill);
    // The writer is registered after the fill, so filling cannot cause a write. The ticker moves
    // on only afterwards, because the waiting time starts here.
    diag_startLoggingToRam(FakeWriter::write, nullptr);
    secondsTicker.store(1000 + c.secondsSinceWrite);
    if (c.force) {
        diag_flushLog();
    } else {
        diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "trigger");
    }
    if (c.expect == NONE) {
        EXPECT_TRUE(FakeWriter::writes.empty());
        return;
    }
    ASSERT_EQ(FakeWriter::writes.size(), 1u);
    const std::string& w = FakeWriter::writes[0];
    if (c.expect == CHUNK) {
        // Everything up to and including the first line feed at or after 8,192.
        ASSERT_GT(w.size(), LOG_WRITE_CHUNK);
        EXPECT_EQ(w.back(), '\n');
        // The first line feed at or after the chunk size is the last character written, so the cut
        // never splits an entry.
        EXPECT_EQ(w.find('\n', LOG_WRITE_CHUNK), w.size() - 1);
        EXPECT_NE(ram().find("trigger"), std::string::npos);  // still waiting
    } else {
        // The report is added after the write, so it cannot be part of the text it reports.
        EXPECT_EQ(w.find("logged to SD"), std::string::npos);
        EXPECT_EQ(ram().find("UTest,"), std::string::npos);
    }
    // The write is reported behind what is left.
    std::string r = ram();
    // Both numbers are equal because FakeWriter takes all it is offered in these cases.
    std::string report = "logged to SD: " + std::to_string(w.size()) + " of " + std::to_string(w.size()) + " bytes\n";
    ASSERT_GE(r.size(), report.size());
    EXPECT_EQ(r.substr(r.size() - report.size()), report);
}

// A small fill waits for 9 seconds and is then written whole. A fill above the chunk size goes
// after 2 seconds, but one chunk at a time, even when 9 seconds have passed. A forced flush
// ignores both rules and hands over 20,000 bytes in one call.
INSTANTIATE_TEST_SUITE_P(Cases, WriteDecision,
                         testing::Values(WriteCase{1000, 8, false, NONE}, WriteCase{1000, 9, false, ALL},
                                         WriteCase{9000, 1, false, NONE}, WriteCase{9000, 2, false, CHUNK},
                                         WriteCase{9000, 9, false, CHUNK}, WriteCase{20000, 2, false, CHUNK},
                                         WriteCase{1000, 0, true, ALL}, WriteCase{20000, 0, true, ALL}));

TEST(Log, BufferShiftsOnlyByWhatWasWritten) {
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "aaaaaaaaaa");
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "bbbbbbbbbb");
    std::string before = ram();
    FakeWriter::acceptAtMost = 7;
    diag_startLoggingToRam(FakeWriter::write, nullptr);
    diag_flushLog();
    ASSERT_EQ(FakeWriter::writes.size(), 1u);
    EXPECT_EQ(FakeWriter::writes[0], before);
    std::string r = ram();
    // The 7 accepted characters are the start of the first time stamp; the rest moves to the front
    // unchanged, with the report behind it.
    EXPECT_EQ(r.substr(0, before.size() - 7), before.substr(7));
    EXPECT_NE(r.find("logged to SD: 7 of " + std::to_string(before.size()) + " bytes"), std::string::npos);
}

TEST(Log, NothingWrittenKeepsEverything) {
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "kept");
    std::string before = ram();
    FakeWriter::acceptAtMost = 0;
    diag_startLoggingToRam(FakeWriter::write, nullptr);
    diag_flushLog();
    // Equality also means that no report line is added when nothing was accepted; otherwise each
    // failed write would make the log grow.
    EXPECT_EQ(ram(), before);
}

TEST(Log, WriterMayLogAndAskForRotationWithoutRecursion) {
    FakeWriter::logFromWriter = true;
    FakeWriter::askRotation = true;
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "payload");
    diag_startLoggingToRam(FakeWriter::write, FakeWriter::rotate);
    diag_flushLog();
    // The line logged by the writer must not start a second write.
    EXPECT_EQ(FakeWriter::writes.size(), 1u);
    EXPECT_EQ(FakeWriter::rotations, 1);
    // That line arrived during the write, so removing the written bytes must leave it in the
    // buffer.
    EXPECT_NE(ram().find("System,writer line"), std::string::npos);
}

TEST(Log, PowerDownFlushesOnceAndThenOnlyExplicitFlushesWrite) {
    secondsTicker.store(10);
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "before power down");
    diag_startLoggingToRam(FakeWriter::write, nullptr);
    diag_powerDown();
    ASSERT_EQ(FakeWriter::writes.size(), 1u);
    EXPECT_NE(FakeWriter::writes[0].find("before power down"), std::string::npos);
    // 90 seconds are far beyond the 9 after which a small buffer is normally written, so only the
    // power-down state can hold the write back.
    secondsTicker.store(100);
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "after power down");
    EXPECT_EQ(FakeWriter::writes.size(), 1u);
    diag_flushLog();
    ASSERT_EQ(FakeWriter::writes.size(), 2u);
    EXPECT_NE(FakeWriter::writes[1].find("after power down"), std::string::npos);
}

namespace {
// These two flags order the threads: the test goes on once the holder is inside the writer, and
// the holder stays there until it is released.
std::atomic<bool> writerEntered{false};
std::atomic<bool> releaseWriter{false};
uint32_t blockingWriter(const char*, uint32_t length, bool*) {
    writerEntered = true;
    while (!releaseWriter) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return length;
}
}  // namespace

TEST(Log, ExitFlushDoesNotWaitForAnotherThreadsLock) {
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "pending");
    diag_startLoggingToRam(blockingWriter, nullptr);
    std::thread holder([] { diag_flushLog(); });
    while (!writerEntered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto start = std::chrono::steady_clock::now();
    diag_flushBeforeExit();
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(2));
    // Released only after the measurement, so the exit flush had to return while the other flush
    // was still in progress. The thread must be joined before it goes out of scope, or the program
    // would be terminated.
    releaseWriter = true;
    holder.join();
}

TEST(Log, ExitFlushWritesEverything) {
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "explains the exit");
    diag_startLoggingToRam(FakeWriter::write, nullptr);
    diag_flushBeforeExit();
    ASSERT_EQ(FakeWriter::writes.size(), 1u);
    EXPECT_NE(FakeWriter::writes[0].find("explains the exit"), std::string::npos);
}

// ---- Settings file -----------------------------------------------------------------

struct SettingsCase {
    // Records of a name, a zero byte and one value byte; an empty name ends the list. The value is
    // the high byte of the mask, so 0x06 becomes 0x0600.
    std::string bytes;
    uint16_t romfs;  // expected mask of RomFS
    uint16_t nv;     // expected mask of NV
};

class LogSettingsWalk : public testing::TestWithParam<SettingsCase> {};

TEST_P(LogSettingsWalk, StaysInsideTheFileAndMasksTheValues) {
    // Exactly sized, so that the sanitizer sees any read past the end.
    std::vector<uint8_t> file(GetParam().bytes.begin(), GetParam().bytes.end());
    // An empty file is passed as a null pointer with length 0, which must change nothing.
    diag_applyLogSettings(file.empty() ? nullptr : file.data(), static_cast<uint32_t>(file.size()));
    EXPECT_EQ(diag_getEnabledTypes(LOG_ROMFS), GetParam().romfs);
    EXPECT_EQ(diag_getEnabledTypes(LOG_NV), GetParam().nv);
}

using namespace std::string_literals;
// The s suffix keeps the zero bytes inside the literals. A \x escape takes in every hex digit that
// follows, so it ends correctly before N and R but would swallow a name starting with A to F. An
// incomplete record leaves its module at the default 0x1F00, while complete records before it
// still count.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogSettingsWalk,
    testing::Values(SettingsCase{"RomFS\0\x06\0"s, 0x0600, 0x1F00},          // one record and the end
                    SettingsCase{"RomFS\0\xFF\0"s, 0x1F00, 0x1F00},          // only type bits are taken
                    SettingsCase{"Nope\0\x02NV\0\x08\0"s, 0x1F00, 0x0800},   // unknown name skipped
                    SettingsCase{"NV\0\x02RomFS\0\x04"s, 0x0400, 0x0200},    // no end mark
                    SettingsCase{"RomFS"s, 0x1F00, 0x1F00},                  // name without its zero
                    SettingsCase{"RomFS\0"s, 0x1F00, 0x1F00},                // value missing
                    SettingsCase{"NV\0\x02RomF"s, 0x1F00, 0x0200},           // second record cut
                    SettingsCase{"\0NV\0\x02"s, 0x1F00, 0x1F00},             // ends at a zero byte
                    SettingsCase{""s, 0x1F00, 0x1F00}));

TEST(LogSettings, RestoredLineNamesModuleAndValue) {
    std::string bytes = "RomFS\0\x06\0"s;
    diag_applyLogSettings(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    // The line shows the byte as stored in the file, not the mask 0x0600 made from it.
    EXPECT_NE(ram().find("System,- RomFS: 0x06\n"), std::string::npos);
}

TEST(LogSettings, StoreAndRestoreThroughTheRomFileSystem) {
    tavro_test::TempRoot root;
    ASSERT_TRUE(paths_setRoot(root.path().c_str()));
    ASSERT_TRUE(paths_makeDataDir());
    bool createdNew = false;
    ASSERT_TRUE(ext_flash_init(&createdNew));
    rfs_initFileSystem();

    diag_restoreLogSettings();
    EXPECT_NE(ram().find("diagLogSettings not present"), std::string::npos);
    // A missing file leaves the default level in place.
    EXPECT_EQ(diag_getLogLevel(LOG_ROMFS), 4);

    diag_setLogLevel(LOG_ROMFS, 2);
    diag_setLogLevel(LOG_PNG, 0);
    diag_storeLogSettings();
    ASSERT_TRUE(rfs_fileExists("diagLogSettings"));
    // Both levels are changed back first; otherwise the masks checked below would still be there
    // from the calls before the store, and a restore that did nothing would pass.
    diag_setLogLevel(LOG_ROMFS, 4);
    diag_setLogLevel(LOG_PNG, 4);

    diag_restoreLogSettings();
    EXPECT_NE(ram().find("reading diagLogSettings:"), std::string::npos);
    EXPECT_EQ(diag_getEnabledTypes(LOG_ROMFS), 0x1C00);
    EXPECT_EQ(diag_getEnabledTypes(LOG_PNG), 0x1800);
    EXPECT_EQ(diag_getEnabledTypes(LOG_SYSTEM), 0x1F00);
}
