// The machine state screens against machine-sim: the protocol task, the
// handler, the transport and the coprocessor channels over real
// pseudo-terminals bring the controller's failures and flags to the
// screens; the screen manager runs on the test thread and its frames are
// painted into an image surface.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "screens/advancedUser.h"
#include "screens/machineStateScreens.h"
#include "src/sysinfo.h"
#include "support/touchui_stack.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using touchui_test::activeView;
using touchui_test::Stack;

std::string log() { return touchui_test::loggedText(); }

bool has(const T_VIEW* view, uint16_t bit) { return touchui_test::hasProperty(view, bit); }

// The stack with the screen task, on the screen below the state screens.
class StateSim : public touchui_test::SimTest {
protected:
    void startSynchronised(Stack& stack, int attempt) {
        stack.start(attempt);
        ASSERT_TRUE(stack.runUntilLogged("Application synched")) << log();
        ASSERT_STREQ(Stack::active(), "home");
    }
};

TEST_F(StateSim, ResetButtonFollowsTheDoorFlagAtAttemptOneAndIsWithheldAtAttemptFour) {
    Stack stack(touchui_test::withScreens());
    startSynchronised(stack, 1);
    control("failure 6");
    ASSERT_TRUE(stack.runUntilScreen("error screen")) << log();
    EXPECT_NE(log().find("Attempt 1 -> enabling reset button"), std::string::npos) << log();
    T_VIEW* reset = activeView("reset");
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(has(reset, VIEW_VISIBLE));
    EXPECT_FALSE(has(reset, VIEW_ENABLED));
    for (int round = 0; round < 2; ++round) {
        control("flags set 69");
        EXPECT_TRUE(stack.runUntil([&] { return has(reset, VIEW_ENABLED); }, 3s)) << round;
        control("flags clear 69");
        EXPECT_TRUE(stack.runUntil([&] { return !has(reset, VIEW_ENABLED); }, 3s)) << round;
    }
    EXPECT_STREQ(Stack::active(), "error screen");

    // Cleared: back to the screen below; at the fourth attempt no reset.
    control("failure 116");
    ASSERT_TRUE(stack.runUntilScreen("home")) << log();
    sys_setStartAttempt(4);
    control("flags set 69");
    control("failure 6");
    ASSERT_TRUE(stack.runUntilScreen("error screen")) << log();
    EXPECT_NE(log().find("Attempt 4 -> no further resets possible"), std::string::npos) << log();
    stack.runFor(500ms);
    reset = activeView("reset");
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(has(reset, VIEW_VISIBLE));
    EXPECT_FALSE(has(reset, VIEW_ENABLED));
}

TEST_F(StateSim, DripTrayThenDoorOpenLeavesAndTheScreenBelowChoosesTheDoorScreen) {
    Stack stack(touchui_test::withScreens());
    startSynchronised(stack, 1);
    control("failure 66");
    ASSERT_TRUE(stack.runUntilScreen("dripTrayFull screen")) << log();
    control("failure 69");
    ASSERT_TRUE(stack.runUntilScreen("doorOpen screen")) << log();
    std::string l = log();
    size_t drip = l.find("OnCreate dripTrayFull screen");
    size_t home = l.find("OnCreate home", drip);
    size_t door = l.find("OnCreate doorOpen screen", drip);
    EXPECT_LT(drip, home);
    EXPECT_LT(home, door);
    control("failure 116");
    ASSERT_TRUE(stack.runUntilScreen("home")) << log();
    stack.runFor(300ms);
    EXPECT_STREQ(Stack::active(), "home");
}

TEST_F(StateSim, BoilerHeatingShowsTheRisingTemperatureAndPollsInputsOnlyWhileShown) {
    Stack stack(touchui_test::withScreens());
    startSynchronised(stack, 1);
    EXPECT_EQ(sim.count(72), 0);
    control("inputs temp=20");
    control("failure 65");
    ASSERT_TRUE(stack.runUntilScreen("info screen")) << log();
    for (int t : {20, 35, 50, 65, 80, 92}) {
        control("inputs temp=" + std::to_string(t));
        EXPECT_TRUE(stack.runUntil([&] { return infoScreen_shownTemperature() == t; }, 3s))
            << t << " shown " << infoScreen_shownTemperature();
    }
    // The machine picture takes touch only while the door input is open.
    T_VIEW* machine = activeView("machine");
    ASSERT_NE(machine, nullptr);
    EXPECT_FALSE(has(machine, VIEW_ENABLED));
    control("inputs temp=92 door=1");
    EXPECT_TRUE(stack.runUntil([&] { return has(machine, VIEW_ENABLED); }, 3s));
    control("inputs temp=92 door=0");
    EXPECT_TRUE(stack.runUntil([&] { return !has(machine, VIEW_ENABLED); }, 3s));
    EXPECT_GT(sim.count(72), 0);

    control("failure 116");
    ASSERT_TRUE(stack.runUntilScreen("home")) << log();
    stack.runFor(300ms);
    const int polled = sim.count(72);
    stack.runFor(1500ms);
    EXPECT_EQ(sim.count(72), polled) << "inputs still polled after the info screen was left";
}

TEST_F(StateSim, MustRinseHoldsOffOnlyWhenTheDoorWasOpenAtCreation) {
    Stack stack(touchui_test::withScreens());
    startSynchronised(stack, 1);
    // Door closed: stays while the rinse is still required, and leaves as
    // soon as neither the failure nor the flag is there.
    control("flags set 71");
    control("failure 71");
    ASSERT_TRUE(stack.runUntilScreen("mustCleanRinse screen")) << log();
    control("failure 116");
    stack.runFor(1000ms);
    EXPECT_STREQ(Stack::active(), "mustCleanRinse screen");
    control("flags clear 71");
    EXPECT_TRUE(stack.runUntilScreen("home", 1500ms)) << log();
    control("flags set 71");

    // Door open at creation: nothing for 4500 ms, then the operator screen.
    control("flags set 69");
    control("failure 71");
    ASSERT_TRUE(stack.runUntilScreen("mustCleanRinse screen")) << log();
    const auto created = Clock::now();
    const unsigned before = advancedUser_requestCount();
    control("failure 116");
    stack.runFor(3500ms);
    EXPECT_STREQ(Stack::active(), "mustCleanRinse screen");
    EXPECT_EQ(advancedUser_requestCount(), before);
    EXPECT_TRUE(stack.runUntil([&] { return advancedUser_requestCount() > before; }, 3s));
    EXPECT_GE(Clock::now() - created, 4400ms);
    // The door closed again and the rinse done: back to the screen below.
    control("flags clear 69");
    control("flags clear 71");
    EXPECT_TRUE(stack.runUntilScreen("home", 2s)) << log();
}

}  // namespace
