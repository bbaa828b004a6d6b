// The machine state screens without a controller: the status record is
// set by the tests, the screen manager runs headless and every frame is
// painted into an image surface.
#include "viewTestSupport.h"

#include "config/modelFiles.h"
#include "font/chr.h"
#include "font/font.h"
#include "main_application.h"
#include "remote/remoteService_ready.h"
#include "screens/advancedUser.h"
#include "screens/machineStateScreens.h"
#include "screens/maintenanceScreenCommon.h"
#include "screens/paymentInfoScreen.h"
#include "screens/popups.h"
#include "screens/recipeScreen.h"
#include "screens/screens.h"
#include "screens/userscreen.h"
#include "src/diagLog.h"
#include "src/sysinfo.h"
#include "src/translations.h"
#include "views/viewRectButton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace view_test;

namespace {

constexpr int32_t NO_FAILURE = 116;

// The screen the state screens are entered from: it routes every pass as
// the customer screens do.
int homeCreated = 0;
// An empty list, not a null pointer: a null result from onCreate would mean that the creation
// isn't finished, and it would be tried again on every pass.
const T_VIEW* const homeViews[] = {nullptr};
const T_VIEW* const* homeCreate(const screen_callback_s*, uint16_t*) {
    ++homeCreated;
    return homeViews;
}
// Returns false so that home itself never asks for a redraw; any request counted in a test comes
// from the screen under test.
bool homeHandler(uint16_t, int32_t*) {
    userscreen_checkError();
    return false;
}
const screen_callback_s homeScreen = {"home", homeCreate, nullptr, homeHandler, nullptr, nullptr};

void noScheduler() {}
void noQueueDraw(GtkWidget*) {}
GtkWidget* const fakeWidget = reinterpret_cast<GtkWidget*>(0x1000);

// A reference into the live record, so an assignment in a test is what the screens read in their
// next pass.
T_CMD_DATA_GET_EMB_STATUS& status() { return *remote_statusRecord(); }

// Flags hold the codes 64 to 127, bit 0 standing for 64: failure 69 is bit 5 and 71 is bit 7. A
// code outside that range would make the shift undefined. The flag is separate from failureValue,
// and the tests set the two independently.
void setFlag(int32_t failure, bool on) {
    const uint64_t bit = uint64_t{1} << (failure - 64);
    status().failureFlags = on ? (status().failureFlags | bit) : (status().failureFlags & ~bit);
}

// Starts every test on the home screen with its first frame painted and no failure set. Tests
// change the status record and then run passes; each pass paints the frame it asked for, so the
// screen task is never held up.
struct StateScreens : ::testing::Test {
    HeadlessFrame frame{0xFF000000};
    TouchBuilder touch;
    cairo_surface_t* glass = nullptr;
    cairo_t* glassContext = nullptr;

    void SetUp() override {
        sem_init(&screenSem, 0, 1);
        app_setRedrawScheduler(noScheduler);
        app_setQueueDraw(noQueueDraw);
        app_createSurfaces();
        glass = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 1024);
        glassContext = cairo_create(glass);
        chr_init();
        font_loadBuiltInFonts();
        SetTicker(1000);
        // The status record outlives a test, so it is reset before screens_init; home would
        // otherwise route to the screen of a failure left by an earlier test.
        status().failureValue = NO_FAILURE;
        status().failureFlags = 0;
        status().machineModeValue = 1;
        sys_setStartAttempt(1);
        homeCreated = 0;
        screens_init(&homeScreen);
        // Without this first paint the passes would stay blocked and the home handler would never
        // run.
        frameDone();
        ClearLog();
    }
    void TearDown() override {
        cairo_destroy(glassContext);
        cairo_surface_destroy(glass);
    }
    void frameDone() {
        draw_callback(fakeWidget, glassContext, nullptr);
        app_queueDrawOnGtkThread();
    }
    // One pass of the screen task and the frame it asked for.
    void pass(uint16_t ms = 10) {
        Tick(ms);
        screens_task();
        // Only a frame that was asked for is painted. Leaving it pending would block the handler
        // in the next pass.
        if (screen_isInvalidated()) frameDone();
    }
    void passes(int n, uint16_t ms = 10) {
        for (int i = 0; i < n; ++i) pass(ms);
    }
    // The failure arrives and the home screen routes to its screen.
    void failure(int32_t code) {
        status().failureValue = code;
        // From home a single pass is enough to change the screen; the others let the new screen
        // settle and run its handler.
        passes(3);
    }
    uint32_t glassPixel(int x, int y) {
        cairo_surface_flush(glass);
        const uint8_t* d = cairo_image_surface_get_data(glass);
        // Drops the alpha byte so that results compare directly with 0xRRGGBB colours.
        return *reinterpret_cast<const uint32_t*>(d + y * cairo_image_surface_get_stride(glass) + x * 4) & 0xFFFFFF;
    }
    const char* active() { return screens_activeScreen() != nullptr ? screens_activeScreen()->name : "none"; }
    void tap(int16_t x, int16_t y) {
        touch_event(TOUCH_RECORD_BEGIN, x, y);
        // Passes run between touch and release because the press is only read by the screen task;
        // the release then gets passes of its own.
        passes(3);
        touch_event(TOUCH_RECORD_END, x, y);
        passes(3);
    }
};

