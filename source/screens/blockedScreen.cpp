// The blocked screen.
#include "screens/blockedScreen.h"

#include "config/modelFiles.h"
#include "drv/peripherals.h"
#include "media/mediaIds.h"
#include "remote/remoteService_ready.h"
#include "screens/recipeScreen.h"
#include "screens/userscreen.h"
#include "views/viewImage.h"
#include "views/viewText.h"

namespace {

const T_VIEW_STYLE textStyle = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 24};
T_TEXT_VIEW text = {nullptr};
// VIEW_ENABLED is left out here and for the image, and neither view has a click handler.
T_VIEW_DATA textData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_CENTER_X};
T_VIEW textView = {viewTextInit, 300, 720, &textData, &textStyle, &text, nullptr, "blocked text"};
T_IMAGE_VIEW image = {MEDIA_STANDBY, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA imageData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_CENTER_X};
T_VIEW imageView = {viewImageInit, 300, 330, &imageData, nullptr, &image, nullptr, "blocked image"};

const T_VIEW* const blockedViews[] = {&userscreen_backGroundView, &imageView, &textView, nullptr};

// Both parameters are ignored: the screen does not remember where it was entered from, since the
// end of the blocking leads to the main screen.
const T_VIEW* const* blockedCreate(const screen_callback_s*, uint16_t*) {
    led_backlightIntensity(mda.StandbyBacklightPwm);
    userscreen_setDispenseLedsSteady(0);
    userscreen_useConfiguredBackGroundColor();
    userscreen_selectBackGround(USERSCREEN_BACKGROUND_IDLE);
    // The text is fetched on each creation rather than stored once.
    viewTextSetText(&textView, userscreen_text("4.12.4"));
    return blockedViews;
}

// Touches do nothing: only the end of the blocking leaves.
bool blockedHandler(uint16_t, int32_t*) {
    // Polled on each handler call. The result is false in either case, as nothing on this screen
    // changes while it is shown.
    if (!remote_isBlockingActive()) screens_toNextScreen(&screen_main_callback);
    return false;
}

void blockedDraw() { userscreen_fillBackGround(); }

}  // namespace

// The fourth slot of the view list is its terminator, and no restore function is registered
// because no shared view is moved.
const screen_callback_s screen_blocked_callback = {"blocked screen", blockedCreate, nullptr, blockedHandler,
                                                   blockedDraw,      nullptr};
