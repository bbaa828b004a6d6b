// The GTK application: one undecorated window with one drawing area, two
// frame surfaces, the touch and mouse handlers and the redraw hand-over.
#include "main_application.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "bsp/rcc.h"
#include "bsp/rtc.h"
#include "graphics/draw.h"
#include "screens/analysis.h"
#include "screens/frameHandover.h"
#include "screens/screens.h"
#include "src/exitHelper.h"
#include "src/main_qmt.h"
#include "src/paths.h"
#include "src/sysinfo.h"

// draw_touched stores event->type unchanged while the mouse handlers store the header's constants,
// so both sets must have equal values.
static_assert(GDK_TOUCH_BEGIN == TOUCH_RECORD_BEGIN && GDK_TOUCH_UPDATE == TOUCH_RECORD_UPDATE &&
                  GDK_TOUCH_END == TOUCH_RECORD_END && GDK_TOUCH_CANCEL == TOUCH_RECORD_CANCEL,
              "touch record event types are GDK's");

T_TOUCH_RECORD touch;
sem_t screenSem;

namespace {

constexpr const char* APPLICATION_ID = "com.tavro.touchui";
// ARGB32 takes 4 bytes a pixel: 600 x 4 = 2400 bytes a row.
constexpr int FRAME_STRIDE = FRAME_WIDTH * 4;

// The frames live in the program's own memory.
alignas(64) uint8_t framePixels[2][FRAME_STRIDE * FRAME_HEIGHT];
cairo_surface_t* frameSurface[2] = {nullptr, nullptr};
cairo_t* frameContext[2] = {nullptr, nullptr};
std::atomic<int> frontFrame{-1};  // -1 until the surfaces exist

// Set by the first draw callback; until then requestRedraw has no widget to draw and schedules
// nothing.
std::atomic<GtkWidget*> bgwidget{nullptr};
std::atomic<uint32_t> drawRequests{0};
std::atomic<uint32_t> drawCallbacks{0};
// inRedrawEvent is held only while requestRedraw runs; redrawPending stays set from the hand-over
// until app_queueDrawOnGtkThread runs.
std::atomic<bool> inRedrawEvent{false};
std::atomic<bool> redrawPending{false};
// Plain pointers, not atomics: set them before other threads can ask for redraws.
void (*redrawScheduler)() = nullptr;
void (*queueDrawFunction)(GtkWidget*) = nullptr;

gboolean redrawOnGtkThread(gpointer) {
    app_queueDrawOnGtkThread();
    return G_SOURCE_REMOVE;
}

void scheduleRedraw() {
    if (redrawScheduler != nullptr) {
        redrawScheduler();
    } else {
        // g_idle_add may be called from any thread; the callback then runs in the GTK main loop,
        // and G_SOURCE_REMOVE makes it run once.
        g_idle_add(redrawOnGtkThread, nullptr);
    }
}

gboolean draw_touched(GtkWidget*, GdkEventTouch* event, gpointer) {
    touch_event(static_cast<int32_t>(event->type), static_cast<int32_t>(event->x), static_cast<int32_t>(event->y));
    return FALSE;
}

gboolean draw_clicked(GtkWidget*, GdkEventButton* event, gpointer) {
    touch_event(TOUCH_RECORD_BEGIN, static_cast<int32_t>(event->x), static_cast<int32_t>(event->y));
    return TRUE;
}

gboolean draw_release(GtkWidget*, GdkEventButton* event, gpointer) {
    touch_event(TOUCH_RECORD_END, static_cast<int32_t>(event->x), static_cast<int32_t>(event->y));
    return TRUE;
}

gboolean draw_motion(GtkWidget*, GdkEventMotion* event, gpointer) {
    touch_event(TOUCH_RECORD_UPDATE, static_cast<int32_t>(event->x), static_cast<int32_t>(event->y));
    return TRUE;
}

void activate(GtkApplication* app, gpointer) {
    // Fills the plain pointers frameSurface and frameContext, so it comes before create_m4thread.
    app_buildWindow(app);
    create_m4thread();
}

bool isDumpPathCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' ||
           c == '\'' || c == '/';
}

}  // namespace

// ---- Window --------------------------------------------------------------------

