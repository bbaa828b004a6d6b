// PNG reader: analysis of the signature and IHDR, then one step per chunk,
// per DEFLATE block and for the un-filtering.
#include "png/png.h"

#include "bsp/sysTick.h"
#include "png/inflate.h"
#include "src/diagLog.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Decodes a PNG held in memory into raw pixel rows, with module-level variables carrying the
// progress from one call to the next. png_analyzeImage() accepts or refuses the header and moves
// the state to INITIALISED; each png_decode() call then runs one step() until DONE. Chunks come
// first: image data is gathered or pointed to, and the palette goes straight to the caller's
// store. After IEND the same output buffer receives the inflated rows and is then un-filtered in
// place, so the file, out and outSize must stay the same between calls. The swap functions are
// separate passes over finished pixels.
constexpr uint32_t MIN_FILE_SIZE = 29;
// Exclusive limit. At 32767 x 32767 with 4 bytes per pixel, the rows and their filter bytes take
// 32767 x 131069 = 4,294,737,923 bytes, which still fits in 32 bits.
constexpr uint32_t MAX_DIMENSION = 32768;
constexpr uint16_t LOG_PNG_DEBUG = static_cast<uint16_t>(LOG_PNG) | static_cast<uint16_t>(LOG_DEBUG);
constexpr uint16_t LOG_PNG_NOTICE = static_cast<uint16_t>(LOG_PNG) | static_cast<uint16_t>(LOG_NOTICE);

// Reader state: one decode at a time.
const uint8_t* fileStart;
uint32_t fileSize;
// Offset of the next chunk's length field from fileStart.
uint32_t readPosition;
uint32_t imageWidth;
uint32_t imageHeight;
uint8_t colorType;
uint8_t bitDepth;
// Caller-owned store of 256 entries; png_analyzeImage() does not reset it, nor the copier.
uint32_t* paletteLocation;
uint32_t paletteEntries;
bool paletteSeen;
bool transparency;
uint8_t colorKey[3];
// Points into the file itself when no copier is set, otherwise to the start of the copier's
// gathered data.
const uint8_t* idatStart;
uint32_t idatLength;
T_IDAT_COPIER idatCopier;
int errorCode;
int state = UNKNOWN;
uint16_t startTick;
uint32_t longestStep;
// Bytes the inflater produced, including one filter byte per row.
uint32_t decodedBytes;

// PNG integers are big-endian. Assembling them bytewise works at unaligned chunk offsets: 00 00 01
// 2C gives 300.
inline uint32_t readBe32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// png_analyzeImage() admits only colour types 2, 3 and 6, so the last case is type 6.
inline uint32_t bytesPerPixel()
{
    return colorType == 2 ? 3u : (colorType == 3 ? 1u : 4u);
}

inline uint32_t rowBytes() { return imageWidth * bytesPerPixel(); }

// Picks the neighbour closest to a + b - c. Its distances reduce to |b - c|, |a - c| and |a + b -
// 2c|, the last being the sum of the first two signed differences. For a = 10, b = 20, c = 15 they
// are 5, 5 and 0, so c is returned. Ties go to a, then b, and that order must stay or the rows
// decode differently.
inline uint8_t paeth(uint8_t a, uint8_t b, uint8_t c)
{
    const int pa0 = static_cast<int>(b) - c;
    const int pb0 = static_cast<int>(a) - c;
    const int pa = pa0 < 0 ? -pa0 : pa0;
    const int pb = pb0 < 0 ? -pb0 : pb0;
    const int pc0 = pa0 + pb0;
    const int pc = pc0 < 0 ? -pc0 : pc0;
    if (pa <= pb && pa <= pc) {
        return a;
    }
    return pb <= pc ? b : c;
}

#if defined(__SSE2__)
// Widens one pixel to 16-bit lanes, because Paeth differences run from -510 to 510. Copying
// exactly BPP bytes avoids reading past a 3-byte pixel at the end of a row; the unused lane stays
// zero.
template <uint32_t BPP>
inline __m128i loadPixel(const uint8_t* p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, BPP);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), _mm_setzero_si128());
}

