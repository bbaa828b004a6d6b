// The start-up screen: waits for the controller to report the machine
// synchronised, then opens the recipe screen. An internal error found
// meanwhile (a controller that cannot be brought up) opens the internal
// error screen instead.
#include "remote/remoteService_ready.h"
#include "screens/machineStateScreens.h"
#include "screens/maintenanceScreenCommon.h"
#include "screens/recipeScreen.h"
#include "src/sysinfo.h"
#include "src/translations.h"
#include "views/viewProgressCircle.h"
#include "views/viewText.h"

namespace {

constexpr int16_t STARTUP_SPIN = -3;

const T_VIEW* startupViews[24];

const T_VIEW* const* startupCreate(const screen_callback_s*, uint16_t*) {
    maintenance_clearScreen();
    maintenance_setBackground(true, maintenance_spotColor());
    screen_setBorderColor(SCREEN_NO_BORDER);
    viewTextSetText(&maintenance_stepTextView, tlf_translateId("4.13.3"));
    maintenance_showMachineImage(nullptr);
    viewSetProgressCircleVisible(&maintenance_progressCircleView, true);
    maintenance_progressCircleView.viewData->properties |= VIEW_CENTER_X | VIEW_CENTER_Y;
    return maintenance_fillViewList(startupViews, sizeof startupViews / sizeof startupViews[0], nullptr);
}

bool startupHandler(uint16_t, int32_t*) {
    viewSetProgressCircleDegrees(STARTUP_SPIN);
    const int16_t internalError = sys_getInternalError();
    if (internalError != 0) {
        enter_internal_error_screen(internalError);
        return false;
    }
    if (remote_getMachineSync()) screens_toNextScreen(&screen_main_callback);
    return false;
}

void startupDraw() { maintenance_drawBackground(); }

}  // namespace

const screen_callback_s screen_startup_callback = {
    "startup screen", startupCreate, nullptr, startupHandler, startupDraw, nullptr,
};

void enter_startupScreen() {
    if (screens_activeScreen() == &screen_startup_callback) return;
    screens_toNextScreen(&screen_startup_callback);
}
