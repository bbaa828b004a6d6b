// The machine state screens against machine-sim: the protocol task, the
// handler, the transport and the coprocessor channels over real
// pseudo-terminals bring the controller's failures and flags to the
// screens; the screen manager runs on the test thread and its frames are
// painted into an image surface.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "bsp/sysTick.h"
#include "font/chr.h"
#include "font/font.h"
#include "main_application.h"
#include "remote/remoteMessageHandler.h"
#include "remote/remoteService_boot.h"
#include "remote/remoteService_ready.h"
#include "screens/advancedUser.h"
#include "screens/machineStateScreens.h"
#include "screens/screens.h"
#include "screens/userscreen.h"
#include "src/coprocessor.h"
#include "src/diagLog.h"
#include "src/paths.h"
#include "src/sysinfo.h"
#include "support/machine_sim.h"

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

// The customer screen below the state screens: it routes every pass.
const T_VIEW* const homeViews[] = {nullptr};
const T_VIEW* const* homeCreate(const screen_callback_s*, uint16_t*) { return homeViews; }
bool homeHandler(uint16_t, int32_t*) {
    userscreen_checkError();
    return false;
}
const screen_callback_s homeScreen = {"home", homeCreate, nullptr, homeHandler, nullptr, nullptr};

void noScheduler() {}
void noQueueDraw(GtkWidget*) {}
GtkWidget* const fakeWidget = reinterpret_cast<GtkWidget*>(0x1000);

// touchui's side: the time base, the protocol task and the screen task.
class Stack {
public:
    Stack()
        : tick_([this] {
              while (!stop_) {
                  SysTick_Handler();
                  std::this_thread::sleep_for(1ms);
              }
          }) {}
    ~Stack() {
        stop_ = true;
        tick_.join();
        if (context_ != nullptr) cairo_destroy(context_);
        if (glass_ != nullptr) cairo_surface_destroy(glass_);
    }
    void start(int attempt) {
        sys_setStartAttempt(attempt);
        diag_startLoggingToRam(fileWriter, nullptr);
        sem_init(&screenSem, 0, 1);
        app_setRedrawScheduler(noScheduler);
        app_setQueueDraw(noQueueDraw);
        app_createSurfaces();
        glass_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 1024);
        context_ = cairo_create(glass_);
        chr_init();
        font_loadBuiltInFonts();
        coprocessor_init();
        remote_init();
        remote_startApplication();
        remote_enterScreenAllowed();
        screens_init(&homeScreen);
        paint();
    }
    // Runs both tasks until done() holds (checked every 50 ms) or the time is up.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        auto end = Clock::now() + limit;
        auto next = Clock::now();
        while (Clock::now() < end) {
            remote_task();
            screens_task();
            if (screen_isInvalidated()) paint();
            std::this_thread::sleep_for(200us);
            if (Clock::now() >= next) {
                next = Clock::now() + 50ms;
                if (done()) return true;
            }
        }
        return done();
    }
    bool runUntilLogged(const std::string& text, std::chrono::milliseconds limit = 10s) {
        return runUntil([&] { return log().find(text) != std::string::npos; }, limit);
    }
    bool runUntilScreen(const char* name, std::chrono::milliseconds limit = 5s) {
        return runUntil([&] { return std::strcmp(active(), name) == 0; }, limit);
    }
    void runFor(std::chrono::milliseconds time) {
        runUntil([] { return false; }, time);
    }
    static const char* active() {
        return screens_activeScreen() != nullptr ? screens_activeScreen()->name : "none";
    }

private:
    void paint() {
        draw_callback(fakeWidget, context_, nullptr);
        app_queueDrawOnGtkThread();
    }
    std::atomic<bool> stop_{false};
    std::thread tick_;
    cairo_surface_t* glass_ = nullptr;
    cairo_t* context_ = nullptr;
};

T_VIEW* activeView(const char* name) {
    const T_VIEW* const* views = screens_activeViews();
    for (; views != nullptr && *views != nullptr; ++views) {
        if (std::strcmp(getViewName(*views), name) == 0) return const_cast<T_VIEW*>(*views);
    }
    return nullptr;
}

bool has(const T_VIEW* view, uint16_t bit) { return view != nullptr && (view->viewData->properties & bit) != 0; }

class StateSim : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sim_test::exists(sim_test::simPath())) GTEST_SKIP() << "machine-sim is not built: " << sim_test::simPath();
        paths_setRoot(root.path().c_str());
        logFile = root.file("qmt.log");
        ASSERT_TRUE(sim.start()) << "machine-sim made no devices";
    }
    void startSynchronised(Stack& stack, int attempt) {
        stack.start(attempt);
        ASSERT_TRUE(stack.runUntilLogged("Application synched")) << log();
        ASSERT_STREQ(Stack::active(), "home");
    }
    void control(const std::string& command) {
        ASSERT_EQ(sim.control(command).rfind("ok", 0), 0u) << command;
    }
    tavro_test::TempRoot root;
    sim_test::MachineSim sim{root.path()};
};

TEST_F(StateSim, ResetButtonFollowsTheDoorFlagAtAttemptOneAndIsWithheldAtAttemptFour) {
    Stack stack;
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
    Stack stack;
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
    Stack stack;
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
    Stack stack;
    startSynchronised(stack, 1);
    // Door closed: leaves as soon as the failure is gone.
    control("flags set 71");
    control("failure 71");
    ASSERT_TRUE(stack.runUntilScreen("mustCleanRinse screen")) << log();
    control("failure 116");
    EXPECT_TRUE(stack.runUntilScreen("home", 1500ms)) << log();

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
    // The door closed again: back to the screen below.
    control("flags clear 69");
    EXPECT_TRUE(stack.runUntilScreen("home", 2s)) << log();
}

}  // namespace
