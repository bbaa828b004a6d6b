// Arguments and start cause, the touch record, the draw callback, the
// redraw hand-over and the screen dump.
#include "main_application.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <glib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bsp/rcc.h"
#include "screens/analysis.h"
#include "src/diagLog.h"
#include "src/main_qmt.h"
#include "src/paths.h"
#include "src/sysinfo.h"
#include "support/temp_root.h"

namespace {

// Copies the log by its reported length, so the result doesn't depend on a terminator and stays
// the same when more entries are logged.
std::string ram() {
    uint32_t n = 0;
    const char* p = diag_getRamLog(&n);
    return std::string(p, n);
}

// Builds an argument vector as main() gets it, with the program name first: parse({"x", "3"})
// passes a count of 3. The vectors are static so that pointers in the result which refer to the
// words stay usable after the return. The next call replaces both vectors, so look at one result
// before parsing again.
T_START_ARGUMENTS parse(std::vector<std::string> words) {
    static std::vector<std::string> keep;
    static std::vector<char*> argv;
    keep = std::move(words);
    keep.insert(keep.begin(), "touchui");
    argv.clear();
    // The pointers are taken only after the insertion, which moves the strings and would leave
    // earlier pointers stale.
    for (auto& w : keep) argv.push_back(w.data());
    // The closing null pointer is not part of the count passed on, just as argv[argc] is null in
    // main().
    argv.push_back(nullptr);
    return app_parseArguments(static_cast<int>(keep.size()), argv.data());
}

// A surface standing in for the widget's window.
struct Target {
    Target() {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FRAME_WIDTH, FRAME_HEIGHT);
        cr = cairo_create(surface);
        // White to begin with, so allBlack() can only succeed if the draw callback covers every
        // pixel.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    ~Target() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Compares whole pixels with opaque black; a transparent black pixel (0) fails as well.
    bool allBlack() {
        // Cairo may still hold drawing back; the flush completes it before the pixels are read
        // directly.
        cairo_surface_flush(surface);
        const uint8_t* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < FRAME_HEIGHT; y++) {
            // The stride counts bytes and may include padding, so the row offset is added to the
            // byte pointer before the cast.
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < FRAME_WIDTH; x++) {
                if (row[x] != 0xFF000000u) return false;
            }
        }
        return true;
    }
    cairo_surface_t* surface;
    cairo_t* cr;
};

// Never dereferenced: the queue-draw replacement only counts.
GtkWidget* const kWidget = reinterpret_cast<GtkWidget*>(0x1000);
// No test sets this back to zero, yet the redraw tests compare absolute values. Each of them
// therefore needs a process in which nothing has been counted yet.
int queuedDraws = 0;
void countQueueDraw(GtkWidget* w) {
    EXPECT_EQ(w, kWidget);
    queuedDraws++;
}

// Runs whatever is ready on the default main context and returns without blocking as soon as an
// iteration dispatches nothing.
void runIdleCalls() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

}  // namespace

// ---- Arguments and start cause ------------------------------------------------------

TEST(Arguments, Cases) {
    T_START_ARGUMENTS a = parse({});
    EXPECT_TRUE(a.valid);
    EXPECT_EQ(a.osVersion, nullptr);
    EXPECT_FALSE(a.attemptGiven);

    a = parse({"x", "3"});
    EXPECT_STREQ(a.osVersion, "x");
    EXPECT_TRUE(a.attemptGiven);
    EXPECT_EQ(a.startAttempt, 3);
    EXPECT_EQ(a.root, nullptr);

    // A negative number is not taken as an attempt, which leaves attemptGiven false.
    a = parse({"x", "-1"});
    EXPECT_FALSE(a.attemptGiven);

    // The option and its value may stand before the positional words. An attempt of 0 counts as
    // given, so attemptGiven must be asked and not startAttempt compared with 0.
    a = parse({"--root", "/r", "os", "0"});
    EXPECT_STREQ(a.root, "/r");
    EXPECT_STREQ(a.osVersion, "os");
    EXPECT_TRUE(a.attemptGiven);
    EXPECT_EQ(a.startAttempt, 0);

    // An option without its value makes the whole command line invalid, although "os" alone would
    // be accepted.
    a = parse({"os", "--root"});
    EXPECT_FALSE(a.valid);
}

