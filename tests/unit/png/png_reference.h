#pragma once
// Test-only PNG helpers built on libpng and zlib: an independent writer for
// the conformance corpus, an independent reader as the reference, and chunk
// tools for hand-made fixtures.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pngref {

using Bytes = std::vector<uint8_t>;

struct WriteOptions {
    int colorType = 6;     // 2, 3 or 6
    uint32_t width = 16;
    uint32_t height = 16;
    int level = 6;         // zlib level 0..9
    int strategy = 0;      // Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED
    int filters = -1;      // PNG_FILTER_* mask; -1 = libpng's default (adaptive)
    bool trns = false;     // colour type 3: tRNS with some alphas; 2: a colour key
    int paletteSize = 256; // colour type 3
    bool ancillary = false;// tEXt, gAMA, pHYs, tIME and a private chunk
    uint32_t seed = 1;
};

// Deterministic picture content for the options: rows of width x bytes per
// pixel (RGB, index or RGBA), with smooth areas, edges, noise and alpha runs.
Bytes makePixels(const WriteOptions& o);
// The palette used for colour type 3 (R, G, B triples) and its alphas.
void makePalette(const WriteOptions& o, Bytes& rgb, Bytes& alpha);

// Encodes with libpng's writer.
Bytes writePng(const WriteOptions& o, const Bytes& pixels);
Bytes writePng(const WriteOptions& o);

// Splits the IDAT data into chunks of at most chunkSize bytes (CRCs fixed).
Bytes rechunkIdat(const Bytes& png, size_t chunkSize);

struct Chunk {
    std::string type;
    Bytes data;
};
std::vector<Chunk> splitChunks(const Bytes& png);
Bytes joinChunks(const std::vector<Chunk>& chunks);
// The concatenated IDAT data (a zlib stream).
Bytes idatStream(const Bytes& png);

struct Decoded {
    bool ok = false;
    uint32_t width = 0;
    uint32_t height = 0;
    int colorType = 0;
    Bytes pixels;                  // B, G, R (, A) or indices; rows packed
    std::vector<uint32_t> palette; // 256 entries 0xAARRGGBB, missing ones 0xFF000000
    bool hasTrns = false;
    int paletteCount = 0;          // PLTE entries
};
// libpng's low-level reader: no transform but png_set_bgr; CRC and Adler-32
// errors ignored.
Decoded readPng(const uint8_t* data, size_t size);

// B, G, R, A -> premultiplied B, G, R, A with (c x A) / 255 truncated.
Bytes premultiply(const Bytes& bgra);

// zlib's one-shot compression of data at a level and strategy.
Bytes zlibCompress(const Bytes& data, int level, int strategy);
// zlib's uncompress; false on error.
bool zlibUncompress(const Bytes& z, size_t expected, Bytes& out);

} // namespace pngref
