/*
 * Runs the touchui tasks inside a test process. A Stack's own thread drives the millisecond tick,
 * while the protocol task and the optional screen task run on the test's thread, and only inside
 * runUntil and the calls built on it. start() brings up the log, the screen surroundings, the
 * coprocessor and the protocol in that order. The log file name is shared state: setLogFile has to
 * come before the first flush, because fileLogWriter and loggedText both use it.
 */
#include "support/touchui_stack.h"

#include <semaphore.h>

#include <cstdio>
#include <cstring>

#include "bsp/rcc.h"
#include "bsp/sysTick.h"
#include "font/chr.h"
#include "font/font.h"
#include "main_application.h"
#include "remote/remoteMessageHandler.h"
#include "remote/remoteService_boot.h"
#include "remote/remoteService_ready.h"
#include "screens/userscreen.h"
#include "src/coprocessor.h"
#include "src/diagLog.h"
#include "src/paths.h"
#include "src/sysinfo.h"
#include "views/views.h"

namespace touchui_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

std::string logFile;

const T_VIEW* const homeViews[] = {nullptr};
const T_VIEW* const* homeCreate(const screen_callback_s*, uint16_t*) { return homeViews; }
bool homeHandler(uint16_t, int32_t*) {
    userscreen_checkError();
    return false;
}

void noScheduler() {}
void noQueueDraw(GtkWidget*) {}
// An address with no widget behind it: it may be passed along and compared with null, but not
// dereferenced.
GtkWidget* const fakeWidget = reinterpret_cast<GtkWidget*>(0x1000);

}  // namespace

const screen_callback_s homeScreen = {"home", homeCreate, nullptr, homeHandler, nullptr, nullptr};

void setLogFile(const std::string& path) { logFile = path; }

uint32_t fileLogWriter(const char* buffer, uint32_t length, bool* rotate) {
    *rotate = false;
    // Opened and closed on each call, so a block is in the file when the call returns and
    // loggedText can read it back. Append mode keeps what earlier blocks wrote.
    FILE* f = std::fopen(logFile.c_str(), "ab");
    if (f == nullptr) return 0;
    size_t n = std::fwrite(buffer, 1, length, f);
    std::fclose(f);
    return static_cast<uint32_t>(n);
}

std::string loggedText() {
    diag_flushLog();
    return sim_test::readFile(logFile);
}

// Searches the whole file, so a text from an earlier start on the same file matches too.
bool logged(const std::string& text) { return loggedText().find(text) != std::string::npos; }

HeadlessScreen::HeadlessScreen() {
    // The count starts at 1, so the first wait passes without a post.
    sem_init(&screenSem, 0, 1);
    app_setRedrawScheduler(noScheduler);
    app_setQueueDraw(noQueueDraw);
    app_createSurfaces();
    glass_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 1024);
    context_ = cairo_create(glass_);
    chr_init();
    font_loadBuiltInFonts();
}

HeadlessScreen::~HeadlessScreen() {
    cairo_destroy(context_);
    cairo_surface_destroy(glass_);
}

void HeadlessScreen::paint() {
    draw_callback(fakeWidget, context_, nullptr);
    app_queueDrawOnGtkThread();
}

// Members are initialised in declaration order, so stop_ has to stay declared before tick_: the
// thread reads it as soon as it runs.
Stack::Stack(const StackOptions& options)
    : options_(options), tick_([this] {
          while (!stop_) {
              SysTick_Handler();
              std::this_thread::sleep_for(1ms);
          }
      }) {}

Stack::~Stack() {
    // The thread is joined here because destroying a std::thread that is still joinable ends the
    // process.
    stop_ = true;
    tick_.join();
}

void Stack::start(int attempt) {
    sys_setStartAttempt(attempt);
    diag_startLoggingToRam(fileLogWriter, nullptr);
    if (options_.screens) screen_ = std::make_unique<HeadlessScreen>();
    coprocessor_init();
    remote_init();
    remote_startApplication();
    remote_enterScreenAllowed();
    if (screen_ != nullptr) {
        screens_init(&homeScreen);
        screen_->paint();
    }
}

void Stack::startAfterWatchdog() {
    rcc_setResetDueToWatchdog();
    start(0);
}

bool Stack::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    if (limit == 0ms) limit = options_.limit;
    auto end = Clock::now() + limit;
    // Starting at the current time makes the first pass check done(). Later checks are at least 50
    // ms apart, which limits the cost of conditions that reread the log, while the tasks keep
    // running about every 200 us.
    auto next = Clock::now();
    while (Clock::now() < end) {
        remote_task();
        if (screen_ != nullptr) {
            screens_task();
            if (screen_isInvalidated()) screen_->paint();
        }
        std::this_thread::sleep_for(200us);
        if (Clock::now() >= next) {
            next = Clock::now() + 50ms;
            if (done()) return true;
        }
    }
    // A last check catches a condition that came true after the latest 50 ms check.
    return done();
}

bool Stack::runUntilLogged(const std::string& text, std::chrono::milliseconds limit) {
    return runUntil([&] { return logged(text); }, limit);
}

bool Stack::runUntilScreen(const char* name, std::chrono::milliseconds limit) {
    return runUntil([&] { return std::strcmp(active(), name) == 0; }, limit);
}

void Stack::runFor(std::chrono::milliseconds time) {
    // A time of 0 is taken by runUntil as options_.limit, so it does not return at once.
    runUntil([] { return false; }, time);
}

const char* Stack::active() {
    return screens_activeScreen() != nullptr ? screens_activeScreen()->name : "none";
}

T_VIEW* activeView(const char* name) {
    const T_VIEW* const* views = screens_activeViews();
    for (; views != nullptr && *views != nullptr; ++views) {
        if (std::strcmp(getViewName(*views), name) == 0) return const_cast<T_VIEW*>(*views);
    }
    return nullptr;
}

bool hasProperty(const T_VIEW* view, uint16_t bit) {
    return view != nullptr && (view->viewData->properties & bit) != 0;
}

// The skip and the failed assertion both keep the test body from running. root is declared before
// sim, so its path exists when sim is built, and sim is destroyed before the tree is deleted.
void SimTest::SetUp() {
    if (!sim_test::exists(sim_test::simPath())) GTEST_SKIP() << "machine-sim is not built: " << sim_test::simPath();
    paths_setRoot(root.path().c_str());
    setLogFile(root.file("qmt.log"));
    ASSERT_TRUE(sim.start()) << "machine-sim made no devices";
}

void SimTest::control(const std::string& command) {
    // rfind from position 0 matches only a prefix: "ok 5" passes, "not ok" does not. A failed
    // assertion leaves control() but not the test that called it.
    ASSERT_EQ(sim.control(command).rfind("ok", 0), 0u) << command;
}

}  // namespace touchui_test
