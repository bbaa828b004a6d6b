// The cleaning screens, created and run through their screen records with
// the rinse programme, the service moments and the ingredient counter reset
// set by the tests.
#include "viewTestSupport.h"

#include "config/configRecords.h"
#include "config/mduSettings.h"
#include "config/modelFiles.h"
#include "config/userSettings.h"
#include "remote/remoteFunction_rinse.h"
#include "remote/remoteService_counters.h"
#include "remote/remoteService_ready.h"
#include "screens/advancedUser.h"
#include "screens/cleanScreens.h"
#include "screens/machineStateScreens.h"
#include "screens/maintenanceScreenCommon.h"
#include "screens/popups.h"
#include "screens/recipeScreen.h"
#include "src/diagLog.h"
#include "src/serviceMoments.h"
#include "src/translations.h"
#include "views/viewCanister.h"
#include "views/viewImage.h"
#include "views/viewRectButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace view_test;

namespace {

// Previous screen handed to onCreate by default. Its callbacks are null, so the tests compare its
// address with the pending screen and do not create or run it.
const screen_callback_s otherScreen = {"other screen", nullptr, nullptr, nullptr, nullptr, nullptr};

// Expected texts go through the translation table by id, so a check does not depend on the wording
// or on the active language.
std::string text(const char* id) { return tlf_translate(tlf_indexFromString(id)); }

// Shared fixture. The usual order is an enter_ function, which requests the screen, then Create,
// which builds it, then Press or Pass, and last a look at Pending or at the shared maintenance
// views.
struct CleanScreens : ::testing::Test {
    HeadlessFrame frame{0xFF000000};
    // Record last given to Create. Null until then, so Pass and Return need an earlier Create.
    const screen_callback_s* screen = nullptr;
    // List of view pointers closed by a null pointer. It comes from the screen's onCreate and is
    // replaced at each Create.
    const T_VIEW* const* views = nullptr;

    void SetUp() override {
        SetTicker(1000);
        // A failure value other than FAIL_NONE sends these screens to the error screen, so a value
        // left by an earlier test would upset the next one.
        remote_statusRecord()->failureValue = FAIL_NONE;
        remote_statusRecord()->failureFlags = 0;
        // Sets the limit that the time-out tests straddle: an idle time of 60000 ms stays, 60001
        // ms leaves.
        mda.PinCodeValidTime = 1;  // 60 s
        // Goes with the 30000 and 30001 ms idle times in the refill time-out test.
        mda.FineTuneTimeOut = 30;
        // The rinse, counter and service stubs keep their state outside the fixture object, so a
        // new fixture alone would not clear their counts.
        remoteFunction_rinseTestReset();
        remote_testResetCountersStubs();
        srv_testReset();
        // The entry step depends on this stored setting: with it off, the clean screen opens at
        // the pre-step whatever the caller asked for.
        userSettings_setShowCleanSteps(true);
        // Logged searches the collected log, so lines of an earlier test must not satisfy a later
        // check.
        ClearLog();
    }

