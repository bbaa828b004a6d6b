#include "simMachine.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace msim {

namespace {

constexpr const char* RUN_FIRMWARE = "copro-run-sim.so";
constexpr const char* START_FIRMWARE = "copro-start-sim.so";

bool fileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The firmware logs this right before it creates virtual UART n, and the
// failure right after a failed creation.
const char* const CREATING[2] = {"Virtual UART0 OpenAMP-rpmsg channel creation",
                                 "Virtual UART1 OpenAMP-rpmsg channel creation"};
const char* const FAILED[2] = {"VIRT_UART_Init UART0 failed", "VIRT_UART_Init UART1 failed"};

std::string ledWord(uint16_t address, uint32_t value)
{
    char buf[48];
    if (address <= 0xFF01) {
        std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(value & 0xFF));
    } else {
        std::snprintf(buf, sizeof buf, "blink:%u:%u:%u", static_cast<unsigned>(value & 0xFF),
                      static_cast<unsigned>((value >> 8) & 0xFF), static_cast<unsigned>(value >> 16));
    }
    return buf;
}

}  // namespace

SimMachine::SimMachine() : source_(model_), interpreter_(model_, this)
{
    source_.setPauseControl([this](bool paused) {
        masterPaused_ = paused;
        simw::world().master().setPaused(paused);
    });
    source_.setPollControl([this](uint32_t ms) {
        pollMs_ = ms;
        simw::world().master().setPollIntervalUs(ms * 1000);
    });
}

SimMachine::~SimMachine()
{
    stop();
    simw::world().master().setAnswerSource(nullptr);
}

void SimMachine::setTraceSink(LineSink sink)
{
    trace_ = std::move(sink);
    model_.setTraceSink(trace_);
}

void SimMachine::setDeviceLinks(const std::string& registerLink, const std::string& messageLink)
{
    links_[0] = registerLink;
    links_[1] = messageLink;
}

std::string SimMachine::firmwarePath(const char* name) const { return config_.firmwareDir + "/" + name; }

bool SimMachine::start(const T_SIM_CONFIG& config, std::string* error)
{
    config_ = config;
    baseNs_ = 0;
    coreStarts_ = 0;
    watchdogResetsBefore_ = 0;
    simw::world().reset(simw::T_WORLD_CONFIG());
    const std::string run = firmwarePath(RUN_FIRMWARE);
    if (!fileExists(run)) {
        *error = "no host build of copro-run at " + run;
        return false;
    }
    const std::string boot = firmwarePath(START_FIRMWARE);
    if (config_.useBootFirmware && fileExists(boot)) {
        bootAtMs_ = config_.bootDelayMs;
        return loadFirmware(boot, STAGE_BOOT, error);
    }
    return loadFirmware(run, STAGE_RUN, error);
}

// A core start with a fresh firmware object. The world offers a full
// power-on only, so the board's time runs on in baseNs_ and the master's
// settings are put back; the controller model lives outside the world.
bool SimMachine::loadFirmware(const std::string& file, T_STAGE stage, std::string* error)
{
    simw::World& w = simw::world();
    drainUart();
    closeDevices();
    baseNs_ += w.now();
    watchdogResetsBefore_ += w.resets();
    w.reset(simw::T_WORLD_CONFIG());  // Linux boot mode (boot pins 0)
    w.master().setAnswerSource(&source_);
    if (pollMs_ != 0) {
        w.master().setPollIntervalUs(pollMs_ * 1000);
    }
    w.master().setPaused(masterPaused_);
    w.setPowerFail(powerFail_);
    uartLine_.clear();
    stage_ = stage;
    ++coreStarts_;
    scheduleTick();
    const char* name = stage == STAGE_BOOT ? "copro-start" : "copro-run";
    if (!w.setFirmware(file)) {
        error_ = "loading " + file + ": " + w.lastError();
        *error = error_;
        traceNote(error_);
        return false;
    }
    traceNote(std::string("core start: ") + name);
    return true;
}

// The model moves with every millisecond of world time, also while the
// firmware is in a long critical section.
void SimMachine::scheduleTick()
{
    nextTick(++tickGeneration_);
}

