// The decoder against libpng on a corpus written by libpng: every supported
// colour type, sizes, levels, strategies, filters, IDAT splits and
// ancillary chunks; blocking and stepwise decodes give the same bytes.
#include "our_decode.h"
#include "png_reference.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <string>

using pngref::Bytes;
using pngref::WriteOptions;
using pngtest::decodeOurs;
using pngtest::OurImage;

namespace {

// The parameter of the suite: colour type and tRNS flag go into the writer options, while the name
// only labels the test.
struct Variant {
    const char* name;
    int colorType;
    bool trns;
};
const Variant variants[] = {{"rgb", 2, false}, {"palette", 3, false}, {"paletteTrns", 3, true}, {"rgba", 6, false}};

// Builds the failure label. The seed is left out: the size and strategy tests compute it from
// values printed here, so the label is enough to rebuild the file.
std::string describe(const WriteOptions& o)
{
    return "type " + std::to_string(o.colorType) + (o.trns ? "+tRNS" : "") + " " + std::to_string(o.width) + "x" +
           std::to_string(o.height) + " level " + std::to_string(o.level) + " strategy " + std::to_string(o.strategy) +
           " filters " + std::to_string(o.filters);
}

// Decodes the file both ways and compares with libpng.
void checkFile(const Bytes& file, const std::string& what)
{
    // Keeps the label attached to each failure below, since a plain line number would not tell
    // which of the many generated files broke.
    SCOPED_TRACE(what);
    const pngref::Decoded ref = pngref::readPng(file.data(), file.size());
    // A fixture that libpng itself rejects stops here, so it is not mistaken for a decoder
    // mismatch. ASSERT leaves this function only; the caller's loop goes on with its next file.
    ASSERT_TRUE(ref.ok);
    const OurImage blocking = decodeOurs(file, false);
    const OurImage stepwise = decodeOurs(file, true);
    if (ref.colorType == 2 && ref.hasTrns) {
        // An RGB image with a colour key gives no image.
        EXPECT_FALSE(blocking.ok);
        EXPECT_FALSE(stepwise.ok);
        return;
    }
    ASSERT_TRUE(blocking.ok);
    ASSERT_TRUE(stepwise.ok);
    // Once both decodes agree on pixels and palette, the checks further down need to look at the
    // blocking result alone.
    EXPECT_EQ(blocking.pixels, stepwise.pixels);
    EXPECT_EQ(blocking.palette, stepwise.palette);
    EXPECT_EQ(blocking.type, 4u);
    EXPECT_EQ(blocking.width, ref.width);
    EXPECT_EQ(blocking.height, ref.height);
    // The colour type libpng read selects the expected mode: 2 gives mode 1, 3 gives mode 2 and 6
    // gives mode 0.
    switch (ref.colorType) {
    case 2:
        EXPECT_EQ(blocking.colorMode, 1);
        EXPECT_TRUE(blocking.pixels == ref.pixels);
        break;
    case 3:
        EXPECT_EQ(blocking.colorMode, 2);
        EXPECT_EQ(blocking.nrColors, 255);
        EXPECT_TRUE(blocking.pixels == ref.pixels);
        EXPECT_EQ(blocking.palette, ref.palette);
        break;
    default:
        EXPECT_EQ(blocking.colorMode, 0);
        // libpng returns straight alpha, so the reference has to be multiplied by alpha before the
        // bytes can be equal.
        EXPECT_TRUE(blocking.pixels == pngref::premultiply(ref.pixels));
        break;
    }
}

class Conformance : public ::testing::TestWithParam<Variant> {
protected:
    // Sets just the two fields the variant decides; each test then fills in size, level and the
    // rest on its own copy.
    WriteOptions base() const
    {
        WriteOptions o;
        o.colorType = GetParam().colorType;
        o.trns = GetParam().trns;
        return o;
    }
};

// Runs 8 sizes at 10 levels, so 80 files per variant, each decoded twice.
TEST_P(Conformance, SizesAndLevels)
{
    const uint32_t sizes[][2] = {{1, 1}, {2, 1}, {1, 3}, {3, 3}, {7, 5}, {16, 16}, {31, 17}, {64, 64}};
    for (const auto& s : sizes) {
        for (int level = 0; level <= 9; level++) {
            WriteOptions o = base();
            o.width = s[0];
            o.height = s[1];
            o.level = level;
            // Varies the content with size and level: 7 x 5 at level 3 gives 700 + 5 + 3 = 708.
            // Seeds may coincide, as 1 x 1 at level 2 and 1 x 3 at level 0 both get 103, but the
            // sizes then differ.
            o.seed = s[0] * 100 + s[1] + uint32_t(level);
            checkFile(pngref::writePng(o), describe(o));
        }
    }
}

TEST_P(Conformance, StrategiesAndFilters)
{
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    // A single flag pins one filter for the rows; PNG_ALL_FILTERS lets libpng choose per row,
    // which mixes filter types in one image.
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                           PNG_ALL_FILTERS};
    for (int strategy : strategies) {
        for (int filter : filters) {
            // Level 0 is absent because it stores the data uncompressed, where a strategy makes no
            // difference.
            for (int level : {1, 6, 9}) {
                WriteOptions o = base();
                o.width = 37;
                o.height = 23;
                o.level = level;
                o.strategy = strategy;
                o.filters = filter;
                o.seed = uint32_t(strategy * 31 + filter + level);
                checkFile(pngref::writePng(o), describe(o));
            }
        }
    }
}

TEST_P(Conformance, SplitIdatAndAncillaryChunks)
{
    WriteOptions o = base();
    o.width = 20;
    o.height = 11;
    o.ancillary = true;
    const Bytes file = pngref::writePng(o);
    // Checked before any splitting, so a failure here points to the ancillary chunks and not to
    // the IDAT cuts.
    checkFile(file, "ancillary");
    // Pieces of one byte put even the two bytes of the zlib header into different chunks.
    for (size_t piece : {1u, 2u, 3u, 7u, 64u}) {
        const Bytes split = pngref::rechunkIdat(file, piece);
        checkFile(split, "IDAT pieces of " + std::to_string(piece));
        if (GetParam().colorType == 2) continue;
        // The same pixels as the unsplit file.
        EXPECT_EQ(decodeOurs(split, false).pixels, decodeOurs(file, false).pixels);
    }
}

TEST_P(Conformance, FullScreen)
{
    WriteOptions o = base();
    o.width = 600;
    o.height = 1024;
    o.level = 6;
    checkFile(pngref::writePng(o), describe(o));
    // A stored block holds at most 65535 bytes, so in RGBA the 1024 rows of 1 + 2400 bytes need at
    // least 38 blocks.
    o.level = 0; // stored blocks
    checkFile(pngref::writePng(o), describe(o));
}

// The variant name becomes the test suffix, as in Png/Conformance.FullScreen/paletteTrns.
// GoogleTest wants these names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Png, Conformance, ::testing::ValuesIn(variants),
                         [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

} // namespace
