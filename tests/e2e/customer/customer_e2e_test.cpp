// The customer screens on the whole machine (sample model 42SxS001: 13
// recipes at positions 1..13, position 7 empty; COFFEE at 1 with three cup
// sizes, HOT WATER at 11 with one). Each case is one scenario.
#include <gtest/gtest.h>

#include <string>

#include "guiHarness.h"

using tavro_e2e::Image;
using tavro_e2e::Machine;
using tavro_e2e::MachineOptions;
using tavro_e2e::sleepMs;
using tavro_e2e::startLater;

namespace {

constexpr uint32_t PRICE_COLOUR = 0xE27E3E;
constexpr uint32_t PLACEHOLDER_RED = 0xFF1F1F;
constexpr uint32_t UNTESTED_BORDER = 0xEC3737;

// Large icons: 4 a page, x centres 150 / 450, picture tops 117 + 423 row,
// pictures about 260 x 250, price lines 275 below the top.
struct LargeButton {
    int x, top;
};
const LargeButton PAGE1_LARGE[4] = {{150, 117}, {450, 117}, {150, 540}, {450, 540}};

// Small icons: 8 a page, x 170 / 430, tops 147 + 199 row, about 130 x 130.
int smallX(int position) { return ((position - 1) % 2 == 0) ? 170 : 430; }
int smallCentreY(int position) { return 147 + 65 + 199 * (((position - 1) % 8) / 2); }

// machine-sim's backlight once the coprocessor's fade (3 % every 54 ms) has
// reached value, or the last one read after 3 s.
std::string backlightReaching(Machine& m, int value) {
    const std::string wanted = "ok " + std::to_string(value);
    std::string now;
    for (int i = 0; i < 30; i++) {
        now = m.sim("get backlight");
        if (now == wanted) break;
        sleepMs(100);
    }
    return now;
}

// Back to the recipe screen from any customer screen: eco and out again.
void backThroughEco(Machine& m) {
    size_t mark = m.mark();
    EXPECT_TRUE(m.control("mode 4"));
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate eco screen", 8000));
    mark = m.mark();
    EXPECT_TRUE(m.control("mode 1"));
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate recipe screen", 8000));
    sleepMs(700);
}

}  // namespace

// Prices on, large icons: buttons with pictures and prices, the untested
// border, no placeholder; a short swipe glides back, a long one turns.
TEST(CustomerE2e, RecipeScreenShowsPricesAndSwipesPages) {
    Machine m(startLater());
    ASSERT_TRUE(m.setUserSetting("ShowLargeRecipeIcons", "1"));
    ASSERT_TRUE(m.setUserSetting("ScreensaverActivationTime", "200"));
    m.startAtRecipeScreen();

    Image page1 = m.screenshot("recipe-page1");
    ASSERT_TRUE(page1.valid());
    for (const LargeButton& b : PAGE1_LARGE) {
        EXPECT_GT(page1.notBlank(b.x - 100, b.top + 20, 200, 200), 0.05) << "button at " << b.x << "," << b.top;
        EXPECT_GT(page1.countNear(b.x - 120, b.top + 270, 240, 40, PRICE_COLOUR, 40), 10)
            << "price of the button at " << b.x << "," << b.top;
    }
    EXPECT_EQ(page1.countNear(0, 0, 600, 1024, PLACEHOLDER_RED, 6), 0);
    EXPECT_LE(tavro_e2e::Image::distance(page1.pixel(2, 2), UNTESTED_BORDER), 12);

    // 100 px: back to where it was.
    m.drag(450, 700, 350, 700);
    sleepMs(1500);
    Image back = m.screenshot("recipe-glided-back");
    EXPECT_LT(page1.differingPixels(back, 24, {{420, 0, 180, 40}}), 600);

    // 130 px: the second page (4 pages with 13 positions).
    size_t mark = m.mark();
    m.drag(450, 700, 320, 700);
    EXPECT_TRUE(m.waitForLineSince(mark, "swiped pager 2/4", 5000));
}

// Small icons (prices shown): each kind of recipe leads where its data says.
TEST(CustomerE2e, TappingRecipesSelectsThemByTheirData) {
    Machine m(startLater());
    m.startAtRecipeScreen();

    // COFFEE (Id 100, three cup sizes) -> cup size.
    size_t mark = m.mark();
    m.tap(smallX(1), smallCentreY(1));
    EXPECT_TRUE(m.waitForLineSince(mark, "Selected recipe no 100", 5000));
    EXPECT_TRUE(m.waitForLineSince(mark, "OnCreate cupsize screen", 5000));
    backThroughEco(m);

    // The empty position 7 does nothing.
    mark = m.mark();
    m.tap(smallX(7), smallCentreY(7));
    sleepMs(800);
    EXPECT_FALSE(m.seenSince(mark, "Selected recipe"));

    // Page 2: HOT WATER (Id 1000, one size) at 11 -> fine-tune.
    mark = m.mark();
    m.drag(450, 700, 300, 700);
    ASSERT_TRUE(m.waitForLineSince(mark, "swiped pager 2/2", 5000));
    sleepMs(1200);
    mark = m.mark();
    m.tap(smallX(11), smallCentreY(11));
    EXPECT_TRUE(m.waitForLineSince(mark, "Selected recipe no 1000", 5000));
    EXPECT_TRUE(m.waitForLineSince(mark, "OnCreate finetune screen", 5000));
}

