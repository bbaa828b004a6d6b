// The start-up and ready services through touchui's real stack (protocol
// task, handler, transport, coprocessor channels over real pseudo-terminals)
// against machine-sim: from the controller's bootloader to a polled,
// synchronised machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "bsp/rcc.h"
#include "bsp/sysTick.h"
#include "support/machine_sim.h"
#include "remote/remoteMessageHandler.h"
#include "remote/remoteService_boot.h"
#include "remote/remoteService_ready.h"
#include "src/coprocessor.h"
#include "src/diagLog.h"
#include "src/paths.h"
#include "src/sysinfo.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string logFile;
uint32_t fileWriter(const char* buffer, uint32_t length, bool* rotate) {
    *rotate = false;
    FILE* f = std::fopen(logFile.c_str(), "ab");
    if (f == nullptr) return 0;
    size_t n = std::fwrite(buffer, 1, length, f);
    std::fclose(f);
    return static_cast<uint32_t>(n);
}

std::string log() {
    diag_flushLog();
    return sim_test::readFile(logFile);
}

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

// touchui's side: the time base and the task loop's protocol pieces.
class Stack {
public:
    Stack() : tick_([this] {
        while (!stop_) {
            SysTick_Handler();
            std::this_thread::sleep_for(1ms);
        }
    }) {}
    ~Stack() {
        stop_ = true;
        tick_.join();
    }
    // attempt < 0: started without an attempt.
    void start(int attempt) {
        if (attempt < 0) {
            rcc_setResetDueToWatchdog();
            attempt = 0;
        }
        sys_setStartAttempt(attempt);
        diag_startLoggingToRam(fileWriter, nullptr);
        coprocessor_init();
        remote_init();
        remote_startApplication();
        remote_enterScreenAllowed();
    }
    // Runs the protocol task until the log holds text (or the time is up).
    bool runUntil(const std::string& text, std::chrono::milliseconds limit = 15s) {
        auto end = Clock::now() + limit;
        uint16_t checked = msTicker.load();
        while (Clock::now() < end) {
            remote_task();
            std::this_thread::sleep_for(200us);
            if (static_cast<uint16_t>(msTicker.load() - checked) >= 100) {
                checked = msTicker.load();
                if (log().find(text) != std::string::npos) return true;
            }
        }
        return log().find(text) != std::string::npos;
    }
    void runFor(std::chrono::milliseconds time) { runUntil("\x01never\x01", time); }

private:
    std::atomic<bool> stop_{false};
    std::thread tick_;
};

class StartupSim : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sim_test::exists(sim_test::simPath())) GTEST_SKIP() << "machine-sim is not built: " << sim_test::simPath();
        paths_setRoot(root.path().c_str());
        logFile = root.file("qmt.log");
        ASSERT_TRUE(sim.start()) << "machine-sim made no devices";
    }
    tavro_test::TempRoot root;
    sim_test::MachineSim sim{root.path()};
};

const std::vector<std::string> toSynchronised = {
    "Get bootloader alive sign", "Waiting decision to start flash update or app", "Starting app",
    "App found: Yes. Bootloader version: 7.2.1", "Get app alive sign", "App started", "Retrieving software versions",
    "Bootloader: 7.2.1 App: 1.8.412", "Machine mode: NORMAL", "Application synched"};

TEST_F(StartupSim, PowerOnStartToAPolledSynchronisedMachine) {
    Stack stack;
    stack.start(1);
    ASSERT_TRUE(stack.runUntil("Application synched")) << log();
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
    ASSERT_TRUE(stack.runUntil("External request to show info message: CLOSE DOOR LOCK -> show", 3s)) << log();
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
            Stack stack;
            stack.start(-1);
            if (!stack.runUntil("Application synched")) std::exit(3);
            sim.control("bootloader");
            stack.runUntil("never", 3s);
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
