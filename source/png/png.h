#pragma once
// PNG reader: a step machine over the chunks of a PNG file held in memory.
// One decode at a time; the state is module-level. Only 8-bit colour types
// 2, 3 and 6 without interlace are read.
#include <cstdint>

// Decode type reported at the end of a decode.
enum T_PNG_TYPE : int {
    PNG_UNUSABLE_FORMAT = -1,
    PNG_NO_PALETTE_RGB = 0,  // colour type 2 without tRNS
    PNG_NO_PALETTE_RGBA = 1, // colour type 2 with a tRNS colour key
    PNG_PALETTE_RGB = 2,     // colour type 3 without tRNS
    PNG_PALETTE_RGBA = 3,    // colour type 3 with tRNS
    PNG_FULL_RGBA = 4,       // colour type 6
};

// Palette entry: 0xAARRGGBB, bytes in memory B, G, R, A.
union paletteEntry {
    uint32_t value;
    struct {
        uint8_t B, G, R, A;
    } c;
};

// Appends length bytes of IDAT data behind the lengthSoFar bytes gathered
// before; returns the start of the gathered data, or null when there is no
// room.
typedef const uint8_t* (*T_IDAT_COPIER)(const uint8_t* data, uint32_t length, uint32_t lengthSoFar);

// Error codes of the reader (the inflater's are in png/inflate.h).
enum : int {
    PNG_ERR_NO_FILE = 27,
    PNG_ERR_SIGNATURE = 28,
    PNG_ERR_NO_IHDR = 29,
    PNG_ERR_COMPRESSION_METHOD = 32,
    PNG_ERR_FILTER_METHOD = 33,
    PNG_ERR_INTERLACE = 34,
    PNG_ERR_CHUNK_PAST_FILE = 35,
    PNG_ERR_FILTER_TYPE = 36,
    PNG_ERR_NO_PLTE = 37,       // colour type 3 without a PLTE chunk
    PNG_ERR_PALETTE_SIZE = 38,
    PNG_ERR_TRNS_PALETTE = 39,
    PNG_ERR_SHORT_STREAM = 40,  // fewer than height x (row bytes + 1) bytes
    PNG_ERR_TRNS_RGB = 41,
    PNG_ERR_TRNS_RGBA = 42,
    PNG_ERR_CRITICAL_CHUNK = 69,
    PNG_ERR_SECOND_IDAT = 500,
    PNG_ERR_COPIER = 501,
    PNG_ERR_NO_IDAT = 666,
    PNG_ERR_SIZE = 700,
    PNG_ERR_BIT_DEPTH = 701,
    PNG_ERR_NO_PALETTE_LOCATION = 702,
    PNG_ERR_COLOR_TYPE = 703,
    PNG_ERR_TOO_BIG = 900,
    PNG_ERR_STATE = 3456,
};

// Reader states.
enum states : int {
    UNKNOWN = 0,
    INITIALISED = 1,
    EATING_CHUNKS = 2,
    DECOMPRESSING = 3,
    FILTERING = 4,
    DONE = 5,
};

void png_setIdatCopier(T_IDAT_COPIER copier);
void png_setPaletteLocation(uint32_t* palette);

// Checks signature and IHDR of the file of fileSize bytes and prepares a
// decode. 0 = accepted, else an error code.
int png_analyzeImage(const uint8_t* file, uint32_t fileSize);
void png_getImageInfo(uint16_t* width, uint16_t* height, bool* hasPalette);

// One step of the decode into out, whose room is *outSize bytes. 0 when
// finished (decode type through pngType, decoded byte count through
// outSize), -1 when a step is done but not the decode, else an error code.
int png_decode(uint8_t* out, uint32_t* outSize, int* pngType);

// Exchanges the first and third byte of every pixel: 4-byte pixels when
// bytesPerPixel is 4, else 3-byte pixels.
void png_swapRandB(uint8_t* pixels, uint32_t byteCount, int bytesPerPixel);
// For 4-byte RGBA pixels: exchange R and B and premultiply the colour by
// alpha ((c x A) / 255, truncated), giving cairo's ARGB32.
void png_swapRandBPremultiply(uint8_t* pixels, uint32_t byteCount);

// The current reader state and the longest single step of the last decode
// in milliseconds.
int png_getState();
uint32_t png_getLongestStepMs();
