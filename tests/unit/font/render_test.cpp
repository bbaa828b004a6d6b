// Text rendering on headless bitmaps: layout, kerning, alignment, the
// cursor and the fallbacks, checked pixel by pixel against the glyph data.
#include "font/chr.h"
#include "font/font.h"
#include "font/kerning.h"
#include "graphics/bitmap.h"
#include "src/diagLog.h"

#include "font_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace font_test;

// Each test starts from a reset pool, freshly registered fonts and tight kerning, because all
// three are global state that earlier tests change. The tests render into text and compare its
// alpha bytes with an image composed from the same glyphs.
class Render : public ::testing::Test {
protected:
    T_BITMAP* text = nullptr;

    void SetUp() override
    {
        bitmapMemory_InitMemory();
        chr_init();
        font_loadBuiltInFonts();
        // Some tests switch the method and leave it switched, so it has to be set again here for
        // the expected gaps to hold.
        kerning_setMethod(TIGHT_KERNING);
    }

    // Rendered bitmaps are a multiple of 4 pixels wide: 13 becomes 16, and 16 stays 16.
    int stride(int width) { return (width + 3) & ~3; }

    // The expected image of one line of glyphs (no spaces) laid out with the
    // given gaps between neighbours.
    Alpha expectLine(const std::vector<const T_CHAR_DATA*>& glyphs, const std::vector<int>& gaps, int startX = 0,
                     int* widthOut = nullptr)
    {
        // Top and bottom start at opposite extremes, so the first glyph sets both. The line is
        // cropped to the rows its glyphs cover, from the smallest vertOffset to the lowest glyph
        // end.
        int top = 255, bottom = 0, width = 0;
        std::vector<Placed> placed;
        int x = startX;
        for (size_t i = 0; i < glyphs.size(); i++) {
            top = std::min<int>(top, glyphs[i]->vertOffset);
            bottom = std::max<int>(bottom, glyphs[i]->vertOffset + glyphs[i]->height);
            placed.push_back({glyphs[i], x});
            // The gap belongs between neighbours, so the last glyph adds none. Hence gaps needs
            // one entry less than glyphs, and a single glyph may come with an empty list.
            x += glyphs[i]->width + (i + 1 < glyphs.size() ? gaps[i] : 0);
            width += glyphs[i]->width + (i + 1 < glyphs.size() ? gaps[i] : 0);
        }
        if (widthOut != nullptr) *widthOut = width;
        return compose(stride(width), top, bottom, placed);
    }
};

// The tight rule written out separately from the module: no touch gives -1, one gives 0, two to
// six give 1, and seven give (7 - 2) / 5 + 1 = 2.
int tightSpacing(int t)
{
    if (t == 0) return -1;
    if (t <= 2) return t - 1;
    return (t - 2) / 5 + 1;
}

TEST_F(Render, AvWithoutAndWithKerning)
{
    for (uint16_t size : {uint16_t(18), uint16_t(24)}) {
        SCOPED_TRACE(size);
        // Glyph pointers come from the registry for this very size, so they have to be fetched
        // again in each round of the loop.
        const T_CHAR_DATA* a = glyphOf('A', size);
        const T_CHAR_DATA* v = glyphOf('V', size);
        kerning_setMethod(NO_KERNING);
        ASSERT_TRUE(font_renderString(&text, "AV", 0xFFFFFF, size));
        Alpha got = alphaOf(text);
        // Without kerning the gap is a fixed single column, whatever the shapes.
        EXPECT_EQ(got, expectLine({a, v}, {1})) << picture(got);

        kerning_setMethod(TIGHT_KERNING);
        // The count is taken from A's last column and V's first one by the test's own functions,
        // so a mistake in the kerning module is not copied into the expectation.
        const int t = touching(edgePattern(a, true), edgePattern(v, false));
        ASSERT_TRUE(font_renderString(&text, "AV", 0xFFFFFF, size));
        got = alphaOf(text);
        EXPECT_EQ(got, expectLine({a, v}, {tightSpacing(t)})) << picture(got) << "t = " << t;
        // A and V touch only at their feet and heads: they move closer than
        // without kerning.
        EXPECT_LT(tightSpacing(t), 1);
    }
}

