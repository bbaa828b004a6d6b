// The first screen on the whole machine: created, painted, and touched
// through the pointer as the board's touch arrives. The flash image lacks a
// resource bundle, so that the update screen stays (with its failure) and
// its version text can be touched.
#include <gtest/gtest.h>

#include "guiHarness.h"

using tavro_e2e::Image;
using tavro_e2e::Machine;
using tavro_e2e::MachineOptions;

namespace {

MachineOptions later() {
    MachineOptions o;
    o.startNow = false;
    return o;
}

// A machine whose update screen stops at its failure.
struct StoppedMachine : Machine {
    StoppedMachine() : Machine(later()) {
        EXPECT_TRUE(dropRomFile("flag_resources_p.bin"));
        start();
    }
};

// The version text: centred, its top at y 175.
constexpr int VERSION_X = 300;
constexpr int VERSION_Y = 186;

void waitUntilShown(Machine& m) {
    ASSERT_TRUE(m.waitForScreen("update screen", 10000));
    ASSERT_TRUE(m.waitForLine("Views: OnCreate update screen finished", 5000));
    ASSERT_TRUE(m.waitForLine("Views: Entering update state FAILED", 10000));
    Image shot = m.waitForPicture([](const Image& i) { return i.notBlank(0, 170, 600, 40) > 0.01; }, 5000);
    ASSERT_TRUE(shot.valid());
}

}  // namespace

TEST(PlaceholderScreen, ShowsTheVersionRowAndTheFailureOnBlack) {
    StoppedMachine m;
    waitUntilShown(m);
    Image shot = m.screenshot("update-screen");
    ASSERT_TRUE(shot.valid());
    // White text pixels in the version row, centred.
    const int text = shot.countNear(0, 170, 600, 40, 0xFFFFFF, 40);
    EXPECT_GT(text, 200);
    EXPECT_GT(shot.countNear(150, 170, 150, 40, 0xFFFFFF, 40), 50);
    EXPECT_GT(shot.countNear(300, 170, 150, 40, 0xFFFFFF, 40), 50);
    // Black above it and down to the failure text, which is red.
    EXPECT_EQ(shot.countNear(0, 0, 600, 165, 0x000000, 4), 600 * 165);
    EXPECT_EQ(shot.countNear(0, 215, 600, 690 - 215, 0x000000, 4), 600 * (690 - 215));
    EXPECT_GT(shot.countNear(0, 690, 600, 200, 0xFF0000, 60), 100);
    EXPECT_EQ(shot.countNear(0, 690, 600, 200, 0xFFFFFF, 40), 0);
}

TEST(PlaceholderScreen, TapPressesAndReleasesTheVersionText) {
    StoppedMachine m;
    waitUntilShown(m);
    size_t mark = m.mark();
    m.tap(VERSION_X, VERSION_Y);
    ASSERT_TRUE(m.waitForLineSince(mark, "Views: touch press&release version$", 5000));
    EXPECT_TRUE(m.expectOrder({"Views: touch press version$", "Views: touch press&release version$"}, mark));
    EXPECT_FALSE(m.seenSince(mark, "stray touch release"));
    // A tap beside the text reaches no view.
    mark = m.mark();
    m.tap(300, 600);
    m.tap(VERSION_X, VERSION_Y);
    ASSERT_TRUE(m.waitForLineSince(mark, "Views: touch press&release version$", 5000));
    std::vector<std::string> presses;
    for (const std::string& l : m.linesSince(mark)) {
        if (l.find("touch press") != std::string::npos) presses.push_back(l);
    }
    EXPECT_EQ(presses.size(), 2u);
    EXPECT_TRUE(m.touchuiAlive());
}

TEST(PlaceholderScreen, HoldRepeatsBeforeTheRelease) {
    StoppedMachine m;
    waitUntilShown(m);
    size_t mark = m.mark();
    m.hold(VERSION_X, VERSION_Y, 2000);
    ASSERT_TRUE(m.waitForLineSince(mark, "Views: touch press&release version$", 5000));
    EXPECT_TRUE(m.expectOrder({"Views: touch press version$", "Views: repeated touch$",
                               "Views: touch press&release version$"},
                              mark));
}

TEST(PlaceholderScreen, DragOffTheTextIsAStrayRelease) {
    StoppedMachine m;
    waitUntilShown(m);
    size_t mark = m.mark();
    m.drag(VERSION_X, VERSION_Y, VERSION_X, VERSION_Y + 100);
    ASSERT_TRUE(m.waitForLineSince(mark, "Views: stray touch release version$", 5000));
    EXPECT_TRUE(m.expectOrder({"Views: touch press version$", "Views: stray touch release version$"}, mark));
    EXPECT_FALSE(m.seenSince(mark, "touch press&release"));
}

// Two machines side by side: each display gets only its own touches.
TEST(PlaceholderScreen, TwoMachinesSeeOnlyTheirOwnTaps) {
    StoppedMachine a;
    StoppedMachine b;
    waitUntilShown(a);
    waitUntilShown(b);
    ASSERT_NE(a.display(), b.display());
    size_t markA = a.mark();
    size_t markB = b.mark();
    a.tap(VERSION_X, VERSION_Y);
    ASSERT_TRUE(a.waitForLineSince(markA, "Views: touch press&release version$", 5000));
    EXPECT_FALSE(b.seenSince(markB, "touch press"));

    markA = a.mark();
    b.tap(VERSION_X, VERSION_Y);
    ASSERT_TRUE(b.waitForLineSince(markB, "Views: touch press&release version$", 5000));
    EXPECT_FALSE(a.waitForLineSince(markA, "touch press", 300));
}
