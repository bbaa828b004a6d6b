// Drawing primitives over cairo: rectangle fills, bitmaps, the screen dump.
#include "graphics/draw.h"

#include "graphics/surfaces.h"

#include <algorithm>
#include <cstring>

// Draws into one shared cairo context that draw_setCairo installs; while it is null, nothing is
// drawn. Rectangles are filled directly. The bitmap calls end in draw_image, which picks or builds
// a cairo surface, paints it through a clipping rectangle and records modes it cannot draw in
// errorTookPlace, for draw_someElementsNotDrawn to collect. In the other direction, the screen
// dump reads a frame's pixels and stores a darkened copy in an image.
uint8_t errorTookPlace = 0;

const uint16_t sinLookup[91] = {
    0,    175,  349,  523,  698,  872,  1045, 1219, 1392, 1564,  //
    1736, 1908, 2079, 2250, 2419, 2588, 2756, 2924, 3090, 3256,  //
    3420, 3584, 3746, 3907, 4067, 4226, 4384, 4540, 4695, 4848,  //
    5000, 5150, 5299, 5446, 5592, 5736, 5878, 6018, 6157, 6293,  //
    6428, 6561, 6691, 6820, 6947, 7071, 7193, 7314, 7431, 7547,  //
    7660, 7771, 7880, 7986, 8090, 8192, 8290, 8387, 8480, 8572,  //
    8660, 8746, 8829, 8910, 8988, 9063, 9135, 9205, 9272, 9336,  //
    9397, 9455, 9511, 9563, 9613, 9659, 9703, 9744, 9781, 9816,  //
    9848, 9877, 9903, 9925, 9945, 9962, 9976, 9986, 9994, 9998,  //
    10000,
};

namespace {

// Borrowed: no reference is taken or dropped here, so whoever sets the context must keep it alive
// until it is replaced.
cairo_t* cairo = nullptr;

const T_CLIPPING fullScreen = {0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};

// The top byte is ignored: 0x80FF0000 gives the same opaque red as 0x00FF0000.
void setSourceColor(cairo_t* cr, uint32_t color) {
    cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
}

// The coloured surface of a mode-5 bitmap: its foreground colour masked
// through its alpha bytes. Null if a cairo object cannot be made.
cairo_surface_t* colourAlphaBitmap(T_BITMAP* bitmap) {
    T_IMAGE_HEADER* image = &bitmap->imageHeader;
    const int w = image->widthVisible;
    const int h = image->heightVisible;
    cairo_surface_t* mask = gfxSurface_createForData(bitmapMemory_getPixelData(image), CAIRO_FORMAT_A8, w, h);
    if (mask == nullptr) {
        return nullptr;
    }
    cairo_surface_t* coloured = gfxSurface_createSimilarImage(mask, CAIRO_FORMAT_ARGB32, w, h);
    if (coloured != nullptr) {
        cairo_t* cr = cairo_create(coloured);
        if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
            setSourceColor(cr, image->foregroundColor);
            cairo_mask_surface(cr, mask, 0, 0);
            cairo_destroy(cr);
            cairo_surface_flush(coloured);
        } else {
            // cairo_create returns a context object even when it fails, so it is destroyed on this
            // path too.
            cairo_destroy(cr);
            gfxSurface_destroy(coloured);
            coloured = nullptr;
        }
    }
    gfxSurface_destroy(mask);
    return coloured;
}

// Four pixels (16 bytes) at a time through the compiler's vector extension
// (SSE2 or NEON): the bytes widened to 16 bits, multiplied, narrowed again.
typedef uint8_t T_BYTES16 __attribute__((vector_size(16)));
typedef uint16_t T_WORDS16 __attribute__((vector_size(32)));

// Each of blue, green and red becomes (c * b) >> 8; alpha 255.
inline uint32_t darkenPixel(uint32_t p, uint32_t b) {
    // Red and blue share one multiplication: with b at most 255 the blue product is at most 65025,
    // which stays below bit 16 and cannot carry into red. A channel of 200 with b = 128 gives
    // 25600 >> 8 = 100; 255 with b = 255 gives 254, so even full brightness darkens slightly.
    const uint32_t rb = ((p & 0x00FF00FFu) * b >> 8) & 0x00FF00FFu;
    const uint32_t g = ((p & 0x0000FF00u) * b >> 8) & 0x0000FF00u;
    return 0xFF000000u | rb | g;
}

