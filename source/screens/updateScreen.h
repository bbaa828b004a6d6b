#pragma once
// The update screen: the first screen after start (screen_update_callback,
// declared in screens/screens.h). It installs what an inserted medium
// brings, reloads resources and fonts, loads the user configuration (or
// opens the model or variant choice), reports what failed, starts the
// controller's application, arms the watchdog and hands over to the
// start-up screen.
#include <cstdint>

// The states, logged by their names without the prefix ("IDLE" ..
// "FILE_CLEAN_UP").
enum T_UPDATE_STATE : uint8_t {
    UPDATE_STATE_IDLE = 0,
    UPDATE_STATE_SOFTWARE_UP_TO_DATE = 1,
    UPDATE_STATE_BUSY = 2,
    UPDATE_STATE_DONE = 3,
    UPDATE_STATE_START_APPLICATION = 4,
    UPDATE_STATE_FAILED = 5,
    UPDATE_STATE_FILE_CLEAN_UP = 6,
};
constexpr uint8_t UPDATE_NUMBER_OF_STATES = 7;

// The progress notifier given to updater_start: redraws the circle and
// the category, running one pass of the screen task per call.
void notifyNextUpdateStep(uint16_t stepsDone, uint16_t totalSteps, uint8_t percentage, const char* category);

// Positions (y) of the views, all centred horizontally.
constexpr int16_t UPDATE_TITLE_Y = 140;
constexpr int16_t UPDATE_INFO_Y = 175;
constexpr int16_t UPDATE_CIRCLE_Y = 275;
constexpr int16_t UPDATE_CATEGORY_Y = 444;
constexpr int16_t UPDATE_FAILURE_Y = 694;
constexpr int16_t UPDATE_IMAGE_Y = 714;
// The success image after an update, shown for more than this long.
constexpr uint16_t UPDATE_SUCCESS_IMAGE = 0x5046;
constexpr uint16_t UPDATE_DONE_SHOW_MS = 2600;
// Colour of the failure text.
constexpr uint32_t UPDATE_FAILURE_COLOUR = 0xFF0000;

// ---- Diagnostics and tests ---------------------------------------------------

T_UPDATE_STATE updateScreen_state();
// The circle's target in degrees as last set by the notifier.
int16_t updateScreen_circleTarget();
