// The payment screen: asks the customer to pay, starts the brew sequence
// (which starts the payment at the controller), offers the cancel while the
// payment is pending and shows a refused payment for a moment.
//
// It never stops the brew itself: a pending payment must not be cut off;
// the brew service stops the brew when the payment ends unpaid.
#include "config/mduSettings.h"
#include "drv/peripherals.h"
#include "media/mediaIds.h"
#include "remote/remoteService_pay.h"
#include "remote/remoteService_ready.h"
#include "screens/drinkScreens.h"
#include "screens/machineStateScreens.h"
#include "screens/recipeScreen.h"
#include "screens/userscreen.h"
#include "src/translations.h"
#include "views/viewImage.h"
#include "views/viewRectButton.h"
#include "views/viewText.h"

namespace {

// Runs a payment as a small state machine that paymentHandler advances on each call by polling
// paymentState of the drink services. enter_paymentScreen stores the wanted state and switches the
// screen; paymentCreate reads it to decide whether a payment has to be started. From
// PAYMENT_STARTED a success leads to the brew screen, while a failure passes through
// PAYMENT_CANCELLED into WAIT_A_LITTLE_WHILE and then to the main screen. These variables outlive
// the screen, so a return from a popup carries on where the payment stood.
T_PAYMENT_STATES state = PAYMENT_STARTED;
uint16_t waitStart = 0;
int32_t lastIdle = 0;
bool cancelShown = false;

// Compared with a 16-bit time difference in paymentHandler, so it has to stay below 65,535, or
// only a touch could end the wait.
constexpr uint16_t WAIT_MS = 2500;
constexpr int16_t INSTRUCTION_Y = 170;
constexpr int16_t PICTURE_Y = 420;
constexpr int16_t PAY_TEXT_Y = 779;
constexpr int16_t MARK_Y = 475;

T_DRINK_TEXT textPleasePay = {"4.1.4", -2};
T_DRINK_TEXT textFailed = {"4.1.5", -2};
T_DRINK_TEXT textCancelled = {"4.1.5.1", -2};
T_DRINK_TEXT textCancel = {"3.4", -2};
T_DRINK_TEXT textPay = {"4.3.4", -2};
T_DRINK_TEXT textCoinOrCard = {"4.3.1", -2};
T_DRINK_TEXT textCoin = {"4.3.2", -2};
T_DRINK_TEXT textCard = {"4.3.3", -2};
T_DRINK_TEXT textQr = {"4.3.5", -2};

const T_VIEW_STYLE textStyle = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x9E9E9E, 24};
const T_VIEW_STYLE buttonStyle = {0x6D4C41, 0x8D6E63, 0x3E2723, 0xFFFFFF, 0xFFFFFF, 0x9E9E9E, 24};

T_IMAGE_VIEW pictureChild = {0, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA pictureData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_CENTER_X};
T_VIEW pictureView = {viewImageInit, VIEW_CENTER_OF_CLIPPING - 1, PICTURE_Y, &pictureData, nullptr, &pictureChild,
                      nullptr,       "payment picture"};

T_TEXT_VIEW payTextChild = {nullptr};
T_VIEW_DATA payTextData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X};
T_VIEW payTextView = {viewTextInit,  VIEW_CENTER_OF_CLIPPING - 1, PAY_TEXT_Y, &payTextData, &textStyle,
                      &payTextChild, nullptr,                     "payment text"};

void onCancelClicked(T_VIEW*, uint8_t);
T_RECTBUTTON_VIEW cancelChild = {nullptr, nullptr, 0};
T_VIEW_DATA cancelData = {240, 80, nullptr, VIEW_CENTER_X};
T_VIEW cancelView = {viewRectButtonInit, VIEW_CENTER_OF_CLIPPING - 1, 880, &cancelData, &buttonStyle, &cancelChild,
                     onCancelClicked,    "cancel"};

