// The screen manager: the passes of its task, screen changes, creation,
// the frame hand-over with the draw callback, the border, and the popup
// mechanism. Fake screen records record their calls.
#include "viewTestSupport.h"

#include "graphics/bitmap.h"
#include "main_application.h"
#include "screens/frameHandover.h"
#include "screens/popupBase.h"
#include "screens/screens.h"
#include "src/diagLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace view_test;

namespace {

// ---- Fake screens ----------------------------------------------------------------

struct Record {
    std::vector<std::string> events;  // "create A <previous>", "destroy A", "handler A", "draw A"
    // Per screen name: what onCreate does.
    std::function<const T_VIEW* const*(char, uint16_t*)> create;
    // When left empty, the handler returns false and does not touch the idle time. A test that
    // returns true here gets a redraw requested in the same pass.
    std::function<bool(char, int32_t*)> handle;
    // Given without alpha; the glass reads back opaque, so a fill of 0x00FF00 is compared as
    // 0xFF00FF00.
    uint32_t fill = 0x000000;
};
// Global because the screen callbacks are plain function pointers with no context argument. SetUp
// replaces it, so neither events nor lambdas carry over from one test to the next.
Record rec;

RecordingView* probe = nullptr;
// A view list ends with a null entry. SetUp fills slot 0 with the fixture's view and slot 1 stays
// null as the terminator.
const T_VIEW* probeList[2] = {nullptr, nullptr};

// Declared ahead because onCreate below already calls it, and that call does not depend on the
// template parameter.
std::string nameOf(const screen_callback_s* s);

// The letter is a template argument, so each screen gets its own plain function that knows its
// name. The event is recorded before rec.create decides the result, so an attempt that returns
// null is listed as well.
template <char N>
const T_VIEW* const* onCreate(const screen_callback_s* previous, uint16_t* state) {
    rec.events.push_back(std::string("create ") + N + " " + nameOf(previous));
    if (rec.create) return rec.create(N, state);
    return probeList;
}
template <char N>
void onDestroy() {
    rec.events.push_back(std::string("destroy ") + N);
}
// The event is recorded before rec.handle runs, so "handler A" comes ahead of whatever the
// requested change records.
template <char N>
bool handler(uint16_t, int32_t* idle) {
    rec.events.push_back(std::string("handler ") + N);
    return rec.handle ? rec.handle(N, idle) : false;
}
template <char N>
void onDraw() {
    rec.events.push_back(std::string("draw ") + N);
    draw_fillScreen(rec.fill);
}

// #N[0] is the first character of the stringised name, a constant that can serve as template
// argument: SCREEN(A) gives the name "A" and onCreate<'A'>. Only one-letter names keep the name
// and the recorded letter equal.
#define SCREEN(N) {#N, onCreate<#N[0]>, onDestroy<#N[0]>, handler<#N[0]>, onDraw<#N[0]>, nullptr}
const screen_callback_s screenA = SCREEN(A);
const screen_callback_s screenB = SCREEN(B);
const screen_callback_s screenC = SCREEN(C);
const screen_callback_s screenD = SCREEN(D);

// The null check matters because a recreated screen, or one reached by leaving a popup, is created
// with a null previous screen.
std::string nameOf(const screen_callback_s* s) { return s == nullptr ? "null" : s->name; }

int scheduled = 0;
// Stands in for the GTK redraw request: it only counts, and nothing is painted until the test
// calls drawCallback itself.
void countingScheduler() { scheduled++; }
void noQueueDraw(GtkWidget*) {}

// A widget pointer the draw callback only remembers.
GtkWidget* const fakeWidget = reinterpret_cast<GtkWidget*>(0x1000);

// Plays both threads in one: a test calls screens_task for the screen task and drawCallback for
// GTK, so it decides exactly when a pending frame is painted. The glass is a 600 x 1024 image
// surface in place of the window.
struct Screens : ::testing::Test {
    HeadlessFrame frame{0xFF000000};
    TouchBuilder touch;
    RecordingView view{"probe", 100, 100, 100, 100};
    cairo_surface_t* glass = nullptr;
    cairo_t* glassContext = nullptr;

