// Text rendering into mode-5 bitmaps: line layout with kerning, several
// lines stacked into one bitmap, and the text cursor.
#include "font/font.h"

#include "font/builtInFonts.h"
#include "font/utf8.h"
#include "graphics/bitmap.h"
#include "graphics/surfaces.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>

namespace {

// Renders UTF-8 text into alpha bitmaps, one line at a time, and stacks further lines below an
// existing bitmap. A line is decoded into glyph tables, measured, given a bitmap cropped to its
// glyphs and then drawn. Appending renders the new line separately, creates a larger bitmap,
// copies both into it and swaps it into the caller's reference. The work tables, work bitmaps and
// cursor are shared by all calls, so rendering is not reentrant. A cursor must be requested before
// the text is rendered and read back afterwards.
constexpr int LINE_BREAK = '^';

enum LineResult : uint8_t {
    LINE_RENDERED,
    LINE_EMPTY,   // nothing to draw: no character, or only spaces and empty glyphs
    LINE_FAILED,  // no size at all, or the pool is exhausted
};

int representativeChar = FONT_REPRESENTATIVE_CHAR;

// Work tables of the line being laid out; a null glyph is a space.
const T_CHAR_DATA* lineGlyphs[FONT_MAX_LINE_CHARS];
uint8_t lineBitDepths[FONT_MAX_LINE_CHARS];
int16_t lineOffsets[FONT_MAX_LINE_CHARS];  // spacing after each entry

// The text cursor.
int32_t cursorAtByte = -1;
// Index of the entry in front of which the cursor stands, valid only while a line is laid out; -1
// means the cursor is not in this line.
int cursorAtChar = -1;
uint16_t cursorX = 0;
uint16_t cursorY = 0;
uint16_t cursorHeight = 0;
// Placed in the text being built, and placed in the line just laid out.
bool cursorPlaced = false;
bool cursorInLine = false;

// The line being appended and the combined bitmap (afterwards: the old one).
T_BITMAP* lineWork = nullptr;
T_BITMAP* combinedWork = nullptr;

// Line height with equal margins above and below the representative glyph: an offset of 4 and a
// height of 14 give 2 * 4 + 14 = 22. Without that glyph, top + bottom applies the same rule to the
// line's own extent, 4 + 18 = 22.
int lineHeightOfSelectedSize(int top, int bottom)
{
    const T_CHAR_DATA* rep = chr_findChar(representativeChar, nullptr);
    if (rep == nullptr) {
        return top + bottom;
    }
    return 2 * rep->vertOffset + rep->height;
}

uint16_t clampToU16(int v)
{
    return static_cast<uint16_t>(v < 0 ? 0 : (v > UINT16_MAX ? UINT16_MAX : v));
}

// ORs a glyph into the alpha rows at (x, y), clipped to the bitmap.
void orGlyph(uint8_t* alpha, int stride, int height, const T_CHAR_DATA* glyph, int x, int y)
{
    const uint8_t* coverage = chr_getCoverage(glyph);
    // Columns left of the bitmap are skipped: at x = -2 drawing starts with the glyph's third
    // column.
    int firstColumn = x < 0 ? -x : 0;
    int lastColumn = glyph->width;
    if (x + lastColumn > stride) {
        lastColumn = stride - x;
    }
    for (int row = 0; row < glyph->height; row++) {
        const int line = y + row;
        if (line < 0 || line >= height) {
            continue;
        }
        uint8_t* dst = alpha + static_cast<size_t>(line) * stride + x;
        const uint8_t* src = coverage + row * glyph->width;
        for (int c = firstColumn; c < lastColumn; c++) {
            // OR instead of assignment, so that where kerning makes two glyph boxes overlap, the
            // empty pixels of one do not erase the other.
            dst[c] |= src[c];
        }
    }
}

// Lays out and renders the line at text (up to '^', LF, CR, NUL, an invalid
// sequence or 100 characters) in the selected size.
LineResult layOutLine(T_BITMAP** ref, const char* text, uint32_t colour, T_FONT_ALIGNMENT alignment)
{
    const int fontSize = chr_getFontSize();
    if (fontSize == 0) {
        return LINE_FAILED;
    }
    const int length = static_cast<int>(std::strlen(text));
    utf8_decodeInit(reinterpret_cast<const uint8_t*>(text), length);

    // 1. Characters and the cursor.
    int count = 0;
    const int provisionalHeight = lineHeightOfSelectedSize(0, 0);
    cursorInLine = false;
    while (true) {
        int position = 0;
        const int cp = utf8_decodeNext(&position);
        // Tested before the end-of-line check, so a cursor standing behind the last character is
        // placed too. The byte position is then cleared, which prevents a later line from placing
        // the cursor again.
        if (cursorAtByte >= 0 && position >= cursorAtByte) {
            cursorAtChar = count;
            cursorAtByte = -1;
            cursorX = 0;
            cursorY = cursorHeight = clampToU16(provisionalHeight);
            cursorInLine = true;
            cursorPlaced = true;
        }
        // The terminating character gets no entry, and the count limit keeps the writes below
        // inside the work tables.
        if (cp <= 0 || cp == LINE_BREAK || cp == '\n' || cp == '\r' || count == FONT_MAX_LINE_CHARS) {
            break;
        }
        if (cp == ' ') {
            lineGlyphs[count] = nullptr;
            lineBitDepths[count] = 8;
        } else {
            uint8_t bitDepth = 8;
            const T_CHAR_DATA* glyph = chr_getChar(cp, &bitDepth);
            if (glyph == nullptr) {
                continue;  // not even a '?' in this size
            }
            lineGlyphs[count] = glyph;
            lineBitDepths[count] = bitDepth;
        }
        count++;
    }

    // 2. Vertical extent.
    int top = INT32_MAX;
    int bottom = INT32_MIN;
    // Only glyphs count towards the extent. A line of spaces leaves the start values in place and
    // is reported as empty further down.
    for (int i = 0; i < count; i++) {
        if (lineGlyphs[i] != nullptr) {
            const int vo = lineGlyphs[i]->vertOffset;
            top = vo < top ? vo : top;
            bottom = vo + lineGlyphs[i]->height > bottom ? vo + lineGlyphs[i]->height : bottom;
        }
    }

    // 3. Horizontal layout.
    const int spaceWidth = chr_getSpaceWidth();
    // A space is normally counted as spacing behind the entry before it. A leading space has no
    // such entry, so its width is added here.
    int textWidth = (count > 0 && lineGlyphs[0] == nullptr) ? spaceWidth : 0;
    for (int i = 0; i < count; i++) {
        int spacing = 0;
        if (i + 1 < count) {
            if (lineGlyphs[i + 1] == nullptr) {
                spacing = spaceWidth;
            } else if (lineGlyphs[i] != nullptr) {
                // Kerning applies only between two glyphs. With widths A = 10, space = 6 and B =
                // 9, the text "A B" measures 10 + 6 + 0 + 9 = 25.
                spacing = kerning_getSpacing(lineGlyphs[i], lineGlyphs[i + 1], fontSize);
            }
        }
        lineOffsets[i] = static_cast<int16_t>(spacing);
        textWidth += spacing + (lineGlyphs[i] != nullptr ? lineGlyphs[i]->width : 0);
    }
    if (top == INT32_MAX || bottom <= top || textWidth <= 0) {
        // Reset on each early exit, since step 5 of a later line would otherwise take the old
        // index for its own cursor.
        cursorAtChar = -1;
        return LINE_EMPTY;
    }
    const int height = bottom - top;
    // Cairo rounds the row length of this format up, for example from 25 to 28 bytes. The bitmap
    // is created with the rounded width, so its rows follow each other without a gap.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, textWidth);
    if (stride <= 0 || stride > UINT16_MAX) {
        cursorAtChar = -1;
        return LINE_FAILED;
    }

    // 4. The bitmap.
    bitmap_create(ref, static_cast<uint16_t>(stride), static_cast<uint16_t>(height), COLOR_MODE_ALPHA8, 0, colour);
    if (*ref == nullptr) {
        cursorAtChar = -1;
        return LINE_FAILED;
    }
    T_IMAGE_HEADER* image = &(*ref)->imageHeader;
    // The blank rows above the highest glyph are not stored. yOffset keeps their number and
    // heightActual the full line height, so the text can still be positioned as a complete line.
    image->yOffset = static_cast<uint16_t>(top);
    image->heightActual = clampToU16(lineHeightOfSelectedSize(top, bottom));
    image->prerenderText = 0;
    uint8_t* alpha = bitmapMemory_getPixelData(image);

    // 5. The glyphs.
    int x = 0;
    if (alignment == FONT_CENTER) {
        // Only the rounding columns are distributed here: 28 bytes for 25 columns shift centred
        // text by 1 and right-aligned text by 3.
        x = (stride - textWidth) / 2;
    } else if (alignment == FONT_RIGHT) {
        x = stride - textWidth;
    }
    for (int i = 0; i < count; i++) {
        const T_CHAR_DATA* glyph = lineGlyphs[i];
        if (glyph != nullptr) {
            // A glyph of another depth is not drawn but still takes up its width.
            if (lineBitDepths[i] == 8) {
                orGlyph(alpha, stride, height, glyph, x, glyph->vertOffset - top);
            }
            x += glyph->width;
        }
        // Each entry before the cursor overwrites the last value, so the cursor ends at the right
        // edge of the entry before it, ahead of the spacing. At index 0 it keeps the 0 set in step
        // 1.
        if (i < cursorAtChar) {
            cursorX = clampToU16(x);
        }
        x += lineOffsets[i];
    }
    cursorAtChar = -1;
    return LINE_RENDERED;
}

// Selects the size (or shows that it is missing) and renders one line.
LineResult renderLine(T_BITMAP** ref, const char* text, uint32_t colour, uint16_t size, T_FONT_ALIGNMENT alignment)
{
    if (chr_selectSize(size)) {
        return layOutLine(ref, text, colour, alignment);
    }
    char missing[8];
    // A missing size is made visible in the text's place, drawn in the size still selected. Only
    // the last two digits appear, so both 36 and 136 show "S36?". If no size was ever selected,
    // the layout fails.
    std::snprintf(missing, sizeof missing, "S%d%d?", (size / 10) % 10, size % 10);
    return layOutLine(ref, missing, colour, alignment);
}

int alignmentShift(T_FONT_ALIGNMENT alignment, int difference)
{
    if (alignment == FONT_CENTER) {
        return difference / 2;
    }
    if (alignment == FONT_RIGHT) {
        return difference;
    }
    return 0;
}

// The source rows are widthVisible bytes apart. The caller must have sized the destination for the
// shifted rows, as nothing is clipped here.
void copyRows(uint8_t* dst, int dstStride, int dstRow, int shift, const T_IMAGE_HEADER* image)
{
    const uint8_t* src = bitmapMemory_getPixelData(image);
    for (int row = 0; row < image->heightVisible; row++) {
        std::memcpy(dst + static_cast<size_t>(dstRow + row) * dstStride + shift,
                    src + static_cast<size_t>(row) * image->widthVisible, image->widthVisible);
    }
}

LineResult appendLine(T_BITMAP** ref, const char* text, uint16_t size, T_FONT_ALIGNMENT alignment)
{
    if (ref == nullptr || *ref == nullptr || text == nullptr || (*ref)->imageHeader.colorMode != COLOR_MODE_ALPHA8) {
        return LINE_FAILED;
    }
    const T_IMAGE_HEADER* existing = &(*ref)->imageHeader;
    // Saved first, because rendering the new line may set cursorPlaced itself, and the two cases
    // are moved differently below.
    const bool cursorPlacedBefore = cursorPlaced;
    const LineResult result = renderLine(&lineWork, text, existing->foregroundColor, size, alignment);
    // An empty line leaves the caller's bitmap as it is and adds no height.
    if (result != LINE_RENDERED) {
        return result;
    }
    const T_IMAGE_HEADER* line = &lineWork->imageHeader;
    const T_CHAR_DATA* rep = chr_findChar(representativeChar, nullptr);
    // The new line starts below the existing rows, separated by the representative glyph's offset.
    // With 14 rows, an offset of 4 and a new line of 14 rows, newTop is 18 and the height 32; a
    // yOffset of 4 makes heightActual 40.
    const int newTop = existing->heightVisible + (rep != nullptr ? rep->vertOffset : 0);
    const int width = existing->widthVisible > line->widthVisible ? existing->widthVisible : line->widthVisible;
    const int height = newTop + line->heightVisible;
    const int heightActual = height + 2 * existing->yOffset;
    // Checked as int before the values are narrowed to 16 bits. The finished line is released on
    // this path so that it does not keep occupying the pool.
    if (height > UINT16_MAX || heightActual > UINT16_MAX) {
        bitmapMemory_Release(&lineWork);
        return LINE_FAILED;
    }
    bitmap_create(&combinedWork, static_cast<uint16_t>(width), static_cast<uint16_t>(height), COLOR_MODE_ALPHA8, 0,
                  existing->foregroundColor);
    if (combinedWork == nullptr) {
        bitmapMemory_Release(&lineWork);
        return LINE_FAILED;
    }
    T_IMAGE_HEADER* combined = &combinedWork->imageHeader;
    combined->yOffset = existing->yOffset;
    combined->heightActual = static_cast<uint16_t>(heightActual);
    combined->prerenderText = 0;
    uint8_t* alpha = bitmapMemory_getPixelData(combined);
    // The narrower image is moved inside the common width: a difference of 20 shifts it by 10 when
    // centred, by 20 when right-aligned.
    const int existingShift = alignmentShift(alignment, width - existing->widthVisible);
    const int lineShift = alignmentShift(alignment, width - line->widthVisible);
    copyRows(alpha, width, 0, existingShift, existing);
    copyRows(alpha, width, newTop, lineShift, line);
    // A cursor in the new line moves with it in both directions. One in an earlier line moves only
    // sideways, since the existing rows stay at the top.
    if (cursorInLine) {
        cursorX = clampToU16(cursorX + lineShift);
        cursorY = clampToU16(cursorY + newTop);
    } else if (cursorPlacedBefore) {
        cursorX = clampToU16(cursorX + existingShift);
    }
    cursorInLine = false;
    bitmapMemory_swapImages(ref, &combinedWork);
    bitmapMemory_Release(&lineWork);
    return LINE_RENDERED;
}

// A new text: a cursor placed in an earlier one no longer moves.
void startText()
{
    cursorPlaced = false;
    cursorInLine = false;
}

} // namespace