// ---- Tables ------------------------------------------------------------------

TEST(FailureTexts, EntriesOfTheTableAndCodesOutsideIt) {
    struct Case {
        int32_t code;
        bool hasTexts;
        const char* name;
    };
    // Covers the edges of the table: named entries without texts, such as 0 and 73, gaps such as
    // 30 to 63, and codes beyond the end or negative.
    const Case cases[] = {
        {6, true, "E6"},      {0, false, "MIN"},       {29, false, "EXX_MAX_FAILURES"},
        {30, false, "UNKNOWN!"}, {63, false, "UNKNOWN!"}, {65, true, "BM2"},
        {69, true, "BM6"},    {73, false, "BM_MAX"},   {74, false, "UNKNOWN!"},
        {96, false, "AT4"},   {118, false, "UNKNOWN!"}, {-1, false, "UNKNOWN!"},
    };
    for (const Case& c : cases) {
        const T_ERROR_TEXT_INFO* info = getFailureTextInfo(c.code);
        // A code outside the table still yields an entry, named "UNKNOWN!" and with text index 0,
        // so callers get a valid pointer in all these cases.
        ASSERT_NE(info, nullptr) << c.code;
        EXPECT_EQ(info->tlfIndex != 0, c.hasTexts) << c.code;
        EXPECT_STREQ(info->text, c.name) << c.code;
    }
}

TEST(ErrorScreenRule, ResetOfferedBelowFourAttemptsAndEnabledByTheDoorFlag) {
    struct Case {
        int32_t attempt;
        bool door;
        bool offered;
        bool enabled;
    };
    // Offered depends on the attempt alone, 3 being the last that qualifies. Enabled needs the
    // door flag as well, so at attempt 4 an open door changes nothing.
    const Case cases[] = {
        {0, false, true, false}, {1, false, true, false}, {1, true, true, true},  {3, true, true, true},
        {4, true, false, false}, {4, false, false, false}, {9, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorScreen_resetOffered(c.attempt), c.offered) << c.attempt;
        EXPECT_EQ(errorScreen_resetEnabled(c.attempt, c.door), c.enabled) << c.attempt << " " << c.door;
    }
    EXPECT_EQ(errorScreen_qrItem(false), T_ERROR_TLF_OPERATOR_QR);
    EXPECT_EQ(errorScreen_qrItem(true), T_ERROR_TLF_SERVICE_QR);
}

TEST(MaintenanceTimeout, PinValidityIsKeptInMinutesAndComparedInMilliseconds) {
    struct Case {
        uint8_t minutes;
        int32_t idle;
        bool timedOut;
    };
    // One minute is 60000 ms and the limit itself still counts as valid: 2 minutes allow 120000 ms
    // and time out at 120001. The maximum of 255 minutes gives 15300000 ms, which needs more than
    // 16 bits. A negative idle time does not time out.
    const Case cases[] = {
        {2, 119999, false}, {2, 120000, false}, {2, 120001, true}, {0, 0, false}, {0, 1, true},
        {255, 15300000, false}, {255, 15300001, true}, {1, -5, false},
    };
    for (const Case& c : cases) {
        mda.PinCodeValidTime = c.minutes;
        EXPECT_EQ(maintenance_screenTimeout(c.idle), c.timedOut) << int(c.minutes) << " " << c.idle;
    }
}

// ---- The common frame ----------------------------------------------------------

