// The machine state screens end to end: the controller's failures and
// flags, set through machine-sim's control socket, lead touchui from the
// recipe screen to each state screen and back; the error screen's reset
// button ends the program with status 0; a controller without an
// application leaves touchui on the internal error screen.
#include <gtest/gtest.h>

#include <string>

#include "guiHarness.h"

using tavro_e2e::Image;
using tavro_e2e::Machine;
using tavro_e2e::sleepMs;

namespace {

constexpr uint32_t ERROR_FRAME = 0xC13030;
// The error screen's reset button (x 150..449, y 480..579).
constexpr int RESET_X = 300;
constexpr int RESET_Y = 530;

// The left and right edges and the button row in the frame colour.
bool framed(const Image& shot, uint32_t colour) {
    return shot.countNear(0, 300, 10, 400, colour, 24) > 3600 && shot.countNear(590, 300, 10, 400, colour, 24) > 3600 &&
           shot.countNear(100, 1015, 400, 9, colour, 24) > 3000;
}

}  // namespace

TEST(StateScreensE2e, AControllerWithoutApplicationLeavesTheInternalErrorScreenUp) {
    Machine m;
    EXPECT_TRUE(m.control("no-app"));
    ASSERT_TRUE(m.waitForScreen("internal error screen", 30000));
    const size_t mark = m.mark();
    Image shot = m.waitForPicture([](const Image& i) { return framed(i, ERROR_FRAME); }, 5000);
    EXPECT_TRUE(framed(shot, ERROR_FRAME)) << "no error frame";
    // The instruction bar carries the text, the QR code lies below.
    EXPECT_GT(shot.notBlank(20, 20, 560, 150), 0.01);
    EXPECT_GT(shot.countNear(200, 720, 200, 200, 0xFFFFFF, 40), 1000);
    sleepMs(10000);
    EXPECT_TRUE(m.touchuiAlive());
    for (const std::string& s : m.screensSince(mark)) EXPECT_EQ(s.rfind("internal error screen", 0), 0u) << s;
}

TEST(StateScreensE2e, ErrorAtTheFirstAttemptIsResetThroughTheDoorAndTheButton) {
    Machine m(tavro_e2e::startLater());
    ASSERT_NO_FATAL_FAILURE(m.startAtRecipeScreen());
    size_t mark = m.mark();
    EXPECT_TRUE(m.control("failure 6"));
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate error screen$", 5000));
    EXPECT_TRUE(m.waitForLineSince(mark, "Attempt 1 -> enabling reset button", 2000));
    Image shot = m.waitForPicture([](const Image& i) { return framed(i, ERROR_FRAME); }, 5000);
    EXPECT_TRUE(framed(shot, ERROR_FRAME));
    // Door closed: the button is there but does nothing.
    m.tap(RESET_X, RESET_Y);
    sleepMs(500);
    EXPECT_TRUE(m.touchuiAlive());
    EXPECT_TRUE(m.control("flags set 69"));
    sleepMs(600);
    m.expectExit();
    m.tap(RESET_X, RESET_Y);
    EXPECT_EQ(m.exitStatus(5000), 0);
}

TEST(StateScreensE2e, WarningsAndInformationComeAndGo) {
    Machine m(tavro_e2e::startLater());
    ASSERT_NO_FATAL_FAILURE(m.startAtRecipeScreen());
    struct Step {
        const char* flag;  // flag set with the failure, or null
        const char* failure;
        const char* screen;
    };
    const Step steps[] = {
        {nullptr, "failure 65", "info screen"},
        {nullptr, "failure 66", "dripTrayFull screen"},
        {"flags set 71", "failure 71", "mustCleanRinse screen"},
    };
    for (const Step& s : steps) {
        size_t mark = m.mark();
        if (s.flag != nullptr) {
            ASSERT_TRUE(m.control(s.flag));
        }
        ASSERT_TRUE(m.control(s.failure));
        ASSERT_TRUE(m.waitForLineSince(mark, std::string("OnCreate ") + s.screen + "$", 5000)) << s.failure;
        mark = m.mark();
        EXPECT_TRUE(m.control("flags 0"));
        EXPECT_TRUE(m.control("failure 116"));
        ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate recipe screen$", 5000)) << s.failure;
    }
    EXPECT_TRUE(m.touchuiAlive());
}
