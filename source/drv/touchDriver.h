#pragma once
// Touch driver: turns the touch record written by the GTK thread into the
// finger state, deltas and idle time used by the screens and views.
#include <cstdint>

enum T_TOUCH_EVENT : uint8_t {
    TOUCH_EVENT_LIFT_UP = 1,
    TOUCH_EVENT_CONTACT = 2,
};

enum T_FINGER_STATE : uint8_t {
    TOUCH_IDLE = 0,
    TOUCH_DOWN = 1,      // the pass in which the finger lands
    TOUCH_PRESSED = 2,   // while it stays
    TOUCH_RELEASE = 3,   // the pass in which it lifts
};

struct T_TOUCH_DATA {
    T_TOUCH_EVENT t1Event;
    int16_t t1xPos;
    int16_t t1yPos;
    uint8_t t1Weight;   // always 0
    uint8_t t1Area;     // always 0
    int16_t t1xDelta;   // from the landing point; 0 at landing and release
    int16_t t1yDelta;
    T_FINGER_STATE state;
    bool stateChanged;  // state differs from the last pass, or moved
};

// A move starts once a delta reaches this many pixels in its axis.
constexpr int TOUCH_MOVE_THRESHOLD = 10;

void touch_drv_init();
bool touch_drv_initialised();
// One reading (every screen-task pass).
const T_TOUCH_DATA* touch_read();
// Milliseconds without contact.
int32_t touch_drv_idleTime();
void touch_drv_resetIdleTime();