// SSE2 has no 16-bit absolute value, so the larger of x and -x is taken.
inline __m128i absolute16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

// Expects each mask lane to be all ones or all zeros, as the compare instructions deliver.
inline __m128i select16(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Paeth for whole pixels from the second one on, all channels at once in
// 16-bit lanes; the tie order left, above, upper-left is kept.
template <uint32_t BPP>
void paethPixels(uint8_t* dst, const uint8_t* src, const uint8_t* prior, uint32_t n)
{
    // The first pixel of dst must already be restored, since it is the left neighbour of the
    // second; n must be at least BPP.
    __m128i a = loadPixel<BPP>(dst);
    __m128i c = loadPixel<BPP>(prior);
    uint32_t i = BPP;
    for (; i + BPP <= n; i += BPP) {
        const __m128i b = loadPixel<BPP>(prior + i);
        const __m128i pa0 = _mm_sub_epi16(b, c);
        const __m128i pb0 = _mm_sub_epi16(a, c);
        const __m128i pa = absolute16(pa0);
        const __m128i pb = absolute16(pb0);
        const __m128i pc = absolute16(_mm_add_epi16(pa0, pb0));
        // Testing pa before pb against the minimum gives the scalar tie order: when both are
        // smallest, a wins.
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        const __m128i predictor =
            select16(_mm_cmpeq_epi16(smallest, pa), a, select16(_mm_cmpeq_epi16(smallest, pb), b, c));
        const __m128i x = loadPixel<BPP>(src + i);
        // The sum must wrap modulo 256. Without the mask, packus would saturate it: 200 + 100
        // would become 255 instead of 44.
        const __m128i r = _mm_and_si128(_mm_add_epi16(x, predictor), _mm_set1_epi16(0xFF));
        const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
        std::memcpy(dst + i, &v, BPP);
        // Moving one pixel right turns the restored pixel into the left neighbour and the one
        // above into the upper-left, which saves reloading both.
        a = r;
        c = b;
    }
    // Handles a partial last pixel; unfilterImage() passes whole pixels, so nothing is left over
    // there.
    for (; i < n; i++) {
        dst[i] = static_cast<uint8_t>(src[i] + paeth(dst[i - BPP], prior[i], prior[i - BPP]));
    }
}
#endif

// Un-filters one scanline of n bytes from src into dst; prior is the
// previous result row, null for the first row. dst lies before src (or at
// it); bytes to the left are read from dst.
template <uint32_t BPP>
bool unfilterRow(uint8_t filter, uint8_t* dst, const uint8_t* src, const uint8_t* prior, uint32_t n)
{
    if (prior == nullptr) {
        // The first row: Up copies, Paeth predicts from the left byte alone.
        if (filter == 2) {
            // With a row of zeros above, Up adds nothing and Paeth always selects the left byte.
            // Rewriting the filter also keeps cases 2 and 4 from reading a null prior; case 3
            // handles null itself.
            filter = 0;
        } else if (filter == 4) {
            filter = 1;
        }
    }
    switch (filter) {
    case 0:
        // Source and target overlap, as they lie only y + 1 bytes apart in row y, so memcpy would
        // not do.
        std::memmove(dst, src, n);
        return true;
    case 1: {
        const uint32_t first = n < BPP ? n : BPP;
        for (uint32_t i = 0; i < first; i++) {
            dst[i] = src[i];
        }
        // Runs left to right because each byte needs the restored byte one pixel before it.
        for (uint32_t i = BPP; i < n; i++) {
            dst[i] = static_cast<uint8_t>(src[i] + dst[i - BPP]);
        }
        return true;
    }
    case 2:
        for (uint32_t i = 0; i < n; i++) {
            dst[i] = static_cast<uint8_t>(src[i] + prior[i]);
        }
        return true;
    case 3: {
        const uint32_t first = n < BPP ? n : BPP;
        if (prior == nullptr) {
            for (uint32_t i = 0; i < first; i++) {
                dst[i] = src[i];
            }
            for (uint32_t i = BPP; i < n; i++) {
                dst[i] = static_cast<uint8_t>(src[i] + (dst[i - BPP] >> 1));
            }
            return true;
        }
        for (uint32_t i = 0; i < first; i++) {
            dst[i] = static_cast<uint8_t>(src[i] + (prior[i] >> 1));
        }
        for (uint32_t i = BPP; i < n; i++) {
            // The sum is formed in 32 bits before halving, so its ninth bit survives: 255 and 255
            // average to 255.
            dst[i] = static_cast<uint8_t>(src[i] + ((static_cast<uint32_t>(dst[i - BPP]) + prior[i]) >> 1));
        }
        return true;
    }
    case 4: {
        const uint32_t first = n < BPP ? n : BPP;
        // The first pixel has no left or upper-left neighbour. With both taken as zero, Paeth
        // always yields the byte above.
        for (uint32_t i = 0; i < first; i++) {
            dst[i] = static_cast<uint8_t>(src[i] + prior[i]);
        }
#if defined(__SSE2__)
        if constexpr (BPP == 3 || BPP == 4) {
            paethPixels<BPP>(dst, src, prior, n);
            return true;
        }
#endif
        for (uint32_t i = BPP; i < n; i++) {
            dst[i] = static_cast<uint8_t>(src[i] + paeth(dst[i - BPP], prior[i], prior[i - BPP]));
        }
        return true;
    }
    default:
        return false;
    }
}

// Compacts the image while restoring it: input rows are n + 1 bytes apart, output rows n. With n =
// 6, row 2 is read from offset 14 and written to 12 through 17, while row 3 starts at 21. Going
// from top to bottom therefore never overwrites unread input, and the previous result stays intact
// as prior.
template <uint32_t BPP>
int unfilterImage(uint8_t* out)
{
    const uint32_t n = rowBytes();
    const uint8_t* prior = nullptr;
    for (uint32_t y = 0; y < imageHeight; y++) {
        // The byte in front of each row names its filter.
        const uint8_t* line = out + static_cast<size_t>(y) * (n + 1);
        uint8_t* dst = out + static_cast<size_t>(y) * n;
        if (!unfilterRow<BPP>(line[0], dst, line + 1, prior, n)) {
            return PNG_ERR_FILTER_TYPE;
        }
        prior = dst;
    }
    return 0;
}

// Selects the pixel size once per image, so the inner loops work with a compile-time distance.
int unfilter(uint8_t* out)
{
    switch (bytesPerPixel()) {
    case 1:
        return unfilterImage<1>(out);
    case 3:
        return unfilterImage<3>(out);
    default:
        return unfilterImage<4>(out);
    }
}

// One chunk at the read position.
int eatChunk()
{
    // The position is compared first because the subtraction is unsigned and would wrap. A file of
    // 29 to 32 bytes passes the analysis yet ends before offset 33, and is stopped here.
    if (readPosition > fileSize || fileSize - readPosition < 8) {
        return PNG_ERR_CHUNK_PAST_FILE;
    }
    const uint8_t* chunk = fileStart + readPosition;
    const uint32_t length = readBe32(chunk);
    const uint8_t* type = chunk + 4;
    diag_logmsg(LOG_PNG_DEBUG, "Chunk length, name = %d, %c%c%c%c", static_cast<int>(length), type[0], type[1],
                type[2], type[3]);
    // Data and CRC must lie inside the file.
    if (length > fileSize - readPosition - 8 || fileSize - readPosition - 8 - length < 4) {
        return PNG_ERR_CHUNK_PAST_FILE;
    }
    const uint8_t* data = chunk + 8;

    if (std::memcmp(type, "IDAT", 4) == 0) {
        // With a copier, any number of IDAT chunks is joined into one run. Without one, the data
        // is used where it lies in the file, so only a single chunk can be accepted.
        if (idatCopier != nullptr) {
            if (idatLength == 0) {
                diag_logmsg(LOG_PNG_DEBUG, "1st IDAT @ %d, length = %d", static_cast<int>(readPosition),
                            static_cast<int>(length));
            } else {
                diag_logmsg(LOG_PNG_DEBUG, "... IDAT @ %d, length = %d", static_cast<int>(readPosition),
                            static_cast<int>(length));
            }
            // idatLength is still the length before this chunk, which is where the copier must
            // append; it grows only after success.
            const uint8_t* gathered = idatCopier(data, length, idatLength);
            if (gathered == nullptr) {
                return PNG_ERR_COPIER;
            }
            idatStart = gathered;
            idatLength += length;
            diag_logmsg(LOG_PNG_DEBUG, "IDAT length so far = %d", static_cast<int>(idatLength));
        } else {
            if (idatStart != nullptr) {
                return PNG_ERR_SECOND_IDAT;
            }
            diag_logmsg(LOG_PNG_DEBUG, "1st IDAT @ %d, length = %d", static_cast<int>(readPosition),
                        static_cast<int>(length));
            idatStart = data;
            idatLength = length;
        }
    } else if (std::memcmp(type, "IEND", 4) == 0) {
        if (colorType == 3 && !paletteSeen) {
            return PNG_ERR_NO_PLTE;
        }
        // An empty stream skips the header check and is reported as PNG_ERR_NO_IDAT by the next
        // step.
        if (idatLength > 0) {
            // This call also resets the inflater, so it must precede the first zlib_decompress()
            // of an image.
            const int err = zlib_checkValid(idatStart, idatLength);
            if (err != 0) {
                return err;
            }
        }
        state = DECOMPRESSING;
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
        const uint32_t entries = length / 3;
        // Bounds the writes below to the 256-entry store.
        if (entries > 256) {
            return PNG_ERR_PALETTE_SIZE;
        }
        // For colour types 2 and 6 a PLTE chunk is merely a suggestion, so it is size-checked and
        // then skipped.
        if (colorType == 3) {
            for (uint32_t i = 0; i < entries; i++) {
                // Entries start opaque: bytes 10 20 30 (hex) give 0xFF102030.
                paletteLocation[i] = 0xFF000000u | (static_cast<uint32_t>(data[3 * i]) << 16) |
                                     (static_cast<uint32_t>(data[3 * i + 1]) << 8) | data[3 * i + 2];
            }
            paletteEntries = entries;
            paletteSeen = true;
        }
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
        if (colorType == 3) {
            if (length > 256) {
                return PNG_ERR_TRNS_PALETTE;
            }
            // Replaces only the alpha byte; entries past length remain opaque. PLTE writes alpha
            // FF, so it has to come before tRNS for these values to last.
            for (uint32_t i = 0; i < length; i++) {
                paletteLocation[i] = (paletteLocation[i] & 0x00FFFFFFu) | (static_cast<uint32_t>(data[i]) << 24);
            }
        } else if (colorType == 2) {
            if (length != 6) {
                return PNG_ERR_TRNS_RGB;
            }
            // Key samples are 16-bit big-endian; at 8 bits per channel the value is in the low
            // byte, hence the odd offsets.
            colorKey[0] = data[1];
            colorKey[1] = data[3];
            colorKey[2] = data[5];
        } else {
            return PNG_ERR_TRNS_RGBA;
        }
        transparency = true;
    } else if ((type[0] & 0x20u) == 0) {
        // A critical chunk this reader does not know.
        return PNG_ERR_CRITICAL_CHUNK;
    }
    // Steps over length, type and CRC, 4 bytes each, plus the data: a chunk at 33 with 100 data
    // bytes leads to 145. Unknown ancillary chunks, whose type starts with a lower-case letter,
    // arrive here without further handling.
    readPosition += 12 + length;
    return 0;
}

// Does the work of the current state and moves on when that phase is complete. Errors are only
// returned; png_decode() resets the state for them.
int step(uint8_t* out, uint32_t* outSize, int* pngType)
{
    switch (state) {
    case INITIALISED: {
        // Calculated in 64 bits and compared before anything is written to out.
        const uint64_t need = static_cast<uint64_t>(imageWidth) * imageHeight * bytesPerPixel();
        if (need > *outSize) {
            return PNG_ERR_TOO_BIG;
        }
        state = EATING_CHUNKS;
        return eatChunk();
    }
    case EATING_CHUNKS:
        return eatChunk();
    case DECOMPRESSING: {
        if (idatLength == 0) {
            return PNG_ERR_NO_IDAT;
        }
        // A negative result means more blocks follow, so the state stays and the next call
        // continues behind the bytes already written.
        const int r = zlib_decompress(out, *outSize, idatStart, idatLength);
        if (r > 0) {
            return r;
        }
        if (r == 0) {
            decodedBytes = zlib_getOutputPosition();
            *outSize = rowBytes() * imageHeight;
            // By now *outSize has changed from the available room to the size of the finished
            // pixels, without filter bytes.
            state = FILTERING;
        }
        return 0;
    }
    case FILTERING: {
        // Each row needs its filter byte too: a 2 x 2 image of type 2 needs 2 x (6 + 1) = 14
        // bytes. Fewer would leave unfilter() reading bytes the stream never produced.
        const uint64_t filtered = static_cast<uint64_t>(rowBytes() + 1) * imageHeight;
        if (decodedBytes < filtered) {
            return PNG_ERR_SHORT_STREAM;
        }
        const int err = unfilter(out);
        if (err != 0) {
            return err;
        }
        state = DONE;
        // longestStep covers only the earlier steps here, because png_decode() updates it after
        // step() returns.
        diag_logmsg(LOG_PNG_NOTICE, "longest png_decode() took %dms", static_cast<int>(longestStep));
        diag_logmsg(LOG_PNG_NOTICE, "Total png_decode() took %dms", static_cast<int>(sysTick_elapsed(startTick)));
        if (colorType == 2) {
            *pngType = transparency ? PNG_NO_PALETTE_RGBA : PNG_NO_PALETTE_RGB;
        } else if (colorType == 3) {
            *pngType = transparency ? PNG_PALETTE_RGBA : PNG_PALETTE_RGB;
        } else {
            *pngType = PNG_FULL_RGBA;
        }
        return 0;
    }
    // UNKNOWN and DONE end here, so another decode needs a new png_analyzeImage().
    default:
        return PNG_ERR_STATE;
    }
}

} // namespace

