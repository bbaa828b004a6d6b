#pragma once
// The GTK side of touchui: the window, its drawing area, the two frame
// surfaces, the touch and mouse handlers and the hand-over of frames and
// touches between the GTK thread and the application thread.
#include <atomic>
#include <cstdint>
#include <semaphore.h>

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;

constexpr int FRAME_WIDTH = 600;
constexpr int FRAME_HEIGHT = 1024;

// GDK event types passed in the touch record (touch begin, update, end, cancel).
constexpr int32_t TOUCH_RECORD_BEGIN = 37;
constexpr int32_t TOUCH_RECORD_UPDATE = 38;
constexpr int32_t TOUCH_RECORD_END = 39;
constexpr int32_t TOUCH_RECORD_CANCEL = 40;

// Written by the GTK event handlers, read by the touch driver on the
// application thread. Each word is atomic; a reader may still see two
// consecutive events mixed.
struct T_TOUCH_RECORD {
    std::atomic<int32_t> eventType;
    std::atomic<int32_t> x;
    std::atomic<int32_t> y;
    std::atomic<int32_t> fingerDown;  // 1 finger down, 0 finger up
    std::atomic<int32_t> newEvent;    // set by every event, cleared by the draw callback
};
extern T_TOUCH_RECORD touch;

// Held by the screen task and the draw callback for their whole run.
extern sem_t screenSem;

// Everything main() does: arguments, timer thread, screenSem, GTK application.
int main_application(int argc, char** argv);

// Stores one touch or mouse event in the touch record.
void touch_event(int32_t type, int32_t x, int32_t y);

// Asks the GTK thread for a draw callback (at most one pending). Returns 0
// when called while a request is in progress, else 1 (also when nothing was
// done because no draw callback has happened yet). Any thread.
int requestRedraw();

// Writes the front surface as PNG to the removable medium. Not to be called
// from inside the screen task (it takes screenSem).
bool dumpCurrentScreenToFile();

// ---- Internals visible to the tests -------------------------------------

struct T_START_ARGUMENTS {
    const char* osVersion;  // nullptr when not given
    bool attemptGiven;      // a start attempt >= 0 was given
    int32_t startAttempt;
    const char* root;       // --root DIR, nullptr when not given
    bool valid;             // false for an incomplete --root
};
// Parses "touchui [OSVERSION [STARTATTEMPT]] [--root DIR]".
T_START_ARGUMENTS app_parseArguments(int argc, char** argv);
// Applies them: OS version, start attempt and reset flags, data root (and
// creates its data directory). Returns false when the root is unusable.
bool app_applyArguments(const T_START_ARGUMENTS& args);

// Creates the two frame surfaces (done by the GTK activation).
void app_createSurfaces();
// The draw callback as GTK calls it.
int draw_callback(GtkWidget* widget, cairo_t* cr, void* data);
// Replaces how a redraw is handed to the GTK thread (nullptr: g_idle_add of
// app_queueDrawOnGtkThread).
void app_setRedrawScheduler(void (*scheduler)());
// Replaces gtk_widget_queue_draw (nullptr: GTK's own).
void app_setQueueDraw(void (*queueDraw)(GtkWidget* widget));
// On the GTK thread: queues a draw of the remembered widget and lets the
// next requestRedraw hand over again.
void app_queueDrawOnGtkThread();
// The board path of a screen dump: "/mnt/QMTmedium/<name> HHhMMmSSs.png"
// limited to 120 bytes, every character other than letters, digits, space,
// '.', '\'' and '/' replaced by '_'; "/mnt/QMTmedium/unknown.png" without a name.
void app_makeScreenDumpPath(const char* screenName, uint8_t hours, uint8_t minutes, uint8_t seconds, char* out,
                            unsigned outSize);
constexpr unsigned SCREEN_DUMP_PATH_SIZE = 120;
