// The decoder on the sample bundles' images against libpng's low-level
// reader, and the inflater against zlib's inflate on the same IDAT stream,
// in the same run. Counters: ratio = reference time / our time (above 1.0:
// ours is faster); longest_step_ms for the stepwise background decode.
#include "src/diagLog.h"
#include "png/inflate.h"
#include "png/pngConvert.h"
#include "png_reference.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// The casts come before the shifts because a byte promotes to int, where a shift by 24 could reach
// the sign bit. Bytes 10 02 00 00 (hex) give 528.
uint32_t le32(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// The PNG of entry e of a sample bundle.
Bytes samplePng(const char* bundle, uint32_t e)
{
    std::ifstream in(std::string(TAVRO_RESOURCES_DIR) + "/" + bundle, std::ios::binary);
    const Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file starts with the entry count, followed by one offset per entry, so entries count
    // from 1 and e must not be 0. A missing file or an e beyond the count gives an empty result,
    // which the callers check.
    if (b.size() < 8 || e > le32(b.data())) return Bytes();
    const uint32_t start = le32(&b[4 * e]);
    // An entry ends where the next one starts, the last one at the end of the file. The return
    // below also skips the first 4 bytes of the entry, which precede the PNG.
    const uint32_t end = e < le32(b.data()) ? le32(&b[4 * (e + 1)]) : uint32_t(b.size());
    return Bytes(b.begin() + start + 4, b.begin() + end);
}

// A stored-block (level 0) copy of the first background.
Bytes storedBackground()
{
    const Bytes png = samplePng("background_resources_p.bin", 1);
    const pngref::Decoded d = pngref::readPng(png.data(), png.size());
    pngref::WriteOptions o;
    o.colorType = 6;
    o.width = d.width;
    o.height = d.height;
    // Level 0 stores the data without compressing it, so this image measures plain copying and
    // leaves Huffman decoding out.
    o.level = 0;
    Bytes rgba = d.pixels;
    // Exchanges red and blue in each pixel, because colour type 6 stores R, G, B, A.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    return pngref::writePng(o, rgba);
}

const Bytes& image(int which)
{
    // All four images are built on the first call and kept, so file reading and re-encoding happen
    // before the timed loops. which must be 0 to 3 and also indexes names, so both arrays need the
    // same order.
    static const Bytes images[4] = {samplePng("background_resources_p.bin", 1), samplePng("largecup_resources_p.bin", 3),
                                    samplePng("flag_resources_p.bin", 1), storedBackground()};
    return images[which];
}
const char* const names[4] = {"background", "large_icon", "palette_flag", "stored_background"};

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_Decode(benchmark::State& state)
{
    const Bytes& png = image(int(state.range(0)));
    state.SetLabel(names[state.range(0)]);
    if (png.empty()) {
        state.SkipWithError("sample bundles missing");
        return;
    }
    double ours = 0, theirs = 0;
    // Both decoders run in every iteration, under the same conditions. The time the library prints
    // covers the two together; the counters separate them.
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Starting from 0, one call is made per image. BM_StepwiseBackground starts from 1 and
        // repeats the call until the value is 0.
        uint16_t s = 0;
        benchmark::DoNotOptimize(png_Convert(pngOutputBuffer, png.data(), uint32_t(png.size()), &s));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(pngref::readPng(png.data(), png.size()).ok);
        const auto t2 = Clock::now();
        ours += seconds(t0, t1);
        theirs += seconds(t1, t2);
    }
    state.counters["ours_ms"] = 1000 * ours / double(state.iterations());
    state.counters["libpng_ms"] = 1000 * theirs / double(state.iterations());
    state.counters["ratio"] = theirs / ours;
}
BENCHMARK(BM_Decode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Inflate(benchmark::State& state)
{
    const Bytes z = pngref::idatStream(image(int(state.range(0))));
    state.SetLabel(names[state.range(0)]);
    if (z.empty()) {
        state.SkipWithError("sample bundles missing");
        return;
    }
    // Static, so that the 8 MiB are allocated once; both inflaters write into it in turn.
    static Bytes out(8 << 20);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        int r = zlib_checkValid(z.data(), uint32_t(z.size()));
        // A result of -1 means another call is needed, 0 ends the loop after a decompress call,
        // and other values stop it at once. The validity check counts as our time.
        while (r == 0 || r == -1) {
            r = zlib_decompress(out.data(), uint32_t(out.size()), z.data(), uint32_t(z.size()));
            if (r == 0) break;
        }
        const auto t1 = Clock::now();
        // The zeroed struct leaves the allocator fields null, which makes zlib use its own.
        // Setting up and freeing its state is part of the reference time.
        z_stream zs = {};
        inflateInit(&zs);
        zs.next_in = const_cast<Bytef*>(z.data());
        zs.avail_in = uInt(z.size());
        zs.next_out = out.data();
        zs.avail_out = uInt(out.size());
        // Z_FINISH asks for the whole stream in one call, which needs an output buffer large
        // enough for all of it.
        benchmark::DoNotOptimize(inflate(&zs, Z_FINISH));
        inflateEnd(&zs);
        const auto t2 = Clock::now();
        ours += seconds(t0, t1);
        theirs += seconds(t1, t2);
    }
    state.counters["ours_ms"] = 1000 * ours / double(state.iterations());
    state.counters["zlib_ms"] = 1000 * theirs / double(state.iterations());
    state.counters["ratio"] = theirs / ours;
}
BENCHMARK(BM_Inflate)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_StepwiseBackground(benchmark::State& state)
{
    const Bytes& png = image(0);
    // Kept across all iterations, so one slow step anywhere decides the counter. calls restarts in
    // each iteration and reports the last one.
    double longest = 0;
    int calls = 0;
    for (auto _ : state) {
        uint16_t s = 1;
        calls = 0;
        do {
            const auto t0 = Clock::now();
            png_Convert(pngOutputBuffer, png.data(), uint32_t(png.size()), &s);
            const double t = seconds(t0, Clock::now());
            longest = t > longest ? t : longest;
            calls++;
        } while (s != 0);
    }
    state.counters["longest_step_ms"] = 1000 * longest;
    state.counters["calls"] = calls;
}
BENCHMARK(BM_StepwiseBackground)->Unit(benchmark::kMillisecond);

} // namespace

// The decoder's debug lines go to the console; measure the decoding, as on
// a machine whose PNG log level is set to errors.
int main(int argc, char** argv) {
    diag_setLogLevel(LOG_PNG, 1);
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the program here with status 1 before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
