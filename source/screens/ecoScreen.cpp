// The eco screen.
#include "screens/ecoScreen.h"

#include "config/modelFiles.h"
#include "config/mduSettings.h"
#include "drv/peripherals.h"
#include "media/mediaIds.h"
#include "remote/remoteService_ready.h"
#include "screens/recipeScreen.h"
#include "screens/screensaverScreen.h"
#include "screens/userscreen.h"
#include "views/viewImage.h"
#include "views/viewText.h"

namespace {

const T_VIEW_STYLE textStyle = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 24};
T_TEXT_VIEW text = {nullptr};
T_VIEW_DATA textData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_CENTER_X};
T_VIEW textView = {viewTextInit, 300, 720, &textData, &textStyle, &text, nullptr, "eco text"};
T_IMAGE_VIEW image = {MEDIA_ECO, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA imageData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_CENTER_X};
T_VIEW imageView = {viewImageInit, 300, 330, &imageData, nullptr, &image, nullptr, "eco image"};

const T_VIEW* const ecoViews[] = {&userscreen_backGroundView, &imageView, &textView, nullptr};

// Armed by a long enough idle time and dropped after one leave request, so one touch sends a
// single request.
bool ready = false;

const T_VIEW* const* ecoCreate(const screen_callback_s*, uint16_t*) {
    remote_setRemoteVendRequestHandler(screensaver_onRemoteVend);
    // The configured eco PWM applies only when the backlight is to stay on in eco mode; otherwise
    // the intensity is 0.
    led_backlightIntensity(mdu_getBacklightInEcoMode() ? mda.EcoBacklightPwm : 0);
    userscreen_setDispenseLedsSteady(mdu_getDispenseLedsEcoPercentage());
    userscreen_useConfiguredBackGroundColor();
    userscreen_selectBackGround(USERSCREEN_BACKGROUND_IDLE);
    viewTextSetText(&textView, userscreen_text("4.12.1"));
    ready = false;
    return ecoViews;
}

// With 450 ms idle the handler arms ready; once the idle time falls back to 300 ms or less it asks
// to leave eco mode and disarms. Later passes of the same touch do nothing until 300 ms is
// exceeded again. The result is false because no view changes here.
bool ecoHandler(uint16_t, int32_t* idleTime) {
    // The finger must be off for a while before a touch counts: a screen
    // entered under a finger does not leave at once.
    if (*idleTime > IDLESCREEN_READY_MS) {
        ready = true;
    } else if (ready) {
        ready = false;
        remote_leaveEcoMode();
    }
    // The touch above only sends a request. The screen changes when eco mode is reported inactive,
    // which also covers eco mode ending without a touch.
    if (!remote_isEcoActive()) screens_toNextScreen(&screen_main_callback);
    return false;
}

void ecoDraw() { userscreen_fillBackGround(); }

}  // namespace

const screen_callback_s screen_eco_callback = {"eco screen", ecoCreate, nullptr, ecoHandler, ecoDraw, nullptr};