// The screensaver after its time, and back on a tap.
TEST(CustomerE2e, ScreensaverComesAfterItsTimeAndLeavesOnATap) {
    Machine m(startLater());
    ASSERT_TRUE(m.setUserSetting("ScreensaverActivationTime", "3"));
    ASSERT_TRUE(m.setUserSetting("ScreensaverType", "1"));
    m.startAtRecipeScreen();
    size_t mark = m.mark();
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate screensaver", 8000));
    sleepMs(800);
    Image idle = m.screenshot("screensaver");
    EXPECT_GT(idle.notBlank(150, 235, 300, 300), 0.05);  // the cup
    mark = m.mark();
    m.tap(300, 500);
    EXPECT_TRUE(m.waitForLineSince(mark, "OnCreate recipe screen", 5000));
}

// The analogue clock: case, numbers and dial with the hands over them.
TEST(CustomerE2e, ClockScreensaverShowsTheClock) {
    Machine m(startLater());
    ASSERT_TRUE(m.setUserSetting("ScreensaverActivationTime", "2"));
    ASSERT_TRUE(m.setUserSetting("ScreensaverType", "3"));
    // Case style 2, numbers style 1, dial on (4 bits each from bit 0).
    ASSERT_TRUE(m.setUserSetting("clockScreenSaverOptions", std::to_string(0x0112)));
    m.startAtRecipeScreen();
    size_t mark = m.mark();
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate screensaver", 8000));
    sleepMs(1000);
    Image clock = m.screenshot("clock");
    EXPECT_GT(clock.notBlank(100, 240, 400, 400), 0.2);
    EXPECT_EQ(clock.countNear(0, 0, 600, 1024, PLACEHOLDER_RED, 6), 0);
}

// Eco as the controller reports the mode: the eco backlight, and a tap
// after the finger was off asks the controller to leave (73).
TEST(CustomerE2e, EcoFollowsTheMachineMode) {
    Machine m(startLater());
    ASSERT_TRUE(m.setUserSetting("ScreensaverActivationTime", "200"));
    m.startAtRecipeScreen();

    size_t mark = m.mark();
    m.sim("mode 4");
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate eco screen", 8000));
    sleepMs(800);
    // EcoBacklightPwm of the sample machine record (eco backlight on).
    EXPECT_EQ(backlightReaching(m, 30), "ok 30");
    const int before = m.simCount(73);
    m.tap(300, 500);
    EXPECT_GT(m.waitSimCount(73, before + 1, 3000), before);
    m.sim("mode 1");
    EXPECT_TRUE(m.waitForLineSince(mark, "OnCreate recipe screen", 8000));
}

// Standby (a tap opens the PIN entry) and blocked (taps do nothing).
TEST(CustomerE2e, StandbyAndBlockedFollowTheMachineMode) {
    Machine m(startLater());
    ASSERT_TRUE(m.setUserSetting("ScreensaverActivationTime", "200"));
    m.startAtRecipeScreen();

    size_t mark = m.mark();
    m.sim("mode 2");
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate standby screen", 8000));
    sleepMs(800);
    // StandbyBacklightPwm of the sample machine record (eco backlight on).
    EXPECT_EQ(backlightReaching(m, 10), "ok 10");
    size_t tapMark = m.mark();
    m.tap(300, 500);
    EXPECT_TRUE(m.waitForLineSince(tapMark, "Popups: .*(PIN|pincode)", 5000));
    EXPECT_EQ(backlightReaching(m, 80), "ok 80");  // the normal backlight again
    m.sim("mode 1");
    EXPECT_TRUE(m.waitForLineSince(mark, "OnCreate recipe screen", 8000));
    sleepMs(700);

    mark = m.mark();
    m.sim("mode 6");
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate blocked screen", 8000));
    sleepMs(800);
    EXPECT_EQ(backlightReaching(m, 10), "ok 10");
    tapMark = m.mark();
    m.tap(300, 500);
    m.tap(300, 800);
    sleepMs(1000);
    EXPECT_TRUE(m.screensSince(tapMark).empty());
    m.sim("mode 1");
    EXPECT_TRUE(m.waitForLineSince(mark, "OnCreate recipe screen", 8000));
}

