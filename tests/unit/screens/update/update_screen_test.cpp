// The update screen's state machine, from its first pass to the start-up
// screen or a failure, on a copy of the sample flash image. The updater and
// the medium are fakes; the drawing thread is played by the test between
// passes.
#include "viewTestSupport.h"

#include "bsp/rcc.h"
#include "bsp/wdt.h"
#include "config/mduSettings.h"
#include "config/modelFiles.h"
#include "drv/flashImage.h"
#include "main_application.h"
#include "remote/remoteService_boot.h"
#include "romfs/romfs.h"
#include "screens/machineStateScreens.h"
#include "screens/popups.h"
#include "screens/screens.h"
#include "screens/updateScreen.h"
#include "src/diagLog.h"
#include "src/mount.h"
#include "src/paths.h"
#include "src/serviceMoments.h"
#include "src/translations.h"
#include "src/updater.h"
#include "support/temp_root.h"
#include "views/viewProgressCircle.h"

#include <gtest/gtest.h>

#include <semaphore.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace view_test;

namespace {

GtkWidget* const fakeWidget = reinterpret_cast<GtkWidget*>(0x1000);
cairo_surface_t* glass = nullptr;
cairo_t* glassContext = nullptr;

void noScheduler() {}
void noQueueDraw(GtkWidget*) {}

// One draw callback, as the GTK thread runs it.
void drawCallback() {
    draw_callback(fakeWidget, glassContext, nullptr);
    app_queueDrawOnGtkThread();
}

bool screenSemFree() {
    if (sem_trywait(&screenSem) != 0) return false;
    sem_post(&screenSem);
    return true;
}

// ---- The fake updater --------------------------------------------------------

struct Step {
    uint16_t done, total;
    uint8_t percentage;
    const char* category;
};

struct FakeUpdate {
    std::vector<Step> steps;
    T_UPDATE_RESULT result = UPDATE_NO_ERROR;
    bool doneAfter = false;  // updater_isDone once the steps are through
    int calls = 0;
    std::string folder;
    std::vector<std::string> faults;
};
FakeUpdate fake;

T_UPDATE_RESULT fakeStart(FP_STEP_NOTIFIER notifier, const char* folder) {
    fake.calls++;
    fake.folder = folder != nullptr ? folder : "";
    if (!screenSemFree()) fake.faults.push_back("screenSem held while updating");
    for (const Step& s : fake.steps) {
        drawCallback();  // the frame of the last pass is painted meanwhile
        Tick(40);
        const uint32_t before = updater_testDoneQueries();
        const bool busyBefore = updateScreen_state() == UPDATE_STATE_BUSY;
        notifier(s.done, s.total, s.percentage, s.category);
        // A pass of the busy screen asks whether the update is done; with
        // nothing to update the pass already takes the next step.
        const bool passed = s.total != 0 ? updater_testDoneQueries() == before + 1
                                         : updateScreen_state() == UPDATE_STATE_START_APPLICATION;
        if (busyBefore && !passed) {
            fake.faults.push_back("no screen pass in notifier call " + std::to_string(s.done));
        }
        if (!screenSemFree()) fake.faults.push_back("screenSem held after a notifier call");
    }
    if (fake.doneAfter) updater_testSetDone(true);
    return fake.result;
}

// ---- Fixture -----------------------------------------------------------------

struct Scenario {
    const char* name;
    bool medium = false;
    bool attempt = true;  // a start attempt was given (no watchdog reset)
    bool touchInitialised = true;
    bool incomplete = false;
    std::vector<std::string> drop;  // RomFS files (or patterns) removed first
    FakeUpdate update;
    // Expected.
    std::vector<std::string> states;  // "Entering update state" names in order
    T_UPDATE_STATE finalState = UPDATE_STATE_START_APPLICATION;
    bool updaterCalled = false;
    const char* failure = nullptr;   // a line that must be logged fatal
    const char* notFatal = nullptr;  // a line that must be logged, not fatal
    const char* logged = nullptr;    // a further line that must be logged
    bool started = false;            // controller start, watchdog, start-up screen
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class UpdateScreen : public ::testing::Test {
protected:
    HeadlessFrame frame{0xFF000000};
    tavro_test::TempRoot root;

    void SetUp() override {
        sem_init(&screenSem, 0, 1);
        app_setRedrawScheduler(noScheduler);
        app_setQueueDraw(noQueueDraw);
        app_createSurfaces();
        glass = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 1024);
        glassContext = cairo_create(glass);
        SetTicker(1000);
        ASSERT_TRUE(paths_setRoot(root.path().c_str()));
        root.makeDirs("home/tavro/QMT/data");
        std::ifstream in(std::string(TAVRO_SAMPLE_DIR) + "/QMT.rom", std::ios::binary);
        ASSERT_TRUE(in) << "build the sample-image target first";
        std::ofstream out(root.file("home/tavro/QMT/data/QMT.rom"), std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        out.close();
        bool created = false;
        ASSERT_TRUE(ext_flash_init(&created));
        rfs_initFileSystem();
        srv_testReset();
        updater_testSetStart(fakeStart);
        fake = FakeUpdate();
    }
    void TearDown() override {
        cairo_destroy(glassContext);
        cairo_surface_destroy(glass);
    }

    void drop(const std::string& pattern) {
        ASSERT_TRUE(rfs_deleteFileByName(pattern.c_str())) << pattern;
        while (!rfs_readyForUse()) {
        }
    }

    void prepare(const Scenario& s) {
        for (const std::string& d : s.drop) drop(d);
        mnt_testSetMounted(s.medium);
        if (s.attempt) {
            rcc_setResetBySoftware();
        } else {
            rcc_setResetDueToWatchdog();
        }
        if (s.touchInitialised) touch_drv_init();
        updater_testSetLastUpdateIncomplete(s.incomplete);
        fake = s.update;
        ClearLog();
        screens_init(&screen_update_callback);
    }

    // Passes of the screen task, each after the frame of the last one was
    // painted, until the predicate holds.
    bool runUntil(const std::function<bool()>& done, int passes = 2000, uint16_t msPerPass = 40) {
        for (int i = 0; i < passes; i++) {
            if (done()) return true;
            drawCallback();
            (void)screens_task();
            Tick(msPerPass);
        }
        return done();
    }
    bool leftUpdateScreen() { return screens_activeScreen() != &screen_update_callback; }

    std::vector<std::string> stateLines() {
        std::vector<std::string> out;
        const std::string prefix = "Entering update state ";
        for (const LogLine& l : viewLog()) {
            if (l.text.rfind(prefix, 0) == 0) {
                EXPECT_EQ(l.moduleAndType, LOG_VIEWS | LOG_NOTICE) << l.text;
                out.push_back(l.text.substr(prefix.size()));
            }
        }
        return out;
    }
};

std::vector<Scenario> scenarios() {
    std::vector<Scenario> list;
    const std::vector<std::string> upToDate = {"SOFTWARE_UP_TO_DATE", "START_APPLICATION"};
    {
        Scenario s{"no medium"};
        s.states = upToDate;
        s.started = true;
        list.push_back(s);
    }
    {
        Scenario s{"medium after a watchdog reset"};
        s.medium = true;
        s.attempt = false;
        s.states = upToDate;
        s.started = true;
        list.push_back(s);
    }
    {
        Scenario s{"medium with nothing to update"};
        s.medium = true;
        s.update.steps = {{0, 0, 0, nullptr}};
        s.updaterCalled = true;
        s.states = {"SOFTWARE_UP_TO_DATE", "BUSY", "SOFTWARE_UP_TO_DATE", "START_APPLICATION"};
        s.logged = "Not updating";
        s.started = true;
        list.push_back(s);
    }
    {
        Scenario s{"medium with an update"};
        s.medium = true;
        s.update.steps = {{0, 3, 0, nullptr},          {1, 3, 100, nullptr},        {1, 3, 0, "model files"},
                          {1, 3, 50, "model files"},   {2, 3, 100, "model files"},  {2, 3, 100, "media files"},
                          {3, 3, 100, "media files"}};
        s.update.doneAfter = true;
        s.updaterCalled = true;
        s.states = {"SOFTWARE_UP_TO_DATE", "BUSY", "DONE", "SOFTWARE_UP_TO_DATE", "START_APPLICATION"};
        s.logged = "Updating media files";
        s.started = true;
        list.push_back(s);
    }
    const std::pair<T_UPDATE_RESULT, const char*> failures[] = {
        {UPDATE_UNSUITABLE_SW, "NEW SOFTWARE UNSUITABLE!"},
        {UPDATE_ERASE_FAILED, "ERASE FAILED!"},
        {UPDATE_FAILED, "UPDATE FAILED!"},
        {UPDATE_MAINPRINT_FLASH_FAILED, "MAINPRINT UPDATE FAILED!"},
    };
    for (const auto& [result, text] : failures) {
        Scenario s{text};
        s.medium = true;
        s.update.steps = {{0, 4, 0, nullptr}, {1, 4, 100, "mainprint firmware"}};
        s.update.result = result;
        s.updaterCalled = true;
        s.states = {"SOFTWARE_UP_TO_DATE", "BUSY", "FAILED"};
        s.finalState = UPDATE_STATE_FAILED;
        s.failure = text;
        list.push_back(s);
    }
    {
        Scenario s{"previous update incomplete"};
        s.incomplete = true;
        s.states = {"SOFTWARE_UP_TO_DATE"};  // FAILED without its line
        s.finalState = UPDATE_STATE_FAILED;
        s.failure = "Previous update incomplete!";
        list.push_back(s);
    }
    {
        Scenario s{"touch driver not initialised"};
        s.touchInitialised = false;
        s.medium = true;  // nothing is installed either
        s.states = {"SOFTWARE_UP_TO_DATE", "FAILED"};
        s.finalState = UPDATE_STATE_FAILED;
        s.notFatal = "I2C ERROR!";
        list.push_back(s);
    }
    {
        Scenario s{"a missing bundle"};
        s.drop = {"flag_resources_p.bin"};
        s.states = {"SOFTWARE_UP_TO_DATE", "FAILED"};
        s.finalState = UPDATE_STATE_FAILED;
        s.failure = "Loading resources failed!";
        list.push_back(s);
    }
    {
        Scenario s{"configuration not loaded, model files complete"};
        s.drop = {"user.mvu", "user.rcu"};
        s.states = {"SOFTWARE_UP_TO_DATE"};
        s.finalState = UPDATE_STATE_SOFTWARE_UP_TO_DATE;
        s.logged = "enterVariantSelectionScreen: variant choice not available";
        list.push_back(s);
    }
    {
        Scenario s{"configuration not loaded, model files incomplete"};
        s.drop = {"user.mvu", "user.rcu", "*.mdm"};
        s.states = {"SOFTWARE_UP_TO_DATE"};
        s.finalState = UPDATE_STATE_SOFTWARE_UP_TO_DATE;
        s.logged = "enterModelSelectionScreen: 2 models, model choice not available";
        list.push_back(s);
    }
    {
        Scenario s{"no model"};
        s.drop = {"user.mvu", "user.rcu", "*.mdd"};
        s.states = {"SOFTWARE_UP_TO_DATE", "FAILED"};
        s.finalState = UPDATE_STATE_FAILED;
        s.logged = "enterModelSelectionScreen: 0 models, model choice not available";
        list.push_back(s);
    }
    return list;
}

class UpdateScreenScenario : public UpdateScreen, public ::testing::WithParamInterface<Scenario> {};

TEST_P(UpdateScreenScenario, RunsFromTheFirstPassToItsEnd) {
    const Scenario& s = GetParam();
    prepare(s);
    // Up to the start-up screen, or a few seconds in a final state.
    const uint16_t start = Now();
    int doneFrom = -1, doneUntil = -1;
    bool imageShown = false;
    runUntil([&] {
        const bool inDone = updateScreen_state() == UPDATE_STATE_DONE;
        if (inDone && doneFrom < 0) doneFrom = static_cast<uint16_t>(Now() - start);
        if (!inDone && doneFrom >= 0 && doneUntil < 0) doneUntil = static_cast<uint16_t>(Now() - start);
        if (inDone) {
            for (const T_VIEW* const* v = screens_activeViews(); v != nullptr && *v != nullptr; v++) {
                imageShown = imageShown || (std::string((*v)->name) == "success" &&
                                            ((*v)->viewData->properties & VIEW_VISIBLE) != 0 && (*v)->viewData->height > 0);
            }
        }
        return leftUpdateScreen() || (updateScreen_state() == s.finalState && s.finalState != UPDATE_STATE_START_APPLICATION &&
                                      static_cast<uint16_t>(Now() - start) > 4000);
    });
    EXPECT_EQ(stateLines(), s.states);
    EXPECT_EQ(updateScreen_state(), s.finalState);
    // After an update the success image stays a little over 2600 ms.
    const bool updated = std::find(s.states.begin(), s.states.end(), "DONE") != s.states.end();
    EXPECT_EQ(srv_testLastUpdateMomentRequested(), updated);
    if (updated) {
        EXPECT_TRUE(imageShown);
        EXPECT_GT(doneUntil - doneFrom, 2600);
        EXPECT_LE(doneUntil - doneFrom, 2600 + 80);
        // The category line only when the category changes.
        EXPECT_EQ(CountLogged("Updating model files", LOG_VIEWS | LOG_NOTICE), 1);
    }
    EXPECT_EQ(fake.calls, s.updaterCalled ? 1 : 0);
    if (s.updaterCalled) {
        EXPECT_EQ(fake.folder, "standard");
    }
    EXPECT_EQ(fake.faults, std::vector<std::string>());
    if (s.failure != nullptr) {
        EXPECT_TRUE(Logged(s.failure, LOG_SYSTEM | LOG_FATAL)) << LogText();
    }
    if (s.notFatal != nullptr) {
        EXPECT_FALSE(Logged(s.notFatal, LOG_SYSTEM | LOG_FATAL));
        EXPECT_EQ(CountLogged("Loading resources failed!"), 0);
    }
    if (s.logged != nullptr) {
        EXPECT_TRUE(Logged(s.logged)) << LogText();
    }

    // The controller's application, the watchdog and the start-up screen
    // come together, only on the way to the start-up screen.
    EXPECT_EQ(remote_getFlashDecision() == REMOTE_FLASH_START_APP, s.started);
    EXPECT_EQ(wdt_isEnabled(), s.started);
    EXPECT_EQ(screens_activeScreen() == &screen_startup_callback, s.started);
    for (uint8_t kind : {SRV_MOMENT_RINSE, SRV_MOMENT_CLEAN, SRV_MOMENT_UNEXPECTED_RESET}) {
        EXPECT_EQ(srv_testReloadCount(kind), s.started ? 1 : 0) << int(kind);
    }
    EXPECT_EQ(srv_testStoreCount(SRV_MOMENT_UNEXPECTED_RESET), s.started && !s.attempt ? 1 : 0);
    // A failure switches logging to the medium on.
    EXPECT_EQ(mdu.LogToSD != 0, s.finalState == UPDATE_STATE_FAILED);
}

INSTANTIATE_TEST_SUITE_P(Table, UpdateScreenScenario, ::testing::ValuesIn(scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             std::string n;
                             for (const char* c = info.param.name; *c != 0; c++) {
                                 n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return n;
                         });

// 3 steps: step 1 at 50 % lies halfway between 90 and 180 degrees; the
// step line comes once per step; total 0 means nothing is updated.
TEST_F(UpdateScreen, NotifierMapsStepsToTheCircle) {
    touch_drv_init();
    screens_init(&screen_update_callback);
    ClearLog();
    notifyNextUpdateStep(1, 3, 50, nullptr);
    EXPECT_EQ(updateScreen_circleTarget(), 135);
    notifyNextUpdateStep(1, 3, 100, "model files");
    EXPECT_EQ(updateScreen_circleTarget(), 180);
    notifyNextUpdateStep(3, 3, 100, nullptr);
    EXPECT_EQ(updateScreen_circleTarget(), 360);
    EXPECT_EQ(CountLogged("Showing update step 1 done of 3"), 1);
    EXPECT_EQ(CountLogged("Showing update step 3 done of 3"), 1);
    // Steps 0 .. 6 of 6: the circle's share of a step is cut to whole degrees.
    notifyNextUpdateStep(2, 6, 33, nullptr);
    EXPECT_EQ(updateScreen_circleTarget(), 102 + 33 * 52 / 100);
    EXPECT_FALSE(Logged("Not updating"));
    notifyNextUpdateStep(0, 0, 0, nullptr);
    EXPECT_TRUE(Logged("Not updating", LOG_VIEWS | LOG_NOTICE));
    EXPECT_EQ(updateScreen_state(), UPDATE_STATE_SOFTWARE_UP_TO_DATE);
    EXPECT_EQ(updateScreen_circleTarget(), 102 + 33 * 52 / 100);
}

// A bundle missing: the failure text lists it in red below the category.
TEST_F(UpdateScreen, MissingBundleIsShownInRed) {
    Scenario s{"missing bundle"};
    s.drop = {"flag_resources_p.bin"};
    prepare(s);
    ASSERT_TRUE(runUntil([] { return updateScreen_state() == UPDATE_STATE_FAILED; }));
    runUntil([] { return false; }, 5);
    const T_VIEW* failure = nullptr;
    for (const T_VIEW* const* v = screens_activeViews(); *v != nullptr; v++) {
        if (std::string((*v)->name) == "failure") failure = *v;
    }
    ASSERT_NE(failure, nullptr);
    EXPECT_NE(failure->viewData->properties & VIEW_VISIBLE, 0);
    // "Missing resources:", the bundle, "UPDATE AGAIN!": three lines.
    EXPECT_GE(failure->viewData->height, 3 * 24);
    cairo_surface_flush(glass);
    const uint8_t* d = cairo_image_surface_get_data(glass);
    const int stride = cairo_image_surface_get_stride(glass);
    int red = 0;
    for (int y = UPDATE_FAILURE_Y; y < UPDATE_FAILURE_Y + 100; y++) {
        for (int x = 0; x < 600; x++) {
            const uint32_t p = *reinterpret_cast<const uint32_t*>(d + y * stride + x * 4);
            red += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
        }
    }
    EXPECT_GT(red, 100);
    EXPECT_FALSE(wdt_isEnabled());
}

// The variant defaults were used: the notification comes after the
// controller start, its text formatted through the translations.
TEST_F(UpdateScreen, VariantDefaultsAreNotifiedAfterTheStart) {
    Scenario s{"variant defaults"};
    s.drop = {"user.rcu"};
    prepare(s);
    ASSERT_TRUE(runUntil([] { return popups_requestCount() > 0; })) << LogText();
    EXPECT_EQ(updateScreen_state(), UPDATE_STATE_START_APPLICATION);
    EXPECT_TRUE(wdt_isEnabled());
    EXPECT_EQ(std::string(popups_lastMessage()), std::string("DEFAULT OF VARIANT ") + mdu_getVariantLetter() + " LOADED");
}

// The sample image carries no translations: after the controller start the
// notification says so, once, with no message.
TEST_F(UpdateScreen, MissingTranslationsAreNotifiedOnceAfterTheStart) {
    Scenario s{"no translations"};
    s.drop = {"translations"};
    prepare(s);
    ASSERT_TRUE(runUntil([this] { return leftUpdateScreen(); })) << LogText();
    ASSERT_EQ(tlf_getNumberOfLanguages(), 0);
    EXPECT_EQ(popups_requestCount(), 1u);
    EXPECT_EQ(std::string(popups_lastTitle()), "Translations missing!^Using the default language.");
    EXPECT_EQ(std::string(popups_lastMessage()), "");
    EXPECT_TRUE(wdt_isEnabled());
}

// No model at all: the category text goes, the failure text says so in two
// lines, nothing is started.
TEST_F(UpdateScreen, NoModelHidesTheCategoryAndAsksForAnUpdate) {
    Scenario s{"no model"};
    s.drop = {"user.mvu", "user.rcu", "*.mdd"};
    prepare(s);
    ASSERT_TRUE(runUntil([] { return updateScreen_state() == UPDATE_STATE_FAILED; }));
    runUntil([] { return false; }, 3);
    const T_VIEW* failure = nullptr;
    const T_VIEW* category = nullptr;
    for (const T_VIEW* const* v = screens_activeViews(); *v != nullptr; v++) {
        if (std::string((*v)->name) == "failure") failure = *v;
        if (std::string((*v)->name) == "category") category = *v;
    }
    ASSERT_NE(failure, nullptr);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->viewData->properties & VIEW_VISIBLE, 0);
    EXPECT_NE(failure->viewData->properties & VIEW_VISIBLE, 0);
    EXPECT_GE(failure->viewData->height, 2 * 24);
    EXPECT_FALSE(wdt_isEnabled());
    EXPECT_EQ(remote_getFlashDecision() == REMOTE_FLASH_START_APP, false);
}

// Out of memory after the update: the notification, then, with room in
// the ROM file system, the end of the program with status 0 (log flushed).
TEST_F(UpdateScreen, OutOfMemoryEndsWithStatusZeroOnceThereIsRoom) {
    Scenario s{"out of memory"};
    s.medium = true;
    s.update.steps = {{0, 3, 0, nullptr}, {3, 3, 100, "media files"}};
    s.update.doneAfter = true;
    s.update.result = UPDATE_OUT_OF_MEMORY;
    EXPECT_EXIT(
        {
            prepare(s);
            runUntil([] { return updateScreen_state() == UPDATE_STATE_FILE_CLEAN_UP; }, 200);
            if (popups_requestCount() != 1 || std::string(popups_lastTitle()) != "OUT OF MEMORY") _exit(4);
            if (std::string(popups_lastMessage()) != "ENTER PINCODE TO ENTER FILE CLEANUP") _exit(5);
            std::fprintf(stderr, "notified\n");
            runUntil([] { return false; }, 5);
            _exit(3);
        },
        ::testing::ExitedWithCode(0), "notified");
}

// A full ROM file system asks for the clean-up PIN on every pass; once a
// file is gone the next pass ends the program with status 0.
TEST_F(UpdateScreen, FullRomFsAsksForTheCleanUpPinUntilAFileIsFreed) {
    Scenario s{"full"};
    s.medium = true;
    s.update.steps = {{0, 3, 0, nullptr}, {3, 3, 100, "media files"}};
    s.update.doneAfter = true;
    s.update.result = UPDATE_OUT_OF_MEMORY;
    static const uint8_t byte = 0x55;
    for (int i = 0; rfs_countFiles() < RFS_MAX_FILES; i++) {
        const std::string name = "filler" + std::to_string(i);
        ASSERT_TRUE(rfs_storeFile(name.c_str(), &byte, 1, 0, true)) << name;
        while (!rfs_readyForUse()) {
        }
    }
    EXPECT_EXIT(
        {
            prepare(s);
            runUntil([] { return updateScreen_state() == UPDATE_STATE_FILE_CLEAN_UP; }, 200);
            runUntil([] { return false; }, 50);
            if (CountLogged("enterPinForFileCleanupScreen: file clean-up not available") != 1) _exit(4);
            if (updateScreen_state() != UPDATE_STATE_FILE_CLEAN_UP) _exit(5);
            std::fprintf(stderr, "file freed\n");
            drop("filler0");
            runUntil([] { return false; }, 1);
            _exit(3);
        },
        ::testing::ExitedWithCode(0), "file freed");
}

}  // namespace