    void SetUp() override {
        // Set to 1 again for each test, so that a count left by an earlier test can't block or
        // admit anyone here.
        sem_init(&screenSem, 0, 1);
        // Also drops lambdas of the previous test, which may hold references to local variables
        // that are gone.
        rec = Record();
        probe = &view;
        probeList[0] = view.View();
        scheduled = 0;
        app_setRedrawScheduler(countingScheduler);
        app_setQueueDraw(noQueueDraw);
        app_createSurfaces();
        glass = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 1024);
        glassContext = cairo_create(glass);
        SetTicker(1000);
        ClearLog();
    }
    void TearDown() override {
        cairo_destroy(glassContext);
        cairo_surface_destroy(glass);
    }
    // One draw callback as GTK runs it; the redraw it queued is taken up.
    void drawCallback() {
        draw_callback(fakeWidget, glassContext, nullptr);
        // Marks the queued request as taken up. Without this the manager would regard it as still
        // queued and would not schedule another one.
        app_queueDrawOnGtkThread();
    }
    uint32_t glassPixel(int x, int y) {
        // Cairo may hold back drawing, so the surface is flushed before its memory is read. The
        // stride is in bytes and a pixel has four of them.
        cairo_surface_flush(glass);
        const uint8_t* d = cairo_image_surface_get_data(glass);
        return *reinterpret_cast<const uint32_t*>(d + y * cairo_image_surface_get_stride(glass) + x * 4);
    }
    // Runs A up to its first frame on the glass.
    void startWithA() {
        screens_init(&screenA);
        drawCallback();
        // Drops the creation and the first draw, so the event lists in the tests start with the
        // next pass.
        rec.events.clear();
    }
    // Counts exact matches only; each comparison adds 0 or 1.
    int count(const std::string& event) {
        int n = 0;
        for (const std::string& e : rec.events) n += e == event;
        return n;
    }
};

TEST_F(Screens, InitCreatesTheFirstScreenAndItsFirstFrameIsWanted) {
    screens_init(&screenA);
    EXPECT_EQ(screens_activeScreen(), &screenA);
    // At start-up the first screen is given itself as the previous screen, not null.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"create A A"}));
    EXPECT_TRUE(Logged("OnCreate A", LOG_VIEWS | LOG_NOTICE));
    EXPECT_TRUE(Logged("OnCreate A finished", LOG_VIEWS | LOG_DEBUG));
    EXPECT_EQ(view.Count(CallKind::Init), 1);
    EXPECT_TRUE(screen_isInvalidated());
}

TEST_F(Screens, NothingIsQueuedBeforeTheFirstDrawCallback) {
    screens_init(&screenA);
    // These passes return false and never reach the handler, since the first frame is still
    // waiting to be painted.
    for (int i = 0; i < 5; i++) EXPECT_FALSE(screens_task());
    EXPECT_EQ(scheduled, 0);
    EXPECT_EQ(count("handler A"), 0);
    // GTK paints the window for the first time.
    drawCallback();
    EXPECT_FALSE(screen_isInvalidated());
    // A new ARGB32 surface is transparent, 0x00000000, so the 0xFF alpha shows that a frame really
    // was painted.
    EXPECT_EQ(glassPixel(10, 10), 0xFF000000u);
    EXPECT_TRUE(screens_task());
    EXPECT_EQ(count("handler A"), 1);
    // A redraw from now on reaches GTK.
    rec.handle = [](char, int32_t*) { return true; };
    EXPECT_TRUE(screens_task());
    EXPECT_EQ(scheduled, 1);
    EXPECT_EQ(screens_drawRequests(), 1u);
}

TEST_F(Screens, APendingFrameBlocksTouchAndHandlerAndIsAskedForOnlyOnce) {
    startWithA();
    // Returning true asks for a redraw, which leaves a frame pending after the next pass.
    rec.handle = [](char, int32_t*) { return true; };
    EXPECT_TRUE(screens_task());
    EXPECT_EQ(scheduled, 1);
    rec.events.clear();
    // The finger lands while the frame is pending: nothing reads it.
    touch_event(TOUCH_RECORD_BEGIN, 150, 150);
    for (int i = 0; i < 3; i++) EXPECT_FALSE(screens_task());
    EXPECT_TRUE(rec.events.empty());
    EXPECT_TRUE(view.Presses().empty());
    EXPECT_EQ(scheduled, 1) << "a request is still queued";
    // The queued request was taken up, yet no frame came: ask again.
    app_queueDrawOnGtkThread();
    EXPECT_FALSE(screens_task());
    // The count goes from 1 to 2 only because the first request was consumed while the frame it
    // stood for was still missing.
    EXPECT_EQ(scheduled, 2);
    // The frame is painted: the next pass reads the touch and runs the handler.
    draw_callback(fakeWidget, glassContext, nullptr);
    app_queueDrawOnGtkThread();
    rec.handle = nullptr;
    EXPECT_TRUE(screens_task());
    // The press made during the blocked passes was not lost; it is delivered by the first pass
    // after the paint.
    EXPECT_EQ(view.Presses(), (std::vector<T_PRESS_CLICKED_EVENT>{PRESSED_DOWN}));
    EXPECT_EQ(count("handler A"), 1);
    // Lifts the finger again so that the touch does not stay open beyond this test.
    touch_event(TOUCH_RECORD_END, 150, 150);
}

