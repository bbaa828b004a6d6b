// Bitmaps: creation, copying with palette expansion, loaders, QR codes, tint.
#include "graphics/bitmap.h"
#include "graphics/bitmapMemory.h"
#include "graphics/surfaces.h"

#include <gtest/gtest.h>
#include <qrcodegen.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// For 4-byte pixels only. A coordinate outside the bitmap makes bitmap_getPixel return the first
// pixel, so a wrong x or y here reads pixel 0 instead of failing.
uint32_t pixel32(const T_BITMAP* b, uint16_t x, uint16_t y) {
    uint32_t v;
    std::memcpy(&v, bitmap_getPixel(b, x, y), 4);
    return v;
}

// An image built in ordinary memory, as a decoder or a resource file holds it.
struct ImageBuffer {
    std::vector<uint32_t> words;  // keeps the header 4-aligned

    ImageBuffer(uint16_t w, uint16_t h, uint8_t mode, uint8_t nrColors = 0) {
        T_IMAGE_HEADER probe{};
        probe.widthVisible = w;
        probe.heightVisible = h;
        probe.colorMode = mode;
        probe.nrColors = nrColors;
        uint32_t size = bitmap_getImageSize(&probe);
        // An unsupported mode such as 6 has size 0. It still needs a buffer to be passed to the
        // loaders, so it gets 24 header bytes and two bytes per pixel.
        if (size == 0) {
            size = 24 + 2u * w * h;
        }
        // Rounds up to whole words and adds a spare one: a 3 x 2 alpha image of 34 bytes gets 9 +
        // 1 = 10 words, all zero.
        words.assign((size + 3) / 4 + 1, 0);
        T_IMAGE_HEADER* img = header();
        img->type = 4;
        img->widthVisible = img->widthActual = w;
        img->heightVisible = img->heightActual = h;
        img->colorMode = mode;
        img->nrColors = nrColors;
    }
    T_IMAGE_HEADER* header() { return reinterpret_cast<T_IMAGE_HEADER*>(words.data()); }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
    // The palette starts 20 bytes into the header, four bytes per entry. Nothing checks i, so it
    // must not exceed nrColors.
    void setPalette(int i, uint32_t entry) { std::memcpy(bytes() + 20 + 4 * i, &entry, 4); }
    void setPixel32(int i, uint32_t v) { std::memcpy(bitmapMemory_getPixelData(header()) + 4 * i, &v, 4); }
};

struct BitmapTest : ::testing::Test {
    T_BITMAP* ref = nullptr;
    void SetUp() override {
        bitmapMemory_InitMemory();
        decodeState = 0;
    }
    void TearDown() override {
        bitmapMemory_ClearMemory();
        // Unhooks the doubles that LoaderTest installs, so they don't stay active in tests that
        // run later.
        bitmap_setPngConverter(nullptr);
        bitmap_setMediaLookup(nullptr);
        EXPECT_EQ(gfxSurface_liveCount(), 0);
    }
};

