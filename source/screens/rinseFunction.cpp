// Rinsing ("rinse function"): the screen follows the state of the rinse
// programme the machine controller runs, alone or as the last four steps
// of the guided cleaning, and passes the operator's decisions to it.
#include "config/mduSettings.h"
#include "media/mediaIds.h"
#include "remote/remoteFunction_rinse.h"
#include "remote/remoteService_ready.h"
#include "screens/advancedUser.h"
#include "screens/cleanScreens.h"
#include "screens/machineStateScreens.h"
#include "screens/maintenanceScreenCommon.h"
#include "screens/recipeScreen.h"
#include "src/diagLog.h"
#include "src/serviceMoments.h"
#include "src/translations.h"
#include "views/viewImage.h"
#include "views/viewProgressCircle.h"
#include "views/viewText.h"

namespace {

// The closing views return to the recipe screen after this idle time.
constexpr int32_t RINSE_CLOSING_IDLE_MS = 5000;
// Progress reported with a pause the operator asked for.
constexpr uint32_t RINSE_USER_PAUSE = 2;
// A state value no rinse state has: the next pass sets the view up.
constexpr uint8_t NO_STATE = 0xFF;

// Set by enter_rinseScreen and kept when the screen is built again. It chooses the texts, the step
// count, the skip rule and the moment stored at the end.
bool cleanBeforeRinse = false;
// Both warnings are read once on entry, so the right to skip does not change while the rinse runs.
bool cleanMandatory = false;
bool rinseMandatory = false;
uint8_t totalSteps = RINSE_TOTAL_STEPS;
// What the display shows now. rinseHandler compares it with the controller's state and rebuilds
// the view only on a difference.
uint8_t shownState = NO_STATE;
bool shownUserPause = false;
uint32_t shownProgress = 0xFFFFFFFF;
uint8_t shownStep = 0;
// RINSE_VIEW_STATE follows the controller; the other views are closing views, in which the
// controller's state no longer matters.
T_RINSE_VIEW view = RINSE_VIEW_STATE;
// The finished state can be shown more than once, for example after the screen is built again, but
// one rinse counts as one moment.
bool momentStored = false;
// Keeps startBlinking from starting again when the view changes from start to busy. resetView
// leaves the blinking alone.
bool blinking = false;
bool redraw = false;

const T_VIEW* viewList[24];

// The first text applies after cleaning, the second to a rinse alone.
const char* textOf(const char* afterCleaning, const char* alone) {
    return tlf_translateId(cleanBeforeRinse ? afterCleaning : alone);
}

// Step 0 means no step and hides the text. Otherwise step 2 of 4 reads "2/4".
void setStep(uint8_t stepNumber) {
    shownStep = stepNumber;
    if (stepNumber == 0) {
        viewSetVisible(&maintenance_stepTextView, false);
        return;
    }
    viewTextSetTextFormatted(&maintenance_stepTextView, VIEW_TEXT_MAX_FORMATTED, "%d/%d", stepNumber, totalSteps);
    viewSetVisible(&maintenance_stepTextView, true);
}

// The pictures are set for hidden buttons too, so an old picture does not return when a button is
// shown later.
void setButtons(bool left, T_NAV_BUTTON_PICTURE leftPicture, bool right, T_NAV_BUTTON_PICTURE rightPicture) {
    maintenance_setNavButtonPicture(NAV_BUTTON_LEFT1, leftPicture);
    maintenance_setNavButtonPicture(NAV_BUTTON_RIGHT1, rightPicture);
    maintenance_setNavButtonVisible(NAV_BUTTON_LEFT1, left);
    maintenance_setNavButtonVisible(NAV_BUTTON_RIGHT1, right);
}

// Image 0 hides the view; any other image is shown centred.
void setExtraImage(uint16_t image) {
    T_IMAGE_VIEW* child = static_cast<T_IMAGE_VIEW*>(maintenance_extraImageView.childData);
    child->resourceIndex = image;
    viewImageSelectAnotherImage(&maintenance_extraImageView, image, false);
    maintenance_extraImageView.viewData->properties = image != 0 ? (VIEW_VISIBLE | VIEW_CENTER_X | VIEW_CENTER_Y) : 0;
}

void startBlinking() {
    if (blinking) return;
    maintenance_blinkWarning();
    blinking = true;
}

void stopBlinking() {
    maintenance_stopBlinking();
    blinking = false;
}

// Everything a view may show, hidden.
void resetView() {
    maintenance_setInstructionText("", nullptr);
    setStep(0);
    setButtons(false, T_BUTTON_PICTURE_BACK, false, T_BUTTON_PICTURE_FORWARD);
    setExtraImage(0);
    maintenance_setActionImage(0);
    viewSetProgressCircleVisible(&maintenance_progressCircleView, false);
}

// Stores the value as reported and limits only what is drawn: 45 gives 162 degrees, 130 gives a
// full 360. Had the limited 100 been stored, a reported 130 would look like a change on every
// pass.
void showProgress(uint32_t progress) {
    shownProgress = progress;
    if (progress > 100) progress = 100;
    viewSetProgressCircleDegrees(static_cast<int16_t>(360 * progress / 100));
}

// Builds the view for one controller state from a blank one, so each case names only what it
// shows. Step numbers count back from totalSteps, which lets the rinse close a longer cleaning:
// with 9 steps, ready is 6, heating and busy are 7, finished is 8 and the closing view 9.
void showState(T_RINSE_STATE state, uint32_t progress) {
    resetView();
    const bool maySkip = rinseFunction_maySkip(cleanBeforeRinse, cleanMandatory, rinseMandatory);
    switch (state) {
        // Both states wait for the operator's start. The left button goes back to the cleaning or
        // closes a rinse alone.
        case RINSE_INIT:
        case RINSE_READY:
            setStep(static_cast<uint8_t>(totalSteps - 3));
            maintenance_setInstructionText(textOf("4.16.8", "4.15.2"), nullptr);
            setButtons(true, cleanBeforeRinse ? T_BUTTON_PICTURE_BACK : T_BUTTON_PICTURE_CLOSE, true,
                       T_BUTTON_PICTURE_FORWARD);
            setExtraImage(MEDIA_CONTAINER);
            break;
        case RINSE_DOOR_OPEN:
            maintenance_setInstructionText(tlf_translateId("4.13.0.1"), nullptr);
            setExtraImage(mdu_isDuoModel() ? MEDIA_STATE_DOOR_DUO : MEDIA_STATE_DOOR_SINGLE);
            break;
        case RINSE_HEATING:
            setStep(static_cast<uint8_t>(totalSteps - 2));
            maintenance_setInstructionText(tlf_translateId("4.13.2"), nullptr);
            setButtons(false, T_BUTTON_PICTURE_BACK, true, T_BUTTON_PICTURE_FORWARD);
            viewSetProgressCircleVisible(&maintenance_progressCircleView, true);
            viewSetProgressCircleDegrees(-3);
            maintenance_setActionImage(MEDIA_WARNING);
            break;
        case RINSE_START:
        case RINSE_BUSY:
            setStep(static_cast<uint8_t>(totalSteps - 2));
            maintenance_setInstructionText(textOf("4.16.9", "4.15.3"), nullptr);
            // The picture must follow the same rule as rightPressed: close aborts a rinse that may
            // be skipped, pause holds one that may not.
            setButtons(false, T_BUTTON_PICTURE_BACK, true, maySkip ? T_BUTTON_PICTURE_CLOSE : T_BUTTON_PICTURE_PAUSE);
            viewSetProgressCircleVisible(&maintenance_progressCircleView, true);
            showProgress(progress);
            startBlinking();
            break;
        case RINSE_PAUSED:
            // While paused, the progress value carries the reason. The operator's own pause can be
            // resumed with the button; any other reason shows the drip tray picture and no button.
            if (progress == RINSE_USER_PAUSE) {
                maintenance_setInstructionText(textOf("4.16.11", "4.15.5"), nullptr);
                setButtons(false, T_BUTTON_PICTURE_BACK, true, T_BUTTON_PICTURE_RESUME);
            } else {
                maintenance_setInstructionText(tlf_translateId("4.13.4"), nullptr);
                setExtraImage(mdu_isDuoModel() ? MEDIA_STATE_DRIP_TRAY_DUO : MEDIA_STATE_DRIP_TRAY_SINGLE);
            }
            break;
        case RINSE_FINISHED:
            setStep(static_cast<uint8_t>(totalSteps - 1));
            maintenance_setInstructionText(textOf("4.16.12", "4.15.6"), nullptr);
            setButtons(false, T_BUTTON_PICTURE_BACK, true, T_BUTTON_PICTURE_FORWARD);
            stopBlinking();
            if (!momentStored) {
                // The last steps of a guided cleaning count as a cleaning, not as a separate
                // rinse.
                srv_storeMoment(cleanBeforeRinse ? SRV_MOMENT_CLEAN : SRV_MOMENT_RINSE);
                momentStored = true;
            }
            break;
        default:  // undefined, idle
            break;
    }
    shownState = state;
    // Kept beside the state because the reason for a pause can change while the state stays
    // paused.
    shownUserPause = state == RINSE_PAUSED && progress == RINSE_USER_PAUSE;
    redraw = true;
}

// Setting view stops the handler from following the controller, so a later state change cannot
// replace this view. Ready confirms a finished rinse, the other one an aborted rinse.
void showClosingView(T_RINSE_VIEW closing) {
    resetView();
    view = closing;
    setStep(totalSteps);
    if (closing == RINSE_VIEW_READY) {
        maintenance_setInstructionText(textOf("4.16.13", "4.15.7"), nullptr);
        setButtons(false, T_BUTTON_PICTURE_BACK, true, T_BUTTON_PICTURE_ACCEPT);
    } else {
        maintenance_setInstructionText(textOf("4.16.10", "4.15.4"), nullptr);
        setButtons(false, T_BUTTON_PICTURE_BACK, true, T_BUTTON_PICTURE_CLOSE);
        maintenance_setActionImage(MEDIA_CANCELLED);
    }
    redraw = true;
}

void abortRinse() {
    diag_logmsg(LOG_VIEWS | LOG_NOTICE, "Rinse aborted");
    remoteFunction_rinseStop();
}

// Acts on the controller's state at this moment, not on shownState, which may be one pass behind.
void rightPressed() {
    // A closing view has nothing left to control; its button only leads to the recipe screen.
    if (view != RINSE_VIEW_STATE) {
        screens_toNextScreen(&screen_main_callback);
        return;
    }
    switch (remoteFunction_rinseGetState()) {
        case RINSE_START:
        case RINSE_DOOR_OPEN:
        case RINSE_BUSY:
            stopBlinking();
            if (rinseFunction_maySkip(cleanBeforeRinse, cleanMandatory, rinseMandatory)) {
                // The rinse is stopped first; the closing view then covers whatever state the
                // controller reports next.
                abortRinse();
                showClosingView(RINSE_VIEW_ABORTED);
            } else {
                remoteFunction_rinsePause();
            }
            break;
        case RINSE_HEATING:
            remoteFunction_rinseSkipHeating();
            break;
        case RINSE_INIT:
        case RINSE_READY:
            remoteFunction_rinseBegin();
            break;
        case RINSE_PAUSED:
            remoteFunction_rinseResume();
            break;
        case RINSE_FINISHED:
            showClosingView(RINSE_VIEW_READY);
            break;
        default:
            break;
    }
}

// Going back is possible only before the rinse has begun. The programme was already started on
// entry, so it is stopped before the screen is left.
void leftPressed() {
    if (view != RINSE_VIEW_STATE) return;
    const T_RINSE_STATE state = remoteFunction_rinseGetState();
    if (state != RINSE_READY && state != RINSE_INIT) return;
    abortRinse();
    if (cleanBeforeRinse) {
        enter_cleanScreen(false);
    } else {
        enterAdvancedUserScreen();
    }
}

const T_VIEW* const* rinseCreate(const screen_callback_s* previous, uint16_t*) {
    // Only a fresh entry starts the programme. When the screen is built again, previous is null,
    // and the running rinse and an open closing view are kept.
    if (previous != nullptr) {
        totalSteps = cleanBeforeRinse ? CLEAN_TOTAL_STEPS : RINSE_TOTAL_STEPS;
        cleanMandatory = remote_warningCleanActive();
        rinseMandatory = remote_warningRinseActive();
        view = RINSE_VIEW_STATE;
        momentStored = false;
        blinking = false;
        remoteFunction_rinseStart(cleanBeforeRinse ? 1 : 0);
    }
    maintenance_clearScreen();
    maintenance_setFrameColor(MAINTENANCE_COLOR_FUNCTION);
    maintenance_setNavButtonVisible(NAV_BUTTON_LEFT2, false);
    maintenance_setNavButtonVisible(NAV_BUTTON_RIGHT2, false);
    maintenance_setNavButtonFunctions(leftPressed, nullptr, nullptr, rightPressed);
    // Forgets the old display; showState fills it in again, while a closing view leaves it unset.
    shownState = NO_STATE;
    if (view == RINSE_VIEW_STATE) {
        showState(remoteFunction_rinseGetState(), remoteFunction_rinseGetProgress());
    } else {
        showClosingView(view);
    }
    return maintenance_fillViewList(viewList, sizeof viewList / sizeof viewList[0], nullptr);
}

// Clears the flag too, so that showState starts the blinking again if the screen is rebuilt during
// a rinse.
void rinseDestroy() {
    if (blinking) stopBlinking();
}

// Checks in order of weight: a controller failure, the short timeout of a closing view, the
// general timeout, and only then a change of state or progress.
bool rinseHandler(uint16_t, int32_t* idleTime) {
    const int32_t idle = idleTime != nullptr ? *idleTime : 0;
    if (remote_hasFailureErrorLevel()) {
        enter_remote_error_screen();
    } else if (view != RINSE_VIEW_STATE) {
        if (idle > RINSE_CLOSING_IDLE_MS) screens_toNextScreen(&screen_main_callback);
    } else if (maintenance_screenTimeout(idle)) {
        screens_toNextScreen(&screen_main_callback);
    } else {
        const T_RINSE_STATE state = remoteFunction_rinseGetState();
        const uint32_t progress = remoteFunction_rinseGetProgress();
        const bool userPause = state == RINSE_PAUSED && progress == RINSE_USER_PAUSE;
        // In a pause only the change between the operator's pause and another reason matters;
        // other progress values would rebuild the same view.
        if (state != shownState || (state == RINSE_PAUSED && userPause != shownUserPause)) {
            showState(state, progress);
        } else if ((state == RINSE_BUSY || state == RINSE_START) && progress != shownProgress) {
            // New progress moves the circle without rebuilding the view.
            showProgress(progress);
            redraw = true;
        }
    }
    const bool result = redraw;
    redraw = false;
    return result;
}

}  // namespace

const screen_callback_s screen_rinse_callback = {
    "rinse function", rinseCreate, rinseDestroy, rinseHandler, maintenance_drawBackground, maintenance_drawLines,
};

// The flag has to be set before the request, as rinseCreate reads it when the screen task makes
// the switch.
void enter_rinseScreen(bool clean) {
    cleanBeforeRinse = clean;
    screens_toNextScreen(&screen_rinse_callback);
}

T_RINSE_VIEW rinseFunction_view() { return view; }

uint8_t rinseFunction_shownStep() { return shownStep; }

// Only the warning that belongs to the current programme counts. With a mandatory rinse and no
// mandatory cleaning, a rinse alone may not be skipped, but the one after a cleaning may.
bool rinseFunction_maySkip(bool clean, bool cleanIsMandatory, bool rinseIsMandatory) {
    return !(rinseIsMandatory && !clean) && !(cleanIsMandatory && clean);
}