// The door open (failure 69 with its flag): CLOSE DOOR, dimmed buttons, the
// menu button, and no screensaver.
TEST(CustomerE2e, DoorOpenDimsTheButtonsAndHoldsTheScreensaver) {
    Machine m(startLater());
    ASSERT_TRUE(m.setUserSetting("ScreensaverActivationTime", "4"));
    ASSERT_TRUE(m.setUserSetting("ScreensaverType", "1"));
    m.startAtRecipeScreen();
    Image closed = m.screenshot("door-closed");
    size_t mark = m.mark();
    m.sim("flags set 69");
    m.sim("failure 69");
    sleepMs(1500);
    Image open = m.screenshot("door-open");
    // The instruction area (top centre) changed.
    EXPECT_GT(closed.differingPixels(open, 24, {{0, 80, 600, 944}, {0, 0, 130, 120}, {470, 0, 130, 120}}), 50);
    // Button pictures dimmed (drawn with alpha 80 and a faint shadow; on
    // the sample's light background they turn paler): the first button's
    // picture area changed throughout.
    EXPECT_GT(closed.differingPixels(open, 24, {{0, 0, 100, 1024}, {240, 0, 360, 1024}, {0, 0, 600, 150},
                                                {0, 290, 600, 734}}),
              3000);
    // The menu button (top left) appeared.
    EXPECT_GT(closed.differingPixels(open, 24, {{100, 0, 500, 1024}, {0, 0, 100, 30}, {0, 120, 100, 904}}), 100);
    // Well past the screensaver time: still the recipe screen.
    sleepMs(7000);
    EXPECT_FALSE(m.seenSince(mark, "OnCreate screensaver"));
}

// A remote vend of position 1 brews without payment; an empty position is
// refused.
TEST(CustomerE2e, RemoteVendBrewsOrIsRefused) {
    Machine m(startLater());
    ASSERT_TRUE(m.setUserSetting("ScreensaverActivationTime", "200"));
    m.startAtRecipeScreen();
    EXPECT_TRUE(m.control("brew-time 1000"));
    size_t mark = m.mark();
    EXPECT_TRUE(m.control("async 159 1"));
    ASSERT_TRUE(m.waitForLineSince(mark, "OnCreate brew screen", 8000));
    EXPECT_FALSE(m.seenSince(mark, "OnCreate payment screen"));
    backThroughEco(m);

    mark = m.mark();
    const std::string before = m.sim("get vend-nacks");
    EXPECT_TRUE(m.control("async 159 7"));
    sleepMs(2000);
    const std::string afterEmpty = m.sim("get vend-nacks");
    EXPECT_NE(afterEmpty, before);
    // A position beyond the 24 buttons is refused as well.
    EXPECT_TRUE(m.control("async 159 255"));
    sleepMs(2000);
    EXPECT_NE(m.sim("get vend-nacks"), afterEmpty);
    EXPECT_FALSE(m.seenSince(mark, "OnCreate brew screen"));
}

// Direct choice: a tap goes to the payment while the drink must be paid, and
// brews at once when the controller makes it free.
TEST(CustomerE2e, DirectChoicePaysOrBrewsAtOnce) {
    Machine m(startLater());
    ASSERT_TRUE(m.setUserSetting("ScreensaverActivationTime", "200"));
    ASSERT_TRUE(m.setUserSetting("DirectChoice", "1"));
    m.startAtRecipeScreen();
    EXPECT_TRUE(m.control("brew-time 1000"));

    // The controller's free vend: no payment, the brew at once.
    EXPECT_TRUE(m.control("price-policy 2"));
    sleepMs(1000);
    size_t mark = m.mark();
    m.tap(smallX(1), smallCentreY(1));
    EXPECT_TRUE(m.waitForLineSince(mark, "Selected recipe no 100", 5000));
    EXPECT_TRUE(m.waitForLineSince(mark, "OnCreate brew screen", 5000));
    EXPECT_FALSE(m.seenSince(mark, "OnCreate payment screen"));
    backThroughEco(m);

    // Prices shown (free vend off, normal policy): the drink is paid first.
    EXPECT_TRUE(m.control("price-policy 0"));
    sleepMs(1000);
    mark = m.mark();
    m.tap(smallX(1), smallCentreY(1));
    EXPECT_TRUE(m.waitForLineSince(mark, "Selected recipe no 100", 5000));
    EXPECT_TRUE(m.waitForLineSince(mark, "OnCreate payment screen", 5000));
    EXPECT_FALSE(m.seenSince(mark, "OnCreate brew screen"));
}

// The duo sample (63BBD001, blend choice on): COFFEE has the blend
// counterpart DECAF -> the blend screen.
TEST(CustomerE2e, RecipeWithABlendCounterpartOpensTheBlendScreen) {
    MachineOptions duo;
    duo.duoImage = true;
    Machine m(startLater(duo));
    m.startAtRecipeScreen();
    size_t mark = m.mark();
    m.tap(smallX(1), smallCentreY(1));
    EXPECT_TRUE(m.waitForLineSince(mark, "Selected recipe no 100", 5000));
    EXPECT_TRUE(m.waitForLineSince(mark, "OnCreate blend screen", 5000));
}