TEST_F(BitmapTest, CreateInEveryMode) {
    // nrColors is the index of the last palette entry, so 3 means four entries and 16 bytes. Mode
    // 4 is recorded as mode 2, and mode 6 yields a bitmap whose image size is 0.
    const struct {
        uint8_t mode;
        uint8_t nrColors;
        uint8_t recorded;
        uint32_t imageSize;  // for 5 x 3
    } cases[] = {
        {0, 0, 0, 24 + 60}, {1, 0, 1, 24 + 45}, {2, 3, 2, 24 + 16 + 15},
        {4, 3, 2, 24 + 16 + 15}, {5, 0, 5, 28 + 15}, {6, 0, 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        bitmap_create(&ref, 5, 3, c.mode, c.nrColors, 0x80402010);
        ASSERT_NE(ref, nullptr);
        const T_IMAGE_HEADER& h = ref->imageHeader;
        EXPECT_EQ(h.type, 4u);
        EXPECT_EQ(h.widthVisible, 5);
        EXPECT_EQ(h.widthActual, 5);
        EXPECT_EQ(h.heightVisible, 3);
        EXPECT_EQ(h.heightActual, 3);
        EXPECT_EQ(h.xOffset, 0);
        EXPECT_EQ(h.yOffset, 0);
        EXPECT_EQ(h.colorMode, c.recorded);
        EXPECT_EQ(bitmap_getImageSize(&h), c.imageSize);
        EXPECT_GE(bitmapMemory_capacity(ref), c.imageSize);
        EXPECT_EQ(ref->prerenderedSurface, nullptr);
        if (c.mode == 0) {
            for (int i = 0; i < 15; i++) {
                EXPECT_EQ(pixel32(ref, i % 5, i / 5), 0x80402010u);
            }
        } else if (c.mode == 2 || c.mode == 4) {
            // In the palette modes the fill colour goes into entry 0 and the indices are all 0, so
            // the picture still has that one colour.
            uint32_t entry;
            std::memcpy(&entry, reinterpret_cast<uint8_t*>(&ref->imageHeader) + 20, 4);
            EXPECT_EQ(entry, 0x80402010u);
            EXPECT_EQ(h.nrColors, 3);
            for (int i = 0; i < 15; i++) {
                EXPECT_EQ(*bitmap_getPixel(ref, i % 5, i / 5), 0);
            }
        } else if (c.mode == 5) {
            // In mode 5 the colour lives in the header, while the pixels are coverage and start at
            // 0.
            EXPECT_EQ(h.foregroundColor, 0x80402010u);
            EXPECT_EQ(h.prerenderText, 0);
            for (int i = 0; i < 15; i++) {
                EXPECT_EQ(*bitmap_getPixel(ref, i % 5, i / 5), 0);
            }
        }
    }
    // One bitmap at a time: each creation released the previous one.
    int blocks = 0;
    for (T_BITMAP* b = bitmapMemory_first(); b != bitmapMemory_end(); b = b->addressNext) {
        // A block without an owner is free, so this counts the blocks in use.
        blocks += b->owner != nullptr;
    }
    EXPECT_EQ(blocks, 1);
}

TEST_F(BitmapTest, CreateRefusesEmptyAndOversizedWithoutWriting) {
    // A valid bitmap comes first, so the null after the empty request shows that a refused
    // creation also clears the reference.
    bitmap_create(&ref, 4, 4, COLOR_MODE_ARGB32, 0, 1);
    ASSERT_NE(ref, nullptr);
    bitmap_create(&ref, 0, 10, COLOR_MODE_ARGB32, 0, 1);
    EXPECT_EQ(ref, nullptr);
    // 4 * 65535 * 65535 does not fit in 32 bits; nothing may be written.
    std::memset(bitmapMemory + BITMAP_BLOCK_HEADER_SIZE, 0xA5, 4096);
    // With one byte per pixel, 65535 * 65535 = 4,294,836,225 still fits in 32 bits. Modes 2 and 5
    // therefore test a request that is merely too large, modes 0 and 1 one whose byte count would
    // wrap.
    for (uint8_t mode : {0, 1, 2, 5, 6}) {
        bitmap_create(&ref, 65535, 65535, mode, 0, 0x12345678);
        EXPECT_EQ(ref, nullptr) << int(mode);
    }
    for (int i = 0; i < 4096; i++) {
        ASSERT_EQ(bitmapMemory[BITMAP_BLOCK_HEADER_SIZE + i], 0xA5) << i;
    }
    // The first block is directly followed by the end, so the pool is a single block again and the
    // refused requests left no fragments.
    EXPECT_EQ(bitmapMemory_first()->addressNext, bitmapMemory_end());
}

TEST_F(BitmapTest, CreateFailsCleanlyWhenThePoolIsFull) {
    T_BITMAP* hog = nullptr;
    // Takes all but three block headers' worth of the pool, so the 10 x 10 picture with its 400
    // pixel bytes finds no room.
    ASSERT_NE(bitmapMemory_Allocate(&hog, BITMAP_MEMORY_SIZE - 3 * BITMAP_BLOCK_HEADER_SIZE), nullptr);
    bitmap_create(&ref, 10, 10, COLOR_MODE_ARGB32, 0, 0);
    EXPECT_EQ(ref, nullptr);
}

TEST_F(BitmapTest, PaletteExpansionPremultiplies) {
    // Each colour channel becomes channel * alpha / 255, rounded down. In 0x7F102030, alpha 127
    // turns 16, 32 and 48 into 7, 15 and 23, hence 0x7F070F17. Rounding to nearest would give 8,
    // 16 and 24.
    const struct {
        uint32_t entry;
        uint32_t pixel;
    } cases[] = {
        {0x00FFFFFF, 0x00000000}, {0x80FF0000, 0x80800000}, {0xFF123456, 0xFF123456},
        {0x80FFFFFF, 0x80808080}, {0x01FF80FF, 0x01010001}, {0x7F102030, 0x7F070F17},
    };
    const int n = sizeof cases / sizeof cases[0];
    for (uint8_t mode : {COLOR_MODE_PALETTE, COLOR_MODE_PALETTE4}) {
        ImageBuffer img(n, 2, mode, n - 1);
        // These two differ from what a new bitmap would have (0 and the visible height), so the
        // checks below notice if the header isn't carried over.
        img.header()->xOffset = 3;
        img.header()->heightActual = 7;
        for (int i = 0; i < n; i++) {
            img.setPalette(i, cases[i].entry);
            bitmapMemory_getPixelData(img.header())[i] = static_cast<uint8_t>(i);
            // The second row runs through the palette backwards, so reading the first row twice or
            // using a wrong row width shows up.
            bitmapMemory_getPixelData(img.header())[n + i] = static_cast<uint8_t>(n - 1 - i);
        }
        bitmap_addImageFromHeader(&ref, img.header());
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->imageHeader.colorMode, COLOR_MODE_ARGB32);
        EXPECT_EQ(ref->imageHeader.xOffset, 3);
        EXPECT_EQ(ref->imageHeader.heightActual, 7);
        // The block must be sized for the expanded four-byte pixels, not for the one-byte indices
        // of the source.
        EXPECT_GE(bitmapMemory_capacity(ref), 24u + 4 * 2 * n);
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(pixel32(ref, i, 0), cases[i].pixel) << std::hex << cases[i].entry;
            EXPECT_EQ(pixel32(ref, i, 1), cases[n - 1 - i].pixel);
        }
    }
}

