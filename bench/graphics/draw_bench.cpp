// Drawing a busy full frame headless, the screen dump and the pool pattern of
// a typical screen, each against a memcpy of one frame in the same run.
#include "graphics/bitmap.h"
#include "graphics/draw.h"
#include "src/diagLog.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Draws a synthetic screen of bitmaps into an off-screen cairo surface and times the whole frame,
// its parts, a screen dump and a burst of bitmap memory allocations. main calls buildScene before
// the benchmarks run, because they draw from the shared scene and do not create it. drawBusyFrame
// does the drawing for three of them, choosing layers by a bit mask. RatioReporter collects the
// median and p99 of each repeated benchmark as it is reported, and main finally divides them by
// the figures of BM_memcpyFrame.
constexpr uint8_t ALPHA_SHADOW = 160;  // drawn with an overall opacity
constexpr uint8_t ALPHA_GLOW = 200;
constexpr size_t FRAME_BYTES = 600 * 1024 * 4;  // 2,457,600

// Filled once by buildScene and kept until the process ends, so creating bitmaps is not part of a
// frame's time.
struct Scene {
    cairo_surface_t* frame = nullptr;
    cairo_t* cr = nullptr;
    T_BITMAP* background = nullptr;
    T_BITMAP* icons[8] = {};
    T_BITMAP* glows[8] = {};
    T_BITMAP* shadows[8] = {};
    T_BITMAP* texts[12] = {};
    T_BITMAP* dump = nullptr;
};
Scene scene;

void fillMode0(T_BITMAP* b, bool opaque, uint32_t seed) {
    const int w = b->imageHeader.widthVisible;
    const int h = b->imageHeader.heightVisible;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            uint32_t a = 255;
            if (!opaque) {
                // A round shape with a soft edge, transparent corners.
                const int dx = x - w / 2, dy = y - h / 2;
                // edge is the squared radius, from half the width. Alpha falls from 255 to 0 over
                // the outer quarter of that square: at width 260 edge is 16900, and r2 = 14788
                // gives 2112 * 255 / 4226 = 127. On a wide, low bitmap such as 270 x 40 the fade
                // shows at the left and right ends.
                const int r2 = dx * dx + dy * dy, edge = (w / 2) * (w / 2);
                a = r2 >= edge ? 0 : std::min(255, (edge - r2) * 255 / (edge / 4 + 1));
            }
            // The colours are scaled by alpha before packing, since cairo's ARGB32 is
            // premultiplied: 200 at alpha 128 is stored as 100.
            const uint32_t r = ((x + seed) & 0xFF) * a / 255;
            const uint32_t g = ((y + seed * 3) & 0xFF) * a / 255;
            const uint32_t bl = ((x ^ y) & 0xFF) * a / 255;
            const uint32_t v = a << 24 | r << 16 | g << 8 | bl;
            std::memcpy(bitmap_getPixel(b, static_cast<uint16_t>(x), static_cast<uint16_t>(y)), &v, 4);
        }
    }
}

