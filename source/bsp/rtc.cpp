// The board's real-time clock in local time, without daylight saving.
#include "bsp/rtc.h"

#include <ctime>

#include "src/platform.h"

// Checks a local date and time, writes one to the system clock and reads it back, converting
// between T_DATETIME and the C library's struct tm. The range check is separate: the setter
// doesn't call it, so callers run it first when the input may be out of range.
bool rtc_isCorrectDateTime(const T_DATETIME* dt) {
    if (dt == nullptr) return false;
    return dt->year <= 99 && dt->month >= 1 && dt->month <= 12 && dt->day >= 1 && dt->day <= 31 &&
           dt->hours <= 23 && dt->minutes < 60 && dt->seconds < 60;
}

bool rtc_setDateAndTime(const T_DATETIME* dt) {
    if (dt == nullptr) return false;
    struct tm t = {};
    // tm_year counts from 1900: year 24 becomes 124, meaning 2024. The getter reverses this with
    // 124 % 100 = 24.
    t.tm_year = dt->year + 100;
    t.tm_mon = dt->month - 1;
    t.tm_mday = dt->day;
    t.tm_hour = dt->hours;
    t.tm_min = dt->minutes;
    t.tm_sec = dt->seconds;
    // Zero makes mktime take the fields as standard time.
    t.tm_isdst = 0;
    time_t seconds = mktime(&t);
    if (seconds == static_cast<time_t>(-1)) return false;
    return platform_setTime(seconds);
}

void rtc_getDateAndTime(T_DATETIME* dt) {
    if (dt == nullptr) return;
    time_t now = platform_time();
    struct tm t = {};
    localtime_r(&now, &t);
    dt->year = static_cast<uint8_t>(t.tm_year % 100);
    dt->month = static_cast<uint8_t>(t.tm_mon + 1);
    dt->day = static_cast<uint8_t>(t.tm_mday);
    dt->hours = static_cast<uint8_t>(t.tm_hour);
    dt->minutes = static_cast<uint8_t>(t.tm_min);
    dt->seconds = static_cast<uint8_t>(t.tm_sec);
}

void rtc_getTime(uint8_t* hours, uint8_t* minutes, uint8_t* seconds) {
    T_DATETIME dt;
    rtc_getDateAndTime(&dt);
    if (hours != nullptr) *hours = dt.hours;
    if (minutes != nullptr) *minutes = dt.minutes;
    if (seconds != nullptr) *seconds = dt.seconds;
}