// Synthetic edge columns: rows of full coverage in a glyph of width 1.
struct Column {
    // Mirrors the glyph layout the tests read: width, height and vertOffset as one byte each, then
    // the coverage. There is room for 64 rows, so firstRow + rows must not exceed that.
    uint8_t bytes[3 + 64];
    Column(int vertOffset, int firstRow, int rows)
    {
        bytes[0] = 1;
        // The empty rows above firstRow are part of the glyph, so they count into its height.
        bytes[1] = static_cast<uint8_t>(firstRow + rows);
        bytes[2] = static_cast<uint8_t>(vertOffset);
        for (int r = 0; r < firstRow + rows; r++) bytes[3 + r] = r >= firstRow ? 255 : 0;
    }
    // The returned pointer looks into this object, so the Column has to outlive its use.
    const T_CHAR_DATA* glyph() const { return reinterpret_cast<const T_CHAR_DATA*>(bytes); }
};

TEST_F(Render, KerningMethodsTable)
{
    // A column covers line rows vertOffset + firstRow onwards, and two rows make one pattern bit.
    // For example upperOther starts at row 6 and covers rows 6 and 7, which is bit 3.
    const Column top10(0, 0, 10);        // line rows 0..9: bits 0..4
    const Column top10b(0, 0, 10);
    const Column upperOnly(0, 0, 2);     // bit 0
    const Column upperOther(6, 0, 2);    // bit 3
    const Column lowerOnly(20, 0, 6);    // bits 10..12
    const Column bitSeven(14, 0, 2);     // bit 7 only
    const Column upperTwo(0, 0, 4);      // bits 0, 1
    const Column deep(60, 0, 10);        // bits 30..34: 32 and more are ignored
    // Has a height but no coverage bytes at all, so reading a column of it would run past the
    // array.
    const uint8_t empty[3] = {0, 5, 0};  // width 0
    const T_CHAR_DATA* emptyGlyph = reinterpret_cast<const T_CHAR_DATA*>(empty);
    const struct {
        const char* what;
        const T_CHAR_DATA* left;
        const T_CHAR_DATA* right;
        int size;
        int touchingCount;
        // The expected gap for each method. The first stays 1 in all cases, and the second is 1 at
        // size 18 and 2 at 24 and 30. Wide depends on size and zones: for the empty glyph at size
        // 30, 30 * 1100 / 16 = 2062, less 1100 is 962, and 962 / 900 = 1.
        int none, dumb, tight, wide;
    } cases[] = {
        // t = 5: tight (5-2)/5+1 = 1; wide (2236 + 24*1100/16) / 900 = 4.
        {"same rows", top10.glyph(), top10b.glyph(), 24, 5, 1, 2, 1, 4},
        // t = 0, both in the upper zone: no overlap; wide 1650 / 900 = 1.
        {"apart in one zone", upperOnly.glyph(), upperOther.glyph(), 24, 0, 1, 2, -1, 1},
        // t = 0, different zones: wide (1650 - 1100) / 900 = 0.
        {"different zones", upperOnly.glyph(), lowerOnly.glyph(), 24, 0, 1, 2, -1, 0},
        // Bit 7 is in neither zone.
        {"bit 7", bitSeven.glyph(), upperOnly.glyph(), 18, 0, 1, 1, -1, 0},
        // L bit 0, R bits 0 and 1: t = 2; tight 1; wide (1414 + 1237) / 900 = 2.
        {"two touches", upperOnly.glyph(), upperTwo.glyph(), 18, 2, 1, 1, 1, 2},
        {"rows past bit 31 ignored", deep.glyph(), deep.glyph(), 18, 2, 1, 1, 1, 2},
        {"width 0 has no pattern", emptyGlyph, top10.glyph(), 30, 0, 1, 2, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // For the glyph of width 0 the left column is -1. The expected count of 0 requires the
        // pattern function to return an empty pattern for it.
        EXPECT_EQ(kerning_touchingCount(kerning_columnPattern(c.left, c.left->width - 1),
                                        kerning_columnPattern(c.right, 0)),
                  c.touchingCount);
        const T_KERNING_METHOD methods[] = {NO_KERNING, DUMB_KERNING, TIGHT_KERNING, WIDE_KERNING};
        const int expected[] = {c.none, c.dumb, c.tight, c.wide};
        for (int m = 0; m < 4; m++) {
            kerning_setMethod(methods[m]);
            // The spacing is asked for right after the switch, so the result must follow the
            // current method and not one remembered from the previous pair.
            EXPECT_EQ(kerning_getSpacing(c.left, c.right, c.size), expected[m]) << "method " << m;
        }
    }
    // A pattern has 32 bits, so counts run from 0 to 32 and the table needs 33 entries. Entry 5,
    // for instance, is 2236, the value used in the first wide case above.
    for (int t = 0; t <= 32; t++) {
        EXPECT_EQ(sqrtLookupTimes1000[t], static_cast<uint16_t>(std::lround(1000 * std::sqrt(t)))) << t;
    }
}

TEST_F(Render, HeaderOfARenderedLine)
{
    // The three glyphs are chosen for their extents: Å supplies the top edge and g the bottom
    // edge, while the height of '!' goes into heightActual.
    ASSERT_TRUE(font_renderString(&text, "gÅ!", 0xABCDEF, 24));
    const T_IMAGE_HEADER& h = text->imageHeader;
    const T_CHAR_DATA* g = glyphOf('g', 24);
    const T_CHAR_DATA* ring = glyphOf(0xC5, 24);
    const T_CHAR_DATA* bang = glyphOf('!', 24);
    EXPECT_EQ(h.colorMode, COLOR_MODE_ALPHA8);
    EXPECT_EQ(h.foregroundColor, 0xABCDEFu);
    EXPECT_EQ(h.prerenderText, 0);
    EXPECT_EQ(h.yOffset, ring->vertOffset);
    // The visible height runs from the top of Å to the bottom of g, so it does not depend on the
    // order of the characters.
    EXPECT_EQ(h.heightVisible, g->vertOffset + g->height - ring->vertOffset);
    // The nominal height comes from '!' alone, with its top offset counted once above and once
    // below. It therefore stays the same for any text of this size.
    EXPECT_EQ(h.heightActual, 2 * bang->vertOffset + bang->height);
    EXPECT_EQ(h.widthVisible % 4, 0);
    // Recolouring changes the existing header in place, which is why the reference h sees the new
    // colour without being read again.
    EXPECT_EQ(font_changeRenderedStringColor(text, 0x00FF00), &text->imageHeader);
    EXPECT_EQ(h.foregroundColor, 0x00FF00u);
    EXPECT_EQ(font_changeRenderedStringColor(nullptr, 1), nullptr);
}

TEST_F(Render, SpacesAdvanceByTheWidthOfAQuestionMark)
{
    const T_CHAR_DATA* a = glyphOf('A', 18);
    const T_CHAR_DATA* b = glyphOf('B', 18);
    // Selecting size 18 through glyphOf also matters for the next check, since chr_getSpaceWidth
    // takes no size and answers for the selected one.
    const int space = glyphOf('?', 18)->width;
    EXPECT_EQ(chr_getSpaceWidth(), space);
    ASSERT_TRUE(font_renderString(&text, "A B", 0, 18));
    // The space width takes the place of the kerning gap between A and B; no further column is
    // added on either side.
    EXPECT_EQ(alphaOf(text), expectLine({a, b}, {space}));
    // A leading space widens the text but moves no glyph.
    ASSERT_TRUE(font_renderString(&text, " A", 0, 18));
    Alpha got = alphaOf(text);
    EXPECT_EQ(got.width, stride(space + a->width));
    // The glyph stays at x = 0 although the width includes the space, so the extra columns end up
    // empty on the right.
    EXPECT_EQ(got, compose(stride(space + a->width), a->vertOffset, a->vertOffset + a->height, {{a, 0}}));
    // Nothing but spaces or nothing at all: no bitmap.
    EXPECT_FALSE(font_renderString(&text, "   ", 0, 18));
    // The earlier bitmap is not kept on failure: the reference that held " A" is null afterwards.
    EXPECT_EQ(text, nullptr);
    EXPECT_FALSE(font_renderString(&text, "", 0, 18));
}

TEST_F(Render, LineEndsAndTheHundredCharacterLimit)
{
    T_BITMAP* reference = nullptr;
    ASSERT_TRUE(font_renderString(&reference, "AB", 0, 18));
    // A single-line render stops at a line feed, a carriage return, '^' or invalid UTF-8. Here
    // \xC3 is a lead byte followed by '(' instead of a continuation, and \x80 is a continuation
    // without a lead. What was laid out before the stop is still drawn.
    for (const char* t : {"AB\nCD", "AB\rCD", "AB^CD", "AB\xC3(CD", "AB\x80"}) {
        SCOPED_TRACE(t);
        ASSERT_TRUE(font_renderString(&text, t, 0, 18));
        EXPECT_EQ(alphaOf(text), alphaOf(reference));
    }
    ASSERT_TRUE(font_renderString(&reference, std::string(100, 'H').c_str(), 0, 18));
    ASSERT_TRUE(font_renderString(&text, std::string(150, 'H').c_str(), 0, 18));
    EXPECT_EQ(alphaOf(text), alphaOf(reference));
    // Equal pictures alone would also result if both texts were cut at, say, 50 characters. A
    // width above 99 glyphs shows that the limit is not lower than intended.
    EXPECT_GT(reference->imageHeader.widthVisible, 99 * glyphOf('H', 18)->width);
}

TEST_F(Render, UnknownSizeShowsItsNumber)
{
    T_BITMAP* reference = nullptr;
    // The fallback is an ordinary rendering of "S30?" at size 24, so a real one can serve as the
    // reference.
    ASSERT_TRUE(font_renderString(&reference, "S30?", 0, 24));
    std::vector<std::string> warnings = charLog(LOG_WARNING, [&] {
        // The assertion returns from the lambda only, so charLog still restores the mask when it
        // fails.
        ASSERT_TRUE(font_renderString(&text, "Hello", 0, 30));
    });
    EXPECT_EQ(warnings, std::vector<std::string>{"Could not select size 30"});
    EXPECT_EQ(alphaOf(text), alphaOf(reference));
    // The fallback leaves size 24 selected, not the size that was asked for.
    EXPECT_EQ(chr_getFontSize(), 24);
}

TEST_F(Render, MissingGlyphShowsAQuestionMark)
{
    T_BITMAP* reference = nullptr;
    ASSERT_TRUE(font_renderString(&reference, "A?B", 0, 18));
    std::vector<std::string> warnings = charLog(LOG_WARNING, [&] {
        // The literal is split before B because a hex escape takes all hex digits that follow, and
        // \x80B would be read as one number.
        ASSERT_TRUE(font_renderString(&text, "A\xE4\xB8\x80" "B", 0, 18));  // U+4E00
    });
    // Exactly one warning for the one missing symbol, with the code point padded to five hex
    // digits.
    EXPECT_EQ(warnings, std::vector<std::string>{"Symbol U+04E00 not found for size 18"});
    EXPECT_EQ(alphaOf(text), alphaOf(reference));
}

TEST_F(Render, MultiLineTexts)
{
    T_BITMAP* a = nullptr;
    T_BITMAP* b = nullptr;
    ASSERT_TRUE(font_renderString(&a, "A", 0, 18));
    ASSERT_TRUE(font_renderString(&b, "B", 0, 18));
    const Alpha lineA = alphaOf(a);
    const Alpha lineB = alphaOf(b);
    // The vertOffset of '!' is the number of empty rows put between one line's cropped image and
    // the next.
    const int bangOffset = glyphOf('!', 18)->vertOffset;
    // The leading '^' must not produce an empty line: the height and the yOffset below are those
    // of two lines that start with A.
    ASSERT_TRUE(font_renderMultiLineString(&text, "^A^B", 0x112233, 18, FONT_LEFT));
    const T_IMAGE_HEADER& h = text->imageHeader;
    const int newTop = lineA.height + bangOffset;
    EXPECT_EQ(h.heightVisible, newTop + lineB.height);
    EXPECT_EQ(h.widthVisible, std::max(lineA.width, lineB.width));
    EXPECT_EQ(h.yOffset, a->imageHeader.yOffset);
    // The first line's top offset is counted above and below the stacked image, as in a symmetric
    // margin.
    EXPECT_EQ(h.heightActual, h.heightVisible + 2 * h.yOffset);
    EXPECT_EQ(h.foregroundColor, 0x112233u);
    const Alpha got = alphaOf(text);
    for (int y = 0; y < got.height; y++) {
        for (int x = 0; x < got.width; x++) {
            uint8_t expected = 0;
            if (y < lineA.height && x < lineA.width) expected = lineA.at(x, y);
            // Rows from lineA.height up to newTop match neither condition and must be 0, which
            // checks that the gap is cleared.
            if (y >= newTop && x < lineB.width) expected = lineB.at(x, y - newTop);
            ASSERT_EQ(got.at(x, y), expected) << x << "," << y << "\n" << picture(got);
        }
    }
    // Three lines stack the same way.
    ASSERT_TRUE(font_renderMultiLineString(&text, "A^B^A", 0, 18, FONT_LEFT));
    // The third line starts at 2 * newTop only because A and B are equally high at this size.
    EXPECT_EQ(text->imageHeader.heightVisible, 2 * newTop + lineA.height);
}

TEST_F(Render, CentreAndRightAlignmentOfTwoLines)
{
    for (T_FONT_ALIGNMENT alignment : {FONT_LEFT, FONT_CENTER, FONT_RIGHT}) {
        SCOPED_TRACE(int(alignment));
        // Each line alone, aligned inside its own 4-pixel rounding.
        T_BITMAP* wide = nullptr;
        T_BITMAP* narrow = nullptr;
        ASSERT_TRUE(font_renderMultiLineString(&wide, "WWWW", 0, 24, alignment));
        ASSERT_TRUE(font_renderMultiLineString(&narrow, "i", 0, 24, alignment));
        const Alpha w = alphaOf(wide);
        const Alpha n = alphaOf(narrow);
        // Both widths are multiples of 4, so the difference is even and halving it for the centre
        // loses nothing.
        const int difference = w.width - n.width;
        // Keeps the three alignments apart: with more than 8 columns of difference, the centred
        // shift is at least 4 and clearly unlike 0 or the full difference.
        ASSERT_GT(difference, 8);
        const int shift = alignment == FONT_LEFT ? 0 : alignment == FONT_CENTER ? difference / 2 : difference;
        // Both orders are needed. In one the added line is narrow and has to be shifted, in the
        // other the existing first line has to move when a wider one is added.
        for (const char* t : {"WWWW^i", "i^WWWW"}) {
            ASSERT_TRUE(font_renderMultiLineString(&text, t, 0, 24, alignment));
            const Alpha got = alphaOf(text);
            ASSERT_EQ(got.width, w.width);
            const bool wideFirst = t[0] == 'W';
            const Alpha& first = wideFirst ? w : n;
            const Alpha& second = wideFirst ? n : w;
            const int secondTop = first.height + glyphOf('!', 24)->vertOffset;
            ASSERT_EQ(got.height, secondTop + second.height);
            for (int y = 0; y < got.height; y++) {
                for (int x = 0; x < got.width; x++) {
                    uint8_t expected = 0;
                    const Alpha& line = y < first.height ? first : second;
                    const int row = y < first.height ? y : y - secondTop;
                    // The line as wide as the result stays put; the shift applies to the narrower
                    // one.
                    const int dx = line.width == w.width ? 0 : shift;
                    // The row is negative in the gap between the lines, and the pixels beside the
                    // narrow line fail the column test. Both keep the expected 0.
                    if (row >= 0 && row < line.height && x - dx >= 0 && x - dx < line.width) {
                        expected = line.at(x - dx, row);
                    }
                    ASSERT_EQ(got.at(x, y), expected) << t << " " << x << "," << y << "\n" << picture(got);
                }
            }
        }
    }
}

TEST_F(Render, CursorPositions)
{
    const T_CHAR_DATA* a = glyphOf('A', 18);
    const T_CHAR_DATA* b = glyphOf('B', 18);
    const int lineHeight = 25;
    // Uses the tight method from SetUp, the same one the rendering applies between A and B.
    const int ab = kerning_getSpacing(a, b, 18);
    uint16_t x = 0, y = 0, h = 0;

    // At the text length: the right edge of the last glyph.
    font_setCursorBytePosition(2);
    ASSERT_TRUE(font_renderString(&text, "AB", 0, 18));
    font_getCursorCoordinates(&x, &y, &h);
    EXPECT_EQ(x, a->width + ab + b->width);
    // On the first line y is already one line height, not 0; further lines add to it.
    EXPECT_EQ(y, lineHeight);
    EXPECT_EQ(h, lineHeight);
    // Between the two: the right edge of A.
    font_setCursorBytePosition(1);
    ASSERT_TRUE(font_renderString(&text, "AB", 0, 18));
    font_getCursorCoordinates(&x, &y, &h);
    EXPECT_EQ(x, a->width);

    // In the second line, before its second character, right aligned.
    T_BITMAP* first = nullptr;
    T_BITMAP* second = nullptr;
    ASSERT_TRUE(font_renderString(&first, "WWWWWW", 0, 18));
    ASSERT_TRUE(font_renderString(&second, "AB", 0, 18));
    const int firstHeight = first->imageHeader.heightVisible;
    const int shift = first->imageHeader.widthVisible - second->imageHeader.widthVisible;
    // Right alignment inside the line's own 4-pixel rounding.
    const int inner = second->imageHeader.widthVisible - (a->width + ab + b->width);
    // Counts bytes over the whole string, separator included: six W are 0 to 5, '^' is 6, A is 7,
    // so 8 lies before B.
    font_setCursorBytePosition(8);  // "WWWWWW^A|B"
    ASSERT_TRUE(font_renderMultiLineString(&text, "WWWWWW^AB", 0, 18, FONT_RIGHT));
    font_getCursorCoordinates(&x, &y, &h);
    EXPECT_EQ(x, shift + inner + a->width);
    // The second line starts below the first line's visible rows and the usual gap, so y grows by
    // exactly that amount.
    EXPECT_EQ(y, lineHeight + firstHeight + glyphOf('!', 18)->vertOffset);
    EXPECT_EQ(h, lineHeight);
    // A cursor in the first line moves with the first line's shift.
    font_setCursorBytePosition(1);
    ASSERT_TRUE(font_renderMultiLineString(&text, "AB^WWWWWW", 0, 18, FONT_RIGHT));
    font_getCursorCoordinates(&x, &y, &h);
    // The same shift and inner apply as before because the pair of lines is the same, only in
    // reverse order. The cursor was placed while AB was still the only line and must be moved when
    // the wider one is added.
    EXPECT_EQ(x, shift + inner + a->width);
    EXPECT_EQ(y, lineHeight);
}

TEST_F(Render, FullPoolReportsFailure)
{
    T_BITMAP* hog = nullptr;
    // Leaves less than 4096 bytes for texts: too little for the long lines below, but enough for
    // one small glyph.
    ASSERT_NE(bitmapMemory_Allocate(&hog, BITMAP_MEMORY_SIZE - 4096), nullptr);
    EXPECT_FALSE(font_renderString(&text, std::string(100, 'W').c_str(), 0, 24));
    EXPECT_EQ(text, nullptr);
    // The first line already fails here, so there is no partial text to return.
    EXPECT_FALSE(font_renderMultiLineString(&text, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW^A", 0, 24, FONT_LEFT));
    EXPECT_EQ(text, nullptr);
    // A line that does not fit any more leaves the existing text as it was.
    ASSERT_TRUE(font_renderString(&text, "A", 0, 18));
    T_BITMAP* before = text;
    // Adding needs a new, larger bitmap while the old one still exists. When that fails, the
    // caller must keep the pointer it had.
    EXPECT_FALSE(font_addToRenderedString(&text, std::string(60, 'W').c_str(), 24, FONT_LEFT));
    EXPECT_EQ(text, before);
    // An empty line counts as success and keeps the same bitmap, unlike rendering an empty text
    // from nothing, which fails.
    EXPECT_TRUE(font_addToRenderedString(&text, "", 24, FONT_LEFT));
    EXPECT_EQ(text, before);
    T_BITMAP* none = nullptr;
    EXPECT_FALSE(font_addToRenderedString(&none, "A", 24, FONT_LEFT));
}

TEST_F(Render, NoSizeRegistered)
{
    // Empties the registry that SetUp filled. With no size left there is nothing to fall back to,
    // so the render has to fail.
    chr_init();
    EXPECT_FALSE(font_renderString(&text, "A", 0, 18));
    EXPECT_EQ(text, nullptr);
}

} // namespace
