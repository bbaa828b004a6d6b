// Touch dispatch, repeat timing, alignment, touch areas, the draw pass and
// the movement record, on recording views.
#include "viewTestSupport.h"

#include "src/diagLog.h"
#include "views/views.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace view_test;

namespace {

// Both flags are needed for a view to take a press: with VIEW_VISIBLE alone its handler still
// runs, but it gets no press events.
constexpr uint16_t VE = VIEW_VISIBLE | VIEW_ENABLED;

// One pass of a scenario: a touch action, then the time that passes.
struct Step {
    char op;        // D down(x, y), M move(dx, dy), H hold, U up, I idle, i idle without a release
    int16_t a, b;
    uint16_t repeat;  // the step is done this many times
    uint16_t msAfter; // ms after each pass
};

// The arguments for one RecordingView. The order within Scenario::views is the dispatch order,
// which decides who takes the finger where two views overlap.
struct ViewSpec {
    const char* name;
    int16_t x, y;
    uint16_t w, h;
    uint16_t properties;
};

// One row of the table in TouchSequences. The check loop indexes presses with the view's index, so
// a row needs one inner list per view, and an empty list for a view that must get no press event.
// An empty logs list checks nothing; it does not demand silence.
struct Scenario {
    const char* name;
    std::vector<ViewSpec> views;
    std::vector<Step> steps;
    std::vector<std::vector<T_PRESS_CLICKED_EVENT>> presses;  // per view
    std::vector<std::string> logs;                            // lines that must appear
};

using P = T_PRESS_CLICKED_EVENT;

// Turns one step into the touch record for one pass. The result is a reference, so the record made
// up for 'i' has to live in raw, which the caller owns and keeps for the whole scenario. D and M
// use a and b; M is relative to where the finger is, so a repeated M step would move it again on
// each pass.
const T_TOUCH_DATA& act(TouchBuilder& t, const Step& s, T_TOUCH_DATA& raw) {
    switch (s.op) {
    case 'D': return t.Down(s.a, s.b);
    case 'M': return t.Move(s.a, s.b);
    case 'H': return t.Hold();
    case 'U': return t.Up();
    case 'I': return t.Idle();
    default:
        // A touch that ends without a release pass.
        raw = t.Last();
        // stateChanged is set together with the idle state, so the dispatcher sees the touch end
        // in this pass although no release state ever came.
        raw.state = TOUCH_IDLE;
        raw.stateChanged = true;
        return raw;
    }
}

// A press held for 2 s: 13 repeats up to 1,574 ms, then one every 15 ms.
std::vector<T_PRESS_CLICKED_EVENT> heldFor2s() {
    // The list is filled with repeats and then both ends are overwritten. The size is 2 + 13 + 426
    // / 15 = 2 + 13 + 28 = 43, so 41 repeats stay between the down and the long press. The
    // division drops the remainder: the last repeat comes at 1574 + 28 * 15 = 1994 ms.
    std::vector<T_PRESS_CLICKED_EVENT> v(2 + 13 + (2000 - 1574) / 15, REPEATED_PRESS);
    v.front() = PRESSED_DOWN;
    v.back() = PRESSED_LONG;
    return v;
}

// Runs every row of the table through updateViews and compares the press events of each view. In
// "slide off and back" the finger lands at 1000, leaves at 1010 and returns at 1320. No repeat
// comes while it is outside, and the one that fell due at 1200 is given once on return, before the
// lift at 1330 makes it a click.
TEST(ViewDispatch, TouchSequences) {
    const std::vector<Scenario> scenarios = {
        {"tap", {{"A", 0, 0, 100, 100, VE}},
         {{'D', 50, 50, 1, 10}, {'H', 0, 0, 5, 10}, {'U', 0, 0, 1, 10}, {'I', 0, 0, 2, 10}},
         {{PRESSED_DOWN, PRESSED_DOWN_AND_RELEASED}},
         {"touch press A", "touch press&release A"}},
        {"two second hold", {{"A", 0, 0, 100, 100, VE}},
         {{'D', 50, 50, 1, 1}, {'H', 0, 0, 2000, 1}, {'U', 0, 0, 1, 1}},
         {heldFor2s()},
         {"repeated touch", "touch press&release A"}},
        {"slide off and lift", {{"A", 0, 0, 100, 100, VE}, {"B", 200, 0, 100, 100, VE}},
         {{'D', 50, 50, 1, 10}, {'M', 200, 0, 1, 10}, {'H', 0, 0, 100, 10}, {'U', 0, 0, 1, 10}, {'I', 0, 0, 1, 10}},
         {{PRESSED_DOWN, PRESS_RELEASED}, {}},
         {"touch press A", "stray touch release A"}},
        {"slide off and back keeps the press", {{"A", 0, 0, 100, 100, VE}, {"B", 200, 0, 100, 100, VE}},
         {{'D', 50, 50, 1, 10}, {'M', 200, 0, 1, 10}, {'H', 0, 0, 30, 10}, {'M', -200, 0, 1, 10}, {'U', 0, 0, 1, 10}},
         {{PRESSED_DOWN, REPEATED_PRESS, PRESSED_DOWN_AND_RELEASED}, {}},
         {"touch press&release A"}},
        {"touch ends without a release", {{"A", 0, 0, 100, 100, VE}},
         {{'D', 50, 50, 1, 10}, {'H', 0, 0, 3, 10}, {'i', 0, 0, 1, 10}},
         {{PRESSED_DOWN, PRESS_RELEASED}},
         {"stray touch release A"}},
        {"disabled view", {{"A", 0, 0, 100, 100, VIEW_VISIBLE}},
         {{'D', 50, 50, 1, 10}, {'H', 0, 0, 30, 10}, {'U', 0, 0, 1, 10}},
         {{}},
         {}},
        {"touch updates view takes no press", {{"T", 0, 0, 100, 100, VE | VIEW_TOUCH_UPDATES}, {"B", 0, 0, 100, 100, VE}},
         {{'D', 50, 50, 1, 10}, {'H', 0, 0, 3, 10}, {'U', 0, 0, 1, 10}},
         {{}, {PRESSED_DOWN, PRESSED_DOWN_AND_RELEASED}},
         {"touch press B"}},
        {"overlapping views: the first wins", {{"A", 0, 0, 100, 100, VE}, {"B", 50, 50, 100, 100, VE}},
         {{'D', 75, 75, 1, 10}, {'H', 0, 0, 3, 10}, {'U', 0, 0, 1, 10}},
         {{PRESSED_DOWN, PRESSED_DOWN_AND_RELEASED}, {}},
         {"touch press A"}},
        {"lift on another view", {{"A", 0, 0, 100, 100, VE}, {"B", 200, 0, 100, 100, VE}},
         {{'D', 50, 50, 1, 10}, {'M', 200, 0, 1, 10}, {'U', 0, 0, 1, 10}},
         {{PRESSED_DOWN, PRESS_RELEASED}, {}},
         {"stray touch release A"}},
    };

    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        ClearLog();
        // A fixed start time makes the repeats of a row depend only on its msAfter values, not on
        // the rows before it.
        SetTicker(1000);
        // The views are held by pointer because list stores their addresses: a vector of the
        // objects themselves would move them when it grows and leave list dangling.
        std::vector<std::unique_ptr<RecordingView>> views;
        std::vector<const T_VIEW*> list;
        for (const ViewSpec& v : sc.views) {
            views.push_back(std::make_unique<RecordingView>(v.name, v.x, v.y, v.w, v.h, v.properties));
            list.push_back(views.back()->View());
        }
        // The dispatcher gets no length, so the list has to end with a null pointer before it is
        // passed on.
        list.push_back(nullptr);
        viewsInit(list.data());
        TouchBuilder t;
        T_TOUCH_DATA raw{};
        // Counts the updateViews calls; the handler and touch update checks below are measured
        // against it.
        int passes = 0;
        for (const Step& s : sc.steps) {
            for (int n = 0; n < s.repeat; n++) {
                // act is called anew for each pass, so a repeated hold is a fresh record each time
                // and not the same one shown again.
                updateViews(list.data(), &kScreen, &act(t, s, raw));
                passes++;
                // Time passes after the pass, so the first touch of a row is handled at exactly
                // 1000.
                Tick(s.msAfter);
            }
        }
        for (size_t i = 0; i < views.size(); i++) {
            EXPECT_EQ(views[i]->Presses(), sc.presses[i]) << sc.views[i].name;
            // Every row ends with the finger lifted or the touch ended, so a view still selected
            // here would be a press that was never closed.
            EXPECT_EQ(views[i]->data.properties & VIEW_SELECTED, 0) << sc.views[i].name;
            const bool enabled = (views[i]->data.properties & VIEW_ENABLED) != 0;
            const bool updates = (views[i]->data.properties & VIEW_TOUCH_UPDATES) != 0;
            if (!enabled) {
                // A disabled view gets no touch changes either, while its handler keeps running.
                EXPECT_EQ(views[i]->Count(CallKind::TouchChange), 0);
            }
            if (updates) {
                // Every pass, changed or not.
                EXPECT_EQ(views[i]->Count(CallKind::TouchChange), passes);
            }
            // Visible views run their handler, enabled or not (the views
            // behind a landing view miss the landing pass).
            EXPECT_GE(views[i]->Count(CallKind::Handler), passes - 1);
        }
        EXPECT_EQ(viewsGetCurrentView(), nullptr);
        for (const std::string& line : sc.logs) {
            EXPECT_TRUE(Logged(line)) << line << "\n" << LogText();
        }
    }
}