// Source alpha is discarded and replaced by 255, so an RGB24 frame, whose top byte is undefined,
// works as well as ARGB32.
void darkenRow(const uint8_t* src, uint8_t* dst, int pixels, uint32_t b) {
    const T_BYTES16 alpha = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    const uint16_t factor = static_cast<uint16_t>(b);
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        T_BYTES16 p;
        std::memcpy(&p, src + 4 * i, sizeof p);
        const T_WORDS16 wide = __builtin_convertvector(p, T_WORDS16) * factor >> 8;
        const T_BYTES16 out = __builtin_convertvector(wide, T_BYTES16) | alpha;
        std::memcpy(dst + 4 * i, &out, sizeof out);
    }
    // The up to three pixels left over use the same formula, so they match the vector part. Of 10
    // pixels, 8 go through the loop above and 2 through this one.
    for (; i < pixels; i++) {
        uint32_t p;
        std::memcpy(&p, src + 4 * i, 4);
        const uint32_t out = darkenPixel(p, b);
        std::memcpy(dst + 4 * i, &out, 4);
    }
}

}  // namespace

void draw_setCairo(cairo_t* context) { cairo = context; }

cairo_t* draw_getCairo() { return cairo; }

void draw_fillRectangle(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint32_t color) {
    if (cairo == nullptr) {
        return;
    }
    setSourceColor(cairo, color);
    cairo_rectangle(cairo, x, y, width, height);
    cairo_fill(cairo);
}

void draw_fillScreen(uint32_t color) { draw_fillRectangle(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, color); }

void draw_rectangleWithinClipping(int16_t x, int16_t y, uint16_t width, uint16_t height,
                                  const T_CLIPPING* clipping, uint32_t color) {
    if (cairo == nullptr || clipping == nullptr) {
        return;
    }
    int left = x;
    int top = y;
    int right = x + width - 1;
    int bottom = y + height - 1;
    // The edges are inclusive but the comparisons strict, so touching just the border column or
    // row is not enough. With a clipping of 0..599, x = 599 draws nothing, while x = 598 with
    // width 10 is cut to columns 598 and 599.
    if (!(left < clipping->clipRight && right > clipping->clipLeft && top < clipping->clipBottom &&
          bottom > clipping->clipTop)) {
        return;
    }
    left = std::max(left, static_cast<int>(clipping->clipLeft));
    right = std::min(right, static_cast<int>(clipping->clipRight));
    top = std::max(top, static_cast<int>(clipping->clipTop));
    bottom = std::min(bottom, static_cast<int>(clipping->clipBottom));
    setSourceColor(cairo, color);
    cairo_rectangle(cairo, left, top, right - left + 1, bottom - top + 1);
    cairo_fill(cairo);
}

void draw_image(T_BITMAP* bitmap, const T_CLIPPING* clipping, int16_t x, int16_t y, uint8_t alpha) {
    if (bitmap == nullptr || cairo == nullptr) {
        return;
    }
    if (clipping == nullptr) {
        clipping = &fullScreen;
    }
    T_IMAGE_HEADER* image = &bitmap->imageHeader;
    const int px = x + image->xOffset;
    const int py = y + image->yOffset;
    const double opacity = alpha / 255.0;

    cairo_surface_t* source = bitmap->prerenderedSurface;
    bool temporary = false;
    // An existing surface is used whatever the colour mode; the mode matters only when one has to
    // be made.
    if (source == nullptr) {
        switch (image->colorMode) {
        case COLOR_MODE_ARGB32:
            source = gfxSurface_createForData(bitmapMemory_getPixelData(image), CAIRO_FORMAT_ARGB32,
                                              image->widthVisible, image->heightVisible);
            temporary = true;
            break;
        case COLOR_MODE_ALPHA8:
            source = colourAlphaBitmap(bitmap);
            // Once stored, the surface belongs to the bitmap and is destroyed with its block.
            // Later draws reuse it, so a changed foreground colour or alpha byte does not show
            // while it is kept.
            if (source != nullptr && image->prerenderText != 0) {
                bitmap->prerenderedSurface = source;
            } else {
                temporary = true;
            }
            break;
        default:
            errorTookPlace = 1;
            return;
        }
        if (source == nullptr) {
            return;
        }
    }

    // cairo_clip can only shrink the current clip, so without save and restore every later drawing
    // would stay confined to this rectangle.
    cairo_save(cairo);
    cairo_rectangle(cairo, clipping->clipLeft, clipping->clipTop, clipping->clipRight - clipping->clipLeft + 1,
                    clipping->clipBottom - clipping->clipTop + 1);
    cairo_clip(cairo);
    cairo_set_source_surface(cairo, source, px, py);
    cairo_paint_with_alpha(cairo, opacity);
    cairo_restore(cairo);

    if (temporary) {
        gfxSurface_destroy(source);
    }
}

