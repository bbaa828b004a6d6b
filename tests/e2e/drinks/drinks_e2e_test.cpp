// A drink from the recipe screen to the finished screen on the whole machine
// (sample model 42SxS001: COFFEE at position 1 with three cup sizes and a
// coffee slider; HOT WATER at 11, push and hold). Each case is one scenario;
// machine-sim's counts of the controller commands are the oracle for what
// was sent (28 brew start, 29 brew stop).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "guiHarness.h"

using tavro_e2e::Image;
using tavro_e2e::Machine;
using tavro_e2e::MachineOptions;
using tavro_e2e::sleepMs;

namespace {

// The progress ring (300 x 300 around the cup) and its tint.
constexpr int RING_X = 150;
constexpr int RING_Y = 469;
constexpr int RING_SIZE = 300;
constexpr uint32_t RING_TINT = 0xE27E3E;
// Buttons: the cup-size screen's NORMAL (170 x 170 picture from y 395),
// the fine-tune START, the brew screen's STOP, the payment CANCEL.
constexpr int NORMAL_X = 300, NORMAL_Y = 480;
constexpr int START_X = 300, START_Y = 940;
constexpr int STOP_X = 300, STOP_Y = 920;
constexpr int CANCEL_X = 300, CANCEL_Y = 920;
// The cancelled mark of the finished screen (150 x 150 from y 300), red.
constexpr int MARK_X = 225, MARK_Y = 300, MARK_SIZE = 150;

// Started by each case after its settings, with the Remote module's notices
// on: the brew and payment services log their steps as those.
const MachineOptions kLater = tavro_e2e::startLater({.log = tavro_e2e::LogSettings::RemoteNotices});

// Pixels of the ring in its tint.
int ringPixels(const Image& img) { return img.countNear(RING_X, RING_Y, RING_SIZE, RING_SIZE, RING_TINT, 40); }

int reddish(const Image& img, int x, int y, int w, int h) {
    int n = 0;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            const uint32_t p = img.pixel(i, j);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r > 150 && g < 90 && b < 90) ++n;
        }
    }
    return n;
}

// COFFEE, the normal size, the fine-tune screen; with shots, the two
// screens are checked: three size pictures, and the rows of COFFEE (coffee,
// milk and sugar at y 620, 720, 820): coffee at three of its five bars,
// milk and sugar at 0 (their linked recipes let them reach 0).
void toFineTune(Machine& m, bool shots = false) {
    size_t mark = m.mark();
    m.tap(170, 212);
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate cupsize screen finished", 8000));
    sleepMs(500);
    if (shots) {
        const Image sizes = m.screenshot("cupsize");
        for (int top : {175, 395, 650}) {
            EXPECT_GT(sizes.notBlank(220, top + 10, 160, 120), 0.05) << "size picture at " << top;
        }
    }
    mark = m.mark();
    m.tap(NORMAL_X, NORMAL_Y);
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate finetune screen finished", 8000));
    sleepMs(500);
    if (shots) {
        const Image tune = m.screenshot("finetune");
        const int lit = tune.countNear(118, 620, 364, 30, RING_TINT, 24);
        // Three of five segments of (364 / 5 - 10) x 30 pixels.
        EXPECT_GT(lit, 3 * 62 * 30 * 9 / 10) << "three bars lit";
        EXPECT_LT(lit, 4 * 62 * 30) << "not four";
        EXPECT_EQ(tune.countNear(118, 720, 364, 130, RING_TINT, 24), 0) << "milk and sugar at 0";
        EXPECT_GT(tune.notBlank(160, 900, 280, 80), 0.02) << "the start button";
    }
}

// From START to the brew screen (a free drink). With shots, milk is raised
// first: COFFEE becomes COFFEE WHITE (Id 200).
void startFreeBrew(Machine& m, bool shots = false) {
    toFineTune(m, shots);
    if (shots) {
        const size_t before = m.mark();
        m.tap(536, 735);
        EXPECT_TRUE(m.waitForLineSince(before, "Slider for MILK set to 1", 4000));
        EXPECT_TRUE(m.waitForLineSince(before, "switchRecipe to 2", 4000));
        sleepMs(400);
    }
    const size_t mark = m.mark();
    m.tap(START_X, START_Y);
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate brew screen", 8000));
    ASSERT_TRUE(m.waitForLineSince(mark, "Starting brew", 8000));
}

}  // namespace