TEST_F(Screens, TwoRequestsInOnePassTheSecondWins) {
    startWithA();
    rec.handle = [](char n, int32_t*) {
        if (n == 'A') {
            screens_toNextScreen(&screenB);
            screens_toNextScreen(&screenC);
        }
        return false;
    };
    EXPECT_TRUE(screens_task());
    // B is never created or destroyed, yet C receives it as its previous screen: the second
    // request takes the target of the first as the screen it comes from.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"handler A", "destroy A", "create C B"}));
    EXPECT_EQ(screens_activeScreen(), &screenC);
    EXPECT_EQ(count("create B A"), 0);
}

TEST_F(Screens, RecreateDoesNothingWhileAChangeIsPending) {
    startWithA();
    rec.handle = [](char n, int32_t*) {
        if (n == 'A') {
            screens_toNextScreen(&screenB);
            screens_recreateScreen();
        }
        return false;
    };
    screens_task();
    // The recreate request neither replaces the change to B nor turns the previous screen into
    // null.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"handler A", "destroy A", "create B A"}));
    // Without a pending change: the active screen again, with a null previous.
    rec.handle = [](char n, int32_t*) {
        if (n == 'B') screens_recreateScreen();
        return false;
    };
    // B's first frame has to be painted first; a pending frame would keep the next pass from
    // running handler B.
    drawCallback();
    rec.events.clear();
    screens_task();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"handler B", "destroy B", "create B null"}));
}

TEST_F(Screens, AScreenThatLeavesAtOnceIsNeverDrawnAndStillDestroyed) {
    startWithA();
    rec.create = [](char n, uint16_t*) -> const T_VIEW* const* {
        if (n == 'B') {
            // The request is made inside onCreate and null is returned, so B is active but has no
            // views and no frame to show.
            screens_toNextScreen(&screenC);
            return nullptr;
        }
        return probeList;
    };
    rec.handle = [](char n, int32_t*) {
        if (n == 'A') screens_toNextScreen(&screenB);
        return false;
    };
    EXPECT_TRUE(screens_task());
    EXPECT_EQ(screens_activeScreen(), &screenB);
    // Without views no first frame is wanted, and that is also why the next pass isn't blocked and
    // can go on to C.
    EXPECT_FALSE(screen_isInvalidated());
    EXPECT_EQ(scheduled, 0);
    // A frame now is refused.
    drawCallback();
    EXPECT_EQ(count("draw B"), 0);
    EXPECT_TRUE(Logged("screen_ondraw can't!", LOG_VIEWS | LOG_DEBUG));
    EXPECT_TRUE(screens_task());
    EXPECT_EQ(screens_activeScreen(), &screenC);
    // There is no "handler B": the second pass serves the pending change before it would call the
    // handler. B is still destroyed, although its creation never finished.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"handler A", "destroy A", "create B A", "destroy B",
                                                    "create C B"}));
}

TEST_F(Screens, CreationIsRetriedAndAnnouncedOnce) {
    startWithA();
    // One attempt is made per pass: the first in the pass that leaves A, the second and third in
    // the two passes after it.
    int attempts = 0;
    rec.create = [&attempts](char n, uint16_t* state) -> const T_VIEW* const* {
        if (n != 'B') return probeList;
        if (++attempts < 3) {
            *state = static_cast<uint16_t>(*state + 1);  // a creation in steps
            return nullptr;
        }
        return probeList;
    };
    rec.handle = [](char n, int32_t*) {
        if (n == 'A') screens_toNextScreen(&screenB);
        return false;
    };
    screens_task();
    rec.handle = nullptr;
    screens_task();
    // The change itself counts as done after the first attempt; only the creation is still open.
    EXPECT_EQ(screens_pendingScreen(), nullptr);
    EXPECT_FALSE(screen_isInvalidated());
    // A screen whose creation is unfinished must not get handler calls, as its views don't exist
    // yet.
    EXPECT_EQ(count("handler B"), 0);
    screens_task();
    EXPECT_EQ(attempts, 3);
    EXPECT_TRUE(screen_isInvalidated());
    // Three attempts, but the start is logged with the first one only and the end with the
    // successful one only.
    EXPECT_EQ(CountLogged("OnCreate B", LOG_VIEWS | LOG_NOTICE), 1);
    EXPECT_EQ(CountLogged("OnCreate B finished", LOG_VIEWS | LOG_DEBUG), 1);
}

