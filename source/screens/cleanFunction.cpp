// Guided cleaning ("clean function"): a pre-step view with the choice of
// detailed instructions, then eleven cleaning steps, each an instruction
// and a picture for the single or duo model, before the rinse screen takes
// over the last four of the fifteen steps.
#include "config/mduSettings.h"
#include "config/userSettings.h"
#include "media/mediaIds.h"
#include "remote/remoteService_ready.h"
#include "screens/advancedUser.h"
#include "screens/cleanScreens.h"
#include "screens/machineStateScreens.h"
#include "screens/maintenanceScreenCommon.h"
#include "screens/popups.h"
#include "screens/recipeScreen.h"
#include "src/diagLog.h"
#include "src/translations.h"
#include "views/viewImage.h"
#include "views/viewText.h"

namespace {

// Runs the guided cleaning as a small state machine around one step number: 0 is the pre-step
// view, 1 to 11 are the cleaning steps. The navigation buttons change the number through forward
// and back; showStep then sets up the shared maintenance views for it and flags a redraw, which
// the handler reports on its next pass. The user setting for detailed instructions decides whether
// forward walks through the steps or goes straight to the rinse screen. The starting point must be
// stored before the screen is created, because cleanCreate derives the step from it.
struct T_CLEAN_STEP {
    const char* textId;
    uint8_t singleImage;  // 0x7000 + image
    uint8_t duoImage;
};

// Row n - 1 belongs to step n. Neighbouring steps may share a text and differ only in the picture,
// as steps 3 to 5 do; step 6 uses picture 11 for both models.
const T_CLEAN_STEP cleanSteps[CLEAN_STEPS] = {
    {"4.16.1", 1, 2},   {"4.16.2", 3, 4},   {"4.16.3", 5, 6},   {"4.16.3", 7, 8},
    {"4.16.3", 9, 10},  {"4.16.4", 11, 11}, {"4.16.5", 12, 13}, {"4.16.5", 14, 15},
    {"4.16.5", 16, 17}, {"4.16.6", 18, 19}, {"4.16.7", 20, 21},
};

constexpr uint16_t CLEAN_IMAGE_BASE = 0x7000;
// The detailed-instructions toggle shows the accept check when on and the
// empty button when off.
constexpr uint16_t TOGGLE_ON_IMAGE = MEDIA_NAV_ACCEPT;
constexpr uint16_t TOGGLE_OFF_IMAGE = MEDIA_NAV_EMPTY;

const T_VIEW_STYLE toggleTextStyle = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x808080, 24};

bool startWithFirstStep = true;
uint8_t step = CLEAN_PRE_STEP;
bool redraw = false;


void toggleChosen(T_VIEW*, uint8_t);
void disclaimerChosen(T_VIEW*, uint8_t);

