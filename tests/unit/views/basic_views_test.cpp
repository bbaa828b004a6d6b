// The basic views: text, image (state images, tint, glow, QR, blank
// bitmap), frame, rectangular button and cairo surface, headless.
#include "viewTestSupport.h"

#include "font/font.h"
#include "graphics/bitmap.h"
#include "src/diagLog.h"
#include "views/viewCairoSurface.h"
#include "views/viewFrame.h"
#include "views/viewImage.h"
#include "views/viewRectButton.h"
#include "views/viewText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace view_test;

namespace {

constexpr uint16_t VE = VIEW_VISIBLE | VIEW_ENABLED;
constexpr uint32_t BLACK = 0xFF000000;

// The detail of each report in order of arrival. Tests compare the whole list, so a report too
// many fails as well as a missing one.
std::vector<uint8_t> chosen;
void onChosen(T_VIEW*, uint8_t detail) { chosen.push_back(detail); }

// Shared base of the view tests: a fake media store, a frame in memory and a builder for touch
// events. Derived fixtures call this SetUp first, because their views need the bitmap pool and the
// fonts.
struct BasicViews : ::testing::Test {
    FakeMedia media;
    HeadlessFrame frame{BLACK};
    TouchBuilder touch;
    void SetUp() override {
        bitmapMemory_InitMemory();
        font_loadBuiltInFonts();
        chosen.clear();
        ClearLog();
        // Time moves only when a test sets or advances the ticker, so periods and hold times are
        // exact.
        SetTicker(1000);
    }
    // Down, two pressed passes and the release, with an idle pass after.
    std::vector<bool> tap(const T_VIEW* const* list, int16_t x, int16_t y) {
        // Returns the redraw answers of the down, hold and up passes. The idle pass at the end is
        // run but not reported, and it leaves the touch released for the next gesture.
        std::vector<bool> redraws;
        redraws.push_back(Pass(list, touch.Down(x, y)));
        Tick(20);
        redraws.push_back(Pass(list, touch.Hold()));
        Tick(20);
        redraws.push_back(Pass(list, touch.Up()));
        Pass(list, touch.Idle());
        return redraws;
    }
    // Held for ms in 20 ms passes, then released.
    void holdFor(const T_VIEW* const* list, int16_t x, int16_t y, int ms) {
        Pass(list, touch.Down(x, y));
        // One pass per 20 ms, so a hold of 1000 ms makes 50 pressed passes after the first touch.
        for (int t = 0; t < ms; t += 20) {
            Tick(20);
            Pass(list, touch.Hold());
        }
        Pass(list, touch.Up());
        Pass(list, touch.Idle());
    }
};

// ---- Text --------------------------------------------------------------------

struct TextView : BasicViews {
    // The last three colours are the text colours for normal, selected and disabled. Each is a
    // pure channel, so a test can tell from the lit channel which state was drawn.
    const T_VIEW_STYLE style = {0, 0, 0, 0x00FF00, 0x0000FF, 0xFF0000, 24};
    T_TEXT_VIEW child{nullptr};
    // The size starts at 0 x 0 because the view takes it from its text.
    T_VIEW_DATA data{0, 0, nullptr, VE};
    T_VIEW view{viewTextInit, 100, 200, &data, &style, &child, onChosen, "text"};
    ViewList list{&view};
    void SetUp() override {
        BasicViews::SetUp();
        viewsInit(list);
    }
};

TEST_F(TextView, TakesTheSizeOfItsTextAndDrawsItInTheColourOfItsState) {
    viewTextSetText(&view, "Hello");
    ASSERT_NE(child.textBitmap, nullptr);
    EXPECT_EQ(data.width, child.textBitmap->imageHeader.widthActual);
    EXPECT_EQ(data.height, child.textBitmap->imageHeader.heightActual);
    EXPECT_GT(data.width, 30);

    struct Case {
        uint16_t properties;
        int shift;  // the channel of the state's colour
    } cases[] = {{VE, 8}, {VE | VIEW_SELECTED, 0}, {VIEW_VISIBLE, 16}};
    for (const Case& c : cases) {
        data.properties = c.properties;
        frame.Clear(BLACK);
        viewsDraw(list, &kScreen, 0, 0);
        // The threshold of 128 leaves out the faint pixels at the edges of the glyphs.
        const int lit = frame.CountPixels(100, 200, 100 + data.width, 200 + data.height, [&](uint32_t p) {
            return ((p >> c.shift) & 0xFF) > 128;
        });
        EXPECT_GT(lit, 20) << c.properties;
        // Only that channel.
        const int other = frame.CountPixels(100, 200, 100 + data.width, 200 + data.height, [&](uint32_t p) {
            // The mask removes the alpha and the expected channel; whatever remains would be a
            // colour of another state.
            return (p & 0xFFFFFF & ~(0xFFu << c.shift)) != 0;
        });
        EXPECT_EQ(other, 0) << c.properties;
    }
    // A colour set by hand lasts until the next draw only.
    viewTextChangeColor(&view, 0xFFFFFF);
    // The colour is kept in the bitmap header, and drawing writes the colour of the state over it.
    // A caller that wants its own colour has to set it again after a draw.
    EXPECT_EQ(child.textBitmap->imageHeader.foregroundColor, 0xFFFFFFu);
    data.properties = VE;
    viewsDraw(list, &kScreen, 0, 0);
    EXPECT_EQ(child.textBitmap->imageHeader.foregroundColor, 0x00FF00u);
}

TEST_F(TextView, CentredLinesAreCentredOnEachOther) {
    data.properties = VE | VIEW_CENTER_X;
    // With VIEW_CENTER_X the margin is the centre of the view instead of its left edge.
    view.marginX = 300;  // the centre
    viewTextSetText(&view, "WWWWWWWW^ii");
    ASSERT_NE(child.textBitmap, nullptr);
    viewsDraw(list, &kScreen, 0, 0);
    // The text has two lines, so half the height separates them.
    const int lineHeight = data.height / 2;
    int x0, y0, x1, y1;
    // The box of the second line only: centred under the first.
    HeadlessFrame& f = frame;
    // The start values lie outside the range scanned, so left stays greater than right when no
    // pixel is found, and the assertion below catches that.
    int left = 600, right = -1;
    for (int y = 200 + lineHeight; y < 200 + data.height; y++) {
        for (int x = 0; x < 600; x++) {
            if ((f.Pixel(x, y) & 0xFFFFFF) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_TRUE(f.BoundingBox(BLACK, &x0, &y0, &x1, &y1));
    ASSERT_LE(left, right);
    EXPECT_NEAR((left + right) / 2.0, (x0 + x1) / 2.0, 3);
    // The second line has to be clearly narrower, otherwise two lines aligned at the left would
    // pass as centred.
    EXPECT_GT(left - x0, 20);
    EXPECT_NEAR((x0 + x1) / 2.0, 300, 3);
}

TEST_F(TextView, FormattedTextIsCutAt80AndAnAddedLineAt79) {
    // Longer than both limits, so the length in the log shows where the text was cut.
    const std::string longText(120, 'x');
    // A full pool makes the rendering fail, and the failure line shows the text.
    FillPool();
    viewTextSetTextFormatted(&view, 100, "%s", longText.c_str());
    EXPECT_TRUE(Logged("couldn't render: \"" + std::string(80, 'x') + "\"", LOG_VIEWS | LOG_FATAL)) << LogText();
    ClearLog();
    // The smaller of the caller's limit and the view's own 80 applies: 100 gave 80 characters
    // above, 5 gives 5 here.
    viewTextSetTextFormatted(&view, 5, "%s", longText.c_str());
    EXPECT_TRUE(Logged("couldn't render: \"xxxxx\"", LOG_VIEWS | LOG_FATAL)) << LogText();
    UnfillPool();

    // The view needs a text before the pool is filled, because a line added to an empty view is
    // set as its text and would not show the limit for added lines.
    viewTextSetText(&view, "first");
    ASSERT_NE(child.textBitmap, nullptr);
    FillPool();
    ClearLog();
    viewTextAddLine(&view, "%s", longText.c_str());
    EXPECT_TRUE(Logged("couldn't render: \"" + std::string(79, 'x') + "\"", LOG_VIEWS | LOG_FATAL)) << LogText();
    UnfillPool();
}

TEST_F(TextView, AddedLinesGrowTheViewAndTheFirstLineIsSetAsText) {
    viewTextAddLine(&view, "%s", "one");  // no text yet: set as the text
    ASSERT_NE(child.textBitmap, nullptr);
    const uint16_t oneLine = data.height;
    viewTextAddLine(&view, "%s", "a longer second line");
    ASSERT_NE(child.textBitmap, nullptr);
    // After an added line the size follows the visible part of the bitmap.
    EXPECT_EQ(data.width, child.textBitmap->imageHeader.widthVisible);
    EXPECT_EQ(data.height, child.textBitmap->imageHeader.heightVisible);
    EXPECT_GT(data.height, oneLine);
}

TEST_F(TextView, ClickAndLongPressReportWithoutRedraw) {
    viewTextSetText(&view, "Touch me");
    std::vector<bool> redraws = tap(list, 110, 205);
    // Neither the press nor the release changes how a text looks, so no pass asks for a redraw.
    EXPECT_EQ(redraws, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(chosen, (std::vector<uint8_t>{0}));
    chosen.clear();
    // A long hold gives a single report with detail 1, and the release after it adds no click with
    // detail 0.
    holdFor(list, 110, 205, 2000);
    EXPECT_EQ(chosen, (std::vector<uint8_t>{1}));
}

TEST_F(TextView, AFullPoolLeavesTheViewWithoutText) {
    viewTextSetText(&view, "old");
    FillPool();
    viewTextSetText(&view, "new");
    // The old bitmap is gone too, so the view doesn't go on showing a text that no longer applies.
    EXPECT_EQ(child.textBitmap, nullptr);
    EXPECT_TRUE(Logged("couldn't render: \"new\"", LOG_VIEWS | LOG_FATAL)) << LogText();
    frame.Clear(BLACK);
    viewsDraw(list, &kScreen, 0, 0);
    int x0, y0, x1, y1;
    // BoundingBox returns false when no pixel differs from the background, so nothing was drawn.
    EXPECT_FALSE(frame.BoundingBox(BLACK, &x0, &y0, &x1, &y1));
    UnfillPool();
}

// ---- Image -------------------------------------------------------------------

constexpr uint16_t NORMAL = 0x1001, SELECTED = 0x1002, DISABLED = 0x1003;

// The view is not initialised here: some tests first change the properties, the size or the glow,
// and viewsInit has to see those values.
struct ImageView : BasicViews {
    T_VIEW_STYLE style = {0x102030, 0x405060, 0x708090, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 24};
    T_IMAGE_VIEW child{NORMAL, SELECTED, DISABLED, nullptr, nullptr, 255};
    T_VIEW_DATA data{0, 0, nullptr, VE};
    T_VIEW view{viewImageInit, 100, 100, &data, &style, &child, onChosen, "image"};
    ViewList list{&view};
    void SetUp() override {
        BasicViews::SetUp();
        // One solid colour per state, so a single pixel tells which image was drawn: red for
        // normal, green for selected, blue for disabled.
        media.AddSolid(NORMAL, 40, 30, 0xFFFF0000);
        media.AddSolid(SELECTED, 40, 30, 0xFF00FF00);
        media.AddSolid(DISABLED, 40, 30, 0xFF0000FF);
    }
    // Clears and redraws before it samples, so the result shows the current state and no leftover
    // from an earlier draw. The point follows the current size of the view.
    uint32_t centre() {
        frame.Clear(BLACK);
        viewsDraw(list, &kScreen, 0, 0);
        return frame.Pixel(100 + data.width / 2, 100 + data.height / 2);
    }
};

TEST_F(ImageView, TheImageForEachState) {
    // Selected goes before disabled, and an index of 0 falls back to the normal image. A view that
    // isn't visible has no image, whatever its other bits say.
    struct Case {
        uint16_t properties, selected, disabled, expected;
    } cases[] = {
        {VE, SELECTED, DISABLED, NORMAL},
        {VE | VIEW_SELECTED, SELECTED, DISABLED, SELECTED},
        {VE | VIEW_SELECTED, 0, DISABLED, NORMAL},
        {VIEW_VISIBLE, SELECTED, DISABLED, DISABLED},
        {VIEW_VISIBLE, SELECTED, 0, NORMAL},
        {VIEW_VISIBLE | VIEW_SELECTED, SELECTED, DISABLED, SELECTED},
        {VIEW_ENABLED, SELECTED, DISABLED, 0},
        {0, SELECTED, DISABLED, 0},
    };
    for (const Case& c : cases) {
        data.properties = c.properties;
        child.resourceIndexSelected = c.selected;
        child.resourceIndexDisabled = c.disabled;
        EXPECT_EQ(viewImageIndexForState(&view), c.expected) << c.properties << " " << c.selected << " " << c.disabled;
    }
}

TEST_F(ImageView, PressShowsTheSelectedImageUntilTheRelease) {
    viewsInit(list);
    EXPECT_EQ(data.width, 40);
    EXPECT_EQ(data.height, 30);
    EXPECT_EQ(centre(), 0xFFFF0000u);
    // Unlike a text, an image changes with the press, so the down and up passes both ask for a
    // redraw.
    EXPECT_TRUE(Pass(list, touch.Down(110, 110)));
    EXPECT_EQ(centre(), 0xFF00FF00u);
    Tick(20);
    Pass(list, touch.Hold());
    EXPECT_EQ(centre(), 0xFF00FF00u);
    EXPECT_TRUE(Pass(list, touch.Up()));
    EXPECT_EQ(centre(), 0xFFFF0000u);
    EXPECT_EQ(chosen, (std::vector<uint8_t>{0}));
    // Disabled: the disabled image, or the normal one when none is given.
    viewImageSetEnabled(&view, false);
    EXPECT_EQ(centre(), 0xFF0000FFu);
    child.resourceIndexDisabled = 0;
    // Setting the same state again makes the view choose its image anew, now without a disabled
    // one.
    viewImageSetEnabled(&view, false);
    EXPECT_EQ(centre(), 0xFFFF0000u);
    // Hidden: not drawn; the image for that state is none, size 0 x 0.
    viewImageSetVisible(&view, false);
    EXPECT_EQ(centre(), BLACK);
    EXPECT_EQ(viewImageIndexForState(&view), 0);
    // Index 0 means no image: the bitmap is dropped and the size becomes 0. Making the view
    // visible again below loads the image and restores the width of 40.
    viewImageSelectAnotherImage(&view, viewImageIndexForState(&view), false);
    EXPECT_EQ(child.bitmap, nullptr);
    EXPECT_EQ(data.width, 0);
    viewImageSetVisible(&view, true);
    EXPECT_NE(child.bitmap, nullptr);
    EXPECT_EQ(data.width, 40);
}

TEST_F(ImageView, TintByTheForegroundColourExceptBlackAndWhite) {
    // Adding under the same index replaces the red image from SetUp. Three different channel
    // values show that each channel is scaled on its own.
    media.AddSolid(NORMAL, 40, 30, 0xFFC86432);  // 200, 100, 50
    struct Case {
        uint32_t colour;
        uint32_t expected;
    } cases[] = {
        {0xFFFFFF, 0xFFC86432},
        {0x000000, 0xFFC86432},
        {0x808080, 0xFF000000 | (200 * 128 / 255) << 16 | (100 * 128 / 255) << 8 | (50 * 128 / 255)},
        {0xFF0000, 0xFFC80000},
    };
    for (const Case& c : cases) {
        style.normalFgColor = c.colour;
        // The tint goes into the bitmap when the image is selected, so a new colour in the style
        // needs a new selection. The pixel is read from the bitmap itself, without drawing.
        viewImageSelectAnotherImage(&view, NORMAL, false);
        ASSERT_NE(child.bitmap, nullptr);
        const uint32_t p = *reinterpret_cast<const uint32_t*>(bitmap_getPixel(child.bitmap, 5, 5));
        EXPECT_EQ(p, c.expected) << std::hex << c.colour;
    }
}

TEST_F(ImageView, GlowStepsAfterItsPeriodAndDwellsAtEachEnd) {
    // A period of 20 ms, a step of 10 and a range from 100 to 250; the glow starts at the upper
    // end.
    T_IMAGE_GLOW_DATA glow{20, 0, 0, 10, 100, 250, 0};
    child.glowData = &glow;
    viewsInit(list);
    EXPECT_EQ(glow.alpha, 250);
    std::vector<int> alphas;
    SetTicker(5000);
    Pass(list, touch.Idle());  // long since the start: the first step
    alphas.push_back(glow.alpha);
    for (int i = 0; i < 36; i++) {
        // 10 ms is too early. The 11 ms that follow bring the total to 21, just over the period,
        // and one step is due.
        Tick(10);
        EXPECT_FALSE(Pass(list, touch.Idle())) << "only after more than the period";
        Tick(11);
        EXPECT_TRUE(Pass(list, touch.Idle()));
        alphas.push_back(glow.alpha);
    }
    std::vector<int> expected;
    // The first step and 36 more make 37 values: 15 from 240 down to 100, one repeat at 100, 15
    // from 110 up to 250, one repeat at 250, and five on the way down again.
    for (int a = 240; a >= 100; a -= 10) expected.push_back(a);
    expected.push_back(100);
    for (int a = 110; a <= 250; a += 10) expected.push_back(a);
    expected.push_back(250);
    expected.push_back(240);
    expected.push_back(230);
    expected.push_back(220);
    expected.push_back(210);
    expected.push_back(200);
    EXPECT_EQ(alphas, expected);
    // Exactly the period is not enough.
    Tick(20);
    EXPECT_FALSE(Pass(list, touch.Idle()));
    // The glow's alpha is the one drawn.
    glow.alpha = 128;
    EXPECT_EQ(centre() >> 24, 0xFFu);  // over an opaque frame
    // Red 255 at alpha 128 over black gives about 128; the tolerance allows for rounding in the
    // blend.
    EXPECT_NEAR(static_cast<int>((centre() >> 16) & 0xFF), 128, 2);
}

TEST_F(ImageView, FillMarginsAndBackgroundPaintTheBoxAroundTheImage) {
    // IMAGE_KEEP_SIZE keeps the 100 x 50 box instead of shrinking it to the image, which is what
    // leaves margins to fill.
    data.properties = VE | IMAGE_KEEP_SIZE | IMAGE_FILL_MARGINS;
    data.width = 100;
    data.height = 50;
    viewsInit(list);
    EXPECT_EQ(data.width, 100);
    frame.Clear(BLACK);
    viewsDraw(list, &kScreen, 0, 0);
    // Image 40 x 30 centred in 100 x 50: bands of 30 at the sides, 10 above and below.
    EXPECT_EQ(frame.Pixel(130, 110), 0xFFFF0000u);
    // The view starts at (100, 100), so the image covers x 130 to 169 and y 110 to 139. These four
    // points lie in the left, right, top and bottom bands, and the two after them just outside the
    // box.
    EXPECT_EQ(frame.Pixel(105, 125), 0xFF102030u);
    EXPECT_EQ(frame.Pixel(175, 125), 0xFF102030u);
    EXPECT_EQ(frame.Pixel(150, 102), 0xFF102030u);
    EXPECT_EQ(frame.Pixel(150, 145), 0xFF102030u);
    EXPECT_EQ(frame.Pixel(99, 125), BLACK);
    EXPECT_EQ(frame.Pixel(150, 151), BLACK);

    // The background bit must give the same bands and leave the image on top.
    data.properties = VE | IMAGE_KEEP_SIZE | IMAGE_FILL_BACKGROUND;
    frame.Clear(BLACK);
    viewsDraw(list, &kScreen, 0, 0);
    EXPECT_EQ(frame.Pixel(105, 125), 0xFF102030u);
    EXPECT_EQ(frame.Pixel(150, 125), 0xFFFF0000u);
}

TEST_F(ImageView, MissingImagesQrCodesAndBlankBitmaps) {
    viewsInit(list);
    // No image was added under this index. The log line shows it in decimal, 6553.
    viewImageSelectAnotherImage(&view, 0x1999, false);
    EXPECT_EQ(child.bitmap, nullptr) << "the old image does not stay";
    EXPECT_EQ(data.width, 0);
    EXPECT_TRUE(Logged("couldn't find image 6553", LOG_VIEWS | LOG_WARNING)) << LogText();

    viewImageFillImageWithQR(&view, "https://example.invalid/machine/42");
    ASSERT_NE(child.bitmap, nullptr);
    EXPECT_EQ(data.width, child.bitmap->imageHeader.widthVisible);
    EXPECT_EQ(data.height, child.bitmap->imageHeader.heightVisible);
    // The bitmap now holds a generated code, so the view no longer refers to an image resource.
    EXPECT_EQ(child.resourceIndex, 0);
    // A text too long for a code: no code of the earlier text stays.
    viewImageFillImageWithQR(&view, std::string(400, 'q').c_str());
    EXPECT_EQ(child.bitmap, nullptr);
    EXPECT_EQ(data.width, 0);
    EXPECT_EQ(data.height, 0);

    viewImageCreateBitmap(&view, 64, 32, COLOR_MODE_ARGB32, 0, 0xFF123456);
    ASSERT_NE(child.bitmap, nullptr);
    EXPECT_EQ(data.width, 64);
    EXPECT_EQ(data.height, 32);
    // The blank bitmap is dropped before the pool is filled, so the view enters the failing calls
    // without an image.
    viewImageSelectAnotherImage(&view, 0, false);
    FillPool();
    viewImageCreateBitmap(&view, 64, 32, COLOR_MODE_ARGB32, 0, 0xFF123456);
    EXPECT_EQ(child.bitmap, nullptr);
    viewImageFillImageWithQR(&view, "x");
    EXPECT_EQ(child.bitmap, nullptr);
    EXPECT_EQ(data.width, 0);
    UnfillPool();
}

// ---- Frame -------------------------------------------------------------------

TEST_F(BasicViews, FrameBarsAndBackgroundInTheDisabledColours) {
    // Only the two disabled colours are set, blue for the background and red for the bars. The
    // view itself is enabled, so they appear because of the last field of the child.
    const T_VIEW_STYLE style = {0, 0, 0x0000FF, 0, 0, 0xFF0000, 24};
    // Bars of 4 pixels, then the changes to the background box: left edge -2, width +3, top edge
    // -1, height +5.
    T_FRAME_VIEW child{4, -2, 3, -1, 5, true};
    T_VIEW_DATA data{100, 50, nullptr, VE};
    T_VIEW view{viewFrameInit, 200, 300, &data, &style, &child, nullptr, "frame"};
    ViewList list{&view};
    viewsInit(list);
    viewsDraw(list, &kScreen, 0, 0);
    const uint32_t border = 0xFFFF0000, fill = 0xFF0000FF;
    // X 200, Y 300, width 100, height 50, b 4.
    EXPECT_EQ(frame.Pixel(200, 300), border);   // top bar
    EXPECT_EQ(frame.Pixel(299, 303), border);
    EXPECT_EQ(frame.Pixel(250, 304), fill);
    EXPECT_EQ(frame.Pixel(250, 346), fill);     // the bottom bar starts at Y + height - b + 1
    // 300 + 50 - 4 + 1 = 347, so the bottom bar covers rows 347 to 350, one lower than the box
    // itself.
    EXPECT_EQ(frame.Pixel(250, 347), border);
    EXPECT_EQ(frame.Pixel(250, 350), border);   // and reaches one row below the box
    EXPECT_EQ(frame.Pixel(203, 320), border);   // left bar
    EXPECT_EQ(frame.Pixel(204, 320), fill);
    EXPECT_EQ(frame.Pixel(296, 320), border);   // right bar
    EXPECT_EQ(frame.Pixel(295, 320), fill);
    // The background from (X - 2, Y - 1), width 100 + 3 + 2, height 50 + 5 + 1.
    EXPECT_EQ(frame.Pixel(198, 299), fill);
    EXPECT_EQ(frame.Pixel(197, 320), BLACK);
    EXPECT_EQ(frame.Pixel(302, 320), fill);
    EXPECT_EQ(frame.Pixel(303, 320), BLACK);
    EXPECT_EQ(frame.Pixel(250, 354), fill);
    EXPECT_EQ(frame.Pixel(250, 355), BLACK);
}

// ---- Rectangular button ------------------------------------------------------

struct RectButton : BasicViews {
    const T_VIEW_STYLE style = {0x202020, 0x404040, 0x606060, 0xFFFFFF, 0xFFFF00, 0x808080, 24};
    // The 20 is extra height at the top that takes touches but isn't painted. Of the 70 rows from
    // y 100, the face covers 120 to 169.
    T_RECTBUTTON_VIEW child{nullptr, "OK", 20};
    T_VIEW_DATA data{120, 70, nullptr, VE};
    T_VIEW view{viewRectButtonInit, 100, 100, &data, &style, &child, onChosen, "ok"};
    ViewList list{&view};
    void SetUp() override {
        BasicViews::SetUp();
        viewsInit(list);
    }
};

TEST_F(RectButton, FaceBelowTheExtraTouchHeightAndTheTextCentredOnIt) {
    ASSERT_NE(child.textBitmap, nullptr);
    viewsDraw(list, &kScreen, 0, 0);
    // The first checks sit on both sides of the face's upper edge; the next two do the same at its
    // right edge, x 219 and 220.
    EXPECT_EQ(frame.Pixel(102, 119), BLACK);
    EXPECT_EQ(frame.Pixel(102, 120), 0xFF202020u);
    EXPECT_EQ(frame.Pixel(219, 169), 0xFF202020u);
    EXPECT_EQ(frame.Pixel(220, 150), BLACK);
    int x0 = 600, y0 = 1024, x1 = -1, y1 = -1;
    for (int y = 100; y < 170; y++) {
        for (int x = 100; x < 220; x++) {
            // The face has 0x20 in the red channel and the text 0xFF, so the threshold picks out
            // the text pixels.
            if (((frame.Pixel(x, y) >> 16) & 0xFF) > 0x80) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    }
    ASSERT_LE(x0, x1);
    // The centre of the face is 100 + 120 / 2 = 160 across and 120 + 50 / 2 = 145 down. The
    // tolerances allow for the shapes of the letters.
    EXPECT_NEAR((x0 + x1) / 2.0, 160, 4);
    EXPECT_NEAR((y0 + y1) / 2.0, 145, 6);
    // The touch area includes the extra height above the face.
    EXPECT_TRUE(isTouchInViewArea(&view, &kScreen, 105, 105));
}

TEST_F(RectButton, ReportsAsTheHoldBitSays) {
    // Without the hold bit a button reports 0 on release, and nothing when the finger leaves it.
    // With the bit it reports 1 on the press and 0 at the end, even after a drag off, so a caller
    // that starts something on 1 also gets the 0 that stops it. The repeats of a long hold add no
    // reports.
    struct Case {
        const char* name;
        uint16_t properties;
        char gesture;  // t tap, h hold 1 s, d drag off
        std::vector<uint8_t> reports;
    } cases[] = {
        {"tap", VE, 't', {0}},
        {"drag off", VE, 'd', {}},
        {"hold", VE, 'h', {0}},
        {"hold bit, tap", VE | BUTTON_REPORT_HOLD, 't', {1, 0}},
        {"hold bit, drag off", VE | BUTTON_REPORT_HOLD, 'd', {1, 0}},
        {"hold bit, repeats", VE | BUTTON_REPORT_HOLD, 'h', {1, 0}},
    };
    for (const Case& c : cases) {
        data.properties = c.properties;
        chosen.clear();
        switch (c.gesture) {
        case 't':
            tap(list, 150, 140);
            break;
        case 'h':
            holdFor(list, 150, 140, 1000);
            break;
        default:
            Pass(list, touch.Down(150, 140));
            Tick(20);
            // Takes the touch outside the button before the release.
            Pass(list, touch.Move(0, 200));
            Tick(20);
            Pass(list, touch.Up());
            Pass(list, touch.Idle());
            break;
        }
        EXPECT_EQ(chosen, c.reports) << c.name;
    }
}

TEST_F(RectButton, ARepeatIsNotRedrawnAndAButtonWithoutParts) {
    // Press events straight to the methods.
    const T_CHILD_METHODS* m = data.methods;
    ASSERT_NE(m, nullptr);
    // A repeat changes nothing on the screen, while the press and the release do and ask for a
    // redraw.
    EXPECT_FALSE(m->onPressChange(&view, REPEATED_PRESS));
    EXPECT_TRUE(m->onPressChange(&view, PRESSED_DOWN));
    // The callback is optional: without one the release still redraws and nothing is reported.
    view.onChosen = nullptr;
    EXPECT_TRUE(m->onPressChange(&view, PRESSED_DOWN_AND_RELEASED));
    EXPECT_TRUE(chosen.empty());

    T_VIEW_DATA bare{10, 10, nullptr, VE};
    T_VIEW noChild{viewRectButtonInit, 0, 0, &bare, &style, nullptr, onChosen, "bare"};
    viewRectButtonInit(&noChild);
    // A button without its child or its style can't be drawn, so init clears its properties, which
    // leaves it neither visible nor enabled.
    EXPECT_EQ(bare.properties, 0);
    // Set again so that the 0 checked below comes from the second init.
    bare.properties = VE;
    T_VIEW noStyle{viewRectButtonInit, 0, 0, &bare, nullptr, &child, onChosen, "bare"};
    viewRectButtonInit(&noStyle);
    EXPECT_EQ(bare.properties, 0);
}

TEST_F(RectButton, RenderFailuresAreLogged) {
    FillPool();
    viewRectButtonSetText(&view, "Cancel");
    // The earlier "OK" is dropped as well, so the button doesn't show a label that no longer
    // applies.
    EXPECT_EQ(child.textBitmap, nullptr);
    EXPECT_TRUE(Logged("couldn't render \"Cancel\"", LOG_VIEWS | LOG_FATAL)) << LogText();
    viewsDraw(list, &kScreen, 0, 0);  // the face only
    EXPECT_EQ(frame.Pixel(102, 120), 0xFF202020u);
    UnfillPool();
}

// ---- Cairo surface -----------------------------------------------------------

int paints = 0;
void paintGreen(T_VIEW*, cairo_t* cr) {
    paints++;
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
}

TEST_F(BasicViews, CairoSurfaceIsPaintedOnceUntilTriggered) {
    // The counter is shared by the whole program, so the test starts it from 0.
    paints = 0;
    T_CAIROSURFACE_VIEW child{};
    child.drawOnSurface = paintGreen;
    T_VIEW_DATA data{50, 40, nullptr, VE};
    T_VIEW view{viewInitCairoSurface, 10, 20, &data, nullptr, &child, nullptr, "clock"};
    ViewList list{&view};
    viewsInit(list);
    for (int i = 0; i < 3; i++) viewsDraw(list, &kScreen, 0, 0);
    // The painted surface is kept and reused; the callback runs for the first of the three draws.
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(frame.Pixel(10, 20), 0xFF00FF00u);
    // The view is 50 x 40 at (10, 20), so (59, 59) is its last pixel and x 60 lies outside.
    EXPECT_EQ(frame.Pixel(59, 59), 0xFF00FF00u);
    EXPECT_EQ(frame.Pixel(60, 40), BLACK);
    viewTriggerCairoSurface(&view);
    viewsDraw(list, &kScreen, 0, 0);
    viewsDraw(list, &kScreen, 0, 0);
    // One trigger leads to one more paint, although two draws follow it.
    EXPECT_EQ(paints, 2);
    // The surface lives outside the pool: a cleared pool keeps it, a new init drops it.
    bitmapMemory_ClearMemory();
    viewsDraw(list, &kScreen, 0, 0);
    EXPECT_EQ(paints, 2);
    viewsInit(list);
    // Init forgets the kept surface without painting; the next draw creates it again and calls the
    // callback, which makes three paints.
    EXPECT_EQ(child.bitmap.prerenderedSurface, nullptr);
    viewsDraw(list, &kScreen, 0, 0);
    EXPECT_EQ(paints, 3);
    // Without a callback nothing is drawn.
    child.drawOnSurface = nullptr;
    // The trigger asks for a new paint, so the earlier green can't come back from the kept
    // surface.
    viewTriggerCairoSurface(&view);
    frame.Clear(BLACK);
    viewsDraw(list, &kScreen, 0, 0);
    EXPECT_EQ(frame.Pixel(10, 20), BLACK);
}

}  // namespace
