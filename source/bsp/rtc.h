#pragma once
// The board's real-time clock: the system clock in local time (no daylight
// saving). With the simulated platform an in-process offset is set instead.
#include <cstdint>

#include "common/types.h"

bool rtc_isCorrectDateTime(const T_DATETIME* dt);
// Sets the clock from a local date and time (whole seconds).
bool rtc_setDateAndTime(const T_DATETIME* dt);
void rtc_getDateAndTime(T_DATETIME* dt);
void rtc_getTime(uint8_t* hours, uint8_t* minutes, uint8_t* seconds);
