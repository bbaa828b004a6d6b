// The update screen.
#include "screens/updateScreen.h"

#include <cstdio>
#include <cstring>

#include "bsp/rcc.h"
#include "bsp/sysTick.h"
#include "bsp/wdt.h"
#include "config/configFiles.h"
#include "config/modelFiles.h"
#include "config/mduSettings.h"
#include "config/price.h"
#include "drv/peripherals.h"
#include "drv/touchDriver.h"
#include "font/chr.h"
#include "font/font.h"
#include "main_application.h"
#include "media/mediaIds.h"
#include "media/resources.h"
#include "remote/remoteMessageHandler.h"
#include "remote/remoteService_boot.h"
#include "remote/remoteService_paramUpdate.h"
#include "romfs/romfs.h"
#include "screens/machineStateScreens.h"
#include "screens/menus.h"
#include "screens/popups.h"
#include "screens/screens.h"
#include "screens/softwareManagement.h"
#include "src/diagLog.h"
#include "src/exitHelper.h"
#include "src/mount.h"
#include "src/serviceMoments.h"
#include "src/sysinfo.h"
#include "src/translations.h"
#include "src/updater.h"
#include "views/viewImage.h"
#include "views/viewProgressCircle.h"
#include "views/viewText.h"

namespace {

// Runs the start of the machine as a state machine, one state per pass of the handler. Idle
// chooses between an update, a failure and the normal start; a finished update passes through busy
// and done to the loading of resources and configuration, after which the controller's application
// is started. The update itself is one long call made from inside the idle state, and its progress
// callback runs nested screen passes, so the handler is entered again before idle has returned.
// State lives at file level and survives a new creation of the screen, which the return from a
// model or variant choice relies on.
constexpr uint8_t FONT_SIZE = 24;
constexpr uint8_t SUCCESS_VOLUME = 80;
constexpr uint16_t SUCCESS_SOUND = 4;
// "Updating %s" as shown and logged, terminator included.
constexpr size_t CATEGORY_TEXT_SIZE = 30;
constexpr size_t NOTIFICATION_SIZE = 128;

// Indexed by the state value, so the order has to follow the state enumeration.
const char* const stateNames[UPDATE_NUMBER_OF_STATES] = {
    "IDLE", "SOFTWARE_UP_TO_DATE", "BUSY", "DONE", "START_APPLICATION", "FAILED", "FILE_CLEAN_UP",
};

// ---- Views -----------------------------------------------------------------------

const T_VIEW_STYLE textStyle = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x808080, FONT_SIZE};
const T_VIEW_STYLE failureStyle = {0x000000,
                                   0x000000,
                                   0x000000,
                                   UPDATE_FAILURE_COLOUR,
                                   UPDATE_FAILURE_COLOUR,
                                   UPDATE_FAILURE_COLOUR,
                                   FONT_SIZE};

constexpr uint16_t SHOWN = VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X;
// Keeps the centring flag, so a view is still centred once it is made visible.
constexpr uint16_t HIDDEN = VIEW_CENTER_X;

T_TEXT_VIEW titleText = {nullptr};
T_VIEW_DATA titleData = {0, 0, nullptr, SHOWN};
T_VIEW titleView = {viewTextInit, VIEW_CENTER_OF_CLIPPING - 1, UPDATE_TITLE_Y, &titleData, &textStyle, &titleText,
                    nullptr,      "title"};

T_TEXT_VIEW infoText = {nullptr};
T_VIEW_DATA infoData = {0, 0, nullptr, SHOWN};
T_VIEW infoView = {viewTextInit, VIEW_CENTER_OF_CLIPPING - 1, UPDATE_INFO_Y, &infoData, &textStyle, &infoText,
                   nullptr,      "version"};

T_PROGRESS_CIRCLE_VIEW circle = {0x40C0FF, 0xFFFFFF, MEDIA_INTERNAL_RING, MEDIA_INTERNAL_POINT, 165, 165};
T_VIEW_DATA circleData = {0, 0, nullptr, HIDDEN};
T_VIEW circleView = {viewProgressCircleInit, VIEW_CENTER_OF_CLIPPING - 1, UPDATE_CIRCLE_Y, &circleData, nullptr,
                     &circle,                nullptr,                     "progress"};

