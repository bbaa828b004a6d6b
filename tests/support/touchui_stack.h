#pragma once
// touchui's own stack beside a test, against machine-sim or a scripted
// coprocessor: the log written to a file of the data root, the time base in
// real time, the protocol task and (when asked for) the screen task with its
// frames painted headless into an image surface.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "screens/screens.h"
#include "support/machine_sim.h"
#include "support/temp_root.h"

namespace touchui_test {

// The log to a file: fileLogWriter appends every flushed block to the file
// given to setLogFile (diag_startLoggingToRam(fileLogWriter, nullptr)).
void setLogFile(const std::string& path);
uint32_t fileLogWriter(const char* buffer, uint32_t length, bool* rotate);
// The log so far (flushed first).
std::string loggedText();
bool logged(const std::string& text);

// The customer screen below every other one: each pass routes through
// userscreen_checkError, nothing is shown. Its record name is "home".
extern const screen_callback_s homeScreen;

struct StackOptions {
    // The screen task too: screen manager on homeScreen, a fake GTK widget,
    // the frames painted into a 600 x 1024 image surface.
    bool screens = false;
    // The time limit of runUntil and runUntilLogged when none is given.
    std::chrono::milliseconds limit = std::chrono::seconds(10);
};

// The screen manager's surroundings without GTK: screenSem, no redraw
// scheduler, a fake widget, the frame surfaces, a 600 x 1024 image surface
// painted by paint(), the characters and the built-in fonts.
class HeadlessScreen {
public:
    HeadlessScreen();
    ~HeadlessScreen();
    HeadlessScreen(const HeadlessScreen&) = delete;
    HeadlessScreen& operator=(const HeadlessScreen&) = delete;
    // One frame through the draw callback, as the GTK thread draws it.
    void paint();

private:
    struct _cairo_surface* glass_ = nullptr;
    struct _cairo* context_ = nullptr;
};

// The options of a stack with the screen task.
inline StackOptions withScreens() {
    StackOptions o;
    o.screens = true;
    return o;
}

// touchui's side: the time base (running from construction), the protocol
// task and, with options.screens, the screen task.
class Stack {
public:
    explicit Stack(const StackOptions& options = StackOptions());
    ~Stack();
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    // The start attempt as touchui's arguments give it, the log to the
    // file of setLogFile, the coprocessor and the protocol started.
    void start(int attempt = 1);
    // Started without an attempt after a watchdog reset.
    void startAfterWatchdog();

    // Runs the tasks until done() holds (checked every 50 ms) or the time
    // is up (options' limit when limit is 0); the last done().
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = {});
    bool runUntilLogged(const std::string& text, std::chrono::milliseconds limit = {});
    bool runUntilScreen(const char* name, std::chrono::milliseconds limit = std::chrono::seconds(5));
    void runFor(std::chrono::milliseconds time);
    // The active screen's record name ("none" without one).
    static const char* active();

private:
    StackOptions options_;
    std::atomic<bool> stop_{false};
    std::thread tick_;
    std::unique_ptr<HeadlessScreen> screen_;
};

// The active screen's view of that name, or nullptr.
T_VIEW* activeView(const char* name);
// Whether the view has the property bit (VIEW_VISIBLE, VIEW_ENABLED, ...).
bool hasProperty(const T_VIEW* view, uint16_t bit);

// machine-sim on a fresh data root, touchui's paths on that root and the
// log to its "qmt.log"; skipped while machine-sim is not built.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    // One control command that must be answered "ok".
    void control(const std::string& command);

    tavro_test::TempRoot root;
    sim_test::MachineSim sim{root.path()};
};

}  // namespace touchui_test