// Null selects in-place reading of a single IDAT. The setting persists across images.
void png_setIdatCopier(T_IDAT_COPIER copier) { idatCopier = copier; }

// Needed before png_analyzeImage() for colour type 3, which fills all 256 entries there.
void png_setPaletteLocation(uint32_t* palette) { paletteLocation = palette; }

// The image fields are replaced only once every check has passed. On failure the state stays
// UNKNOWN, so png_decode() then returns PNG_ERR_STATE.
int png_analyzeImage(const uint8_t* file, uint32_t size)
{
    static const uint8_t signature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    startTick = msTicker.load();
    longestStep = 0;
    state = UNKNOWN;
    errorCode = 0;
    // Must come first: the checks below read up to file[28], the last IHDR data byte.
    if (file == nullptr || size < MIN_FILE_SIZE) {
        errorCode = PNG_ERR_NO_FILE;
    } else if (std::memcmp(file, signature, 8) != 0) {
        errorCode = PNG_ERR_SIGNATURE;
    } else if (std::memcmp(file + 12, "IHDR", 4) != 0) {
        errorCode = PNG_ERR_NO_IHDR;
    } else {
        const uint32_t w = readBe32(file + 16);
        const uint32_t h = readBe32(file + 20);
        if (w >= MAX_DIMENSION || h >= MAX_DIMENSION || w == 0 || h == 0) {
            errorCode = PNG_ERR_SIZE;
        } else if (file[24] != 8) {
            errorCode = PNG_ERR_BIT_DEPTH;
        } else if (file[25] == 3 && paletteLocation == nullptr) {
            errorCode = PNG_ERR_NO_PALETTE_LOCATION;
        } else if (file[25] != 2 && file[25] != 3 && file[25] != 6) {
            errorCode = PNG_ERR_COLOR_TYPE;
        } else if (file[26] != 0) {
            errorCode = PNG_ERR_COMPRESSION_METHOD;
        } else if (file[27] != 0) {
            errorCode = PNG_ERR_FILTER_METHOD;
        } else if (file[28] != 0) {
            errorCode = PNG_ERR_INTERLACE;
        } else {
            // Only the pointer is kept, so the file has to outlive the decode.
            fileStart = file;
            fileSize = size;
            imageWidth = w;
            imageHeight = h;
            bitDepth = file[24];
            colorType = file[25];
            // First chunk after IHDR: 8 signature bytes, 8 for length and type, 13 of data and 4
            // of CRC.
            readPosition = 33;
            idatStart = nullptr;
            idatLength = 0;
            transparency = false;
            colorKey[0] = colorKey[1] = colorKey[2] = 0;
            paletteEntries = 0;
            paletteSeen = false;
            decodedBytes = 0;
            if (colorType == 3) {
                // No palette is inherited from an earlier image.
                for (int i = 0; i < 256; i++) {
                    paletteLocation[i] = 0xFF000000u;
                }
            }
            state = INITIALISED;
        }
    }
    return errorCode;
}

