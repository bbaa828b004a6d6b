#pragma once
// The view framework: the view record, position and alignment, the draw
// pass, the touch dispatch with its repeat timing and the movement record.
//
// A screen's views are a null-terminated list of view pointers. The lists
// are walked in order: later views are painted over earlier ones, and the
// first view that contains a landing finger takes it.
#include "drv/touchDriver.h"
#include "graphics/draw.h"

#include <cstdint>

struct T_VIEW;

// Press events sent to onPressChange.
enum T_PRESS_CLICKED_EVENT : uint8_t {
    PRESSED_DOWN = 0,
    PRESS_RELEASED = 1,             // released elsewhere: the press is cancelled
    PRESSED_DOWN_AND_RELEASED = 2,  // a click
    REPEATED_PRESS = 3,
    PRESSED_LONG = 4,               // released after a long hold
};

// One constant table per view type; any entry may be null.
struct T_CHILD_METHODS {
    // Draws at the given position (the top-left corner in screen pixels).
    void (*onDraw)(T_VIEW* view, const T_CLIPPING* clipping, int16_t x, int16_t y);
    // Periodic work (animations); true = redraw needed.
    bool (*handler)(T_VIEW* view, const T_CLIPPING* clipping, uint16_t nowMs);
    // Raw touch updates; true = redraw needed.
    bool (*onTouchChange)(T_VIEW* view, const T_CLIPPING* clipping, const T_TOUCH_DATA* touch);
    // Press events; true = redraw needed.
    bool (*onPressChange)(T_VIEW* view, T_PRESS_CLICKED_EVENT event);
    // A name for the log when the view has none.
    const char* (*getAsString)(T_VIEW* view);
};

// The mutable part of a view.
struct T_VIEW_DATA {
    uint16_t width;
    uint16_t height;
    const T_CHILD_METHODS* methods;  // null until init runs
    uint16_t properties;             // VIEW_... bits
};

// Colours 0x00RRGGBB.
struct T_VIEW_STYLE {
    uint32_t normalBgColor;
    uint32_t selectedBgColor;
    uint32_t disabledBgColor;
    uint32_t normalFgColor;
    uint32_t selectedFgColor;
    uint32_t disabledFgColor;
    uint8_t fontSize;  // pixels
};

// A view, defined by its screen (mostly constant data).
struct T_VIEW {
    void (*init)(T_VIEW* view);     // sets viewData->methods, prepares the child data
    int16_t marginX;                // position, read through the alignment bits
    int16_t marginY;
    T_VIEW_DATA* viewData;
    const T_VIEW_STYLE* viewStyle;  // may be null
    void* childData;                // the view type's own record
    void (*onChosen)(T_VIEW* view, uint8_t detail);
    const char* name;               // for the log, may be null
};

// Property bits. 0x0100 to 0x8000 belong to the view types.
constexpr uint16_t VIEW_VISIBLE = 0x0001;        // drawn, and its handler runs
constexpr uint16_t VIEW_ENABLED = 0x0002;        // takes touch; else drawn disabled
constexpr uint16_t VIEW_ALIGN_RIGHT = 0x0004;    // x measured from the clipping's right edge
constexpr uint16_t VIEW_CENTER_X = 0x0008;       // x is the centre
constexpr uint16_t VIEW_ALIGN_BOTTOM = 0x0010;   // y measured from the clipping's bottom edge
constexpr uint16_t VIEW_CENTER_Y = 0x0020;       // y is the centre
constexpr uint16_t VIEW_TOUCH_UPDATES = 0x0040;  // every touch through onTouchChange, no press events
constexpr uint16_t VIEW_SELECTED = 0x0080;       // being pressed (or selected)

// A centre coordinate below this stands for the centre of the clipping.
constexpr int16_t VIEW_CENTER_OF_CLIPPING = -15000;

// Repeat timing of a held press.
constexpr uint16_t VIEW_FIRST_REPEAT_MS = 200;
constexpr uint16_t VIEW_REPEAT_START_MS = 350;
constexpr uint16_t VIEW_REPEAT_MIN_MS = 15;

// Clears VIEW_SELECTED of every view and calls its init.
void viewsInit(const T_VIEW* const* list);
// Draws a list with its origin at (x, y).
void viewsDraw(const T_VIEW* const* list, const T_CLIPPING* clipping, int16_t x, int16_t y);
// One pass of handlers and touch dispatch; true = redraw needed.
bool updateViews(const T_VIEW* const* list, const T_CLIPPING* clipping, const T_TOUCH_DATA* touch);
// The view's area (margins aligned in the clipping, cut at its right and
// bottom edges) contains (x, y).
bool isTouchInViewArea(const T_VIEW* view, const T_CLIPPING* clipping, int16_t x, int16_t y);
// x and y come in as the parent's origin plus the view's margins and go
// out as the top-left corner in screen pixels.
void adjustPositionWithAlignment(int16_t* x, int16_t* y, const T_VIEW* view, const T_CLIPPING* clipping);
// Clears VIEW_SELECTED of every view and sends each PRESS_RELEASED.
void unselectAllViews(const T_VIEW* const* list);
// true shows and enables; false disables only.
void viewSetEnabled(T_VIEW* view, bool enabled);
// true shows only; false hides and disables.
void viewSetVisible(T_VIEW* view, bool visible);
// name, else the type's getAsString, else "unknown view".
const char* getViewName(const T_VIEW* view);
// Disabled colour unless enabled; then the selected colour while
// VIEW_SELECTED, else the normal one. 0 without a style.
uint32_t viewPropertiesToBackGroundColor(uint16_t properties, const T_VIEW_STYLE* style);
uint32_t viewPropertiesToTextColor(uint16_t properties, const T_VIEW_STYLE* style);

// The view that took the landing finger (null when none); for diagnostics.
const T_VIEW* viewsGetCurrentView();

// A small animation: the object's margins (and alpha, by the callback)
// follow functions of the time since the start.
struct T_VIEW_MOVEMENT {
    uint16_t movementDuration;  // ms
    uint16_t repeatAfterMs;     // 0 = once
    uint16_t startTime;         // msTicker at the start
    T_VIEW* object;
    int16_t (*calculateX)(uint16_t t);  // each optional
    int16_t (*calculateY)(uint16_t t);
    void (*updateAlpha)(uint16_t t);
};

// Starts the movement now (applies t = 0).
void viewResetMovement(T_VIEW_MOVEMENT* movement);
// Applies the current time; true while the movement runs (redraw needed).
bool viewExecuteMovement(T_VIEW_MOVEMENT* movement);
