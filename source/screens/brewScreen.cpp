// The brew screen: the drink being prepared, its progress on the ring and
// the stop button. Also the drink screens' shared pieces: the service
// table, the text lookup and the view placing.
#include "bsp/cupInputs.h"
#include "config/mduSettings.h"
#include "drv/peripherals.h"
#include "remote/remoteService_brew.h"
#include "remote/remoteService_pay.h"
#include "remote/remoteService_ready.h"
#include "screens/drinkScreens.h"
#include "screens/machineStateScreens.h"
#include "screens/recipeScreen.h"
#include "screens/userscreen.h"
#include "src/diagLog.h"
#include "src/translations.h"
#include "views/viewProgressCircle.h"
#include "views/viewRectButton.h"

namespace {

// ---- services -------------------------------------------------------------------

uint8_t realPaymentState() { return static_cast<uint8_t>(remote_paymentState()); }
// The inputs as the cup sensor poll has seen them (debounced).
bool realCupInput(int input) {
    // The range is tested before the cast, so a number outside the sensor inputs yields false and
    // never reaches the sensor query.
    return input >= CUP_SENSORS_SELECT && input <= CUP_SENSOR_COFFEE &&
           cup_isSensorActivated(static_cast<T_CUP_INPUT>(input));
}

// The entries are matched by position, so their order must follow the members of T_DRINK_SERVICES.
const T_DRINK_SERVICES realServices = {
    remote_startBrewSequence,  remote_stopBrew,    remote_brewFinished, remote_brewCancelled,
    remote_getBrewProgress,    remote_initPayment, remote_cancelPayment, realPaymentState,
    realCupInput,              userscreen_isExpectedCupMissing,
};
// Never null, because drinkScreens_setServices turns null into the real table; callers therefore
// use it without a test.
const T_DRINK_SERVICES* services = &realServices;

// ---- the brew screen ------------------------------------------------------------

T_PREPARE_STATES state = PREPARING;
// A stop was asked here (stop button or cup removed).
bool stopAsked = false;
// Decided in brewCreate and read by the handler and both draw functions, so that they agree with
// the view list in use.
bool slideshow = false;

constexpr int16_t CUP_Y = 494;
constexpr int16_t TEXT_Y = 760;
constexpr int16_t INSTRUCTION_Y = 170;
// Ring and cup share a centre: 469 + 300 / 2 = 619 and 494 + 250 / 2 = 619. Moving CUP_Y means
// moving this as well.
constexpr int16_t RING_Y = 469;  // the ring (300 x 300) around the cup (260 x 250)
constexpr int16_t ALLERGENS_Y = 800;
constexpr uint32_t RING_TINT = 0xE27E3E;

T_DRINK_TEXT textPreparing = {"4.5", -2};
T_DRINK_TEXT textStop = {"3.1", -2};

T_PROGRESS_CIRCLE_VIEW circleChild = {RING_TINT, 0xFFFFFF, 0x0002, 0x0003, 137, 137};
T_VIEW_DATA circleData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_CENTER_X};
T_VIEW circleView = {viewProgressCircleInit, VIEW_CENTER_OF_CLIPPING - 1, RING_Y, &circleData, nullptr,
                     &circleChild,           nullptr,                     "progress"};

const T_VIEW_STYLE buttonStyle = {0x6D4C41, 0x8D6E63, 0x3E2723, 0xFFFFFF, 0xFFFFFF, 0x9E9E9E, 24};
T_RECTBUTTON_VIEW stopChild = {nullptr, nullptr, 0};
T_VIEW_DATA stopData = {240, 80, nullptr, VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X};
void onStopClicked(T_VIEW*, uint8_t);
T_VIEW stopView = {viewRectButtonInit, VIEW_CENTER_OF_CLIPPING - 1, 880, &stopData, &buttonStyle, &stopChild,
                   onStopClicked,      "stop"};

const T_VIEW* const plainViews[] = {
    &userscreen_backGroundView,   &userscreen_brandNameView, &userscreen_clockView,     &userscreen_instructionView,
    &userscreen_largeCupShadowView, &userscreen_largeCupView, &userscreen_veganView,    &userscreen_cupLogoView,
    &userscreen_recipeNameView,   &userscreen_allergensView, &circleView,               &stopView,
    nullptr,
};
// Uses the same ring and stop button objects as the plain list, so their properties must suit
// whichever list is returned.
const T_VIEW* const slideshowViews[] = {
    &userscreen_slide1View, &userscreen_slide2View, &circleView, &stopView, nullptr,
};

void onStopClicked(T_VIEW*, uint8_t) {
    audio_play(USERSCREEN_SOUND_BUTTON);
    // Does not leave the screen. The handler does that once the brew reports its end, and this
    // flag makes it count as cancelled even with an unfinished ring.
    stopAsked = true;
    services->stopBrew();
}

