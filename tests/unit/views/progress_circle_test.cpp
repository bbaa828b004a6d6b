// The progress circle: its animation step by step, the spin, the done
// test, and the ring drawn from a synthetic image checked by geometry.
#include "viewTestSupport.h"

#include "graphics/bitmap.h"
#include "src/diagLog.h"
#include "views/viewProgressCircle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace view_test;

namespace {

constexpr uint16_t RING = 0x6001;
constexpr uint16_t POINT = 0x6002;
constexpr uint32_t BLACK = 0xFF000000;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t GREEN = 0xFF00FF00;
constexpr double PI = 3.14159265358979323846;

// A white ring (radius 78 to 96) in a 200 x 200 image, tinted red for the
// part done; a white 20 x 20 point tinted green; the view at (100, 100), so
// the ring's centre is (200, 200) on the screen.
struct ProgressCircle : ::testing::Test {
    FakeMedia media;
    T_PROGRESS_CIRCLE_VIEW child{0xFF0000, 0x00FF00, RING, POINT, 87, 87};
    T_VIEW_DATA data{0, 0, nullptr, VIEW_VISIBLE | VIEW_ENABLED};
    T_VIEW view{viewProgressCircleInit, 100, 100, &data, nullptr, &child, nullptr, "progress"};
    ViewList list{&view};
    const T_TOUCH_DATA idle{};

    void SetUp() override {
        bitmapMemory_InitMemory();
        SetTicker(60000);  // the steps cross the wrap of the time base
        media.AddPainted(RING, 200, 200, [](int x, int y) {
            const double r = std::hypot(x + 0.5 - 100, y + 0.5 - 100);
            return r >= 78 && r <= 96 ? WHITE : 0u;
        });
        media.AddSolid(POINT, 20, 20, WHITE);
    }
    void init() { viewsInit(list); }
    // One 30 ms step of the screen task; the angle after it.
    int step() {
        Tick(30);
        Pass(list, idle);
        return viewGetProgressCircleDegrees();
    }
};

TEST_F(ProgressCircle, TakesTheRingSize) {
    init();
    EXPECT_EQ(data.width, 200);
    EXPECT_EQ(data.height, 200);
    EXPECT_EQ(viewGetProgressCircleDegrees(), 0);
}

TEST_F(ProgressCircle, FromRestToAFullCircle) {
    init();
    EXPECT_TRUE(viewSetProgressCircleDegrees(360));
    EXPECT_FALSE(viewSetProgressCircleDegrees(360));
    EXPECT_FALSE(viewSetProgressCircleDegrees(400));  // capped at 360
    // 1, then up to 9 degrees per step, slowing down towards the end.
    const std::vector<int> expected = {1,   3,   5,   8,   11,  15,  19,  24,  29,  35,  41,  48,  55,
                                       63,  71,  80,  89,  98,  107, 116, 125, 134, 143, 152, 161, 170,
                                       179, 188, 197, 206, 215, 224, 233, 242, 251, 260, 269, 278, 287,
                                       296, 305, 314, 322, 330, 337, 344, 350, 356, 361, 361, 361};
    std::vector<int> angles;
    std::vector<bool> done;
    for (size_t i = 0; i < expected.size(); i++) {
        angles.push_back(step());
        done.push_back(viewGetProgressCircleDone(&view));
    }
    EXPECT_EQ(angles, expected);
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(done[i], expected[i] > 358) << i;
    }
}

TEST_F(ProgressCircle, AtMostOneStepEvery30ms) {
    init();
    viewSetProgressCircleDegrees(360);
    Tick(29);
    EXPECT_FALSE(Pass(list, idle));
    EXPECT_EQ(viewGetProgressCircleDegrees(), 0);
    Tick(1);
    EXPECT_TRUE(Pass(list, idle));
    EXPECT_EQ(viewGetProgressCircleDegrees(), 1);
    EXPECT_FALSE(Pass(list, idle));
    EXPECT_EQ(viewGetProgressCircleDegrees(), 1);
    // At the target nothing moves and no redraw is asked for.
    viewSetProgressCircleDegrees(1);
    Tick(30);
    EXPECT_FALSE(Pass(list, idle));
}

TEST_F(ProgressCircle, ANegativeTargetSpinsEndlessly) {
    init();
    viewSetProgressCircleDegrees(-12);
    std::vector<int> angles;
    for (int i = 0; i < 40; i++) {
        angles.push_back(step());
    }
    const std::vector<int> start = {0, 1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 66, 78, 90, 102, 114};
    EXPECT_EQ(std::vector<int>(angles.begin(), angles.begin() + 16), start);
    // Then 12 degrees per step, wrapping past 360.
    for (size_t i = 13; i < angles.size(); i++) {
        EXPECT_EQ((angles[i] - angles[i - 1] + 360) % 360, 12) << i;
        EXPECT_LE(angles[i], 360);
    }
    EXPECT_FALSE(viewGetProgressCircleDone(&view));
}

