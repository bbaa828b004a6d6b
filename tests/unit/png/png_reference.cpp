/*
 * Makes deterministic test pictures, encodes and decodes them with libpng, and takes PNG files
 * apart into chunks and puts them together again. The writer and the reader work on memory through
 * small callbacks, and a libpng error jumps back to the setjmp in writePng or readPng, which then
 * return an empty or not-ok result. The chunk functions build on each other: rechunkIdat splits a
 * file, regroups its IDAT bytes and joins the chunks with fresh CRCs. The picture generator
 * depends only on the options, so a test can regenerate the pixels and palette that went into a
 * file.
 */
#include "png_reference.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

namespace pngref {

namespace {

// Xorshift step that updates the caller's state in place. A zero state would stay zero, so
// makePixels sets the lowest bit of its seed; seeds 2 and 3 therefore share one random sequence,
// though their noisy squares lie elsewhere.
uint32_t nextRandom(uint32_t& s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

void putBe32(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void writeToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void flushNothing(png_structp) {}

struct ReadSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};
void readFromMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction cannot wrap. png_error does not return, so the
    // copy below runs only when enough bytes remain.
    if (length > src->size - src->pos) {
        png_error(png, "read past end");
    }
    std::memcpy(data, src->data + src->pos, length);
    src->pos += length;
}
void quietWarning(png_structp, png_const_charp) {}
// libpng requires that an error handler does not return; the jump lands in the setjmp branch of
// the function that created the png struct.
void jumpOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

int bytesPerPixel(int colorType) { return colorType == 2 ? 3 : (colorType == 3 ? 1 : 4); }

} // namespace

// Clears both outputs first. The same options give the same palette, so calling this again yields
// the entries that writePng stored in the file.
void makePalette(const WriteOptions& o, Bytes& rgb, Bytes& alpha)
{
    uint32_t s = o.seed * 2654435761u + 7;
    rgb.clear();
    alpha.clear();
    for (int i = 0; i < o.paletteSize; i++) {
        rgb.push_back(uint8_t(i * 7 + (nextRandom(s) & 15)));
        rgb.push_back(uint8_t(255 - i));
        rgb.push_back(uint8_t(nextRandom(s)));
    }
    if (o.trns) {
        // At most 20 alphas, from 0 for entry 0 up to 19 x 13 = 247, so none wraps a byte. Palette
        // entries beyond the tRNS data count as opaque.
        const int n = o.paletteSize < 20 ? o.paletteSize : 20;
        for (int i = 0; i < n; i++) {
            alpha.push_back(i == 0 ? 0 : uint8_t(i * 13));
        }
    }
}

Bytes makePixels(const WriteOptions& o)
{
    const int bpp = bytesPerPixel(o.colorType);
    Bytes px(size_t(o.width) * o.height * bpp);
    uint32_t s = o.seed | 1u;
    for (uint32_t y = 0; y < o.height; y++) {
        for (uint32_t x = 0; x < o.width; x++) {
            uint8_t* p = &px[(size_t(y) * o.width + x) * bpp];
            // Drawn for every pixel, noisy or not, so the number a pixel gets depends only on the
            // seed and its place in row order.
            const uint32_t r = nextRandom(s);
            // Noise comes in 8 x 8 squares along diagonals. With seed 1 the first one in the top
            // row covers x 32 to 39, as 4 + 0 + 1 = 5.
            const bool noisy = ((x / 8 + y / 8 + o.seed) % 5) == 0;
            const bool edge = ((x + y) / 11) % 2 == 0;
            if (o.colorType == 3) {
                // Both branches stay below paletteSize, which must not be 0 here.
                p[0] = noisy ? uint8_t(r % o.paletteSize) : uint8_t(((x / 3 + y / 5) % o.paletteSize));
                continue;
            }
            uint8_t c[4];
            // Ramps from 0 to 255 across the picture: at width 16, x = 1 gives 17 and x = 15 gives
            // 255. A width or height of 1 divides by 1 instead of 0.
            c[0] = uint8_t(x * 255 / (o.width > 1 ? o.width - 1 : 1));
            c[1] = uint8_t(y * 255 / (o.height > 1 ? o.height - 1 : 1));
            c[2] = edge ? 200 : 40;
            c[3] = uint8_t((x * 4 + y * 3) & 0xFF);
            if (noisy) {
                c[0] ^= uint8_t(r);
                c[1] ^= uint8_t(r >> 8);
                c[3] = uint8_t(r >> 16);
            }
            // The order matters: a pixel that meets both conditions, such as x = 0, y = 0, ends up
            // opaque. Colour type 2 drops this fourth byte in the copy below.
            if (((x + 2 * y) % 13) == 0) c[3] = 0;
            if (((x * 3 + y) % 7) == 0) c[3] = 255;
            for (int i = 0; i < bpp; i++) p[i] = c[i];
        }
    }
    return px;
}

// The pixels must hold height x width x bytes per pixel, tightly packed, because the row pointers
// go straight into that buffer. Returns an empty vector if libpng reports an error.
Bytes writePng(const WriteOptions& o, const Bytes& pixels)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOnError, quietWarning);
    png_infop info = png_create_info_struct(png);
    Bytes rgb, alpha;
    if (o.colorType == 3) makePalette(o, rgb, alpha);
    std::vector<png_const_bytep> rows(o.height);
    const int bpp = bytesPerPixel(o.colorType);
    for (uint32_t y = 0; y < o.height; y++) rows[y] = &pixels[size_t(y) * o.width * bpp];
    static png_unknown_chunk privateChunk;
    static png_text texts[1];
    // setjmp returns 0 on the first pass and 1 after jumpOnError. The row and palette vectors
    // above already exist by then, so this return still destroys them normally.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, writeToVector, flushNothing);
    png_set_IHDR(png, info, o.width, o.height, 8,
                 o.colorType == 2 ? PNG_COLOR_TYPE_RGB : (o.colorType == 3 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA),
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, o.level);
    png_set_compression_strategy(png, o.strategy);
    if (o.filters >= 0) png_set_filter(png, 0, o.filters);
    if (o.colorType == 3) {
        std::vector<png_color> pal(o.paletteSize);
        for (int i = 0; i < o.paletteSize; i++) pal[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        png_set_PLTE(png, info, pal.data(), o.paletteSize);
        if (o.trns) png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
    } else if (o.colorType == 2 && o.trns) {
        // For RGB pictures tRNS holds one transparent colour instead of a list of alphas.
        png_color_16 key = {};
        key.red = 40;
        key.green = 40;
        key.blue = 200;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (o.ancillary) {
        png_set_gAMA(png, info, 1.0 / 2.2);
        png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
        png_time t = {2024, 5, 6, 7, 8, 9};
        png_set_tIME(png, info, &t);
        texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
        texts[0].key = const_cast<char*>("Comment");
        texts[0].text = const_cast<char*>("sample picture");
        png_set_text(png, info, texts, 1);
        // Five bytes include the terminating zero of the chunk name.
        std::memcpy(privateChunk.name, "prVt", 5);
        static png_byte privateData[5] = {1, 2, 3, 4, 5};
        privateChunk.data = privateData;
        privateChunk.size = sizeof privateData;
        // Puts the private chunk after the palette position and before the image data.
        privateChunk.location = PNG_HAVE_PLTE;
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
        png_set_unknown_chunks(png, info, &privateChunk, 1);
    }
    png_write_info(png, info);
    png_write_rows(png, const_cast<png_bytepp>(rows.data()), o.height);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes writePng(const WriteOptions& o) { return writePng(o, makePixels(o)); }

// Skips the 8 signature bytes without checking them and drops each CRC, so damaged checksums go
// unnoticed. The 12 is length, type and CRC at 4 bytes each.
std::vector<Chunk> splitChunks(const Bytes& png)
{
    std::vector<Chunk> chunks;
    size_t pos = 8;
    while (pos + 12 <= png.size()) {
        const uint32_t len = be32(&png[pos]);
        // A length that runs past the end stops the walk; the chunks before it are still returned.
        // The loop condition keeps this subtraction from wrapping.
        if (len > png.size() - pos - 12) break;
        Chunk c;
        c.type.assign(reinterpret_cast<const char*>(&png[pos + 4]), 4);
        c.data.assign(png.begin() + long(pos + 8), png.begin() + long(pos + 8 + len));
        chunks.push_back(c);
        pos += 12 + len;
    }
    return chunks;
}

Bytes joinChunks(const std::vector<Chunk>& chunks)
{
    Bytes out = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    for (const Chunk& c : chunks) {
        putBe32(out, uint32_t(c.data.size()));
        const size_t typeAt = out.size();
        out.insert(out.end(), c.type.begin(), c.type.end());
        out.insert(out.end(), c.data.begin(), c.data.end());
        // The CRC covers type and data but not the length, hence the start at typeAt. The count of
        // 4 relies on a four-letter type. Since it is computed here, an edited chunk gets a
        // matching CRC.
        putBe32(out, uint32_t(crc32(0, &out[typeAt], uInt(4 + c.data.size()))));
    }
    return out;
}

Bytes idatStream(const Bytes& png)
{
    Bytes z;
    for (const Chunk& c : splitChunks(png)) {
        if (c.type == "IDAT") z.insert(z.end(), c.data.begin(), c.data.end());
    }
    return z;
}

// All pieces go where the first IDAT chunk stood and later IDAT chunks are dropped, so the other
// chunks keep their order. A stream of 10 bytes with chunkSize 4 becomes pieces of 4, 4 and 2.
// chunkSize must be at least 1, or the loop would not advance.
Bytes rechunkIdat(const Bytes& png, size_t chunkSize)
{
    std::vector<Chunk> in = splitChunks(png);
    std::vector<Chunk> out;
    const Bytes z = idatStream(png);
    bool done = false;
    for (const Chunk& c : in) {
        if (c.type != "IDAT") {
            out.push_back(c);
            continue;
        }
        if (done) continue;
        done = true;
        for (size_t p = 0; p < z.size(); p += chunkSize) {
            Chunk piece;
            piece.type = "IDAT";
            const size_t n = z.size() - p < chunkSize ? z.size() - p : chunkSize;
            piece.data.assign(z.begin() + long(p), z.begin() + long(p + n));
            out.push_back(piece);
        }
    }
    return joinChunks(out);
}

Decoded readPng(const uint8_t* data, size_t size)
{
    Decoded d;
    ReadSource src = {data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOnError, quietWarning);
    png_infop info = png_create_info_struct(png);
    Bytes pixels;
    // Opaque black is the default for entries that PLTE does not supply.
    std::vector<uint32_t> palette(256, 0xFF000000u);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        d.ok = false;
        return d;
    }
    png_set_read_fn(png, &src, readFromMemory);
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    const uint32_t w = png_get_image_width(png, info);
    const uint32_t h = png_get_image_height(png, info);
    const int ct = png_get_color_type(png, info);
    // Other bit depths, colour types and interlaced files are turned down with ok still false, the
    // same result as a libpng error.
    if (png_get_bit_depth(png, info) != 8 || (ct != 2 && ct != 3 && ct != 6) ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return d;
    }
    // Has to come before png_read_update_info, which fixes the row layout. Palette indices have no
    // channels to swap.
    if (ct != 3) png_set_bgr(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    pixels.resize(rowBytes * h);
    for (uint32_t y = 0; y < h; y++) png_read_row(png, &pixels[y * rowBytes], nullptr);
    bool trns = false;
    if (ct == 3) {
        png_colorp pal = nullptr;
        int n = 0;
        if (png_get_PLTE(png, info, &pal, &n) != 0) {
            d.paletteCount = n;
            for (int i = 0; i < n; i++) palette[i] = 0xFF000000u | (uint32_t(pal[i].red) << 16) | (uint32_t(pal[i].green) << 8) | pal[i].blue;
        }
        png_bytep alphas = nullptr;
        int na = 0;
        if (png_get_tRNS(png, info, &alphas, &na, nullptr) != 0) {
            trns = true;
            // Replaces only the top byte: alpha 13 turns 0xFF112233 into 0x0D112233.
            for (int i = 0; i < na; i++) palette[i] = (palette[i] & 0x00FFFFFFu) | (uint32_t(alphas[i]) << 24);
        }
    } else if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        // Only the presence of a colour key is recorded; the pixels are not changed by it.
        trns = true;
    }
    // pal and alphas point into libpng's own storage, so their values had to be copied out before
    // this.
    png_destroy_read_struct(&png, &info, nullptr);
    d.ok = true;
    d.width = w;
    d.height = h;
    d.colorType = ct;
    d.pixels.swap(pixels);
    d.palette.swap(palette);
    d.hasTrns = trns;
    return d;
}

// Colour 200 at alpha 128 gives 25600 / 255 = 100. Bytes after the last whole pixel stay 0 in the
// result.
Bytes premultiply(const Bytes& bgra)
{
    Bytes out(bgra.size());
    for (size_t i = 0; i + 3 < bgra.size(); i += 4) {
        const uint32_t a = bgra[i + 3];
        for (int c = 0; c < 3; c++) out[i + c] = uint8_t(bgra[i + c] * a / 255);
        out[i + 3] = uint8_t(a);
    }
    return out;
}

Bytes zlibCompress(const Bytes& data, int level, int strategy)
{
    z_stream zs = {};
    deflateInit2(&zs, level, Z_DEFLATED, 15, 8, strategy);
    // deflateBound makes the buffer large enough for one deflate call with Z_FINISH to complete
    // the stream. Window bits of 15 select the zlib header and Adler-32 trailer.
    Bytes out(deflateBound(&zs, uLong(data.size())) + 16);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = uInt(data.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

bool zlibUncompress(const Bytes& z, size_t expected, Bytes& out)
{
    // The spare byte lets a stream that is one byte too long show up as a size of expected + 1;
    // longer ones fail. A shorter stream still returns true, so the caller has to compare
    // out.size().
    out.assign(expected + 1, 0);
    uLongf len = uLongf(out.size());
    if (uncompress(out.data(), &len, z.data(), uLong(z.size())) != Z_OK) return false;
    out.resize(len);
    return true;
}

} // namespace pngref