// Reports the last accepted image; null pointers are skipped. Both sizes are below 32768, so the
// narrowing loses nothing.
void png_getImageInfo(uint16_t* width, uint16_t* height, bool* hasPalette)
{
    if (width != nullptr) {
        *width = static_cast<uint16_t>(imageWidth);
    }
    if (height != nullptr) {
        *height = static_cast<uint16_t>(imageHeight);
    }
    if (hasPalette != nullptr) {
        *hasPalette = colorType == 3;
    }
}

int png_decode(uint8_t* out, uint32_t* outSize, int* pngType)
{
    const uint16_t stepStart = msTicker.load();
    diag_logmsg(LOG_PNG_DEBUG, "decode state: %d", state);
    int r = step(out, outSize, pngType);
    const uint32_t took = sysTick_elapsed(stepStart);
    if (took > longestStep) {
        longestStep = took;
    }
    // Any error ends the decode for good, since UNKNOWN makes later calls fail as well.
    if (r != 0) {
        errorCode = r;
        state = UNKNOWN;
        return r;
    }
    return state == DONE ? 0 : -1;
}

void png_swapRandB(uint8_t* pixels, uint32_t byteCount, int bytesPerPixel)
{
    const uint32_t bpp = bytesPerPixel == 4 ? 4u : 3u;
    // A trailing partial pixel is left alone: 10 bytes at 3 per pixel make 3 pixels.
    const uint32_t count = byteCount / bpp;
    for (uint32_t i = 0; i < count; i++) {
        uint8_t* p = pixels + static_cast<size_t>(i) * bpp;
        const uint8_t t = p[0];
        p[0] = p[2];
        p[2] = t;
    }
}