TEST_F(ProgressCircle, DoneAndVisibility) {
    init();
    EXPECT_FALSE(viewGetProgressCircleDone(&view));
    viewSetProgressCircleVisible(&view, false);
    EXPECT_EQ(data.properties, VIEW_ENABLED);
    EXPECT_TRUE(viewGetProgressCircleDone(&view));
    // Invisible: the handler does not run.
    viewSetProgressCircleDegrees(360);
    for (int i = 0; i < 5; i++) step();
    EXPECT_EQ(viewGetProgressCircleDegrees(), 0);
    viewSetProgressCircleVisible(&view, true);
    EXPECT_EQ(data.properties, VIEW_VISIBLE | VIEW_ENABLED);
    // A target short of a full circle is never done.
    viewSetProgressCircleDegrees(300);
    for (int i = 0; i < 100; i++) step();
    EXPECT_FALSE(viewGetProgressCircleDone(&view));
    // Initialisation resets the angles.
    init();
    EXPECT_EQ(viewGetProgressCircleDegrees(), 0);
    EXPECT_FALSE(viewSetProgressCircleDegrees(0));
}

// The pixel of the ring's middle at angle a (0 at the top, clockwise).
uint32_t ringAt(HeadlessFrame& frame, double a) {
    const double r = a * PI / 180;
    return frame.Pixel(static_cast<int>(std::lround(200 + 87 * std::sin(r))),
                       static_cast<int>(std::lround(200 - 87 * std::cos(r))));
}

TEST_F(ProgressCircle, RingFillsClockwiseAndThePointSitsAtTheAngle) {
    HeadlessFrame frame(BLACK);
    for (int target = 0; target <= 360; target += 30) {
        init();
        viewSetProgressCircleDegrees(static_cast<int16_t>(target));
        for (int i = 0; i < 100; i++) step();
        const int p = std::min<int>(viewGetProgressCircleDegrees(), 360);
        SCOPED_TRACE(p);
        ASSERT_LE(std::abs(p - target), 3);
        frame.Clear(BLACK);
        viewsDraw(list, &kScreen, 0, 0);
        for (int a = 5; a < 360; a += 10) {
            const int distance = std::min(std::abs(a - p), 360 - std::abs(a - p));
            if (distance < 12) continue;  // the point covers it
            EXPECT_EQ(ringAt(frame, a), a < p ? RED : WHITE) << "angle " << a;
        }
        // The point's centre.
        const double r = p * PI / 180;
        const int px = static_cast<int>(std::lround(200 + 87 * std::sin(r)));
        const int py = static_cast<int>(std::lround(200 - 87 * std::cos(r)));
        EXPECT_EQ(frame.Pixel(px, py), GREEN);
        EXPECT_EQ(frame.Pixel(px - 8, py - 8), GREEN);
        EXPECT_EQ(frame.Pixel(px + 8, py + 8), GREEN);
        // Nothing outside the ring's image.
        EXPECT_EQ(frame.Pixel(99, 200), BLACK);
        EXPECT_EQ(frame.Pixel(200, 301), BLACK);
    }
}

TEST_F(ProgressCircle, FullPropertyDrawsTheWholeRing) {
    HeadlessFrame frame(BLACK);
    init();
    data.properties |= PROGRESS_FULL;
    viewsDraw(list, &kScreen, 0, 0);
    for (int a = 15; a < 350; a += 10) {
        EXPECT_EQ(ringAt(frame, a), RED) << a;
    }
    EXPECT_EQ(frame.Pixel(200, 113), GREEN);  // the point at the top
}

TEST_F(ProgressCircle, AFullPoolDrawsNothingAndWarns) {
    HeadlessFrame frame(BLACK);
    FillPool();
    ClearLog();
    init();
    EXPECT_EQ(data.width, 0);
    EXPECT_EQ(data.height, 0);
    EXPECT_EQ(CountLogged("progress circle image 6001 not loaded", LOG_VIEWS | LOG_WARNING), 2) << LogText();
    EXPECT_EQ(CountLogged("progress circle image 6002 not loaded", LOG_VIEWS | LOG_WARNING), 1) << LogText();
    viewSetProgressCircleDegrees(180);
    for (int i = 0; i < 60; i++) step();
    viewsDraw(list, &kScreen, 0, 0);
    int x0, y0, x1, y1;
    EXPECT_FALSE(frame.BoundingBox(BLACK, &x0, &y0, &x1, &y1));
    UnfillPool();
}

}  // namespace
