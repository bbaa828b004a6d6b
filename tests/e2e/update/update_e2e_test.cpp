// The update screen on the whole machine under its own Xvfb against
// machine-sim: without a medium it starts the controller's application,
// arms the watchdog and hands over to the start-up screen, which waits for
// the synchronisation and opens the recipe screen; a flash image lacking a
// bundle stops on the update screen with the failure in red.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "guiHarness.h"
#include "support/machine_sim.h"

using tavro_e2e::Image;
using tavro_e2e::Machine;
using tavro_e2e::MachineOptions;
using tavro_e2e::sleepMs;

namespace {

// The start-up screen: its text row and its ring.
const Image::Rect kStartupText = {0, 185, 600, 80};
const Image::Rect kStartupRing = {100, 280, 400, 380};

// Application starts (request 200) in machine-sim's trace.
int applicationStarts(const Machine& m) {
    const std::string t = sim_test::readFile(m.file("sim/trace.log"));
    std::regex re(" req seq=\\d+ 200\\b");
    return static_cast<int>(std::distance(std::sregex_iterator(t.begin(), t.end(), re), std::sregex_iterator()));
}

Image crop(const Image& shot, const Image::Rect& r) {
    Image out;
    out.width = r.w;
    out.height = r.h;
    for (int y = r.y; y < r.y + r.h; y++) {
        for (int x = r.x; x < r.x + r.w; x++) {
            const uint32_t p = shot.pixel(x, y);
            out.rgb.push_back(static_cast<uint8_t>(p >> 16));
            out.rgb.push_back(static_cast<uint8_t>(p >> 8));
            out.rgb.push_back(static_cast<uint8_t>(p));
        }
    }
    return out;
}

// From the first pass of the update screen to the recipe screen.
void walkToTheRecipeScreen(Machine& m, bool watchdogReset) {
    ASSERT_TRUE(m.waitForScreen("startup screen", 20000));
    // The start-up screen waits at least 2 s for the synchronisation.
    ASSERT_TRUE(m.waitForLine("OnCreate startup screen finished", 5000));
    Image first = m.waitForPicture(
        [](const Image& i) { return i.notBlank(kStartupText.x, kStartupText.y, kStartupText.w, kStartupText.h) > 0.01; },
        1500);
    ASSERT_TRUE(first.valid());
    EXPECT_GT(first.notBlank(kStartupText.x, kStartupText.y, kStartupText.w, kStartupText.h), 0.01);
    sleepMs(300);
    Image second = m.screenshot("startup");
    ASSERT_TRUE(second.valid());
    EXPECT_GT(crop(first, kStartupRing).differingPixels(crop(second, kStartupRing)), 50) << "the ring stands still";

    ASSERT_TRUE(m.waitForScreen("recipe screen", 20000));
    std::vector<std::string> order = {"Views: Entering update state SOFTWARE_UP_TO_DATE",
                                      "Views: Entering update state START_APPLICATION",
                                      "Views: OnCreate startup screen", "Remote: Application synched",
                                      "Views: OnCreate recipe screen"};
    if (watchdogReset) order.insert(order.begin(), "Reset by WDT !!!");
    EXPECT_TRUE(m.expectOrder(order));
    // The controller's application is started only once the update screen
    // has decided, and once.
    EXPECT_TRUE(m.expectOrder({"Views: Entering update state START_APPLICATION", "Remote: Starting app"}));
    EXPECT_FALSE(m.expectOrder({"Remote: Starting app", "Views: Entering update state START_APPLICATION"}));
    EXPECT_EQ(applicationStarts(m), 1);
    EXPECT_FALSE(m.seenSince(0, "Entering update state (BUSY|FAILED)"));
    EXPECT_TRUE(m.touchuiAlive());
}

}  // namespace

// The controller protocol's notices on ("Starting app", "Application synched").
TEST(UpdateE2e, WithAnAttemptAndNoMediumStartsTheMachine) {
    MachineOptions o;
    o.log = tavro_e2e::LogSettings::RemoteNotices;
    Machine m(o);
    walkToTheRecipeScreen(m, false);
    EXPECT_FALSE(m.seenSince(0, "Reset by WDT"));
}

TEST(UpdateE2e, WithoutAnAttemptTakesTheSamePath) {
    MachineOptions o;
    o.attempt = -1;
    o.log = tavro_e2e::LogSettings::RemoteNotices;
    Machine m(o);
    walkToTheRecipeScreen(m, true);
}

// A bundle missing from the image: the update screen lists it in red and
// stays; the controller's application is never started.
TEST(UpdateE2e, AMissingBundleStopsWithTheFailureInRed) {
    Machine m(tavro_e2e::startLater());
    ASSERT_TRUE(m.dropRomFile("flag_resources_p.bin"));
    m.start();
    ASSERT_TRUE(m.waitForLine("Loading resources failed!", 20000));
    ASSERT_TRUE(m.waitForLine("Entering update state FAILED", 5000));
    Image shot = m.waitForPicture([](const Image& i) { return i.countNear(0, 690, 600, 120, 0xFF0000, 60) > 100; },
                                  5000);
    ASSERT_TRUE(shot.valid());
    EXPECT_GT(shot.countNear(0, 690, 600, 120, 0xFF0000, 60), 100);
    // The version row stays white above it.
    EXPECT_GT(shot.countNear(0, 170, 600, 40, 0xFFFFFF, 40), 100);
    sleepMs(3000);
    EXPECT_TRUE(m.touchuiAlive());
    EXPECT_FALSE(m.seenSince(0, "OnCreate startup screen"));
    EXPECT_EQ(applicationStarts(m), 0);
}