T_TEXT_VIEW categoryText = {nullptr};
T_VIEW_DATA categoryData = {0, 0, nullptr, SHOWN};
T_VIEW categoryView = {viewTextInit,  VIEW_CENTER_OF_CLIPPING - 1, UPDATE_CATEGORY_Y, &categoryData,
                       &textStyle,    &categoryText,               nullptr,           "category"};

T_IMAGE_VIEW successImage = {0, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA successData = {0, 0, nullptr, HIDDEN};
T_VIEW successView = {viewImageInit, VIEW_CENTER_OF_CLIPPING - 1, UPDATE_IMAGE_Y, &successData, nullptr,
                      &successImage, nullptr,                     "success"};

T_TEXT_VIEW failureText = {nullptr};
T_VIEW_DATA failureData = {0, 0, nullptr, HIDDEN};
T_VIEW failureView = {viewTextInit, VIEW_CENTER_OF_CLIPPING - 1, UPDATE_FAILURE_Y, &failureData, &failureStyle,
                      &failureText, nullptr,                     "failure"};

const T_VIEW* const updateViews[] = {&titleView,   &infoView,    &circleView, &categoryView,
                                     &successView, &failureView, nullptr};

// ---- State -----------------------------------------------------------------------

T_UPDATE_STATE state = UPDATE_STATE_IDLE;
// Passes a text to failed(), which shows it once and clears it. The pointer alone is kept, so the
// text has to outlive the function that sets it.
const char* pendingFailure = nullptr;  // literal texts only
// Low 16 bits of the millisecond ticker, matching the width of the time the handler receives.
uint16_t doneAt = 0;
// This and the percentage below start at values a first report is not expected to carry, so that
// report counts as a change.
uint16_t shownDone = 0xFFFF;
uint8_t shownPercentage = 0xFF;
int16_t circleTarget = 0;
// Written by the progress callback, while the array below holds what is on display; the handler
// compares the two to find a new category.
char notifiedCategory[CATEGORY_TEXT_SIZE] = "";
char shownCategory[CATEGORY_TEXT_SIZE] = "";
// A model or variant choice was opened: the configuration is loaded again
// once this screen is created anew (on the return from the choice).
bool choiceOpened = false;
// Lets failed(), which runs on each pass in its state, switch the logging just once.
bool logToSdSwitched = false;

void setState(uint8_t next) {
    // Guards both the cast and the lookup in the name table; an unknown value leaves the state as
    // it is.
    if (next >= UPDATE_NUMBER_OF_STATES) {
        return;
    }
    state = static_cast<T_UPDATE_STATE>(next);
    diag_logmsg(LOG_VIEWS | LOG_NOTICE, "Entering update state %s", stateNames[next]);
}

// Registered by idle() as the callback for a loaded configuration, because these values come from
// the settings. The languages are analysed first, as the check of the primary language needs their
// number; an index out of range keeps the current selection.
void applySettings() {
    tlf_analyzeAvailableLanguages();
    const uint8_t primary = mdu_getPrimaryLanguage();
    if (primary < tlf_getNumberOfLanguages()) {
        tlf_selectLanguage(primary);
    }
    audio_setVolume(getSystemVolume());
    price_setValuta(mdu_getCurrencySymbolSelect());
    dispense_init(static_cast<uint16_t>(mda.DispenseLedFadeInTime * 10),
                  static_cast<uint16_t>(mda.DispenseLedFadeOutTime * 10));
    remote_setOnParametersUpdated(menus_resetParameterResendNecessary);
}

// Resources, then the character sets and fonts when they loaded.
bool reloadResources() {
    // Character sets and fonts are touched only after the resources have loaded, so a failure
    // leaves them as they were.
    if (!res_loadResources()) {
        return false;
    }
    chr_init();
    font_loadBuiltInFonts();
    chr_loadStoredSets();
    return true;
}

void onConfigurationNotComplete() {
    diag_logmsg(LOG_SYSTEM | LOG_FATAL, "Loading resources failed!");
    // Writes straight into the view instead of using pendingFailure: failed() would replace the
    // whole text and lose the lines appended here.
    viewTextSetText(&failureView, "Missing resources:");
    // One line per missing bundle: ten categories at most.
    res_addMissingResources(&failureText.textBitmap, FONT_SIZE);
    viewTextAddLine(&failureView, "%s", "UPDATE AGAIN!");
    setState(UPDATE_STATE_FAILED);
}

void showOutOfMemory() {
    popup_showNotification("OUT OF MEMORY", tlf_translateId("3.4.1"), "%s",
                           "ENTER PINCODE TO ENTER FILE CLEANUP");
}

// After the start of the controller's application: which defaults or
// languages are missing.
void notifyAfterLoad(bool usedVariantDefaults) {
    // At most one notice is shown, and the one about variant defaults goes before missing
    // translations.
    if (usedVariantDefaults) {
        // The translated text comes from a medium: formatted only through
        // the checked formatter.
        char message[NOTIFICATION_SIZE];
        tlf_format(tlf_indexFromString("2.8.1.6.1"), message, sizeof message, mdu_getVariantLetter());
        popup_showNotification(nullptr, "OK", "%s", message);
    } else if (tlf_getNumberOfLanguages() == 0) {
        popup_showNotification("Translations missing!^Using the default language.", "OK", "%s", "");
    }
}

void runUpdate() {
    viewTextSetText(&titleView, "UPDATING RESOURCES OF V2.6.2");
    viewSetProgressCircleVisible(&circleView, true);
    // Has to be set before the update starts. The nested passes then run busy(); in the idle state
    // they would start a second update.
    setState(UPDATE_STATE_BUSY);
    // The notifier runs passes of the screen task, which take the
    // semaphore themselves; the drawing thread paints meanwhile.
    sem_post(&screenSem);
    const T_UPDATE_RESULT result = updater_start(notifyNextUpdateStep, "standard");
    // Taken back because the pass that called idle() still has to release it when it ends.
    sem_wait(&screenSem);
    switch (result) {
        // Nothing to set here: busy() recognises the end of the update and moves the state on,
        // possibly already in a nested pass.
        case UPDATE_NO_ERROR:
            break;
        case UPDATE_OUT_OF_MEMORY:
            (void)reloadResources();
            showOutOfMemory();
            setState(UPDATE_STATE_FILE_CLEAN_UP);
            break;
        default: {
            // Used for each error that has no text of its own below.
            const char* text = "UPDATE FAILED!";
            if (result == UPDATE_UNSUITABLE_SW) {
                text = "NEW SOFTWARE UNSUITABLE!";
            } else if (result == UPDATE_ERASE_FAILED) {
                text = "ERASE FAILED!";
            } else if (result == UPDATE_MAINPRINT_FLASH_FAILED) {
                text = "MAINPRINT UPDATE FAILED!";
            }
            pendingFailure = text;
            diag_logmsg(LOG_SYSTEM | LOG_FATAL, "%s", text);
            viewSetVisible(&failureView, true);
            setState(UPDATE_STATE_FAILED);
            break;
        }
    }
}

bool idle() {
    // a.
    viewTextSetTextFormatted(&infoView, VIEW_TEXT_MAX_FORMATTED, "Application version %s", SYS_UI_VERSION + 1);
    // Registered before any state that loads the configuration can run, so the first load already
    // applies the settings.
    config_setAfterConfigLoaded(applySettings);
    // The normal outcome, set first; the checks below replace it when one of them applies.
    setState(UPDATE_STATE_SOFTWARE_UP_TO_DATE);
    // The order matters. A touch failure outranks the rest, a mounted medium starts an update
    // unless the watchdog caused the reset, and an incomplete earlier update is looked at only
    // when no new one is started.
    if (!touch_drv_initialised()) {
        // b.
        pendingFailure = "I2C ERROR!";
        setState(UPDATE_STATE_FAILED);
    } else if (mnt_isExternalMediumMounted() && !rcc_resetDueToWatchdog()) {
        // c.
        runUpdate();
    } else if (updater_lastUpdateIncomplete()) {
        // d.
        diag_logmsg(LOG_SYSTEM | LOG_FATAL, "Previous update incomplete!");
        // Stays on display because pendingFailure is still null, so failed() leaves the text
        // alone.
        viewTextSetText(&failureView, "Previous update incomplete!^UPDATE AGAIN");
        state = UPDATE_STATE_FAILED;
    }
    return true;
}

bool busy() {
    // Both conditions are needed: the updater may be finished while the circle is still short of
    // its end, and success is announced only when the circle is full.
    if (!updater_isDone() || viewGetProgressCircleDegrees() < PROGRESS_FULL_CIRCLE) {
        return false;
    }
    // The update may have changed the resources, so they are loaded before success is shown; a
    // missing one turns the result into a failure.
    if (!res_loadResources()) {
        onConfigurationNotComplete();
        return true;
    }
    successImage.resourceIndex = UPDATE_SUCCESS_IMAGE;
    viewImageSetVisible(&successView, true);
    // A fixed volume for the success sound; applySettings() sets the configured one after the
    // configuration has loaded.
    audio_setVolume(SUCCESS_VOLUME);
    audio_play(SUCCESS_SOUND);
    doneAt = static_cast<uint16_t>(msTicker.load());
    setState(UPDATE_STATE_DONE);
    srv_setLastUpdateMoment();
    return true;
}

bool softwareUpToDate() {
    // While a choice is open the state stays here and does nothing. Creating this screen again
    // clears the flag, and loading is tried once more.
    if (choiceOpened) {
        return false;
    }
    if (!reloadResources()) {
        onConfigurationNotComplete();
        return true;
    }
    bool usedVariantDefaults = false;
    if (config_loadUserConfig(&usedVariantDefaults)) {
        remote_startApplication();
        // Started after the update and the loading, so these long steps are not timed by this
        // start.
        wdt_start();
        setState(UPDATE_STATE_START_APPLICATION);
        notifyAfterLoad(usedVariantDefaults);
        return true;
    }
    choiceOpened = true;
    // Complete model files mean that just the variant is missing. Otherwise the model has to be
    // chosen, and without any model there is nothing to choose, which ends in the failure state.
    if (config_modelFilesComplete(mdu_getModelName())) {
        enterVariantSelectionScreen();
    } else if (!enterModelSelectionScreen()) {
        viewSetVisible(&categoryView, false);
        pendingFailure = "No model files found!^UPDATE AGAIN!";
        setState(UPDATE_STATE_FAILED);
    }
    return true;
}

bool startApplication() {
    // The stored moments are read back before a new unexpected reset is recorded.
    srv_reloadMoments(SRV_MOMENT_RINSE);
    srv_reloadMoments(SRV_MOMENT_CLEAN);
    srv_reloadMoments(SRV_MOMENT_UNEXPECTED_RESET);
    if (rcc_resetDueToWatchdog()) {
        srv_storeMoment(SRV_MOMENT_UNEXPECTED_RESET);
    }
    remote_enterScreenAllowed();
    enter_startupScreen();
    return false;
}

bool fileCleanUp() {
    // While the file system is full the PIN entry is requested on each pass; once there is room
    // again, the program exits. No value is returned after sys_exit, so that call must not come
    // back.
    if (rfs_countFiles() >= RFS_MAX_FILES) {
        enterPinForFileCleanupScreen();
        return false;
    }
    sys_exit(0);
}

bool failed() {
    bool redraw = false;
    // Consumed once, so a frame is asked for only when the text is new.
    if (pendingFailure != nullptr) {
        viewTextSetText(&failureView, pendingFailure);
        pendingFailure = nullptr;
        redraw = true;
    }
    if (!logToSdSwitched) {
        logToSdSwitched = true;
        mdu_setLogToSD(true);
    }
    return redraw;
}

const T_VIEW* const* updateCreate(const screen_callback_s*, uint16_t*) {
    // Fonts and the hidden circle are set up on the first creation only; when the screen is built
    // again later, the state has moved on and the views keep their content.
    if (state == UPDATE_STATE_IDLE) {
        chr_init();
        font_loadBuiltInFonts();
        viewSetProgressCircleVisible(&circleView, false);
    }
    choiceOpened = false;
    return updateViews;
}

bool updateHandler(uint16_t ms, int32_t*) {
    bool redraw = false;
    // The state is read once, so a change made by one of these functions takes effect in the next
    // pass.
    switch (state) {
        case UPDATE_STATE_IDLE:
            redraw = idle();
            break;
        case UPDATE_STATE_BUSY:
            redraw = busy();
            break;
        case UPDATE_STATE_SOFTWARE_UP_TO_DATE:
            redraw = softwareUpToDate();
            break;
        case UPDATE_STATE_DONE:
            // Subtracting in 16 bits survives a wrap of the ticker: with doneAt 65000 and ms 500
            // the result is 1036, the time that really passed.
            if (static_cast<uint16_t>(ms - doneAt) > UPDATE_DONE_SHOW_MS) {
                setState(UPDATE_STATE_SOFTWARE_UP_TO_DATE);
            }
            break;
        case UPDATE_STATE_START_APPLICATION:
            redraw = startApplication();
            break;
        case UPDATE_STATE_FILE_CLEAN_UP:
            redraw = fileCleanUp();
            break;
        case UPDATE_STATE_FAILED:
            redraw = failed();
            break;
    }
    if (std::strcmp(notifiedCategory, shownCategory) != 0) {
        // Both arrays have the same size, so the copy includes the terminator.
        std::memcpy(shownCategory, notifiedCategory, sizeof shownCategory);
        char text[CATEGORY_TEXT_SIZE + 16];
        std::snprintf(text, sizeof text, "Updating %s", shownCategory);
        // Cuts the line to 29 characters. "Updating " takes 9 of them, which leaves 20 for the
        // category, although up to 29 were stored.
        text[CATEGORY_TEXT_SIZE - 1] = '\0';
        viewTextSetText(&categoryView, text);
        diag_logmsg(LOG_VIEWS | LOG_NOTICE, "%s", text);
        redraw = true;
    }
    return redraw;
}

void updateDraw() { draw_fillScreen(0x000000); }

}  // namespace

