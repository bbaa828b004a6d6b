// font_specimen OUT.png [EURO.chr]: every glyph of the two built-in sizes
// ('^' is the line break and has no glyph on screen) and one line per
// kerning method, drawn with the product's renderer, for review. With the
// euro file the sample lines show its sign.
#include "font/builtInFonts.h"
#include "font/chr.h"
#include "font/font.h"
#include "graphics/bitmap.h"
#include "graphics/draw.h"

#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 1200;
constexpr int HEIGHT = 1300;
constexpr int MARGIN = 10;

// Encodes one or two bytes, which covers code points up to 0x7FF. For example 0xE9 becomes 0xC3
// 0xA9.
std::string utf8Of(int cp)
{
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// Renders the text into a bitmap of its own, draws that at x, y and releases it. Returns the
// visible width, or 0 when rendering fails and nothing is drawn.
int drawText(const std::string& text, uint16_t size, int x, int y, uint32_t colour)
{
    T_BITMAP* bitmap = nullptr;
    if (!font_renderString(&bitmap, text.c_str(), colour, size)) {
        return 0;
    }
    // The right and bottom edges are inclusive, hence the minus one.
    const T_CLIPPING all = {0, 0, WIDTH - 1, HEIGHT - 1};
    draw_image(bitmap, &all, static_cast<int16_t>(x), static_cast<int16_t>(y), 255);
    // Read before the release, which gives the bitmap back.
    const int width = bitmap->imageHeader.widthVisible;
    bitmapMemory_Release(&bitmap);
    return width;
}

// Every present glyph of a size, as many per line as fit.
int drawAllGlyphs(uint16_t size, const uint32_t* offsets, int y)
{
    const int lineHeight = size == 18 ? 25 : 36;
    std::string line;
    int chars = 0;
    const int x = MARGIN;
    for (int cp = BUILTIN_FONT_FIRST; cp <= BUILTIN_FONT_LAST; cp++) {
        // Offset 0 marks a code point without a glyph. It cannot clash with a real glyph, as the
        // glyph data starts with a "CHARS:" pad.
        if (offsets[cp - BUILTIN_FONT_FIRST] == 0 || cp == '^') {
            continue;
        }
        line += utf8Of(cp);
        // Counts glyphs and not bytes, since a code point from 0x80 up adds two bytes to the line.
        if (++chars == 40) {
            chars = 0;
            drawText(line, size, x, y, 0x000000);
            line.clear();
            y += lineHeight;
        }
    }
    if (!line.empty()) {
        drawText(line, size, x, y, 0x000000);
        y += lineHeight;
    }
    // Leaves half a line of space below the block: 12 rows for size 18, 18 for size 24. The result
    // is the y of the next block.
    return y + lineHeight / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: font_specimen OUT.png [EURO.chr]\n");
        return 2;
    }
    bitmapMemory_InitMemory();
    chr_init();
    font_loadBuiltInFonts();
    std::vector<uint8_t> euro;
    if (argc == 3) {
        std::ifstream in(argv[2], std::ios::binary);
        // A file that cannot be opened leaves the vector empty, so the check below covers both
        // missing and empty files.
        euro.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (euro.empty() || !chr_loadSetsFromFile("euro_p.chr", euro.data(), static_cast<uint32_t>(euro.size()))) {
            std::fprintf(stderr, "font_specimen: %s is no usable .chr file\n", argv[2]);
            return 1;
        }
    }

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WIDTH, HEIGHT);
    cairo_t* cr = cairo_create(surface);
    // A new ARGB32 surface is fully transparent; painting it gives the text an opaque white
    // ground.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    draw_setCairo(cr);

    int y = MARGIN;
    y = drawAllGlyphs(18, font18_offsets, y);
    y = drawAllGlyphs(24, font24_offsets, y);

    // The escaped bytes are the UTF-8 form of U+20AC, the euro sign. The space after them also
    // ends the last hex escape, which would otherwise take in following hex digits.
    const char* sample = "AVATAR Wolf, TEA & coffee: 1,25 \xE2\x82\xAC  Kaffee, Tee, Schokolade";
    const struct {
        T_KERNING_METHOD method;
        const char* name;
    } methods[] = {{NO_KERNING, "NO_KERNING"},
                   {DUMB_KERNING, "DUMB_KERNING"},
                   {TIGHT_KERNING, "TIGHT_KERNING"},
                   {WIDE_KERNING, "WIDE_KERNING"}};
    for (uint16_t size : {uint16_t(18), uint16_t(24)}) {
        for (const auto& m : methods) {
            kerning_setMethod(m.method);
            // Labels keep size 18 in both blocks and are moved down 6 rows beside the taller size
            // 24 samples.
            drawText(m.name, 18, MARGIN, y + (size == 24 ? 6 : 0), 0x3060A0);
            drawText(sample, size, MARGIN + 200, y, 0x000000);
            y += size == 18 ? 25 : 36;
        }
        y += 10;
    }
    // The method is shared renderer state, and the loop leaves it at WIDE_KERNING.
    kerning_setMethod(TIGHT_KERNING);

    // The renderer has to let go of the context before it is destroyed.
    draw_setCairo(nullptr);
    cairo_destroy(cr);
    // The status is kept so that the surface is freed on both the success and the failure path.
    const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "font_specimen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