void font_loadBuiltInFonts()
{
    // Both calls append, so repeating this without chr_init registers the same tables again and
    // uses up places in the slots.
    chr_addSet("internal18", 18, BUILTIN_FONT_FIRST, BUILTIN_FONT_LAST, font18_offsets, font18_chars, 8);
    chr_addSet("internal24", 24, BUILTIN_FONT_FIRST, BUILTIN_FONT_LAST, font24_offsets, font24_chars, 8);
    representativeChar = FONT_REPRESENTATIVE_CHAR;
}

bool font_renderString(T_BITMAP** ref, const char* utf8, uint32_t colour, uint16_t size)
{
    if (ref == nullptr || utf8 == nullptr) {
        return false;
    }
    startText();
    const LineResult result = renderLine(ref, utf8, colour, size, FONT_LEFT);
    // Text without visible glyphs counts as a failure too, and the caller's bitmap is released.
    // The layout ends at the first '^', so only one line is drawn here.
    if (result != LINE_RENDERED) {
        bitmapMemory_Release(ref);
        return false;
    }
    return true;
}

bool font_renderMultiLineString(T_BITMAP** ref, const char* utf8, uint32_t colour, uint16_t size,
                                T_FONT_ALIGNMENT alignment)
{
    if (ref == nullptr || utf8 == nullptr) {
        return false;
    }
    startText();
    const char* line = utf8;
    // One leading break is skipped, and the cursor position is reduced by that byte. Without this
    // the first line would be empty and the whole text would fail, as still happens with "^^A".
    if (*line == LINE_BREAK) {
        line++;
        if (cursorAtByte > 0) {
            cursorAtByte--;
        }
    }
    if (renderLine(ref, line, colour, size, alignment) != LINE_RENDERED) {
        bitmapMemory_Release(ref);
        return false;
    }
    bool all = true;
    // A bytewise search is enough, because bytes of multi-byte UTF-8 sequences are all 0x80 or
    // higher and cannot equal '^'.
    for (const char* brk = std::strchr(line, LINE_BREAK); brk != nullptr; brk = std::strchr(line, LINE_BREAK)) {
        if (cursorAtByte >= 0) {
            // Makes a cursor that is still waiting relative to the next line. In "AB^CD" byte 4
            // becomes 4 - 2 - 1 = 1, in front of D. A negative result means that the cursor lay in
            // text behind an early line end such as LF; it then goes to the start of the next
            // line.
            const int32_t reduced = cursorAtByte - static_cast<int32_t>(brk - line) - 1;
            cursorAtByte = reduced < 0 ? 0 : reduced;
        }
        line = brk + 1;
        // A line that fails is left out and the following ones are still tried; the return value
        // then reports the loss. Empty lines do not count as failures.
        if (appendLine(ref, line, size, alignment) == LINE_FAILED) {
            all = false;
        }
    }
    return all;
}

