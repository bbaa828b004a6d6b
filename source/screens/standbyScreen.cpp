// The standby screen.
#include "screens/standbyScreen.h"

#include "config/modelFiles.h"
#include "config/mdaMachine.h"
#include "config/mduSettings.h"
#include "drv/peripherals.h"
#include "media/mediaIds.h"
#include "remote/remoteService_ready.h"
#include "screens/ecoScreen.h"
#include "screens/popups.h"
#include "screens/recipeScreen.h"
#include "screens/userscreen.h"
#include "views/viewImage.h"
#include "views/viewText.h"

namespace {

// Shows a picture and a text with reduced or no backlight and turns a fresh touch into a PIN
// entry. A correct PIN merely ends the standby mode; the handler polls that mode and requests the
// recipe screen once it is over, whoever ended it.
const T_VIEW_STYLE textStyle = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 24};
T_TEXT_VIEW text = {nullptr};
T_VIEW_DATA textData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_CENTER_X};
T_VIEW textView = {viewTextInit, 300, 720, &textData, &textStyle, &text, nullptr, "standby text"};
T_IMAGE_VIEW image = {MEDIA_STANDBY, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA imageData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_CENTER_X};
T_VIEW imageView = {viewImageInit, 300, 330, &imageData, nullptr, &image, nullptr, "standby image"};

const T_VIEW* const standbyViews[] = {&userscreen_backGroundView, &imageView, &textView, nullptr};

// Armed once the finger has been off long enough, so a touch still held when the screen opens does
// not bring up the PIN entry.
bool ready = false;
T_PINCODE_SETTINGS pinSettings = {0, 0, true, false, PIN_OPERATOR};

void onPinCorrect() { remote_leaveStandbyMode(); }

const T_VIEW* const* standbyCreate(const screen_callback_s*, uint16_t*) {
    // Without the eco backlight setting the display goes fully dark.
    led_backlightIntensity(mdu_getBacklightInEcoMode() ? mda.StandbyBacklightPwm : 0);
    userscreen_setDispenseLedsSteady(mda_getDispenseLedsStandbyPercentage());
    userscreen_useConfiguredBackGroundColor();
    userscreen_selectBackGround(USERSCREEN_BACKGROUND_IDLE);
    viewTextSetText(&textView, userscreen_text("4.12.2"));
    ready = false;
    return standbyViews;
}

bool standbyHandler(uint16_t, int32_t* idleTime) {
    if (*idleTime > IDLESCREEN_READY_MS) {
        ready = true;
    } else if (ready) {
        // Disarmed at once: a finger that stays down opens one popup, and the next needs another
        // pause.
        ready = false;
        // Brings back the normal brightness first, so the PIN entry can be read.
        led_backlightIntensity(mdu_getBacklightPwm());
        pinSettings.titleTlfIndex = static_cast<uint16_t>(userscreen_textIndex("3.12.3"));
        pinSettings.messageTlfIndex = static_cast<uint16_t>(userscreen_textIndex("3.12"));
        popup_showUsePincodeScreen(onPinCorrect, &pinSettings);
    }
    if (!remote_isStandbyActive()) screens_toNextScreen(&screen_main_callback);
    return false;
}

void standbyDraw() { userscreen_fillBackGround(); }

}  // namespace

const screen_callback_s screen_standby_callback = {"standby screen", standbyCreate, nullptr, standbyHandler,
                                                   standbyDraw,      nullptr};
