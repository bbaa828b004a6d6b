#pragma once
// Clock helpers over the board's real-time clock.
#include <cstdint>

#include "common/types.h"

// The board clock's date and time.
void clock_getDateAndTime(T_DATETIME* dt);
// Packs a date-time as a FAT time stamp: bits 25..31 year + 20, 21..24
// month, 16..20 day, 11..15 hours, 5..10 minutes, 0..4 seconds / 2.
uint32_t clock_getFattimeFromDateTime(const T_DATETIME* dt);
// The current time as a FAT time stamp (2-second resolution).
uint32_t clock_getAsFattime();
// "%d:%02d" of the current hours and minutes (a reused 30-byte buffer).
const char* clock_get24hTime();
// Hours x 60 + minutes of the current time.
uint16_t clock_getMinutesOfToday();
