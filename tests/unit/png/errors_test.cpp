// The reader's error table, one fixture per code mutated from one valid
// file, the decode types, palettes and the stepwise call counts.
#include "our_decode.h"
#include "png/inflate.h"
#include "png/png.h"
#include "png_reference.h"
#include "streams.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>

using pngref::Bytes;
using pngref::Chunk;
using pngtest::decodeOurs;
using pngtest::OurImage;

namespace {

uint8_t gathered[1 << 20];
// Appends each IDAT payload at soFar and returns the start of the buffer, so the reader sees one
// contiguous stream. Data that does not fit gives null, which the reader reports as
// PNG_ERR_COPIER.
const uint8_t* testCopier(const uint8_t* data, uint32_t length, uint32_t soFar)
{
    if (soFar + length > sizeof gathered) return nullptr;
    memcpy(gathered + soFar, data, length);
    return gathered;
}
const uint8_t* failingCopier(const uint8_t*, uint32_t, uint32_t) { return nullptr; }

uint32_t palette[256];
uint8_t out[1 << 20];

// The outcome of one run. While analysis is not 0 the other fields keep their initial values, so
// check it first.
struct ReaderRun {
    int analysis = 0;
    int decode = 0; // last png_decode result
    int steps = 0;
    int type = PNG_UNUSABLE_FORMAT;
};

// Drives the reader directly, below decodeOurs, to get at its numeric codes. Copier and palette
// location are set on each run because the reader keeps them between calls; passing null here
// really clears what an earlier run had set.
ReaderRun runReader(const Bytes& f, T_IDAT_COPIER copier = testCopier, uint32_t* pal = palette, uint32_t room = sizeof out)
{
    ReaderRun r;
    png_setIdatCopier(copier);
    png_setPaletteLocation(pal);
    r.analysis = png_analyzeImage(f.data(), uint32_t(f.size()));
    if (r.analysis != 0) return r;
    uint32_t size = room;
    // A result of -1 asks for another step, 0 means finished and other values are errors, so the
    // loop ends on success and on failure alike.
    do {
        r.decode = png_decode(out, &size, &r.type);
        r.steps++;
    } while (r.decode == -1);
    return r;
}


// The base fixture. scanlines() and the hand-computed offsets in the tests depend on its 8 x 6
// size, so a change here has to be carried over there.
pngref::WriteOptions small(int colorType)
{
    pngref::WriteOptions o;
    o.colorType = colorType;
    o.width = 8;
    o.height = 6;
    o.level = 9;
    o.paletteSize = 16;
    return o;
}

// The list starts with IHDR, so cs[0] is the header and an insert at begin() + 1 lands right
// behind it.
std::vector<Chunk> chunksOf(int colorType) { return pngref::splitChunks(pngref::writePng(small(colorType))); }

// Gives the first chunk of that type, or null. The pointer goes into the vector, so an insert or
// erase makes it stale.
Chunk* find(std::vector<Chunk>& cs, const char* type)
{
    for (Chunk& c : cs)
        if (c.type == type) return &c;
    return nullptr;
}

// A file whose single IDAT holds the given zlib stream.
Bytes withStream(int colorType, const Bytes& z)
{
    std::vector<Chunk> cs = chunksOf(colorType);
    std::vector<Chunk> keep;
    for (Chunk& c : cs) {
        if (c.type == "IDAT") {
            // IDAT chunks of a PNG stand next to each other, so looking at the last kept chunk is
            // enough to drop the second and later ones. The first has already been replaced by z.
            if (!keep.empty() && keep.back().type == "IDAT") continue;
            keep.push_back({"IDAT", z});
        } else {
            keep.push_back(c);
        }
    }
    return pngref::joinChunks(keep);
}

// Raw scanlines (filter bytes included) of the 8 x 6 RGBA fixture.
Bytes scanlines(uint8_t filter)
{
    // Gives 6 rows of 1 + 32 bytes, 198 in all. The values are filtered bytes, not pixels; the
    // largest is 31 * 5 = 155, so the cast loses nothing.
    Bytes raw;
    for (int y = 0; y < 6; y++) {
        raw.push_back(filter);
        for (int x = 0; x < 32; x++) raw.push_back(uint8_t(x * y));
    }
    return raw;
}

// One row of the table. make is a function so that the fixture is built inside the loop, under the
// trace naming its row. decode counts only when analysis is 0.
struct ErrorCase {
    const char* what;
    std::function<Bytes()> make;
    int analysis;
    int decode;
};

// Overwrites one byte of the IHDR data: 0 to 3 hold the width, 4 to 7 the height, both big-endian,
// then come depth, colour type, compression, filter and interlace at 8 to 12. Setting byte 2 to
// 0x80 on the width of 8 gives 0x8008 = 32776.
Bytes ihdrByte(int colorType, size_t offset, uint8_t value)
{
    std::vector<Chunk> cs = chunksOf(colorType);
    cs[0].data[offset] = value;
    return pngref::joinChunks(cs);
}

TEST(PngErrors, OneFixturePerCode)
{
    // Offsets used in the table: signature 8, length and type 8, IHDR data 13, CRC 4. The IHDR
    // data ends at 29, so 28 bytes fail in the analysis while 30 get through it and fail in the
    // decode. Byte 33 is the top byte of the next chunk's length, and 0x7F there claims about 2
    // GB.
    const ErrorCase cases[] = {
        {"too short", [] { Bytes f = pngref::writePng(small(6)); f.resize(28); return f; }, 27, 0},
        {"signature", [] { Bytes f = pngref::writePng(small(6)); f[1] = 'p'; return f; }, 28, 0},
        {"no IHDR first", [] { auto cs = chunksOf(6); cs[0].type = "IHDX"; return pngref::joinChunks(cs); }, 29, 0},
        {"width 32768", [] { return ihdrByte(6, 2, 0x80); }, 700, 0},
        {"height 32768", [] { return ihdrByte(6, 6, 0x80); }, 700, 0},
        {"16-bit", [] { return ihdrByte(6, 8, 16); }, 701, 0},
        {"1-bit", [] { return ihdrByte(3, 8, 1); }, 701, 0},
        {"2-bit", [] { return ihdrByte(3, 8, 2); }, 701, 0},
        {"4-bit", [] { return ihdrByte(3, 8, 4); }, 701, 0},
        {"grey", [] { return ihdrByte(6, 9, 0); }, 703, 0},
        {"grey and alpha", [] { return ihdrByte(6, 9, 4); }, 703, 0},
        {"compression method", [] { return ihdrByte(6, 10, 1); }, 32, 0},
        {"filter method", [] { return ihdrByte(6, 11, 1); }, 33, 0},
        {"interlace", [] { return ihdrByte(6, 12, 1); }, 34, 0},
        {"ends inside IHDR", [] { Bytes f = pngref::writePng(small(6)); f.resize(30); return f; }, 0, 35},
        {"truncated", [] { Bytes f = pngref::writePng(small(6)); f.resize(f.size() - 20); return f; }, 0, 35},
        {"chunk length past the file", [] { Bytes f = pngref::writePng(small(6)); f[33] = 0x7F; return f; }, 0, 35},
        {"filter type 5", [] { return withStream(6, pngref::zlibCompress(scanlines(5), 6, Z_DEFAULT_STRATEGY)); }, 0, 36},
        {"palette without PLTE", [] {
             auto cs = chunksOf(3);
             std::vector<Chunk> keep;
             // IHDR still says colour type 3, so the image reaches its data without the palette it
             // needs.
             for (auto& c : cs) if (c.type != "PLTE") keep.push_back(c);
             return pngref::joinChunks(keep); }, 0, 37},
        {"257 PLTE entries", [] { auto cs = chunksOf(3); find(cs, "PLTE")->data.assign(771, 9); return pngref::joinChunks(cs); }, 0, 38},
        {"long tRNS", [] {
             auto cs = chunksOf(3);
             // Goes in behind IHDR and PLTE, where tRNS belongs, so its length is the one thing
             // wrong: 257 alphas for a palette that can have 256 entries at most.
             cs.insert(cs.begin() + 2, Chunk{"tRNS", Bytes(257, 1)});
             return pngref::joinChunks(cs); }, 0, 39},
        {"short stream", [] {
             Bytes raw = scanlines(1);
             // Leaves 197 of the 198 bytes. The zlib stream itself is well formed; it merely ends
             // one byte before the last row is full.
             raw.resize(raw.size() - 1);
             return withStream(6, pngref::zlibCompress(raw, 6, Z_DEFAULT_STRATEGY)); }, 0, 40},
        {"RGB tRNS of 4 bytes", [] { auto cs = chunksOf(2); cs.insert(cs.begin() + 1, Chunk{"tRNS", Bytes(4, 1)}); return pngref::joinChunks(cs); }, 0, 41},
        {"tRNS in RGBA", [] { auto cs = chunksOf(6); cs.insert(cs.begin() + 1, Chunk{"tRNS", Bytes(6, 1)}); return pngref::joinChunks(cs); }, 0, 42},
        {"chunk ABCD", [] { auto cs = chunksOf(6); cs.insert(cs.begin() + 1, Chunk{"ABCD", Bytes(3, 1)}); return pngref::joinChunks(cs); }, 0, 69},
        {"no IDAT", [] {
             auto cs = chunksOf(6);
             std::vector<Chunk> keep;
             for (auto& c : cs) if (c.type != "IDAT") keep.push_back(c);
             return pngref::joinChunks(keep); }, 0, 666},
        {"one pixel too big", [] {
             // 355 x 3169 RGBA: 4,499,980 bytes for a room of 4,499,976.
             auto cs = chunksOf(6);
             // Patches the low two bytes of each dimension: 0x0163 = 355 and 0x0C61 = 3169.
             cs[0].data[2] = 0x01; cs[0].data[3] = 0x63; cs[0].data[6] = 0x0C; cs[0].data[7] = 0x61;
             return pngref::joinChunks(cs); }, 0, 900},
        {"zlib header", [] { Bytes z = pngref::idatStream(pngref::writePng(small(6))); z[1] ^= 1; return withStream(6, z); }, 0, 24},
        {"bad NLEN", [] { return withStream(6, streams::storedBadNlen(scanlines(0))); }, 0, 21},
        {"block type 3", [] { return withStream(6, streams::blockType3()); }, 0, 20},
        {"over-long distance", [] { return withStream(6, streams::distanceTooFar()); }, 0, 19},
        {"repeat 16 first", [] { return withStream(6, streams::repeat16First()); }, 0, 17},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes f = c.make();
        // The room applies to every row, but the too-big case is built around it: 4,499,976 bytes
        // hold 1,124,994 RGBA pixels, and 355 * 3169 is 1,124,995.
        const ReaderRun r = runReader(f, testCopier, palette, 4499976);
        EXPECT_EQ(r.analysis, c.analysis);
        // After a failed analysis png_decode was not called, so the 0 in the decode column is a
        // filler.
        if (c.analysis == 0) {
            EXPECT_EQ(r.decode, c.decode);
        }
        // decodeOurs is asked only whether there is an image; both its modes must refuse whatever
        // the reader refuses.
        EXPECT_FALSE(decodeOurs(f, false).ok);
        EXPECT_FALSE(decodeOurs(f, true).ok);
    }
}

TEST(PngErrors, ReaderSetupCodes)
{
    const Bytes pal = pngref::writePng(small(3));
    // A palette image needs somewhere to put its palette, and that is refused in the analysis,
    // before any decode step.
    EXPECT_EQ(runReader(pal, testCopier, nullptr).analysis, PNG_ERR_NO_PALETTE_LOCATION);
    // The length of 100 would pass for a file, so the null pointer alone must cause the error.
    EXPECT_EQ(png_analyzeImage(nullptr, 100), PNG_ERR_NO_FILE);

    // Without a copier the first IDAT is used in place; a second one is 500.
    const Bytes split = pngref::rechunkIdat(pngref::writePng(small(6)), 10);
    EXPECT_EQ(runReader(split, nullptr).decode, PNG_ERR_SECOND_IDAT);
    const Bytes one = pngref::writePng(small(6));
    EXPECT_EQ(runReader(one, nullptr).decode, 0);
    // A copier that is set gets called for a lone IDAT too; otherwise this one-chunk file would
    // decode.
    EXPECT_EQ(runReader(one, failingCopier).decode, PNG_ERR_COPIER);

    // After the end of a decode another step is refused.
    uint32_t size = sizeof out;
    int type;
    // Depends on the run just above, which ended with PNG_ERR_COPIER, and on no new
    // png_analyzeImage in between. A run inserted here would change the state being tested.
    EXPECT_EQ(png_decode(out, &size, &type), PNG_ERR_STATE);
}

TEST(PngErrors, ChecksumsAreNotChecked)
{
    Bytes f = pngref::writePng(small(6));
    const OurImage good = decodeOurs(f, false);
    ASSERT_TRUE(good.ok);
    // Corrupt the Adler-32 trailer (last 4 bytes of the IDAT data) and a CRC.
    std::vector<Chunk> cs = pngref::splitChunks(f);
    // The Adler-32 closes the zlib stream, so flipping its last byte leaves the compressed data
    // intact.
    find(cs, "IDAT")->data.back() ^= 0x55;
    Bytes g = pngref::joinChunks(cs);
    // Byte 29 follows 8 of signature, 8 of length and type and 13 of data. It is changed in the
    // joined file, since it is addressed by file offset.
    g[29] ^= 0xFF; // the IHDR CRC
    const OurImage bad = decodeOurs(g, false);
    ASSERT_TRUE(bad.ok);
    EXPECT_EQ(bad.pixels, good.pixels);
}

TEST(PngDecode, TypesModesAndPalettes)
{
    // RGB: mode 1, B G R; with a colour key no image at all.
    pngref::WriteOptions o = small(2);
    EXPECT_EQ(decodeOurs(pngref::writePng(o), false).colorMode, 1);
    EXPECT_EQ(runReader(pngref::writePng(o)).type, PNG_NO_PALETTE_RGB);
    o.trns = true;
    EXPECT_EQ(runReader(pngref::writePng(o)).type, PNG_NO_PALETTE_RGBA);
    // The reader alone accepts the colour key and reports an RGBA type, as the line above shows;
    // the refusal comes from the decoder built on it.
    EXPECT_FALSE(decodeOurs(pngref::writePng(o), false).ok);

    // 16 PLTE entries and 4 tRNS bytes: 0..3 take the alphas, 4..15 opaque,
    // the rest of the 256 entries 0xFF000000 whatever the previous image had.
    o = small(3);
    o.paletteSize = 256;
    // Decoded first to fill all 256 palette entries, so that leftovers would show up in the
    // 16-entry image that follows.
    ASSERT_TRUE(decodeOurs(pngref::writePng(o), false).ok);
    o.paletteSize = 16;
    std::vector<Chunk> cs = pngref::splitChunks(pngref::writePng(o));
    size_t plte = 0;
    while (cs[plte].type != "PLTE") plte++;
    // Written by hand to get known alphas, and fewer of them than palette entries. The index plte
    // stays valid because the insert is behind it.
    cs.insert(cs.begin() + long(plte) + 1, Chunk{"tRNS", {0, 50, 100, 150}});
    const Bytes f = pngref::joinChunks(cs);
    EXPECT_EQ(runReader(f).type, PNG_PALETTE_RGBA);
    const OurImage img = decodeOurs(f, false);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.colorMode, 2);
    // Stays 255 although the file has 16 PLTE entries and the checks below cover entries 0 to 255.
    EXPECT_EQ(img.nrColors, 255);
    // Taken after the insert, which may move the chunks in memory.
    const uint8_t* p = cs[plte].data.data();
    const uint8_t alphas[4] = {0, 50, 100, 150};
    for (int i = 0; i < 16; i++) {
        const uint32_t rgb = (uint32_t(p[3 * i]) << 16) | (uint32_t(p[3 * i + 1]) << 8) | p[3 * i + 2];
        // Entries are 0xAARRGGBB with the colour not multiplied by alpha: entry 1 with alpha 50
        // and colour 10, 20, 30 would be 0x320A141E.
        EXPECT_EQ(img.palette[size_t(i)], (uint32_t(i < 4 ? alphas[i] : 255) << 24) | rgb) << i;
    }
    for (int i = 16; i < 256; i++) EXPECT_EQ(img.palette[size_t(i)], 0xFF000000u) << i;
    o.trns = false;
    EXPECT_EQ(runReader(pngref::writePng(o)).type, PNG_PALETTE_RGB);
}