T_IMAGE_VIEW markChild = {MEDIA_CANCELLED, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA markData = {0, 0, nullptr, VIEW_CENTER_X};
T_VIEW markView = {viewImageInit, VIEW_CENTER_OF_CLIPPING - 1, MARK_Y, &markData, nullptr, &markChild, nullptr,
                   "cancelled mark"};

const T_VIEW* const paymentViews[] = {
    &userscreen_backGroundView, &userscreen_brandNameView, &userscreen_clockView, &userscreen_instructionView,
    &userscreen_creditView,     &pictureView,              &payTextView,          &markView,
    &cancelView,                nullptr,
};

// Only asks for the cancel and leaves state alone: the screen moves on when the handler sees the
// payment fail or when it is entered with PAYMENT_CANCELLED. cancelShown stays true, so the hidden
// button does not come back while the payment is still pending.
void onCancelClicked(T_VIEW* view, uint8_t) {
    viewSetVisible(view, false);
    audio_play(USERSCREEN_SOUND_BUTTON);
    drinkScreens_services()->cancelPayment();
}

// The picture and text of the payment visualisation.
void choosePicture(uint16_t* image, T_DRINK_TEXT** text) {
    *image = 39;
    *text = &textPay;
    // With the visualisation off, or with a value the switch does not list, picture 39 and the
    // general pay text remain. PAYMENT_VISUALIZATION_CASHLESS_CHANGER, for example, gives picture
    // 35 and the coin or card text.
    if (!mdu_getPaymentVisualizationOn()) {
        return;
    }
    switch (mdu_getPaymentVisualization()) {
    case PAYMENT_VISUALIZATION_VALIDATOR: *image = 38; *text = &textCoin; break;
    case PAYMENT_VISUALIZATION_CHANGER: *image = 37; *text = &textCoin; break;
    case PAYMENT_VISUALIZATION_CASHLESS: *image = 34; *text = &textCard; break;
    case PAYMENT_VISUALIZATION_CASHLESS_VALIDATOR: *image = 36; *text = &textCoinOrCard; break;
    case PAYMENT_VISUALIZATION_CASHLESS_CHANGER: *image = 35; *text = &textCoinOrCard; break;
    case PAYMENT_VISUALIZATION_QR_CODE: *image = 40; *text = &textQr; break;
    default: break;
    }
}

const T_VIEW* const* paymentCreate(const screen_callback_s* previous, uint16_t*) {
    const T_DRINK_SERVICES* services = drinkScreens_services();
    // 1.
    userscreen_selectBackGround(USERSCREEN_BACKGROUND_IDLE);
    userscreen_showBrandName(mdu_mustShow(0));
    userscreen_showClockText(mdu_mustShow(1));
    // The instruction view is shared with other screens, so this move is paired with
    // drinkScreens_restorePlaces in the screen record.
    drinkScreens_place(&userscreen_instructionView, userscreen_instructionView.marginX, INSTRUCTION_Y);
    userscreen_initInstructionTextConditionally(drinkScreens_text(&textPleasePay), nullptr);
    userscreen_initCreditText(true);
    viewRectButtonSetText(&cancelView, tlf_translate(drinkScreens_text(&textCancel)));
    // 2.
    uint16_t image = 0;
    T_DRINK_TEXT* text = nullptr;
    choosePicture(&image, &text);
    pictureChild.resourceIndex = image;
    pictureData.properties = VIEW_VISIBLE | VIEW_CENTER_X;
    viewTextSetText(&payTextView, tlf_translate(drinkScreens_text(text)));
    // 3. Only a fresh entry starts the brew sequence: a return from a
    // popup or a state screen finds it running already.
    if (state == PAYMENT_STARTED && previous != nullptr) {
        // The brew sequence sets off the payment, so initPayment has to run before it. The mark is
        // hidden only on this path, which leaves it visible when a popup closes during the wait.
        services->initPayment();
        services->startBrewSequence(userscreen_getRecipe());
        viewImageSetVisible(&markView, false);
    }
    // 4.
    viewSetVisible(&cancelView, false);
    // Cleared at each create, so the handler offers the cancel again if the payment is still
    // pending.
    cancelShown = false;
    return paymentViews;
}

bool paymentHandler(uint16_t now, int32_t* idle) {
    const T_DRINK_SERVICES* services = drinkScreens_services();
    // 1.
    if (remote_hasFailureErrorLevel()) {
        enter_remote_error_screen();
        return false;
    }
    if (remote_isFailureDoorOpen()) {
        enter_doorOpenScreen();
        return false;
    }
    bool redraw = userscreen_updateClockText();
    // 2.
    if (state == PAYMENT_STARTED) {
        if (userscreen_setInstructionTextConditionally(drinkScreens_text(&textPleasePay), nullptr)) {
            redraw = true;
        }
        switch (services->paymentState()) {
        case REMOTE_PAYMENT_PENDING:
            if (!cancelShown) {
                viewSetEnabled(&cancelView, true);
                cancelShown = true;
                redraw = true;
            }
            break;
        case REMOTE_PAYMENT_SUCCESSFUL:
            screens_toNextScreen(&screen_brew_callback);
            return redraw;
        case REMOTE_PAYMENT_FAILED:
            // No return here: the PAYMENT_CANCELLED block below runs in this same call.
            state = PAYMENT_CANCELLED;
            break;
        default:
            break;
        }
    }
    // 3.
    if (state == PAYMENT_CANCELLED) {
        // This block runs once per cancel, as it ends by changing state. Idle time and lastIdle
        // both restart at 0, so that older idle time is not mistaken for a touch.
        waitStart = now;
        *idle = 0;
        lastIdle = 0;
        viewSetVisible(&cancelView, false);
        viewImageSetVisible(&markView, true);
        const bool failed = services->paymentState() == REMOTE_PAYMENT_FAILED;
        userscreen_setInstructionText(drinkScreens_text(failed ? &textFailed : &textCancelled));
        state = WAIT_A_LITTLE_WHILE;
        return true;
    }
    // 4.
    if (state == WAIT_A_LITTLE_WHILE) {
        // Idle time grows until a touch resets it, so a drop from, say, 900 to 0 means a touch,
        // which ends the wait early.
        const bool touched = *idle < lastIdle;
        lastIdle = *idle;
        // The cast keeps the difference right when the 16-bit clock wraps: from 65,000 to 2,000 it
        // gives 2,536, which is above 2,500 and ends the wait.
        if (static_cast<uint16_t>(now - waitStart) > WAIT_MS || touched) {
            screens_toNextScreen(&screen_main_callback);
        }
        return redraw;
    }
    // 5.
    if (userscreen_updateCreditText(true)) {
        *idle = 0;
        redraw = true;
    }
    return redraw;
}

}  // namespace

const screen_callback_s screen_payment_callback = {
    "payment screen", paymentCreate, drinkScreens_restorePlaces, paymentHandler, nullptr, nullptr,
};

// The state is set before the screen change because paymentCreate reads it. PAYMENT_STARTED begins
// a new payment; PAYMENT_CANCELLED skips the brew start and brings up the mark at the first
// handler call.
void enter_paymentScreen(T_PAYMENT_STATES newState) {
    state = newState;
    screens_toNextScreen(&screen_payment_callback);
}

T_PAYMENT_STATES paymentScreen_state() { return state; }
