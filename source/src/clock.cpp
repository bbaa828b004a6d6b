// Clock helpers.
//
// Only the helpers the customer screens use so far; the conversions back
// from FAT time stamps, the texts with day names and setting the clock are
// not here yet.
#include "src/clock.h"

#include <cstdio>

#include "bsp/rtc.h"

namespace {

char text[30];

}  // namespace

void clock_getDateAndTime(T_DATETIME* dt) { rtc_getDateAndTime(dt); }

uint32_t clock_getFattimeFromDateTime(const T_DATETIME* dt) {
    return (static_cast<uint32_t>(dt->year + 20) << 25) | (static_cast<uint32_t>(dt->month & 0x0F) << 21) |
           (static_cast<uint32_t>(dt->day & 0x1F) << 16) | (static_cast<uint32_t>(dt->hours & 0x1F) << 11) |
           (static_cast<uint32_t>(dt->minutes & 0x3F) << 5) | (static_cast<uint32_t>(dt->seconds / 2) & 0x1F);
}

uint32_t clock_getAsFattime() {
    T_DATETIME now{};
    rtc_getDateAndTime(&now);
    return clock_getFattimeFromDateTime(&now);
}

const char* clock_get24hTime() {
    T_DATETIME now{};
    rtc_getDateAndTime(&now);
    std::snprintf(text, sizeof text, "%d:%02d", now.hours, now.minutes);
    return text;
}

uint16_t clock_getMinutesOfToday() {
    T_DATETIME now{};
    rtc_getDateAndTime(&now);
    return static_cast<uint16_t>(now.hours * 60 + now.minutes);
}