const T_VIEW* const* brewCreate(const screen_callback_s* previous, uint16_t*) {
    // 1.
    if (previous == nullptr && state != PREPARING) {
        screens_toNextScreen(&screen_main_callback);
        return nullptr;
    }
    // 2.
    userscreen_selectBackGround(USERSCREEN_BACKGROUND_IDLE);
    userscreen_showBrandName(mdu_mustShow(0));
    userscreen_showClockText(mdu_mustShow(1));
    drinkScreens_place(&userscreen_instructionView, userscreen_instructionView.marginX, INSTRUCTION_Y);
    userscreen_setInstructionText(drinkScreens_text(&textPreparing));
    userscreen_prepareLargeCup(CUP_Y, TEXT_Y, 0, false);
    drinkScreens_place(&userscreen_allergensView, userscreen_allergensView.marginX, ALLERGENS_Y);
    userscreen_renderAllergensMessage();
    userscreen_setDispenseLeds(LEDS_DURING_BREW);
    // 3.
    if (previous != nullptr) {
        // Done for a fresh entry only. A continued brew keeps its state and a stop that was
        // already asked.
        viewRectButtonSetText(&stopView, tlf_translate(drinkScreens_text(&textStop)));
        state = PREPARING;
        stopAsked = false;
    }
    // 4.
    stopData.properties = VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X;
    circleData.properties = VIEW_VISIBLE | VIEW_CENTER_X;
    // The first slide is requested just for the slideshow type. If that request returns false, the
    // plain view list is used instead.
    slideshow = mdu_getBrewscreenType() == BREWSCREEN_SLIDESHOW && userscreen_setFirstSlide(true);
    if (slideshow) {
        if (!mdu_getBrewscreenShowProgressCircle()) {
            circleData.properties = 0;
        }
        if (!mdu_getBrewscreenShowStopButton()) {
            stopData.properties = 0;
        }
        return slideshowViews;
    }
    return plainViews;
}

bool brewHandler(uint16_t, int32_t*) {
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
    if (services->brewCancelled()) {
        enter_finishedScreen(true);
        return redraw;
    }
    // 3.
    bool testFinished = true;
    // Leaving PREPARING makes this branch run once per brew, so a cup that stays away does not
    // send the stop again on each call.
    if (state == PREPARING && services->cupMissing()) {
        stopAsked = true;
        services->stopBrew();
        state = CANCELLING_BREW;
        // Skips the finish test in the call that asked for the stop; the result is looked at from
        // the next call on.
        testFinished = false;
    }
    // Without a stop the brew may be finished while the ring still has to catch up. The screen
    // then stays, and later calls test again until the ring is done.
    if (testFinished && services->brewFinished()) {
        // A brew stopped here ends short of a full ring: it is finished
        // (as cancelled) without waiting for the ring.
        if (stopAsked) {
            enter_finishedScreen(true);
        } else if (viewGetProgressCircleDone(&circleView)) {
            enter_finishedScreen(false);
        }
    }
    // 4.
    const uint8_t progress = services->brewProgress();
    // Values above 100 are capped, so the ring never exceeds 360 degrees. 50 gives 180, and 33
    // gives 118 because the division drops the fraction. The product can reach 36000, so the cast
    // to int16_t must come after the division.
    const int16_t degrees = static_cast<int16_t>(360 * (progress > 100 ? 100 : progress) / 100);
    if (viewSetProgressCircleDegrees(degrees)) {
        redraw = true;
    }
    // The order matters: slides advance in slideshow mode only.
    if (slideshow && userscreen_setNextSlide() != SLIDESHOW_IDLE) {
        redraw = true;
    }
    return redraw;
}

void brewDraw() {
    if (slideshow) {
        // The slideshow list has no background view, so the screen is cleared here; the plain list
        // starts with one.
        userscreen_clearScreen();
    }
}

void brewAfterDraw() {
    // The lower bar belongs to the plain layout and is left out over the slides.
    if (!slideshow) {
        userscreen_drawLowerBar();
    }
}

}  // namespace

const screen_callback_s screen_brew_callback = {
    "brew screen", brewCreate, drinkScreens_restorePlaces, brewHandler, brewDraw, brewAfterDraw,
};

T_PREPARE_STATES brewScreen_state() { return state; }

// Keeps the pointer, not a copy, so the table must stay valid until another one is set. Null
// returns to the real services.
void drinkScreens_setServices(const T_DRINK_SERVICES* table) { services = table != nullptr ? table : &realServices; }

const T_DRINK_SERVICES* drinkScreens_services() { return services; }

int16_t drinkScreens_text(T_DRINK_TEXT* text) {
    // The lookup by id is done once and its index is kept in the caller's struct, which is why
    // these texts are not const.
    if (text->index == -2) {
        text->index = userscreen_textIndex(text->id);
    }
    return text->index;
}

namespace {

// The shared views these screens move, with their own places: the other
// customer screens expect them there.
struct T_PLACED_VIEW {
    T_VIEW* view;
    int16_t x;
    int16_t y;
};
T_PLACED_VIEW placedViews[4] = {};
uint8_t placedCount = 0;

}  // namespace

void drinkScreens_place(T_VIEW* view, int16_t x, int16_t y) {
    bool known = false;
    for (uint8_t i = 0; i < placedCount; ++i) {
        known = known || placedViews[i].view == view;
    }
    // A position is saved the first time a view is moved. The blend screen puts the instruction
    // view at 60 and the brew screen at 170; saving again could record one of these instead of its
    // own place. At most four different views are remembered.
    if (!known && placedCount < sizeof placedViews / sizeof placedViews[0]) {
        placedViews[placedCount++] = {view, view->marginX, view->marginY};
    }
    view->marginX = x;
    view->marginY = y;
}

// Puts back each remembered view, whichever drink screen moved it. The entries are kept, so a
// repeated call sets the same places and the next move needs no new entry.
void drinkScreens_restorePlaces() {
    for (uint8_t i = 0; i < placedCount; ++i) {
        placedViews[i].view->marginX = placedViews[i].x;
        placedViews[i].view->marginY = placedViews[i].y;
    }
}