// Applying the arguments stores the version and the attempt, sets the root and creates the data
// directory below it. The start cause logged afterwards follows from the attempt: one call gives
// two entries here and the single watchdog entry when no attempt was passed.
TEST(Arguments, WithAnAttemptBothNoticesAreLogged) {
    tavro_test::TempRoot root;
    ASSERT_TRUE(app_applyArguments(parse({"x", "3", "--root", root.path()})));
    EXPECT_STREQ(analysis_getOsVersion(), "x");
    EXPECT_EQ(sys_getStartAttempt(), 3);
    EXPECT_TRUE(root.exists("home/tavro/QMT/data"));
    EXPECT_STREQ(paths_get(PATH_DATA_DIR), root.file("home/tavro/QMT/data").c_str());
    qmt_logStartCause();
    // The zero timestamps are part of the comparison, so the tick must not have advanced and
    // nothing else may have been logged.
    EXPECT_EQ(ram(), "000000000.0,System,Power on reset\n000000000.0,System,Reset by software\n");
}

TEST(Arguments, WithoutArgumentsTheWatchdogIsBlamed) {
    ASSERT_TRUE(app_applyArguments(parse({})));
    EXPECT_STREQ(analysis_getOsVersion(), "UNKNOWN");
    EXPECT_EQ(sys_getStartAttempt(), 0);
    EXPECT_FALSE(rcc_resetDueToPowerOn());
    qmt_logStartCause();
    EXPECT_EQ(ram(), "000000000.0,System,Reset by WDT !!!\n");
}

// ---- Touch record -------------------------------------------------------------------

TEST(Touch, EventsSetPositionFlagAndFinger) {
    // The order of the rows matters: type 4 appears once with the finger down and once with it up,
    // to show that it leaves the finger state as it was.
    struct {
        int32_t type;
        int32_t fingerAfter;
    } table[] = {{TOUCH_RECORD_BEGIN, 1}, {TOUCH_RECORD_END, 0},    {TOUCH_RECORD_UPDATE, 1},
                 {4, 1},                  {TOUCH_RECORD_CANCEL, 0}, {4, 0}};
    int32_t x = 10;
    for (auto& row : table) {
        // Cleared each time, so that the check below proves this event raised the flag and not an
        // earlier one.
        touch.newEvent.store(0);
        touch_event(row.type, x, x + 1);
        EXPECT_EQ(touch.eventType.load(), row.type);
        EXPECT_EQ(touch.x.load(), x);
        EXPECT_EQ(touch.y.load(), x + 1);
        EXPECT_EQ(touch.newEvent.load(), 1);
        EXPECT_EQ(touch.fingerDown.load(), row.fingerAfter) << row.type;
        x += 10;
    }
}

// ---- Drawing ---------------------------------------------------------------------

TEST(Draw, WithoutAScreenTheFrameIsBlack) {
    // Starting at one makes the semaphore available: a first wait returns at once.
    sem_init(&screenSem, 0, 1);
    app_createSurfaces();
    Target target;
    // Raises newEvent, so the zero checked after the drawing shows that the draw callback consumed
    // it.
    touch_event(TOUCH_RECORD_BEGIN, 1, 2);
    EXPECT_TRUE(draw_callback(kWidget, target.cr, nullptr));
    EXPECT_TRUE(target.allBlack());
    EXPECT_EQ(touch.newEvent.load(), 0);
    // And again with the other surface.
    Target second;
    EXPECT_TRUE(draw_callback(kWidget, second.cr, nullptr));
    EXPECT_TRUE(second.allBlack());
}

// No widget has been handed over yet, so the request is accepted but the idle call queues nothing.
// This holds only while draw_callback has not run in the process.
TEST(Draw, RedrawBeforeTheFirstDrawCallbackDoesNothing) {
    app_setQueueDraw(countQueueDraw);
    EXPECT_EQ(requestRedraw(), 1);
    runIdleCalls();
    EXPECT_EQ(queuedDraws, 0);
}

TEST(Draw, RedrawGoesThroughOneIdleCallAtATime) {
    sem_init(&screenSem, 0, 1);
    app_createSurfaces();
    app_setQueueDraw(countQueueDraw);
    Target target;
    // This first drawing makes the widget known; without it the requests below would queue
    // nothing.
    draw_callback(kWidget, target.cr, nullptr);

    // Three requests before the loop runs are all accepted but share one idle call, so the count
    // rises by one and not by three.
    EXPECT_EQ(requestRedraw(), 1);
    EXPECT_EQ(requestRedraw(), 1);
    EXPECT_EQ(requestRedraw(), 1);
    EXPECT_EQ(queuedDraws, 0);  // only ever on the GTK thread's loop
    runIdleCalls();
    EXPECT_EQ(queuedDraws, 1);

    // Once the idle call has run, a new request schedules another one.
    EXPECT_EQ(requestRedraw(), 1);
    runIdleCalls();
    EXPECT_EQ(queuedDraws, 2);
}