TEST(PngDecode, PremultipliesRgba)
{
    // One row of RGBA pixels: alpha 0, 128, 255 and a run through all alphas.
    pngref::WriteOptions o = small(6);
    // 3 single pixels plus one for each of the 256 alphas.
    o.width = 259;
    o.height = 1;
    Bytes px;
    for (int a : {0, 128, 255}) px.insert(px.end(), {255, 100, 7, uint8_t(a)});
    for (int a = 0; a < 256; a++) px.insert(px.end(), {uint8_t(255 - a), uint8_t(a), 201, uint8_t(a)});
    const OurImage img = decodeOurs(pngref::writePng(o, px), false);
    ASSERT_TRUE(img.ok);
    ASSERT_EQ(img.colorMode, 0);
    // Output is B G R A, rounded down. For 255, 100, 7 at alpha 128: blue 7 * 128 / 255 = 3.5
    // gives 3, green 50.2 gives 50, red gives 128.
    const uint8_t first[12] = {0, 0, 0, 0, 3, 50, 128, 128, 7, 100, 255, 255};
    EXPECT_EQ(0, memcmp(img.pixels.data(), first, 12));
    for (size_t i = 0; i < 256; i++) {
        const uint8_t* q = &img.pixels[12 + 4 * i];
        // Integer division pins the truncation: at i = 100, 201 * 100 / 255 is 78.8 and must come
        // out as 78, so rounding to nearest would fail.
        EXPECT_EQ(q[0], 201 * i / 255);
        EXPECT_EQ(q[1], i * i / 255);
        EXPECT_EQ(q[2], (255 - i) * i / 255);
        EXPECT_EQ(q[3], i);
    }
}

