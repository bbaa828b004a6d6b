// Rendering texts with the product's fonts against cairo drawing the same
// string (cairo_show_text, DejaVu Sans Bold at the same pixel size, into an
// A8 surface) in the same run: the counter vs_cairo is our time / cairo's.
// Also the kerning's share of a rendering and loading a 120 KB .chr file
// through the ROM file system (against a plain pass over its bytes).
#include "drv/flashImage.h"
#include "font/chr.h"
#include "font/font.h"
#include "font/kerning.h"
#include "graphics/bitmap.h"
#include "romfs/romfs.h"
#include "src/diagLog.h"
#include "src/paths.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Times font_renderString and font_renderMultiLineString on three texts, then cairo drawing the
// same lines equally often, and reports the quotient of the two totals. Two more benchmarks work
// without cairo: one repeats a text with kerning switched off, the other stores a font file in the
// ROM file system and loads it over and over. All of them start with setUpFonts, which prepares
// the fonts once per process. The kerning method and the loaded fonts are shared state, so a
// benchmark that changes them puts them back before it returns.
const char* const LABEL = "Cappuccino 2";  // 12 characters
const char* const THREE_LINES = "Hot chocolate with milk^Add sugar or cream now^Price 1,25 EUR";
// The sentence with its trailing space has 45 characters, so the loop appends it three times (45,
// 90, 135) before the cut to 100.
const std::string HUNDRED = [] {
    std::string s;
    while (s.size() < 100) s += "The quick brown fox jumps over the lazy dog. ";
    return s.substr(0, 100);
}();

// The benchmark library may enter a benchmark function several times while it settles on an
// iteration count, so the static flag lets all but the first call return at once.
void setUpFonts()
{
    static bool done = false;
    if (done) return;
    done = true;
    diag_setLogLevel(LOG_CHAR, 2);
    diag_setLogLevel(LOG_SYSTEM, 2);
    bitmapMemory_InitMemory();
    chr_init();
    font_loadBuiltInFonts();
}

// cairo drawing the lines of text at px pixels into an A8 surface.
struct CairoText {
    cairo_surface_t* surface;
    cairo_t* cr;
    explicit CairoText(int px)
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1600, 200);
        cr = cairo_create(surface);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, px);
    }
    ~CairoText()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void draw(const std::vector<std::string>& lines, int lineHeight)
    {
        // CLEAR wipes the whole surface, which is therefore part of cairo's time per pass. Without
        // the switch back to OVER the text would erase instead of draw.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        for (size_t i = 0; i < lines.size(); i++) {
            // cairo places text by its baseline, so the first line sits one lineHeight down: 25,
            // 50 and 75 for three lines of 25. At 0 its glyphs would lie above the surface.
            cairo_move_to(cr, 0, lineHeight * (i + 1));
            cairo_show_text(cr, lines[i].c_str());
        }
        cairo_surface_flush(surface);
    }
};

std::vector<std::string> split(const std::string& text)
{
    // Starts with one empty line, so a text without '^' gives one entry and an empty text still
    // gives one.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '^') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

template <typename F>
double secondsFor(int64_t iterations, F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < iterations; i++) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void compareWithCairo(benchmark::State& state, const std::string& text, uint16_t size, int px, int lineHeight,
                      bool multiLine, T_KERNING_METHOD method = TIGHT_KERNING)
{
    setUpFonts();
    kerning_setMethod(method);
    T_BITMAP* bitmap = nullptr;
    auto ours = [&] {
        const bool ok = multiLine ? font_renderMultiLineString(&bitmap, text.c_str(), 0xFFFFFF, size, FONT_CENTER)
                                  : font_renderString(&bitmap, text.c_str(), 0xFFFFFF, size);
        benchmark::DoNotOptimize(ok);
    };
    // A clock of its own gives the total over the loop. The cairo run repeats state.iterations()
    // times, so the two totals divide without scaling.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) ours();
    const double oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    CairoText cairo(px);
    const std::vector<std::string> lines = split(text);
    const double cairoSeconds = secondsFor(state.iterations(), [&] { cairo.draw(lines, lineHeight); });
    state.counters["vs_cairo"] = oursSeconds / cairoSeconds;
    // The method outlives this call, so it goes back to TIGHT_KERNING for the next benchmark.
    kerning_setMethod(TIGHT_KERNING);
    bitmapMemory_Release(&bitmap);
}

void BM_LabelAt24(benchmark::State& state) { compareWithCairo(state, LABEL, 24, 29, 36, false); }
void BM_ThreeLinesAt18(benchmark::State& state) { compareWithCairo(state, THREE_LINES, 18, 22, 25, true); }
void BM_HundredCharactersAt18(benchmark::State& state) { compareWithCairo(state, HUNDRED, 18, 22, 25, false); }

// The kerning's share: the same text without the pair patterns.
void BM_KerningShare(benchmark::State& state)
{
    setUpFonts();
    T_BITMAP* bitmap = nullptr;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(font_renderString(&bitmap, HUNDRED.c_str(), 0xFFFFFF, 18));
    const double tight = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kerning_setMethod(NO_KERNING);
    const double none = secondsFor(state.iterations(), [&] { font_renderString(&bitmap, HUNDRED.c_str(), 0, 18); });
    kerning_setMethod(TIGHT_KERNING);
    // The part of the time that vanishes without kerning: 10 ms with it and 8 ms without give 0.2.
    state.counters["kerning_share"] = (tight - none) / tight;
    bitmapMemory_Release(&bitmap);
}

void BM_LoadStoredSets120KB(benchmark::State& state)
{
    setUpFonts();
    std::ifstream in(FONT_BENCH_CHR, std::ios::binary);
    static std::vector<uint8_t> file(std::istreambuf_iterator<char>(in), {});
    char root[] = "/tmp/font-bench-XXXXXX";
    // mkdtemp replaces the X characters in place, so root is a writable array. With an empty file
    // it is not called and no folder is left behind.
    if (file.empty() || mkdtemp(root) == nullptr) {
        state.SkipWithError("no benchmark file");
        return;
    }
    paths_setRoot(root);
    paths_makeDataDir();
    bool created = false;
    ext_flash_init(&created);
    rfs_initFileSystem();
    rfs_storeFile("bench30_p.chr", file.data(), uint32_t(file.size()), 0xC000, true);
    while (!rfs_readyForUse()) {
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        chr_init();
        chr_loadStoredSets();
    }
    const double load = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    size_t length = 0;
    const uint8_t* stored = rfs_getFile("bench30_p.chr", &length, nullptr);
    const double pass = secondsFor(state.iterations(), [&] {
        uint32_t sum = 0;
        for (size_t i = 0; i < length; i++) sum += stored[i];
        // Using the sum keeps the compiler from dropping the loop.
        benchmark::DoNotOptimize(sum);
    });
    state.counters["vs_byte_pass"] = load / pass;
    state.counters["file_bytes"] = double(length);
    // The timed loop replaced the loaded sets, and setUpFonts will not load the built-in ones a
    // second time.
    chr_init();
    font_loadBuiltInFonts();
    rfs_deleteFileByName("*");
    std::filesystem::remove_all(root);
}

} // namespace

BENCHMARK(BM_LabelAt24);
BENCHMARK(BM_ThreeLinesAt18);
BENCHMARK(BM_HundredCharactersAt18);
BENCHMARK(BM_KerningShare);
BENCHMARK(BM_LoadStoredSets120KB);
BENCHMARK_MAIN();