void SimMachine::nextTick(uint64_t generation)
{
    simw::World& w = simw::world();
    w.events().schedule(w.now() + simw::MS, [this, generation] {
        if (generation == tickGeneration_) {
            source_.tick(nowNs() / simw::US);
            nextTick(generation);
        }
    });
}

void SimMachine::step()
{
    simw::World& w = simw::world();
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> message;
        while (devices_[i].read(&message)) {
            hostSend(i, message);
        }
    }
    w.runFor(simw::MS);
    for (int i = 0; i < 2; ++i) {
        if (devices_[i].isOpen()) {
            auto& out = w.channel(i).received();
            for (const auto& m : out) {
                devices_[i].write(m.data(), m.size());
            }
            out.clear();
        }
    }
    drainUart();
    std::string line;
    while (scenario_.next(nowMs(), &line)) {
        const std::string reply = execute(line);
        traceNote("scenario: " + line + " -> " + reply);
    }
    if (stage_ == STAGE_BOOT && nowMs() >= bootAtMs_) {
        std::string error;
        loadFirmware(firmwarePath(RUN_FIRMWARE), STAGE_RUN, &error);
    }
}

void SimMachine::runFor(uint64_t ms)
{
    for (uint64_t i = 0; i < ms; ++i) {
        step();
    }
}

bool SimMachine::runUntil(const std::function<bool()>& done, uint64_t timeoutMs)
{
    for (uint64_t i = 0; i < timeoutMs; ++i) {
        if (done()) {
            return true;
        }
        step();
    }
    return done();
}

void SimMachine::stop()
{
    drainUart();
    closeDevices();
}

void SimMachine::closeDevices()
{
    for (int i = 0; i < 2; ++i) {
        if (devices_[i].isOpen()) {
            devices_[i].close();
            traceNote("device removed: " + links_[i]);
        }
        created_[i] = false;
    }
}

void SimMachine::hostSend(int channel, const std::vector<uint8_t>& bytes)
{
    if (channel == 0) {
        noteRegisterWrite(bytes);
    }
    simw::world().channel(channel).hostSend(bytes);
}

void SimMachine::noteRegisterWrite(const std::vector<uint8_t>& b)
{
    if (b.size() != 7 || b[0] != 1) {
        return;
    }
    const uint16_t address = static_cast<uint16_t>(b[1] | (b[2] << 8));
    const uint32_t value = static_cast<uint32_t>(b[3]) | (static_cast<uint32_t>(b[4]) << 8) |
                           (static_cast<uint32_t>(b[5]) << 16) | (static_cast<uint32_t>(b[6]) << 24);
    ++outputs_.writes;
    switch (address) {
    case 0xFF00:
    case 0xFF02:
        outputs_.ledLeft = ledWord(address, value);
        break;
    case 0xFF01:
    case 0xFF03:
        outputs_.ledRight = ledWord(address, value);
        break;
    case 0xFF04: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%u:%u", static_cast<unsigned>(value & 0xFFFF), static_cast<unsigned>(value >> 16));
        outputs_.ledFade = buf;
        break;
    }
    case 0xFF05:
        outputs_.backlight = static_cast<int>(value & 0xFF);
        break;
    case 0xFF06:
        outputs_.statusLed = value != 0 ? 1 : 0;
        break;
    case 0xFF20:
        outputs_.volume = static_cast<int>(value & 0xFFFF);
        break;
    case 0xFF21:
        outputs_.sample = static_cast<int>(value);
        break;
    default:
        break;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "reg 0x%04x=%u", static_cast<unsigned>(address), static_cast<unsigned>(value));
    if (trace_) {
        char stamp[24];
        std::snprintf(stamp, sizeof stamp, "%llu ", static_cast<unsigned long long>(nowMs()));
        trace_(stamp + std::string(buf));
    }
}

void SimMachine::traceNote(const std::string& text)
{
    if (trace_) {
        char stamp[24];
        std::snprintf(stamp, sizeof stamp, "%llu ", static_cast<unsigned long long>(nowMs()));
        trace_(stamp + std::string("note ") + text);
    }
}

