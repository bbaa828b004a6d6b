#pragma once
// The screensaver ("screensaver": default cup, analogue clock or
// slideshow) and its remote vend handler, which the eco screen uses too.
#include <cstdint>

#include "common/types.h"
#include "screens/screens.h"

extern const screen_callback_s screen_idle_callback;

// Declines a remote vend while nobody uses the machine: idle time reset,
// recipe screen, false.
bool screensaver_onRemoteVend(uint8_t position);

// Angles of the clock hands in degrees clockwise from 12 o'clock.
uint16_t screensaver_minuteHandDegrees(uint8_t minutes, uint8_t seconds);
uint16_t screensaver_hourHandDegrees(uint8_t hours, uint8_t minutes);
constexpr double SCREENSAVER_MINUTE_HAND_WIDTH = 6;
constexpr double SCREENSAVER_HOUR_HAND_WIDTH = 8;
