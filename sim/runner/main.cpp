// copro-runner: copro-run's host build in real time, its two host channels
// as pseudo-terminals at the given paths, and a scripted controller that
// answers the boot-alive request.
//
//   copro-runner --register PATH --message PATH [--uart FILE] [--echo]
//                [--poll-ms N] [--firmware FILE.so]
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "world/scriptedSource.h"
#include "world/world.h"

namespace {
// The handler does nothing but set this flag, a type that a signal handler may write; the main
// loop does the closing.
volatile sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

std::string defaultFirmware() {
    char self[PATH_MAX];
    // readlink() adds no terminator, so one byte is held back for the zero written below.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) {
        return "copro-run-sim.so";
    }
    self[n] = 0;
    std::string dir(self);
    // Cuts the program's name: /x/sim/runner/copro-runner becomes /x/sim/runner, and two levels up
    // from there lies /x/firmware. The place thus depends on the executable, not on the working
    // directory.
    dir = dir.substr(0, dir.rfind('/'));  // .../sim/runner
    return dir + "/../../firmware/copro-run-sim.so";
}

int usage() {
    fprintf(stderr,
            "usage: copro-runner --register PATH --message PATH [--uart FILE] [--echo] [--poll-ms N] "
            "[--firmware FILE.so]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::string registerPath;
    std::string messagePath;
    std::string uartPath;
    std::string firmware = defaultFirmware();
    bool echo = false;
    long pollMs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches no branch and ends in usage().
        const bool hasValue = i + 1 < argc;
        if (arg == "--register" && hasValue) {
            registerPath = argv[++i];
        } else if (arg == "--message" && hasValue) {
            messagePath = argv[++i];
        } else if (arg == "--uart" && hasValue) {
            uartPath = argv[++i];
        } else if (arg == "--firmware" && hasValue) {
            firmware = argv[++i];
        } else if (arg == "--poll-ms" && hasValue) {
            pollMs = strtol(argv[++i], nullptr, 10);
            // Text without a number is read as 0 and so refused by the lower bound. The upper one
            // keeps the later product with 1000 at 10000000, well inside uint32_t.
            if (pollMs < 1 || pollMs > 10000) {
                return usage();
            }
        } else if (arg == "--echo") {
            echo = true;
        } else {
            return usage();
        }
    }
    if (registerPath.empty() || messagePath.empty()) {
        return usage();
    }

    simw::T_WORLD_CONFIG config;
    config.realTime = true;
    simw::World& w = simw::world();
    // The reset comes before the settings below, which it would otherwise clear.
    w.reset(config);
    if (!uartPath.empty()) {
        w.setUartFile(uartPath);
    }
    simw::ScriptedSource controller;
    controller.setOtherReply(echo ? simw::ScriptedSource::OTHER_REPLY_ECHO : simw::ScriptedSource::OTHER_REPLY_NONE);
    w.master().setAnswerSource(&controller);
    w.master().setPollIntervalUs(static_cast<uint32_t>(pollMs * 1000));
    // The terminals are made before the firmware is loaded, so both paths exist by the time it
    // runs. The second is tried only after the first succeeded.
    if (!w.channel(0).openPty(registerPath) || !w.channel(1).openPty(messagePath)) {
        fprintf(stderr, "copro-runner: cannot create the pseudo-terminals at %s and %s\n", registerPath.c_str(),
                messagePath.c_str());
        w.channel(0).closePty();
        return 1;
    }
    if (!w.setFirmware(firmware)) {
        fprintf(stderr, "copro-runner: %s\n", w.lastError().c_str());
        w.channel(0).closePty();
        w.channel(1).closePty();
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    printf("copro-runner: register channel %s, message channel %s\n", registerPath.c_str(), messagePath.c_str());
    // Into a pipe or file stdout is block-buffered; without the flush, a waiting parent process
    // would not see this line while the loop runs.
    fflush(stdout);
    while (!stopRequested) {
        // Short slices let the loop look at stopRequested after every 10 ms of world time, so a
        // signal leads to the closing below.
        w.runFor(10 * simw::MS);
    }
    w.channel(0).closePty();
    w.channel(1).closePty();
    return 0;
}