const screen_callback_s screen_update_callback = {
    "update screen", updateCreate, nullptr, updateHandler, updateDraw, nullptr,
};

// Called by the updater during its work. Each call ends with one pass of the screen task, which
// keeps the display alive while the update blocks the outer pass; for that the semaphore must be
// free, as runUpdate() arranges.
void notifyNextUpdateStep(uint16_t stepsDone, uint16_t totalSteps, uint8_t percentage, const char* category) {
    // No steps means there is nothing to install, so success image and sound are skipped and
    // loading follows directly.
    if (totalSteps == 0) {
        diag_logmsg(LOG_VIEWS | LOG_NOTICE, "Not updating");
        setState(UPDATE_STATE_SOFTWARE_UP_TO_DATE);
    } else if (stepsDone != shownDone || percentage != shownPercentage) {
        // Logged per step and not per percentage, which would repeat the same step many times.
        if (stepsDone != shownDone) {
            diag_logmsg(LOG_VIEWS | LOG_NOTICE, "Showing update step %d done of %d", stepsDone, totalSteps);
        }
        // Each step gets an equal slice, with one slice more than there are steps. For 3 steps, 1
        // done and 50 percent: slices of 90 degrees, a = 90, b = 180, target 90 + 45 = 135. The
        // circle closes at 3 done and 100 percent: 270 + 90 = 360.
        const uint32_t steps = static_cast<uint32_t>(totalSteps) + 1;
        const uint32_t a = static_cast<uint32_t>(stepsDone) * 360 / steps;
        const uint32_t b = (static_cast<uint32_t>(stepsDone) + 1) * 360 / steps;
        // Taken as a difference of two rounded angles, so neighbouring slices meet without a gap
        // even when 360 does not divide evenly.
        const uint16_t span = static_cast<uint16_t>(b - a);
        circleTarget = static_cast<int16_t>(a + percentage * static_cast<uint32_t>(span) / 100);
        viewSetProgressCircleDegrees(circleTarget);
        shownDone = stepsDone;
        shownPercentage = percentage;
    }
    if (category != nullptr) {
        // Copied, and shortened if necessary, so the caller's text need not stay valid. A null
        // category keeps the previous one.
        std::snprintf(notifiedCategory, sizeof notifiedCategory, "%s", category);
    }
    (void)screens_task();
}

T_UPDATE_STATE updateScreen_state() { return state; }
int16_t updateScreen_circleTarget() { return circleTarget; }
