// .chr files through the real ROM file system on an image file: the set
// walk and its log, the registry's limits, the reload order after the
// resources load, and the texts the resources render.
#include "drv/flashImage.h"
#include "font/builtInFonts.h"
#include "font/chr.h"
#include "font/font.h"
#include "graphics/bitmap.h"
#include "media/resources.h"
#include "romfs/romfs.h"
#include "src/diagLog.h"
#include "src/paths.h"
#include "support/temp_root.h"

#include "font_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace font_test;
using Lines = std::vector<std::string>;

// '*' in the pattern matches any run of characters.
bool globMatch(const char* p, const char* s)
{
    // A used-up pattern matches only a used-up text, so text left over is a mismatch.
    if (*p == 0) return *s == 0;
    // The star either matches nothing more or takes one character and stays in force. For "a*c" on
    // "abc" it takes the 'b' and then gives way to the 'c'. The check for the end of the text
    // stops the recursion.
    if (*p == '*') return globMatch(p + 1, s) || (*s != 0 && globMatch(p, s + 1));
    // The pattern character isn't 0 here, so the end of the text fails the comparison and neither
    // pointer runs past its string.
    return *s == *p && globMatch(p + 1, s + 1);
}

// Sizes are compared first, which keeps both indexes in range; the loop then stops at the first
// line that doesn't match. The whole log is printed in a single failure, since one missing line
// shifts all that follow.
void expectLines(const Lines& got, const Lines& expected)
{
    bool ok = got.size() == expected.size();
    for (size_t i = 0; ok && i < got.size(); i++) ok = globMatch(expected[i].c_str(), got[i].c_str());
    std::string text;
    for (const std::string& l : got) text += "  \"" + l + "\"\n";
    EXPECT_TRUE(ok) << "log was:\n" << text;
}

// Registered sets other than the built-in ones, as "size:MIN-MAX".
Lines registeredFileSets()
{
    Lines sets;
    for (const T_FONT_CHAR_SETS& slot : fontCharSets) {
        for (int s = 0; s < slot.noOfCharSets; s++) {
            const T_CHAR_SET& set = slot.charSets[s];
            // Built-in sets are recognised by their range alone, so a fixture with exactly the
            // range 0021-017D would be left out as well.
            if (set.minUnicode == 0x21 && set.maxUnicode == 0x17D) continue;
            char text[40];
            std::snprintf(text, sizeof text, "%d:%04X-%04X", slot.fontSize, set.minUnicode, set.maxUnicode);
            sets.push_back(text);
        }
    }
    return sets;
}

// Each test gets a new root with its own flash image, file system and font registry. The usual
// path is to store files, load them with chr_loadStoredSets or res_loadResources, and then look at
// fontCharSets, the captured log or a rendered bitmap.
class ChrFiles : public ::testing::Test {
public:
    tavro_test::TempRoot root;
    std::vector<Bytes> kept;  // stored data stays in place until the store is done

    void SetUp() override
    {
        ASSERT_TRUE(paths_setRoot(root.path().c_str()));
        root.makeDirs("home/tavro/QMT/data");
        bool created = false;
        ASSERT_TRUE(ext_flash_init(&created));
        rfs_initFileSystem();
        bitmapMemory_InitMemory();
        // chr_init leaves the registry empty, so the built-in fonts have to come after it. Tests
        // that rebuild the registry repeat the two calls in this order.
        chr_init();
        font_loadBuiltInFonts();
    }

    void store(const std::string& name, const Bytes& data)
    {
        // The file system gets a pointer to this copy and not to data, because the caller may pass
        // a temporary, as storeFixture does.
        kept.push_back(data);
        ASSERT_TRUE(rfs_storeFile(name.c_str(), kept.back().data(), uint32_t(kept.back().size()), 0xC000, true));
        // Returning only when the file system is ready again lets a test load or store the next
        // file straight away.
        while (!rfs_readyForUse()) {
        }
    }
    void storeFixture(const std::string& name) { store(name, readSourceFile("data/fonts/test/" + name)); }
};

std::string repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