// A free vend: cup size, fine-tune, START; the ring grows in its tint; the
// brew ends on the finished screen, then the recipe screen.
TEST(DrinksE2e, FreeVendBrewsWithAGrowingRingAndFinishes) {
    Machine m(kLater);
    ASSERT_TRUE(m.setUserSetting("FreeDispense", "0"));
    m.startAtRecipeScreen();
    EXPECT_TRUE(m.control("price-policy 2"));
    EXPECT_TRUE(m.control("brew-time 5000"));
    sleepMs(600);
    const size_t start = m.mark();
    startFreeBrew(m, true);
    EXPECT_TRUE(m.expectOrder({"OnCreate cupsize screen", "OnCreate finetune screen", "OnCreate brew screen"}, start));
    EXPECT_FALSE(m.seenSince(start, "OnCreate payment screen"));
    sleepMs(1200);
    const Image early = m.screenshot("brew-early");
    sleepMs(2000);
    const Image later = m.screenshot("brew-later");
    EXPECT_GT(ringPixels(early), 50) << "the tinted part of the ring";
    EXPECT_GT(ringPixels(later), ringPixels(early) + 200) << "the ring grows";
    ASSERT_TRUE(m.waitForLineSince(start, "Brew finished", 10000));
    ASSERT_TRUE(m.waitForLineSince(start, "OnCreate finished screen", 6000));
    const Image finished = m.screenshot("finished");
    EXPECT_EQ(reddish(finished, MARK_X, MARK_Y, MARK_SIZE, MARK_SIZE), 0) << "no cancelled mark";
    EXPECT_TRUE(m.waitForLineSince(start, "OnCreate recipe screen", 30000));
    EXPECT_EQ(m.simCount(28), 1);
    EXPECT_TRUE(m.seenSince(start, "Sending recipe parameters for COFFEE WHITE"));
}

// A paid drink: the payment screen, coins through machine-sim, the brew;
// then a cancelled payment: the failure text, the recipe screen 2.5 s
// later, and no brew start.
TEST(DrinksE2e, PaidWithCoinsThenACancelledPayment) {
    Machine m(kLater);
    ASSERT_TRUE(m.setUserSetting("FreeDispense", "0"));
    m.startAtRecipeScreen();
    EXPECT_TRUE(m.control("brew-time 2000"));
    EXPECT_TRUE(m.control("price 120"));
    size_t mark = m.mark();
    toFineTune(m);
    m.tap(START_X, START_Y);
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate payment screen", 8000));
    ASSERT_TRUE(m.waitForLineSince(mark, "Payment possible -> check status", 8000));
    const Image payment = m.screenshot("payment");
    EXPECT_GT(payment.notBlank(150, 420, 300, 260), 0.05) << "the payment picture";
    EXPECT_EQ(reddish(payment, 225, 475, 150, 150), 0) << "no cancelled mark yet";
    EXPECT_TRUE(m.control("coins 120"));
    ASSERT_TRUE(m.waitForLineSince(mark, "Payment successful", 8000));
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate brew screen", 8000));
    ASSERT_TRUE(m.waitForLineSince(mark, "Starting brew", 8000));
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate recipe screen", 20000));
    EXPECT_EQ(m.simCount(28), 1);

    sleepMs(700);
    mark = m.mark();
    toFineTune(m);
    m.tap(START_X, START_Y);
    ASSERT_TRUE(m.waitForLineSince(mark, "Payment possible -> check status", 8000));
    sleepMs(800);
    m.tap(CANCEL_X, CANCEL_Y);
    ASSERT_TRUE(m.waitForLineSince(mark, "Payment not successful", 8000));
    const auto failed = std::chrono::steady_clock::now();
    sleepMs(300);
    const Image failure = m.screenshot("payment-failed");
    EXPECT_GT(reddish(failure, 225, 475, 150, 150), 500) << "the cancelled mark";
    // The instruction line (top) shows the failure text.
    EXPECT_GT(failure.notBlank(0, 160, 600, 60), 0.01);
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate recipe screen", 8000));
    const auto waited = std::chrono::steady_clock::now() - failed;
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 2000);
    EXPECT_EQ(m.simCount(77), 1) << "one cancel";
    EXPECT_EQ(m.simCount(28), 1) << "no second brew start";
}