bool font_addToRenderedString(T_BITMAP** ref, const char* utf8, uint16_t size, T_FONT_ALIGNMENT alignment)
{
    return appendLine(ref, utf8, size, alignment) != LINE_FAILED;
}

T_IMAGE_HEADER* font_changeRenderedStringColor(T_BITMAP* bitmap, uint32_t colour)
{
    if (bitmap == nullptr) {
        return nullptr;
    }
    if (bitmap->imageHeader.foregroundColor != colour && bitmap->prerenderedSurface != nullptr) {
        // A kept coloured surface would show the old colour.
        gfxSurface_destroy(bitmap->prerenderedSurface);
        bitmap->prerenderedSurface = nullptr;
    }
    // The bitmap stores coverage only, so a new colour needs no new rendering of the text.
    bitmap->imageHeader.foregroundColor = colour;
    return &bitmap->imageHeader;
}

void font_setCursorBytePosition(uint16_t byteIndex)
{
    // Takes effect in the next text rendered and is used up when a line reaches this byte. The
    // coordinates read as 0 until then.
    cursorAtByte = byteIndex;
    cursorAtChar = -1;
    cursorX = cursorY = cursorHeight = 0;
    cursorPlaced = false;
    cursorInLine = false;
}

void font_getCursorCoordinates(uint16_t* x, uint16_t* y, uint16_t* height)
{
    if (x != nullptr) {
        *x = cursorX;
    }
    if (y != nullptr) {
        *y = cursorY;
    }
    if (height != nullptr) {
        *height = cursorHeight;
    }
}