    // Builds a screen as if it were entered from previous; a null previous means a return from a
    // popup. The ASSERT ends only this helper, not the calling test, so after a failure here the
    // test runs on.
    void Create(const screen_callback_s& record, const screen_callback_s* previous = &otherScreen) {
        screen = &record;
        uint16_t state = 1;
        views = record.onCreate(previous, &state);
        ASSERT_NE(views, nullptr);
        viewsInit(views);
        screens_toNextScreen(nullptr);  // forget what the entry requested
    }
    // The screen left and came back from a popup.
    void Return() {
        // onDestroy is optional in a screen record, as otherScreen shows, hence the check before
        // the call.
        if (screen->onDestroy != nullptr) screen->onDestroy();
        // The null previous screen is what marks a popup return: the screen then keeps its step,
        // its view and the screen it has to go back to.
        Create(*screen, nullptr);
    }
    // Runs the handler once with an idle time in ms. The handler gets the address of a local copy,
    // so a test that must see the idle time changed calls the handler itself.
    bool Pass(int32_t idle = 0) { return screen->handler(0, &idle); }
    // Calls the button's onChosen directly, without a touch. A hidden button fails the test first,
    // because a user could not reach it; whether the button is enabled is not looked at.
    void Press(T_NAV_BUTTON button) {
        T_VIEW* view = &maintenance_navButtonView[button];
        ASSERT_TRUE(maintenance_navButtonVisible(button)) << getViewName(view);
        view->onChosen(view, 0);
    }
    // A missing text reads as an empty string, so a state without instruction can be compared like
    // the others.
    std::string Instruction() {
        const char* t = static_cast<T_RECTBUTTON_VIEW*>(maintenance_instructionView.childData)->text;
        return t != nullptr ? t : "";
    }
    // Reads the resource index from the image view whether or not the view is visible.
    uint16_t ActionImage() { return static_cast<T_IMAGE_VIEW*>(maintenance_actionImageView.childData)->resourceIndex; }
    bool ActionImageShown() { return (maintenance_actionImageView.viewData->properties & VIEW_VISIBLE) != 0; }
    // Takes the base back off the resource index, so the result compares directly with the
    // T_BUTTON_PICTURE_ values.
    uint16_t NavPicture(T_NAV_BUTTON button) {
        return static_cast<uint16_t>(
            static_cast<T_IMAGE_VIEW*>(maintenance_navButtonView[button].childData)->resourceIndex -
            MAINTENANCE_NAV_PICTURE_BASE);
    }
    // A request is only recorded here. The test itself calls Create when it wants to follow it to
    // the next screen.
    const screen_callback_s* Pending() { return screens_pendingScreen(); }
};

// ---- Guided cleaning ---------------------------------------------------------

TEST_F(CleanScreens, CleanStepsShowTheirTextsAndImagesAndLeadIntoTheRinse) {
    // What one step must show: the text id and the image for a single and for a duo model.
    struct Step {
        const char* textId;
        uint16_t single, duo;
    };
    // Row n - 1 belongs to step n. Neighbouring steps may share a text and differ in the image:
    // steps 3 to 5 all show 4.16.3, with 0x7005, 0x7007 and 0x7009. Step 6 has the same image for
    // both models.
    const Step steps[CLEAN_STEPS] = {
        {"4.16.1", 0x7001, 0x7002}, {"4.16.2", 0x7003, 0x7004}, {"4.16.3", 0x7005, 0x7006},
        {"4.16.3", 0x7007, 0x7008}, {"4.16.3", 0x7009, 0x700A}, {"4.16.4", 0x700B, 0x700B},
        {"4.16.5", 0x700C, 0x700D}, {"4.16.5", 0x700E, 0x700F}, {"4.16.5", 0x7010, 0x7011},
        {"4.16.6", 0x7012, 0x7013}, {"4.16.7", 0x7014, 0x7015},
    };
    // This only requests the screen and notes the wanted start; the views exist after Create.
    enter_cleanScreen(true);
    EXPECT_EQ(Pending(), &screen_clean_callback);
    Create(screen_clean_callback);
    EXPECT_EQ(cleanFunction_currentStep(), CLEAN_PRE_STEP);
    // The pre-step uses the text and image of step 6, so the step number above is what tells the
    // two apart.
    EXPECT_EQ(Instruction(), text("4.16.4"));
    EXPECT_EQ(ActionImage(), 0x700B);
    // There is nothing before the pre-step, so the left button closes here; from step 1 on it goes
    // back.
    EXPECT_EQ(NavPicture(NAV_BUTTON_LEFT1), T_BUTTON_PICTURE_CLOSE);
    EXPECT_EQ(maintenance_getFrameColor(), 0x2E4F63u);
    // The press comes first, so the pass with n = 1 checks the step reached from the pre-step and
    // the last pass checks step CLEAN_STEPS.
    for (uint8_t n = 1; n <= CLEAN_STEPS; n++) {
        Press(NAV_BUTTON_RIGHT1);
        SCOPED_TRACE(n);
        EXPECT_EQ(cleanFunction_currentStep(), n);
        EXPECT_EQ(Instruction(), text(steps[n - 1].textId));
        EXPECT_EQ(ActionImage(), steps[n - 1].single);  // the sample model is a single one
        // The duo images cannot appear on the single sample model, so they are asked from the
        // lookup function directly.
        EXPECT_EQ(cleanFunction_stepImage(n, true), steps[n - 1].duo);
        EXPECT_EQ(NavPicture(NAV_BUTTON_LEFT1), T_BUTTON_PICTURE_BACK);
        EXPECT_FALSE(maintenance_navButtonVisible(NAV_BUTTON_LEFT2));
        // Moving between steps must stay inside the screen and request no other one.
        EXPECT_EQ(Pending(), nullptr);
    }
    // One more press after the last step leaves for the rinse.
    Press(NAV_BUTTON_RIGHT1);
    EXPECT_EQ(Pending(), &screen_rinse_callback);
    Create(screen_rinse_callback);
    // The test does not call enter_rinseScreen: the clean screen has passed on that cleaning came
    // first, and the start request carries 1.
    EXPECT_EQ(remoteFunction_rinseTestStartParameter(), 1u);
    // Creating the rinse screen starts the programme, and does so once.
    EXPECT_EQ(remoteFunction_rinseTestRequestCount(RINSE_REQUEST_START), 1);
}

// Two presses forward reach step 2, so two presses back pass step 1 and end at the pre-step, where
// the same left button turns into close.
TEST_F(CleanScreens, CleanBackFromTheFirstStepReturnsToThePreStep) {
    enter_cleanScreen(true);
    Create(screen_clean_callback);
    Press(NAV_BUTTON_RIGHT1);
    Press(NAV_BUTTON_RIGHT1);
    Press(NAV_BUTTON_LEFT1);
    EXPECT_EQ(cleanFunction_currentStep(), 1);
    Press(NAV_BUTTON_LEFT1);
    EXPECT_EQ(cleanFunction_currentStep(), CLEAN_PRE_STEP);
    EXPECT_EQ(Instruction(), text("4.16.4"));
    Press(NAV_BUTTON_LEFT1);  // close
    // Closing does not go to the previous screen but asks for the operator's screen through the
    // advancedUser module.
    EXPECT_EQ(advancedUser_requestCount(), 1u);
}

TEST_F(CleanScreens, CleanEntryAndPopupReturnKeepTheRightStep) {
    struct Case {
        bool detailed;
        bool firstStep;
        uint8_t step;
    };
    // With the detailed steps on, firstStep chooses between the pre-step and the last step, which
    // is where the way back from the rinse leads. With them off there are no steps to land on, so
    // both values give the pre-step.
    for (const Case c : {Case{true, true, CLEAN_PRE_STEP}, Case{true, false, CLEAN_STEPS},
                         Case{false, false, CLEAN_PRE_STEP}, Case{false, true, CLEAN_PRE_STEP}}) {
        SCOPED_TRACE(testing::Message() << c.detailed << c.firstStep);
        userSettings_setShowCleanSteps(c.detailed);
        enter_cleanScreen(c.firstStep);
        Create(screen_clean_callback);
        EXPECT_EQ(cleanFunction_currentStep(), c.step);
    }
    // A popup over step 3 (the disclaimer, say) comes back to step 3.
    userSettings_setShowCleanSteps(true);
    enter_cleanScreen(true);
    Create(screen_clean_callback);
    // Pre-step to 1, 2 and 3.
    for (int i = 0; i < 3; i++) Press(NAV_BUTTON_RIGHT1);
    Return();
    EXPECT_EQ(cleanFunction_currentStep(), 3);
    EXPECT_EQ(Instruction(), text("4.16.3"));
}

TEST_F(CleanScreens, CleanToggleIsStoredAndDecidesWherePreStepForwardGoes) {
    enter_cleanScreen(true);
    Create(screen_clean_callback);
    T_VIEW* toggle = nullptr;
    // The toggle is looked up by its view name in the created list, which ends at the null
    // pointer.
    for (const T_VIEW* const* v = views; *v != nullptr; v++) {
        // The list holds const views while onChosen takes a mutable one, hence the cast.
        if (std::string(getViewName(*v)) == "clean steps toggle") toggle = const_cast<T_VIEW*>(*v);
    }
    ASSERT_NE(toggle, nullptr);
    toggle->onChosen(toggle, 0);
    // One touch turns the setting from on, as SetUp left it, to off and stores it at once, without
    // leaving the screen.
    EXPECT_FALSE(userSettings_getShowCleanSteps());
    Press(NAV_BUTTON_RIGHT1);
    EXPECT_EQ(Pending(), &screen_rinse_callback);
    // The step number must not move when the steps are passed over; otherwise a popup return or
    // the way back would land on a step the user switched off.
    EXPECT_EQ(cleanFunction_currentStep(), CLEAN_PRE_STEP);
}

TEST_F(CleanScreens, CleanLeavesOnErrorsAndOnTimeOutOnlyInThePreStep) {
    enter_cleanScreen(true);
    Create(screen_clean_callback);
    // The limit itself still stays; one millisecond more leaves.
    Pass(60000);
    EXPECT_EQ(Pending(), nullptr);
    Pass(60001);
    EXPECT_EQ(Pending(), &screen_main_callback);
    // The test goes on with the same screen, so the time-out request is dropped before the next
    // check.
    screens_toNextScreen(nullptr);
    Press(NAV_BUTTON_RIGHT1);
    // Ten minutes idle in step 1 request nothing: the time-out holds in the pre-step alone.
    Pass(600000);
    EXPECT_EQ(Pending(), nullptr);
    // A failure does leave from a step in which the idle time does not.
    remote_statusRecord()->failureValue = 5;
    Pass();
    EXPECT_EQ(Pending(), &screen_remote_error_callback);
}

// ---- Rinse -------------------------------------------------------------------

TEST_F(CleanScreens, RinseViewFollowsTheRinseState) {
    // One rinse state with what the screen must show for it, alone or as the end of a cleaning.
    struct Case {
        T_RINSE_STATE state;
        uint32_t progress;
        bool afterCleaning;
        const char* textId;
        uint8_t step;
        bool left;
        int right;  // picture, -1 hidden
    };
    // After cleaning the step count runs on from the 11 cleaning steps, so the rinse shows 12, 13
    // and 14; alone it counts 1, 2 and 3. A pause with progress 0 has its own text and no resume
    // button. Busy shows close and not pause here because no failure flag makes the rinse
    // obligatory.
    const Case cases[] = {
        {RINSE_UNDEFINED, 0, false, nullptr, 0, false, -1},
        {RINSE_INIT, 0, true, "4.16.8", 12, true, T_BUTTON_PICTURE_FORWARD},
        {RINSE_READY, 0, false, "4.15.2", 1, true, T_BUTTON_PICTURE_FORWARD},
        {RINSE_DOOR_OPEN, 0, false, "4.13.0.1", 0, false, -1},
        {RINSE_HEATING, 0, true, "4.13.2", 13, false, T_BUTTON_PICTURE_FORWARD},
        {RINSE_BUSY, 40, true, "4.16.9", 13, false, T_BUTTON_PICTURE_CLOSE},
        {RINSE_BUSY, 40, false, "4.15.3", 2, false, T_BUTTON_PICTURE_CLOSE},
        {RINSE_PAUSED, 2, true, "4.16.11", 0, false, T_BUTTON_PICTURE_RESUME},
        {RINSE_PAUSED, 2, false, "4.15.5", 0, false, T_BUTTON_PICTURE_RESUME},
        {RINSE_PAUSED, 0, false, "4.13.4", 0, false, -1},
        {RINSE_FINISHED, 100, true, "4.16.12", 14, false, T_BUTTON_PICTURE_FORWARD},
        {RINSE_FINISHED, 100, false, "4.15.6", 3, false, T_BUTTON_PICTURE_FORWARD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " progress " << c.progress << " clean "
                                        << c.afterCleaning);
        // Creation must not see the state of the previous case, so the state is set back first and
        // the wanted one is given after Create.
        remoteFunction_rinseTestSetState(RINSE_UNDEFINED);
        enter_rinseScreen(c.afterCleaning);
        Create(screen_rinse_callback);
        remoteFunction_rinseTestSetState(c.state);
        remoteFunction_rinseTestSetProgress(c.progress);
        // The views follow the controller state in the handler, so they are checked after one
        // pass.
        Pass();
        EXPECT_EQ(Instruction(), c.textId != nullptr ? text(c.textId) : "");
        EXPECT_EQ(rinseFunction_shownStep(), c.step);
        EXPECT_EQ(maintenance_navButtonVisible(NAV_BUTTON_LEFT1), c.left);
        EXPECT_EQ(maintenance_navButtonVisible(NAV_BUTTON_RIGHT1), c.right >= 0);
        // The picture of a hidden button may be an old one and is not compared.
        if (c.right >= 0) {
            EXPECT_EQ(NavPicture(NAV_BUTTON_RIGHT1), c.right);
        }
        if (c.left) {
            // After cleaning there is a clean step to go back to; a rinse on its own can only be
            // closed.
            EXPECT_EQ(NavPicture(NAV_BUTTON_LEFT1), c.afterCleaning ? T_BUTTON_PICTURE_BACK : T_BUTTON_PICTURE_CLOSE);
        }
        EXPECT_FALSE(maintenance_navButtonVisible(NAV_BUTTON_LEFT2));
        EXPECT_FALSE(maintenance_navButtonVisible(NAV_BUTTON_RIGHT2));
    }
}

TEST_F(CleanScreens, RinseRightButtonAbortsWhenSkippableElsePauses) {
    struct Case {
        bool afterCleaning, cleanFlag, rinseFlag;
        bool aborts;
    };
    // The flag that counts is the one of the running programme: the clean flag after cleaning, the
    // rinse flag for a rinse alone. The other flag is ignored, so clean set with a lone rinse
    // still aborts, and so does rinse set after cleaning.
    const Case cases[] = {
        {false, false, false, true}, {false, false, true, false},  // rinse obligatory, no cleaning before
        {true, false, true, true},   {true, true, false, false},   // cleaning obligatory, cleaned before
        {false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.afterCleaning << c.cleanFlag << c.rinseFlag);
        EXPECT_EQ(rinseFunction_maySkip(c.afterCleaning, c.cleanFlag, c.rinseFlag), c.aborts);
        // The right button must act the same while the programme is starting and while it is
        // running.
        for (T_RINSE_STATE state : {RINSE_BUSY, RINSE_START}) {
            remoteFunction_rinseTestReset();
            // Failure numbers from 64 up are kept in this word at bit number minus 64. The 1ull
            // makes the shift 64 bits wide, as an int would not hold the higher bits.
            remote_statusRecord()->failureFlags =
                (c.cleanFlag ? 1ull << (FAIL_BM7_CLEAN - 64) : 0) | (c.rinseFlag ? 1ull << (FAIL_BM8_RINSE - 64) : 0);
            enter_rinseScreen(c.afterCleaning);
            Create(screen_rinse_callback);
            remoteFunction_rinseTestSetState(state);
            remoteFunction_rinseTestSetProgress(30);
            Pass();
            EXPECT_EQ(NavPicture(NAV_BUTTON_RIGHT1), c.aborts ? T_BUTTON_PICTURE_CLOSE : T_BUTTON_PICTURE_PAUSE);
            Press(NAV_BUTTON_RIGHT1);
            EXPECT_EQ(remoteFunction_rinseTestLastRequest(), c.aborts ? RINSE_REQUEST_STOP : RINSE_REQUEST_PAUSE);
            // Aborting switches the view at once, without waiting for a pass or for the
            // controller. Pausing leaves the view following the controller state.
            EXPECT_EQ(rinseFunction_view(), c.aborts ? RINSE_VIEW_ABORTED : RINSE_VIEW_STATE);
            EXPECT_EQ(Logged("Rinse aborted"), c.aborts);
            // Both states log the same line, so it is removed before the next round checks for it.
            ClearLog();
        }
    }
}

TEST_F(CleanScreens, RinseButtonsRequestTheirSteps) {
    struct Case {
        T_RINSE_STATE state;
        uint32_t progress;
        T_RINSE_REQUEST request;
    };
    // The same right button sends a request that depends on the state. The paused case needs a
    // progress above 0, as at 0 the button is hidden and Press would fail.
    for (const Case c : {Case{RINSE_READY, 0, RINSE_REQUEST_BEGIN}, Case{RINSE_INIT, 0, RINSE_REQUEST_BEGIN},
                         Case{RINSE_HEATING, 0, RINSE_REQUEST_SKIP_HEATING},
                         Case{RINSE_PAUSED, 2, RINSE_REQUEST_RESUME}}) {
        SCOPED_TRACE(int(c.state));
        enter_rinseScreen(false);
        Create(screen_rinse_callback);
        remoteFunction_rinseTestSetState(c.state);
        remoteFunction_rinseTestSetProgress(c.progress);
        Pass();
        Press(NAV_BUTTON_RIGHT1);
        EXPECT_EQ(remoteFunction_rinseTestLastRequest(), c.request);
    }
}

TEST_F(CleanScreens, RinseFinishedStoresTheMomentOnceThenReadyViewTimesOut) {
    for (bool afterCleaning : {true, false}) {
        SCOPED_TRACE(afterCleaning);
        // The store counts must start at zero in both rounds, as they are compared with 1 and 0.
        srv_testReset();
        remoteFunction_rinseTestReset();
        enter_rinseScreen(afterCleaning);
        Create(screen_rinse_callback);
        // Busy is passed first, so that the finish arrives as a change of state while the screen
        // is running.
        remoteFunction_rinseTestSetState(RINSE_BUSY);
        remoteFunction_rinseTestSetProgress(100);
        Pass();
        remoteFunction_rinseTestSetState(RINSE_FINISHED);
        // The controller goes on reporting finished; passes after the first must not store the
        // moment again.
        for (int i = 0; i < 3; i++) Pass();
        Return();  // a re-creation does not store it again
        Pass();
        // A rinse that ends a cleaning is stored as a clean moment and not as a rinse moment as
        // well.
        const uint8_t kind = afterCleaning ? SRV_MOMENT_CLEAN : SRV_MOMENT_RINSE;
        EXPECT_EQ(srv_testStoreCount(kind), 1);
        EXPECT_EQ(srv_testStoreCount(afterCleaning ? SRV_MOMENT_RINSE : SRV_MOMENT_CLEAN), 0);
        Press(NAV_BUTTON_RIGHT1);
        // The ready view belongs to the screen: the controller still reports finished, and the
        // forward button is what moves on.
        EXPECT_EQ(rinseFunction_view(), RINSE_VIEW_READY);
        EXPECT_EQ(rinseFunction_shownStep(), afterCleaning ? CLEAN_TOTAL_STEPS : RINSE_TOTAL_STEPS);
        EXPECT_EQ(Instruction(), text(afterCleaning ? "4.16.13" : "4.15.7"));
        EXPECT_EQ(NavPicture(NAV_BUTTON_RIGHT1), T_BUTTON_PICTURE_ACCEPT);
        // The ready view has its own limit of 5 s, far below the 60 s of the screen.
        Pass(5000);
        EXPECT_EQ(Pending(), nullptr);
        Pass(5001);
        EXPECT_EQ(Pending(), &screen_main_callback);
        screens_toNextScreen(nullptr);
        // The accept button leads to the same screen as the time-out.
        Press(NAV_BUTTON_RIGHT1);
        EXPECT_EQ(Pending(), &screen_main_callback);
        // Leaves no request behind for the second round.
        screens_toNextScreen(nullptr);
    }
}

TEST_F(CleanScreens, RinseAbortedViewTimesOutAfterFiveSecondsAndStoresNothing) {
    enter_rinseScreen(false);
    Create(screen_rinse_callback);
    remoteFunction_rinseTestSetState(RINSE_BUSY);
    Pass();
    // No failure flag is set, so the right button aborts instead of pausing.
    Press(NAV_BUTTON_RIGHT1);
    ASSERT_EQ(rinseFunction_view(), RINSE_VIEW_ABORTED);
    EXPECT_EQ(Instruction(), text("4.15.4"));
    // The controller ends the programme after the stop: still the aborted view.
    remoteFunction_rinseTestSetState(RINSE_FINISHED);
    Pass(5000);
    EXPECT_EQ(rinseFunction_view(), RINSE_VIEW_ABORTED);
    // The finished state after a stop is not a completed rinse, so no moment may be stored for it.
    EXPECT_EQ(srv_testStoreCount(SRV_MOMENT_RINSE), 0);
    EXPECT_EQ(Pending(), nullptr);
    Pass(5001);
    EXPECT_EQ(Pending(), &screen_main_callback);
}

TEST_F(CleanScreens, RinseLeftInReadyAbortsBeforeGoingBack) {
    for (bool afterCleaning : {true, false}) {
        SCOPED_TRACE(afterCleaning);
        remoteFunction_rinseTestReset();
        enter_rinseScreen(afterCleaning);
        Create(screen_rinse_callback);
        remoteFunction_rinseTestSetState(RINSE_READY);
        Pass();
        // The request count runs on through both rounds, so the check compares with the value
        // before the press.
        const unsigned operatorRequests = advancedUser_requestCount();
        Press(NAV_BUTTON_LEFT1);
        // Leaving in the ready state also stops the programme, which creating the screen had
        // started.
        EXPECT_EQ(remoteFunction_rinseTestRequestCount(RINSE_REQUEST_STOP), 1);
        if (afterCleaning) {
            EXPECT_EQ(Pending(), &screen_clean_callback);
            userSettings_setShowCleanSteps(true);
            // No enter_cleanScreen before this: that the last step appears shows that the rinse
            // screen itself asked for it on the way back.
            Create(screen_clean_callback);
            EXPECT_EQ(cleanFunction_currentStep(), CLEAN_STEPS);
        } else {
            EXPECT_EQ(advancedUser_requestCount(), operatorRequests + 1);
        }
    }
}

TEST_F(CleanScreens, RinseLeavesOnErrorAndOnTheScreenTimeOut) {
    enter_rinseScreen(false);
    Create(screen_rinse_callback);
    remoteFunction_rinseTestSetState(RINSE_READY);
    // In the ready state the screen keeps the same one-minute limit as the clean pre-step.
    Pass(60000);
    EXPECT_EQ(Pending(), nullptr);
    Pass(60001);
    EXPECT_EQ(Pending(), &screen_main_callback);
    screens_toNextScreen(nullptr);
    remote_statusRecord()->failureValue = 1;
    Pass();
    EXPECT_EQ(Pending(), &screen_remote_error_callback);
}

// ---- Touch-screen cleaning countdown ------------------------------------------

TEST_F(CleanScreens, CountdownCircleDegrees) {
    struct Case {
        int32_t remaining;
        uint8_t time;
        int16_t degrees;
    };
    // The angle is the elapsed part of the circle: 15 of 30 s gives 180, and 29 of 30 s gives 29 x
    // 12 = 348. For 200 of 255 s it is 55 x 360 / 255 = 77.6, expected as 78. A time of 0 must
    // give the full circle and not divide by zero.
    for (const Case c : {Case{30, 30, 0}, Case{15, 30, 180}, Case{1, 30, 348}, Case{0, 30, 360}, Case{5, 0, 360},
                         Case{200, 255, 78}}) {
        EXPECT_EQ(cleanScreen_circleDegrees(c.remaining, c.time), c.degrees) << c.remaining << "/" << int(c.time);
    }
}

// Runs the countdown with its views animating, one pass per 100 ms, until
// it asks for the recipe screen or limit passes.
int runCountdown(const T_VIEW* const* views, const screen_callback_s& screen, int limit) {
    TouchBuilder touch;
    for (int i = 1; i <= limit; i++) {
        // The clock moves before the views and the handler run, so pass i sees i x 100 ms gone.
        Tick(100);
        // The free Pass of view_test animates the views; the screen's handler is run separately
        // below.
        view_test::Pass(views, touch.Idle());
        // An idle time of 0 in each pass, so that it is the countdown which ends the screen and
        // not inactivity.
        int32_t idle = 0;
        screen.handler(0, &idle);
        // The pass number is the elapsed time in tenths of a second; -1 below means the limit went
        // by first.
        if (screens_pendingScreen() == &screen_main_callback) return i;
    }
    return -1;
}

TEST_F(CleanScreens, CountdownEndsAfterTheCleanTimeEvenPastTheMillisecondWrap) {
    mda.CleanTouchScreenTime = 100;  // longer than the 65.5 s of the 16-bit counter
    enter_cleanDisplayScreen();
    Create(screen_cleanScreen_callback);
    EXPECT_FALSE(maintenance_machineImageView.viewData->properties & VIEW_ENABLED);
    const int passes = runCountdown(views, screen_cleanScreen_callback, 1200);
    // 100 s at 100 ms a pass are 1000 passes, with 50 allowed on top. A countdown cut short by the
    // 16-bit wrap would end near pass 655 and fail the lower bound.
    EXPECT_GE(passes, 1000);
    EXPECT_LE(passes, 1050);
    EXPECT_EQ(cleanScreen_remaining(), 0);
}

TEST_F(CleanScreens, CountdownWithCleanTimeZeroEndsAtOnce) {
    mda.CleanTouchScreenTime = 0;
    Create(screen_cleanScreen_callback);
    // With nothing to count down the first pass already asks for the main screen.
    EXPECT_EQ(runCountdown(views, screen_cleanScreen_callback, 5), 1);
}

// ---- Confirmation ------------------------------------------------------------

int confirmed = 0;
// The confirm screen takes a plain function without a context argument, so the calls are counted
// outside the fixture.
void onConfirmed() { confirmed++; }

TEST_F(CleanScreens, ConfirmYesCallsBackNoAndTimeOutReturn) {
    enter_confirmScreen(onConfirmed, 0x5010, tlf_indexFromString("3.16"));
    EXPECT_EQ(Pending(), &screen_confirm_callback);
    Create(screen_confirm_callback);
    EXPECT_EQ(Instruction(), text("3.16"));
    EXPECT_EQ(ActionImage(), 0x5010);
    // The yes and no buttons are not navigation buttons, so Press cannot reach them.
    maintenance_yesButtonView.onChosen(&maintenance_yesButtonView, 0);
    EXPECT_EQ(confirmed, 1);
    maintenance_noButtonView.onChosen(&maintenance_noButtonView, 0);
    // The way back is the previous screen that Create handed over, not a fixed one.
    EXPECT_EQ(Pending(), &otherScreen);
    screens_toNextScreen(nullptr);
    Return();  // after a popup the screen still returns to where it came from
    Pass(60001);
    EXPECT_EQ(Pending(), &otherScreen);
    EXPECT_TRUE(Logged("Leaving due to inactivity", LOG_POPUPS | LOG_NOTICE));
}

// ---- Refill ------------------------------------------------------------------

TEST_F(CleanScreens, RefillLayoutForOneToFourCanisters) {
    // The arguments are the number of canisters, the position and the scroll offset. Up to three
    // canisters are spread around x = 300; for three the places 112.5, 300 and 487.5 are cut to
    // whole pixels.
    EXPECT_EQ(refillScreen_canisterX(1, 0, 0), 300);
    EXPECT_EQ(refillScreen_canisterX(2, 0, 0), 200);
    EXPECT_EQ(refillScreen_canisterX(2, 1, 0), 400);
    EXPECT_EQ(refillScreen_canisterX(3, 0, 0), 112);
    EXPECT_EQ(refillScreen_canisterX(3, 1, 0), 300);
    EXPECT_EQ(refillScreen_canisterX(3, 2, 0), 487);
    EXPECT_EQ(refillScreen_canisterX(4, 0, 0), 120);
    // From four on the canisters stand 200 px apart from 120 and move with the scroll offset: 120
    // + 3 x 200 - 200 = 520.
    EXPECT_EQ(refillScreen_canisterX(4, 3, -200), 520);
    // 200 px for a canister plus 40: 4 x 200 + 40 = 840.
    EXPECT_EQ(refillScreen_scrollWidth(4), 840);
    EXPECT_EQ(refillScreen_scrollWidth(6), 1240);
}

// Adds canister pictures, telemetry and the refill message option to the base fixture, so that the
// send button can appear.
struct Refill : CleanScreens {
    FakeMedia media;

