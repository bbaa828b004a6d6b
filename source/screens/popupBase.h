#pragma once
// What every popup shares: the darkened capture of the frame below as its
// background, the screen to return to, the result callback and the
// inactivity time-out.
#include "screens/screens.h"

#include <cstdint>

struct T_BITMAP;

typedef void (*T_POPUP_RESULT_CALLBACK)(int32_t value);

// Leave after this much idle time (ms).
constexpr int32_t POPUP_INACTIVITY_MS = 10000;

// Copies the frame on the glass, darkened by strength / 256, into a
// 600 x 1024 bitmap of the pool (the popup's background); null when it
// could not be made. The bitmap goes with the pool at the next change.
T_BITMAP* popup_captureAndFadeScreen(uint8_t strength);
// The last capture (null after a screen change).
T_BITMAP* popup_capturedScreen();
// Paints the capture over the whole screen (a popup's onDraw).
void popup_drawCapturedScreen();
// Remembers the screen below; null is ignored (a return keeps it).
void popup_setPreviousScreen(const screen_callback_s* screen);
const screen_callback_s* popup_getPreviousScreen();
// Returns to the screen below (created again with a null previous screen).
void popup_toPreviousScreen();
// The callback that receives the popup's result (null: none).
void popup_setOnPopupResult(T_POPUP_RESULT_CALLBACK callback);
// Delivers a result; nothing happens without a callback.
void popup_callbackOnResult(int32_t value);
// The shared handler: leaves the popup when the idle time is negative or
// above 10,000 ms. Never asks for a redraw.
bool popup_commonScreenHandler(uint16_t ms, int32_t* idleTime);
