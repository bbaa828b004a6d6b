#pragma once
// Test support for views and screens, headless (no GTK, no display):
//  - the time base, set by the test (Tick);
//  - a touch builder that drives the real touch driver, so the records are
//    the driver's own sequence (landing pass, pressed passes, the release
//    pass, then idle);
//  - a recording view type whose methods append every call to a list;
//  - a 600 x 1024 ARGB32 frame set as the drawing context, with pixel
//    readers;
//  - synthetic images served as media ids, and a way to fill the pool;
//  - the log, captured: linking this library wraps diag_logmsg, so every
//    line lands in viewLog() instead of the product's log.
#include "support/log_capture.h"
#include "drv/touchDriver.h"
#include "graphics/draw.h"
#include "views/views.h"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace view_test {

// ---- Time --------------------------------------------------------------------

// msTicker := ms.
void SetTicker(uint16_t ms);
// Advances msTicker by ms (wrapping at 65,536).
void Tick(uint16_t ms);
uint16_t Now();

// ---- Touch -------------------------------------------------------------------

// Each call is one pass of the touch driver over the touch record the GTK
// handlers would write. The constructor lifts the finger and reads until
// the driver is idle.
class TouchBuilder {
public:
    TouchBuilder();
    // The finger lands at (x, y): TOUCH_DOWN. Right after Up() the driver
    // reports TOUCH_PRESSED instead (a lift and a new contact on the next
    // pass); put an Idle() pass between two presses.
    const T_TOUCH_DATA& Down(int16_t x, int16_t y);
    // The finger moves by (dx, dy) from where it is: TOUCH_PRESSED with the
    // deltas from the landing point.
    const T_TOUCH_DATA& Move(int16_t dx, int16_t dy);
    // A pressed pass without movement.
    const T_TOUCH_DATA& Hold() { return Move(0, 0); }
    // The finger lifts: TOUCH_RELEASE.
    const T_TOUCH_DATA& Up();
    // A pass without contact (TOUCH_IDLE after the release pass).
    const T_TOUCH_DATA& Idle();
    const T_TOUCH_DATA& Last() const { return record; }
    int16_t X() const { return x; }
    int16_t Y() const { return y; }

private:
    const T_TOUCH_DATA& read();
    T_TOUCH_DATA record{};
    int16_t x = 0;
    int16_t y = 0;
};

// The whole screen.
constexpr T_CLIPPING kScreen = {0, 0, 599, 1023};

// One update pass of a list with a touch record.
bool Pass(const T_VIEW* const* list, const T_TOUCH_DATA& touch, const T_CLIPPING& clipping = kScreen);

// ---- Recording view ----------------------------------------------------------

enum class CallKind { Init, Draw, Handler, TouchChange, PressChange, Chosen };

struct Call {
    CallKind kind;
    uint16_t now;                 // msTicker at the call
    int16_t x = 0, y = 0;         // Draw: position
    T_CLIPPING clipping{};        // Draw, Handler, TouchChange
    T_TOUCH_DATA touch{};         // TouchChange
    T_PRESS_CLICKED_EVENT event = PRESSED_DOWN;  // PressChange
    uint8_t detail = 0;           // Chosen
};

// A view of its own type ("recording view") that records its calls. It
// points to itself: create it in place, never copy it. The methods return
// the result fields (false by default).
class RecordingView {
public:
    RecordingView(const char* name, int16_t marginX, int16_t marginY, uint16_t width, uint16_t height,
                  uint16_t properties = VIEW_VISIBLE | VIEW_ENABLED);
    RecordingView(const RecordingView&) = delete;
    RecordingView& operator=(const RecordingView&) = delete;

    T_VIEW view{};
    T_VIEW_DATA data{};
    std::vector<Call> calls;
    bool handlerResult = false;
    bool touchResult = false;
    bool pressResult = false;
    // Without methods the framework must skip the view (set before init).
    bool installMethods = true;

    // The press events in order, and the times at which they came.
    std::vector<T_PRESS_CLICKED_EVENT> Presses() const;
    std::vector<uint16_t> PressTimes(T_PRESS_CLICKED_EVENT event) const;
    int Count(CallKind kind) const;
    void Clear() { calls.clear(); }
    T_VIEW* View() { return &view; }
};

// A null-terminated list of views.
class ViewList {
public:
    ViewList(std::initializer_list<const T_VIEW*> views);
    const T_VIEW* const* get() const { return items.data(); }
    operator const T_VIEW* const*() const { return items.data(); }

private:
    std::vector<const T_VIEW*> items;
};

// ---- Headless drawing --------------------------------------------------------

// A 600 x 1024 ARGB32 image surface, the drawing context while it lives.
class HeadlessFrame {
public:
    explicit HeadlessFrame(uint32_t argb = 0xFF000000);
    ~HeadlessFrame();
    HeadlessFrame(const HeadlessFrame&) = delete;
    HeadlessFrame& operator=(const HeadlessFrame&) = delete;

    void Clear(uint32_t argb);
    // Premultiplied 0xAARRGGBB; 0 outside the frame.
    uint32_t Pixel(int x, int y);
    uint8_t Alpha(int x, int y) { return static_cast<uint8_t>(Pixel(x, y) >> 24); }
    uint8_t Red(int x, int y) { return static_cast<uint8_t>(Pixel(x, y) >> 16); }
    uint8_t Green(int x, int y) { return static_cast<uint8_t>(Pixel(x, y) >> 8); }
    uint8_t Blue(int x, int y) { return static_cast<uint8_t>(Pixel(x, y)); }
    // Pixels of the rectangle that satisfy the predicate.
    int CountPixels(int x0, int y0, int x1, int y1, const std::function<bool(uint32_t)>& predicate);
    // Bounding box of the pixels that differ from argb; false when none.
    bool BoundingBox(uint32_t argb, int* x0, int* y0, int* x1, int* y1);
    // For looking at a failing test.
    bool WritePng(const std::string& path);
    cairo_surface_t* Surface() { return surface; }

private:
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

// ---- Media and pool ----------------------------------------------------------

// Serves synthetic raw images (mode 0) as media ids through the bitmap
// layer's lookup; ids not added are missing (null). Install() takes over
// the lookup, and the destructor gives it back.
class FakeMedia {
public:
    FakeMedia();
    ~FakeMedia();
    FakeMedia(const FakeMedia&) = delete;
    FakeMedia& operator=(const FakeMedia&) = delete;

    // A w x h image of one premultiplied colour.
    void AddSolid(uint16_t mediaId, uint16_t width, uint16_t height, uint32_t argb);
    // A w x h image painted by a function of the pixel position.
    void AddPainted(uint16_t mediaId, uint16_t width, uint16_t height,
                    const std::function<uint32_t(int x, int y)>& paint);
    void Remove(uint16_t mediaId);
};

// Allocates every byte the pool has left; loads then fail.
void FillPool();
// Releases what FillPool took.
void UnfillPool();

// ---- Log ---------------------------------------------------------------------

using LogLine = tavro_test::LogLine;

// The shared capture of support/log_capture.h.
inline std::vector<LogLine>& viewLog() { return tavro_test::capturedLog(); }
void ClearLog();
// Lines of exactly this text (any module and type when moduleAndType is 0).
int CountLogged(const std::string& text, uint16_t moduleAndType = 0);
inline bool Logged(const std::string& text, uint16_t moduleAndType = 0) { return CountLogged(text, moduleAndType) > 0; }
// All lines, for failure messages.
std::string LogText();

}  // namespace view_test
