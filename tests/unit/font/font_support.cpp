/*
 * Gives the font tests an independent reference to hold the renderer against: glyph pictures
 * composed straight from coverage bytes, and kerning counts worked out a second time from edge
 * columns. A rendered bitmap is turned into an Alpha, which can be compared byte for byte with one
 * from compose or printed by picture. Log capture works on byte positions: the log size is taken
 * before the tested call, and what was added after it is parsed into lines.
 */
#include "font_support.h"

#include "src/diagLog.h"
#include "support/temp_root.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace font_test {

Bytes readSourceFile(const std::string& relative)
{
    std::ifstream in(tavro_test::sourceDir() + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void setCharTypes(uint16_t types)
{
    // Only the high byte of the mask is sent, so 0x1F00 travels as 0x1F. A type bit in the low
    // byte would be lost and trip the assertion below.
    const uint8_t settings[] = {'C', 'h', 'a', 'r', 0, static_cast<uint8_t>(types >> 8), 0};
    diag_applyLogSettings(settings, sizeof settings);
    ASSERT_EQ(diag_getEnabledTypes(LOG_CHAR), types);
}

uint32_t ramLogSize()
{
    uint32_t size = 0;
    diag_getRamLog(&size);
    return size;
}

std::vector<std::string> charLinesSince(uint32_t start)
{
    uint32_t size = 0;
    const char* log = diag_getRamLog(&size);
    std::vector<std::string> lines;
    // The start must come from an earlier ramLogSize() of the same log; a larger start would wrap
    // the unsigned length.
    std::istringstream in(std::string(log + start, size - start));
    for (std::string line; std::getline(in, line);) {
        // "000000000.0,Char,text"
        const size_t comma = line.find(',');
        if (comma == std::string::npos || line.compare(comma + 1, 5, "Char,") != 0) {
            continue;
        }
        // Skips the comma and the five characters of "Char,": with the comma at index 11 the text
        // starts at 17.
        lines.push_back(line.substr(comma + 6));
    }
    return lines;
}

Alpha alphaOf(const T_BITMAP* bitmap)
{
    Alpha a;
    // No bitmap yields a 0 x 0 Alpha, so comparisons still work after a failed render.
    if (bitmap == nullptr) {
        return a;
    }
    const T_IMAGE_HEADER& h = bitmap->imageHeader;
    a.width = h.widthVisible;
    a.height = h.heightVisible;
    const uint8_t* p = bitmapMemory_getPixelData(&h);
    a.bytes.assign(p, p + static_cast<size_t>(a.width) * a.height);
    return a;
}

std::string picture(const Alpha& a)
{
    std::string s;
    for (int y = 0; y < a.height; y++) {
        for (int x = 0; x < a.width; x++) s += a.at(x, y) > 127 ? '#' : (a.at(x, y) > 0 ? '+' : '.');
        s += '\n';
    }
    return s;
}

Alpha compose(int width, int top, int bottom, const std::vector<Placed>& glyphs)
{
    Alpha a;
    a.width = width;
    a.height = bottom - top;
    a.bytes.assign(static_cast<size_t>(a.width) * a.height, 0);
    for (const Placed& p : glyphs) {
        const uint8_t* cov = chr_getCoverage(p.glyph);
        for (int r = 0; r < p.glyph->height; r++) {
            for (int c = 0; c < p.glyph->width; c++) {
                const int x = p.x + c;
                const int y = p.glyph->vertOffset - top + r;
                if (x >= 0 && x < a.width && y >= 0 && y < a.height) {
                    // Overlapping glyphs are ORed, so a negative kerning gap does not let the
                    // right glyph's empty pixels erase the left one.
                    a.bytes[static_cast<size_t>(y) * a.width + x] |= cov[r * p.glyph->width + c];
                }
            }
        }
    }
    return a;
}

const T_CHAR_DATA* glyphOf(int codePoint, uint16_t size)
{
    if (!chr_selectSize(size)) {
        return nullptr;
    }
    return chr_findChar(codePoint, nullptr);
}

uint32_t edgePattern(const T_CHAR_DATA* g, bool rightEdge)
{
    uint32_t bits = 0;
    // Must come before the column is computed, which would be -1 for the right edge.
    if (g->width == 0) {
        return 0;
    }
    const int column = rightEdge ? g->width - 1 : 0;
    for (int r = 0; r < g->height; r++) {
        const int lineRow = g->vertOffset + r;
        // Two line rows share a bit, so row 13 sets bit 6. Rows from 64 on have no bit, and
        // coverage of 16 or less counts as empty.
        if (lineRow / 2 < 32 && chr_getCoverage(g)[r * g->width + column] > 16) {
            bits |= 1u << (lineRow / 2);
        }
    }
    return bits;
}

int touching(uint32_t l, uint32_t r)
{
    int t = 0;
    for (int k = 0; k < 32; k++) {
        const bool lk = (l >> k) & 1u;
        const bool rk = (r >> k) & 1u;
        const bool lk1 = k > 0 && ((l >> (k - 1)) & 1u);
        const bool rk1 = k > 0 && ((r >> (k - 1)) & 1u);
        // Neighbouring bits touch too. With l = 1 and r = 3, position 0 counts directly and
        // position 1 through l's bit 0, giving 2.
        if ((lk && rk1) || (rk && (lk || lk1))) {
            t++;
        }
    }
    return t;
}

} // namespace font_test
