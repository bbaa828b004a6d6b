// Writes the coprocessor's built-in sound bundle as a C++ translation unit.
// Integer synthesis only, so the bytes are the same on every build host.
//
//   soundBundleGen OUTPUT.cpp [SECTION]
//
// Layout: count N (5), N offsets, then per sample a 12-byte header (type 1,
// length, sample rate, stereo 0, bytes per sample) and the unsigned samples
// (8-bit, or 16-bit little-endian), centred on mid-scale.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct SoundShape {
    uint32_t length;
    uint16_t rate;
    uint8_t bytesPerSample;
};

// Page turned, button, slider, drink finished, beep.
const SoundShape soundShapes[5] = {
    {9036, 24000, 1}, {1420, 24000, 1}, {5308, 24000, 1}, {38755, 22050, 2}, {15858, 24000, 1},
};

// sin of a phase (full turn = 2^32) in Q15, by Bhaskara's rational
// approximation on each half turn (error below 0.2 %).
int32_t sinQ15(uint32_t phase) {
    const bool negative = (phase & 0x80000000u) != 0;
    const int64_t p = (phase & 0x7FFFFFFFu) >> 15;  // Q16 of the half turn
    const int64_t q = (p * (65536 - p)) >> 16;      // p(1 - p), Q16
    const int64_t value = (16 * q * 32767) / (5 * 65536 - 4 * q);
    return static_cast<int32_t>(negative ? -value : value);
}

uint32_t phaseStep(uint32_t hz, uint32_t rate) { return static_cast<uint32_t>((static_cast<uint64_t>(hz) << 32) / rate); }

// Linear fades of `fade` samples at both ends, Q15.
int32_t edgeGain(uint32_t i, uint32_t length, uint32_t fade) {
    int64_t gain = 32768;
    if (i < fade) {
        gain = gain * i / fade;
    }
    if (length - 1 - i < fade) {
        gain = gain * (length - 1 - i) / fade;
    }
    return static_cast<int32_t>(gain);
}

// Exponential decay: the gain multiplied by `factor` (Q16) per sample.
struct Decay {
    int64_t gain = 1 << 30;
    int64_t factor;
    explicit Decay(int64_t f) : factor(f) {}
    int32_t next() {
        const int32_t g = static_cast<int32_t>(gain >> 15);  // Q15
        gain = (gain * factor) >> 16;
        return g;
    }
};

uint32_t noiseState = 0x2545F491u;
int32_t noise() {
    noiseState ^= noiseState << 13;
    noiseState ^= noiseState >> 17;
    noiseState ^= noiseState << 5;
    return static_cast<int32_t>(noiseState >> 16) - 32768;  // about Q15
}

int32_t mulQ15(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 15); }

// Each generator gives signed samples, full scale 32767.
std::vector<int32_t> pageTurned(const SoundShape& s) {
    // A soft click: a short burst of smoothed noise over a low thump.
    std::vector<int32_t> out(s.length);
    Decay burst(65536 - 40);   // about 17 ms time constant at 24 kHz
    Decay thump(65536 - 24);
    uint32_t phase = 0;
    int32_t smooth = 0;
    for (uint32_t i = 0; i < s.length; ++i) {
        smooth += (noise() - smooth) / 4;
        const int32_t n = mulQ15(smooth, burst.next());
        const int32_t t = mulQ15(sinQ15(phase), thump.next());
        phase += phaseStep(180, s.rate);
        out[i] = mulQ15(n / 2 + t / 3, edgeGain(i, s.length, 72));
    }
    return out;
}

std::vector<int32_t> buttonTick(const SoundShape& s) {
    // A short tick: 2.5 kHz dying away within a few tens of milliseconds.
    std::vector<int32_t> out(s.length);
    Decay decay(65536 - 180);
    uint32_t phase = 0;
    for (uint32_t i = 0; i < s.length; ++i) {
        out[i] = mulQ15(mulQ15(sinQ15(phase), decay.next()), edgeGain(i, s.length, 48)) * 3 / 4;
        phase += phaseStep(2500, s.rate);
    }
    return out;
}

