/*
 * Drives the millisecond tick by calling its handler in a loop, so the tests decide how much time
 * passes, and checks the counters after it. The carry tests read tenths and seconds, the CatchUp
 * tests feed a millisecond count through a file below a temporary root, and the power-fail tests
 * fake an input and read the log. The counters are globals that these tests do not reset first:
 * where absolute values are expected, such as 99 after 99 ticks, they must start at zero.
 */
#include "bsp/sysTick.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "src/diagLog.h"
#include "src/paths.h"
#include "src/platform.h"
#include "support/temp_root.h"

namespace {

// Built from pointer and length, so the log text needs no terminator, and the result is a copy
// that later log lines cannot change.
std::string ram() {
    uint32_t n = 0;
    const char* p = diag_getRamLog(&n);
    return std::string(p, n);
}

// One call stands for one millisecond; no real time passes, so the expected counts are exact.
void ticks(int n) {
    for (int i = 0; i < n; i++) SysTick_Handler();
}

class CatchUp : public testing::Test {
protected:
    // A failed assertion here makes the framework skip the test body, so no case runs against
    // another root.
    void SetUp() override { ASSERT_TRUE(paths_setRoot(root.path().c_str())); }
    void milliseconds(const std::string& text) { root.writeFile("tmp/milliseconds", text); }
    tavro_test::TempRoot root;
};

}  // namespace

TEST(Tick, CarriesIntoTenthsAndSeconds) {
    ticks(99);
    EXPECT_EQ(msTicker.load(), 99);
    EXPECT_EQ(tenthsOfSeconds.load(), 0);
    ticks(1);
    EXPECT_EQ(tenthsOfSeconds.load(), 1);
    // 100 + 900 = 1000 ticks: the tenths go round to 0 at the moment the second is counted.
    ticks(900);
    EXPECT_EQ(tenthsOfSeconds.load(), 0);
    EXPECT_EQ(secondsTicker.load(), 1u);
    // 3500 ticks in total: 3 seconds and 5 tenths.
    ticks(2500);
    EXPECT_EQ(tenthsOfSeconds.load(), 5);
    EXPECT_EQ(secondsTicker.load(), 3u);
}

TEST(Tick, WrapDoesNotDisturbElapsedTime) {
    // 65530 + 6 = 65536, which is 0 in 16 bits. The difference taken in 16 bits still holds: 20 -
    // 65530 gives 26.
    msTicker.store(65530);
    uint16_t stamp = msTicker.load();
    ticks(6);
    EXPECT_EQ(msTicker.load(), 0);
    ticks(20);
    EXPECT_EQ(sysTick_elapsed(stamp), 26);
}

TEST(Tick, ConcurrentTicksAreNeverLost) {
    // 40000 ticks stay below 65536, so msTicker does not wrap and a single lost increment would
    // show in it.
    std::thread a([] { ticks(20000); });
    std::thread b([] { ticks(20000); });
    a.join();
    b.join();
    EXPECT_EQ(msTicker.load(), 40000);
    EXPECT_EQ(secondsTicker.load(), 40u);
    EXPECT_EQ(tenthsOfSeconds.load(), 0);
}

TEST_F(CatchUp, Cases) {
    struct {
        const char* file;  // nullptr: no file
        uint16_t ticker;
        // With true the ticker is set to the file's value and 0 is returned; with false the result
        // is the number of ticks made up.
        bool init;
        int result;
        uint16_t tickerAfter;
    } table[] = {
        {nullptr, 100, false, -1, 100},
        {"", 100, false, -1, 100},
        {"abc", 100, false, -1, 100},
        {"-5", 100, false, -1, 100},
        {"70100", 4000, false, 70, 4070},   // low 16 bits 4564: at most 70 ticks
        {"4010\n", 4000, false, 10, 4010},
        {"3000", 4000, false, 0, 4000},     // never backwards
        {"4000", 4000, false, 0, 4000},
        {"70100", 4000, true, 0, 4564},      // init takes the low 16 bits
        {"123456789012345678", 0, true, 0, static_cast<uint16_t>(123456789012345678ull & 0xFFFF)},
        {"xyz", 9, true, -1, 9},
    };
    for (auto& row : table) {
        // The rows share one root, so a file written by an earlier row has to be taken away for
        // the case without one.
        if (row.file == nullptr) {
            std::remove(root.file("tmp/milliseconds").c_str());
        } else {
            milliseconds(row.file);
        }
        msTicker.store(row.ticker);
        EXPECT_EQ(systick_synchronizeTicker(row.init), row.result) << (row.file ? row.file : "(none)");
        EXPECT_EQ(msTicker.load(), row.tickerAfter) << (row.file ? row.file : "(none)");
    }
}