void draw_imageVerticallyCentered(T_BITMAP* bitmap, const T_CLIPPING* clipping, int16_t x, int16_t yCentre) {
    if (bitmap == nullptr) {
        return;
    }
    // Centres by heightActual, rounding half the height down: 101 rows around yCentre 300 start at
    // 300 - 50 = 250, before draw_image adds yOffset.
    draw_image(bitmap, clipping, x, static_cast<int16_t>(yCentre - bitmap->imageHeader.heightActual / 2), 255);
}

void draw_croppedImage(T_BITMAP* bitmap, int16_t x, int16_t y, uint16_t sourceX, uint16_t sourceY, uint16_t width,
                       uint16_t height, uint8_t alpha) {
    const T_CLIPPING clipping = {x, y, static_cast<int16_t>(x + width), static_cast<int16_t>(y + height)};
    // Shifts the whole image so that the source corner lands on (x, y). With x = 100, sourceX = 30
    // and no xOffset, the image starts at 70 and its column 30 falls on 100.
    draw_image(bitmap, &clipping, static_cast<int16_t>(x - sourceX), static_cast<int16_t>(y - sourceY), alpha);
}

bool draw_screenDumpFrom(cairo_surface_t* frame, T_IMAGE_HEADER* image, uint8_t brightness) {
    if (frame == nullptr || image == nullptr || image->colorMode != COLOR_MODE_ARGB32 ||
        cairo_surface_get_type(frame) != CAIRO_SURFACE_TYPE_IMAGE) {
        return false;
    }
    const cairo_format_t format = cairo_image_surface_get_format(frame);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        return false;
    }
    // Pending cairo drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(frame);
    const uint8_t* src = cairo_image_surface_get_data(frame);
    if (src == nullptr) {
        return false;
    }
    const int frameStride = cairo_image_surface_get_stride(frame);
    const int imageStride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image->widthVisible);
    // Only the area common to both is copied; image pixels beyond the frame keep their old values.
    const int columns = std::min<int>(image->widthVisible, cairo_image_surface_get_width(frame));
    const int rows = std::min<int>(image->heightVisible, cairo_image_surface_get_height(frame));
    uint8_t* dst = bitmapMemory_getPixelData(image);
    for (int row = 0; row < rows; row++) {
        darkenRow(src + static_cast<ptrdiff_t>(row) * frameStride, dst + static_cast<ptrdiff_t>(row) * imageStride,
                  columns, brightness);
    }
    // A bitmap of the pool whose surface wraps these pixels must see the change.
    const auto* bytes = reinterpret_cast<const uint8_t*>(image);
    // An image may also live outside the pool, where no block header precedes it, so the address
    // is checked before stepping back to the block.
    if (bytes >= bitmapMemory + BITMAP_BLOCK_HEADER_SIZE && bytes < bitmapMemory + BITMAP_MEMORY_SIZE) {
        const auto* block = reinterpret_cast<const T_BITMAP*>(bytes - BITMAP_BLOCK_HEADER_SIZE);
        if ((reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(bitmapMemory)) % BITMAP_BLOCK_ALIGN ==
                0 &&
            block->prerenderedSurface != nullptr) {
            cairo_surface_mark_dirty(block->prerenderedSurface);
        }
    }
    return true;
}

bool draw_screenDump(T_IMAGE_HEADER* image, uint8_t brightness) {
    if (cairo == nullptr) {
        return false;
    }
    return draw_screenDumpFrom(cairo_get_target(cairo), image, brightness);
}

void draw_getSinAndCos(int16_t degrees, int32_t* sine, int32_t* cosine) {
    if (sine == nullptr || cosine == nullptr || degrees < 0 || degrees > 360) {
        return;
    }
    // Folds each quadrant onto the 0..90 table, with cosine read as the sine of the complement.
    // For 120 degrees, sine is entry 60 = 8660 and cosine is minus entry 30 = -5000.
    const int d = degrees;
    if (d <= 90) {
        *sine = sinLookup[d];
        *cosine = sinLookup[90 - d];
    } else if (d <= 180) {
        *sine = sinLookup[180 - d];
        *cosine = -sinLookup[d - 90];
    } else if (d <= 270) {
        *sine = -sinLookup[d - 180];
        *cosine = -sinLookup[270 - d];
    } else {
        *sine = -sinLookup[360 - d];
        *cosine = sinLookup[d - 270];
    }
}

bool draw_someElementsNotDrawn() {
    const bool result = errorTookPlace != 0;
    errorTookPlace = 0;
    return result;
}