TEST_F(ChrFiles, FixturesTable)
{
    const std::string addSet = "chr_addSet, *, *, 8bpp";
    // A file that turns out bad midway keeps the sets added before that point, as depth3_p.chr and
    // truncated_p.chr show. The limits show in numbers: a size takes six sets, so the seventh is
    // refused, and sizes 40 to 46 fit beside the built-in 18 and 24, which makes nine, so 47 to 49
    // are refused.
    const struct {
        const char* file;
        Lines sets;
        // The lines after "Contains:" map the codes, 'X' for a glyph and '.' for none, 40 to a
        // line. U+0041..U+00A0 of zero_width_p.chr are 96 codes and give lines of 40, 40 and 16.
        Lines debug;
        Lines notice;
        Lines warning;
    } cases[] = {
        {"depth3_p.chr",
         {"30:0041-0043"},
         {"Processing depth3_p.chr @ *", addSet, "New fontsize 30", "Contains:", "XXX", "Unsupported chr bit depth: 3"},
         {"From depth3_p.chr, 8b chars U+00041..U+00043"},
         {"depth3_p.chr is not a proper chr file"}},
        {"nibble_p.chr",
         {"20:0030-0032"},
         {"Processing nibble_p.chr @ *", "chr_addSet, *, *, 4bpp", "Skipping, only support 8b chars", addSet,
          "New fontsize 20", "Contains:", "XXX"},
         {"From nibble_p.chr, 8b chars U+00030..U+00032"},
         {}},
        {"x.chr", {}, {}, {"skipping chr file x.chr"}, {}},
        {"size4_p.chr", {}, {"Processing size4_p.chr @ *", "Unsupported font size: 4"}, {},
         {"size4_p.chr is not a proper chr file"}},
        {"size101_p.chr", {}, {"Processing size101_p.chr @ *", "Unsupported font size: 101"}, {},
         {"size101_p.chr is not a proper chr file"}},
        {"truncated_p.chr",
         {"30:0041-0043"},
         {"Processing truncated_p.chr @ *", addSet, "New fontsize 30", "Contains:", "XXX"},
         {"From truncated_p.chr, 8b chars U+00041..U+00043"},
         {"truncated_p.chr is not a proper chr file"}},
        {"seven_sets_p.chr",
         {"30:0041-0041", "30:0042-0042", "30:0043-0043", "30:0044-0044", "30:0045-0045", "30:0046-0046"},
         {"Processing seven_sets_p.chr @ *", addSet, "New fontsize 30", "Contains:", "X", addSet, "Contains:", "X",
          addSet, "Contains:", "X", addSet, "Contains:", "X", addSet, "Contains:", "X", addSet, "Contains:", "X",
          addSet},
         {"From seven_sets_p.chr, 8b chars U+00041..U+00041", "From seven_sets_p.chr, 8b chars U+00042..U+00042",
          "From seven_sets_p.chr, 8b chars U+00043..U+00043", "From seven_sets_p.chr, 8b chars U+00044..U+00044",
          "From seven_sets_p.chr, 8b chars U+00045..U+00045", "From seven_sets_p.chr, 8b chars U+00046..U+00046"},
         {"Couldn't add chars U+00047..U+00047"}},
        {"ten_sizes_p.chr",
         {"40:0041-0041", "41:0041-0041", "42:0041-0041", "43:0041-0041", "44:0041-0041", "45:0041-0041",
          "46:0041-0041"},
         {"Processing ten_sizes_p.chr @ *", addSet, "New fontsize 40", "Contains:", "X", addSet, "New fontsize 41",
          "Contains:", "X", addSet, "New fontsize 42", "Contains:", "X", addSet, "New fontsize 43", "Contains:", "X",
          addSet, "New fontsize 44", "Contains:", "X", addSet, "New fontsize 45", "Contains:", "X", addSet,
          "New fontsize 46", "Contains:", "X", addSet, addSet, addSet},
         {"From ten_sizes_p.chr, 8b chars U+00041..U+00041", "From ten_sizes_p.chr, 8b chars U+00041..U+00041",
          "From ten_sizes_p.chr, 8b chars U+00041..U+00041", "From ten_sizes_p.chr, 8b chars U+00041..U+00041",
          "From ten_sizes_p.chr, 8b chars U+00041..U+00041", "From ten_sizes_p.chr, 8b chars U+00041..U+00041",
          "From ten_sizes_p.chr, 8b chars U+00041..U+00041"},
         {"Fontsize 47 couldn't be added", "Fontsize 48 couldn't be added", "Fontsize 49 couldn't be added"}},
        {"zero_width_p.chr",
         {"40:0041-00A0"},
         {"Processing zero_width_p.chr @ *", addSet, "New fontsize 40", "Contains:", repeat('X', 26) + repeat('.', 14),
          repeat('.', 40), repeat('.', 15) + "X"},
         {"From zero_width_p.chr, 8b chars U+00041..U+000A0"},
         {}},
        {"bad_offset_p.chr", {}, {"Processing bad_offset_p.chr @ *"}, {}, {"bad_offset_p.chr is not a proper chr file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Clears the previous case's file, since chr_loadStoredSets goes over all that is stored.
        rfs_deleteFileByName("*");
        storeFixture(c.file);
        const uint16_t types[3] = {LOG_DEBUG, LOG_NOTICE, LOG_WARNING};
        const Lines* expected[3] = {&c.debug, &c.notice, &c.warning};
        // The log is captured for one type at a time, so each file is loaded three times. The
        // registry is rebuilt before each load; otherwise the sets would pile up and "New
        // fontsize" would be missing from later passes.
        for (int t = 0; t < 3; t++) {
            SCOPED_TRACE(types[t]);
            setCharTypes(0);
            chr_init();
            font_loadBuiltInFonts();
            expectLines(charLog(types[t], [] { chr_loadStoredSets(); }), *expected[t]);
            EXPECT_EQ(registeredFileSets(), c.sets);
        }
    }
}

TEST_F(ChrFiles, GreekAndCyrillicInOneFile)
{
    storeFixture("greek_cyrillic_p.chr");
    setCharTypes(0);
    chr_init();
    font_loadBuiltInFonts();
    const Lines debug = charLog(LOG_DEBUG, [] { chr_loadStoredSets(); });
    const Lines sets = registeredFileSets();
    // One file gives two sets of the same size, one for each script.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0], "18:0370-03FF");
    EXPECT_EQ(sets[1].substr(0, 8), "18:0400-");  // the range ends on its last glyph
    // The map: 40 marks a line, the rest on a last line.
    ASSERT_GE(debug.size(), 2u + 1 + 4 + 2);
    // Size 18 is already there from the built-in fonts, so no "New fontsize" line comes between
    // the chr_addSet line and the map.
    EXPECT_EQ(debug[2], "Contains:");
    for (int i = 3; i < 6; i++) EXPECT_EQ(debug[size_t(i)].size(), 40u);
    // U+0370..U+03FF are 144 codes: three full lines take 120 and the last holds 24.
    EXPECT_EQ(debug[6].size(), 144u - 120u);
    EXPECT_EQ(debug[3].substr(0, 8), "XXXXXXXX");  // U+0370..U+0377
    EXPECT_EQ(debug[3].substr(8, 2), "..");        // U+0378, U+0379 are unassigned
    // Both sets sit in the slot of size 18 behind the built-in one.
    ASSERT_TRUE(chr_selectSize(18));
    EXPECT_NE(chr_findChar(0x3A9, nullptr), nullptr);  // Omega
    EXPECT_NE(chr_findChar(0x416, nullptr), nullptr);  // Zhe
    // The code lies inside the Greek range, so it is the missing glyph and not the range that
    // gives null.
    EXPECT_EQ(chr_findChar(0x378, nullptr), nullptr);
}

TEST_F(ChrFiles, ContentsMapOfAMultipleOfForty)
{
    // The set stays registered after the test returns and refers to these arrays by address, so
    // they must be static.
    static uint32_t offsets[80];
    // The tag is followed at offset 6 by one glyph: width 1, height 1, vertOffset 0 and a single
    // pixel of 255.
    static const uint8_t glyphs[] = {'C', 'H', 'A', 'R', 'S', ':', 1, 1, 0, 255};
    // Even positions share the glyph at offset 6, odd ones have none, so each map line reads
    // "X.X." and so on.
    for (int i = 0; i < 80; i++) offsets[i] = i % 2 == 0 ? 6 : 0;
    const Lines debug = charLog(LOG_DEBUG, [] { chr_addSet("test", 50, 0x100, 0x100 + 79, offsets, glyphs, 8); });
    std::string half;
    for (int i = 0; i < 20; i++) half += "X.";
    // 80 codes fill two lines exactly, and the map still ends with a last line, which is then
    // empty.
    expectLines(debug, {"chr_addSet, *, *, 8bpp", "New fontsize 50", "Contains:", half, half, ""});
    // The first set of a size that holds it gives the glyph.
    ASSERT_TRUE(chr_selectSize(50));
    EXPECT_EQ(chr_findChar(0x100, nullptr), reinterpret_cast<const T_CHAR_DATA*>(glyphs + 6));
    EXPECT_EQ(chr_findChar(0x101, nullptr), nullptr);
    // No '?' in this size: the space keeps its starting width.
    EXPECT_EQ(chr_getSpaceWidth(), 12);
    // With no '?' to fall back on, even chr_getChar gives null, so a caller has to be ready for
    // it.
    EXPECT_EQ(chr_getChar(0x101, nullptr), nullptr);
}

TEST_F(ChrFiles, WidthZeroGlyphIsClippedToTheBitmap)
{
    storeFixture("zero_width_p.chr");
    chr_loadStoredSets();
    // H is 29 wide and inked in its last row's last column; U+00A0 is an
    // empty glyph of width 0. H + NBSP: width 29 + 0 - 1 = 28, a multiple of 4,
    // so H's last column lies outside the bitmap.
    const T_CHAR_DATA* h = glyphOf('H', 40);
    const T_CHAR_DATA* nbsp = glyphOf(0xA0, 40);
    // The case depends on these two widths: with other ones the bitmap wouldn't end just before
    // the last column of H, and nothing would be clipped.
    ASSERT_EQ(h->width, 29);
    ASSERT_EQ(nbsp->width, 0);
    T_BITMAP* text = nullptr;
    ASSERT_TRUE(font_renderString(&text, "H\xC2\xA0", 0, 40));
    const Alpha got = alphaOf(text);
    ASSERT_EQ(got.width, 28);
    // The expected picture starts at the top row of H and ends at the vertOffset of the empty
    // glyph, which adds no pixels of its own.
    EXPECT_EQ(got, compose(28, h->vertOffset, nbsp->vertOffset, {{h, 0}})) << picture(got);
    // Nothing behind the alpha bytes changed: the slack is still zero and the
    // next block still points back.
    const uint8_t* end = bitmapMemory_getPixelData(&text->imageHeader) + 28 * got.height;
    const uint8_t* next = reinterpret_cast<const uint8_t*>(text->addressNext);
    // Must hold before the loop, which walks from the end of the pixels up to the next block. A
    // column written too far in the last row would show there as a byte other than 0.
    ASSERT_GE(next, end);
    for (const uint8_t* p = end; p < next; p++) EXPECT_EQ(*p, 0);
    EXPECT_EQ(text->addressNext->addressPrevious, text);
}

// Every bundle as a valid bundle of one 1 x 1 image, except those listed.
void storeBundles(ChrFiles& f, std::initializer_list<int> skip)
{
    // The image follows directly on these 8 bytes, so it starts at offset 8, which is the value of
    // the second word.
    Bytes bundle = {1, 0, 0, 0, 8, 0, 0, 0};
    Bytes image(24 + 4, 0);
    image[0] = 4;                                  // a ready image
    image[8] = image[10] = image[12] = image[14] = 1;  // 1 x 1
    bundle.insert(bundle.end(), image.begin(), image.end());
    for (uint8_t c = 0; c <= 9; c++) {
        // The internal category gets no file. A category in skip stays missing, which makes
        // res_loadResources return false in the tests that use it.
        if (c == RES_CATEGORY_INTERNAL || std::find(skip.begin(), skip.end(), c) != skip.end()) continue;
        f.store(res_getResourceFileName(c), bundle);
    }
}

using ChrReload = ChrFiles;

TEST_F(ChrReload, StoredSetsFollowTheResourcesAndRender)
{
    storeBundles(*this, {});
    storeFixture("greek_cyrillic_p.chr");
    store("euro_p.chr", readSourceFile("data/fonts/euro_p.chr"));
    // Empties what SetUp registered, so that the built-in sets found below can only come from the
    // load.
    chr_init();  // nothing registered before the load
    ASSERT_TRUE(res_loadResources());
    // Built-in sets first, then the stored files.
    EXPECT_EQ(fontCharSets[0].fontSize, 18);
    EXPECT_EQ(fontCharSets[0].charSets[0].minUnicode, 0x21);
    EXPECT_EQ(fontCharSets[1].fontSize, 24);
    EXPECT_EQ(fontCharSets[1].charSets[0].minUnicode, 0x21);
    Lines sets = registeredFileSets();
    // Sorting makes the check independent of the order in which the files are walked. sets[1] is
    // the Cyrillic set, whose end isn't fixed here.
    std::sort(sets.begin(), sets.end());
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[0], "18:0370-03FF");
    EXPECT_EQ(sets[2], "18:20AC-20AC");
    EXPECT_EQ(sets[3], "24:20AC-20AC");

    const struct {
        uint16_t size;
        int width, height, vertOffset;
    } euros[] = {{18, 15, 18, 4}, {24, 20, 23, 7}};
    for (const auto& e : euros) {
        SCOPED_TRACE(e.size);
        const T_CHAR_DATA* euro = glyphOf(0x20AC, e.size);
        ASSERT_NE(euro, nullptr);
        EXPECT_EQ(euro->width, e.width);
        EXPECT_EQ(euro->height, e.height);
        EXPECT_EQ(euro->vertOffset, e.vertOffset);
        T_BITMAP* text = nullptr;
        const Lines warnings = charLog(LOG_WARNING, [&] {
            ASSERT_TRUE(font_renderString(&text, "\xE2\x82\xAC 1,25", 0x000000, e.size));
        });
        // The text after << is evaluated only on failure, so front() isn't called on an empty
        // list.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        const Alpha got = alphaOf(text);
        const int top = text->imageHeader.yOffset;
        // The euro is drawn alone, on the same rows as the rendered text, so that both pictures
        // can be compared at equal coordinates.
        const Alpha alone = compose(got.width, top, top + got.height, {{euro, 0}});
        for (int y = 0; y < got.height; y++) {
            // Only the columns of the euro and the space behind it are compared; the digits start
            // after them and are missing from alone.
            for (int x = 0; x < euro->width + chr_getSpaceWidth(); x++) {
                ASSERT_EQ(got.at(x, y), alone.at(x, y)) << x << "," << y << "\n" << picture(got);
            }
        }
    }
    // Greek through the same registry.
    T_BITMAP* greek = nullptr;
    // The text is U+03A9, U+03A3, a space and U+0416, so it needs both sets of the stored file. A
    // code without a glyph would be expected to leave a warning.
    const Lines warnings = charLog(LOG_WARNING, [&] {
        ASSERT_TRUE(font_renderString(&greek, "\xCE\xA9\xCE\xA3 \xD0\x96", 0, 18));
    });
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ChrReload, InitAndBuiltInsDropEveryPointerIntoRomFiles)
{
    storeFixture("greek_cyrillic_p.chr");
    store("euro_p.chr", readSourceFile("data/fonts/euro_p.chr"));
    chr_loadStoredSets();
    ASSERT_EQ(registeredFileSets().size(), 4u);
    // Makes a selection while the stored sets are registered, so that the check for size 0 below
    // has something to lose.
    ASSERT_TRUE(chr_selectSize(24));
    // Before a software update removes the files:
    chr_init();
    font_loadBuiltInFonts();
    EXPECT_TRUE(registeredFileSets().empty());
    EXPECT_EQ(chr_getFontSize(), 0);  // no selection survives
    for (const T_FONT_CHAR_SETS& slot : fontCharSets) {
        for (int s = 0; s < slot.noOfCharSets; s++) {
            // The built-in arrays are the only glyph data that may still be referenced, since the
            // stored files are deleted next.
            EXPECT_TRUE(slot.charSets[s].charData == font18_chars || slot.charSets[s].charData == font24_chars);
        }
    }
    rfs_deleteFileByName("*");
    // The '?' of the new selection comes from the built-in table.
    ASSERT_TRUE(chr_selectSize(24));
    // U+20AC was in the deleted file, so the lookup falls back to '?'. Its address has to lie
    // within the built-in array of size 24.
    const T_CHAR_DATA* question = chr_getChar(0x20AC, nullptr);
    const uint8_t* q = reinterpret_cast<const uint8_t*>(question);
    EXPECT_TRUE(q >= font24_chars && q < font24_chars + font24_charsSize);
}

TEST_F(ChrReload, NoReloadWhenTheResourcesAreIncomplete)
{
    storeBundles(*this, {1});
    store("euro_p.chr", readSourceFile("data/fonts/euro_p.chr"));
    chr_init();
    EXPECT_FALSE(res_loadResources());
    // A size of 0 marks an empty slot. A failed load doesn't even register the built-in fonts, so
    // after chr_init the caller is left without any.
    EXPECT_EQ(fontCharSets[0].fontSize, 0);
}

TEST_F(ChrReload, ResourcePlaceholderAndMissingNames)
{
    storeBundles(*this, {4});  // the flags are missing; small cups hold one entry
    // Start-up: the built-in sizes only (the resources are incomplete).
    EXPECT_FALSE(res_loadResources());

    T_BITMAP* reference = nullptr;
    // Entry 3 isn't in the stored bundle, so the image for 0x1003 is expected to be the text
    // "0003?" in size 24.
    ASSERT_TRUE(font_renderString(&reference, "0003?", 0, 24));
    uint32_t length = 0;
    const T_IMAGE_HEADER* placeholder = reinterpret_cast<const T_IMAGE_HEADER*>(res_getMediaAddress(0x1003, &length));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->colorMode, COLOR_MODE_ALPHA8);
    // Only the header carries the colour; the pixels are plain alpha. That is why they can be
    // compared with a reference rendered in colour 0.
    EXPECT_EQ(placeholder->foregroundColor, 0xFF1F1Fu);
    EXPECT_EQ(placeholder->widthVisible, reference->imageHeader.widthVisible);
    EXPECT_EQ(placeholder->heightVisible, reference->imageHeader.heightVisible);
    EXPECT_EQ(length, bitmap_getImageSize(placeholder));
    EXPECT_EQ(0, std::memcmp(bitmapMemory_getPixelData(placeholder), bitmapMemory_getPixelData(&reference->imageHeader),
                             size_t(placeholder->widthVisible) * placeholder->heightVisible));

    // The missing names, one centred line each below the first.
    T_BITMAP* list = nullptr;
    T_BITMAP* name = nullptr;
    ASSERT_TRUE(font_renderString(&list, "Missing resources:", 0xFFFFFF, 18));
    // A second rendering of the first line is needed because res_addMissingResources changes list,
    // while reference keeps the line as it was.
    ASSERT_TRUE(font_renderString(&reference, "Missing resources:", 0xFFFFFF, 18));
    ASSERT_TRUE(font_renderMultiLineString(&name, "flag_resources_p.bin", 0xFFFFFF, 18, FONT_CENTER));
    res_addMissingResources(&list, 18);
    const Alpha got = alphaOf(list);
    const Alpha first = alphaOf(reference);
    const Alpha second = alphaOf(name);
    // The second line starts below the first with a gap of the '!' glyph's vertOffset, which is 4
    // in size 18.
    const int secondTop = first.height + glyphOf('!', 18)->vertOffset;
    ASSERT_EQ(got.width, std::max(first.width, second.width));
    ASSERT_EQ(got.height, secondTop + second.height);
    for (int y = 0; y < got.height; y++) {
        for (int x = 0; x < got.width; x++) {
            const Alpha& line = y < first.height ? first : second;
            // Between the lines row is negative, from -4 to -1, and matches no pixel, so the gap
            // is expected to be 0.
            const int row = y < first.height ? y : y - secondTop;
            // The narrower line is centred and the division rounds down: with 5 columns to spare,
            // 2 go to the left and 3 to the right.
            const int dx = (got.width - line.width) / 2;
            uint8_t expected = 0;
            if (row >= 0 && row < line.height && x >= dx && x - dx < line.width) expected = line.at(x - dx, row);
            ASSERT_EQ(got.at(x, y), expected) << x << "," << y << "\n" << picture(got);
        }
    }
}

} // namespace