TEST_F(CatchUp, ExtraTicksAdvanceTenthsAndSeconds) {
    milliseconds("65535");
    // The gap to the file's 65535 is 70, just what one call may make up. On the way msTicker
    // passes 65500 without a tenth being counted, so the tenths follow the number of ticks and not
    // the value of msTicker.
    msTicker.store(65465);
    uint32_t seconds = secondsTicker.load();
    EXPECT_EQ(systick_synchronizeTicker(false), 70);
    EXPECT_EQ(tenthsOfSeconds.load(), 0);  // 70 ms do not make a tenth yet
    // 70 made-up ticks and 30 ordinary ones complete the same tenth.
    ticks(30);
    EXPECT_EQ(tenthsOfSeconds.load(), 1);
    EXPECT_EQ(secondsTicker.load(), seconds);
}

// ---- Power fail -------------------------------------------------------------------

namespace {
int powerFailInput = 0;
// Only input 3 follows the variable; the others read inactive.
int readInputs(uint8_t input) { return input == 3 ? powerFailInput : 0; }
}  // namespace

TEST(PowerFail, DisarmedDoesNothing) {
    platform_setInputHook(readInputs);
    powerFailInput = 1;
    ticks(100);
    EXPECT_EQ(ram().find("Powering down"), std::string::npos);
}

TEST(PowerFail, FourActiveMillisecondsPowerDownOnce) {
    platform_setInputHook(readInputs);
    sysTick_setPowerGoneMilliseconds(4);
    powerFailInput = 1;
    // Three active, one inactive, three active: six active milliseconds but no four in a row, so
    // nothing is logged until the next tick.
    ticks(3);
    powerFailInput = 0;
    ticks(1);  // an inactive millisecond restarts the count
    powerFailInput = 1;
    ticks(3);
    EXPECT_EQ(ram().find("Powering down"), std::string::npos);
    ticks(1);
    EXPECT_NE(ram().find("System,Powering down\n"), std::string::npos);
    // The threshold is back at 0 after the message, which disarms the check: the 100 active ticks
    // that follow add no second message.
    EXPECT_EQ(sysTick_getPowerGoneMilliseconds(), 0);
    ticks(100);
    size_t first = ram().find("Powering down");
    EXPECT_EQ(ram().find("Powering down", first + 1), std::string::npos);
}

TEST(PowerFail, ThisBoardReadsNoInput) {
    sysTick_setPowerGoneMilliseconds(4);
    // No input hook is set here, so the threshold stays armed at 4 and is not reached.
    ticks(100);
    EXPECT_EQ(ram().find("Powering down"), std::string::npos);
    EXPECT_EQ(sysTick_getPowerGoneMilliseconds(), 4);
}

TEST(PowerFail, TheLogIsFlushedAndThenHeld) {
    tavro_test::TempRoot root;
    ASSERT_TRUE(paths_setRoot(root.path().c_str()));
    ASSERT_TRUE(paths_makeDataDir());
    // Static, because a lambda passed as a plain function pointer cannot capture a local variable.
    static std::string written;
    diag_startLoggingToRam([](const char* b, uint32_t n, bool*) -> uint32_t {
        written.append(b, n);
        return n;
    }, nullptr);
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "last words");
    platform_setInputHook(readInputs);
    sysTick_setPowerGoneMilliseconds(4);
    powerFailInput = 1;
    // The fourth tick must bring both lines to the writer before it returns, as the checks follow
    // directly.
    ticks(4);
    EXPECT_NE(written.find("System,last words\n"), std::string::npos);
    EXPECT_NE(written.find("System,Powering down\n"), std::string::npos);
    // Even a minute later on the seconds counter, a new line must not reach the writer.
    secondsTicker.fetch_add(60);
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "stays in RAM");
    EXPECT_EQ(written.find("stays in RAM"), std::string::npos);
}