void png_swapRandBPremultiply(uint8_t* pixels, uint32_t byteCount)
{
    const uint32_t count = byteCount / 4;
    for (uint32_t i = 0; i < count; i++) {
        uint8_t* p = pixels + static_cast<size_t>(i) * 4;
        // In memory R, G, B, A; afterwards B, G, R, A premultiplied.
        const uint32_t r = p[0];
        const uint32_t g = p[1];
        const uint32_t b = p[2];
        const uint32_t a = p[3];
        // Opaque pixels need only the exchange, and fully transparent ones become zero; both skip
        // the multiplications.
        if (a == 255) {
            p[0] = static_cast<uint8_t>(b);
            p[2] = static_cast<uint8_t>(r);
        } else if (a == 0) {
            std::memset(p, 0, 4);
        } else {
            // (c x a) / 255, truncated: exact for products up to 65,025.
            p[0] = static_cast<uint8_t>((b * a * 0x8081u) >> 23);
            // Multiplying by 0x8081 and shifting by 23 replaces the division: g = 200, a = 128
            // gives 25600 and then 100. The largest product, 65025 x 32897 = 2,139,127,425, fits
            // in 32 bits.
            p[1] = static_cast<uint8_t>((g * a * 0x8081u) >> 23);
            p[2] = static_cast<uint8_t>((r * a * 0x8081u) >> 23);
        }
    }
}

int png_getState() { return state; }

// Restarts at zero with each png_analyzeImage().
uint32_t png_getLongestStepMs() { return longestStep; }