TEST(PngDecode, FilteringRulesOnHandMadeScanlines)
{
    // 2 x 2 RGBA: row 0 filtered Average (first row: half the left byte),
    // row 1 Paeth with a tie between left and above.
    Bytes raw = {3, 10, 20, 30, 40, 10, 20, 30, 40, 4, 5, 5, 5, 5, 0, 0, 0, 0};
    // Traced for the first channel: row 0 gives 10, then 10 + 10 / 2 = 15. Row 1 starts with 5 +
    // 10 = 15, taken from above; its second pixel has left 15, above 15 and upper left 10, so both
    // distances are 5 and the result is 0 + 15.
    const Bytes f = withStream(6, pngref::zlibCompress(raw, 6, Z_DEFAULT_STRATEGY));
    std::vector<Chunk> cs = pngref::splitChunks(f);
    // withStream keeps the 8 x 6 header, so the low bytes of width and height are set to 2 to
    // match the 18 raw bytes.
    cs[0].data[3] = 2;
    cs[0].data[7] = 2;
    const Bytes g = pngref::joinChunks(cs);
    const pngref::Decoded ref = pngref::readPng(g.data(), g.size());
    ASSERT_TRUE(ref.ok);
    const OurImage img = decodeOurs(g, false);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.pixels, pngref::premultiply(ref.pixels));
}

