// The finished screen: the drink is ready (or cancelled); it waits for the
// cup to be taken away or for the ready delay, then returns to the recipe
// screen.
#include "bsp/cupInputs.h"
#include "config/mduSettings.h"
#include "config/recipes.h"
#include "drv/peripherals.h"
#include "media/mediaIds.h"
#include "remote/remoteService_ready.h"
#include "screens/drinkScreens.h"
#include "screens/machineStateScreens.h"
#include "screens/recipeScreen.h"
#include "screens/userscreen.h"
#include "src/translations.h"
#include "views/viewImage.h"
#include "views/viewText.h"

namespace {

// Carries the outcome from enter_finishedScreen through the screen. finishedCreate turns
// DONE_PREPARING into MUST_REMOVE_CUP or DRINK_READY and leaves DRINK_CANCELLED as it is. The
// handler's first pass turns DRINK_READY or DRINK_CANCELLED into the timed wait, while
// MUST_REMOVE_CUP stays until the cup is gone.
T_FINISHED_STATES state = DONE_PREPARING;
uint16_t waitStart = 0;
int32_t lastIdle = 0;
// The wait is over (time or touch); leaving waits for the brew's end.
bool leaveWanted = false;
// The drink is shown as cancelled.
bool shownCancelled = false;

constexpr int16_t CUP_Y = 494;
constexpr int16_t TEXT_Y = 760;
constexpr int16_t DRINK_TEXT_Y = 150;
constexpr int16_t INSTRUCTION_Y = 860;
constexpr int16_t CONTINUE_Y = 930;
constexpr int16_t MARK_Y = 300;

T_DRINK_TEXT textReady = {"4.5.1", -2};
T_DRINK_TEXT textCancelled = {"4.5.2", -2};
T_DRINK_TEXT textRemoveJug = {"4.6.5", -2};
T_DRINK_TEXT textRemoveCup = {"4.6.4", -2};
T_DRINK_TEXT textContinue = {"4.12.3", -2};

const T_VIEW_STYLE textStyle = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x9E9E9E, 24};

T_TEXT_VIEW drinkTextChild = {nullptr};
T_VIEW_DATA drinkTextData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X};
T_VIEW drinkTextView = {viewTextInit,     VIEW_CENTER_OF_CLIPPING - 1, DRINK_TEXT_Y, &drinkTextData, &textStyle,
                        &drinkTextChild, nullptr,                     "drink text"};

T_TEXT_VIEW continueChild = {nullptr};
T_VIEW_DATA continueData = {0, 0, nullptr, VIEW_ENABLED | VIEW_CENTER_X};
T_VIEW continueView = {viewTextInit,   VIEW_CENTER_OF_CLIPPING - 1, CONTINUE_Y, &continueData, &textStyle,
                       &continueChild, nullptr,                     "continue"};