T_IMAGE_VIEW toggleChild = {TOGGLE_ON_IMAGE, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA toggleData = {0, 0, nullptr, 0};
T_VIEW toggleView = {viewImageInit, 110, 800, &toggleData, nullptr, &toggleChild, toggleChosen, "clean steps toggle"};

T_TEXT_VIEW toggleTextChild = {nullptr};
T_VIEW_DATA toggleTextData = {0, 0, nullptr, 0};
T_VIEW toggleTextView = {viewTextInit, 180, 785, &toggleTextData, &toggleTextStyle, &toggleTextChild, nullptr,
                         "clean steps text"};

T_IMAGE_VIEW disclaimerChild = {MEDIA_DISCLAIMER, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA disclaimerData = {0, 0, nullptr, 0};
T_VIEW disclaimerView = {viewImageInit, 520, 220, &disclaimerData, nullptr, &disclaimerChild, disclaimerChosen,
                         "disclaimer"};

// These stay in the view list during every step. They are hidden through their properties, so
// moving between steps needs no new list.
const T_VIEW* const extraViews[] = {&toggleView, &toggleTextView, &disclaimerView, nullptr};
const T_VIEW* viewList[32];

void showToggleImage() {
    const uint16_t image = userSettings_getShowCleanSteps() ? TOGGLE_ON_IMAGE : TOGGLE_OFF_IMAGE;
    toggleChild.resourceIndex = image;
    viewImageSelectAnotherImage(&toggleView, image, false);
}

// Zero clears VIEW_ENABLED together with VIEW_VISIBLE, so the toggle and the disclaimer are
// disabled as well as hidden during the cleaning steps.
void setExtrasVisible(bool visible) {
    toggleData.properties = visible ? (VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_Y | VIEW_CENTER_X) : 0;
    toggleTextData.properties = visible ? VIEW_VISIBLE : 0;
    disclaimerData.properties = visible ? (VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X | VIEW_CENTER_Y) : 0;
}

void closeToOperator() { enterAdvancedUserScreen(); }

void showStep();

// With detailed instructions on, presses lead from 0 through 1 to 11 and the next one enters the
// rinse; with them off, the first press does. The setting is read at the press, so a toggle made
// just before counts. Both exits leave step alone.
void forward() {
    if (step == CLEAN_PRE_STEP) {
        if (!userSettings_getShowCleanSteps()) {
            enter_rinseScreen(true);
            return;
        }
        step = 1;
    } else if (step >= CLEAN_STEPS) {
        enter_rinseScreen(true);
        return;
    } else {
        step++;
    }
    showStep();
}

void back() {
    // Step 1 goes back to the pre-step view. The test keeps the unsigned step from wrapping from 0
    // to 255, which would index far outside cleanSteps.
    if (step > CLEAN_PRE_STEP) step--;
    showStep();
}

void showPreStep() {
    viewSetVisible(&maintenance_stepTextView, false);
    setExtrasVisible(true);
    showToggleImage();
    viewTextSetText(&toggleTextView, tlf_translateId("4.16.16"));
    maintenance_setInstructionText(tlf_translateId("4.16.4"), nullptr);
    maintenance_setActionImage(MEDIA_MAINTENANCE_ACTION);
    maintenance_setNavButtonPicture(NAV_BUTTON_LEFT1, T_BUTTON_PICTURE_CLOSE);
    maintenance_setNavButtonFunctions(closeToOperator, nullptr, nullptr, forward);
}

void showCleanStep() {
    setExtrasVisible(false);
    // Needs step in 1..CLEAN_STEPS; showStep keeps the pre-step value 0 away from here.
    const T_CLEAN_STEP& s = cleanSteps[step - 1];
    // The total includes the four rinse steps, so the third cleaning step reads "3/15" and the
    // last one "11/15".
    viewTextSetTextFormatted(&maintenance_stepTextView, VIEW_TEXT_MAX_FORMATTED, "%d/%d", step, CLEAN_TOTAL_STEPS);
    viewSetVisible(&maintenance_stepTextView, true);
    maintenance_setInstructionText(tlf_translateId(s.textId), nullptr);
    maintenance_setActionImage(cleanFunction_stepImage(step, mdu_isDuoModel()));
    maintenance_setNavButtonPicture(NAV_BUTTON_LEFT1, T_BUTTON_PICTURE_BACK);
    maintenance_setNavButtonFunctions(back, nullptr, nullptr, forward);
}

void showStep() {
    if (step == CLEAN_PRE_STEP) {
        showPreStep();
    } else {
        showCleanStep();
    }
    // Common to both kinds of view. The left button's picture and function differ (close or back),
    // so the branches above set those.
    maintenance_setNavButtonPicture(NAV_BUTTON_RIGHT1, T_BUTTON_PICTURE_FORWARD);
    maintenance_setNavButtonVisible(NAV_BUTTON_LEFT1, true);
    maintenance_setNavButtonVisible(NAV_BUTTON_LEFT2, false);
    maintenance_setNavButtonVisible(NAV_BUTTON_RIGHT2, false);
    maintenance_setNavButtonVisible(NAV_BUTTON_RIGHT1, true);
    diag_logmsg(LOG_VIEWS | LOG_DEBUG, "Clean step %d", step);
    redraw = true;
}

void toggleChosen(T_VIEW*, uint8_t) {
    userSettings_setShowCleanSteps(!userSettings_getShowCleanSteps());
    showToggleImage();
    redraw = true;
}

void disclaimerChosen(T_VIEW*, uint8_t) {
    popup_showNotification(tlf_translateId("4.16.15"), tlf_translateId("3.4.1"), "%s", tlf_translateId("4.16.15.1"));
}

// Coming back from the rinse with detailed instructions on gives step 11, so the user can page
// backwards from there; with them off it gives the pre-step view.
const T_VIEW* const* cleanCreate(const screen_callback_s* previous, uint16_t*) {
    if (previous != nullptr) {
        // Entered afresh; a return from a popup keeps the step.
        step = (!startWithFirstStep && userSettings_getShowCleanSteps()) ? CLEAN_STEPS : CLEAN_PRE_STEP;
    }
    maintenance_clearScreen();
    maintenance_setFrameColor(MAINTENANCE_COLOR_FUNCTION);
    showStep();
    return maintenance_fillViewList(viewList, sizeof viewList / sizeof viewList[0], extraViews);
}

// A remote failure takes precedence over the timeout. Only the pre-step view times out: once the
// cleaning steps have begun, inactivity does not end them here.
bool cleanHandler(uint16_t, int32_t* idleTime) {
    if (remote_hasFailureErrorLevel()) {
        enter_remote_error_screen();
    } else if (step == CLEAN_PRE_STEP && idleTime != nullptr && maintenance_screenTimeout(*idleTime)) {
        screens_toNextScreen(&screen_main_callback);
    }
    // Read and cleared together, so one change causes one redraw, however many changes came since
    // the last pass.
    const bool result = redraw;
    redraw = false;
    return result;
}

}  // namespace

const screen_callback_s screen_clean_callback = {
    "clean function", cleanCreate, nullptr, cleanHandler, maintenance_drawBackground, maintenance_drawLines,
};

void enter_cleanScreen(bool firstStep) {
    startWithFirstStep = firstStep;
    screens_toNextScreen(&screen_clean_callback);
}

uint8_t cleanFunction_currentStep() { return step; }

// Step 1 gives 0x7001 for the single model and 0x7002 for the duo; step 11 gives 0x7014 and
// 0x7015. The range test comes before the table access, so 0 and 12 are harmless and return 0.
uint16_t cleanFunction_stepImage(uint8_t n, bool duo) {
    if (n < 1 || n > CLEAN_STEPS) return 0;
    const T_CLEAN_STEP& s = cleanSteps[n - 1];
    return static_cast<uint16_t>(CLEAN_IMAGE_BASE + (duo ? s.duoImage : s.singleImage));
}
