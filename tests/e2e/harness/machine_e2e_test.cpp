// The whole simulated machine: touchui on the sample flash image against
// machine-sim, under its own display.
#include <gtest/gtest.h>

#include "guiHarness.h"

using tavro_e2e::Image;
using tavro_e2e::Machine;

TEST(Machine, StartsOnTheSampleImageAgainstTheSimulatedMachine) {
    Machine m;
    // The order is checked once the last of the lines has been read.
    ASSERT_TRUE(m.waitForLine("System: Reset by software", 10000));
    EXPECT_TRUE(m.expectOrder({"RomFS: Known files: [1-9][0-9]*", "System: Initialisation done", "System: Power on reset",
                               "System: Reset by software"}));

    // The coprocessor answers over the real pseudo-terminals: the machine
    // records touchui's register writes (the proxies' start-up values).
    std::string status = m.sim("status");
    EXPECT_EQ(status.rfind("ok", 0), 0u) << status;

    // The first screen comes up and hands over to the next ones; whichever
    // is shown, the frame reaching the window is painted, not black.
    ASSERT_TRUE(m.waitForScreen("update screen", 10000));
    Image shot = m.waitForPicture([](const Image& i) { return i.notBlank(0, 0, 600, 1024) > 0.2; }, 10000);
    ASSERT_TRUE(shot.valid());
    EXPECT_GT(shot.notBlank(0, 0, 600, 1024), 0.2);

    // Touches reach the program without disturbing it.
    m.tap(300, 500);
    m.drag(300, 300, 300, 400);
    EXPECT_TRUE(m.touchuiAlive());
}