int countCalls(const Bytes& f)
{
    const OurImage img = decodeOurs(f, true);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(img.ok);
    return img.calls;
}

TEST(PngDecode, StepwiseCallCounts)
{
    // Calls: analysis with the first chunk, one per further chunk (IEND
    // included), one per DEFLATE block, the filtering, the R/B pass.
    const Bytes raw = scanlines(0);
    std::vector<Chunk> cs = pngref::splitChunks(withStream(6, streams::storedBlocks(raw, 50)));
    const size_t chunks = cs.size();
    // Rounds up: 198 bytes in blocks of 50 make (198 + 49) / 50 = 4, the last one holding 48.
    const size_t blocks = (raw.size() + 49) / 50;
    const Bytes f = pngref::joinChunks(cs);
    // With IHDR, IDAT and IEND this is 3 - 1 + 4 + 2 = 8 calls.
    EXPECT_EQ(countCalls(f), int(chunks - 1 + blocks + 2));
    // Splitting the IDAT data adds one call per extra chunk.
    const Bytes split = pngref::rechunkIdat(f, 17);
    // blocks stays the same, because cutting the data into chunks does not alter the DEFLATE
    // stream inside.
    EXPECT_EQ(countCalls(split), int(pngref::splitChunks(split).size() - 1 + blocks + 2));
}

} // namespace
