/*
 * Checks the limits of the date validation, then sets the clock through rtc and reads it back,
 * while confirming that the system time has not moved.
 */
#include "bsp/rtc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "src/paths.h"

TEST(Rtc, DateTimeCheck) {
    struct {
        T_DATETIME dt;
        bool valid;
    } table[] = {
        {{24, 12, 31, 23, 59, 59}, true}, {{0, 1, 1, 0, 0, 0}, true},     {{99, 6, 15, 12, 0, 0}, true},
        {{100, 1, 1, 0, 0, 0}, false},    {{24, 0, 1, 0, 0, 0}, false},   {{24, 13, 1, 0, 0, 0}, false},
        {{24, 1, 0, 0, 0, 0}, false},     {{24, 1, 32, 0, 0, 0}, false},  {{24, 1, 1, 24, 0, 0}, false},
        {{24, 1, 1, 0, 60, 0}, false},    {{24, 1, 1, 0, 0, 60}, false},
    };
    // Each invalid row breaks a single field, so a failure points to the limit concerned.
    for (auto& row : table) EXPECT_EQ(rtc_isCorrectDateTime(&row.dt), row.valid);
    EXPECT_FALSE(rtc_isCorrectDateTime(nullptr));
}

TEST(Rtc, SimulatedClockIsAnOffsetAndTheSystemClockStays) {
    // A fixed zone keeps local offsets and daylight saving out of the conversion.
    setenv("TZ", "UTC", 1);
    tzset();
    ASSERT_TRUE(paths_setRoot("/nonexistent-root"));
    time_t before = time(nullptr);
    T_DATETIME set = {31, 7, 4, 10, 20, 30};
    ASSERT_TRUE(rtc_setDateAndTime(&set));
    EXPECT_LE(std::llabs(static_cast<long long>(time(nullptr) - before)), 2);

    T_DATETIME now;
    rtc_getDateAndTime(&now);
    EXPECT_EQ(now.year, 31);
    EXPECT_EQ(now.month, 7);
    EXPECT_EQ(now.day, 4);
    EXPECT_EQ(now.hours, 10);
    EXPECT_EQ(now.minutes, 20);
    // Starting at second 30 leaves room for a short delay without a carry, so the minutes above
    // can be compared exactly.
    EXPECT_LE(now.seconds - 30, 2);
    uint8_t h = 0, m = 0, s = 0;
    rtc_getTime(&h, &m, &s);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(m, 20);
}
