// Touch driver over the touch record of the GTK thread.
#include "drv/touchDriver.h"

#include <cstdint>
#include <cstdlib>

#include "bsp/sysTick.h"
#include "main_application.h"

namespace {

// Derives a finger state machine from the raw contact flag and position, one step per touch_read
// call. The state runs from idle through down and pressed to release, and it decides whether the
// landing point is stored, deltas are computed or deltas are cleared. Idle time accumulates on the
// passes without contact and drops to 0 on contact.
T_TOUCH_DATA data = {TOUCH_EVENT_LIFT_UP, 0, 0, 0, 0, 0, 0, TOUCH_IDLE, false};
bool initialised = false;
int16_t pressX = 0;
int16_t pressY = 0;
int16_t previousX = 0;
int16_t previousY = 0;
bool horizontalMove = false;
bool verticalMove = false;
T_FINGER_STATE lastState = TOUCH_IDLE;
int32_t idleTime = 0;
uint16_t idleStamp = 0;

// Raw reading of the touch record.
void readRaw() {
    data.t1Event = touch.fingerDown.load() != 0 ? TOUCH_EVENT_CONTACT : TOUCH_EVENT_LIFT_UP;
    data.t1xPos = static_cast<int16_t>(touch.x.load());
    data.t1yPos = static_cast<int16_t>(touch.y.load());
    data.t1Weight = 0;
    data.t1Area = 0;
}

}  // namespace

void touch_drv_init() {
    // Sets the idle stamp as well, so the first reading counts idle time from here.
    touch_drv_resetIdleTime();
    readRaw();
    initialised = true;
}

bool touch_drv_initialised() { return initialised; }

const T_TOUCH_DATA* touch_read() {
    readRaw();
    uint16_t now = msTicker.load();
    if (data.t1Event != TOUCH_EVENT_CONTACT) {
        // The 16-bit difference survives a wrap of the ticker: a stamp of 65530 and a present
        // value of 10 give 16 ms. The 64-bit sum lets the next line stop the count before it
        // overflows.
        int64_t sum = static_cast<int64_t>(idleTime) + static_cast<uint16_t>(now - idleStamp);
        if (sum > idleTime && sum <= INT32_MAX) idleTime = static_cast<int32_t>(sum);
        // Release lasts a single pass; the next pass without contact is idle.
        data.state = (data.state == TOUCH_DOWN || data.state == TOUCH_PRESSED) ? TOUCH_RELEASE : TOUCH_IDLE;
    } else {
        idleTime = 0;
        data.state = data.state == TOUCH_IDLE ? TOUCH_DOWN : TOUCH_PRESSED;
    }
    // Stamped on contact passes too, so the time a finger rests on the screen is not counted as
    // idle later.
    idleStamp = now;

    bool moved = false;
    switch (data.state) {
    case TOUCH_DOWN:
        pressX = previousX = data.t1xPos;
        pressY = previousY = data.t1yPos;
        data.t1xDelta = 0;
        data.t1yDelta = 0;
        horizontalMove = false;
        verticalMove = false;
        break;
    case TOUCH_PRESSED:
        data.t1xDelta = static_cast<int16_t>(data.t1xPos - pressX);
        data.t1yDelta = static_cast<int16_t>(data.t1yPos - pressY);
        // The flag stays set until the next landing. With a landing at x 100, 109 is no move, 110
        // starts one, and going back to 105 is still reported although the delta is only 5.
        if (std::abs(data.t1xDelta) >= TOUCH_MOVE_THRESHOLD) horizontalMove = true;
        if (std::abs(data.t1yDelta) >= TOUCH_MOVE_THRESHOLD) verticalMove = true;
        if (data.t1xPos != previousX) {
            if (horizontalMove) moved = true;
            previousX = data.t1xPos;
        }
        if (data.t1yPos != previousY) {
            if (verticalMove) moved = true;
            previousY = data.t1yPos;
        }
        break;
    case TOUCH_RELEASE:
    case TOUCH_IDLE:
        data.t1xDelta = 0;
        data.t1yDelta = 0;
        break;
    }
    data.stateChanged = data.state != lastState || moved;
    lastState = data.state;
    // The caller gets the one shared record, which the next call overwrites.
    return &data;
}

int32_t touch_drv_idleTime() { return idleTime; }

void touch_drv_resetIdleTime() {
    idleTime = 0;
    idleStamp = msTicker.load();
}