// Checks the type bits of the log lines as well as their text: a press is a notice, while the init
// lines and a stray release are debug output.
TEST(ViewDispatch, LogTypes) {
    RecordingView a("A", 0, 0, 100, 100);
    ViewList list{a.View()};
    viewsInit(list);
    EXPECT_TRUE(Logged("viewsInit begin", LOG_VIEWS | LOG_DEBUG));
    EXPECT_TRUE(Logged("viewsInit done", LOG_VIEWS | LOG_DEBUG));
    TouchBuilder t;
    Pass(list, t.Down(10, 10));
    // Moves the finger to x = 310, outside the view, which ends at 99. The lift is then a stray
    // release and not a click.
    Pass(list, t.Move(300, 0));
    Pass(list, t.Up());
    EXPECT_TRUE(Logged("touch press A", LOG_VIEWS | LOG_NOTICE)) << LogText();
    EXPECT_TRUE(Logged("stray touch release A", LOG_VIEWS | LOG_DEBUG)) << LogText();
}

// The landing pass ends at the view that takes the finger: the views after
// it run no handler in that pass.
TEST(ViewDispatch, LandingPassStopsAtTheLandingView) {
    RecordingView a("A", 0, 0, 100, 100);
    RecordingView b("B", 0, 0, 100, 100);
    RecordingView c("C", 300, 300, 100, 100);
    ViewList list{a.View(), b.View(), c.View()};
    viewsInit(list);
    TouchBuilder t;
    Pass(list, t.Idle());
    // Drops the calls made by viewsInit and the idle pass, so the zero counts below speak of the
    // landing pass alone.
    a.Clear();
    b.Clear();
    c.Clear();
    Pass(list, t.Down(50, 50));
    EXPECT_EQ(a.Presses(), std::vector<P>{PRESSED_DOWN});
    // b lies under the same point as a, yet it sees no call at all: neither a press nor its
    // handler.
    EXPECT_EQ(b.calls.size(), 0u);
    EXPECT_EQ(c.calls.size(), 0u);
    EXPECT_EQ(viewsGetCurrentView(), a.View());
    // Later passes visit everyone again.
    Pass(list, t.Hold());
    // c was cleared before the landing, so this single handler call is the one from the hold pass.
    EXPECT_EQ(c.Count(CallKind::Handler), 1);
}