GtkWidget* app_buildWindow(GtkApplication* app) {
    GtkWidget* window = gtk_application_window_new(app);
    GtkWidget* area = gtk_drawing_area_new();
    // Motion is asked for only while a button is held. draw_motion stores an update, which sets
    // fingerDown, so plain hovering would look like a finger on the glass.
    gtk_widget_add_events(area, GDK_TOUCH_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                    GDK_BUTTON_MOTION_MASK);
    gtk_container_add(GTK_CONTAINER(window), area);

    // Done before the draw signal is connected, so that the first draw callback finds a front
    // frame.
    app_createSurfaces();

    g_signal_connect(area, "draw", G_CALLBACK(draw_callback), nullptr);
    g_signal_connect(area, "touch-event", G_CALLBACK(draw_touched), nullptr);
    g_signal_connect(area, "button-press-event", G_CALLBACK(draw_clicked), nullptr);
    g_signal_connect(area, "button-release-event", G_CALLBACK(draw_release), nullptr);
    g_signal_connect(area, "motion-notify-event", G_CALLBACK(draw_motion), nullptr);

    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_default_size(GTK_WINDOW(window), FRAME_WIDTH, FRAME_HEIGHT);
    gtk_window_set_title(GTK_WINDOW(window), "TAVRO");
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_widget_show_all(window);
    return area;
}

// ---- Arguments ---------------------------------------------------------------

T_START_ARGUMENTS app_parseArguments(int argc, char** argv) {
    // --root may stand anywhere; the first two other arguments count by position and further ones
    // are ignored. "touchui 5.1 --root data 3" gives osVersion "5.1", root "data" and startAttempt
    // 3.
    T_START_ARGUMENTS args = {nullptr, false, 0, nullptr, true};
    const char* positional[2] = {nullptr, nullptr};
    int count = 0;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--root") == 0) {
            if (i + 1 >= argc) {
                args.valid = false;
                break;
            }
            args.root = argv[++i];
        } else if (count < 2) {
            positional[count++] = argv[i];
        }
    }
    args.osVersion = positional[0];
    if (positional[1] != nullptr) {
        // Text without leading digits gives 0 and counts as attempt 0. A negative number leaves
        // attemptGiven false, and a large one is limited before the cast, which could otherwise
        // change its value.
        long value = std::strtol(positional[1], nullptr, 10);
        if (value > INT32_MAX) value = INT32_MAX;
        if (value >= 0) {
            args.attemptGiven = true;
            args.startAttempt = static_cast<int32_t>(value);
        }
    }
    return args;
}

bool app_applyArguments(const T_START_ARGUMENTS& args) {
    if (args.root != nullptr) {
        char absolute[PATHS_MAX_LENGTH];
        if (args.root[0] == '/') {
            std::snprintf(absolute, sizeof absolute, "%s", args.root);
        } else {
            // A relative root is joined to the working directory: "data" started in "/home"
            // becomes "/home/data". A result that does not fit is refused rather than cut to
            // another directory.
            char cwd[PATHS_MAX_LENGTH];
            if (getcwd(cwd, sizeof cwd) == nullptr) return false;
            int n = std::snprintf(absolute, sizeof absolute, "%s/%s", cwd, args.root);
            if (n < 0 || static_cast<size_t>(n) >= sizeof absolute) return false;
        }
        // The argument itself is tested for emptiness, because an empty one has already become the
        // working directory plus "/" in absolute.
        if (args.root[0] == '\0' || !paths_setRoot(absolute) || !paths_makeDataDir()) return false;
    }
    if (args.osVersion != nullptr) analysis_setOsVersion(args.osVersion);
    // Giving a start attempt marks the start as a software reset; without one it is marked as a
    // watchdog reset.
    if (args.attemptGiven) {
        rcc_setResetBySoftware();
        sys_setStartAttempt(args.startAttempt);
    } else {
        rcc_setResetDueToWatchdog();
    }
    return true;
}

