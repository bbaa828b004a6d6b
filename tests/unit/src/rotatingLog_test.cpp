// The ring of log files: choosing the file to start with, rotation and the
// start of a new file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

#include "bsp/sysTick.h"
#include "src/diagLog.h"
#include "src/main_qmt.h"
#include "src/paths.h"
#include "support/temp_root.h"

namespace {

const std::string kData = "home/tavro/QMT/data";

// Gives each test a temporary root of its own with an empty data directory, so the files a test
// makes are the only ones the ring can find. A failed assertion in SetUp keeps the test body from
// running.
class RotatingLog : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(paths_setRoot(root.path().c_str()));
        ASSERT_TRUE(paths_makeDataDir());
    }
    // The modification time is set after the writing, which would otherwise leave the present
    // time. The choice of the first file depends on these times.
    void makeLog(const std::string& name, time_t mtime, const std::string& content = "old content\n") {
        root.writeFile(kData + "/" + name, content);
        struct utimbuf times = {mtime, mtime};
        ::utime(root.file(kData + "/" + name).c_str(), &times);
    }
    std::string log(int n) { return root.readFile(kData + "/qmtlog" + std::to_string(n) + ".log"); }
    bool hasLog(int n) { return root.exists(kData + "/qmtlog" + std::to_string(n) + ".log"); }

    tavro_test::TempRoot root;
};

// Takes only lines that end in a line feed; a rest behind the last one is dropped, so "a\nb" gives
// just "a".
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
        out.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    return out;
}

}  // namespace

TEST_F(RotatingLog, WithoutFilesLoggingStartsInFileZero) {
    // Logged before a file is chosen, so the entry waits in RAM. It has to come out behind the
    // header lines of the new file, not before them.
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "early start-up line");
    prepareRotatingLog();
    EXPECT_EQ(logRotationIndex, 0);
    diag_flushLog();
    std::vector<std::string> l = lines(log(0));
    ASSERT_GE(l.size(), 5u);
    // The new file begins with the version, build, clock and rotation lines.
    EXPECT_EQ(l[0], "000000000.0,System,QM touch v2.6.2.2412");
    // Only the beginning is compared, since the rest of the build and clock lines varies.
    EXPECT_EQ(l[1].rfind("000000000.0,System,Build ", 0), 0u);
    EXPECT_EQ(l[2].rfind("000000000.0,System,Current RTC: ", 0), 0u);
    EXPECT_EQ(l[3], "000000000.0,System,rotating to " + root.file(kData + "/qmtlog0.log"));
    EXPECT_NE(l[4].find(",System,early start-up line"), std::string::npos);
}

TEST_F(RotatingLog, StartsAfterTheNewestFileAndClearsIt) {
    // File 3 is the newest of the valid ones, so logging starts in file 4, although that exists
    // and must lose its old content.
    makeLog("qmtlog3.log", 2000000);
    makeLog("qmtlog7.log", 1000000);
    makeLog("qmtlog4.log", 500000);
    // Not log files of the ring, or not files at all.
    makeLog("qmtlog25.log", 3000000);
    // These decoys are newer than file 3, so taking one of them for a log file could upset the
    // choice.
    makeLog("qmtlog3.log.bak", 3000000);
    makeLog("qmtlogA.log", 3000000);
    makeLog("xqmtlog5.log", 3000000);
    // A directory with a fitting name and the latest time of all: if it counted, logging would
    // start in file 10.
    root.makeDirs(kData + "/qmtlog9.log");
    struct utimbuf times = {4000000, 4000000};
    ::utime(root.file(kData + "/qmtlog9.log").c_str(), &times);

    prepareRotatingLog();
    EXPECT_EQ(logRotationIndex, 4);
    diag_flushLog();
    EXPECT_EQ(log(4).find("old content"), std::string::npos);
    EXPECT_NE(log(4).find("QM touch"), std::string::npos);
    EXPECT_EQ(log(3), "old content\n");
}