// With the cup sensors on: STOP during the brew, and the cup taken away
// during the next one, both end as cancelled; a good drink then waits for
// the cup to be taken.
TEST(DrinksE2e, CupSensorsStopCupRemovalAndWaitingForTheCup) {
    Machine m(kLater);
    ASSERT_TRUE(m.setUserSetting("FreeDispense", "1"));
    ASSERT_TRUE(m.setUserSetting("IoCupSensors", "1"));
    m.startAtRecipeScreen();
    EXPECT_TRUE(m.control("brew-time 8000"));
    EXPECT_TRUE(m.control("cups jumper on"));
    EXPECT_TRUE(m.control("cups left"));
    sleepMs(1500);
    size_t mark = m.mark();
    startFreeBrew(m);
    sleepMs(1500);
    m.tap(STOP_X, STOP_Y);
    ASSERT_TRUE(m.waitForLineSince(mark, "Stop brew", 5000));
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate finished screen", 8000));
    sleepMs(500);
    const Image stopped = m.screenshot("stopped");
    EXPECT_GT(reddish(stopped, MARK_X, MARK_Y, MARK_SIZE, MARK_SIZE), 500) << "the cancelled mark";
    EXPECT_EQ(m.waitSimCount(29, 1, 3000), 1);
    EXPECT_TRUE(m.control("cups none"));
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate recipe screen", 20000));

    EXPECT_TRUE(m.control("cups left"));
    sleepMs(1500);
    mark = m.mark();
    startFreeBrew(m);
    sleepMs(1500);
    EXPECT_TRUE(m.control("cups none"));
    ASSERT_TRUE(m.waitForLineSince(mark, "Stop brew", 5000));
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate finished screen", 8000));
    sleepMs(500);
    const Image removed = m.screenshot("cup-removed");
    EXPECT_GT(reddish(removed, MARK_X, MARK_Y, MARK_SIZE, MARK_SIZE), 500) << "the cancelled mark";
    EXPECT_EQ(m.waitSimCount(29, 2, 3000), 2);
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate recipe screen", 20000));

    // A good drink with the cup sensors: the finished screen waits for the
    // cup to be taken away, however long that takes.
    EXPECT_TRUE(m.control("brew-time 2000"));
    EXPECT_TRUE(m.control("cups left"));
    sleepMs(1500);
    mark = m.mark();
    startFreeBrew(m);
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate finished screen", 8000));
    sleepMs(4000);
    EXPECT_FALSE(m.seenSince(mark, "OnCreate recipe screen")) << "no time-out while the cup stands";
    const Image ready = m.screenshot("ready");
    EXPECT_EQ(reddish(ready, MARK_X, MARK_Y, MARK_SIZE, MARK_SIZE), 0) << "not cancelled";
    EXPECT_TRUE(m.control("cups none"));
    EXPECT_TRUE(m.waitForLineSince(mark, "OnCreate recipe screen", 5000));
}

// The door opened during the brew: the door-open screen.
TEST(DrinksE2e, DoorOpenDuringTheBrew) {
    Machine m(kLater);
    ASSERT_TRUE(m.setUserSetting("FreeDispense", "1"));
    m.startAtRecipeScreen();
    EXPECT_TRUE(m.control("brew-time 8000"));
    const size_t mark = m.mark();
    startFreeBrew(m);
    sleepMs(800);
    EXPECT_TRUE(m.control("flags set 69"));
    EXPECT_TRUE(m.control("failure 69"));
    EXPECT_TRUE(m.waitForLineSince(mark, "OnCreate doorOpen screen", 8000));
    m.screenshot("door-open");
}

// Push and hold (HOT WATER, page 2): the press sends the brew start, the
// release two seconds later the stop, and the finished screen follows.
TEST(DrinksE2e, PushAndHoldBrewsWhileHeld) {
    Machine m(kLater);
    // A drink that needs no payment.
    ASSERT_TRUE(m.setUserSetting("FreeDispense", "1"));
    m.startAtRecipeScreen();
    EXPECT_TRUE(m.control("brew-time 20000"));
    size_t mark = m.mark();
    m.drag(450, 700, 300, 700);
    ASSERT_TRUE(m.waitForLineSince(mark, "swiped pager 2/2", 5000));
    sleepMs(800);
    mark = m.mark();
    // Position 11: page 2, row 1, left.
    m.tap(170, 147 + 65 + 199);
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate finetune screen finished", 8000));
    sleepMs(600);
    const Image screen = m.screenshot("push-and-hold");
    EXPECT_GT(screen.notBlank(160, 900, 280, 80), 0.02) << "the start button";
    mark = m.mark();
    // Press and release by hand so that the brew start is seen while held.
    const std::string d = "DISPLAY=" + m.display();
    ASSERT_EQ(std::system((d + " xdotool mousemove --sync " + std::to_string(START_X) + " " +
                           std::to_string(START_Y) + " mousedown 1").c_str()),
              0);
    EXPECT_TRUE(m.waitForLineSince(mark, "Starting brew", 5000));
    sleepMs(2000);
    EXPECT_EQ(m.simCount(28), 1);
    EXPECT_EQ(m.simCount(29), 0) << "no stop while held";
    ASSERT_EQ(std::system((d + " xdotool mouseup 1").c_str()), 0);
    EXPECT_TRUE(m.waitForLineSince(mark, "Stop brew", 5000));
    EXPECT_TRUE(m.waitForLineSince(mark, "OnCreate finished screen", 5000));
    EXPECT_EQ(m.waitSimCount(29, 1, 3000), 1);
    EXPECT_FALSE(m.seenSince(mark, "OnCreate brew screen"));
}

// A remote vend from the controller goes straight to the brew screen.
TEST(DrinksE2e, RemoteVendGoesStraightToTheBrewScreen) {
    Machine m(kLater);
    m.startAtRecipeScreen();
    EXPECT_TRUE(m.control("brew-time 2000"));
    const size_t mark = m.mark();
    EXPECT_TRUE(m.control("async 159 5"));
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate brew screen", 8000));
    EXPECT_TRUE(m.waitForLineSince(mark, "Starting brew", 8000));
    EXPECT_FALSE(m.seenSince(mark, "OnCreate cupsize screen"));
    EXPECT_FALSE(m.seenSince(mark, "OnCreate finetune screen"));
    EXPECT_TRUE(m.waitForLineSince(mark, "OnCreate finished screen", 10000));
    m.screenshot("remote-vend-finished");
}
