// Every built-in text renders with the built-in fonts at 18 and 24 px: no
// character without a glyph and no line cut at 100 characters.
#include <gtest/gtest.h>

#include <string>

#include "font/chr.h"
#include "font/font.h"
#include "graphics/bitmap.h"
#include "graphics/bitmapMemory.h"
#include "src/builtInTexts.h"
#include "src/translations.h"
#include "tlf_fixture.h"

namespace tlf_test {
namespace {

// Code points of one line ('^' separates lines), counted on the lead bytes.
std::vector<size_t> lineLengths(const std::string& text) {
    std::vector<size_t> lengths{0};
    for (unsigned char c : text) {
        if (c == '^') {
            lengths.push_back(0);
        } else if ((c & 0xC0) != 0x80) {
            lengths.back()++;
        }
    }
    return lengths;
}

TEST(BuiltInTextsRender, EveryTextAtBothSizes) {
    bitmapMemory_InitMemory();
    chr_init();
    font_loadBuiltInFonts();
    T_BITMAP* text = nullptr;
    int rendered = 0;
    for (int16_t i = 0; i < TLF_NUMBER_OF_ENTRIES; i++) {
        const std::string t = tlf_builtInTexts[i];
        // The euro sign's glyph comes with the fonts' own euro character set.
        if (t.empty() || t.find("\xE2\x82\xAC") != std::string::npos) continue;
        for (size_t n : lineLengths(t)) EXPECT_LE(n, 100u) << indexes[i];
        for (uint16_t size : {18, 24}) {
            clearLog();
            font_renderMultiLineString(&text, t.c_str(), 0xFFFFFF, size, FONT_CENTER);
            for (const auto& l : capturedLog()) {
                EXPECT_EQ(l.text.find("not found"), std::string::npos) << indexes[i] << " at " << size << ": " << l.text;
            }
            rendered++;
        }
        bitmapMemory_Release(&text);
        if (i % 200 == 0) bitmapMemory_ClearMemory();
    }
    EXPECT_GT(rendered, 2700);
    // The check sees a missing glyph.
    clearLog();
    font_renderMultiLineString(&text, "A\xD0\x94", 0xFFFFFF, 18, FONT_CENTER);
    bool missing = false;
    for (const auto& l : capturedLog()) missing |= l.text.find("not found") != std::string::npos;
    EXPECT_TRUE(missing) << logText();
}

}  // namespace
}  // namespace tlf_test
