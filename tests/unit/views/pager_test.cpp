// The view pager: swiping, gliding, over-drag, page turns and the touch
// passes to its pages.
#include "viewTestSupport.h"

#include "screens/screens.h"
#include "src/diagLog.h"
#include "views/viewPager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace view_test;

namespace {

struct PageChange {
    uint8_t previous, current;
    bool isFirst, isLast;
};
// Filled by onPageChange. It is kept at file level because the pager takes a plain function
// pointer, which cannot reach the fixture; SetUp and init empty it.
std::vector<PageChange> pageChanges;

// Asks the pager for the current page during the callback, so a record also shows that the page
// number was already switched when the callback ran.
void onPageChange(T_VIEW* view, uint8_t previous, bool isFirst, bool isLast) {
    pageChanges.push_back({previous, viewpagerGetCurrentPage(view), isFirst, isLast});
}

// A 600 x 1024 pager at the origin with one button (200 x 100 at 200, 450)
// per page.
struct Pager : ::testing::Test {
    // The members below point into the ones before them, from buttons to pages to pageLists to the
    // pager and the screen. Members are initialised in the order they are declared, so this order
    // has to stay.
    RecordingView buttons[3] = {{"button 1", 200, 450, 200, 100},
                                {"button 2", 200, 450, 200, 100},
                                {"button 3", 200, 450, 200, 100}};
    ViewList pages[3] = {{buttons[0].View()}, {buttons[1].View()}, {buttons[2].View()}};
    const T_VIEW* const* pageLists[3] = {pages[0], pages[1], pages[2]};
    T_PAGER_VIEW pagerData{0, 3, 0, VIEWPAGER_IDLE, onPageChange, pageLists};
    T_VIEW_DATA pagerViewData{600, 1024, nullptr, VIEW_VISIBLE | VIEW_ENABLED};
    T_VIEW pager{viewpagerInit, 0, 0, &pagerViewData, nullptr, &pagerData, nullptr, nullptr};
    ViewList screen{&pager};
    TouchBuilder touch;