TEST(MaintenanceLines, NavigationAndConfirmSeparators) {
    HeadlessFrame frame(0xFFFFFFFF);
    // Ignores alpha, so only the colour channels decide.
    auto black = [&frame](int x, int y) { return (frame.Pixel(x, y) & 0xFFFFFF) == 0; };
    maintenance_clearScreen();
    maintenance_setNavButtonVisible(NAV_BUTTON_LEFT1, true);
    maintenance_setNavButtonVisible(NAV_BUTTON_RIGHT1, true);
    maintenance_drawNavButtonLines();
    // Two pixels wide, left of x 99 and 501, y 930..1013; none for the hidden buttons.
    for (int y : {930, 1013}) {
        EXPECT_TRUE(black(97, y) && black(98, y)) << y;
        EXPECT_TRUE(black(499, y) && black(500, y)) << y;
    }
    // The pixels just outside the line on each side, and those above and below its ends, must stay
    // white.
    EXPECT_FALSE(black(96, 960) || black(99, 960) || black(98, 929) || black(98, 1014));
    EXPECT_FALSE(black(188, 960) || black(410, 960));
    maintenance_setNavButtonVisible(NAV_BUTTON_LEFT2, true);
    maintenance_setNavButtonVisible(NAV_BUTTON_RIGHT2, true);
    maintenance_drawNavButtonLines();
    // The second pair of buttons adds lines at x 187 and 188 and at x 409 and 410.
    EXPECT_TRUE(black(187, 960) && black(188, 960) && black(409, 960) && black(410, 960));

    // Wiped to white because the lines drawn so far would otherwise make the checks below
    // meaningless.
    frame.Clear(0xFFFFFFFF);
    maintenance_initConfirmButtons();
    EXPECT_FALSE(maintenance_navButtonVisible(NAV_BUTTON_LEFT1));
    maintenance_drawLines();
    // The confirm layout draws the two outer separators even though the left navigation button is
    // hidden; the inner ones are left out.
    EXPECT_TRUE(black(98, 960) && black(500, 960));
    EXPECT_FALSE(black(188, 960) || black(410, 960));
}

TEST(MaintenanceFrame, NullCallbacksKeepThePreviousOnes) {
    // Static so that the lambdas need no capture and convert to plain function pointers.
    static int calls[4];
    std::memset(calls, 0, sizeof calls);
    maintenance_clearScreen();
    maintenance_setNavButtonFunctions([] { calls[0]++; }, nullptr, nullptr, [] { calls[3]++; });
    maintenance_setNavButtonFunctions(nullptr, [] { calls[1]++; }, nullptr, nullptr);
    for (uint8_t i = 0; i < NAV_BUTTON_COUNT; ++i) {
        T_VIEW* v = &maintenance_navButtonView[i];
        // Calls the view's callback directly, without a touch. Button 2 is included although both
        // calls passed null for it, so choosing it has to be harmless.
        v->onChosen(v, 0);
    }
    // Set by the first call only; the null in the second call did not remove it.
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 1);
    EXPECT_EQ(calls[2], 0);
    EXPECT_EQ(calls[3], 1);
}

// ---- The screens ---------------------------------------------------------------

TEST_F(StateScreens, EachFailureLeadsToItsScreenInItsFrameColour) {
    struct Case {
        int32_t code;
        int32_t flag;
        const char* screen;
        uint32_t frameColour;
    };
    // A flag of 0 means that none is set, and a frame colour of 0 that the colour isn't checked,
    // as for the info screen.
    const Case cases[] = {
        {6, 0, "error screen", 0xC13030},
        {69, 0, "doorOpen screen", 0xAF813E},
        {66, 0, "dripTrayFull screen", 0x8C3E2F},
        {71, 71, "mustCleanRinse screen", 0x8C3E2F},
        {65, 0, "info screen", 0},
    };
    for (const Case& c : cases) {
        if (c.flag != 0) setFlag(c.flag, true);
        failure(c.code);
        EXPECT_STREQ(active(), c.screen) << c.code;
        if (c.frameColour != 0) {
            EXPECT_EQ(glassPixel(3, 500), c.frameColour) << c.code;
            // One point on the left edge and one near the bottom, both within the coloured frame.
            EXPECT_EQ(glassPixel(300, 1020), c.frameColour) << c.code;
        }
        EXPECT_TRUE(Logged(std::string("OnCreate ") + c.screen)) << LogText();
        // Cleared: back to the screen it came from.
        status().failureFlags = 0;
        // The flags are cleared first because the must-clean screen stays for as long as its flag
        // is set, whatever the failure value says.
        failure(NO_FAILURE);
        EXPECT_STREQ(active(), "home") << c.code;
    }
}

