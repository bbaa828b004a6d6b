#pragma once
// The screen manager: exactly one screen is active; its callbacks run on
// the application thread inside the screen task, screen changes happen at
// a safe point of that task, and each finished frame is painted by the GTK
// thread's draw callback. Screens never draw directly: they hand the
// manager a null-terminated list of views.
#include "views/views.h"

#include <cstdint>

// One screen; identified by the address of its constant record.
struct screen_callback_s {
    const char* name;
    // Builds the screen; previous is the screen the change came from, null
    // when the screen is returned to. Returns the view list, or null while
    // the screen is not created yet.
    const T_VIEW* const* (*onCreate)(const screen_callback_s* previous, uint16_t* createState);
    void (*onDestroy)();                                // may be null
    bool (*handler)(uint16_t ms, int32_t* idleTime);    // may be null; true = redraw
    void (*onDraw)();                                   // may be null; paints before the views
    void (*onAfterDraw)();                              // may be null; paints after the views
};
typedef screen_callback_s T_SCREEN_METHODS;

// The first screen after start (the update screen's module).
extern const screen_callback_s screen_update_callback;

// No frame around the screen.
constexpr uint32_t SCREEN_NO_BORDER = 0xFFFFFFFF;
// Width of the frame around the screen.
constexpr uint16_t SCREEN_BORDER_WIDTH = 6;

// Empties the bitmap pool and creates first (retried until it succeeds).
void screens_init(const screen_callback_s* first);
// Takes screenSem, runs one pass, releases it. False when there is no
// active screen or a frame is still pending, else true.
bool screens_task();
// Requests a change to screen; it happens in the next pass.
void screens_toNextScreen(const screen_callback_s* screen);
// Requests a return to screen: its onCreate gets a null previous screen.
void screens_toPreviousScreen(const screen_callback_s* screen);
// Destroys and builds the active screen again (unless a change is pending).
void screens_recreateScreen();
const screen_callback_s* screens_activeScreen();

// Creates the active screen: true when it was created, or when it asked
// for another change meanwhile.
bool screen_oncreate();
// The next pass asks for a new frame.
void screen_invalidate();
// A frame is on the glass (the draw callback).
void screen_notifyRedrawn();
// 0xFFFFFFFF: no frame around the screen.
void screen_setBorderColor(uint32_t colour);
// Paints the active screen into the current drawing target (the draw
// callback, under screenSem). False while creation is pending.
bool screen_ondraw();

// ---- Diagnostics and tests ---------------------------------------------------

// Whether a frame is wanted or being painted.
bool screen_isInvalidated();
// Whether screen_invalidate was called (or a frame wanted) since the last
// call; clears the flag.
bool screen_takeInvalidated();
// Frames requested by the task.
uint32_t screens_drawRequests();
// The views of the active screen (null while it is not created).
const T_VIEW* const* screens_activeViews();
// A change requested and not performed yet (null when none).
const screen_callback_s* screens_pendingScreen();
