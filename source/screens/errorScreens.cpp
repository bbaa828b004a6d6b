// The controller error screen ("error screen"): the failure's title, its
// tips or the supplier's contact, a QR link, and below 4 start attempts a
// reset button that restarts the application (enabled while the door-open
// warning is set).
#include "config/mduSettings.h"
#include "remote/remoteService_ready.h"
#include "screens/advancedUser.h"
#include "screens/machineStateScreens.h"
#include "screens/maintenanceScreenCommon.h"
#include "screens/popups.h"
#include "screens/recipeScreen.h"
#include "src/diagLog.h"
#include "src/exitHelper.h"
#include "src/sysinfo.h"
#include "src/translations.h"
#include "views/viewImage.h"
#include "views/viewRectButton.h"
#include "views/viewText.h"

namespace {

constexpr uint16_t DEALER_NAME = 176;
constexpr uint16_t DEALER_TELEPHONE = 177;
constexpr uint16_t DEALER_EMAIL = 178;
constexpr int RESET_EXIT_STATUS = 0;

// The screen to return to when errorHandler leaves. It keeps its last value when errorCreate is
// entered with a null previous screen or from the error screen itself.
const screen_callback_s* previousScreen = nullptr;
// Chooses between the operator's and the service QR text. It is read when errorCreate fills the QR
// picture, so setting it alone does not change a picture already shown.
bool serviceLevel = false;
// Sampled once in errorCreate, so the handler judges the reset button by the same number that
// decided whether to offer it.
int32_t attempt = 0;
bool resetOffered = false;


void resetChosen(T_VIEW*, uint8_t) {
    diag_logmsg(LOG_VIEWS | LOG_NOTICE, "Reset requested on the error screen");
    sys_exit(RESET_EXIT_STATUS);
}

void onServicePin() { serviceLevel = true; }

void supplierChosen(T_VIEW*, uint8_t) {
    // Static because the pincode screen is given a pointer to it, and the storage has to outlive
    // this call.
    static T_PINCODE_SETTINGS settings;
    settings.titleTlfIndex = static_cast<uint16_t>(tlf_indexFromString("3.12.10"));
    settings.messageTlfIndex = static_cast<uint16_t>(tlf_indexFromString("3.12"));
    settings.addRandomNumber = true;
    settings.asPopup = false;
    settings.level = PIN_SERVICE;
    popup_showUsePincodeScreen(onServicePin, &settings);
}

void instructionClicked() {
    // The instruction text is always given this click handler, but a click has an effect only
    // while the door-open warning is active.
    if (remote_warningDoorOpenActive()) enterAdvancedUserScreen();
}

const T_VIEW_STYLE resetStyle = {0xFFFFFF, 0xC0C0C0, 0x606060, MAINTENANCE_COLOR_ERROR,
                                 MAINTENANCE_COLOR_ERROR, 0x909090, 24};
const T_VIEW_STYLE smallText = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 18};

T_RECTBUTTON_VIEW resetChild = {nullptr, nullptr, 0};
T_VIEW_DATA resetData = {ERROR_SCREEN_RESET_WIDTH, ERROR_SCREEN_RESET_HEIGHT, nullptr, 0};
T_VIEW resetView = {viewRectButtonInit, ERROR_SCREEN_RESET_X, ERROR_SCREEN_RESET_Y, &resetData, &resetStyle,
                    &resetChild, resetChosen, "reset"};

T_TEXT_VIEW resetHintChild = {nullptr};
T_VIEW_DATA resetHintData = {0, 0, nullptr, VIEW_CENTER_X};
T_VIEW resetHintView = {viewTextInit, VIEW_CENTER_OF_CLIPPING - 1, 430, &resetHintData, &smallText, &resetHintChild,
                        nullptr, "reset hint"};

T_TEXT_VIEW scanChild = {nullptr};
T_VIEW_DATA scanData = {0, 0, nullptr, 0};
T_VIEW scanView = {viewTextInit, 265, 700, &scanData, &smallText, &scanChild, nullptr, "scan"};

T_TEXT_VIEW supplierChild = {nullptr};
T_VIEW_DATA supplierData = {0, 0, nullptr, 0};
T_VIEW supplierView = {viewTextInit, 265, 780, &supplierData, &smallText, &supplierChild, supplierChosen,
                       "supplier"};

const T_VIEW* const extraViews[] = {&resetHintView, &resetView, &scanView, &supplierView, nullptr};
// Filled again on each errorCreate from the shared maintenance views and extraViews. It has static
// storage because errorCreate hands the list back to its caller; the element count is passed along
// so the fill knows the capacity.
const T_VIEW* errorViews[28];

