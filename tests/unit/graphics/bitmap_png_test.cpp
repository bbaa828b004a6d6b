// The loaders with the product's decoder, on PNG files written by cairo.
#include "graphics/bitmap.h"
#include "graphics/surfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Cairo hands over the encoded file in pieces, so the pieces are appended in order to the vector
// passed as closure.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A w x h ARGB32 picture: opaque colours, fully clear pixels and a half-covered row.
struct Picture {
    int w, h;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> png;

    Picture(int width, int height) : w(width), h(height), pixels(static_cast<size_t>(width) * height) {
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                // For x = 3, y = 2 the channels are 111, 22 and 1, giving 0xFF6F1601.
                uint32_t v = 0xFF000000u | static_cast<uint32_t>((x * 37) & 0xFF) << 16 |
                             static_cast<uint32_t>((y * 11) & 0xFF) << 8 | static_cast<uint32_t>((x ^ y) & 0xFF);
                // The clear test comes first, so x = 6, 13, 20 and so on stay clear in the
                // half-covered row too.
                if ((x + y) % 7 == 0) {
                    v = 0;
                } else if (y == 1) {
                    v = 0x80402000u;  // premultiplied, alpha 128
                }
                pixels[static_cast<size_t>(y) * w + x] = v;
            }
        }
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
        std::vector<uint8_t> data(static_cast<size_t>(stride) * h);
        for (int y = 0; y < h; y++) {
            // Rows are placed at cairo's stride, which need not equal 4 * w.
            std::memcpy(data.data() + static_cast<size_t>(y) * stride, &pixels[static_cast<size_t>(y) * w], 4u * w);
        }
        // The surface uses data's memory without copying it, so it is destroyed before the vector
        // goes out of scope.
        cairo_surface_t* s = cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_ARGB32, w, h, stride);
        cairo_surface_write_to_png_stream(s, append, &png);
        cairo_surface_destroy(s);
    }
};

uint32_t pixelOf(const T_BITMAP* b, int x, int y) {
    uint32_t v;
    std::memcpy(&v, bitmap_getPixel(b, static_cast<uint16_t>(x), static_cast<uint16_t>(y)), 4);
    return v;
}

// Returns the largest difference in one byte, so 0x80402000 against 0x80412000 gives 1.
int channelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

struct PngLoadTest : ::testing::Test {
    T_BITMAP* blocking = nullptr;
    T_BITMAP* stepwise = nullptr;
    void SetUp() override {
        bitmapMemory_InitMemory();
        // decodeState outlives a test, so a decode left unfinished by one must not be continued by
        // the next.
        decodeState = 0;
    }
    void TearDown() override {
        // The tests don't release their bitmaps; clearing the pool does, and only then must the
        // surface count be zero.
        bitmapMemory_ClearMemory();
        EXPECT_EQ(gfxSurface_liveCount(), 0);
    }
};

TEST_F(PngLoadTest, BlockingAndStepwiseGiveThePicture) {
    Picture picture(37, 23);
    ASSERT_GT(picture.png.size(), 8u);
    ASSERT_TRUE(bitmap_renderFromPngFile(&blocking, picture.png.data(), static_cast<uint32_t>(picture.png.size())));
    ASSERT_NE(blocking, nullptr);
    EXPECT_EQ(blocking->imageHeader.colorMode, COLOR_MODE_ARGB32);
    EXPECT_EQ(blocking->imageHeader.widthVisible, 37);
    EXPECT_EQ(blocking->imageHeader.heightVisible, 23);
    EXPECT_NE(blocking->prerenderedSurface, nullptr);
    // Mismatches are counted, so a bad picture gives one failure instead of up to 851.
    int off = 0;
    for (int y = 0; y < 23; y++) {
        for (int x = 0; x < 37; x++) {
            const uint32_t want = picture.pixels[static_cast<size_t>(y) * 37 + x];
            const uint32_t got = pixelOf(blocking, x, y);
            // Opaque and clear pixels survive exactly; half-covered ones within rounding.
            off += (want >> 24) == 128 ? channelDistance(got, want) > 1 : got != want;
        }
    }
    EXPECT_EQ(off, 0);

    // Starts at 1 to include the call that returns true; the assertion in the loop keeps a decode
    // that never finishes from hanging the test.
    int calls = 1;
    while (!bitmap_renderFromFileNonBlocking(&stepwise, picture.png.data(),
                                             static_cast<uint32_t>(picture.png.size()), 0)) {
        ASSERT_LT(++calls, 1000);
    }
    // At least two calls must have returned unfinished, which shows that the product's decoder
    // really works in steps.
    EXPECT_GT(calls, 2);
    EXPECT_EQ(decodeState, 0);
    // A true return means finished, not succeeded, so the bitmap itself has to be checked.
    ASSERT_NE(stepwise, nullptr);
    EXPECT_EQ(0, std::memcmp(bitmap_getPixelData(stepwise), bitmap_getPixelData(blocking), 4u * 37 * 23));
    uint16_t w = 0, h = 0;
    bitmap_getDecodedPngDimensions(&w, &h);
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 23);
}

TEST_F(PngLoadTest, TruncatedFileStoresNothing) {
    Picture picture(20, 20);
    // Gives the reference something to lose: half a file still starts with a valid signature, so
    // the failure comes during decoding. Pointer and pixel are both checked, since the old block
    // could also be overwritten in place.
    bitmap_create(&blocking, 2, 2, COLOR_MODE_ARGB32, 0, 0xFF112233);
    T_BITMAP* before = blocking;
    EXPECT_FALSE(bitmap_renderFromPngFile(&blocking, picture.png.data(),
                                          static_cast<uint32_t>(picture.png.size() / 2)));
    EXPECT_EQ(blocking, before);
    EXPECT_EQ(pixelOf(blocking, 1, 1), 0xFF112233u);
}

}  // namespace