T_IMAGE_VIEW markChild = {MEDIA_CANCELLED, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA markData = {0, 0, nullptr, VIEW_CENTER_X};
T_VIEW markView = {viewImageInit, VIEW_CENTER_OF_CLIPPING - 1, MARK_Y, &markData, nullptr, &markChild, nullptr,
                   "cancelled mark"};

const T_VIEW* const finishedViews[] = {
    &userscreen_backGroundView,     &userscreen_brandNameView, &userscreen_clockView,   &userscreen_largeCupShadowView,
    &userscreen_largeCupView,       &userscreen_veganView,     &userscreen_cupLogoView, &userscreen_recipeNameView,
    &userscreen_instructionView,    &drinkTextView,            &continueView,           &markView,
    nullptr,
};

void toRecipeScreen() { screens_toNextScreen(&screen_main_callback); }

// Both early exits request the recipe screen and return no view list. The second comes after the
// sound and the LEDs, so a finished drink is still announced when the ready delay is 0; a
// cancelled drink is shown even then.
const T_VIEW* const* finishedCreate(const screen_callback_s* previous, uint16_t*) {
    const T_DRINK_SERVICES* services = drinkScreens_services();
    // 1.
    if (previous == nullptr) {
        toRecipeScreen();
        return nullptr;
    }
    // 2.
    audio_play(USERSCREEN_SOUND_FINISHED);
    userscreen_setDispenseLeds(LEDS_AFTER_BREW);
    // Read before the branches below replace state; shownCancelled still has the answer once the
    // handler has moved on to the wait.
    const bool cancelled = state == DRINK_CANCELLED;
    shownCancelled = cancelled;
    // 3.
    if (getRecipeReadyDelayTime() == 0 && !cancelled) {
        toRecipeScreen();
        return nullptr;
    }
    // 4.
    userscreen_selectBackGround(USERSCREEN_BACKGROUND_IDLE);
    userscreen_showBrandName(mdu_mustShow(0));
    userscreen_showClockText(mdu_mustShow(1));
    userscreen_prepareLargeCup(CUP_Y, TEXT_Y, 0, false);
    drinkScreens_place(&userscreen_instructionView, userscreen_instructionView.marginX, INSTRUCTION_Y);
    const recipe_t* recipe = userscreen_getRecipe();
    if (services->cupMissing()) {
        viewTextSetText(&userscreen_instructionView, "");
    } else {
        // Without a recipe the cup text is used.
        userscreen_setInstructionText(drinkScreens_text(recipe != nullptr && recipe_isJugRecipe(recipe) ? &textRemoveJug
                                                                                                         : &textRemoveCup));
    }
    viewSetVisible(&continueView, false);
    if (!cancelled) {
        // 5.
        viewImageSetVisible(&markView, false);
        viewTextSetText(&drinkTextView, tlf_translate(drinkScreens_text(&textReady)));
        // The cup is waited for if the sensors are in use and report one now; otherwise the timed
        // wait takes over.
        if (mdu_getUseCupSensors() && services->cupInput(CUP_SENSORS_SELECT)) {
            state = MUST_REMOVE_CUP;
        } else {
            if (mdu_getFinishedExtraMsg()) {
                viewTextSetText(&continueView, tlf_translate(drinkScreens_text(&textContinue)));
            } else {
                viewTextSetText(&continueView, "");
            }
            state = DRINK_READY;
        }
    } else {
        // 6.
        viewImageSetVisible(&markView, true);
        // A cancelled drink keeps its state, so it goes to the timed wait even with a cup in
        // place.
        viewTextSetText(&drinkTextView, tlf_translate(drinkScreens_text(&textCancelled)));
    }
    return finishedViews;
}

// A remote error wins over an open door, and both come before the state is looked at. The idle
// pointer must be valid, as it is read without a check. The result depends on the clock text
// alone.
bool finishedHandler(uint16_t now, int32_t* idle) {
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
    const bool redraw = userscreen_updateClockText();
    // The idle time grows until the glass is touched, so a fall from 5000 to 20 counts as a touch
    // and a rise to 5100 does not.
    const bool touched = *idle < lastIdle;
    lastIdle = *idle;
    switch (state) {
    case DRINK_READY:
    case DRINK_CANCELLED:
        // 2.
        waitStart = now;
        *idle = 0;
        lastIdle = 0;
        leaveWanted = false;
        state = FINISHED_WAIT_A_LITTLE_WHILE;
        break;
    case FINISHED_WAIT_A_LITTLE_WHILE: {
        // 3.
        const uint16_t elapsed = static_cast<uint16_t>(now - waitStart);
        // The delay counts in steps of 100 ms: with 30 the wait ends at 3001 ms, not at 3000. The
        // 16-bit difference survives a wrap of the clock (65000 to 464 is 1000 ms), but it ends at
        // 65535, so the delay must be 655 or less to run out.
        if (elapsed > getRecipeReadyDelayTime() * 100u || touched) {
            leaveWanted = true;
        }
        // A touch is seen in one pass and the brew may end much later, so the wish to leave is
        // kept in leaveWanted.
        if (leaveWanted && services->brewFinished()) {
            toRecipeScreen();
        }
        break;
    }
    case MUST_REMOVE_CUP:
        // 4.
        if (!(services->cupInput(CUP_SENSORS_SELECT) &&
              (services->cupInput(CUP_SENSOR_WATER) || services->cupInput(CUP_SENSOR_COFFEE))) &&
            services->brewFinished()) {
            // Neither time nor touch counts here. With the select and coffee inputs on the screen
            // stays; once water and coffee are both off, or select drops, it leaves as soon as the
            // brew has ended.
            toRecipeScreen();
        }
        break;
    default:
        break;
    }
    return redraw;
}

}  // namespace

const screen_callback_s screen_finished_callback = {
    "finished screen", finishedCreate, drinkScreens_restorePlaces, finishedHandler, nullptr, nullptr,
};

// state has to be set before the change is requested, because finishedCreate reads it to tell a
// cancelled drink from a finished one.
void enter_finishedScreen(bool cancelled) {
    state = cancelled ? DRINK_CANCELLED : DONE_PREPARING;
    screens_toNextScreen(&screen_finished_callback);
}

T_FINISHED_STATES finishedScreen_state() { return state; }

bool finishedScreen_showsCancelled() { return shownCancelled; }
