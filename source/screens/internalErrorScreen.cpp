// The internal error screen.
#include "screens/internalErrorScreen.h"

#include "screens/machineStateScreens.h"
#include "screens/maintenanceScreenCommon.h"
#include "src/translations.h"
#include "views/viewImage.h"
#include "views/viewText.h"

namespace {

constexpr int16_t QR_OFFSET = T_ERROR_TLF_OPERATOR_QR;

int16_t lastRequest = 0;
const T_VIEW* internalViews[24];

// Both texts come from lastRequest: the message at that index and the QR link QR_OFFSET behind it,
// so with an offset of 3 a request for 100 reads texts 100 and 103.
const T_VIEW* const* internalCreate(const screen_callback_s*, uint16_t*) {
    maintenance_clearScreen();
    maintenance_setFrameColor(MAINTENANCE_COLOR_ERROR);
    screen_setBorderColor(SCREEN_NO_BORDER);
    maintenance_setInstructionText(tlf_translate(lastRequest), nullptr);
    viewTextSetText(&maintenance_infoTextView, tlf_translateId("4.41.1"));
    maintenance_blinkWarning();
    // maintenance_clearScreen zeroed the flags, so the QR view is made visible and centred again
    // here.
    maintenance_qrImageView.viewData->properties = VIEW_VISIBLE | VIEW_CENTER_X | VIEW_CENTER_Y;
    viewImageFillImageWithQR(&maintenance_qrImageView, tlf_translate(static_cast<int16_t>(lastRequest + QR_OFFSET)));
    return maintenance_fillViewList(internalViews, sizeof internalViews / sizeof internalViews[0], nullptr);
}

void internalDraw() { maintenance_drawBackground(); }

}  // namespace

const screen_callback_s screen_internal_error_callback = {
    "internal error screen", internalCreate, nullptr, nullptr, internalDraw, nullptr,
};

// The index is stored before the change is requested, because internalCreate takes it from
// lastRequest.
void enter_internal_error_screen(int16_t textIndex) {
    lastRequest = textIndex;
    screens_toNextScreen(&screen_internal_error_callback);
}

int16_t internalErrorScreen_lastRequest() { return lastRequest; }