// While the finger is outside the pressed view, the view stays selected,
// no other view takes it and no repeats come.
TEST(ViewDispatch, FingerOutsideKeepsThePressWithoutRepeats) {
    RecordingView a("A", 0, 0, 100, 100);
    RecordingView b("B", 200, 0, 100, 100);
    ViewList list{a.View(), b.View()};
    viewsInit(list);
    SetTicker(500);
    TouchBuilder t;
    Pass(list, t.Down(50, 50));
    Pass(list, t.Move(200, 0));
    // These passes cover 1000 ms. With the finger inside, repeats would have come at 200, 550 and
    // 813 ms, so an unchanged press list shows that they were held back.
    for (int i = 0; i < 100; i++) {
        Tick(10);
        Pass(list, t.Hold());
    }
    // The selection has to outlast the time outside: it is what lets the finger come back and
    // still end the press as a click.
    EXPECT_NE(a.data.properties & VIEW_SELECTED, 0);
    EXPECT_EQ(a.Presses(), std::vector<P>{PRESSED_DOWN});
    EXPECT_TRUE(b.Presses().empty());
    EXPECT_EQ(b.data.properties & VIEW_SELECTED, 0);
}

// The repeat times of a held press, exact to the millisecond, also across
// the wrap of msTicker.
class RepeatTiming : public ::testing::TestWithParam<uint16_t> {};