TEST_F(BitmapTest, IndexBeyondThePaletteShowsNothing) {
    // nrColors 0 means a single entry, so index 0 is valid and 200 lies far outside. It has to
    // give a clear pixel rather than whatever bytes follow the palette.
    ImageBuffer img(2, 1, COLOR_MODE_PALETTE, 0);
    img.setPalette(0, 0xFF00FF00);
    bitmapMemory_getPixelData(img.header())[1] = 200;
    bitmap_addImageFromHeader(&ref, img.header());
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(pixel32(ref, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(pixel32(ref, 1, 0), 0u);
}

TEST_F(BitmapTest, CopiesOtherModesAsTheyAre) {
    T_BITMAP* text = nullptr;
    bitmap_create(&text, 8, 3, COLOR_MODE_ALPHA8, 0, 0x00FF00);
    // The largest value is 230, so the 24 pixels stay distinct within a byte.
    for (int i = 0; i < 24; i++) {
        bitmap_getPixelData(text)[i] = static_cast<uint8_t>(i * 10);
    }
    bitmap_addImageFromHeader(&ref, &text->imageHeader);
    ASSERT_NE(ref, nullptr);
    // Compares header, colour and pixels in one go, with the length taken from the source image.
    EXPECT_EQ(0, std::memcmp(&ref->imageHeader, &text->imageHeader, bitmap_getImageSize(&text->imageHeader)));
    // Unsupported modes and null images store nothing.
    ImageBuffer odd(2, 2, 6);
    T_BITMAP* other = nullptr;
    bitmap_addImageFromHeader(&other, odd.header());
    bitmap_addImageFromHeader(&other, nullptr);
    EXPECT_EQ(other, nullptr);
}

TEST_F(BitmapTest, PixelAccess) {
    bitmap_create(&ref, 4, 3, COLOR_MODE_ARGB32, 0, 0);
    // Pixel (2, 1) is number 1 * 4 + 2 = 6, at four bytes each.
    EXPECT_EQ(bitmap_getPixel(ref, 2, 1), bitmap_getPixelData(ref) + 4 * (4 + 2));
    // Coordinates equal to the width or height are already outside. They yield the first pixel,
    // not null, so callers can't detect the error from the pointer.
    EXPECT_EQ(bitmap_getPixel(ref, 4, 0), bitmap_getPixelData(ref));
    EXPECT_EQ(bitmap_getPixel(ref, 0, 3), bitmap_getPixelData(ref));
    bitmap_create(&ref, 4, 3, COLOR_MODE_ALPHA8, 0, 0);
    EXPECT_EQ(bitmap_getPixel(ref, 3, 2), bitmap_getPixelData(ref) + 11);
    EXPECT_EQ(bitmap_getPixelData(ref), reinterpret_cast<uint8_t*>(&ref->imageHeader) + 24);
    EXPECT_EQ(bitmap_getPixel(ref, 100, 100), bitmap_getPixelData(ref));
    EXPECT_EQ(bitmap_getPixel(nullptr, 0, 0), nullptr);
    EXPECT_EQ(bitmap_getPixelData(nullptr), nullptr);
}

// The factor scales R, G and B by factor / 255, rounded down, and leaves alpha alone. What gets
// scaled depends on the mode: the pixels in modes 0 and 1, the palette entries in mode 2, nothing
// in mode 5.
TEST_F(BitmapTest, TintPerMode) {
    const uint32_t factor = 0x8040FF;  // R x 128/255, G x 64/255, B unchanged
    bitmap_create(&ref, 2, 1, COLOR_MODE_ARGB32, 0, 0x80FF8040);
    bitmap_prerender(ref);
    bitmap_applyRgbFactor(ref, factor);
    // R is 255 * 128 / 255 = 128, G is 128 * 64 / 255 = 32 and B stays 64. Alpha 0x80 is kept.
    EXPECT_EQ(pixel32(ref, 0, 0), 0x80802040u);
    EXPECT_EQ(pixel32(ref, 1, 0), 0x80802040u);

    bitmap_create(&ref, 2, 1, COLOR_MODE_RGB24, 0, 0);
    // Mode 1 stores blue first, so the factor's red part applies to the third byte of a pixel.
    const uint8_t bgr[6] = {0x40, 0x80, 0xFF, 0xFF, 0xFF, 0xFF};
    std::memcpy(bitmap_getPixelData(ref), bgr, 6);
    bitmap_applyRgbFactor(ref, factor);
    const uint8_t tinted[6] = {0x40, 0x20, 0x80, 0xFF, 0x40, 0x80};
    EXPECT_EQ(0, std::memcmp(bitmap_getPixelData(ref), tinted, 6));

    bitmap_create(&ref, 3, 1, COLOR_MODE_PALETTE, 1, 0xFFFF8040);
    // Writes the second palette entry, 0x7FFFFFFF in little-endian order; bitmap_create has set
    // only the first.
    std::memcpy(reinterpret_cast<uint8_t*>(&ref->imageHeader) + 24, "\xFF\xFF\xFF\x7F", 4);
    bitmapMemory_getPixelData(&ref->imageHeader)[0] = 0x33;  // an index, not a colour
    bitmap_applyRgbFactor(ref, factor);
    uint32_t e0, e1;
    std::memcpy(&e0, reinterpret_cast<uint8_t*>(&ref->imageHeader) + 20, 4);
    std::memcpy(&e1, reinterpret_cast<uint8_t*>(&ref->imageHeader) + 24, 4);
    EXPECT_EQ(e0, 0xFF802040u);
    EXPECT_EQ(e1, 0x7F8040FFu);
    EXPECT_EQ(bitmapMemory_getPixelData(&ref->imageHeader)[0], 0x33);

    bitmap_create(&ref, 4, 1, COLOR_MODE_ALPHA8, 0, 0xFFFFFF);
    std::memset(bitmap_getPixelData(ref), 0xC0, 4);
    bitmap_applyRgbFactor(ref, 0);
    // Even factor 0 changes neither the text colour nor the coverage.
    EXPECT_EQ(ref->imageHeader.foregroundColor, 0xFFFFFFu);
    EXPECT_EQ(bitmap_getPixelData(ref)[3], 0xC0);

    // Factor 0: black, shape (alpha) kept.
    bitmap_create(&ref, 1, 1, COLOR_MODE_ARGB32, 0, 0x7F7F3F1F);
    bitmap_applyRgbFactor(ref, 0);
    EXPECT_EQ(pixel32(ref, 0, 0), 0x7F000000u);
    // Passes if the call returns at all.
    bitmap_applyRgbFactor(nullptr, 0);
}

// --- QR codes

int versionSize(const std::string& text) {
    uint8_t qr[qrcodegen_BUFFER_LEN_MAX];
    uint8_t tmp[qrcodegen_BUFFER_LEN_MAX];
    if (!qrcodegen_encodeText(text.c_str(), tmp, qr, qrcodegen_Ecc_MEDIUM, 1, 40, qrcodegen_Mask_AUTO, true)) {
        return 0;
    }
    return qrcodegen_getSize(qr);
}

TEST_F(BitmapTest, QrSizesAndModules) {
    // n is the side in modules, module the pixels per module. "HELLO" gives 21 * 6 = 126 pixels,
    // and the rows are widened to cairo's stride of 128. The version 5 text gives 185 and 188.
    const struct {
        std::string text;
        int n;
        int module;
    } cases[] = {
        {"HELLO", 21, 6},                              // version 1
        {std::string(70, 'x'), 37, 5},                 // version 5, byte mode
        {std::string(100, 'y'), 41, 4},                // version 6
        {std::string(154, 'A'), 41, 4},                // the longest text, alphanumeric
        {"https://example.com/service?id=42", 29, 6},  // version 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(versionSize(c.text), c.n);
        const uint8_t n = bitmap_createQR(&ref, c.text.c_str());
        ASSERT_EQ(n, c.n);
        ASSERT_NE(ref, nullptr);
        const T_IMAGE_HEADER& h = ref->imageHeader;
        const int side = c.module * c.n;
        EXPECT_EQ(h.colorMode, COLOR_MODE_ALPHA8);
        EXPECT_EQ(h.foregroundColor, 0xFFFFFFu);
        EXPECT_EQ(h.heightVisible, side);
        EXPECT_EQ(h.widthVisible, cairo_format_stride_for_width(CAIRO_FORMAT_A8, side));
        EXPECT_EQ(h.widthVisible % 4, 0);
        // Every pixel matches its module; the padding columns are clear.
        uint8_t qr[qrcodegen_BUFFER_LEN_MAX];
        uint8_t tmp[qrcodegen_BUFFER_LEN_MAX];
        // Error correction level, mask choice and level boosting have to match those of
        // bitmap_createQR, otherwise a correct bitmap would show a different module pattern.
        ASSERT_TRUE(qrcodegen_encodeText(c.text.c_str(), tmp, qr, qrcodegen_Ecc_MEDIUM, 1, 6, qrcodegen_Mask_AUTO,
                                         true));
        int mismatches = 0;
        for (int y = 0; y < h.heightVisible; y++) {
            for (int x = 0; x < h.widthVisible; x++) {
                // For "HELLO" the columns 126 and 127 are padding; x < side makes them expect 0
                // instead of asking for a module 21 that doesn't exist.
                const bool dark = x < side && qrcodegen_getModule(qr, x / c.module, y / c.module);
                mismatches += *bitmap_getPixel(ref, x, y) != (dark ? 255 : 0);
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(BitmapTest, QrRefusesAndKeepsTheReference) {
    bitmap_createQR(&ref, "KEEP");
    T_BITMAP* before = ref;
    ASSERT_NE(before, nullptr);
    // One character more than the longest text accepted above.
    EXPECT_EQ(bitmap_createQR(&ref, std::string(155, 'A').c_str()), 0);
    EXPECT_EQ(bitmap_createQR(&ref, ""), 0);
    EXPECT_EQ(bitmap_createQR(&ref, nullptr), 0);
    // Fits the length rule but not version 6 in byte mode.
    EXPECT_EQ(bitmap_createQR(&ref, std::string(150, 'z').c_str()), 0);
    // Unlike bitmap_create, which clears the reference when it refuses, a refused QR code leaves
    // the old bitmap in place.
    EXPECT_EQ(ref, before);
}

// --- Loaders, with a decoder double that takes a given number of steps

struct FakeDecoder {
    int stepsToTake = 1;  // calls of a stepwise decode until it finishes
    bool fails = false;
    int calls = 0;
    int blockingCalls = 0;
    const uint8_t* lastFile = nullptr;
    uint32_t lastLength = 0;
    // Borrowed, not owned: the buffer must live as long as loads can reach the double.
    ImageBuffer* image = nullptr;
    int stepsTaken = 0;
};
// fakeConvert gets no context argument, so its settings and its call record live here.
// LoaderTest::SetUp resets them for each test.
FakeDecoder fake;

// On entry, state 0 asks for a complete decode in one call, 1 starts a stepwise decode and other
// values continue it. On return, 2 means unfinished and 0 finished. With stepsToTake 4 the state
// goes 1, 2, 2, 2, 0.
T_IMAGE_HEADER* fakeConvert(const uint8_t* file, uint32_t length, uint16_t* state) {
    fake.calls++;
    fake.lastFile = file;
    fake.lastLength = length;
    if (*state == 0) {
        fake.blockingCalls++;
        return fake.fails ? nullptr : fake.image->header();
    }
    if (*state == 1) {
        fake.stepsTaken = 0;
    }
    fake.stepsTaken++;
    if (fake.stepsTaken < fake.stepsToTake) {
        *state = 2;
        // An image is returned although the decode isn't finished, so a loader that judges by the
        // pointer instead of the state would store it too early.
        return fake.image->header();
    }
    *state = 0;
    // fails takes effect only here, at the last step of a stepwise decode; the earlier steps look
    // normal.
    return fake.fails ? nullptr : fake.image->header();
}

struct Entries {
    std::vector<uint8_t> png;  // type 2, then "file" bytes
    std::vector<uint32_t> raw; // a ready image (4-aligned)
    // Kept apart from the size of raw, which includes rounding and a spare word: 34 bytes against
    // 40.
    uint32_t rawLength = 0;
};
Entries entries;

// The pointers lead into the vectors of entries, so they hold only until those are reassigned.
const uint8_t* fakeLookup(uint16_t id, uint32_t* length) {
    switch (id) {
    case 0x3001:
        *length = static_cast<uint32_t>(entries.png.size());
        return entries.png.data();
    case 0x3002:
        *length = entries.rawLength;
        return reinterpret_cast<const uint8_t*>(entries.raw.data());
    default:
        *length = 0;
        return nullptr;
    }
}

const uint8_t PNG_FILE[16] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

struct LoaderTest : BitmapTest {
    // A member of the fixture, because fake.image points to it for the whole test.
    ImageBuffer decoded{40, 30, COLOR_MODE_ARGB32};
    void SetUp() override {
        BitmapTest::SetUp();
        fake = FakeDecoder{};
        fake.image = &decoded;
        for (int i = 0; i < 40 * 30; i++) {
            // The low bits hold the pixel's number, so a test can tell from a value where it came
            // from.
            decoded.setPixel32(i, 0xFF000000u | static_cast<uint32_t>(i));
        }
        bitmap_setPngConverter(fakeConvert);
        bitmap_setMediaLookup(fakeLookup);
        entries.png.assign(4 + sizeof PNG_FILE, 0);
        // The first byte marks the entry as a PNG; the file itself starts after four bytes.
        entries.png[0] = 2;
        std::memcpy(entries.png.data() + 4, PNG_FILE, sizeof PNG_FILE);
        ImageBuffer raw(3, 2, COLOR_MODE_ALPHA8);
        raw.header()->foregroundColor = 0x123456;
        entries.raw = raw.words;
        entries.rawLength = bitmap_getImageSize(raw.header());
    }
};

TEST_F(LoaderTest, NonBlockingFileLoadTakesOneStepPerCall) {
    uint16_t w = 7, h = 9;
    // Odd starting values show that the call writes nothing before the first decode.
    bitmap_getDecodedPngDimensions(&w, &h);  // no decode yet: unchanged
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
    fake.stepsToTake = 4;
    for (int call = 1; call <= 3; call++) {
        EXPECT_FALSE(bitmap_renderFromFileNonBlocking(&ref, PNG_FILE, sizeof PNG_FILE, 0)) << call;
        EXPECT_NE(decodeState, 0);
        EXPECT_EQ(ref, nullptr);
        // Exactly one decoder step per call, so the caller gets control back in between.
        EXPECT_EQ(fake.calls, call);
    }
    EXPECT_TRUE(bitmap_renderFromFileNonBlocking(&ref, PNG_FILE, sizeof PNG_FILE, 0));
    EXPECT_EQ(decodeState, 0);
    EXPECT_EQ(fake.calls, 4);
    EXPECT_EQ(fake.blockingCalls, 0);
    EXPECT_EQ(fake.lastFile, PNG_FILE);
    EXPECT_EQ(fake.lastLength, sizeof PNG_FILE);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->imageHeader.widthVisible, 40);
    // Pixel (5, 2) is number 2 * 40 + 5 = 85.
    EXPECT_EQ(pixel32(ref, 5, 2), 0xFF000000u | 85);
    // A mode-0 image gets its surface over its own pixels.
    ASSERT_NE(ref->prerenderedSurface, nullptr);
    EXPECT_EQ(cairo_image_surface_get_data(ref->prerenderedSurface), bitmap_getPixelData(ref));
    EXPECT_EQ(cairo_image_surface_get_stride(ref->prerenderedSurface),
              cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, 40));
    bitmap_getDecodedPngDimensions(&w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
}

TEST_F(LoaderTest, FailedDecodeKeepsTheOldBitmapAndSurface) {
    bitmap_create(&ref, 2, 2, COLOR_MODE_ARGB32, 0, 0xFF00FF00);
    bitmap_prerender(ref);
    T_BITMAP* old = ref;
    cairo_surface_t* surface = ref->prerenderedSurface;
    fake.stepsToTake = 2;
    fake.fails = true;
    EXPECT_FALSE(bitmap_renderFromFileNonBlocking(&ref, PNG_FILE, sizeof PNG_FILE, 0));
    // A failed decode also reports true, meaning that there is nothing left to do. A caller that
    // waits for true stops here, but must look at the bitmap to learn the outcome.
    EXPECT_TRUE(bitmap_renderFromFileNonBlocking(&ref, PNG_FILE, sizeof PNG_FILE, 0));
    EXPECT_EQ(decodeState, 0);
    EXPECT_EQ(ref, old);
    // The old surface has to survive together with the pixels it was made for.
    EXPECT_EQ(ref->prerenderedSurface, surface);
    EXPECT_EQ(pixel32(ref, 1, 1), 0xFF00FF00u);
    EXPECT_FALSE(bitmap_renderFromPngFile(&ref, PNG_FILE, sizeof PNG_FILE));
    EXPECT_EQ(ref, old);
}

TEST_F(LoaderTest, BlockingLoadsCancelAStepwiseDecode) {
    fake.stepsToTake = 5;
    // Leaves a decode open after the first of five steps, so the blocking load has to drop it.
    EXPECT_FALSE(bitmap_renderFromFileNonBlocking(&ref, PNG_FILE, sizeof PNG_FILE, 0));
    ASSERT_NE(decodeState, 0);
    EXPECT_TRUE(bitmap_renderFromPngFile(&ref, PNG_FILE, sizeof PNG_FILE));
    EXPECT_EQ(fake.blockingCalls, 1);
    EXPECT_EQ(decodeState, 0);
    ASSERT_NE(ref, nullptr);
    ASSERT_NE(ref->prerenderedSurface, nullptr);

    EXPECT_FALSE(bitmap_renderFromFileNonBlocking(&ref, PNG_FILE, sizeof PNG_FILE, 0));
    // The open decode belongs to ref, yet loading into another reference cancels it as well:
    // decodeState is shared by all loads.
    T_BITMAP* other = nullptr;
    bitmap_renderFromResource(&other, 0x3001);
    EXPECT_EQ(fake.blockingCalls, 2);
    EXPECT_EQ(decodeState, 0);
    EXPECT_NE(other, nullptr);
    EXPECT_EQ(fake.lastFile, entries.png.data() + 4);
    EXPECT_EQ(fake.lastLength, entries.png.size() - 4);
}

TEST_F(LoaderTest, BlockingFileLoadNeedsThePngSignature) {
    // Differs from the signature in the fourth byte; the rest is zero.
    const uint8_t notPng[16] = {137, 'P', 'N', 'X'};
    EXPECT_FALSE(bitmap_renderFromPngFile(&ref, notPng, sizeof notPng));
    // Starts correctly but is shorter than the eight signature bytes.
    EXPECT_FALSE(bitmap_renderFromPngFile(&ref, PNG_FILE, 5));
    EXPECT_FALSE(bitmap_renderFromPngFile(&ref, nullptr, 100));
    // All three are turned away before the decoder is called.
    EXPECT_EQ(fake.calls, 0);
    EXPECT_EQ(ref, nullptr);
}

TEST_F(LoaderTest, QuarterScaleOnlyForMode0AtScale21To25) {
    ImageBuffer big(400, 300, COLOR_MODE_ARGB32);
    for (int i = 0; i < 400 * 300; i++) {
        big.setPixel32(i, static_cast<uint32_t>(i));
    }
    fake.image = &big;
    const struct {
        uint8_t scale;
        uint16_t w, h;
    } cases[] = {{25, 100, 75}, {21, 100, 75}, {50, 400, 300}, {20, 400, 300}, {26, 400, 300}, {0, 400, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.scale));
        for (int i = 0; i < 400 * 300; i++) {
            // Pixels and sizes are written afresh, so a case doesn't depend on what the previous
            // load did to the decoder's buffer.
            big.setPixel32(i, static_cast<uint32_t>(i));
        }
        big.header()->widthVisible = big.header()->widthActual = 400;
        big.header()->heightVisible = big.header()->heightActual = 300;
        EXPECT_TRUE(bitmap_renderFromFileNonBlocking(&ref, PNG_FILE, sizeof PNG_FILE, c.scale));
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->imageHeader.widthVisible, c.w);
        EXPECT_EQ(ref->imageHeader.widthActual, c.w);
        EXPECT_EQ(ref->imageHeader.heightVisible, c.h);
        EXPECT_EQ(ref->imageHeader.heightActual, c.h);
        const uint32_t step = 400 / c.w;
        // Scaling picks every fourth pixel of every fourth row without averaging. At 100 x 75,
        // pixel (3, 2) comes from (12, 8), so its value is 8 * 400 + 12 = 3212; at full size it is
        // 803.
        EXPECT_EQ(pixel32(ref, 3, 2), 2 * step * 400 + 3 * step);
        // The last pixel catches a drift that grows along the rows: at 100 x 75 it comes from
        // (396, 296), value 118796.
        EXPECT_EQ(pixel32(ref, c.w - 1, c.h - 1), (c.h - 1) * step * 400 + (c.w - 1) * step);
        EXPECT_EQ(cairo_image_surface_get_width(ref->prerenderedSurface), c.w);
    }
    // A palette image stays at full size.
    ImageBuffer pal(400, 300, COLOR_MODE_PALETTE, 0);
    pal.setPalette(0, 0xFFFF0000);
    fake.image = &pal;
    EXPECT_TRUE(bitmap_renderFromFileNonBlocking(&ref, PNG_FILE, sizeof PNG_FILE, 25));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->imageHeader.widthVisible, 400);
    EXPECT_EQ(ref->imageHeader.colorMode, COLOR_MODE_ARGB32);
}

TEST_F(LoaderTest, NonBlockingResourceLoads) {
    // Missing: finished at once, nothing stored.
    EXPECT_TRUE(bitmap_renderFromResourceNonBlocking(&ref, 0x3099));
    EXPECT_EQ(ref, nullptr);
    // A raw image: stored in the same call, no surface for mode 5.
    EXPECT_TRUE(bitmap_renderFromResourceNonBlocking(&ref, 0x3002));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->imageHeader.colorMode, COLOR_MODE_ALPHA8);
    EXPECT_EQ(ref->imageHeader.foregroundColor, 0x123456u);
    EXPECT_EQ(ref->prerenderedSurface, nullptr);
    // A ready image is copied without going through the decoder.
    EXPECT_EQ(fake.calls, 0);
    // A PNG entry: decoded from byte 4, bounded by the entry.
    fake.stepsToTake = 3;
    // A second reference, so the raw bitmap just loaded stays in the pool during the decode.
    T_BITMAP* png = nullptr;
    EXPECT_FALSE(bitmap_renderFromResourceNonBlocking(&png, 0x3001));
    EXPECT_FALSE(bitmap_renderFromResourceNonBlocking(&png, 0x3001));
    EXPECT_TRUE(bitmap_renderFromResourceNonBlocking(&png, 0x3001));
    EXPECT_EQ(fake.calls, 3);
    EXPECT_EQ(fake.lastFile, entries.png.data() + 4);
    EXPECT_EQ(fake.lastLength, sizeof PNG_FILE);
    ASSERT_NE(png, nullptr);
    EXPECT_NE(png->prerenderedSurface, nullptr);
}

TEST_F(LoaderTest, RawResourceLargerThanItsEntryIsRefused) {
    // The entry now claims 33 bytes while its header describes 34. Copying by the header would
    // read past the entry's end.
    entries.rawLength -= 1;
    bitmap_renderFromResource(&ref, 0x3002);
    EXPECT_EQ(ref, nullptr);
    // Refusal counts as finished, so the caller doesn't keep trying.
    EXPECT_TRUE(bitmap_renderFromResourceNonBlocking(&ref, 0x3002));
    EXPECT_EQ(ref, nullptr);
    // With the true length the same entry loads, so the length alone caused the refusal.
    entries.rawLength += 1;
    bitmap_renderFromResource(&ref, 0x3002);
    EXPECT_NE(ref, nullptr);
}

}  // namespace