int main_application(int argc, char** argv) {
    // Before any other thread exists, so that every thread inherits the mask.
    sys_installTerminationHandler();
    std::printf("Received %d arguments\r\n", argc);
    std::fflush(stdout);
    T_START_ARGUMENTS args = app_parseArguments(argc, argv);
    if (!args.valid || !app_applyArguments(args)) {
        std::fprintf(stderr, "usage: touchui [OSVERSION [STARTATTEMPT]] [--root DIR]\n");
        return 64;
    }

    create_timerTask();
    // Count 1 makes it a lock that starts free. It must exist before g_application_run, since the
    // draw callback waits on it.
    sem_init(&screenSem, 0, 1);
    // Not unique: two instances (a test beside a running machine) must not
    // hand their activation to each other over the session bus.
    GtkApplication* app = gtk_application_new(APPLICATION_ID, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(activate), nullptr);
    // The count 1 passes only the program name: GApplication would otherwise parse the arguments
    // itself and reject --root as an unknown option.
    g_application_run(G_APPLICATION(app), 1, argv);
    g_object_unref(app);
    // The other threads still run: end through the exit helper, which
    // flushes the log, instead of tearing static objects down under them.
    sys_exit(0);
}

// ---- Touch ---------------------------------------------------------------------

void touch_event(int32_t type, int32_t x, int32_t y) {
    touch.eventType.store(type);
    touch.x.store(x);
    touch.y.store(y);
    // Stored after type and position, so a reader that sees this 1 finds values at least as new as
    // this event.
    touch.newEvent.store(1);
    // Other event types leave fingerDown as it was.
    if (type == TOUCH_RECORD_BEGIN || type == TOUCH_RECORD_UPDATE) {
        touch.fingerDown.store(1);
    } else if (type == TOUCH_RECORD_END || type == TOUCH_RECORD_CANCEL) {
        touch.fingerDown.store(0);
    }
}

// ---- Frames --------------------------------------------------------------------

void app_createSurfaces() {
    for (int i = 0; i < 2; i++) {
        // A repeated call keeps the surfaces and contexts that exist, but still makes frame 0 the
        // front.
        if (frameSurface[i] != nullptr) continue;
        frameSurface[i] = cairo_image_surface_create_for_data(framePixels[i], CAIRO_FORMAT_ARGB32, FRAME_WIDTH,
                                                              FRAME_HEIGHT, FRAME_STRIDE);
        frameContext[i] = cairo_create(frameSurface[i]);
    }
    // Stored last, because a value of 0 or more tells the other functions that the surfaces can be
    // used.
    frontFrame.store(0);
}

// Draws into the back frame, makes it the front if the drawing succeeded, then paints the front
// frame into GTK's context. GTK therefore never shows a frame that is still being drawn.
int draw_callback(GtkWidget* widget, cairo_t* cr, void*) {
    drawCallbacks.fetch_add(1);
    // The first call remembers the widget, which enables requestRedraw, and restarts both
    // counters, so this call itself is not counted.
    if (bgwidget.load() == nullptr) {
        bgwidget.store(widget);
        drawCallbacks.store(0);
        drawRequests.store(0);
    }
    int front = frontFrame.load();
    if (front < 0) return TRUE;
    int back = front == 0 ? 1 : 0;

    // The semaphore first, then the drawing target: the screen task (a
    // popup capturing the frame on the glass, say) never sees the target
    // switched under it.
    sem_wait(&screenSem);
    draw_setCairo(frameContext[back]);
    if (screens_activeScreen() != nullptr) {
        // On false the frames do not swap: the previous picture is painted again and the back
        // frame is reused next time.
        if (screen_ondraw()) frontFrame.store(back);
    } else {
        cairo_t* c = frameContext[back];
        cairo_set_source_rgb(c, 0, 0, 0);
        cairo_rectangle(c, 0, 0, FRAME_WIDTH, FRAME_HEIGHT);
        cairo_fill(c);
        frontFrame.store(back);
    }
    sem_post(&screenSem);

    // Painting needs no semaphore: only this callback and app_createSurfaces change frontFrame,
    // and the back frame is the one drawn into.
    cairo_surface_t* shown = frameSurface[frontFrame.load()];
    cairo_surface_flush(shown);
    cairo_set_source_surface(cr, shown, 0, 0);
    cairo_paint(cr);

    if (touch.newEvent.load() != 0) touch.newEvent.store(0);
    screen_notifyRedrawn();
    return TRUE;
}