// Makes a pass on every millisecond, so a repeat can be recorded at its exact due time. With start
// 65400 the first repeat is due at 65600, which the 16-bit ticker shows as 64.
TEST_P(RepeatTiming, HoldGivesTheRepeatSeriesThenALongPress) {
    const uint16_t start = GetParam();
    ClearLog();
    SetTicker(start);
    RecordingView a("A", 0, 0, 100, 100);
    ViewList list{a.View()};
    viewsInit(list);
    TouchBuilder t;
    Pass(list, t.Down(50, 50));
    for (int ms = 1; ms <= 2000; ms++) {
        // The ticker moves before the pass, so the pass of round ms happens exactly ms after the
        // touch landed.
        Tick(1);
        Pass(list, t.Hold());
    }
    Pass(list, t.Up());

    // The gaps between repeats after the first one, which comes 200 ms after the landing. They add
    // up to 1374, so the shrinking part of the series ends at 1574 ms.
    const int intervals[] = {350, 263, 198, 149, 112, 85, 64, 49, 37, 28, 22, 17};
    std::vector<uint16_t> expected;
    int at = 200;
    // The cast wraps the expected time in the same way as the 16-bit ticker; without it the run
    // that starts at 65400 would compare against times above 65535.
    expected.push_back(static_cast<uint16_t>(start + at));
    for (int d : intervals) {
        at += d;
        expected.push_back(static_cast<uint16_t>(start + at));
    }
    // From here the gap stays at 15 ms: 1589, 1604 and so on up to 1994. The next would be 2009,
    // after the last hold pass.
    while (at + 15 <= 2000) {
        at += 15;
        expected.push_back(static_cast<uint16_t>(start + at));
    }
    EXPECT_EQ(a.PressTimes(REPEATED_PRESS), expected);
    EXPECT_EQ(a.Presses().back(), PRESSED_LONG);
    // The series has 41 repeats but is logged once, so a long hold does not fill the log.
    EXPECT_EQ(CountLogged("repeated touch"), 1);
}

INSTANTIATE_TEST_SUITE_P(Start, RepeatTiming, ::testing::Values(uint16_t{1000}, uint16_t{65400}));

// Released just before the period reaches 15 ms: a click; just after: long.
TEST(ViewDispatch, LongPressStartsWhenThePeriodReaches15) {
    // 1557 is 200 plus the first eleven gaps, which add up to 1357, and so the time of the twelfth
    // repeat. A lift right after that repeat counts as long; one millisecond earlier it is still a
    // click.
    for (const auto& [holdMs, event] : {std::pair{1556, PRESSED_DOWN_AND_RELEASED}, std::pair{1557, PRESSED_LONG}}) {
        SCOPED_TRACE(holdMs);
        RecordingView a("A", 0, 0, 100, 100);
        ViewList list{a.View()};
        viewsInit(list);
        SetTicker(0);
        TouchBuilder t;
        Pass(list, t.Down(50, 50));
        for (int ms = 1; ms <= holdMs; ms++) {
            Tick(1);
            Pass(list, t.Hold());
        }
        Pass(list, t.Up());
        EXPECT_EQ(a.Presses().back(), event);
    }
}