TEST_F(Screens, AChangeClearsThePoolAndItsReferences) {
    // Static because the pool is given its address and sets it to null when cleared, and because
    // the lambda without captures below has to reach it.
    static T_BITMAP* kept = nullptr;
    startWithA();
    bitmap_create(&kept, 100, 100, COLOR_MODE_ARGB32, 0, 0xFFFFFFFF);
    ASSERT_NE(kept, nullptr);
    rec.handle = [](char n, int32_t*) {
        if (n == 'A') {
            // Three reasons for a frame meet in one pass: this invalidate, the true returned by
            // the handler and the new screen. They must still end in a single request.
            screen_invalidate();
            screens_toNextScreen(&screenB);
        }
        return true;
    };
    rec.create = [](char n, uint16_t*) -> const T_VIEW* const* {
        // B sees the pool empty and the old reference gone.
        if (n == 'B') {
            // Checked inside onCreate because the order matters: the pool has to be cleared before
            // the new screen allocates from it, or its own bitmaps would go too.
            EXPECT_EQ(kept, nullptr);
            EXPECT_EQ(bitmapMemory_first()->owner, nullptr);
        }
        return probeList;
    };
    screens_task();
    EXPECT_EQ(kept, nullptr);
    EXPECT_EQ(screens_activeScreen(), &screenB);
    // The new screen's first frame, requested once.
    EXPECT_TRUE(screen_isInvalidated());
    EXPECT_EQ(scheduled, 1);
}