    void SetUp() override {
        pageChanges.clear();
        SetTicker(100);
    }
    // viewsInit itself reports the current page and writes log lines. Those are dropped here,
    // together with any pending redraw request, so a test sees only what its own steps cause.
    void init() {
        viewsInit(screen);
        ClearLog();
        pageChanges.clear();
        screen_takeInvalidated();
    }
    // Moves the time on by 5 ms before each pass, which keeps the short touches in this file well
    // below the 200 ms of the first repeat.
    bool pass(const T_TOUCH_DATA& t) {
        Tick(5);
        return Pass(screen, t);
    }
    void draw() { viewsDraw(screen, &kScreen, 0, 0); }
    // Draws until the pager is idle; the number of frames.
    int glide() {
        // A glide moves on by drawing and not by touch passes. The limit of 100 frames turns a
        // pager that never comes to rest into a failed frame count instead of an endless loop.
        int frames = 0;
        while (!viewpagerIdle(&pager) && frames < 100) {
            draw();
            frames++;
        }
        return frames;
    }
    // Finger down at x, moved by dx in two steps, held, then lifted.
    void swipe(int16_t dx, int16_t x = 300, int16_t y = 150) {
        // The default y of 150 lies above the buttons, which cover 450 to 549, so a plain swipe
        // presses none of them.
        pass(touch.Down(x, y));
        pass(touch.Move(static_cast<int16_t>(dx / 2), 0));
        // Takes the rest of dx, so both steps add up to it exactly even when dx is odd.
        pass(touch.Move(static_cast<int16_t>(dx - dx / 2), 0));
        pass(touch.Hold());
        pass(touch.Up());
        pass(touch.Idle());
    }
};

TEST_F(Pager, InitSetsUpAndNotifiesTheCurrentPage) {
    // Offset and state are left as if a glide had been cut short, to show that init brings the
    // pager back to rest. The test calls viewsInit directly because init() would throw away the
    // page change checked below.
    pagerData.xoffset = 77;
    pagerData.state = VIEWPAGER_RETURNING;
    viewsInit(screen);
    EXPECT_EQ(pagerViewData.properties & VIEW_TOUCH_UPDATES, VIEW_TOUCH_UPDATES);
    EXPECT_TRUE(viewpagerIdle(&pager));
    EXPECT_EQ(pagerData.xoffset, 0);
    // The views of all three pages are initialised at once, not when their page is first shown.
    for (const RecordingView& b : buttons) {
        EXPECT_EQ(b.Count(CallKind::Init), 1);
    }
    ASSERT_EQ(pageChanges.size(), 1u);
    EXPECT_EQ(pageChanges[0].previous, 0);
    EXPECT_TRUE(pageChanges[0].isFirst);
    EXPECT_FALSE(pageChanges[0].isLast);
    EXPECT_FALSE(Logged("swiped pager 1/3"));
    EXPECT_STREQ(getViewName(&pager), "pager 1/3");
}

TEST_F(Pager, SwipeOf130LeftTurnsToPage2AndGlidesIn) {
    init();
    swipe(-130);
    EXPECT_EQ(viewpagerGetCurrentPage(&pager), 1);
    EXPECT_TRUE(Logged("swiped pager 2/3", LOG_VIEWS | LOG_DEBUG)) << LogText();
    ASSERT_EQ(pageChanges.size(), 1u);
    EXPECT_EQ(pageChanges[0].previous, 0);
    EXPECT_EQ(pageChanges[0].current, 1);
    EXPECT_FALSE(pageChanges[0].isFirst);
    EXPECT_FALSE(pageChanges[0].isLast);
    // The new page starts 130 px short of its place and glides in.
    EXPECT_EQ(pagerData.xoffset, 470);
    EXPECT_EQ(pagerData.state, VIEWPAGER_RETURNING);
    draw();
    // A single frame takes the page 90 px closer, from 470 to 380, and asks for the next frame.
    EXPECT_EQ(pagerData.xoffset, 380);
    EXPECT_TRUE(screen_takeInvalidated());
    const int frames = glide();
    EXPECT_LE(frames, 15);
    EXPECT_EQ(pagerData.xoffset, 0);
    // Idle: drawing asks for no further frame.
    screen_takeInvalidated();
    draw();
    EXPECT_FALSE(screen_takeInvalidated());
}

TEST_F(Pager, SwipeOf100GlidesBack) {
    init();
    swipe(-100);
    EXPECT_EQ(viewpagerGetCurrentPage(&pager), 0);
    // The lift does not move the page: it stays where the finger left it, and the frames that
    // follow take it back to 0.
    EXPECT_EQ(pagerData.xoffset, -100);
    const int frames = glide();
    EXPECT_LE(frames, 10);
    EXPECT_EQ(pagerData.xoffset, 0);
    EXPECT_TRUE(pageChanges.empty());
    EXPECT_EQ(CountLogged("swiped pager 1/3"), 0);
}

TEST_F(Pager, SwipeRightFromPage2ReturnsToPage1) {
    // Set before init, which keeps the current page and only resets offset and state.
    pagerData.currentPage = 1;
    init();
    swipe(130);
    EXPECT_EQ(viewpagerGetCurrentPage(&pager), 0);
    // The page to the left comes in from the other side, so its offset starts at -470 and rises to
    // 0.
    EXPECT_EQ(pagerData.xoffset, 130 - 600);
    EXPECT_TRUE(Logged("swiped pager 1/3"));
    ASSERT_EQ(pageChanges.size(), 1u);
    EXPECT_TRUE(pageChanges[0].isFirst);
}

TEST_F(Pager, DragStartsBeyondTheThresholds) {
    const struct {
        // The middle page has a neighbour on both sides, so the limits can be tried in both
        // directions without over-drag. 8 px is still a tap; 9 px starts the drag.
        int16_t d;
        bool inUse;
    } cases[] = {{-8, false}, {-9, true}, {8, false}, {9, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        pagerData.currentPage = 1;
        init();
        pass(touch.Down(300, 150));
        pass(touch.Move(c.d, 0));
        EXPECT_EQ(pagerData.state == VIEWPAGER_IN_USE, c.inUse);
        pass(touch.Up());
        pass(touch.Idle());
        // Brings the pager to rest, since the next case goes on with the same fixture.
        glide();
    }
}

TEST_F(Pager, OverDragAtTheEndsFollowsAtHalfSpeed) {
    // At the last page dragging left; at the first page dragging right.
    for (const bool last : {true, false}) {
        SCOPED_TRACE(last);
        pagerData.currentPage = last ? 2 : 0;
        init();
        const int16_t sign = last ? -1 : 1;
        pass(touch.Down(300, 150));
        pass(touch.Move(static_cast<int16_t>(sign * 20), 0));  // starts the drag
        // d is the finger's total distance from the landing point. The offset is half of it,
        // rounded down, and stops at 44: 60 gives 30, 89 gives 44 and so does 200. Back at 50 it
        // is 25 again, so the offset follows the finger at once with no distance to make up.
        const struct {
            int16_t d;
            int16_t xoffset;
        } steps[] = {{60, 30}, {89, 44}, {90, 44}, {200, 44}, {50, 25}};
        for (const auto& s : steps) {
            // Move takes a step while d is a total, so the distance covered so far is taken off:
            // from 20 to 60 the step is 40.
            pass(touch.Move(static_cast<int16_t>(sign * s.d - touch.Last().t1xDelta), 0));
            EXPECT_EQ(pagerData.xoffset, sign * s.xoffset) << s.d;
        }
        // Towards an existing page it follows the finger 1:1.
        pass(touch.Move(static_cast<int16_t>(-sign * 150 - touch.Last().t1xDelta), 0));
        EXPECT_EQ(pagerData.xoffset, -sign * 150);
        pass(touch.Move(static_cast<int16_t>(sign * 50 - touch.Last().t1xDelta), 0));
        EXPECT_EQ(pagerData.xoffset, sign * 25);
        pass(touch.Up());
        // Lifting during an over-drag leaves the page as it is, and no page change is reported.
        EXPECT_EQ(viewpagerGetCurrentPage(&pager), last ? 2 : 0);
        pass(touch.Idle());
        glide();
        EXPECT_TRUE(pageChanges.empty());
    }
}

TEST_F(Pager, StrayReleaseReachesThePressedViewOfTheOldPage) {
    init();
    // The finger lands on the button of page 1 and swipes.
    swipe(-130, 300, 500);
    EXPECT_EQ(viewpagerGetCurrentPage(&pager), 1);
    // The button gets its release although its page is no longer the current one when the finger
    // lifts. Without it the button would stay selected on a hidden page.
    EXPECT_EQ(buttons[0].Presses(), (std::vector<T_PRESS_CLICKED_EVENT>{PRESSED_DOWN, PRESS_RELEASED}));
    EXPECT_EQ(buttons[0].data.properties & VIEW_SELECTED, 0);
    EXPECT_TRUE(Logged("stray touch release button 1")) << LogText();
    // The button of page 2 has the same position, so the lift above it must not count as a press
    // there.
    EXPECT_TRUE(buttons[1].Presses().empty());
    EXPECT_EQ(viewsGetCurrentView(), nullptr);
}

// The counterpart to a page turn: the page stays current, so its button is released only by the
// first pass after the pager has come to rest.
TEST_F(Pager, AGlideBackReleasesThePressOnceIdle) {
    init();
    swipe(-100, 300, 500);
    // Not yet: the page gets no pass while the pager returns.
    EXPECT_EQ(buttons[0].Presses(), std::vector<T_PRESS_CLICKED_EVENT>{PRESSED_DOWN});
    glide();
    pass(touch.Idle());
    EXPECT_EQ(buttons[0].Presses(), (std::vector<T_PRESS_CLICKED_EVENT>{PRESSED_DOWN, PRESS_RELEASED}));
    EXPECT_EQ(buttons[0].data.properties & VIEW_SELECTED, 0);
}

TEST_F(Pager, TapsReachThePageButtons) {
    // The loop variable hides the fixture's pages member; here it is the number of pages.
    for (const uint8_t pages : {uint8_t{1}, uint8_t{3}}) {
        SCOPED_TRACE(static_cast<int>(pages));
        pagerData.noOfPages = pages;
        init();
        buttons[0].Clear();
        pass(touch.Down(300, 500));
        // A move of 3 px stays below the drag limit, so the tap still ends as a click and the
        // pager does not leave its rest state.
        pass(touch.Move(3, 0));
        pass(touch.Up());
        pass(touch.Idle());
        EXPECT_EQ(buttons[0].Presses(),
                  (std::vector<T_PRESS_CLICKED_EVENT>{PRESSED_DOWN, PRESSED_DOWN_AND_RELEASED}));
        EXPECT_TRUE(viewpagerIdle(&pager));
    }
}

// With a single page there is not even an over-drag: 300 px to the left leave the offset at 0.
TEST_F(Pager, OnePageNeverSwipes) {
    pagerData.noOfPages = 1;
    init();
    swipe(-300);
    EXPECT_EQ(viewpagerGetCurrentPage(&pager), 0);
    EXPECT_EQ(pagerData.xoffset, 0);
    EXPECT_TRUE(viewpagerIdle(&pager));
}

// The pass result asks for a redraw both while the finger drags and while the page glides back
// after the lift, and stops doing so once the pager is at rest.
TEST_F(Pager, RedrawWhileNotIdle) {
    init();
    EXPECT_FALSE(pass(touch.Idle()));
    pass(touch.Down(300, 150));
    pass(touch.Move(-40, 0));
    EXPECT_TRUE(pass(touch.Hold()));
    pass(touch.Up());
    EXPECT_TRUE(pass(touch.Idle()));
    glide();
    EXPECT_FALSE(pass(touch.Idle()));
}

TEST_F(Pager, DrawsTheNeighbourPageBeside) {
    pagerData.currentPage = 1;
    init();
    pass(touch.Down(300, 150));
    pass(touch.Move(-40, 0));
    pass(touch.Move(-20, 0));
    // All positions below are worked out from this offset, so the test stops here if the drag did
    // not give it.
    ASSERT_EQ(pagerData.xoffset, -60);
    draw();
    ASSERT_EQ(buttons[1].Count(CallKind::Draw), 1);
    EXPECT_EQ(buttons[1].calls.back().x, 200 - 60);
    ASSERT_EQ(buttons[2].Count(CallKind::Draw), 1);
    // The next page is drawn one pager width to the right of the moving page, at 740. The previous
    // page would be out of sight and is not drawn at all.
    EXPECT_EQ(buttons[2].calls.back().x, 200 - 60 + 600);
    EXPECT_EQ(buttons[0].Count(CallKind::Draw), 0);
    const T_CLIPPING& c = buttons[1].calls.back().clipping;
    EXPECT_EQ(c.clipLeft, 0);
    EXPECT_EQ(c.clipTop, 0);
    EXPECT_EQ(c.clipRight, 599);
    EXPECT_EQ(c.clipBottom, 1024);
    pass(touch.Move(120, 0));  // now right of its place: the previous page shows
    draw();
    // The finger is now 60 px right of where it landed, so the previous page stands one width to
    // the left of the current one, at -340.
    EXPECT_EQ(buttons[0].calls.back().x, 200 + 60 - 600);
}

TEST_F(Pager, PageTurnsByCall) {
    init();
    viewpagerToPageLeft(&pager);  // no page to the left
    EXPECT_TRUE(viewpagerIdle(&pager));
    EXPECT_TRUE(pageChanges.empty());
    viewpagerToPageRight(&pager);
    EXPECT_EQ(viewpagerGetCurrentPage(&pager), 1);
    // A turn by call has no finger distance to start from, so the new page begins almost a full
    // width away, at 599, and glides in from there.
    EXPECT_EQ(pagerData.xoffset, 599);
    EXPECT_FALSE(viewpagerIdle(&pager));
    EXPECT_TRUE(Logged("swiped pager 2/3"));
    EXPECT_LE(glide(), 20);
    viewpagerToPageRight(&pager);
    // The page before this call was reached only one call earlier and is still gliding in; a call
    // at the last page changes nothing and reports nothing.
    viewpagerToPageRight(&pager);  // already at the last page
    EXPECT_EQ(viewpagerGetCurrentPage(&pager), 2);
    EXPECT_TRUE(pageChanges.back().isLast);
    glide();
    viewpagerToPageLeft(&pager);
    EXPECT_EQ(viewpagerGetCurrentPage(&pager), 1);
    EXPECT_EQ(pagerData.xoffset, -599);
    // The two calls with no page to go to are missing from the count: it holds two turns right and
    // one left.
    EXPECT_EQ(pageChanges.size(), 3u);
}

}  // namespace
