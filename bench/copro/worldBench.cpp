// How fast the world runs copro-run: 100 ms of virtual time with the
// controller polling and the host reading a register every millisecond,
// against the world's event machinery alone over the same virtual time
// (the reference of the same run).
#include <benchmark/benchmark.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "world/scriptedSource.h"
#include "world/world.h"

namespace {

std::string firmwarePath() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(".");
    dir = dir.substr(0, dir.rfind('/'));  // <build>/benchmarks
    return dir + "/../firmware/copro-run-sim.so";
}

void BM_CoproRunVirtual100ms(benchmark::State& state) {
    simw::ScriptedSource controller;
    simw::World& w = simw::world();
    w.reset();
    if (!w.setFirmware(firmwarePath())) {
        state.SkipWithError(w.lastError().c_str());
        return;
    }
    w.master().setAnswerSource(&controller);
    w.runFor(10 * simw::MS);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            w.channel(0).hostSend({0x00, 0x30, 0xFF});
            w.runFor(simw::MS);
            w.channel(0).received().clear();
        }
    }
    state.counters["passes"] = static_cast<double>(w.passes());
}
BENCHMARK(BM_CoproRunVirtual100ms)->Unit(benchmark::kMillisecond);

void BM_ReferenceEventsOnly100ms(benchmark::State& state) {
    // The same number of preemption-sized steps through the event queue,
    // without firmware.
    simw::World& w = simw::world();
    w.reset();
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) {
            w.events().schedule(w.now() + simw::US, [] {});
            w.runFor(simw::US);
        }
    }
}
BENCHMARK(BM_ReferenceEventsOnly100ms)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