// The ring has the numbers 0 to 24, so the one after 24 is 0 even though that file exists.
TEST_F(RotatingLog, AfterFile24ComesFileZero) {
    makeLog("qmtlog24.log", 2000000);
    makeLog("qmtlog0.log", 1000000);
    prepareRotatingLog();
    EXPECT_EQ(logRotationIndex, 0);
}

// A file with time 0 doesn't count as the newest, so the start is file 0, as in an empty
// directory, and not file 6.
TEST_F(RotatingLog, ATimestampOfZeroIsNeverChosen) {
    makeLog("qmtlog5.log", 0);
    prepareRotatingLog();
    EXPECT_EQ(logRotationIndex, 0);
}

TEST_F(RotatingLog, AFileOverTheLimitRotatesToTheNextNumber) {
    prepareRotatingLog();
    diag_flushLog();
    root.writeFile(kData + "/qmtlog1.log", "stale\n");
    {
        // Appends 15 blocks of 100000 bytes behind the log's back, so the file is already past the
        // limit at the next flush.
        std::FILE* f = std::fopen(getLogFileName(0), "a");
        ASSERT_NE(f, nullptr);
        std::string block(100000, 'z');
        for (int i = 0; i < 15; i++) std::fwrite(block.data(), 1, block.size(), f);
        std::fclose(f);
    }
    // The entry that meets the full file is still written there. Rotation follows the write: it
    // moves the index on and deletes the stale next file, which is created again only when there
    // is something to write.
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "passes the limit");
    diag_flushLog();
    EXPECT_EQ(logRotationIndex, 1);
    EXPECT_NE(log(0).find("passes the limit"), std::string::npos);
    EXPECT_FALSE(hasLog(1));  // deleted on rotation

    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "goes to the next file");
    diag_flushLog();
    std::vector<std::string> l = lines(log(1));
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[0], "000000000.0,System,QM touch v2.6.2.2412");
    EXPECT_EQ(l[3], "000000000.0,System,rotating to " + root.file(kData + "/qmtlog1.log"));
    EXPECT_NE(log(1).find("goes to the next file"), std::string::npos);

    // Setting the index by hand tests the wrap from 24 to 0 without filling all the files.
    logRotationIndex = 24;
    rotateNow();
    EXPECT_EQ(logRotationIndex, 0);
}

// Negative numbers count back from the end of the ring: -1 is file 24 and -25 is file 0.
TEST_F(RotatingLog, FileNamesCountBackFromTheEnd) {
    std::string dir = root.file(kData);
    EXPECT_EQ(std::string(getLogFileName(0)), dir + "/qmtlog0.log");
    EXPECT_EQ(std::string(getLogFileName(24)), dir + "/qmtlog24.log");
    EXPECT_EQ(std::string(getLogFileName(-1)), dir + "/qmtlog24.log");
    EXPECT_EQ(std::string(getLogFileName(-25)), dir + "/qmtlog0.log");
}

// Without prepareRotatingLog() there is no current file, so the writer reports 0 bytes and creates
// none.
TEST_F(RotatingLog, WriterWritesNothingBeforeAFileIsChosen) {
    bool rotate = false;
    EXPECT_EQ(writeToLog("abc\n", 4, &rotate), 0u);
    EXPECT_FALSE(hasLog(0));
}

TEST_F(RotatingLog, AFileThatCannotBeOpenedLosesNothing) {
    prepareRotatingLog();
    // The data directory vanishes: the entries wait in RAM.
    tavro_test::TempRoot other;
    // The new root has no data directory, so opening the current log file fails. The flush must
    // keep the entries and add one about the failure.
    ASSERT_TRUE(paths_setRoot(other.path().c_str()));
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "must survive");
    diag_flushLog();
    uint32_t size = 0;
    const char* data = diag_getRamLog(&size);
    std::string ramLog(data, size);
    EXPECT_NE(ramLog.find("must survive"), std::string::npos);
    EXPECT_NE(ramLog.find("System,Couldn't open " + other.file(kData + "/qmtlog0.log")), std::string::npos);

    // With the old root back, the next flush writes the entry that was kept.
    ASSERT_TRUE(paths_setRoot(root.path().c_str()));
    diag_flushLog();
    EXPECT_NE(log(0).find("must survive"), std::string::npos);
}
