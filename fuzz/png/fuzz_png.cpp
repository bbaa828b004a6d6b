// The PNG decoder on arbitrary files: blocking and stepwise give the same
// result, and where libpng also decodes the file, the same pixels.
#include "our_decode.h"
#include "png_reference.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Files the two readers may interpret differently: chunks that may appear
// once only (libpng ignores a repeated tRNS), and a palette tRNS longer than
// the palette (libpng drops such a tRNS; ours gives each byte to its entry).
bool readersMayDiffer(const uint8_t* d, size_t n)
{
    int plte = 0, trns = 0;
    uint32_t plteLength = 0, trnsLength = 0;
    size_t pos = 8;
    while (pos + 12 <= n) {
        const uint32_t len = (uint32_t(d[pos]) << 24) | (uint32_t(d[pos + 1]) << 16) | (uint32_t(d[pos + 2]) << 8) | d[pos + 3];
        if (memcmp(d + pos + 4, "PLTE", 4) == 0) {
            plte++;
            plteLength = len;
        }
        if (memcmp(d + pos + 4, "tRNS", 4) == 0) {
            trns++;
            trnsLength = len;
        }
        if (len > n - pos - 12) break;
        pos += 12 + len;
    }
    return plte > 1 || trns > 1 || (plte == 1 && trns == 1 && trnsLength > plteLength / 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 200000) return 0;
    // An exactly sized copy, so any read past the end is caught.
    uint8_t* file = static_cast<uint8_t*>(malloc(size == 0 ? 1 : size));
    memcpy(file, data, size);
    const pngtest::OurImage blocking = pngtest::decodeOurs(file, uint32_t(size), false);
    const pngtest::OurImage stepwise = pngtest::decodeOurs(file, uint32_t(size), true, 100000);
    if (blocking.ok != stepwise.ok || blocking.pixels != stepwise.pixels || blocking.palette != stepwise.palette) {
        abort();
    }
    if (blocking.ok && !readersMayDiffer(file, size)) {
        const pngref::Decoded ref = pngref::readPng(file, size);
        if (ref.ok) {
            bool same = ref.width == blocking.width && ref.height == blocking.height;
            if (same && blocking.colorMode == 0) same = pngref::premultiply(ref.pixels) == blocking.pixels;
            if (same && blocking.colorMode == 1) same = ref.pixels == blocking.pixels;
            if (same && blocking.colorMode == 2) {
                same = ref.pixels == blocking.pixels;
                for (int i = 0; same && i < ref.paletteCount; i++) same = ref.palette[size_t(i)] == blocking.palette[size_t(i)];
            }
            if (!same) abort();
        }
    }
    free(file);
    return 0;
}
