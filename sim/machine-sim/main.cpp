// machine-sim: the simulated machine in real time on a data root.
//
//   machine-sim --root DIR [--control SOCKET] [--scenario FILE]
//               [--boot-delay MS] [--firmware-dir DIR]
//
// DIR/dev/ttyRPMSG0 and ttyRPMSG1 appear when copro-run creates its virtual
// UARTs; DIR/sim/ holds eeprom.bin, copro-uart.log, trace.log and the
// control socket (default DIR/sim/control.sock). SIGINT, SIGTERM and the
// `quit` command end it; the devices and the socket are removed.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ctlControlServer.h"
#include "simMachine.h"

#ifndef TAVRO_FIRMWARE_DIR
#define TAVRO_FIRMWARE_DIR "firmware"
#endif

namespace {

volatile sig_atomic_t stopSignal = 0;

void onSignal(int signal) { stopSignal = signal; }

int64_t monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void usage()
{
    std::fprintf(stderr,
                 "usage: machine-sim --root DIR [--control SOCKET] [--scenario FILE] [--boot-delay MS] "
                 "[--firmware-dir DIR]\n");
}

bool makeDir(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    return false;
}

bool readFile(const std::string& path, std::string* text)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        text->append(buffer, n);
    }
    std::fclose(f);
    return true;
}

// The EEPROM chip's content outlives the program (the world's chip model
// creates the file erased when it is missing); anything but a plain file
// at its place is left alone.
bool eepromPathUsable(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) != 0 ? errno == ENOENT : S_ISREG(st.st_mode);
}

bool parseMs(const char* text, uint32_t* value)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || v > 3600000UL) {
        return false;
    }
    *value = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string root, control, scenarioPath;
    msim::T_SIM_CONFIG config;
    config.firmwareDir = TAVRO_FIRMWARE_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--root" && hasValue) {
            root = argv[++i];
        } else if (a == "--control" && hasValue) {
            control = argv[++i];
        } else if (a == "--scenario" && hasValue) {
            scenarioPath = argv[++i];
        } else if (a == "--firmware-dir" && hasValue) {
            config.firmwareDir = argv[++i];
        } else if (a == "--boot-delay" && hasValue) {
            if (!parseMs(argv[++i], &config.bootDelayMs)) {
                usage();
                return 2;
            }
        } else {
            usage();
            return 2;
        }
    }
    if (root.empty()) {
        usage();
        return 2;
    }
    struct stat st;
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "machine-sim: %s is not a directory\n", root.c_str());
        return 2;
    }
    const std::string simDir = root + "/sim";
    if (!makeDir(root + "/dev") || !makeDir(simDir)) {
        std::fprintf(stderr, "machine-sim: cannot create %s/dev and %s\n", root.c_str(), simDir.c_str());
        return 1;
    }
    if (control.empty()) {
        control = simDir + "/control.sock";
    }

    msim::SimMachine machine;
    std::string scenarioText;
    if (!scenarioPath.empty()) {
        std::string error;
        if (!readFile(scenarioPath, &scenarioText) || !machine.loadScenario(scenarioText, &error)) {
            std::fprintf(stderr, "machine-sim: scenario %s: %s\n", scenarioPath.c_str(),
                         error.empty() ? "cannot be read" : error.c_str());
            return 2;
        }
    }
    config.eepromFile = simDir + "/eeprom.bin";
    if (!eepromPathUsable(config.eepromFile)) {
        std::fprintf(stderr, "machine-sim: %s is not a plain file\n", config.eepromFile.c_str());
        return 1;
    }
    FILE* trace = std::fopen((simDir + "/trace.log").c_str(), "w");
    FILE* uart = std::fopen((simDir + "/copro-uart.log").c_str(), "wb");
    if (trace == nullptr || uart == nullptr) {
        std::fprintf(stderr, "machine-sim: cannot write the logs in %s\n", simDir.c_str());
        return 1;
    }
    machine.setTraceSink([trace](const std::string& line) {
        std::fputs(line.c_str(), trace);
        std::fputc('\n', trace);
        std::fflush(trace);
    });
    machine.setUartSink([uart](const char* data, std::size_t size) {
        std::fwrite(data, 1, size, uart);
        std::fflush(uart);
    });
    machine.setDeviceLinks(root + "/dev/ttyRPMSG0", root + "/dev/ttyRPMSG1");

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ctl::ControlServer server;
    std::string error;
    if (!server.open(control, [&machine](const std::string& line) { return machine.execute(line); }, &error)) {
        std::fprintf(stderr, "machine-sim: control socket %s: %s\n", control.c_str(), error.c_str());
        return 1;
    }
    if (!machine.start(config, &error)) {
        std::fprintf(stderr, "machine-sim: %s\n", error.c_str());
        server.close();
        return 1;
    }
    std::fprintf(stderr, "machine-sim: root %s, control %s\n", root.c_str(), control.c_str());

    // Real time: every millisecond of the machine starts no earlier than
    // its wall-clock time; a machine that fell far behind (the process was
    // stopped) skips the lost time instead of racing through it.
    int64_t wallStart = monotonicNs();
    while (stopSignal == 0 && !machine.quitRequested()) {
        const int64_t wall = monotonicNs() - wallStart;
        const int64_t ahead = static_cast<int64_t>(machine.nowNs()) - wall;
        if (ahead > 0) {
            timespec ts{static_cast<time_t>(ahead / 1000000000LL), static_cast<long>(ahead % 1000000000LL)};
            nanosleep(&ts, nullptr);
            continue;  // a signal may have ended the sleep
        }
        if (ahead < -200000000LL) {
            wallStart -= ahead;  // ahead < 0: move the start forward
        }
        server.poll();
        machine.step();
    }
    server.poll();  // the answer to quit
    if (stopSignal != 0) {
        std::fprintf(stderr, "machine-sim: signal %d, stopping\n", static_cast<int>(stopSignal));
    }
    server.close();
    machine.stop();
    std::fclose(trace);
    std::fclose(uart);
    return 0;
}