namespace {
// Starts at a value that requestRedraw() isn't expected to return, so a 0 proves that the nested
// call took place.
int nestedResult = -1;
// Takes the place of the scheduler and so runs inside requestRedraw(). The inner request is turned
// away with 0 while the outer one is in progress. Queueing the draw directly stands for the idle
// call, which is why the test needs no main loop.
void nestedRequest() {
    nestedResult = requestRedraw();
    app_queueDrawOnGtkThread();
}
}  // namespace

TEST(Draw, RedrawReentryReturnsZero) {
    sem_init(&screenSem, 0, 1);
    app_createSurfaces();
    app_setQueueDraw(countQueueDraw);
    app_setRedrawScheduler(nestedRequest);
    Target target;
    draw_callback(kWidget, target.cr, nullptr);
    EXPECT_EQ(requestRedraw(), 1);
    EXPECT_EQ(nestedResult, 0);
    EXPECT_EQ(queuedDraws, 1);
}

// ---- Screen dump ---------------------------------------------------------------------

TEST(ScreenDump, PathRule) {
    // A colon becomes an underscore, while spaces, apostrophes and slashes stay. Replacement works
    // byte by byte: the accented letter has two bytes in UTF-8, so with '&' and '*' it gives four
    // underscores. An empty or null name gives a fixed file name without the time.
    struct {
        const char* name;
        const char* path;
    } table[] = {
        {"recipe screen", "/mnt/QMTmedium/recipe screen 12h03m09s.png"},
        {"HW test:inputs", "/mnt/QMTmedium/HW test_inputs 12h03m09s.png"},
        {"a/b:c", "/mnt/QMTmedium/a/b_c 12h03m09s.png"},
        {"it's \xC3\xA9&*", "/mnt/QMTmedium/it's ____ 12h03m09s.png"},
        {"", "/mnt/QMTmedium/unknown.png"},
        {nullptr, "/mnt/QMTmedium/unknown.png"},
    };
    char out[SCREEN_DUMP_PATH_SIZE];
    for (auto& row : table) {
        app_makeScreenDumpPath(row.name, 12, 3, 9, out, sizeof out);
        EXPECT_STREQ(out, row.path);
    }
    // A name that is too long is cut at the end: the path fills the buffer up to its terminator
    // and the directory in front stays whole.
    std::string longName(200, 'n');
    app_makeScreenDumpPath(longName.c_str(), 1, 2, 3, out, sizeof out);
    EXPECT_EQ(std::string(out).size(), SCREEN_DUMP_PATH_SIZE - 1);
    EXPECT_EQ(std::string(out).rfind("/mnt/QMTmedium/nnn", 0), 0u);
}

// Needs a process in which app_createSurfaces() has not been called.
TEST(ScreenDump, WithoutSurfacesThereIsNothingToDump) { EXPECT_FALSE(dumpCurrentScreenToFile()); }

TEST(ScreenDump, WritesTheFrontSurfaceBelowTheRoot) {
    tavro_test::TempRoot root;
    ASSERT_TRUE(paths_setRoot(root.path().c_str()));
    // The dump goes to the medium directory below the root, which a new temporary root doesn't
    // have yet.
    root.makeDirs("mnt/QMTmedium");
    sem_init(&screenSem, 0, 1);
    app_createSurfaces();
    Target target;
    draw_callback(kWidget, target.cr, nullptr);
    ASSERT_TRUE(dumpCurrentScreenToFile());
    // The dump has no screen name here, so it gets the fixed name without a time, and the test can
    // know the path beforehand.
    cairo_surface_t* png = cairo_image_surface_create_from_png(root.file("mnt/QMTmedium/unknown.png").c_str());
    // On failure cairo returns an error surface and not null, so the status has to be checked
    // before the size means anything.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), FRAME_WIDTH);
    EXPECT_EQ(cairo_image_surface_get_height(png), FRAME_HEIGHT);
    cairo_surface_destroy(png);
}