TEST(ViewDispatch, ViewsWithoutDataOrMethodsAreSkipped) {
    // Value initialisation leaves the data pointer null, so init, draw and touch passes all have
    // to step over this entry.
    T_VIEW bare{};
    bare.name = "bare";
    RecordingView noMethods("N", 0, 0, 100, 100);
    // Has to be set before viewsInit, because the methods are put in place during the init call.
    noMethods.installMethods = false;
    RecordingView a("A", 0, 0, 100, 100);
    ViewList list{&bare, noMethods.View(), a.View()};
    viewsInit(list);
    TouchBuilder t;
    HeadlessFrame frame;
    viewsDraw(list, &kScreen, 0, 0);
    Pass(list, t.Down(50, 50));
    Pass(list, t.Up());
    // The two skipped views cover the list before a, so this shows that the passes go on past them
    // and do not stop there.
    EXPECT_EQ(a.Presses(), (std::vector<P>{PRESSED_DOWN, PRESSED_DOWN_AND_RELEASED}));
    EXPECT_EQ(noMethods.Count(CallKind::Init), 1);
    // The init call is the only one recorded: without methods there was no draw and no handler
    // call.
    EXPECT_EQ(noMethods.calls.size(), 1u);
    EXPECT_EQ(a.Count(CallKind::Draw), 1);
}

// The two views carry one flag each, which shows that visibility alone decides on handler calls
// and drawing; being enabled does not make up for it.
TEST(ViewDispatch, InvisibleViewsRunNoHandlerAndAreNotDrawn) {
    RecordingView a("A", 0, 0, 100, 100, VIEW_ENABLED);
    RecordingView b("B", 0, 0, 100, 100, VIEW_VISIBLE);
    ViewList list{a.View(), b.View()};
    viewsInit(list);
    TouchBuilder t;
    HeadlessFrame frame;
    Pass(list, t.Idle());
    viewsDraw(list, &kScreen, 0, 0);
    EXPECT_EQ(a.Count(CallKind::Handler), 0);
    EXPECT_EQ(a.Count(CallKind::Draw), 0);
    EXPECT_EQ(b.Count(CallKind::Handler), 1);
    EXPECT_EQ(b.Count(CallKind::Draw), 1);
}

// Lets one callback at a time ask for a redraw and expects the result of the whole pass to follow
// it, whichever view and whichever kind of callback it came from.
TEST(ViewDispatch, RedrawIsTheOrOfTheResults) {
    RecordingView a("A", 0, 0, 100, 100);
    RecordingView b("B", 200, 0, 100, 100);
    ViewList list{a.View(), b.View()};
    viewsInit(list);
    TouchBuilder t;
    EXPECT_FALSE(Pass(list, t.Idle()));
    // Only the second view reports a redraw here, so the false result of the first must not end or
    // override the pass.
    b.handlerResult = true;
    EXPECT_TRUE(Pass(list, t.Idle()));
    b.handlerResult = false;
    a.pressResult = true;
    EXPECT_TRUE(Pass(list, t.Down(10, 10)));
    a.pressResult = false;
    a.touchResult = true;
    EXPECT_TRUE(Pass(list, t.Move(1, 0)));  // no move yet: only the first pressed pass counts as changed
    // touchResult is still true, but this small step is not reported to the view as a change, so
    // no redraw is asked for.
    EXPECT_FALSE(Pass(list, t.Move(1, 0)));
}

// viewsInit clears a left over selection silently: a's only press event is the release that comes
// later from unselectAllViews.
TEST(ViewDispatch, InitClearsSelectedAndUnselectAllReleases) {
    RecordingView a("A", 0, 0, 100, 100, VE | VIEW_SELECTED);
    RecordingView b("B", 0, 0, 100, 100, VE | VIEW_SELECTED);
    ViewList list{a.View(), b.View()};
    viewsInit(list);
    EXPECT_EQ(a.data.properties, VE);
    EXPECT_EQ(a.Count(CallKind::Init), 1);
    a.data.properties |= VIEW_SELECTED;
    unselectAllViews(list);
    EXPECT_EQ(a.data.properties, VE);
    EXPECT_EQ(a.Presses(), std::vector<P>{PRESS_RELEASED});
    // b was not selected again after viewsInit and still gets a release: unselectAllViews sends it
    // to every view in the list, whatever its selected flag says. A press callback must therefore
    // cope with a release that had no press before it.
    EXPECT_EQ(b.Presses(), std::vector<P>{PRESS_RELEASED});
}