void buildScene() {
    diag_setLogLevel(LOG_SYSTEM, 1);  // no debug lines per allocation
    // The bitmap memory has to be initialised before the first bitmap_create.
    bitmapMemory_InitMemory();
    scene.frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 1024);
    scene.cr = cairo_create(scene.frame);
    draw_setCairo(scene.cr);
    bitmap_create(&scene.background, 600, 1024, COLOR_MODE_ARGB32, 0, 0);
    fillMode0(scene.background, true, 1);
    // Comes after fillMode0, here and below, so that it works on the finished pixels.
    bitmap_prerender(scene.background);
    for (int i = 0; i < 8; i++) {
        bitmap_create(&scene.icons[i], 260, 250, COLOR_MODE_ARGB32, 0, 0);
        fillMode0(scene.icons[i], false, i * 17);
        bitmap_prerender(scene.icons[i]);
        bitmap_create(&scene.glows[i], 280, 270, COLOR_MODE_ARGB32, 0, 0);
        fillMode0(scene.glows[i], false, 200);
        bitmap_prerender(scene.glows[i]);
        bitmap_create(&scene.shadows[i], 270, 40, COLOR_MODE_ARGB32, 0, 0);
        fillMode0(scene.shadows[i], false, 90);
        bitmap_prerender(scene.shadows[i]);
    }
    for (int i = 0; i < 12; i++) {
        bitmap_create(&scene.texts[i], 240, 32, COLOR_MODE_ALPHA8, 0, 0xFFFFFF);
        uint8_t* a = bitmap_getPixelData(scene.texts[i]);
        for (int p = 0; p < 240 * 32; p++) {
            // Every third byte is 255, the others cycle through 0 to 160: p = 3 gives 255, p = 4
            // gives 160, p = 5 gives 0. The single index assumes rows of 240 bytes without
            // padding.
            a[p] = static_cast<uint8_t>((p * 7) % 3 == 0 ? 255 : (p % 5) * 40);
        }
    }
    bitmap_create(&scene.dump, 600, 1024, COLOR_MODE_ARGB32, 0, 0);
}

// Each layer is one bit, so masks can be combined. ALL is the sum of the four and has to grow with
// a new layer.
enum Part { BACKGROUND = 1, ICONS = 2, TEXTS = 4, RECTANGLES = 8, ALL = 15 };

void drawBusyFrame(int parts = ALL) {
    // Clipping bounds are inclusive: 599 and 1023 are the last column and row of the 600 x 1024
    // frame.
    static const T_CLIPPING screen = {0, 0, 599, 1023};
    if (parts & BACKGROUND) {
        draw_image(scene.background, &screen, 0, 0, 255);
    }
    for (int i = 0; i < 8 && (parts & ICONS); i++) {
        const int16_t x = static_cast<int16_t>(20 + (i % 2) * 290);
        const int16_t y = static_cast<int16_t>(60 + (i / 2) * 235);
        // The cell is 280 x 270, the size of a glow. The icon of 260 x 250, placed 10 further in,
        // is centred in it, and the shadow covers its last 40 rows. The order matters, as each
        // image is laid over the one before.
        const T_CLIPPING cell = {x, y, static_cast<int16_t>(x + 279), static_cast<int16_t>(y + 269)};
        draw_image(scene.shadows[i], &cell, x, static_cast<int16_t>(y + 230), ALPHA_SHADOW);
        draw_image(scene.glows[i], &cell, x, y, ALPHA_GLOW);
        draw_image(scene.icons[i], &cell, static_cast<int16_t>(x + 10), static_cast<int16_t>(y + 10), 255);
    }
    for (int i = 0; i < 12 && (parts & TEXTS); i++) {
        // These bitmaps hold alpha alone and take their colour from the header. The largest
        // factor, 12, gives 0xC18240, still within 24 bits.
        scene.texts[i]->imageHeader.foregroundColor = 0x102030u * static_cast<uint32_t>(i + 1);
        draw_image(scene.texts[i], &screen, static_cast<int16_t>(20 + (i % 2) * 290),
                   static_cast<int16_t>(290 + (i / 2) * 120), 255);
    }
    if (parts & RECTANGLES) {
        const T_CLIPPING bar = {0, 980, 599, 1023};
        // Reaches beyond the bar on all sides (x -10 to 609, y 970 to 1029), so the clipping has
        // to cut it to 600 x 44.
        draw_rectangleWithinClipping(-10, 970, 620, 60, &bar, 0x202020);
        draw_rectangleWithinClipping(10, 990, 180, 30, &bar, 0x406080);
        draw_rectangleWithinClipping(410, 990, 180, 30, &bar, 0x806040);
    }
    cairo_surface_flush(scene.frame);
}

