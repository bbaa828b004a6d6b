#pragma once
// Spacing between two glyphs from their facing edge columns.
#include "font/chr.h"

#include <cstdint>

enum T_KERNING_METHOD : uint8_t {
    NO_KERNING = 0,
    DUMB_KERNING = 1,
    TIGHT_KERNING = 2,
    WIDE_KERNING = 3,
};

// round(1000 * sqrt(t)) for t = 0..32.
extern const uint16_t sqrtLookupTimes1000[33];

void kerning_setMethod(T_KERNING_METHOD method);
T_KERNING_METHOD kerning_getMethod();

// Column x of a glyph as a 32-bit pattern at half vertical resolution: line
// row r (vertOffset + glyph row) sets bit r / 2 when its coverage is above
// 16; rows past bit 31 are ignored. 0 for a glyph of width 0.
uint32_t kerning_columnPattern(const T_CHAR_DATA* glyph, int column);
// Bits k where (L has k and R has k - 1) or (R has k and L has k or k - 1).
int kerning_touchingCount(uint32_t left, uint32_t right);
// Pixels between the two patterns for the method in use and the font size.
int kerning_spacingForPatterns(uint32_t left, uint32_t right, int fontSize);
// Pixels between the left glyph's last column and the right glyph's first.
int kerning_getSpacing(const T_CHAR_DATA* left, const T_CHAR_DATA* right, int fontSize);