const T_VIEW* const* errorCreate(const screen_callback_s* previous, uint16_t*) {
    // The error screen is never recorded as its own predecessor; otherwise leaving it would lead
    // straight back to it.
    if (previous != nullptr && previous != &screen_remote_error_callback) previousScreen = previous;
    remote_setFailure();
    maintenance_clearScreen();
    maintenance_blinkWarning();
    maintenance_setFrameColor(MAINTENANCE_COLOR_ERROR);
    screen_setBorderColor(SCREEN_NO_BORDER);
    maintenance_setInstructionText(remote_getFailureText(T_ERROR_TLF_DESCRIPTION), instructionClicked);

    attempt = sys_getStartAttempt();
    resetOffered = errorScreen_resetOffered(attempt);
    // The view data are static and keep the flags of the previous visit, so the button is hidden
    // first and shown again only in the branch that offers a reset.
    resetHintData.properties = VIEW_CENTER_X;
    resetData.properties = 0;
    if (resetOffered) {
        diag_logmsg(LOG_VIEWS | LOG_NOTICE, "Attempt %d -> enabling reset button", static_cast<int>(attempt));
        viewRectButtonSetText(&resetView, tlf_translateId("4.41.4"));
        resetData.properties = VIEW_VISIBLE;
        // This comes after the assignment to resetData.properties, which would otherwise wipe the
        // enabled bit. The handler later compares against that same bit.
        viewSetEnabled(&resetView, errorScreen_resetEnabled(attempt, remote_warningDoorOpenActive()));
        viewTextSetText(&resetHintView, tlf_translateId("4.41.3"));
        viewTextSetText(&maintenance_infoTextView, remote_getFailureText(T_ERROR_TLF_OPERATOR_INFO));
    } else {
        diag_logmsg(LOG_VIEWS | LOG_NOTICE, "Attempt %d -> no further resets possible", static_cast<int>(attempt));
        viewTextSetText(&maintenance_infoTextView, tlf_translateId("4.41.1"));
    }
    maintenance_infoTextView.marginY = 220;

    maintenance_qrImageView.viewData->properties = VIEW_VISIBLE | VIEW_CENTER_X | VIEW_CENTER_Y;
    maintenance_qrImageView.marginX = 160;
    maintenance_qrImageView.marginY = 790;
    viewImageFillImageWithQR(&maintenance_qrImageView, remote_getFailureText(errorScreen_qrItem(serviceLevel)));

    scanData.properties = 0;
    viewTextSetText(&scanView, tlf_translateId("4.41.2"));
    // Dealer data are the operator's texts: lines of their own, never formats.
    supplierData.properties = VIEW_ENABLED;
    // The heading is set first and the three dealer lines are then added below it, so the order of
    // these calls is the order on the display.
    viewTextSetText(&supplierView, tlf_translateId("4.41.5"));
    viewTextAddLine(&supplierView, "%s", mdu_getString(DEALER_NAME));
    viewTextAddLine(&supplierView, "%s", mdu_getString(DEALER_TELEPHONE));
    viewTextAddLine(&supplierView, "%s", mdu_getString(DEALER_EMAIL));
    supplierData.properties |= VIEW_VISIBLE | VIEW_ENABLED;
    return maintenance_fillViewList(errorViews, sizeof errorViews / sizeof errorViews[0], extraViews);
}

// Counterpart of the maintenance_blinkWarning call in errorCreate; without it the blinking would
// outlive the screen.
void errorDestroy() { maintenance_stopBlinking(); }

// The door-open warning can change while the screen is shown, so the button is evaluated on each
// pass. A redraw is requested only when the wanted state differs from the VIEW_ENABLED bit, not on
// every pass.
bool errorHandler(uint16_t, int32_t*) {
    bool redraw = false;
    if (resetOffered) {
        const bool enabled = errorScreen_resetEnabled(attempt, remote_warningDoorOpenActive());
        if (enabled != ((resetData.properties & VIEW_ENABLED) != 0)) {
            viewSetEnabled(&resetView, enabled);
            redraw = true;
        }
    }
    if (remote_isFailureNew()) {
        // The main screen serves as the target when no earlier screen has been recorded.
        screens_toPreviousScreen(previousScreen != nullptr ? previousScreen : &screen_main_callback);
    }
    return redraw;
}

void errorDraw() { maintenance_drawBackground(); }

}  // namespace

const screen_callback_s screen_remote_error_callback = {
    "error screen", errorCreate, errorDestroy, errorHandler, errorDraw, nullptr,
};

// The comparison is strict: the attempt equal to the limit no longer gets a reset button.
bool errorScreen_resetOffered(int32_t startAttempt) { return startAttempt < ERROR_SCREEN_NO_RESET_ATTEMPT; }

// Both conditions must hold. Below the attempt limit without the door-open warning the button is
// shown but disabled; at or above the limit the result is false whatever the door does.
bool errorScreen_resetEnabled(int32_t startAttempt, bool doorOpenWarning) {
    return errorScreen_resetOffered(startAttempt) && doorOpenWarning;
}

uint8_t errorScreen_qrItem(bool atServiceLevel) {
    return atServiceLevel ? T_ERROR_TLF_SERVICE_QR : T_ERROR_TLF_OPERATOR_QR;
}

bool errorScreen_serviceLevel() { return serviceLevel; }

void enter_remote_error_screen() {
    // Cleared before the switch because errorCreate reads it, so an entry through this function
    // starts with the operator's QR text even if a service PIN was given during an earlier visit.
    serviceLevel = false;
    screens_toNextScreen(&screen_remote_error_callback);
}
