#pragma once
// The machine state screens: start-up, controller error, internal error,
// information (boiler filling / heating), door open, drip tray full and
// cleaning or rinsing required. Each entry operation requests the change
// with screens_toNextScreen.
#include "screens/internalErrorScreen.h"
#include "screens/paymentInfoScreen.h"
#include "screens/screens.h"

#include <cstdint>

extern const screen_callback_s screen_startup_callback;         // "startup screen"
extern const screen_callback_s screen_remote_error_callback;    // "error screen"
extern const screen_callback_s screen_internal_error_callback;  // "internal error screen"
extern const screen_callback_s screen_info_callback;            // "info screen"
extern const screen_callback_s screen_doorOpen_callback;        // "doorOpen screen"
extern const screen_callback_s screen_dripTrayFull_callback;    // "dripTrayFull screen"
extern const screen_callback_s screen_mustCleanRinse_callback;  // "mustCleanRinse screen"

// Only when the start-up screen is not already active.
void enter_startupScreen();
// Also leaves the service level of the error screen.
void enter_remote_error_screen();
void enter_infoScreen();
void enter_doorOpenScreen();
void enter_dripTrayFullScreen();
void enter_mustCleanRinseScreen();
// enter_internal_error_screen(textIndex): screens/internalErrorScreen.h.
// enter_paymentInfoScreen(text, ms): screens/paymentInfoScreen.h.

// The start attempt from which the error screen withholds its reset
// button.
constexpr int32_t ERROR_SCREEN_NO_RESET_ATTEMPT = 4;
// The reset button rule: offered while the attempt is below 4, enabled
// while the door-open warning is set.
bool errorScreen_resetOffered(int32_t startAttempt);
bool errorScreen_resetEnabled(int32_t startAttempt, bool doorOpenWarning);
// Translation offset of the error screen's QR link (+3, or +4 at service
// level).
uint8_t errorScreen_qrItem(bool serviceLevel);
// Whether the error screen is at service level (a correct service PIN).
bool errorScreen_serviceLevel();
// The error screen's reset button.
constexpr int16_t ERROR_SCREEN_RESET_X = 150;
constexpr int16_t ERROR_SCREEN_RESET_Y = 480;
constexpr uint16_t ERROR_SCREEN_RESET_WIDTH = 300;
constexpr uint16_t ERROR_SCREEN_RESET_HEIGHT = 100;
// The must-clean/rinse screen's hold-off after creation with the door open.
constexpr uint16_t MUST_CLEAN_HOLD_OFF_MS = 4500;
// The boiler temperature the information screen shows (INT16_MIN: none).
int16_t infoScreen_shownTemperature();
// Spin of the information screen's circle (degrees per step, endless).
constexpr int16_t INFO_SCREEN_SPIN = -2;
