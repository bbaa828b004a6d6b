// The PNG adapter: header, output room, decode steps and the pixel-order
// pass. The image header is a stored format (little-endian, fixed offsets),
// so it is written byte by byte here.
#include "png/pngConvert.h"

#include "png/png.h"

#include <cstring>

// Converts a PNG file into an image header, an optional palette and pixels, all in one output
// buffer. png_Convert() passes through three sections: analysis and header, decoding, and pixel
// reordering. A blocking call runs all three, while a stepwise caller re-enters at the section
// *decodeState names. The variables in the namespace carry the buffer positions between such
// calls, so only one conversion can be under way.
uint8_t pngOutputBuffer[PNG_OUTPUT_BUFFER_SIZE];
uint8_t tempPngChunkBuffer[PNG_CHUNK_BUFFER_SIZE];

namespace {

constexpr uint32_t HEADER_SIZE = 20;          // header fields in front of the data
constexpr uint32_t PALETTE_BYTES = 256 * 4;   // a full palette
// Together with the 20 header bytes this stays inside the buffer. A palette takes its 1024 bytes
// from this room, leaving 4,498,952.
constexpr uint32_t OUTPUT_ROOM = PNG_OUTPUT_BUFFER_SIZE - 24;

// Header offsets.
constexpr uint32_t H_TYPE = 0;
constexpr uint32_t H_X_OFFSET = 4;
constexpr uint32_t H_Y_OFFSET = 6;
constexpr uint32_t H_WIDTH_VISIBLE = 8;
constexpr uint32_t H_HEIGHT_VISIBLE = 10;
constexpr uint32_t H_WIDTH_ACTUAL = 12;
constexpr uint32_t H_HEIGHT_ACTUAL = 14;
constexpr uint32_t H_COLOR_MODE = 16;
constexpr uint32_t H_NR_COLORS = 17;
constexpr uint32_t H_PADDING = 18;

uint8_t* header;
uint8_t* pixels;
uint32_t outputRoom;
uint8_t colorMode;

// Low byte first: 300 is stored as 2C 01.
inline void put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v)
{
    put16(p, static_cast<uint16_t>(v));
    put16(p + 2, static_cast<uint16_t>(v >> 16));
}

// Testing lengthSoFar first keeps the subtraction from wrapping. The result is the start of the
// buffer, not the append position, because the reader inflates from there.
const uint8_t* appendToChunkBuffer(const uint8_t* data, uint32_t length, uint32_t lengthSoFar)
{
    if (lengthSoFar > PNG_CHUNK_BUFFER_SIZE || length > PNG_CHUNK_BUFFER_SIZE - lengthSoFar) {
        return nullptr;
    }
    std::memcpy(tempPngChunkBuffer + lengthSoFar, data, length);
    return tempPngChunkBuffer;
}

T_IMAGE_HEADER* asHeader(uint8_t* p) { return reinterpret_cast<T_IMAGE_HEADER*>(p); }

} // namespace

T_IMAGE_HEADER* png_Convert(uint8_t* outputBuffer, const uint8_t* pngFile, uint32_t fileSize,
                            uint16_t* decodeState)
{
    // Remembered at entry; in a blocking call *decodeState stays 0, so this flag alone opens each
    // section.
    const bool blocking = *decodeState == 0;

    if (blocking || *decodeState == 1) {
        header = outputBuffer;
        png_setIdatCopier(appendToChunkBuffer);
        // Must precede the analysis, which clears the palette of a colour type 3 image. Other
        // images leave this area to their pixels.
        png_setPaletteLocation(reinterpret_cast<uint32_t*>(outputBuffer + HEADER_SIZE));
        if (png_analyzeImage(pngFile, fileSize) != 0) {
            *decodeState = 0;
            return nullptr;
        }
        uint16_t width = 0;
        uint16_t height = 0;
        bool hasPalette = false;
        png_getImageInfo(&width, &height, &hasPalette);
        pixels = header + HEADER_SIZE + (hasPalette ? PALETTE_BYTES : 0);
        outputRoom = OUTPUT_ROOM - (hasPalette ? PALETTE_BYTES : 0);
        // Stays 0 in the header returned between steps and becomes 4 only when decoding has
        // succeeded.
        put32(header + H_TYPE, 0);
        put16(header + H_X_OFFSET, 0);
        put16(header + H_Y_OFFSET, 0);
        put16(header + H_WIDTH_VISIBLE, width);
        put16(header + H_HEIGHT_VISIBLE, height);
        put16(header + H_WIDTH_ACTUAL, width);
        put16(header + H_HEIGHT_ACTUAL, height);
        header[H_COLOR_MODE] = 0;
        header[H_NR_COLORS] = 0;
        put16(header + H_PADDING, 0);
        if (!blocking) {
            *decodeState = 2;
        }
    }

    // A stepwise start continues here in the same call, so it also performs the first decode step.
    if (blocking || *decodeState == 2) {
        int pngType = PNG_UNUSABLE_FORMAT;
        int r;
        do {
            r = png_decode(pixels, &outputRoom, &pngType);
        } while (blocking && r == -1);
        // Only a stepwise call gets here with -1; *decodeState remains 2 for the next one.
        if (r == -1) {
            return asHeader(header);
        }
        if (r != 0) {
            *decodeState = 0;
            return nullptr;
        }
        switch (pngType) {
        case PNG_NO_PALETTE_RGB:
            colorMode = 1;
            header[H_NR_COLORS] = 0;
            break;
        case PNG_PALETTE_RGB:
        case PNG_PALETTE_RGBA:
            colorMode = 2;
            header[H_NR_COLORS] = 255;
            break;
        case PNG_FULL_RGBA:
            colorMode = 0;
            header[H_NR_COLORS] = 0;
            break;
        // PNG_NO_PALETTE_RGBA, RGB with a colour key, has no colour mode here and ends as a
        // failure.
        default:
            *decodeState = 0;
            return nullptr;
        }
        header[H_COLOR_MODE] = colorMode;
        put32(header + H_TYPE, 4);
        if (!blocking) {
            *decodeState = 3;
            return asHeader(header);
        }
    }

    if (blocking || *decodeState == 3) {
        // outputRoom now holds the decoded byte count.
        if (colorMode == 0) {
            // Mode 2 needs no pass: its pixels are indices, and the palette entries already lie as
            // B, G, R, A in memory.
            png_swapRandBPremultiply(pixels, outputRoom);
        } else if (colorMode == 1) {
            png_swapRandB(pixels, outputRoom, 3);
        }
        *decodeState = 0;
        return asHeader(header);
    }

    *decodeState = 0;
    // Reached when *decodeState was above 3 on entry.
    return nullptr;
}