std::vector<int32_t> sliderSweep(const SoundShape& s) {
    // A brief rising sweep from 500 Hz to 1500 Hz.
    std::vector<int32_t> out(s.length);
    uint32_t phase = 0;
    for (uint32_t i = 0; i < s.length; ++i) {
        const uint32_t hz = 500 + static_cast<uint32_t>(1000ull * i / s.length);
        out[i] = mulQ15(sinQ15(phase), edgeGain(i, s.length, 120)) * 3 / 5;
        phase += phaseStep(hz, s.rate);
    }
    return out;
}

std::vector<int32_t> drinkFinished(const SoundShape& s) {
    // A two-tone chime: 880 Hz, then 659 Hz after 0.45 s, each with a soft
    // octave and a long decay.
    std::vector<int32_t> out(s.length);
    const uint32_t second = s.rate * 45 / 100;
    Decay first(65536 - 5);
    Decay later(65536 - 4);
    uint32_t a = 0;
    uint32_t b = 0;
    for (uint32_t i = 0; i < s.length; ++i) {
        int32_t v = mulQ15(sinQ15(a) + sinQ15(2 * a) / 4, first.next()) * 2 / 5;
        if (i >= second) {
            v += mulQ15(sinQ15(b) + sinQ15(2 * b) / 4, later.next()) * 2 / 5;
            b += phaseStep(659, s.rate);
        }
        a += phaseStep(880, s.rate);
        out[i] = mulQ15(v, edgeGain(i, s.length, 110));
    }
    return out;
}

std::vector<int32_t> plainBeep(const SoundShape& s) {
    std::vector<int32_t> out(s.length);
    uint32_t phase = 0;
    for (uint32_t i = 0; i < s.length; ++i) {
        out[i] = mulQ15(sinQ15(phase), edgeGain(i, s.length, 120)) * 3 / 5;
        phase += phaseStep(1000, s.rate);
    }
    return out;
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: soundBundleGen OUTPUT.cpp [SECTION]\n");
        return 2;
    }
    std::vector<int32_t> (*const generators[5])(const SoundShape&) = {pageTurned, buttonTick, sliderSweep, drinkFinished,
                                                                 plainBeep};
    std::vector<uint8_t> bundle;
    put32(bundle, 5);
    for (int k = 0; k < 5; ++k) {
        put32(bundle, 0);
    }
    for (int k = 0; k < 5; ++k) {
        const SoundShape& s = soundShapes[k];
        const uint32_t offset = static_cast<uint32_t>(bundle.size());
        for (int i = 0; i < 4; ++i) {
            bundle[4 + 4 * k + i] = static_cast<uint8_t>(offset >> (8 * i));
        }
        put32(bundle, 1);
        put32(bundle, s.length);
        bundle.push_back(static_cast<uint8_t>(s.rate));
        bundle.push_back(static_cast<uint8_t>(s.rate >> 8));
        bundle.push_back(0);
        bundle.push_back(s.bytesPerSample);
        const std::vector<int32_t> samples = generators[k](s);
        for (const int32_t v : samples) {
            if (s.bytesPerSample == 1) {
                bundle.push_back(static_cast<uint8_t>(clamp(128 + v / 256, 0, 255)));
            } else {
                const uint16_t u = static_cast<uint16_t>(clamp(32768 + v, 0, 65535));
                bundle.push_back(static_cast<uint8_t>(u));
                bundle.push_back(static_cast<uint8_t>(u >> 8));
            }
        }
    }

    FILE* f = fopen(argv[1], "w");
    if (f == nullptr) {
        perror(argv[1]);
        return 1;
    }
    fprintf(f, "// Generated by tools/soundgen/soundBundleGen.cpp: the built-in sound bundle.\n");
    fprintf(f, "#include <cstdint>\n\n");
    fprintf(f, "extern const uint8_t audioResources_bundle[];\nextern const uint32_t audioResources_bundleSize;\n\n");
    if (argc > 2 && argv[2][0] != '\0') {
        fprintf(f, "__attribute__((section(\"%s\")))\n", argv[2]);
    }
    fprintf(f, "alignas(4) const uint8_t audioResources_bundle[%zu] = {", bundle.size());
    for (size_t i = 0; i < bundle.size(); ++i) {
        fprintf(f, "%s%u,", i % 24 == 0 ? "\n" : "", bundle[i]);
    }
    fprintf(f, "\n};\n\nconst uint32_t audioResources_bundleSize = sizeof(audioResources_bundle);\n");
    if (fclose(f) != 0) {
        return 1;
    }
    return bundle.size() == 109216 ? 0 : 3;
}
