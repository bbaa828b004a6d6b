/*
 * Checks that the watchdog ends the process once more than 5000 ms pass on msTicker without a
 * refresh. Most cases move msTicker by hand and call wdt_check themselves; the last one lets the
 * timer thread do both. Expected exits run in a forked child, so the test process survives them.
 */
#include "bsp/wdt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "bsp/sysTick.h"
#include "src/diagLog.h"
#include "src/main_qmt.h"
#include "src/paths.h"
#include "support/temp_root.h"

namespace {
// The cast wraps like the ticker: 65000 + 5000 becomes 4464.
void advance(uint16_t ms) { msTicker.store(static_cast<uint16_t>(msTicker.load() + ms)); }
}  // namespace

class Watchdog : public testing::Test {
protected:
    void SetUp() override { // The parent has no threads of its own: fork and run the statement.
        GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_F(Watchdog, NothingHappensBeforeStart) {
    for (int i = 0; i < 100; i++) {
        advance(60000);
        wdt_check();
    }
    EXPECT_FALSE(wdt_isEnabled());
}

TEST_F(Watchdog, FiveThousandMillisecondsAreStillFine) {
    msTicker.store(65000);  // across the wrap
    wdt_start();
    advance(5000);
    wdt_check();
    // Without this refresh the second step would make 10000 ms and end the process.
    wdt_refresh();
    advance(5000);
    wdt_check();
    SUCCEED();
}

TEST_F(Watchdog, At5001MillisecondsTheProcessEndsWithStatusOne) {
    // Reaching _Exit(0) means the watchdog did not act, and status 0 fails the test.
    EXPECT_EXIT(
        {
            msTicker.store(65000);
            wdt_start();
            advance(5001);
            wdt_check();
            std::_Exit(0);
        },
        testing::ExitedWithCode(1), "");
}

// The real timer thread, and the log reaching its file before the exit.
TEST_F(Watchdog, TheTimerThreadEndsAStalledProgramAndTheLogIsKept) {
    // Created before the fork, so the parent knows the path and can read the child's log
    // afterwards.
    tavro_test::TempRoot root;
    EXPECT_EXIT(
        {
            paths_setRoot(root.path().c_str());
            paths_makeDataDir();
            prepareRotatingLog();
            create_timerTask();
            wdt_start();
            diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "stalled from here on");
            std::this_thread::sleep_for(std::chrono::seconds(30));
            std::_Exit(0);
        },
        testing::ExitedWithCode(1), "");
    std::ifstream in(root.file("home/tavro/QMT/data/qmtlog0.log"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("System,stalled from here on\n"), std::string::npos);
}
