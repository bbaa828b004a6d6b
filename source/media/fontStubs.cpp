// Weak stand-ins for the text renderer: a 3 x 5 face of hex digits, '?'
// and a few letters, scaled to the asked size, into a mode-5 bitmap. The
// font module's definitions replace them at link time.
#include "media/fontStubs.h"

#include "graphics/bitmap.h"

#include <cstring>

namespace {

// Rows of 3 bits, top first; unknown characters are blank.
struct Glyph {
    char c;
    // Bit 2 is the left column. In 'A' the top row 2 (binary 010) sets the middle dot, the next
    // row 5 (101) the two outer ones.
    uint8_t rows[5];
};
const Glyph glyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {7, 4, 4, 4, 7}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'?', {7, 1, 3, 0, 2}}, {'_', {0, 0, 0, 0, 7}}, {'.', {0, 0, 0, 0, 2}},
};

const uint8_t* glyphRows(char c)
{
    // Lower case shares the capitals' shapes. Null means no glyph, for which drawLine leaves a
    // blank cell.
    if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
    }
    for (const Glyph& g : glyphs) {
        if (g.c == c) {
            return g.rows;
        }
    }
    return nullptr;
}

// Draws text at row y0 of a mode-5 bitmap whose alpha rows are width bytes.
void drawLine(uint8_t* alpha, uint32_t width, uint32_t y0, const char* text, uint32_t scale)
{
    // Each character takes 4 x scale columns, 3 drawn and 1 as gap. Only set dots are written;
    // other pixels keep their value. Rows are not clipped, so the bitmap needs 5 x scale rows from
    // y0 on.
    uint32_t x = 0;
    for (const char* p = text; *p != 0; p++) {
        const uint8_t* rows = glyphRows(*p);
        if (rows != nullptr) {
            for (uint32_t r = 0; r < 5 * scale; r++) {
                for (uint32_t col = 0; col < 3 * scale; col++) {
                    // Dividing by scale repeats each dot: at scale 2, columns 0 and 1 read bit 2,
                    // columns 2 and 3 bit 1, columns 4 and 5 bit 0.
                    if ((rows[r / scale] >> (2 - col / scale)) & 1u) {
                        if (x + col < width) {
                            alpha[(y0 + r) * width + x + col] = 255;
                        }
                    }
                }
            }
        }
        x += 4 * scale;
    }
}

uint32_t lineWidth(const char* text, uint32_t scale)
{
    // Counts bytes, so a multi-byte UTF-8 character takes several cells, as in drawLine. Two
    // letters at scale 2 give 16; empty text gives 4, which avoids a bitmap of width zero.
    const uint32_t w = static_cast<uint32_t>(std::strlen(text)) * 4 * scale;
    return ((w == 0 ? 4 : w) + 3) & ~3u;
}

// Size 20 gives scale 3, so glyphs 15 rows high; sizes below 6 use scale 1.
uint32_t scaleFor(uint16_t size) { return size / 6 == 0 ? 1 : size / 6; }

} // namespace

__attribute__((weak)) bool font_renderString(T_BITMAP** ref, const char* utf8, uint32_t colour, uint16_t size)
{
    if (ref == nullptr || utf8 == nullptr) {
        return false;
    }
    const uint32_t scale = scaleFor(size);
    const uint32_t width = lineWidth(utf8, scale);
    bitmap_create(ref, static_cast<uint16_t>(width), size, COLOR_MODE_ALPHA8, 0, colour);
    if (*ref == nullptr) {
        return false;
    }
    drawLine(bitmapMemory_getPixelData(&(*ref)->imageHeader), width, 0, utf8, scale);
    return true;
}

__attribute__((weak)) bool font_addToRenderedString(T_BITMAP** ref, const char* utf8, uint16_t size,
                                                    T_FONT_ALIGNMENT)
{
    if (ref == nullptr || *ref == nullptr || utf8 == nullptr || (*ref)->imageHeader.colorMode != COLOR_MODE_ALPHA8) {
        return false;
    }
    // Refers into the caller's bitmap, so it is read only before the swap below.
    const T_IMAGE_HEADER& old = (*ref)->imageHeader;
    const uint32_t scale = scaleFor(size);
    const uint32_t oldWidth = old.widthVisible;
    const uint32_t oldHeight = old.heightVisible;
    const uint32_t add = lineWidth(utf8, scale);
    // The wider line sets the width: 16 old and 24 added give 24. The alignment is ignored and
    // both lines start at the left.
    const uint32_t width = add > oldWidth ? add : oldWidth;
    static T_BITMAP* grown;
    bitmap_create(&grown, static_cast<uint16_t>(width), static_cast<uint16_t>(oldHeight + size), COLOR_MODE_ALPHA8,
                  0, old.foregroundColor);
    // The caller's bitmap is still untouched here, so a failure keeps the text rendered so far.
    if (grown == nullptr) {
        return false;
    }
    uint8_t* dst = bitmapMemory_getPixelData(&grown->imageHeader);
    const uint8_t* src = bitmapMemory_getPixelData(&(*ref)->imageHeader);
    // Copied row by row because the row length may have grown.
    for (uint32_t y = 0; y < oldHeight; y++) {
        std::memcpy(dst + y * width, src + y * oldWidth, oldWidth);
    }
    drawLine(dst, width, oldHeight, utf8, scale);
    // The caller's reference receives the grown bitmap; the former one moves to grown and is
    // released.
    bitmapMemory_swapImages(ref, &grown);
    bitmapMemory_Release(&grown);
    return true;
}