    void SetUp() override {
        CleanScreens::SetUp();
        // Plain pictures for the ids 0x8001 to 0x8016, so the canister views have an image of a
        // known size.
        for (uint16_t id = 0x8001; id <= 0x8016; id++) media.AddSolid(id, 150, 260, 0xFF808080);
        // The top bit stands for telemetry here; clearing it with 0x7F hides the send button.
        mdu.TelemetryProtocol |= 0x80;
        mdu_setSendRefilledMsg(true);
    }
    // Canisters c exist (the others not), each half full.
    void Canisters(std::initializer_list<uint8_t> existing) {
        // Canister numbers count from 0 while the setters' names count from 1, so canister 2 uses
        // the setter ending in 3.
        void (*const set[6])(uint8_t) = {setFactorIngredientFactor1, setFactorIngredientFactor2,
                                         setFactorIngredientFactor3, setFactorIngredientFactor4,
                                         setFactorIngredientFactor5, setFactorIngredientFactor6};
        // A factor of 0 means the canister does not exist. Clearing all six first makes a call
        // replace the previous set and not add to it.
        for (auto& s : set) s(0);
        for (uint8_t c : existing) {
            set[c](10);
            srv_testSetCanisterFilledPercentage(c, 50);
        }
    }
    // Takes the position on the screen, not the canister number: with canisters 0, 2 and 5,
    // position 1 is canister 2. A second call takes the mark off again.
    void Mark(uint8_t position) {
        T_VIEW* v = refillScreen_canisterView(position);
        ASSERT_NE(v, nullptr);
        // A complete tap as the view's own press handler receives it.
        v->viewData->methods->onPressChange(v, PRESSED_DOWN_AND_RELEASED);
    }
    bool Enabled(T_VIEW* v) { return (v->viewData->properties & VIEW_ENABLED) != 0; }
    // Calls the button without asking whether it is enabled, so tests that care check that
    // themselves.
    void Confirm() { refillScreen_confirmButton()->onChosen(refillScreen_confirmButton(), 0); }
    void Send() { Press(NAV_BUTTON_RIGHT1); }
    // Marks and confirms the canisters at these positions, then sends.
    void ConfirmAndSend(std::initializer_list<uint8_t> positions) {
        for (uint8_t p : positions) Mark(p);
        Confirm();
        // Sending becomes possible through the confirmation; marking alone is not enough.
        ASSERT_TRUE(Enabled(refillScreen_sendButton()));
        Send();
        EXPECT_EQ(std::string(popups_lastTitle()), text("4.10.2"));
        // Answer 1 agrees to the question and 0 declines it, and sending starts with the
        // agreement.
        ASSERT_TRUE(refillScreen_answerQuestion(1));
    }
};

TEST_F(Refill, CanistersArePlacedAndMarkingEnablesConfirm) {
    struct Case {
        std::initializer_list<uint8_t> existing;
        std::vector<int16_t> x;
    };
    // The canisters that exist are packed together in ascending order, so with 0, 1 and 3 the
    // third place at 487 belongs to canister 3.
    for (const Case& c : {Case{{2}, {300}}, Case{{0, 5}, {200, 400}}, Case{{0, 1, 3}, {112, 300, 487}},
                          Case{{0, 1, 2, 4}, {120, 320, 520, 720}}}) {
        Canisters(c.existing);
        Create(screen_refill_callback);
        ASSERT_EQ(refillScreen_canisterCount(), c.x.size());
        for (uint8_t p = 0; p < c.x.size(); p++) {
            EXPECT_EQ(refillScreen_canisterView(p)->marginX, c.x[p]) << int(p);
            // An initializer list has no index operator, hence the copy into a vector.
            EXPECT_EQ(refillScreen_canisterAt(p), std::vector<uint8_t>(c.existing)[p]);
        }
    }
    // The log counts from 1 on both sides: the fourth position holds canister index 4 and is
    // logged as canister 5.
    EXPECT_TRUE(Logged("Position 4 = canister 5 (" + std::string(tlf_translate(tlf_ingredientToLanguageIndex(
                                                          mdu_getCanisterNameIndex(4)))) +
                       "), 0 grams used so 50% remaining"))
        << LogText();
    EXPECT_EQ(Instruction(), text("4.10.0"));
    EXPECT_FALSE(Enabled(refillScreen_confirmButton()));
    Mark(1);
    EXPECT_TRUE(Enabled(refillScreen_confirmButton()));
    // Marking the same canister again undoes it, and with no mark left there is nothing to
    // confirm.
    Mark(1);
    EXPECT_FALSE(Enabled(refillScreen_confirmButton()));
    Mark(2);
    Confirm();
    EXPECT_EQ(srv_testRefilledCount(2), 1);
    // Position 1 was marked and unmarked above, so the confirmation must leave it out.
    EXPECT_EQ(srv_testRefilledCount(1), 0);
    EXPECT_EQ(remote_testRecipeCountersTriggers(), 1);
    EXPECT_FALSE(viewCanisterIsRefilled(refillScreen_canisterView(2)));
    // Confirming uses up the marks, so a second confirmation needs a new mark.
    EXPECT_FALSE(Enabled(refillScreen_confirmButton()));
}

TEST_F(Refill, SendButtonOnlyWithTelemetry) {
    Canisters({0});
    mdu.TelemetryProtocol &= 0x7F;
    Create(screen_refill_callback);
    EXPECT_FALSE(maintenance_navButtonVisible(NAV_BUTTON_RIGHT1));
    Mark(0);
    Confirm();
    // Even with a confirmed refill there is no send button without telemetry.
    EXPECT_FALSE(maintenance_navButtonVisible(NAV_BUTTON_RIGHT1));
    mdu.TelemetryProtocol |= 0x80;
    // The button's visibility is tested after a new creation with the changed setting.
    Create(screen_refill_callback);
    EXPECT_TRUE(maintenance_navButtonVisible(NAV_BUTTON_RIGHT1));
    // Visible, but disabled until a refill has been confirmed.
    EXPECT_FALSE(Enabled(refillScreen_sendButton()));
}

TEST_F(Refill, PerIngredientResetsGoOneAfterAnotherAndTheFirstFailureForgetsTheRest) {
    struct Case {
        std::vector<bool> results;
        std::vector<uint8_t> sent;
        const char* shown;
    };
    // The controller counts canisters from 1, so the existing 0, 2 and 5 are sent as 1, 3 and 6.
    // In the second case 3 fails, so 6 is not sent although its own result would have been good.
    const Case cases[] = {
        {{true, true, true}, {1, 3, 6}, "4.10.3"},
        {{true, false, true}, {1, 3}, "4.10.4"},
        {{false, true, true}, {1}, "4.10.4"},
    };
    for (const Case& c : cases) {
        remote_testResetCountersStubs();
        // Deferred answers are held until the test releases them, which makes the moment between
        // two resets visible.
        remote_testSetResetIngredientDeferred(true);
        // A vector of bool has no bool array behind it to hand over, so the results are copied.
        bool results[3] = {c.results[0], c.results[1], c.results[2]};
        remote_testSetResetIngredientResults(results, 3);
        mdu_setSendRefilledPerIngredient(true);
        Canisters({0, 2, 5});
        Create(screen_refill_callback);
        ConfirmAndSend({0, 1, 2});
        // Sending disables the button, so the same refill cannot be sent twice.
        EXPECT_FALSE(Enabled(refillScreen_sendButton()));
        // Each reset waits for the answer to the one before.
        for (size_t i = 0; i < c.sent.size(); i++) {
            // With i answers given exactly i + 1 resets may be out.
            EXPECT_EQ(remote_testResetIngredientCalls(), i + 1);
            EXPECT_EQ(remote_testResetIngredientCanister(static_cast<uint8_t>(i)), c.sent[i]);
            ASSERT_TRUE(remote_testAnswerResetIngredient());
        }
        EXPECT_EQ(remote_testResetIngredientCalls(), c.sent.size());
        // No reset is waiting for an answer: the rest was dropped or there was none left.
        EXPECT_FALSE(remote_testAnswerResetIngredient());
        EXPECT_EQ(std::string(popups_lastTitle()), text(c.shown));
    }
}

TEST_F(Refill, OneResetForAllWithoutThePerIngredientOption) {
    mdu_setSendRefilledPerIngredient(false);
    Canisters({0, 2, 5});
    Create(screen_refill_callback);
    ConfirmAndSend({0, 2});
    EXPECT_EQ(remote_testResetIngredientCalls(), 1);
    // Canisters are sent counting from 1, which leaves 0 free for a single reset covering them
    // all.
    EXPECT_EQ(remote_testResetIngredientCanister(0), 0);
    EXPECT_EQ(std::string(popups_lastTitle()), text("4.10.3"));
}

TEST_F(Refill, ResultAfterLeavingIsOnlyLogged) {
    remote_testSetResetIngredientDeferred(true);
    Canisters({0});
    Create(screen_refill_callback);
    ConfirmAndSend({0});
    // onDestroy runs without a new Create, so the answer arrives while the screen is not active.
    screen_refill_callback.onDestroy();  // the operator left meanwhile
    const uint32_t popupsBefore = popups_requestCount();
    ASSERT_TRUE(remote_testAnswerResetIngredient());
    EXPECT_TRUE(Logged("Refill screen inactive"));
    // The answer must not put a popup over the screen the operator is on now.
    EXPECT_EQ(popups_requestCount(), popupsBefore);
}

TEST_F(Refill, ExitAsksAboutUnsentOrUnconfirmedData) {
    Canisters({0, 1});
    Create(screen_refill_callback);
    refillScreen_exit();
    EXPECT_EQ(Pending(), &otherScreen);  // nothing pending: at once
    screens_toNextScreen(nullptr);

    // Marked but not confirmed: the question is the one about unconfirmed refills.
    Mark(0);
    refillScreen_exit();
    EXPECT_EQ(std::string(popups_lastTitle()), text("3.16.1"));
    EXPECT_EQ(std::string(popups_lastMessage()), text("3.16"));
    ASSERT_TRUE(refillScreen_answerQuestion(0));
    // Declining keeps the screen, with the mark still there for the confirmation that follows.
    EXPECT_EQ(Pending(), nullptr);

    Confirm();
    refillScreen_exit();
    // Confirmed but not sent gives a different question.
    EXPECT_EQ(std::string(popups_lastTitle()), text("4.10.5"));
    Return();  // the question popup went back
    // The unsent refill survives the popup's return; if creation cleared it, leaving would lose it
    // without a question.
    EXPECT_TRUE(Enabled(refillScreen_sendButton()));
    refillScreen_exit();
    ASSERT_TRUE(refillScreen_answerQuestion(1));
    EXPECT_EQ(Pending(), &otherScreen);
}

TEST_F(Refill, UserScreenTimeOutReturnsAndResetsIdle) {
    Canisters({0});
    Create(screen_refill_callback);
    int32_t idle = 30000;
    // Calls the handler directly, as Pass would hide the change to the idle time.
    screen->handler(0, &idle);
    EXPECT_EQ(Pending(), nullptr);
    idle = 30001;
    screen->handler(0, &idle);
    // The idle time is used up, so the screen returned to does not start with it and time out as
    // well.
    EXPECT_EQ(idle, 0);
    EXPECT_EQ(Pending(), &otherScreen);
}

}  // namespace