// The two flags are linked. Enabling a hidden view also shows it, and hiding a view also disables
// it, but disabling leaves it visible. Showing it again does not bring back the enabled flag, so
// the caller has to set that itself.
TEST(ViewDispatch, EnabledAndVisible) {
    RecordingView a("A", 0, 0, 10, 10, 0);
    viewSetEnabled(a.View(), true);
    EXPECT_EQ(a.data.properties, VE);
    viewSetEnabled(a.View(), false);
    EXPECT_EQ(a.data.properties, VIEW_VISIBLE);
    viewSetEnabled(a.View(), true);
    viewSetVisible(a.View(), false);
    EXPECT_EQ(a.data.properties, 0);
    viewSetVisible(a.View(), true);
    EXPECT_EQ(a.data.properties, VIEW_VISIBLE);
}

// The name is looked up in steps: the view's own name first, then the one from its methods, then a
// fixed text. viewsInit has to run first, since it installs the methods that the second step
// relies on.
TEST(ViewDispatch, ViewNames) {
    RecordingView a("A", 0, 0, 10, 10);
    viewsInit(ViewList{a.View()});
    EXPECT_STREQ(getViewName(a.View()), "A");
    a.view.name = nullptr;
    EXPECT_STREQ(getViewName(a.View()), "recording view");
    a.data.methods = nullptr;
    EXPECT_STREQ(getViewName(a.View()), "unknown view");
}

TEST(ViewDispatch, ColoursByState) {
    // Each colour has its own number, so a mix-up of states or of background and text shows up in
    // the failure message.
    const T_VIEW_STYLE style = {1, 2, 3, 4, 5, 6, 24};
    const struct {
        uint16_t properties;
        uint32_t bg, fg;
    } cases[] = {
        {VE, 1, 4},
        {VE | VIEW_SELECTED, 2, 5},
        {VIEW_VISIBLE, 3, 6},
        {VIEW_VISIBLE | VIEW_SELECTED, 3, 6},
    };
    // The last two cases expect the same colours: a view that is not enabled looks disabled even
    // while its selected flag is set.
    for (const auto& c : cases) {
        EXPECT_EQ(viewPropertiesToBackGroundColor(c.properties, &style), c.bg) << c.properties;
        EXPECT_EQ(viewPropertiesToTextColor(c.properties, &style), c.fg) << c.properties;
    }
}

// ---- Alignment and touch areas -------------------------------------------------

