#pragma once
// The screen manager.
#include <cstdint>


// One screen; identified by the address of its record.
struct screen_callback_s {
    const char* name;
    void* (*onCreate)(const screen_callback_s* previous, uint16_t* createState);
    void (*onDestroy)();
    bool (*handler)(uint16_t ms, int32_t* idleTime);
    void (*onDraw)();
    void (*onAfterDraw)();
};
typedef screen_callback_s T_SCREEN_METHODS;

// The first screen after start.
extern const screen_callback_s screen_update_callback;

void screens_init(const screen_callback_s* first);
// Takes screenSem, runs one pass, releases it; true when the pass did work.
bool screens_task();
const screen_callback_s* screens_activeScreen();
// Paints the active screen into the current cairo target (draw callback only).
bool screen_ondraw();
// A frame is on the glass.
void screen_notifyRedrawn();
// Asks for a new frame: the next pass of the screen task redraws.
void screen_invalidate();
// Whether screen_invalidate was called since the last call; clears the flag.
bool screen_takeInvalidated();
