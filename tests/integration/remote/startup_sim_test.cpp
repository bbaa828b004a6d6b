// The start-up and ready services through touchui's real stack (protocol
// task, handler, transport, coprocessor channels over real pseudo-terminals)
// against machine-sim: from the controller's bootloader to a polled,
// synchronised machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "remote/remoteService_ready.h"
#include "support/touchui_stack.h"

namespace {

using namespace std::chrono_literals;

std::string log() { return touchui_test::loggedText(); }

bool inOrder(const std::string& text, const std::vector<std::string>& lines, std::string* missing) {
    size_t at = 0;
    for (const std::string& l : lines) {
        size_t found = text.find(l, at);
        if (found == std::string::npos) {
            *missing = l;
            return false;
        }
        at = found + l.size();
    }
    return true;
}

// touchui's side: the time base and the protocol task, 15 s for each wait.
const touchui_test::StackOptions protocolOnly{.limit = 15s};

class StartupSim : public touchui_test::SimTest {};

const std::vector<std::string> toSynchronised = {
    "Get bootloader alive sign", "Waiting decision to start flash update or app", "Starting app",
    "App found: Yes. Bootloader version: 7.2.1", "Get app alive sign", "App started", "Retrieving software versions",
    "Bootloader: 7.2.1 App: 1.8.412", "Machine mode: NORMAL", "Application synched"};

TEST_F(StartupSim, PowerOnStartToAPolledSynchronisedMachine) {
    touchui_test::Stack stack(protocolOnly);
    stack.start(1);
    ASSERT_TRUE(stack.runUntilLogged("Application synched")) << log();
    std::string missing;
    EXPECT_TRUE(inOrder(log(), toSynchronised, &missing)) << missing << "\n" << log();
    EXPECT_EQ(sim.requestCodes().front(), 19);  // no reset at a power-on start
    EXPECT_EQ(sim.count(34), 0);
    EXPECT_TRUE(remote_getMachineSync());

    // The controller's changes reach the getters and the log.
    EXPECT_EQ(sim.control("mode 4").rfind("ok", 0), 0u);
    EXPECT_EQ(sim.control("failure 69").rfind("ok", 0), 0u);
    EXPECT_EQ(sim.control("async 151 3 0").rfind("ok", 0), 0u);
    EXPECT_EQ(sim.control("async 159 0").rfind("ok", 0), 0u);  // remote vend of recipe 0
    remote_sendBeep();
    remote_enterMenu();
    ASSERT_TRUE(stack.runUntilLogged("External request to show info message: CLOSE DOOR LOCK -> show", 3s)) << log();
    stack.runFor(500ms);
    std::string l = log();
    EXPECT_NE(l.find("Machine mode: ECO"), std::string::npos);
    EXPECT_NE(l.find("New error/warning: BM6, CLOSE DOOR LOCK"), std::string::npos);
    EXPECT_TRUE(remote_isEcoActive());
    EXPECT_TRUE(remote_isFailureDoorOpen());
    EXPECT_EQ(sim.control("get vend-nacks"), "ok 1");
    EXPECT_EQ(sim.control("get beeps"), "ok 1");
    EXPECT_EQ(sim.control("get menu"), "ok 1");

    // Status polling goes on (ten a second when nothing else is waiting).
    int before = sim.count(21);
    stack.runFor(1s);
    EXPECT_GE(sim.count(21) - before, 6);
}

TEST_F(StartupSim, WatchdogStartResetsFirstAndAFallIntoTheBootloaderEndsTheProgram) {
    EXPECT_EXIT(
        {
            touchui_test::Stack stack(protocolOnly);
            stack.startAfterWatchdog();
            if (!stack.runUntilLogged("Application synched")) std::exit(3);
            sim.control("bootloader");
            stack.runUntilLogged("never", 3s);
            std::exit(4);
        },
        ::testing::ExitedWithCode(1), "");
    std::string l = log();
    std::string missing;
    EXPECT_TRUE(inOrder(l, toSynchronised, &missing)) << missing << "\n" << l;
    EXPECT_NE(l.find("Remote in boot mode -> initiate boot sequence"), std::string::npos) << l;
    // The reset precedes the start (the coprocessor's own alive request may
    // come first).
    std::vector<int> codes = sim.requestCodes();
    auto reset = std::find(codes.begin(), codes.end(), 34);
    auto startApp = std::find(codes.begin(), codes.end(), 200);
    EXPECT_EQ(sim.count(34), 1) << sim.trace().substr(0, 3000);
    EXPECT_LT(reset, startApp);
    EXPECT_EQ(std::count(codes.begin(), reset, 200), 0);
}

}  // namespace