TEST(ViewAlignment, Table) {
    // In the clipping 100 to 299 the centre is 200, so a 50 wide view starts at 200 - 25 = 175; a
    // centre of 300 given as such starts at 275. Right alignment gives 200 - 50 - 10 = 140 and
    // bottom 200 - 40 - 5 = 155: these count from the size of the clipping and do not add its
    // corner. A height of 41 is halved to 20, so 500 becomes 480.
    const struct {
        const char* what;
        uint16_t properties;
        int16_t inX, inY, marginX, marginY;
        uint16_t w, h;
        T_CLIPPING clip;
        int16_t outX, outY;
    } cases[] = {
        {"plain: the clipping's corner is added", 0, 10, 20, 10, 20, 50, 40, {100, 200, 299, 399}, 110, 220},
        {"centre of the clipping", VIEW_CENTER_X, -16000, 5, -16000, 5, 50, 40, {100, 0, 299, 99}, 175, 5},
        {"centre x is absolute", VIEW_CENTER_X, 300, 5, 300, 5, 50, 40, {100, 0, 299, 99}, 275, 5},
        {"centre y of the clipping", VIEW_CENTER_Y, 0, -16000, 0, -16000, 50, 40, {0, 200, 599, 399}, 0, 280},
        {"centre y absolute", VIEW_CENTER_Y, 0, 500, 0, 500, 50, 41, {0, 200, 599, 399}, 0, 480},
        {"right ignores the incoming x", VIEW_ALIGN_RIGHT, 777, 0, 10, 0, 50, 40, {100, 0, 299, 99}, 140, 0},
        {"bottom ignores the incoming y", VIEW_ALIGN_BOTTOM, 0, 777, 0, 5, 50, 40, {0, 200, 599, 399}, 0, 155},
        {"right and bottom", VIEW_ALIGN_RIGHT | VIEW_ALIGN_BOTTOM, 0, 0, 0, 0, 600, 1024, {0, 0, 599, 1023}, 0, 0},
        {"centre wins over right", VIEW_CENTER_X | VIEW_ALIGN_RIGHT, -20000, 0, 0, 0, 100, 10, {0, 0, 599, 99}, 250, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The margins are given to the view apart from the incoming position, because right and
        // bottom alignment read the margin while centring reads the incoming value. In the last
        // row the margin is 0, and the incoming -20000 still selects the centre of the clipping.
        RecordingView v("v", c.marginX, c.marginY, c.w, c.h, c.properties);
        int16_t x = c.inX, y = c.inY;
        adjustPositionWithAlignment(&x, &y, v.View(), &c.clip);
        EXPECT_EQ(x, c.outX);
        EXPECT_EQ(y, c.outY);
    }
}

// With a width of 0 the result is the centre itself. Both edges belong to the clipping, so it is
// (100 + 299 + 1) / 2 = 200 and not 199.
TEST(ViewAlignment, TheCentreOfTheClippingIs200) {
    RecordingView v("v", -16000, 0, 0, 10, VE | VIEW_CENTER_X);
    const T_CLIPPING clip = {100, 0, 299, 99};
    int16_t x = v.view.marginX, y = 0;
    adjustPositionWithAlignment(&x, &y, v.View(), &clip);
    EXPECT_EQ(x, 200);
}

TEST(ViewAlignment, TouchAreas) {
    // The view is 100 x 100 at 50, 50, so it takes 50 to 149 in both directions, both ends
    // included. A corner of 100, 100 moves that to 150 to 249. Right aligned, with the margin of
    // 50, it starts at 600 - 100 - 50 = 450, so 460 hits and 440 misses.
    const struct {
        const char* what;
        uint16_t properties;
        T_CLIPPING clip;
        int16_t tx, ty;
        bool inside;
    } cases[] = {
        {"inside", 0, {0, 0, 599, 1023}, 60, 60, true},
        {"left edge", 0, {0, 0, 599, 1023}, 50, 50, true},
        {"right edge", 0, {0, 0, 599, 1023}, 149, 149, true},
        {"past the right", 0, {0, 0, 599, 1023}, 150, 60, false},
        {"left of it", 0, {0, 0, 599, 1023}, 49, 60, false},
        {"cut at clipRight", 0, {0, 0, 120, 1023}, 121, 60, false},
        {"on clipRight", 0, {0, 0, 120, 1023}, 120, 60, true},
        {"cut at clipBottom", 0, {0, 0, 599, 100}, 60, 101, false},
        // The clipping's corner moves the area; the parent origin does not.
        {"clipping corner moves the area", 0, {100, 100, 599, 1023}, 160, 160, true},
        {"old place outside then", 0, {100, 100, 599, 1023}, 60, 60, false},
        {"the clipping nowhere", 0, {-1, -1, -1, -1}, 60, 60, false},
        {"right aligned", VIEW_ALIGN_RIGHT, {0, 0, 599, 1023}, 460, 60, true},
        {"right aligned, left of it", VIEW_ALIGN_RIGHT, {0, 0, 599, 1023}, 440, 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingView v("v", 50, 50, 100, 100, VE | c.properties);
        EXPECT_EQ(isTouchInViewArea(v.View(), &c.clip, c.tx, c.ty), c.inside);
    }
}

// Draws with a parent offset and a clipping that both differ from zero, so each part of the sum
// shows: x is 5 + 10 + 100 = 115 and y is 7 + 20 + 200 = 227.
TEST(ViewAlignment, DrawPassPositionsAndOrder) {
    RecordingView a("A", 10, 20, 50, 40);
    RecordingView b("B", -16000, 0, 50, 40, VE | VIEW_CENTER_X);
    ViewList list{a.View(), b.View()};
    viewsInit(list);
    HeadlessFrame frame;
    const T_CLIPPING clip = {100, 200, 299, 399};
    viewsDraw(list, &clip, 5, 7);
    ASSERT_EQ(a.Count(CallKind::Draw), 1);
    const Call& da = a.calls.back();
    EXPECT_EQ(da.x, 5 + 10 + 100);
    EXPECT_EQ(da.y, 7 + 20 + 200);
    EXPECT_EQ(da.clipping.clipLeft, 100);
    const Call& db = b.calls.back();
    // A view centred in the clipping ignores the parent's x offset: 175, not 180.
    EXPECT_EQ(db.x, 200 - 25);
}

// ---- Movement ----------------------------------------------------------------

int16_t xOfTime(uint16_t t) { return static_cast<int16_t>(t / 10); }
// The movement functions get the milliseconds since the start and return a margin: at 50 the x
// function gives 5 and this one 950.
int16_t yOfTime(uint16_t t) { return static_cast<int16_t>(1000 - t); }
// Counts the calls of the third movement function. It lives outside the test because a plain
// function pointer cannot carry state, and it is set back to 0 for each run.
int alphaCalls = 0;
void countAlpha(uint16_t) { alphaCalls++; }

// The movement lasts 100 ms and, when repeat is 200, starts again 300 ms after its start. With
// repeat 0 it stops for good and the view keeps its last position.
TEST(ViewMovement, OnceAndWithRepeat) {
    RecordingView v("v", 99, 99, 10, 10);
    for (uint16_t repeat : {uint16_t{0}, uint16_t{200}}) {
        SCOPED_TRACE(repeat);
        alphaCalls = 0;
        T_VIEW_MOVEMENT m = {100, repeat, 0, v.View(), xOfTime, yOfTime, countAlpha};
        // From 65500 the 16-bit time passes zero after 36 ms, so the very first step already needs
        // the elapsed time to be taken modulo 65536.
        SetTicker(65500);  // the time wraps during the movement
        viewResetMovement(&m);
        EXPECT_EQ(m.startTime, 65500);
        // Resetting also applies the position for time 0, so the view does not show its old margin
        // of 99 until the next step.
        EXPECT_EQ(v.view.marginX, 0);
        EXPECT_EQ(v.view.marginY, 1000);
        Tick(50);
        EXPECT_TRUE(viewExecuteMovement(&m));
        EXPECT_EQ(v.view.marginX, 5);
        EXPECT_EQ(v.view.marginY, 950);
        Tick(50);
        // The end is included: at exactly 100 ms the final position is still applied and reported
        // as a change. One millisecond later it is not.
        EXPECT_TRUE(viewExecuteMovement(&m));
        EXPECT_EQ(v.view.marginX, 10);
        Tick(1);
        EXPECT_FALSE(viewExecuteMovement(&m));
        EXPECT_EQ(v.view.marginX, 10);
        Tick(198);  // t = 299
        EXPECT_FALSE(viewExecuteMovement(&m));
        EXPECT_EQ(v.view.marginX, 10);
        Tick(1);  // t = 300: a repeating movement starts again
        // The pass that restarts a repeating movement returns false as well, although it applies
        // time 0 again, as the alpha count below shows.
        EXPECT_FALSE(viewExecuteMovement(&m));
        Tick(20);
        EXPECT_EQ(viewExecuteMovement(&m), repeat != 0);
        // 20 ms into the second run the x function gives 20 / 10 = 2; without a repeat the view
        // still stands at 10.
        EXPECT_EQ(v.view.marginX, repeat != 0 ? 2 : 10);
        // One call each for the reset and for 50 and 100 ms makes 3. A repeating movement adds the
        // restart and the step at 20 ms.
        EXPECT_EQ(alphaCalls, repeat != 0 ? 5 : 3);
    }
}

TEST(ViewMovement, MissingRecordOrObject) {
    EXPECT_FALSE(viewExecuteMovement(nullptr));
    // Has an x function but no object to move, so both the reset and the step must check the
    // object before they apply anything.
    T_VIEW_MOVEMENT m = {100, 0, 0, nullptr, xOfTime, nullptr, nullptr};
    viewResetMovement(&m);
    EXPECT_FALSE(viewExecuteMovement(&m));
    // Only the given functions are applied.
    RecordingView v("v", 7, 8, 10, 10);
    m.object = v.View();
    viewResetMovement(&m);
    EXPECT_EQ(v.view.marginX, 0);
    // There is no y function, so the reset leaves the y margin at its old value.
    EXPECT_EQ(v.view.marginY, 8);
}

}  // namespace
