// Kerning: the spacing of a glyph pair from their facing edge columns.
#include "font/kerning.h"

#include <bit>

// Turns the facing edge columns of two glyphs into 32-bit row patterns, counts the rows where they
// touch and maps that count to a pixel gap. The mapping follows one file-wide method, which holds
// for later calls until it is set again. The table serves the wide method and is indexed by the
// touching count, 0 to 32.
const uint16_t sqrtLookupTimes1000[33] = {
    0,    1000, 1414, 1732, 2000, 2236, 2449, 2646, 2828, 3000, 3162, 3317, 3464, 3606, 3742, 3873, 4000,
    4123, 4243, 4359, 4472, 4583, 4690, 4796, 4899, 5000, 5099, 5196, 5292, 5385, 5477, 5568, 5657,
};

namespace {

T_KERNING_METHOD kerningMethod = TIGHT_KERNING;

constexpr uint32_t UPPER_ZONE = 0x0000007Fu;  // bits 0..6
constexpr uint32_t LOWER_ZONE = 0xFFFFFF00u;  // bits 8..31; bit 7 in neither
constexpr int WIDE_UNIT = 1100;
constexpr int WIDE_DIVISOR = 900;
constexpr uint8_t COVERAGE_THRESHOLD = 16;

bool shareZone(uint32_t left, uint32_t right)
{
    return ((left & UPPER_ZONE) != 0 && (right & UPPER_ZONE) != 0) ||
           ((left & LOWER_ZONE) != 0 && (right & LOWER_ZONE) != 0);
}

} // namespace

void kerning_setMethod(T_KERNING_METHOD method)
{
    if (method <= WIDE_KERNING) {
        kerningMethod = method;
    }
}

T_KERNING_METHOD kerning_getMethod()
{
    return kerningMethod;
}

uint32_t kerning_columnPattern(const T_CHAR_DATA* glyph, int column)
{
    if (glyph == nullptr || glyph->width == 0 || column < 0 || column >= glyph->width) {
        return 0;
    }
    const uint8_t* coverage = chr_getCoverage(glyph);
    uint32_t pattern = 0;
    for (int row = 0; row < glyph->height; row++) {
        // Two line rows share a bit: vertOffset 5 and glyph row 4 give line row 9, bit 4, as line
        // row 8 does.
        const int bit = (glyph->vertOffset + row) / 2;
        if (bit > 31) {
            break;
        }
        if (coverage[row * glyph->width + column] > COVERAGE_THRESHOLD) {
            pattern |= 1u << bit;
        }
    }
    return pattern;
}

int kerning_touchingCount(uint32_t left, uint32_t right)
{
    // Ink in the same row or one bit apart in either direction counts: left 0100 and right 0010
    // give 1, and so do the two swapped.
    return std::popcount((left & (right << 1)) | (right & (left | (left << 1))));
}

int kerning_spacingForPatterns(uint32_t left, uint32_t right, int fontSize)
{
    switch (kerningMethod) {
    case NO_KERNING:
        return 1;
    case DUMB_KERNING:
        return (fontSize + 8) / 16;
    case WIDE_KERNING: {
        const int t = kerning_touchingCount(left, right);
        int base = (fontSize * WIDE_UNIT) / 16;
        if (t == 0 && !shareZone(left, right)) {
            base -= WIDE_UNIT;
        }
        // Size 16 with 4 touching rows gives (2000 + 1100) / 900 = 3; with no touch and no shared
        // zone it gives 0.
        return (sqrtLookupTimes1000[t] + base) / WIDE_DIVISOR;
    }
    case TIGHT_KERNING:
    default: {
        const int t = kerning_touchingCount(left, right);
        if (t == 0) {
            return -1;
        }
        if (t <= 2) {
            return t - 1;
        }
        // Counts 3 to 6 give 1 pixel, 7 gives 2 and the maximum of 32 gives 7.
        return (t - 2) / 5 + 1;
    }
    }
}

int kerning_getSpacing(const T_CHAR_DATA* left, const T_CHAR_DATA* right, int fontSize)
{
    if (kerningMethod == NO_KERNING || kerningMethod == DUMB_KERNING) {
        // These methods ignore the patterns, so no coverage is read.
        return kerning_spacingForPatterns(0, 0, fontSize);
    }
    const uint32_t l = left != nullptr ? kerning_columnPattern(left, left->width - 1) : 0;
    const uint32_t r = kerning_columnPattern(right, 0);
    return kerning_spacingForPatterns(l, r, fontSize);
}
