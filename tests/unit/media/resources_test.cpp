// Resources through the real ROM file system on an image file in a
// temporary data root.
#include "drv/flashImage.h"
#include "graphics/bitmap.h"
#include "font/chr.h"
#include "font/font.h"
#include "media/mediaIds.h"
#include "media/resources.h"
#include "png/pngConvert.h"
#include "romfs/romfs.h"
#include "src/paths.h"
#include "support/temp_root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the lowest byte first whatever the host's byte order: 500 = 0x1F4 becomes F4 01 00 00.
void putLe32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; i++) b.push_back(uint8_t(v >> (8 * i)));
}

// Builds the container the loader reads: the entry count, a table with one offset per entry, then
// the entries back to back without padding.
Bytes bundle(const std::vector<Bytes>& entries)
{
    Bytes b;
    putLe32(b, uint32_t(entries.size()));
    // Offsets count from the start of the file, so the first entry follows the table: at 8 with
    // one entry, at 12 with two.
    uint32_t offset = 4 + 4 * uint32_t(entries.size());
    for (const Bytes& e : entries) {
        putLe32(b, offset);
        offset += uint32_t(e.size());
    }
    for (const Bytes& e : entries) b.insert(b.end(), e.begin(), e.end());
    return b;
}

// A ready mode-0 image of w x h in its stored form (24 + 4wh bytes).
Bytes rawImage(uint16_t w, uint16_t h, uint32_t colour)
{
    // 20 header bytes, the pixels, and 4 bytes at the end that stay zero; a 1 x 1 image takes 28
    // bytes.
    Bytes b(24 + 4u * w * h, 0);
    T_IMAGE_HEADER hd = {};
    hd.type = 4;
    hd.widthVisible = hd.widthActual = w;
    hd.heightVisible = hd.heightActual = h;
    hd.colorMode = COLOR_MODE_ARGB32;
    memcpy(b.data(), &hd, 20);
    for (uint32_t i = 0; i < uint32_t(w) * h; i++) memcpy(&b[20 + 4 * i], &colour, 4);
    return b;
}

