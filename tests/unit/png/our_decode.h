/*
 * Calls png_Convert until its state word returns to 0 or the call limit is reached, then copies
 * the finished image out of the buffer into vectors. Every decode passes the same pngOutputBuffer,
 * so the copy keeps a result usable after a later decode.
 */
#pragma once
// Runs the product's decoder on a file, blocking or one step per call.
#include "graphics/bitmapMemory.h"
#include "png/pngConvert.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace pngtest {

struct OurImage {
    bool ok = false;
    int calls = 0;               // png_Convert calls
    uint32_t type = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t colorMode = 0xFF;
    uint8_t nrColors = 0;
    std::vector<uint8_t> pixels;    // mode 0/1: pixel bytes; mode 2: indices
    std::vector<uint32_t> palette;  // mode 2: 256 entries
};

inline OurImage decodeOurs(const uint8_t* file, uint32_t size, bool stepwise, int maxCalls = 1000000)
{
    OurImage r;
    // Starting at 0 gives a single call if png_Convert leaves it at 0; starting at 1 repeats until
    // it comes back as 0.
    uint16_t state = stepwise ? 1 : 0;
    T_IMAGE_HEADER* h = nullptr;
    do {
        h = png_Convert(pngOutputBuffer, file, size, &state);
        r.calls++;
    } while (state != 0 && r.calls < maxCalls);
    // On failure only calls is filled in, and ok stays false.
    if (h == nullptr || state != 0) {
        return r;
    }
    r.ok = true;
    r.type = h->type;
    r.width = h->widthVisible;
    r.height = h->heightVisible;
    r.colorMode = h->colorMode;
    r.nrColors = h->nrColors;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(h) + IMAGE_DATA_OFFSET;
    // Widened before multiplying, since 65535 x 65535 overflows an int.
    const size_t n = size_t(r.width) * r.height;
    if (r.colorMode == 0) {
        r.pixels.assign(data, data + 4 * n);
    } else if (r.colorMode == 1) {
        r.pixels.assign(data, data + 3 * n);
    } else if (r.colorMode == 2) {
        r.palette.resize(256);
        std::memcpy(r.palette.data(), data, 1024);
        r.pixels.assign(data + 1024, data + 1024 + n);
    }
    return r;
}

inline OurImage decodeOurs(const std::vector<uint8_t>& file, bool stepwise)
{
    return decodeOurs(file.data(), uint32_t(file.size()), stepwise);
}

} // namespace pngtest
