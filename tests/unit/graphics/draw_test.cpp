// Drawing primitives, checked pixel by pixel on a headless 600 x 1024 frame.
#include "graphics/bitmap.h"
#include "graphics/draw.h"
#include "graphics/surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Gives the drawing tests a real cairo image surface in memory, so results are read back as exact
// 32-bit pixel values instead of being compared with stored pictures. SetUp hands the context to
// the drawing module, a test draws into it through draw_* calls, and px or expectOnlyRect then
// reads the frame. The drawing module keeps the context, and bitmaps live in a shared bitmap
// memory, so both are set up before a test and cleared after it. The SinCos test at the end needs
// no frame and does not use the fixture.
struct DrawTest : ::testing::Test {
    cairo_surface_t* frame = nullptr;
    cairo_t* cr = nullptr;
    T_BITMAP* bmp = nullptr;
    // Clipping bounds are inclusive, so the full 600 x 1024 frame ends at 599 and 1023.
    const T_CLIPPING screen = {0, 0, 599, 1023};

    void SetUp() override {
        bitmapMemory_InitMemory();
        frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SCREEN_WIDTH, SCREEN_HEIGHT);
        cr = cairo_create(frame);
        draw_setCairo(cr);
        // This flag is global state; resetting it keeps an error from an earlier test out of the
        // next one.
        errorTookPlace = 0;
    }
    void TearDown() override {
        // Must come before the surface count below: the Mode5 test ends with one prerendered
        // surface still kept by its bitmap, and clearing the bitmap memory has to release it for
        // the count to reach 0.
        bitmapMemory_ClearMemory();
        // Every surface made while drawing was destroyed again.
        EXPECT_EQ(gfxSurface_liveCount(), 0);
        // Detach the context before it is destroyed, or the drawing module would go on holding a
        // dangling pointer.
        draw_setCairo(nullptr);
        cairo_destroy(cr);
        cairo_surface_destroy(frame);
    }

    // Returns the pixel as cairo stores it, a native-endian 0xAARRGGBB with premultiplied colour.
    // The flush completes pending drawing before the memory is read. Rows are found through the
    // stride, which is in bytes, while x is scaled by 4. There is no range check, so callers must
    // stay within 0..599 and 0..1023.
    uint32_t px(int x, int y) {
        cairo_surface_flush(frame);
        const uint8_t* data = cairo_image_surface_get_data(frame);
        uint32_t v;
        std::memcpy(&v, data + y * cairo_image_surface_get_stride(frame) + 4 * x, 4);
        return v;
    }

    // Pixels of the rectangle (x0, y0)..(x1, y1) inclusive equal to v, all others not.
    void expectOnlyRect(int x0, int y0, int x1, int y1, uint32_t v, int margin = 30) {
        int wrong = 0;
        // The scan covers the rectangle plus a margin, clamped to the frame so that px never reads
        // outside the surface. Pixels further away than the margin are not looked at.
        for (int y = std::max(0, y0 - margin); y <= std::min(1023, y1 + margin); y++) {
            for (int x = std::max(0, x0 - margin); x <= std::min(599, x1 + margin); x++) {
                const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                // One comparison catches both failures: a pixel inside that lacks the colour and a
                // pixel outside that has it.
                if ((px(x, y) == v) != inside) {
                    // The first five bad pixels are reported with their position; the rest are
                    // merely counted, which keeps a completely wrong picture from flooding the
                    // log.
                    if (wrong++ < 5) {
                        ADD_FAILURE() << "pixel " << x << "," << y << " = " << std::hex << px(x, y);
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    void setAlpha(T_BITMAP* b, uint8_t a) { std::memset(bitmap_getPixelData(b), a, 4u * b->imageHeader.heightVisible); }
};

TEST_F(DrawTest, FillsAreOpaqueAndIgnoreTheTopByte) {
    draw_fillScreen(0x00102030);
    EXPECT_EQ(px(0, 0), 0xFF102030u);
    EXPECT_EQ(px(599, 1023), 0xFF102030u);
    // Width 3 and height 2 from (10, 20) cover columns 10..12 and rows 20..21; the 0xAA on top
    // must come out as 0xFF.
    draw_fillRectangle(10, 20, 3, 2, 0xAAFF0000);
    expectOnlyRect(10, 20, 12, 21, 0xFFFF0000u);
}

TEST_F(DrawTest, RectangleWithinClipping) {
    // Both corners belong to the clipping area. The case at (5, 5) with size 10 x 10 spans 5..14
    // and is cut to 10..14, whereas a rectangle that merely shares the first or last clip row or
    // column is dropped as a whole.
    const T_CLIPPING clip = {10, 10, 20, 20};
    const struct {
        int16_t x, y;
        uint16_t w, h;
        bool drawn;
        int x0, y0, x1, y1;
    } cases[] = {
        {0, 0, 11, 11, false, 0, 0, 0, 0},   // reaches (10, 10) but only touches the edge
        {5, 5, 10, 10, true, 10, 10, 14, 14},
        {12, 12, 3, 3, true, 12, 12, 14, 14},  // wholly inside
        {0, 15, 100, 2, true, 10, 15, 20, 16}, // pulled in on both sides
        {20, 12, 5, 5, false, 0, 0, 0, 0},     // starts on the right edge
        {-5, -5, 30, 30, true, 10, 10, 20, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        // Start from black again, so green left by the previous case cannot satisfy this one.
        draw_fillScreen(0);
        draw_rectangleWithinClipping(c.x, c.y, c.w, c.h, &clip, 0x00FF00);
        if (c.drawn) {
            expectOnlyRect(c.x0, c.y0, c.x1, c.y1, 0xFF00FF00u);
        } else {
            // A rectangle at -1 contains no frame pixel, so this demands that no green appears in
            // the scanned square 0..29, which includes the whole clipping area.
            expectOnlyRect(-1, -1, -1, -1, 0xFF00FF00u);
        }
    }
}

TEST_F(DrawTest, SemiTransparentMode0IsPremultipliedOver) {
    draw_fillScreen(0x0000FF);
    // The colour is already premultiplied: alpha 0x80 with red 0x80 is full red at half coverage.
    // Over opaque blue, the blue left is 255 * 127 / 255 = 127 = 0x7F, and the alpha adds up to
    // 0x80 + 0x7F = 0xFF.
    bitmap_create(&bmp, 4, 4, COLOR_MODE_ARGB32, 0, 0x80800000);  // red at half coverage
    draw_image(bmp, &screen, 100, 200, 255);
    // src + dst * (255 - 128) / 255
    expectOnlyRect(100, 200, 103, 203, 0xFF80007Fu);
    EXPECT_EQ(px(99, 200), 0xFF0000FFu);
    EXPECT_FALSE(draw_someElementsNotDrawn());
    // Same through the pre-rendered surface.
    bitmap_prerender(bmp);
    // Painting the background again removes the first result; otherwise the second draw would
    // blend over it and the expected value would no longer hold.
    draw_fillScreen(0x0000FF);
    draw_image(bmp, &screen, 100, 200, 255);
    expectOnlyRect(100, 200, 103, 203, 0xFF80007Fu);
}

// Zero opacity is a valid request, not a failure, so the not-drawn flag must stay clear. A null
// image is likewise accepted and leaves the frame as it was.
TEST_F(DrawTest, AlphaZeroPaintsNothingAndCountsAsDrawn) {
    draw_fillScreen(0x112233);
    bitmap_create(&bmp, 8, 8, COLOR_MODE_ARGB32, 0, 0xFFFFFFFF);
    draw_image(bmp, &screen, 0, 0, 0);
    EXPECT_EQ(px(3, 3), 0xFF112233u);
    EXPECT_FALSE(draw_someElementsNotDrawn());
    draw_image(nullptr, &screen, 0, 0, 255);
    EXPECT_EQ(px(3, 3), 0xFF112233u);
}

TEST_F(DrawTest, OpacityScalesTheSource) {
    draw_fillScreen(0x000000);
    bitmap_create(&bmp, 2, 2, COLOR_MODE_ARGB32, 0, 0xFFFFFFFF);
    // Opacity 51 of 255 is one fifth, so white over black gives 255 / 5 = 51 = 0x33 in the colour
    // channels, while the frame stays opaque.
    draw_image(bmp, &screen, 0, 0, 51);
    EXPECT_EQ(px(0, 0), 0xFF333333u);
}

TEST_F(DrawTest, ImageIsClippedAndOffset) {
    draw_fillScreen(0);
    bitmap_create(&bmp, 10, 10, COLOR_MODE_ARGB32, 0, 0xFFFFFFFF);
    // The header offsets move the image from (40, 50) to (43, 55). Unclipped it would reach (52,
    // 64); the clipping area cuts it at column 50 and row 57, which leaves 8 x 3 pixels.
    bmp->imageHeader.xOffset = 3;
    bmp->imageHeader.yOffset = 5;
    const T_CLIPPING clip = {0, 0, 50, 57};
    draw_image(bmp, &clip, 40, 50, 255);
    expectOnlyRect(43, 55, 50, 57, 0xFFFFFFFFu);
}

TEST_F(DrawTest, VerticallyCenteredUsesHeightActual) {
    draw_fillScreen(0);
    bitmap_create(&bmp, 4, 4, COLOR_MODE_ARGB32, 0, 0xFFFFFFFF);
    // Half of heightActual is taken off y: 100 - 20 / 2 = 90. Using the visible height of 4 would
    // put the top row at 98 instead.
    bmp->imageHeader.heightActual = 20;
    draw_imageVerticallyCentered(bmp, &screen, 10, 100);
    expectOnlyRect(10, 90, 13, 93, 0xFFFFFFFFu);
}

TEST_F(DrawTest, CroppedImagePaintsWidthPlusOneByHeightPlusOne) {
    draw_fillScreen(0x0000FF);
    bitmap_create(&bmp, 40, 40, COLOR_MODE_ARGB32, 0, 0xFF000000);
    // A distinct pixel at (10, 20) of the bitmap lands on (100, 200).
    std::memcpy(bitmap_getPixel(bmp, 10, 20), "\xFF\xFF\xFF\xFF", 4);
    // The arguments 5 and 3 are the distance to the last column and row, so columns 100..105 and
    // rows 200..203 are painted. Black and white both differ from the blue background, which lets
    // the loop below test for any painted pixel.
    draw_croppedImage(bmp, 100, 200, 10, 20, 5, 3, 255);
    EXPECT_EQ(px(100, 200), 0xFFFFFFFFu);
    int painted = 0;
    for (int y = 190; y < 215; y++) {
        for (int x = 90; x < 115; x++) {
            const bool inside = x >= 100 && x <= 105 && y >= 200 && y <= 203;
            EXPECT_EQ(px(x, y) != 0xFF0000FFu, inside) << x << "," << y;
            painted += inside;
        }
    }
    EXPECT_EQ(painted, 6 * 4);
}

TEST_F(DrawTest, Mode5RecolouredAtEachDrawUnlessPrerendered) {
    bitmap_create(&bmp, 8, 2, COLOR_MODE_ALPHA8, 0, 0x00FF00);
    // This mode holds one coverage byte per pixel, so in a bitmap 8 wide the second row starts at
    // byte 8. Row 0 gets full coverage and row 1 gets 128, which turns green 255 into 128 = 0x80
    // over black.
    std::memset(bitmap_getPixelData(bmp), 255, 8);
    std::memset(bitmap_getPixelData(bmp) + 8, 128, 8);
    draw_fillScreen(0);
    draw_image(bmp, &screen, 0, 0, 255);
    EXPECT_EQ(px(0, 0), 0xFF00FF00u);
    EXPECT_EQ(px(7, 1), 0xFF008000u);
    EXPECT_EQ(px(8, 0), 0xFF000000u);
    // Without prerenderText the coloured surface is temporary: nothing stays attached to the
    // bitmap, and the next draw picks up the changed foreground colour.
    EXPECT_EQ(bmp->prerenderedSurface, nullptr);
    EXPECT_EQ(gfxSurface_liveCount(), 0);
    bmp->imageHeader.foregroundColor = 0xFF0000;
    draw_image(bmp, &screen, 0, 0, 255);
    EXPECT_EQ(px(0, 0), 0xFFFF0000u);

    // Kept after the first draw: a later colour change has no effect.
    bmp->imageHeader.prerenderText = 1;
    bmp->imageHeader.foregroundColor = 0x0000FF;
    draw_image(bmp, &screen, 0, 0, 255);
    EXPECT_EQ(px(0, 0), 0xFF0000FFu);
    ASSERT_NE(bmp->prerenderedSurface, nullptr);
    EXPECT_EQ(gfxSurface_liveCount(), 1);
    // The live count alone would miss a surface made and destroyed within one draw; an unchanged
    // creation count shows that the kept surface was reused.
    const uint32_t made = gfxSurface_createdCount();
    bmp->imageHeader.foregroundColor = 0xFFFFFF;
    draw_image(bmp, &screen, 0, 0, 255);
    EXPECT_EQ(px(0, 0), 0xFF0000FFu);
    EXPECT_EQ(gfxSurface_createdCount(), made);
}

TEST_F(DrawTest, UndrawableModesAreReportedOnce) {
    draw_fillScreen(0x123456);
    for (uint8_t mode : {COLOR_MODE_RGB24, COLOR_MODE_16BIT}) {
        bitmap_create(&bmp, 4, 4, mode, 0, 0);
        std::memset(bitmap_getPixelData(bmp), 0xFF, 32);
        draw_image(bmp, &screen, 0, 0, 255);
        EXPECT_EQ(px(1, 1), 0xFF123456u);
        EXPECT_TRUE(draw_someElementsNotDrawn());
        // Asking for the flag also clears it, so the second call returns false until another draw
        // fails.
        EXPECT_FALSE(draw_someElementsNotDrawn());
    }
}

TEST_F(DrawTest, MissingContextDrawsNothing) {
    draw_setCairo(nullptr);
    bitmap_create(&bmp, 4, 4, COLOR_MODE_ARGB32, 0, 0xFFFFFFFF);
    draw_fillScreen(0xFFFFFF);
    draw_image(bmp, &screen, 0, 0, 255);
    T_BITMAP* dump = nullptr;
    bitmap_create(&dump, 600, 4, COLOR_MODE_ARGB32, 0, 0);
    // An ARGB32 image is otherwise accepted for a dump, so the refusal here comes from the absent
    // context.
    EXPECT_FALSE(draw_screenDump(&dump->imageHeader, 128));
    draw_setCairo(cr);
    // Cairo clears a new ARGB32 surface to 0, so any fill that had reached the frame would show
    // here as a different value.
    EXPECT_EQ(px(0, 0), 0u);
}

TEST_F(DrawTest, ScreenDumpDarkensAndSetsAlpha) {
    draw_fillScreen(0x804020);
    draw_fillRectangle(599, 1023, 1, 1, 0xFFFFFF);
    T_BITMAP* dump = nullptr;
    bitmap_create(&dump, 600, 1024, COLOR_MODE_ARGB32, 0, 0);
    // Channels are scaled as value * 128 >> 8: 0x80, 0x40 and 0x20 become 0x40, 0x20 and 0x10, and
    // white becomes 0x7F. The white corner pixel shows that the copy reaches the last row and
    // column.
    ASSERT_TRUE(draw_screenDump(&dump->imageHeader, 128));
    uint32_t v;
    std::memcpy(&v, bitmap_getPixel(dump, 0, 0), 4);
    EXPECT_EQ(v, 0xFF402010u);
    std::memcpy(&v, bitmap_getPixel(dump, 599, 1023), 4);
    EXPECT_EQ(v, 0xFF7F7F7Fu);
    ASSERT_TRUE(draw_screenDump(&dump->imageHeader, 255));
    std::memcpy(&v, bitmap_getPixel(dump, 0, 0), 4);
    // Factor 255 is not the identity, because the division is by 256: 0x80 * 255 >> 8 = 127 =
    // 0x7F.
    EXPECT_EQ(v, 0xFF7F3F1Fu);
    // Drawn back, the copy covers the frame.
    draw_fillScreen(0);
    draw_image(dump, &screen, 0, 0, 255);
    EXPECT_EQ(px(300, 500), 0xFF7F3F1Fu);
}

TEST_F(DrawTest, ScreenDumpScalesEveryChannelValue) {
    cairo_surface_flush(frame);
    uint8_t* data = cairo_image_surface_get_data(frame);
    const int stride = cairo_image_surface_get_stride(frame);
    for (int y = 0; y < 1024; y++) {
        for (int x = 0; x < 600; x++) {
            uint8_t* p = data + y * stride + 4 * x;
            // With 600 columns, the three colour bytes each run through all 256 values in a row.
            // The fourth byte changes from row to row, which shows that the copy sets it to 255
            // rather than taking it over.
            p[0] = static_cast<uint8_t>(x + y);
            p[1] = static_cast<uint8_t>(x * 3 + 7);
            p[2] = static_cast<uint8_t>(255 - x - 2 * y);
            p[3] = static_cast<uint8_t>(y);
        }
    }
    // Cairo must be told that the pixels were changed directly, just as the flush above had to
    // precede the writing.
    cairo_surface_mark_dirty(frame);
    T_BITMAP* wide = nullptr;
    T_BITMAP* odd = nullptr;  // a width that is no multiple of 4
    bitmap_create(&wide, 600, 300, COLOR_MODE_ARGB32, 0, 0);
    bitmap_create(&odd, 13, 5, COLOR_MODE_ARGB32, 0, 0);
    for (int b : {0, 1, 127, 128, 200, 255}) {
        SCOPED_TRACE(b);
        for (T_BITMAP* dump : {wide, odd}) {
            ASSERT_TRUE(draw_screenDump(&dump->imageHeader, static_cast<uint8_t>(b)));
            int wrong = 0;
            for (int y = 0; y < dump->imageHeader.heightVisible; y++) {
                for (int x = 0; x < dump->imageHeader.widthVisible; x++) {
                    // Source and copy are compared at the same x and y, so a smaller image
                    // receives the frame's top left part unscaled. The frame is stepped with its
                    // own stride, not the dump's.
                    const uint8_t* s = data + y * stride + 4 * x;
                    const uint8_t* d = bitmap_getPixel(dump, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
                    wrong += d[0] != ((s[0] * b) >> 8) || d[1] != ((s[1] * b) >> 8) || d[2] != ((s[2] * b) >> 8) ||
                             d[3] != 255;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(DrawTest, ScreenDumpOfALargerImageStaysInTheFrame) {
    draw_fillScreen(0xFFFFFF);
    T_BITMAP* dump = nullptr;
    bitmap_create(&dump, 640, 1100, COLOR_MODE_ARGB32, 0, 0x11223344);
    // Only the overlap of 600 x 1024 is written; the 40 columns to the right and the 76 rows below
    // keep the fill value.
    ASSERT_TRUE(draw_screenDump(&dump->imageHeader, 128));
    uint32_t v;
    std::memcpy(&v, bitmap_getPixel(dump, 599, 1023), 4);
    EXPECT_EQ(v, 0xFF7F7F7Fu);
    std::memcpy(&v, bitmap_getPixel(dump, 600, 0), 4);  // beyond the frame: untouched
    EXPECT_EQ(v, 0x11223344u);
    std::memcpy(&v, bitmap_getPixel(dump, 0, 1024), 4);
    EXPECT_EQ(v, 0x11223344u);
    // Rows keep the image's own stride.
    std::memcpy(&v, bitmap_getPixel(dump, 0, 1), 4);
    EXPECT_EQ(v, 0xFF7F7F7Fu);
    // A narrower image and a mode that is no screen copy.
    T_BITMAP* small = nullptr;
    bitmap_create(&small, 10, 10, COLOR_MODE_ARGB32, 0, 0);
    EXPECT_TRUE(draw_screenDump(&small->imageHeader, 0));
    std::memcpy(&v, bitmap_getPixel(small, 9, 9), 4);
    EXPECT_EQ(v, 0xFF000000u);
    T_BITMAP* text = nullptr;
    bitmap_create(&text, 600, 4, COLOR_MODE_ALPHA8, 0, 0);
    EXPECT_FALSE(draw_screenDump(&text->imageHeader, 128));
    EXPECT_FALSE(draw_screenDump(nullptr, 128));
}

TEST(SinCos, TableAndQuadrants) {
    // The table holds sines in whole degrees, scaled by 10000 and rounded to nearest, so 30
    // degrees is 5000.
    for (int d = 0; d <= 90; d++) {
        EXPECT_EQ(sinLookup[d], std::lround(10000 * std::sin(d * M_PI / 180))) << d;
    }
    for (int16_t d = 0; d <= 360; d++) {
        int32_t s = 0, c = 0;
        draw_getSinAndCos(d, &s, &c);
        EXPECT_EQ(s, std::lround(10000 * std::sin(d * M_PI / 180))) << d;
        EXPECT_EQ(c, std::lround(10000 * std::cos(d * M_PI / 180))) << d;
    }
    int32_t s = 0, c = 0;
    draw_getSinAndCos(135, &s, &c);
    EXPECT_EQ(s, 7071);
    EXPECT_EQ(c, -7071);
    draw_getSinAndCos(270, &s, &c);
    EXPECT_EQ(s, -10000);
    EXPECT_EQ(c, 0);
    // Recognisable values show that angles above 360 leave both outputs untouched. They are not
    // wrapped either: 720 does not become 0.
    s = 11;
    c = 22;
    draw_getSinAndCos(361, &s, &c);
    EXPECT_EQ(s, 11);
    EXPECT_EQ(c, 22);
    draw_getSinAndCos(720, &s, &c);
    EXPECT_EQ(s, 11);
    EXPECT_EQ(c, 22);
}

}  // namespace