// The border is six pixels wide on all four sides: x 0 to 5 and 594 to 599, y 0 to 5 and 1018 to
// 1023. The points lie on both sides of these limits.
TEST_F(Screens, BorderOnAndOff) {
    screens_init(&screenA);
    ASSERT_TRUE(screen_ondraw());
    EXPECT_EQ(frame.Pixel(0, 0), 0xFF000000u);
    screen_setBorderColor(0xEC3737);
    ASSERT_TRUE(screen_ondraw());
    const uint32_t red = 0xFFEC3737;
    struct P {
        int x, y;
        bool border;
    } points[] = {{0, 0, true},     {599, 5, true},    {300, 6, false},  {0, 1018, true},  {599, 1023, true},
                  {300, 1017, false}, {5, 500, true},  {6, 500, false},  {594, 500, true}, {593, 500, false}};
    for (const P& p : points) {
        // Compares two truth values, so a border pixel that is missing and one that is too far
        // inside both fail.
        EXPECT_EQ(frame.Pixel(p.x, p.y) == red, p.border) << p.x << "," << p.y;
    }
    screen_setBorderColor(SCREEN_NO_BORDER);
    // The whole frame is drawn again, so the old border has to vanish without being erased
    // separately.
    ASSERT_TRUE(screen_ondraw());
    EXPECT_EQ(frame.Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(frame.Pixel(599, 1023), 0xFF000000u);
}

TEST_F(Screens, ARefusedFrameShowsThePreviousFrameAgain) {
    rec.fill = 0x00FF00;
    startWithA();
    EXPECT_EQ(glassPixel(300, 500), 0xFF00FF00u);
    // D is never created.
    rec.create = [](char n, uint16_t*) -> const T_VIEW* const* { return n == 'D' ? nullptr : probeList; };
    rec.handle = [](char n, int32_t*) {
        if (n == 'A') screens_toNextScreen(&screenD);
        return false;
    };
    screens_task();
    ASSERT_EQ(screens_activeScreen(), &screenD);
    // Paints the glass blue first. Otherwise the green left from A's frame would satisfy the last
    // check even if the refused callback drew nothing.
    cairo_set_source_rgb(glassContext, 0, 0, 1);
    cairo_paint(glassContext);
    ClearLog();
    drawCallback();
    EXPECT_TRUE(Logged("screen_ondraw can't!", LOG_VIEWS | LOG_DEBUG));
    EXPECT_EQ(glassPixel(300, 500), 0xFF00FF00u);
}

TEST_F(Screens, HandlerWritingZeroRestartsTheIdleTime) {
    startWithA();
    // This time passes with a handler that doesn't write, so the idle time goes on growing until
    // the lambda below is set.
    Tick(5000);
    screens_task();
    int32_t seen = -1;
    rec.handle = [&seen](char, int32_t* idle) {
        seen = *idle;
        *idle = 0;
        return false;
    };
    Tick(3000);
    screens_task();
    // The handler sees the time that passed before it ran; its zero takes effect afterwards, as
    // the driver's idle time then shows.
    EXPECT_GE(seen, 3000);
    EXPECT_LT(touch_drv_idleTime(), 100);
}

// ---- Popups ------------------------------------------------------------------

TEST_F(Screens, PopupReturnsToTheScreenBelowWithANullPrevious) {
    startWithA();
    // P (screen B) opened from A remembers A; a return into the popup (null) keeps it.
    popup_setPreviousScreen(&screenA);
    popup_setPreviousScreen(nullptr);
    EXPECT_EQ(popup_getPreviousScreen(), &screenA);
    rec.handle = [](char n, int32_t*) {
        if (n == 'A') screens_toNextScreen(&screenB);
        if (n == 'B') popup_toPreviousScreen();
        return false;
    };
    // This pass goes from A to B. B's frame must then be painted before the pass in which its
    // handler asks to go back.
    screens_task();
    drawCallback();
    screens_task();
    EXPECT_EQ(screens_activeScreen(), &screenA);
    // The null previous tells A that it is being returned to, so a popup used as the screen below
    // keeps the screen it has remembered.
    EXPECT_EQ(count("create A null"), 1);
}

TEST_F(Screens, CommonHandlerLeavesAfterTenSecondsOrANegativeIdleTime) {
    startWithA();
    popup_setPreviousScreen(&screenC);
    // The limit is exclusive: 10000 ms stays and 10001 ms leaves. Negative values leave as well,
    // down to INT32_MIN.
    struct Case {
        int32_t idle;
        bool leaves;
    } cases[] = {{0, false}, {10000, false}, {10001, true}, {-1, true}, {INT32_MIN, true}};
    for (const Case& c : cases) {
        ClearLog();
        screens_toPreviousScreen(nullptr);  // no change pending
        int32_t idle = c.idle;
        // The handler returns false whether it leaves or not. No pass runs in this loop, so the
        // requested change stays pending and can be examined.
        EXPECT_FALSE(popup_commonScreenHandler(0, &idle));
        EXPECT_EQ(screens_pendingScreen() == &screenC, c.leaves) << c.idle;
        EXPECT_EQ(Logged("Leaving due to inactivity", LOG_POPUPS | LOG_NOTICE), c.leaves) << c.idle;
    }
}

// Global because the result callback is a plain function pointer and can't carry a reference to a
// local vector.
std::vector<int32_t> results;
void onResult(int32_t v) { results.push_back(v); }

TEST_F(Screens, PopupResultReachesTheRegisteredCallbackOnly) {
    results.clear();
    popup_callbackOnResult(5);  // none registered
    popup_setOnPopupResult(onResult);
    popup_callbackOnResult(1);
    popup_callbackOnResult(0);
    popup_setOnPopupResult(nullptr);
    popup_callbackOnResult(7);
    // The 5 sent before registration and the 7 sent after removal are both dropped, not kept for
    // later. A result of 0 is delivered like any other.
    EXPECT_EQ(results, (std::vector<int32_t>{1, 0}));
}

TEST_F(Screens, CaptureReadsTheFrameOnTheGlassNotTheDrawingTarget) {
    rec.fill = 0xC86432;
    startWithA();
    // Whatever the drawing target holds (another frame, say), the capture is the glass.
    frame.Clear(0xFF0000FF);
    draw_setCairo(cairo_create(frame.Surface()));
    // The factor is in 256ths, so 128 halves each channel: the fill of 200, 100, 50 becomes 100,
    // 50, 25, with full alpha.
    T_BITMAP* captured = popup_captureAndFadeScreen(128);
    // The context was created inside the call above and is reachable only through the getter, so
    // it is destroyed before the pointer is set to null.
    cairo_destroy(draw_getCairo());
    draw_setCairo(nullptr);
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(captured, popup_capturedScreen());
    EXPECT_EQ(captured->imageHeader.widthVisible, 600);
    EXPECT_EQ(captured->imageHeader.heightVisible, 1024);
    const uint32_t p = *reinterpret_cast<const uint32_t*>(bitmap_getPixel(captured, 300, 500));
    EXPECT_EQ(p, 0xFF000000u | (200 * 128 / 256) << 16 | (100 * 128 / 256) << 8 | (50 * 128 / 256));
    // A full pool: no background, no crash.
    bitmapMemory_ClearMemory();
    FillPool();
    EXPECT_EQ(popup_captureAndFadeScreen(80), nullptr);
    // Gives the pool back, since it is shared with the tests that follow.
    UnfillPool();
}

}  // namespace