// The diagnostic UART: passed on as it is (LF CR kept), and read line by
// line for the virtual UARTs' creation.
void SimMachine::drainUart()
{
    std::string& out = simw::world().uartOutput();
    if (out.empty()) {
        return;
    }
    if (uartSink_) {
        uartSink_(out.data(), out.size());
    }
    for (char c : out) {
        if (c == '\n') {
            uartLine(uartLine_);
            uartLine_.clear();
        } else if (c != '\r' && uartLine_.size() < 512) {
            uartLine_.push_back(c);
        }
    }
    out.clear();
}

void SimMachine::uartLine(const std::string& line)
{
    if (stage_ != STAGE_RUN) {
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (!created_[i] && line.find(CREATING[i]) != std::string::npos) {
            created_[i] = true;
            if (!links_[i].empty()) {
                std::string error;
                if (devices_[i].open(links_[i], &error)) {
                    traceNote("device " + links_[i] + " -> " + devices_[i].slavePath());
                } else {
                    error_ = error;
                    traceNote("device " + links_[i] + " not created: " + error);
                    std::fprintf(stderr, "machine-sim: %s\n", error.c_str());
                }
            }
        } else if (created_[i] && line.find(FAILED[i]) != std::string::npos) {
            created_[i] = false;
            if (devices_[i].isOpen()) {
                devices_[i].close();
                traceNote("device removed: " + links_[i]);
            }
        }
    }
}

bool SimMachine::command(const std::string& verb, const std::vector<std::string>& args, std::string* reply)
{
    if (source_.command(verb, args, reply)) {
        return true;
    }
    if (verb == "quit") {
        quit_ = true;
        *reply = "ok quit";
        return true;
    }
    if (verb == "boot") {
        if (stage_ != STAGE_BOOT) {
            *reply = "error copro-run runs already";
            return true;
        }
        std::string error;
        *reply = loadFirmware(firmwarePath(RUN_FIRMWARE), STAGE_RUN, &error) ? "ok boot copro-run" : "error " + error;
        return true;
    }
    if (verb == "copro-reset") {
        if (!args.empty()) {
            *reply = "error usage: copro-reset";
            return true;
        }
        std::string error;
        *reply = loadFirmware(firmwarePath(RUN_FIRMWARE), STAGE_RUN, &error) ? "ok copro-reset" : "error " + error;
        return true;
    }
    if (verb == "power-fail") {
        if (args.size() > 1 || (args.size() == 1 && args[0] != "on" && args[0] != "off")) {
            *reply = "error usage: power-fail [on|off]";
            return true;
        }
        powerFail_ = args.empty() || args[0] == "on";
        simw::world().setPowerFail(powerFail_);
        *reply = powerFail_ ? "ok power-fail on" : "ok power-fail off";
        return true;
    }
    if (verb == "cups") {
        *reply = "error cups: the simulated board has no cup sensors yet";
        return true;
    }
    return false;
}

void SimMachine::status(std::vector<std::pair<std::string, std::string>>* out)
{
    simw::World& w = simw::world();
    auto add = [out](const char* key, const std::string& value) { out->emplace_back(key, value); };
    auto number = [](long long v) { return v < 0 ? std::string("-") : std::to_string(v); };
    add("firmware", stage_ == STAGE_BOOT ? "copro-start" : stage_ == STAGE_RUN ? "copro-run" : "none");
    add("uptime_ms", std::to_string(nowMs()));
    add("core_starts", std::to_string(coreStarts_));
    add("watchdog_resets", std::to_string(watchdogResetsBefore_ + w.resets()));
    add("ttys", devicesOpen() ? "1" : "0");
    add("master", w.master().paused() ? "paused" : "polling");
    add("poll_ms", pollMs_ == 0 ? "default" : std::to_string(pollMs_));
    add("faults_pending", std::to_string(source_.pendingFaults()));
    add("power_fail", powerFail_ ? "1" : "0");
    add("led_left", outputs_.ledLeft);
    add("led_right", outputs_.ledRight);
    add("led_fade", outputs_.ledFade);
    add("backlight", number(outputs_.backlight));
    add("status_led", number(outputs_.statusLed));
    add("volume", number(outputs_.volume));
    add("sample", number(outputs_.sample));
    add("reg_writes", std::to_string(outputs_.writes));
}

}  // namespace msim