// Layout: a zero word, the text length, the name length in one byte, the name with its 0 byte,
// then the text and one closing byte. Passing false for terminated puts '!' there, which makes an
// entry whose text does not end where its length says.
Bytes jsonEntry(const std::string& name, const std::string& text, bool terminated)
{
    Bytes b;
    putLe32(b, 0);
    putLe32(b, uint32_t(text.size()));
    b.push_back(uint8_t(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(terminated ? 0 : '!');
    return b;
}

// Runs the resource module on a fresh data root for each test, so stored files cannot carry over.
// A test stores bundles, calls res_loadResources to read them in, and then asks for entries by id.
// An id holds the category in its top four bits and the entry number, counted from 1, in the other
// twelve.
class Resources : public ::testing::Test {
protected:
    tavro_test::TempRoot root;

    void SetUp() override
    {
        // The root has to be set first, so that the flash image is created under the temporary
        // directory; the file system is then started on that flash.
        ASSERT_TRUE(paths_setRoot(root.path().c_str()));
        root.makeDirs("home/tavro/QMT/data");
        bool created = false;
        ASSERT_TRUE(ext_flash_init(&created));
        rfs_initFileSystem();
        bitmapMemory_InitMemory();
        // As the start-up screen does before anything is drawn.
        chr_init();
        // Fonts are needed even though no test draws on a screen, because the placeholder for a
        // missing entry is rendered text.
        font_loadBuiltInFonts();
    }

    void store(const std::string& name, const Bytes& data)
    {
        ASSERT_TRUE(rfs_storeFile(name.c_str(), data.data(), uint32_t(data.size()), 0xC000, true));
        // Storing goes on after the call returns, so wait here; a test may then load or store
        // again at once.
        while (!rfs_readyForUse()) {
        }
    }

    // Every bundle but those listed, each a valid one-entry bundle.
    void storeAllBut(std::initializer_list<int> skip)
    {
        for (uint8_t c = 0; c <= 9; c++) {
            // The internal category is compiled into the program and has no bundle file to store.
            if (c == RES_CATEGORY_INTERNAL || std::find(skip.begin(), skip.end(), c) != skip.end()) continue;
            store(res_getResourceFileName(c), bundle({rawImage(2, 2, 0xFF00FF00u)}));
        }
    }
};

const T_IMAGE_HEADER* header(const uint8_t* p) { return reinterpret_cast<const T_IMAGE_HEADER*>(p); }

TEST_F(Resources, AllTenCategoriesLoad)
{
    // Nothing has been stored yet, so loading reports failure; it succeeds once the nine files
    // exist. Category 6 has its two entries without a file.
    EXPECT_FALSE(res_loadResources());
    storeAllBut({});
    EXPECT_TRUE(res_loadResources());
    for (uint8_t c = 0; c <= 9; c++) EXPECT_EQ(res_getNoOfCategoryResources(c), c == 6 ? 2 : 1) << int(c);
    EXPECT_EQ(res_getNoOfCategoryResources(10), 0);
    EXPECT_EQ(res_getNoOfCategoryResources(15), 0);
}

TEST_F(Resources, EntryOutOfRangeGivesThePlaceholder)
{
    store("smallcup_resources_p.bin", bundle({rawImage(3, 2, 0xFF112233u), rawImage(1, 1, 0xFF445566u)}));
    // The result is ignored on purpose: the other bundles are absent, so loading returns false,
    // yet the one that is present can be used.
    res_loadResources();
    EXPECT_EQ(res_getNoOfCategoryResources(1), 2);

    uint32_t length = 0;
    const uint8_t* first = res_getMediaAddress(0x1001, &length);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(header(first)->widthVisible, 3);
    EXPECT_EQ(length, 24u + 4 * 6);  // up to the second entry

    const uint8_t* miss = res_getMediaAddress(0x1003, &length);
    ASSERT_NE(miss, nullptr);
    EXPECT_EQ(header(miss)->colorMode, COLOR_MODE_ALPHA8);
    EXPECT_EQ(header(miss)->foregroundColor, 0xFF1F1Fu);
    T_BITMAP* expected = nullptr;
    // The placeholder shows the entry number in four digits with a question mark, without the
    // category. It is recognised by its mode, colour and size rather than by its pixels.
    ASSERT_TRUE(font_renderString(&expected, "0003?", 0xFF1F1F, 24));
    EXPECT_EQ(header(miss)->widthVisible, expected->imageHeader.widthVisible);
    EXPECT_EQ(header(miss)->heightVisible, expected->imageHeader.heightVisible);
    EXPECT_EQ(length, bitmap_getImageSize(header(miss)));
    // Entry 0, a missing bundle and an unknown category: the placeholder too.
    for (uint16_t id : {uint16_t(0x1000), uint16_t(0x3001), uint16_t(0xA001)}) {
        const uint8_t* p = res_getMediaAddress(id);
        ASSERT_NE(p, nullptr) << id;
        EXPECT_EQ(header(p)->colorMode, COLOR_MODE_ALPHA8);
    }
}

TEST_F(Resources, InternalRingAndPointDecodeWithoutBundles)
{
    res_loadResources();
    const uint16_t ids[2] = {MEDIA_INTERNAL_RING, MEDIA_INTERNAL_POINT};
    const uint16_t sizes[2][2] = {{379, 361}, {33, 33}};
    for (int i = 0; i < 2; i++) {
        uint32_t length = 0;
        const uint8_t* e = res_getMediaAddress(ids[i], &length);
        ASSERT_NE(e, nullptr);
        // Type 2 marks an entry stored as PNG data behind a 4-byte type field, hence the + 4 and -
        // 4 in the conversion below.
        ASSERT_EQ(header(e)->type, 2u);
        uint16_t state = 0;
        const T_IMAGE_HEADER* img = png_Convert(pngOutputBuffer, e + 4, length - 4, &state);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->colorMode, COLOR_MODE_ARGB32);
        EXPECT_EQ(img->widthVisible, sizes[i][0]);
        EXPECT_EQ(img->heightVisible, sizes[i][1]);
    }
}

TEST_F(Resources, BadBundlesCountAsMissing)
{
    // This bundle is 36 bytes long: count 4, table 4, image 28. The cases below each damage one
    // field of it, except the last, which is too short even for the count.
    Bytes valid = bundle({rawImage(1, 1, 0xFFFFFFFFu)});
    std::vector<std::pair<const char*, Bytes>> bad;
    Bytes b = valid;
    b[0] = 0xF4;
    b[1] = 0x01; // count 500
    bad.push_back({"count 500", b});
    b = valid;
    // A count of 40 needs a table up to byte 164, far beyond the 36 bytes there are.
    b[0] = 40; // table outside the file
    bad.push_back({"table outside", b});
    b = valid;
    b[4] = 4; // offset inside the table
    bad.push_back({"offset in table", b});
    b = valid;
    // Offset 36 is the first byte after the file, so the entry would have no data.
    b[4] = uint8_t(valid.size()); // offset at the end
    bad.push_back({"offset at end", b});
    bad.push_back({"three bytes", Bytes{1, 0, 0}});
    for (const auto& [what, data] : bad) {
        SCOPED_TRACE(what);
        // All bundles are stored in good form first and then one is replaced, so a failed load can
        // be put down to the background bundle alone.
        storeAllBut({});
        store("background_resources_p.bin", data);
        EXPECT_FALSE(res_loadResources());
        EXPECT_EQ(res_getNoOfCategoryResources(3), 0);
        const uint8_t* p = res_getMediaAddress(0x3001);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(header(p)->colorMode, COLOR_MODE_ALPHA8);
    }
}

TEST_F(Resources, RawImageLargerThanItsEntryIsRefused)
{
    Bytes cut = rawImage(4, 4, 0xFF0000FFu);
    // The 4 x 4 image takes 88 bytes with its pixels ending at 84. Cut to 80, its last pixel would
    // be read from the entry that follows. The refusal concerns that entry alone: its neighbour
    // still loads.
    cut.resize(cut.size() - 8);
    store("flag_resources_p.bin", bundle({cut, rawImage(1, 1, 0xFF0000FFu)}));
    res_loadResources();
    EXPECT_EQ(header(res_getMediaAddress(0x4001))->colorMode, COLOR_MODE_ALPHA8);
    EXPECT_EQ(header(res_getMediaAddress(0x4002))->colorMode, COLOR_MODE_ARGB32);
}

TEST_F(Resources, MissingNamesAreListed)
{
    storeAllBut({1, 4});
    EXPECT_FALSE(res_loadResources());
    T_BITMAP* text = nullptr;
    T_BITMAP* expected = nullptr;
    ASSERT_TRUE(font_renderString(&text, "MISSING", 0xFFFFFF, 24));
    // The bitmap is passed by address because the function extends the text already in it.
    res_addMissingResources(&text, 24);
    ASSERT_NE(text, nullptr);
    // One line per missing file below the first.
    ASSERT_TRUE(font_renderMultiLineString(&expected, "MISSING^smallcup_resources_p.bin^flag_resources_p.bin",
                                           0xFFFFFF, 24, FONT_CENTER));
    // Comparing heights checks the number of lines, not the file names in them.
    EXPECT_EQ(text->imageHeader.heightVisible, expected->imageHeader.heightVisible);
}

TEST_F(Resources, Logos)
{
    res_loadResources();
    // Unlike bundle entries, a logo that was never stored gives null and no placeholder, so
    // callers have to check for it.
    EXPECT_EQ(res_getMediaAddress(MEDIA_CUP_LOGO), nullptr);
    EXPECT_EQ(res_getSelectedLogoName(1), nullptr);
    const Bytes img = rawImage(2, 1, 0xFF808080u);
    const std::string longName(60, 'n');
    ASSERT_TRUE(res_storeSelectedLogoResource(1, longName.c_str(), img.data(), uint32_t(img.size())));
    while (!rfs_readyForUse()) {
    }
    ASSERT_NE(res_getSelectedLogoName(1), nullptr);
    // Names are cut to 50 characters; the 60 given here are accepted, not refused.
    EXPECT_EQ(std::string(res_getSelectedLogoName(1)), std::string(50, 'n'));
    uint32_t length = 0;
    const uint8_t* p = res_getMediaAddress(MEDIA_CUP_LOGO, &length);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(length, img.size());
    EXPECT_EQ(0, memcmp(p, img.data(), img.size()));
    size_t fileLength = 0;
    // Starts at a value other than the expected 0, so the check proves that the call wrote it.
    uint16_t attributes = 0xFFFF;
    ASSERT_NE(rfs_getFile("userCupLogo", &fileLength, &attributes), nullptr);
    EXPECT_EQ(attributes, 0);
    EXPECT_EQ(res_getMediaAddress(MEDIA_SCREENSAVER_LOGO), nullptr);
    // Logo numbers are 1 and 2; the neighbours on both sides are refused.
    EXPECT_FALSE(res_storeSelectedLogoResource(3, "x", img.data(), uint32_t(img.size())));
    EXPECT_FALSE(res_storeSelectedLogoResource(0, "x", img.data(), uint32_t(img.size())));
    // The name counts towards the size limit: with 399998 bytes of data a name of one character
    // still fits and one of two does not. The data is all zeros, so storing does not depend on a
    // valid image.
    const Bytes huge(400000 - 2, 0);
    EXPECT_FALSE(res_storeSelectedLogoResource(2, "ab", huge.data(), uint32_t(huge.size())));
    EXPECT_TRUE(res_storeSelectedLogoResource(2, "a", huge.data(), uint32_t(huge.size())));
    while (!rfs_readyForUse()) {
    }
    EXPECT_STREQ(res_getSelectedLogoName(2), "a");
}

TEST_F(Resources, JsonTemplates)
{
    const std::string name70(70, 'k');
    store("json_resources_p.bin",
          bundle({jsonEntry("first", "QUJD", true), jsonEntry("broken", "REVG", false), jsonEntry(name70, "R0hJ", true)}));
    res_loadResources();
    // The broken entry is still counted and listed by name; its missing 0 byte matters only when
    // its text is requested. Template indexes start at 0, so 3 is already past the end.
    EXPECT_EQ(json_getNumberOfJsonTemplates(), 3);
    EXPECT_STREQ(json_getJsonTemplateName(0), "first");
    EXPECT_STREQ(json_getJsonTemplateName(1), "broken");
    EXPECT_EQ(json_getJsonTemplateName(3), nullptr);
    uint16_t length = 0;
    const char* t = json_getJsonTemplate("first", &length);
    ASSERT_NE(t, nullptr);
    // The length leaves out the closing 0 byte.
    EXPECT_EQ(length, 4);
    EXPECT_EQ(std::string(t, length), "QUJD");
    // Not followed by its 0 byte: not found.
    EXPECT_EQ(json_getJsonTemplate("broken", &length), nullptr);
    // Names compare in up to 70 characters.
    t = json_getJsonTemplate((name70 + "y").c_str(), &length);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t, length), "R0hJ");
    EXPECT_EQ(json_getJsonTemplate("firs", &length), nullptr);
}

} // namespace
