// The generic confirmation ("confirm"): the machine picture, an action
// picture and a question with yes and no.
#include "screens/cleanScreens.h"
#include "screens/maintenanceScreenCommon.h"
#include "src/diagLog.h"
#include "src/translations.h"

namespace {

// Asks one yes/no question on behalf of another screen. enter_confirmScreen stores the callback,
// picture and text before requesting the screen, and creation builds the view from these stored
// values. Yes runs the callback, while no and inactivity both return to the remembered screen.
T_CONFIRM_CALLBACK onConfirm = nullptr;
uint16_t actionImage = 0;
int16_t textIndex = 0;
const screen_callback_s* previousScreen = nullptr;

const T_VIEW* viewList[24];

void backToPrevious() {
    if (previousScreen != nullptr) screens_toPreviousScreen(previousScreen);
}

// Does not leave the screen itself; where to go after yes is up to the callback. With a null
// callback the button does nothing.
void yesChosen() {
    if (onConfirm != nullptr) onConfirm();
}

const T_VIEW* const* confirmCreate(const screen_callback_s* previous, uint16_t*) {
    // A null previous keeps the screen remembered earlier, so that no and the timeout still have a
    // target.
    if (previous != nullptr) previousScreen = previous;
    maintenance_clearScreen();
    maintenance_setFrameColor(MAINTENANCE_COLOR_FUNCTION);
    maintenance_showMachineImage(nullptr);
    maintenance_setActionImage(actionImage);
    maintenance_setInstructionText(tlf_translate(textIndex), nullptr);
    maintenance_initConfirmButtons();
    maintenance_setConfirmButtonFunctions(yesChosen, backToPrevious);
    return maintenance_fillViewList(viewList, sizeof viewList / sizeof viewList[0], nullptr);
}

bool confirmHandler(uint16_t, int32_t* idleTime) {
    if (idleTime != nullptr && maintenance_screenTimeout(*idleTime)) {
        diag_logmsg(LOG_POPUPS | LOG_NOTICE, "Leaving due to inactivity");
        // Inactivity counts as no: the callback is not run.
        backToPrevious();
    }
    return false;
}

}  // namespace

const screen_callback_s screen_confirm_callback = {
    "confirm", confirmCreate, nullptr, confirmHandler, maintenance_drawBackground, maintenance_drawLines,
};

void enter_confirmScreen(T_CONFIRM_CALLBACK callback, uint16_t image, int16_t text) {
    onConfirm = callback;
    actionImage = image;
    textIndex = text;
    screens_toNextScreen(&screen_confirm_callback);
}
