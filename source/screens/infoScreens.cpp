// The information screen (boiler filling or heating) and the warning
// screens: door open, drip tray full, cleaning or rinsing required. Each
// remembers the screen it came from and the failure it shows, and returns
// to that screen by itself when the controller reports another situation.
#include "config/mdaMachine.h"
#include "config/mduSettings.h"
#include "media/mediaIds.h"
#include "remote/remoteService_ready.h"
#include "screens/advancedUser.h"
#include "screens/machineStateScreens.h"
#include "screens/maintenanceScreenCommon.h"
#include "screens/recipeScreen.h"
#include "screens/userscreen.h"
#include "src/diagLog.h"
#include "src/translations.h"
#include "views/viewImage.h"
#include "views/viewProgressCircle.h"
#include "views/viewText.h"

#include <cstdint>
#include <cstdio>

namespace {



// Falls back to the recipe screen when no origin was stored, so there is somewhere to return to
// even if the screen was created without a previous one.
const screen_callback_s* backTarget(const screen_callback_s* remembered) {
    return remembered != nullptr ? remembered : &screen_main_callback;
}

uint16_t doorPicture() { return mdu_isDuoModel() ? MEDIA_STATE_DOOR_DUO : MEDIA_STATE_DOOR_SINGLE; }
uint16_t dripTrayPicture() {
    return mdu_isDuoModel() ? MEDIA_STATE_DRIP_TRAY_DUO : MEDIA_STATE_DRIP_TRAY_SINGLE;
}

// ---------------------------------------------------------------- information screen

const screen_callback_s* infoPrevious = nullptr;
int16_t shownTemperature = 0;
bool temperatureShown = false;
// The 17 common views and the closing null take 18 of the 24 places.
const T_VIEW* infoViews[24];

// Clearing comes first, as it resets the background, texts and view flags that the later calls set
// up. Entering again from this same screen keeps the stored origin; otherwise going back would
// lead here once more.
const T_VIEW* const* infoCreate(const screen_callback_s* previous, uint16_t*) {
    if (previous != nullptr && previous != &screen_info_callback) infoPrevious = previous;
    maintenance_clearScreen();
    maintenance_setBackground(true, maintenance_spotColor());
    screen_setBorderColor(SCREEN_NO_BORDER);
    userscreen_setDispenseLedsSteady(mda_getDispenseLedsStandbyPercentage());
    remote_setFailure();
    viewTextSetText(&maintenance_stepTextView, remote_getFailureText(T_ERROR_TLF_DESCRIPTION));
    // Makes the handler write the temperature afresh while the boiler heats, even if it equals the
    // one from the last visit.
    temperatureShown = false;
    // Paired with the stop in infoDestroy.
    remote_startPollingInputs();
    maintenance_showMachineImage(enterAdvancedUserScreen);
    // Has to follow maintenance_showMachineImage, which overwrites the view's flags and would drop
    // the enabled one.
    viewImageSetEnabled(&maintenance_machineImageView, remote_inputStates()->doorOpen);
    viewSetProgressCircleVisible(&maintenance_progressCircleView, true);
    // maintenance_clearScreen zeroed the flags, so the centring is put back here.
    maintenance_progressCircleView.viewData->properties |= VIEW_CENTER_X | VIEW_CENTER_Y;
    return maintenance_fillViewList(infoViews, sizeof infoViews / sizeof infoViews[0], nullptr);
}

void infoDestroy() { remote_stopPollingInputs(); }

bool infoHandler(uint16_t, int32_t* idleTime) {
    bool redraw = false;
    viewSetProgressCircleDegrees(INFO_SCREEN_SPIN);
    const T_INPUT_STATES* inputs = remote_inputStates();
    const bool doorOpen = inputs->doorOpen;
    // The image's enabled flag doubles as the record of the last door state, so the view is
    // switched just when the door changes. With the door open, a tap on the machine leads to the
    // advanced user screen.
    if (doorOpen != ((maintenance_machineImageView.viewData->properties & VIEW_ENABLED) != 0)) {
        viewImageSetEnabled(&maintenance_machineImageView, doorOpen);
        redraw = true;
    }
    if (remote_isFailureBoilerHeating() &&
        (!temperatureShown || shownTemperature != inputs->boilerTemperature)) {
        shownTemperature = inputs->boilerTemperature;
        temperatureShown = true;
        char text[40];
        std::snprintf(text, sizeof text, "%d %s", static_cast<int>(shownTemperature), tlf_translateId("3.15.6"));
        viewTextSetText(&maintenance_progressTextView, text);
        redraw = true;
    }
    // The screen stays while the same failure of warning level lasts. Leaving resets the idle time
    // first, so the next screen does not start with the time spent here.
    if (remote_hasFailureWarningLevel() && !remote_isFailureNew()) {
        userscreen_checkEcoStandby();
    } else {
        if (idleTime != nullptr) *idleTime = 0;
        screens_toPreviousScreen(backTarget(infoPrevious));
    }
    return redraw;
}

void infoDraw() { maintenance_drawBackground(); }

// ---------------------------------------------------------------- door open, drip tray full

const screen_callback_s* warningPrevious = nullptr;
const T_VIEW* warningViews[24];

// Shared by the door and drip tray screens, hence the comparison with the active screen instead of
// one fixed callback. The frame colour has to follow maintenance_clearScreen, which resets it.
const T_VIEW* const* warningCreate(const screen_callback_s* previous, uint32_t colour) {
    if (previous != nullptr && previous != screens_activeScreen()) warningPrevious = previous;
    remote_setFailure();
    maintenance_clearScreen();
    maintenance_setFrameColor(colour);
    screen_setBorderColor(SCREEN_NO_BORDER);
    maintenance_setInstructionText(remote_getFailureText(T_ERROR_TLF_DESCRIPTION), nullptr);
    return maintenance_fillViewList(warningViews, sizeof warningViews / sizeof warningViews[0], nullptr);
}

const T_VIEW* const* doorOpenCreate(const screen_callback_s* previous, uint16_t*) {
    const T_VIEW* const* views = warningCreate(previous, MAINTENANCE_COLOR_DOOR_OPEN);
    // May follow the building of the list, since the list holds pointers to the views.
    maintenance_setActionImage(doorPicture());
    return views;
}

const T_VIEW* const* dripTrayCreate(const screen_callback_s* previous, uint16_t*) {
    const T_VIEW* const* views = warningCreate(previous, MAINTENANCE_COLOR_WARNING);
    maintenance_showMachineImage(nullptr);
    // The pictures go side by side, 130 to either side of the middle at 300: 300 - 130 = 170 and
    // 300 + 130 = 430. maintenance_clearScreen puts both back to 300.
    maintenance_machineImageView.marginX = 170;
    maintenance_setActionImage(dripTrayPicture());
    maintenance_actionImageView.marginX = 430;
    return views;
}

// handlerWarningScreen: back once the failure is no longer of warning level
// or another one is reported.
bool warningHandler(uint16_t, int32_t*) {
    if (!remote_hasFailureWarningLevel() || remote_isFailureNew()) {
        screens_toPreviousScreen(backTarget(warningPrevious));
    }
    return false;
}

void frameDraw() { maintenance_drawBackground(); }
// The lines belong to the after-draw step so that the buttons do not cover them.
void frameAfterDraw() { maintenance_drawLines(); }

// ---------------------------------------------------------------- cleaning or rinsing required

const screen_callback_s* mustPrevious = nullptr;
// Set when the door is open at creation. The handler then does nothing until the hold-off, counted
// from its own first pass, has run out; after that it stays disarmed until the next mustCreate.
bool holdOffArmed = false;
bool holdOffStarted = false;
uint16_t holdOffStart = 0;
bool shownEco = false;
bool shownStandby = false;
const T_VIEW* mustViews[24];

const T_VIEW* const* mustCreate(const screen_callback_s* previous, uint16_t*) {
    if (previous != nullptr && previous != &screen_mustCleanRinse_callback) mustPrevious = previous;
    remote_setFailure();
    maintenance_clearScreen();
    maintenance_setFrameColor(MAINTENANCE_COLOR_WARNING);
    screen_setBorderColor(SCREEN_NO_BORDER);
    // Cleaning wins when both cleaning and rinsing are required.
    const bool clean = remote_warningCleanActive();
    maintenance_setInstructionText(tlf_translateId(clean ? "4.11.1" : "4.11.3"), nullptr);
    viewTextSetText(&maintenance_infoTextView, tlf_translateId(clean ? "4.11.1.1" : "4.11.3.1"));
    maintenance_showMachineImage(nullptr);
    holdOffArmed = remote_warningDoorOpenActive();
    holdOffStarted = false;
    shownEco = remote_isEcoActive();
    shownStandby = remote_isStandbyActive();
    return maintenance_fillViewList(mustViews, sizeof mustViews / sizeof mustViews[0], nullptr);
}

bool mustHandler(uint16_t ms, int32_t*) {
    if (holdOffArmed) {
        if (!holdOffStarted) {
            holdOffStarted = true;
            holdOffStart = ms;
            return false;
        }
        // The 16-bit difference survives a wrap of the clock: from 64000 to 2964 is 4500 ms, which
        // is just enough to go on.
        if (static_cast<uint16_t>(ms - holdOffStart) < MUST_CLEAN_HOLD_OFF_MS) return false;
        holdOffArmed = false;
    }
    // The recipe screen sends here while a clean or rinse is required (its
    // flag), even with no failure: so with no failure the screen also stays
    // while the flag does, or the two would hand over to each other every
    // pass.
    const bool required = remote_warningCleanActive() || remote_warningRinseActive();
    const bool failurePersists = remote_hasFailureWarningLevel() && !remote_isFailureNew();
    // With no failure and the door open this is false, so the code below goes on to the advanced
    // user screen.
    const bool onlyRequired = !remote_hasFailureWarningLevel() && required && !remote_warningDoorOpenActive();
    if (failurePersists || onlyRequired) {
        const bool eco = remote_isEcoActive();
        const bool standby = remote_isStandbyActive();
        // A redraw is asked for when eco or standby has changed. mustCreate stored the starting
        // values, so the first pass compares with what was current at creation.
        if (eco == shownEco && standby == shownStandby) return false;
        shownEco = eco;
        shownStandby = standby;
        return true;
    }
    if (remote_warningDoorOpenActive()) {
        enterAdvancedUserScreen();
    } else {
        screens_toPreviousScreen(backTarget(mustPrevious));
    }
    return false;
}

}  // namespace

