// The rinse screen against machine-sim: the protocol task, the handler,
// the transport and the coprocessor channels over real pseudo-terminals
// bring the controller's flags and failures to the screen; the screen
// manager runs on the test thread and its frames are painted into an image
// surface. The rinse programme itself is set by the test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "bsp/sysTick.h"
#include "config/modelFiles.h"
#include "font/chr.h"
#include "font/font.h"
#include "main_application.h"
#include "remote/remoteFunction_rinse.h"
#include "remote/remoteMessageHandler.h"
#include "remote/remoteService_boot.h"
#include "remote/remoteService_ready.h"
#include "screens/cleanScreens.h"
#include "screens/maintenanceScreenCommon.h"
#include "views/viewImage.h"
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

// The customer screen below: it routes every pass.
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
    void start() {
        sys_setStartAttempt(1);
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
    bool runUntilScreen(const char* name, std::chrono::milliseconds limit = 5s) {
        return runUntil([&] { return std::strcmp(active(), name) == 0; }, limit);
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

uint16_t rightPicture() {
    return static_cast<uint16_t>(
        static_cast<T_IMAGE_VIEW*>(maintenance_navButtonView[NAV_BUTTON_RIGHT1].childData)->resourceIndex -
        MAINTENANCE_NAV_PICTURE_BASE);
}

class CleanSim : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sim_test::exists(sim_test::simPath())) GTEST_SKIP() << "machine-sim is not built: " << sim_test::simPath();
        paths_setRoot(root.path().c_str());
        logFile = root.file("qmt.log");
        ASSERT_TRUE(sim.start()) << "machine-sim made no devices";
    }
    void control(const std::string& command) {
        ASSERT_EQ(sim.control(command).rfind("ok", 0), 0u) << command;
    }
    tavro_test::TempRoot root;
    sim_test::MachineSim sim{root.path()};
};

TEST_F(CleanSim, ObligatoryRinsePausesAndAnErrorInterruptsWithoutRestartingIt) {
    Stack stack;
    mda.PinCodeValidTime = 5;  // no model files here: the screen time-out must not end the rinse screen
    stack.start();
    ASSERT_TRUE(stack.runUntil([] { return log().find("Application synched") != std::string::npos; })) << log();

    // The controller asks for a rinse: the rinse screen may not abort it.
    control("flags set 71");
    ASSERT_TRUE(stack.runUntil([] { return remote_warningRinseActive(); }, 3s));
    enter_rinseScreen(false);
    ASSERT_TRUE(stack.runUntilScreen("rinse function")) << log();
    EXPECT_NE(log().find("OnCreate rinse function"), std::string::npos);
    remoteFunction_rinseTestSetState(RINSE_BUSY);
    remoteFunction_rinseTestSetProgress(25);
    ASSERT_TRUE(stack.runUntil([] { return rightPicture() == T_BUTTON_PICTURE_PAUSE; }, 2s));
    maintenance_navButtonView[NAV_BUTTON_RIGHT1].onChosen(&maintenance_navButtonView[NAV_BUTTON_RIGHT1], 0);
    EXPECT_EQ(remoteFunction_rinseTestLastRequest(), RINSE_REQUEST_PAUSE);
    EXPECT_EQ(remoteFunction_rinseTestRequestCount(RINSE_REQUEST_STOP), 0);

    // An error takes over; once it is gone the rinse screen comes back
    // with the programme still running (not started again).
    control("failure 6");
    ASSERT_TRUE(stack.runUntilScreen("error screen")) << log();
    control("failure 116");
    ASSERT_TRUE(stack.runUntilScreen("rinse function")) << log();
    EXPECT_EQ(remoteFunction_rinseTestRequestCount(RINSE_REQUEST_START), 1);
    EXPECT_EQ(rinseFunction_view(), RINSE_VIEW_STATE);
    EXPECT_EQ(rinseFunction_shownStep(), RINSE_TOTAL_STEPS - 2);
}

}  // namespace