TEST_F(StateScreens, ResetButtonFollowsTheDoorFlagBelowFourAttempts) {
    T_VIEW* reset = nullptr;
    failure(6);
    ASSERT_STREQ(active(), "error screen");
    EXPECT_TRUE(Logged("Attempt 1 -> enabling reset button", LOG_VIEWS | LOG_NOTICE)) << LogText();
    // The button is looked up by name in the active screen's null-terminated view list. The
    // lambdas below read its properties afresh each time, so they follow what the handler changes.
    for (const T_VIEW* const* v = screens_activeViews(); *v != nullptr; ++v) {
        if (std::strcmp(getViewName(*v), "reset") == 0) reset = const_cast<T_VIEW*>(*v);
    }
    ASSERT_NE(reset, nullptr);
    auto enabled = [reset] { return (reset->viewData->properties & VIEW_ENABLED) != 0; };
    auto visible = [reset] { return (reset->viewData->properties & VIEW_VISIBLE) != 0; };
    EXPECT_TRUE(visible());
    EXPECT_FALSE(enabled());
    setFlag(69, true);
    // One pass is enough, since the handler compares the button with the flag each time and does
    // not only do so at creation.
    pass();
    EXPECT_TRUE(enabled());
    setFlag(69, false);
    pass();
    EXPECT_FALSE(enabled());
    // The door failure itself is not the flag.
    status().failureValue = 69;
    pass();
    // The failure value no longer matches the screen, so it returns to home, which can then route
    // to the new failure.
    EXPECT_STREQ(active(), "home");

    sys_setStartAttempt(4);
    ClearLog();
    // The door flag is set on purpose: the button must stay hidden and disabled because of the
    // attempt count alone.
    setFlag(69, true);
    failure(6);
    ASSERT_STREQ(active(), "error screen");
    EXPECT_TRUE(Logged("Attempt 4 -> no further resets possible", LOG_VIEWS | LOG_NOTICE)) << LogText();
    EXPECT_FALSE(visible());
    EXPECT_FALSE(enabled());
}

TEST_F(StateScreens, ResetLeavesTheProgramWithStatusZero) {
    failure(6);
    ASSERT_STREQ(active(), "error screen");
    setFlag(69, true);
    pass();
    // The middle of the button, taken from its position and size so that the tap still hits if the
    // layout moves.
    const int16_t x = ERROR_SCREEN_RESET_X + ERROR_SCREEN_RESET_WIDTH / 2;
    const int16_t y = ERROR_SCREEN_RESET_Y + ERROR_SCREEN_RESET_HEIGHT / 2;
    // The tap runs in a child process, so the exit ends only the child. Here the screen is still
    // up with the button enabled, and the flag has to be cleared before the second tap.
    EXPECT_EXIT(tap(x, y), ::testing::ExitedWithCode(0), "");
    // With the door closed the same tap does nothing.
    setFlag(69, false);
    pass();
    tap(x, y);
    EXPECT_STREQ(active(), "error screen");
}

TEST_F(StateScreens, InstructionOpensTheOperatorScreenOnlyWithTheDoorWarning) {
    failure(6);
    // The counter is compared with its value at this point, because it isn't reset between tests.
    const unsigned before = advancedUser_requestCount();
    tap(300, 90);
    EXPECT_EQ(advancedUser_requestCount(), before);
    setFlag(69, true);
    pass();
    tap(300, 90);
    EXPECT_EQ(advancedUser_requestCount(), before + 1);
}

TEST_F(StateScreens, DripTrayLeavesOnANewFailureAndTheScreenBelowRoutesAgain) {
    failure(66);
    ASSERT_STREQ(active(), "dripTrayFull screen");
    status().failureValue = 69;
    pass();
    // The tray screen does not go straight to the door screen; it returns to home first, and
    // home's handler chooses the next one a pass later.
    EXPECT_STREQ(active(), "home");
    pass();
    EXPECT_STREQ(active(), "doorOpen screen");
}

