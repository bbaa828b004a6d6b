// The popup mechanism.
#include "screens/popupBase.h"

#include "graphics/bitmap.h"
#include "graphics/draw.h"
#include "screens/frameHandover.h"
#include "src/diagLog.h"

namespace {

// Keeps the state that popups share while they lie over another screen. A popup stores its
// previous screen, captures the frame, paints that capture behind its own views and leaves through
// popup_toPreviousScreen. There is one capture, one screen below and one callback, so a popup
// opened over another replaces the values of the first.
T_BITMAP* capturedScreen = nullptr;
const screen_callback_s* screenBelow = nullptr;
T_POPUP_RESULT_CALLBACK onPopupResult = nullptr;

}  // namespace

T_BITMAP* popup_captureAndFadeScreen(uint8_t strength) {
    // Black where there is no frame yet.
    bitmap_create(&capturedScreen, SCREEN_WIDTH, SCREEN_HEIGHT, COLOR_MODE_ARGB32, 0, 0xFF000000);
    if (capturedScreen == nullptr) {
        diag_logmsg(LOG_POPUPS | LOG_WARNING, "no memory for the popup background");
        return nullptr;
    }
    // The frame on the glass, whatever the current drawing target is.
    draw_screenDumpFrom(app_frontSurface(), &capturedScreen->imageHeader, strength);
    bitmap_prerender(capturedScreen);
    return capturedScreen;
}

T_BITMAP* popup_capturedScreen() { return capturedScreen; }

void popup_drawCapturedScreen() { draw_image(capturedScreen, nullptr, 0, 0, 255); }

void popup_setPreviousScreen(const screen_callback_s* screen) {
    if (screen != nullptr) {
        screenBelow = screen;
    }
}

const screen_callback_s* popup_getPreviousScreen() { return screenBelow; }

void popup_toPreviousScreen() { screens_toPreviousScreen(screenBelow); }

void popup_setOnPopupResult(T_POPUP_RESULT_CALLBACK callback) { onPopupResult = callback; }

// The callback stays registered after a delivery, so a second call reaches it again until
// popup_setOnPopupResult changes it.
void popup_callbackOnResult(int32_t value) {
    if (onPopupResult != nullptr) {
        onPopupResult(value);
    }
}

bool popup_commonScreenHandler(uint16_t, int32_t* idleTime) {
    // The limit itself still counts as active: 10,000 stays, 10,001 leaves.
    if (idleTime != nullptr && (*idleTime < 0 || *idleTime > POPUP_INACTIVITY_MS)) {
        diag_logmsg(LOG_POPUPS | LOG_NOTICE, "Leaving due to inactivity");
        popup_toPreviousScreen();
    }
    return false;
}