void BM_memcpyFrame(benchmark::State& state) {
    // Static buffers are allocated and written once, which keeps page faults of fresh memory out
    // of the copy.
    static std::vector<uint8_t> src(FRAME_BYTES, 1), dst(FRAME_BYTES);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), FRAME_BYTES);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}

void BM_busyFrame(benchmark::State& state) {
    for (auto _ : state) {
        drawBusyFrame();
    }
}

// The busy frame's parts alone, to see where its time goes.
void BM_framePart(benchmark::State& state) {
    for (auto _ : state) {
        drawBusyFrame(static_cast<int>(state.range(0)));
    }
}

void BM_screenDump(benchmark::State& state) {
    // One frame is drawn first so that the dump has a picture to read.
    drawBusyFrame();
    for (auto _ : state) {
        benchmark::DoNotOptimize(draw_screenDump(&scene.dump->imageHeader, 128));
    }
}

// About 60 allocations of a typical screen, some released again, one clear.
void BM_poolPattern(benchmark::State& state) {
    static T_BITMAP* refs[60];
    for (auto _ : state) {
        for (int i = 0; i < 60; i++) {
            const uint32_t size = 24 + static_cast<uint32_t>((i % 7 + 1) * 4000 + (i % 3) * 90000);
            bitmapMemory_Allocate(&refs[i], size);
            // Steps 4, 9, 14 and so on free the block taken two steps earlier, 12 of 60 in a pass.
            // This leaves gaps between live blocks until the clear.
            if (i % 5 == 4) {
                bitmapMemory_Release(&refs[i - 2]);
            }
        }
        bitmapMemory_ClearMemory();
    }
}

double p99(const std::vector<double>& v) {
    std::vector<double> s(v);
    std::sort(s.begin(), s.end());
    // v must not be empty. With 30 values the index is 29, the slowest repetition; from 101 values
    // on it lies below the maximum.
    return s[std::min(s.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(s.size())))];
}

constexpr int REPETITIONS = 30;

BENCHMARK(BM_memcpyFrame)->Repetitions(REPETITIONS)->ComputeStatistics("p99", p99)->ReportAggregatesOnly();
BENCHMARK(BM_busyFrame)->Repetitions(REPETITIONS)->ComputeStatistics("p99", p99)->ReportAggregatesOnly();
BENCHMARK(BM_screenDump)->Repetitions(REPETITIONS)->ComputeStatistics("p99", p99)->ReportAggregatesOnly();
// Runs without repetitions, so it yields no aggregates and does not appear in the ratio table.
BENCHMARK(BM_framePart)->Arg(BACKGROUND)->Arg(ICONS)->Arg(TEXTS)->Arg(RECTANGLES);
// Stays behind the drawing benchmarks, because every pass ends by clearing the bitmap memory.
BENCHMARK(BM_poolPattern)->Repetitions(REPETITIONS)->ComputeStatistics("p99", p99)->ReportAggregatesOnly();

// Keeps the median and p99 of each benchmark for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::map<std::string, double>> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate) {
                // function_name carries no suffix for arguments or repetitions, so main can look
                // the results up by plain name.
                times[r.run_name.function_name][r.aggregate_name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    buildScene();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // If a filter left out the memcpy benchmark, operator[] creates an empty entry here, both
    // counts are 0 and the table is skipped.
    const auto& ref = reporter.times["BM_memcpyFrame"];
    if (ref.count("median") && ref.count("p99")) {
        std::printf("\nratio to memcpy of one 2,457,600-byte frame (median, p99):\n");
        for (const char* name : {"BM_busyFrame", "BM_screenDump", "BM_poolPattern"}) {
            auto it = reporter.times.find(name);
            if (it == reporter.times.end() || !it->second.count("median")) {
                continue;
            }
            std::printf("  %-16s %6.2f %6.2f\n", name, it->second.at("median") / ref.at("median"),
                        it->second.at("p99") / ref.at("p99"));
        }
        std::printf("goal: BM_busyFrame median within 3.00\n");
    }
    benchmark::Shutdown();
    return 0;
}
