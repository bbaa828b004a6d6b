#pragma once
// Helpers of the font tests: Char log capture, fixture files, glyph
// composition and bitmap access.
#include "font/chr.h"
#include "font/font.h"
#include "graphics/bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace font_test {

using Bytes = std::vector<uint8_t>;

// A whole file of the source tree (relative to the repository).
Bytes readSourceFile(const std::string& relative);

// Char log lines written while fn runs, only those of the given type bit
// (the module's mask is set to exactly that type meanwhile).
template <typename F>
std::vector<std::string> charLog(uint16_t type, F&& fn);
// Sets the Char module's mask to exactly these type bits.
void setCharTypes(uint16_t types);
uint32_t ramLogSize();
// The Char lines of the RAM log from byte start on, without time and module.
std::vector<std::string> charLinesSince(uint32_t start);

template <typename F>
std::vector<std::string> charLog(uint16_t type, F&& fn)
{
    setCharTypes(type);
    const uint32_t start = ramLogSize();
    fn();
    std::vector<std::string> lines = charLinesSince(start);
    setCharTypes(0x1F00);
    return lines;
}

// The alpha bytes of a mode-5 bitmap as rows of strings of '#'/'.' for
// coverage above 127 (for readable failure output) and exact access.
struct Alpha {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
    uint8_t at(int x, int y) const { return bytes[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Alpha& o) const { return width == o.width && height == o.height && bytes == o.bytes; }
};
Alpha alphaOf(const T_BITMAP* bitmap);
std::string picture(const Alpha& a);

// A glyph placed by the test: ORed at (x, vertOffset - top), clipped.
struct Placed {
    const T_CHAR_DATA* glyph;
    int x;
};
Alpha compose(int width, int top, int bottom, const std::vector<Placed>& glyphs);

// The glyph of a code point in a size, through the registry.
const T_CHAR_DATA* glyphOf(int codePoint, uint16_t size);

// The test's own reading of the kerning rules, from the glyphs' columns.
uint32_t edgePattern(const T_CHAR_DATA* g, bool rightEdge);
int touching(uint32_t l, uint32_t r);

} // namespace font_test
