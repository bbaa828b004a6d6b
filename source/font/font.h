#pragma once
// Text rendering: a UTF-8 text becomes a mode-5 (alpha) bitmap in the pool,
// coloured when it is drawn. '^' separates lines.
#include "font/chr.h"
#include "font/kerning.h"

#include <cstdint>

struct T_BITMAP;
struct T_IMAGE_HEADER;

enum T_FONT_ALIGNMENT : uint8_t {
    FONT_LEFT = 0,
    FONT_CENTER = 1,
    FONT_RIGHT = 2,
};

// Characters laid out per line; the rest of a longer line is dropped.
constexpr int FONT_MAX_LINE_CHARS = 100;
// The character whose metrics give the line height of a size.
constexpr int FONT_REPRESENTATIVE_CHAR = '!';

// Registers "internal18" and "internal24" (U+0021..U+017D) and takes '!' as
// the representative character.
void font_loadBuiltInFonts();

// One line, left aligned, into *ref (replacing what it held). A size
// without glyphs renders "S", its two digits and "?" in the size selected
// last. False when nothing could be made (an empty line, a line of spaces,
// no registered size, a full pool); *ref is then null.
bool font_renderString(T_BITMAP** ref, const char* utf8, uint32_t colour, uint16_t size);
// Lines separated by '^' (a leading '^' is skipped) into one bitmap.
bool font_renderMultiLineString(T_BITMAP** ref, const char* utf8, uint32_t colour, uint16_t size,
                                T_FONT_ALIGNMENT alignment);
// Appends one line below the rendered text *ref holds, in its colour. False
// when *ref holds no rendered text or the line cannot be made; an empty
// line leaves the text as it is and succeeds.
bool font_addToRenderedString(T_BITMAP** ref, const char* utf8, uint16_t size, T_FONT_ALIGNMENT alignment);
// Sets the colour the text is drawn in; the bitmap's header, null for null.
T_IMAGE_HEADER* font_changeRenderedStringColor(T_BITMAP* bitmap, uint32_t colour);

// The next rendering records the cursor before the character that starts at
// this byte of the whole (multi-line) text.
void font_setCursorBytePosition(uint16_t byteIndex);
// Where that rendering put the cursor: x from the bitmap's left edge, y the
// bottom of the cursor's line box from the top of the first line box, and
// the line height. All 0 when no cursor was placed.
void font_getCursorCoordinates(uint16_t* x, uint16_t* y, uint16_t* height);