int requestRedraw() {
    // The exchange lets one caller in; an overlapping call returns 0 and is not counted in
    // drawRequests.
    if (inRedrawEvent.exchange(true)) return 0;
    if (bgwidget.load() != nullptr) {
        // Counts requests, not hand-overs: three requests before the idle call runs add 3 here but
        // schedule once.
        drawRequests.fetch_add(1);
        // GTK is only touched on its own thread: one idle call at a time.
        if (!redrawPending.exchange(true)) scheduleRedraw();
    }
    inRedrawEvent.store(false);
    return 1;
}

bool app_redrawQueued() { return redrawPending.load(); }

cairo_surface_t* app_frontSurface() {
    // The surface stays owned here. Without screenSem held, the next draw callback may turn it
    // into the back frame and a later one draw over it.
    int front = frontFrame.load();
    return front < 0 ? nullptr : frameSurface[front];
}

// A replacement must see to it that app_queueDrawOnGtkThread runs, since only that clears
// redrawPending; otherwise no further redraw is handed over.
void app_setRedrawScheduler(void (*scheduler)()) { redrawScheduler = scheduler; }

void app_setQueueDraw(void (*queueDraw)(GtkWidget*)) { queueDrawFunction = queueDraw; }

void app_queueDrawOnGtkThread() {
    // Cleared before the draw is queued, so a request arriving from here on schedules its own
    // call. Cleared afterwards, it could swallow that request.
    redrawPending.store(false);
    GtkWidget* widget = bgwidget.load();
    if (widget == nullptr) return;
    if (queueDrawFunction != nullptr) {
        queueDrawFunction(widget);
    } else {
        gtk_widget_queue_draw(widget);
    }
}

// ---- Screen dump ---------------------------------------------------------------

void app_makeScreenDumpPath(const char* screenName, uint8_t hours, uint8_t minutes, uint8_t seconds, char* out,
                            unsigned outSize) {
    if (out == nullptr || outSize == 0) return;
    // The smaller limit wins; snprintf cuts a longer path and still ends it with a zero.
    unsigned size = outSize < SCREEN_DUMP_PATH_SIZE ? outSize : SCREEN_DUMP_PATH_SIZE;
    const char* medium = paths_getBoardPath(PATH_MEDIUM_DIR);
    if (screenName == nullptr || screenName[0] == '\0') {
        std::snprintf(out, size, "%s/unknown.png", medium);
        return;
    }
    std::snprintf(out, size, "%s/%s %02dh%02dm%02ds.png", medium, screenName, hours, minutes, seconds);
    // Runs over the whole path, so '/' has to be allowed. Name "Clean (2)" at 9:05:03 ends as
    // "Clean _2_ 09h05m03s.png"; a two-byte UTF-8 letter becomes two underscores.
    for (char* p = out; *p != '\0'; p++) {
        if (!isDumpPathCharacter(*p)) *p = '_';
    }
}

bool dumpCurrentScreenToFile() {
    // One check is enough: once the surfaces exist, frontFrame never returns to -1.
    if (frontFrame.load() < 0) return false;
    const screen_callback_s* screen = screens_activeScreen();
    uint8_t hours = 0, minutes = 0, seconds = 0;
    rtc_getTime(&hours, &minutes, &seconds);
    char boardPath[SCREEN_DUMP_PATH_SIZE];
    app_makeScreenDumpPath(screen != nullptr ? screen->name : nullptr, hours, minutes, seconds, boardPath,
                           sizeof boardPath);
    char path[PATHS_MAX_LENGTH];
    if (!paths_resolve(boardPath, path, sizeof path)) return false;

    // The draw callback swaps the frames under screenSem.
    sem_wait(&screenSem);
    // Read only with the semaphore held, which is kept until the PNG is written; otherwise this
    // frame could become the back frame and be drawn over meanwhile.
    cairo_surface_t* front = frameSurface[frontFrame.load()];
    cairo_surface_flush(front);
    cairo_status_t status = cairo_surface_write_to_png(front, path);
    sem_post(&screenSem);
    return status == CAIRO_STATUS_SUCCESS;
}