TEST_F(StateScreens, MustCleanHoldOffOnlyWhenTheDoorWasOpenAtCreation) {
    // Door closed: the screen stays while the clean is still required, even
    // with the failure cleared (the recipe screen routes by the flag), and
    // leads straight back once it is not.
    setFlag(71, true);
    failure(71);
    ASSERT_STREQ(active(), "mustCleanRinse screen");
    status().failureValue = NO_FAILURE;
    passes(3);
    EXPECT_STREQ(active(), "mustCleanRinse screen");
    setFlag(71, false);
    pass();
    EXPECT_STREQ(active(), "home");
    setFlag(71, true);

    // Door open at creation: 4500 ms of nothing, then the operator screen.
    setFlag(69, true);
    failure(71);
    ASSERT_STREQ(active(), "mustCleanRinse screen");
    const unsigned before = advancedUser_requestCount();
    status().failureValue = NO_FAILURE;
    pass(10);  // the hold-off starts
    // 44 passes of 100 ms make 4400 ms since the hold-off started, just under 4500. The two passes
    // after the checks bring it to 4600.
    for (int t = 0; t < 4400; t += 100) pass(100);
    EXPECT_STREQ(active(), "mustCleanRinse screen");
    EXPECT_EQ(advancedUser_requestCount(), before);
    passes(2, 100);
    // Only an increase is required, not an exact number of requests.
    EXPECT_GT(advancedUser_requestCount(), before);
}

TEST_F(StateScreens, MustCleanRedrawsOncePerModeStartOrEnd) {
    setFlag(70, true);
    failure(71);
    ASSERT_STREQ(active(), "mustCleanRinse screen");
    // Returns how many redraws were requested during n passes. The difference of two readings
    // makes it independent of requests made earlier.
    auto handlerRedraws = [this](int n) {
        const uint32_t before = screens_drawRequests();
        passes(n);
        return screens_drawRequests() - before;
    };
    EXPECT_EQ(handlerRedraws(5), 0u);
    status().machineModeValue = 4;  // eco
    // The mode stays at 4 for all five passes but costs a single redraw: the change counts, not
    // the state. Going back to 1 costs one more.
    EXPECT_EQ(handlerRedraws(5), 1u);
    status().machineModeValue = 1;
    EXPECT_EQ(handlerRedraws(5), 1u);
    EXPECT_STREQ(active(), "mustCleanRinse screen");
}

TEST_F(StateScreens, InternalErrorScreenStaysAndShowsItsText) {
    enter_internal_error_screen(922);
    passes(3);
    EXPECT_STREQ(active(), "internal error screen");
    EXPECT_EQ(internalErrorScreen_lastRequest(), 922);
    EXPECT_EQ(glassPixel(3, 500), 0xC13030u);
    // A failure that home would route to the error screen must not replace this screen.
    status().failureValue = 6;
    passes(5);
    EXPECT_STREQ(active(), "internal error screen");
}

TEST_F(StateScreens, StartupScreenChecksTheInternalErrorAndIsEnteredOnce) {
    enter_startupScreen();
    pass();
    ASSERT_STREQ(active(), "startup screen");
    // Entering again while the screen is active makes no request; a change here would destroy and
    // create it anew.
    enter_startupScreen();
    EXPECT_EQ(screens_pendingScreen(), nullptr);
    passes(5);
    EXPECT_STREQ(active(), "startup screen");
    // The error is set while the screen is already up, so its handler has to look for it on each
    // pass.
    sys_setInternalError(917);
    passes(2);
    EXPECT_STREQ(active(), "internal error screen");
    EXPECT_EQ(internalErrorScreen_lastRequest(), 917);
    // The value is global and would otherwise send the start-up screen of a later test to the
    // error screen.
    sys_setInternalError(0);
}

TEST(PaymentInfo, TheMessageIsShownAsTextWithTheTitle) {
    tavro_test::capturedLog().clear();
    // The percent signs show that the message is never used as a format string: %s and %n would
    // read arguments that don't exist, so the text has to arrive unchanged.
    enter_paymentInfoScreen("100% %s %n off", 4000);
    EXPECT_STREQ(popups_lastTitle(), "Msg from payment system:");
    EXPECT_STREQ(popups_lastMessage(), "100% %s %n off");
    EXPECT_EQ(popups_lastTimedMs(), 4000u);
    EXPECT_STREQ(paymentInfoScreen_lastText(), "100% %s %n off");
}

}  // namespace
