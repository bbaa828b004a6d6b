#pragma once
// The common frame of the machine state screens: a coloured frame, an
// information bar carrying the instruction text, an action image, two left
// and two right navigation buttons, yes and no buttons, and the separator
// lines between the buttons. Each state screen puts the common views it
// needs into its own view list (maintenance_fillViewList) and sets them up
// with the operations below after maintenance_clearScreen.
#include "remote/remoteTables.h"
#include "screens/screens.h"
#include "views/views.h"

#include <cstddef>
#include <cstdint>

// Pictures of the navigation buttons: media id MAINTENANCE_NAV_PICTURE_BASE
// + picture.
enum T_NAV_BUTTON_PICTURE : uint8_t {
    T_BUTTON_PICTURE_ACCEPT = 0,
    T_BUTTON_PICTURE_BACK = 1,
    T_BUTTON_PICTURE_CLOSE = 2,
    T_BUTTON_PICTURE_EMPTY = 3,
    T_BUTTON_PICTURE_FORWARD = 4,
    T_BUTTON_PICTURE_PAUSE = 5,
    T_BUTTON_PICTURE_RESUME = 6,
    T_BUTTON_PICTURE_SAVE = 7,
};
constexpr uint16_t MAINTENANCE_NAV_PICTURE_BASE = 0x5046;

// The four navigation buttons, from left to right.
enum T_NAV_BUTTON : uint8_t {
    NAV_BUTTON_LEFT1 = 0,
    NAV_BUTTON_LEFT2 = 1,
    NAV_BUTTON_RIGHT2 = 2,
    NAV_BUTTON_RIGHT1 = 3,
};
constexpr uint8_t NAV_BUTTON_COUNT = 4;

// Frame colours.
constexpr uint32_t MAINTENANCE_COLOR_ERROR = 0xC13030;      // error screens
constexpr uint32_t MAINTENANCE_COLOR_WARNING = 0x8C3E2F;    // drip tray, must clean/rinse
constexpr uint32_t MAINTENANCE_COLOR_DOOR_OPEN = 0xAF813E;  // door open
constexpr uint32_t MAINTENANCE_COLOR_FUNCTION = 0x2E4F63;   // clean, rinse, confirm

// Separator lines: 2 x 84 black rectangles at y 930, left of these x.
constexpr int16_t MAINTENANCE_LINE_Y = 930;
constexpr int16_t MAINTENANCE_LINE_WIDTH = 2;
constexpr int16_t MAINTENANCE_LINE_HEIGHT = 84;
constexpr int16_t MAINTENANCE_LINE_X[NAV_BUTTON_COUNT] = {99, 189, 411, 501};

typedef void (*T_MAINTENANCE_CALLBACK)();

// ---- The common views (static; shared by all state screens) ---------------
// The frame in the frame colour.
extern T_VIEW maintenance_frameView;
// The information bar: a rectangular button with the instruction text.
extern T_VIEW maintenance_instructionView;
// The longer information text below the bar.
extern T_VIEW maintenance_infoTextView;
// The action image (media id set with maintenance_setActionImage).
extern T_VIEW maintenance_actionImageView;
// The machine picture (duo or single model), optionally touchable.
extern T_VIEW maintenance_machineImageView;
// A second picture (door, drip tray, container, warning).
extern T_VIEW maintenance_extraImageView;
// A QR code image.
extern T_VIEW maintenance_qrImageView;
// The progress circle with its text below it.
extern T_VIEW maintenance_progressCircleView;
extern T_VIEW maintenance_progressTextView;
// A small text above the bar (step counter and the like).
extern T_VIEW maintenance_stepTextView;
// Navigation buttons, indexed by T_NAV_BUTTON.
extern T_VIEW maintenance_navButtonView[NAV_BUTTON_COUNT];
// Yes (3.2) and no (3.2.1) buttons.
extern T_VIEW maintenance_yesButtonView;
extern T_VIEW maintenance_noButtonView;

// The common views in drawing order, null-terminated.
const T_VIEW* const* maintenance_commonViews();
// Number of common views (without the terminating null).
size_t maintenance_commonViewCount();
// Writes the common views followed by extras (null-terminated, may be
// null) into list and terminates it; at most capacity entries including
// the terminator. Returns list.
const T_VIEW* const* maintenance_fillViewList(const T_VIEW** list, size_t capacity, const T_VIEW* const* extras);

// ---- Operations ------------------------------------------------------------
// Hides every common view and puts it back at its place, forgets the
// callbacks, the pictures and the confirm mode; frame colour
// MAINTENANCE_COLOR_FUNCTION, framed black background, white texts. Call it
// first in onCreate (the pool was emptied by the screen change).
void maintenance_clearScreen();
void maintenance_setFrameColor(uint32_t colour);
// Instead of the frame: the background picture 4 over colour (the start-up
// and information screens), or colour alone.
void maintenance_setBackground(bool withImage, uint32_t colour);
// The theme's spot colour.
uint32_t maintenance_spotColor();
uint32_t maintenance_getFrameColor();
// Shows text in the information bar; touchable only with onClick.
void maintenance_setInstructionText(const char* text, T_MAINTENANCE_CALLBACK onClick);
// A null argument keeps the previous callback.
void maintenance_setNavButtonFunctions(T_MAINTENANCE_CALLBACK left1, T_MAINTENANCE_CALLBACK left2,
                                       T_MAINTENANCE_CALLBACK right2, T_MAINTENANCE_CALLBACK right1);
// Hidden: invisible; shown: visible and enabled.
void maintenance_setNavButtonVisible(T_NAV_BUTTON button, bool visible);
bool maintenance_navButtonVisible(T_NAV_BUTTON button);
void maintenance_setNavButtonPicture(T_NAV_BUTTON button, T_NAV_BUTTON_PICTURE picture);
// Shows the yes and no buttons (navigation buttons hidden); the lines are
// then drawn for them.
void maintenance_initConfirmButtons();
// Callbacks of the yes and no buttons.
void maintenance_setConfirmButtonFunctions(T_MAINTENANCE_CALLBACK yes, T_MAINTENANCE_CALLBACK no);
// 0 hides the action image.
void maintenance_setActionImage(uint16_t image);
// The machine picture of the model (duo or single); touchable with onClick.
void maintenance_showMachineImage(T_MAINTENANCE_CALLBACK onClick);
// Separator lines of the visible navigation buttons / of yes and no.
void maintenance_drawNavButtonLines();
void maintenance_drawConfirmButtonLines();
// Fills the background, for a screen's onDraw.
void maintenance_drawBackground();
// The lines for the current mode (confirm or navigation), for onAfterDraw.
void maintenance_drawLines();
// Left dispense LED 0 -> 100, right 100 -> 0 with the model's blink time.
void maintenance_blinkWarning();
void maintenance_stopBlinking();
// Idle time above the PIN validity time (seconds) x 1000 ms.
bool maintenance_screenTimeout(int32_t idle);

// ---- Failure texts ---------------------------------------------------------
// The failure table's entry of a code: first translation index of its text
// block (0: none) and its short name ("UNKNOWN!" outside the table).
const T_ERROR_TEXT_INFO* getFailureTextInfo(int32_t code);