// There is no after-draw step: maintenance_setBackground has turned the frame off, so
// maintenance_drawLines would draw nothing.
const screen_callback_s screen_info_callback = {
    "info screen", infoCreate, infoDestroy, infoHandler, infoDraw, nullptr,
};
const screen_callback_s screen_doorOpen_callback = {
    "doorOpen screen", doorOpenCreate, nullptr, warningHandler, frameDraw, frameAfterDraw,
};
const screen_callback_s screen_dripTrayFull_callback = {
    "dripTrayFull screen", dripTrayCreate, nullptr, warningHandler, frameDraw, frameAfterDraw,
};
const screen_callback_s screen_mustCleanRinse_callback = {
    "mustCleanRinse screen", mustCreate, nullptr, mustHandler, frameDraw, frameAfterDraw,
};

// Still gives the last value after the screen has been left, because infoCreate is what clears
// temperatureShown.
int16_t infoScreen_shownTemperature() { return temperatureShown ? shownTemperature : INT16_MIN; }

void enter_infoScreen() { screens_toNextScreen(&screen_info_callback); }
void enter_doorOpenScreen() { screens_toNextScreen(&screen_doorOpen_callback); }
void enter_dripTrayFullScreen() { screens_toNextScreen(&screen_dripTrayFull_callback); }
void enter_mustCleanRinseScreen() { screens_toNextScreen(&screen_mustCleanRinse_callback); }
