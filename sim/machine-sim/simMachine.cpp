/*
 * Runs the simulated board in one-millisecond steps over the shared simw::world(). start() checks
 * the firmware files and calls loadFirmware(), the path of each core start made here: it saves the
 * elapsed time, resets the world and puts back the settings kept in this object. step() then
 * carries host messages in, advances the world, carries answers out and reads the diagnostic UART,
 * whose log lines decide when the host devices open and close. Control commands reach command()
 * through the interpreter, from a scenario or from execute(), and may restart the core in the
 * middle of a step.
 */
#include "simMachine.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "world/peripherals.h"

namespace msim {

namespace {

constexpr const char* RUN_FIRMWARE = "copro-run-sim.so";
constexpr const char* START_FIRMWARE = "copro-start-sim.so";

// stat() follows links, so a link to a firmware object counts, while a directory of that name or a
// path stat() cannot reach gives false.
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

// The firmware's audio log lines (module "OtherIO").
const char VOLUME_LINE[] = "OtherIO: Volume: ";
const char SAMPLE_LINE[] = "OtherIO: playing sample ";

// The number right behind `prefix` in `line`, or -1.
int numberAfter(const std::string& line, const char* prefix)
{
    const std::size_t at = line.find(prefix);
    if (at == std::string::npos) {
        return -1;
    }
    const char* p = line.c_str() + at + std::strlen(prefix);
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    // Without digits strtol leaves end at p. "OtherIO: Volume: 35" gives 35; a missing number, a
    // negative one and anything above 1000000 give -1, which uartLine() takes as no match.
    return end == p || v < 0 || v > 1000000 ? -1 : static_cast<int>(v);
}

// Takes both letter cases. -1 marks any other character, and uartCommand() tests both digits
// before it builds a byte.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A PWM output as a percentage, "-" while its channel is not set up.
std::string pwmPercent(simw::T_SIM_PWM_CHANNEL channel)
{
    simw::PwmModel& pwm = simw::peripherals().pwm();
    return pwm.channel(channel).configured ? std::to_string(pwm.percent(channel)) : std::string("-");
}

constexpr std::size_t UART_COMMAND_MAX = 256;  // bytes in one uart command
constexpr uint64_t LOG_TRIM_MS = 1000;        // the world's records are emptied this often

}  // namespace

// model_ is declared before source_ and interpreter_, so it exists when both are given it: members
// are built in the order of declaration, not of this list.
SimMachine::SimMachine() : source_(model_), interpreter_(model_, this)
{
    // Pause and poll changes are stored here as well as passed to the master, because
    // loadFirmware() resets the world and has only these copies to put back.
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
    // The world is not owned by this object, so the master has to let go of source_ before that
    // member is destroyed.
    simw::world().master().setAnswerSource(nullptr);
}

void SimMachine::setTraceSink(LineSink sink)
{
    trace_ = std::move(sink);
    // Passes on trace_, since sink has been moved from by now.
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
    // The chip keeps its content across every reset from here on.
    if (!simw::peripherals().eeprom().setFile(config_.eepromFile)) {
        *error = "cannot open the EEPROM file " + config_.eepromFile;
        return false;
    }
    const std::string run = firmwarePath(RUN_FIRMWARE);
    // copro-run is checked even when copro-start goes first, so a missing file fails here rather
    // than at the switch after the boot delay.
    if (!fileExists(run)) {
        *error = "no host build of copro-run at " + run;
        return false;
    }
    const std::string boot = firmwarePath(START_FIRMWARE);
    // A missing copro-start is no error; the start falls through to copro-run. bootAtMs_ is
    // compared with nowMs(), which counts from this power-on, so the delay needs no offset.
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
    // Drained before the devices close and stage_ changes: the old firmware's last lines must be
    // judged by its own stage, and a creation line among them may still open a device, which
    // closeDevices() then removes.
    drainUart();
    closeDevices();
    // Has to precede the reset, which starts the world's clock afresh. With the world at 4000 ms,
    // baseNs_ grows by 4000 ms and nowMs() carries on from there instead of falling back to 0.
    baseNs_ += w.now();
    watchdogResetsBefore_ += w.resets();
    w.reset(simw::T_WORLD_CONFIG());  // Linux boot mode (boot pins 0)
    w.master().setAnswerSource(&source_);
    if (pollMs_ != 0) {
        w.master().setPollIntervalUs(pollMs_ * 1000);
    }
    w.master().setPaused(masterPaused_);
    w.setPowerFail(powerFail_);
    applyCups();
    // Half a line from the old core must not be joined to the new core's first line.
    uartLine_.clear();
    volume_ = stage == STAGE_RUN ? 0 : -1;  // copro-run starts silent; copro-start has no audio
    sample_ = -1;
    // Set before the load, so that step() does not retry a failed switch to copro-run every
    // millisecond.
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
    // A new number ends the earlier chain: a callback still queued with the old one finds a
    // mismatch and schedules nothing. Two live chains would tick the model twice per millisecond.
    nextTick(++tickGeneration_);
}

void SimMachine::nextTick(uint64_t generation)
{
    simw::World& w = simw::world();
    w.events().schedule(w.now() + simw::MS, [this, generation] {
        if (generation == tickGeneration_) {
            // The source gets microseconds since power-on, not the world's own time, so its clock
            // does not jump back at a core reset.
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
        // Each read gives one message, and the loop takes all that wait. A closed device returns
        // false at once, so in-memory use passes straight through.
        while (devices_[i].read(&message)) {
            hostSend(i, message);
        }
    }
    w.runFor(simw::MS);
    for (int i = 0; i < 2; ++i) {
        // Without an open device the messages stay in received() for in-memory callers. The same
        // holds in the step that sees the creation line: drainUart() opens the device after this
        // loop, and the next step writes them out.
        if (devices_[i].isOpen()) {
            auto& out = w.channel(i).received();
            for (const auto& m : out) {
                devices_[i].write(m.data(), m.size());
            }
            out.clear();
        }
    }
    drainUart();
    // The world records every SPI period and DAC write for its tests;
    // a machine that runs for hours keeps none of them.
    if (nowMs() >= trimAtMs_) {
        trimAtMs_ = nowMs() + LOG_TRIM_MS;
        w.master().clearLog();
        w.clearTransferPinHistory();
        simw::peripherals().clearRecords();
    }
    std::string line;
    // Several commands may be due in one step and run in turn. A boot or copro-reset among them
    // restarts the core right here.
    while (scenario_.next(nowMs(), &line)) {
        const std::string reply = execute(line);
        traceNote("scenario: " + line + " -> " + reply);
    }
    // Comes last, so a scenario's boot or copro-reset in this same step has already left
    // STAGE_BOOT and the core is not started twice. The local error is not read, because
    // loadFirmware() also keeps it in error_ and traces it.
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
    // done() is tested before each step, so a condition that already holds costs no time, and once
    // more after the last. A timeout of 3 allows three steps and four tests; 0 gives a single
    // test.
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
    // Drained first so the last UART bytes reach the sink, and so a device opened by a late
    // creation line is closed below too.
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
        // Cleared also when no device was open, so that the next core's creation line counts as
        // new in in-memory use.
        created_[i] = false;
    }
}

void SimMachine::hostSend(int channel, const std::vector<uint8_t>& bytes)
{
    // Channel 0 carries the register messages. The note only reads the bytes; the message goes on
    // unchanged whatever its form.
    if (channel == 0) {
        noteRegisterWrite(bytes);
    }
    simw::world().channel(channel).hostSend(bytes);
}

// Register writes go to the trace as they are; what they do to the outputs
// the status shows from the board itself.
void SimMachine::noteRegisterWrite(const std::vector<uint8_t>& b)
{
    // A register write is 7 bytes: 1, a two-byte address and a four-byte value, both low byte
    // first. 01 34 12 2a 00 00 00 is traced as reg 0x1234=42. Other messages are neither counted
    // nor traced here.
    if (b.size() != 7 || b[0] != 1) {
        return;
    }
    const uint16_t address = static_cast<uint16_t>(b[1] | (b[2] << 8));
    const uint32_t value = static_cast<uint32_t>(b[3]) | (static_cast<uint32_t>(b[4]) << 8) |
                           (static_cast<uint32_t>(b[5]) << 16) | (static_cast<uint32_t>(b[6]) << 24);
    // Counted without a trace sink too, as status() reports the total.
    ++registerWrites_;
    if (trace_) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%llu reg 0x%04x=%u", static_cast<unsigned long long>(nowMs()),
                      static_cast<unsigned>(address), static_cast<unsigned>(value));
        trace_(buf);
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
    // uartLine_ lives across calls, so a line cut by the end of a step is completed later. Of LF
    // CR, the LF ends the line and the CR is dropped at the start of the next. Past 512 characters
    // the rest is ignored up to the LF, which bounds the buffer.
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
    // Lines from copro-start must not open devices or set the audio values.
    if (stage_ != STAGE_RUN) {
        return;
    }
    const int volume = numberAfter(line, VOLUME_LINE);
    if (volume >= 0) {
        volume_ = volume;
    }
    const int sample = numberAfter(line, SAMPLE_LINE);
    if (sample >= 0) {
        sample_ = sample;
    }
    for (int i = 0; i < 2; ++i) {
        // Only the first creation line acts until closeDevices() or a failure line clears
        // created_; a repeat leaves an open device alone. The flag is set even without a link or
        // when open() fails, so channelCreated() tells of the firmware's channel, not of the
        // host's device.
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
            // The creation line is logged before the attempt, so the device may be open already
            // and has to go again.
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
    // The source sees each command first, so a verb it takes never gets further. True means the
    // verb was handled, even with an error as the reply; false means it is unknown here.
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
        // Leads into copro-run from either stage, without passing through copro-start again.
        std::string error;
        *reply = loadFirmware(firmwarePath(RUN_FIRMWARE), STAGE_RUN, &error) ? "ok copro-reset" : "error " + error;
        return true;
    }
    if (verb == "power-fail") {
        if (args.size() > 1 || (args.size() == 1 && args[0] != "on" && args[0] != "off")) {
            *reply = "error usage: power-fail [on|off]";
            return true;
        }
        // No argument means on. The value is kept so that loadFirmware() can put it back after the
        // world's reset.
        powerFail_ = args.empty() || args[0] == "on";
        simw::world().setPowerFail(powerFail_);
        *reply = powerFail_ ? "ok power-fail on" : "ok power-fail off";
        return true;
    }
    if (verb == "cups") {
        return cupsCommand(args, reply);
    }
    if (verb == "uart") {
        return uartCommand(args, reply);
    }
    return false;
}

// The cups stand outside the board: a firmware start finds them as they were.
void SimMachine::applyCups()
{
    for (int i = 0; i < CUP_INDEX_COUNT; ++i) {
        simw::peripherals().setCupActive(i, cups_[i]);
    }
}

//   cups left|right|both|none     cups under the outlets (inputs 2 and 1)
//   cups jumper on|off            the sensor selection jumper (input 0)
//   cups                          the present state
bool SimMachine::cupsCommand(const std::vector<std::string>& args, std::string* reply)
{
    if (args.size() == 1 && (args[0] == "left" || args[0] == "right" || args[0] == "both" || args[0] == "none")) {
        // Each position word sets both sides: after "cups both", "cups left" gives left=1 right=0.
        // The jumper keeps its state.
        cups_[CUP_INDEX_LEFT] = args[0] == "left" || args[0] == "both";
        cups_[CUP_INDEX_RIGHT] = args[0] == "right" || args[0] == "both";
    } else if (args.size() == 2 && args[0] == "jumper" && (args[1] == "on" || args[1] == "off")) {
        cups_[CUP_INDEX_JUMPER] = args[1] == "on";
    } else if (!args.empty()) {
        *reply = "error usage: cups left|right|both|none, cups jumper on|off";
        return true;
    }
    applyCups();
    *reply = std::string("ok cups jumper=") + (cups_[CUP_INDEX_JUMPER] ? "1" : "0") +
             " left=" + (cups_[CUP_INDEX_LEFT] ? "1" : "0") + " right=" + (cups_[CUP_INDEX_RIGHT] ? "1" : "0");
    return true;
}

//   uart 02 03 05 08 03   bytes (hexadecimal, pairs may run together) sent
//                         to the diagnostic UART's receiver at 115200 baud
bool SimMachine::uartCommand(const std::vector<std::string>& args, std::string* reply)
{
    std::vector<uint8_t> bytes;
    for (const std::string& word : args) {
        // Pairs are formed within a word: "0203 05" is three bytes, while "0 2" is refused at its
        // first word. Nothing is sent until all words are read, so a bad one stops the whole
        // command.
        if (word.size() % 2 != 0) {
            *reply = "error uart: hexadecimal byte pairs expected: " + word;
            return true;
        }
        for (std::size_t i = 0; i < word.size(); i += 2) {
            const int hi = hexDigit(word[i]);
            const int lo = hexDigit(word[i + 1]);
            if (hi < 0 || lo < 0) {
                *reply = "error uart: hexadecimal byte pairs expected: " + word;
                return true;
            }
            bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
    }
    if (bytes.empty() || bytes.size() > UART_COMMAND_MAX) {
        *reply = "error usage: uart HEX... (1 to " + std::to_string(UART_COMMAND_MAX) + " bytes)";
        return true;
    }
    simw::peripherals().uartRx().send(bytes);
    *reply = "ok uart " + std::to_string(bytes.size()) + " bytes";
    return true;
}

void SimMachine::status(std::vector<std::pair<std::string, std::string>>* out)
{
    simw::World& w = simw::world();
    auto add = [out](const char* key, const std::string& value) { out->emplace_back(key, value); };
    auto number = [](long long v) { return v < 0 ? std::string("-") : std::to_string(v); };
    add("firmware", stage_ == STAGE_BOOT ? "copro-start" : stage_ == STAGE_RUN ? "copro-run" : "none");
    add("uptime_ms", std::to_string(nowMs()));
    add("core_starts", std::to_string(coreStarts_));
    // Resets counted before the last core start made here are added: 2 earlier and 1 in the
    // present world show 3.
    add("watchdog_resets", std::to_string(watchdogResetsBefore_ + w.resets()));
    add("ttys", devicesOpen() ? "1" : "0");
    add("master", w.master().paused() ? "paused" : "polling");
    add("poll_ms", pollMs_ == 0 ? "default" : std::to_string(pollMs_));
    add("faults_pending", std::to_string(source_.pendingFaults()));
    add("power_fail", powerFail_ ? "1" : "0");
    // The board's outputs as they are now. The LEDs are named by their
    // pins (PB14 left, PB15 right), whichever firmware drives them.
    simw::Peripherals& p = simw::peripherals();
    add("led_left", pwmPercent(simw::SIM_PWM_TIM12_CH1));
    add("led_right", pwmPercent(simw::SIM_PWM_TIM12_CH2));
    // The PWM value counts once its channel is set up. Before that a plain output shows 100 or 0
    // by its level, and a pin that is no output shows "-".
    if (p.pwm().channel(simw::SIM_PWM_TIM4_CH2).configured) {
        add("backlight", std::to_string(p.pwm().percent(simw::SIM_PWM_TIM4_CH2)));
    } else {
        add("backlight", p.backlightPin().output ? (p.backlightPin().high ? "100" : "0") : "-");
    }
    // PI0: on = low in copro-run, high in copro-start.
    const simw::T_OUTPUT_PIN& led = p.statusLedPin();
    // In copro-run the stage test is false, so a low pin (false == false) shows "1"; in
    // copro-start it is true, so a high pin does.
    add("status_led", !led.output ? "-" : led.high == (stage_ == STAGE_BOOT) ? "1" : "0");
    add("audio", p.audioPlaying() ? "playing" : "idle");
    add("dac", p.dac().enabled() ? std::to_string(p.dac().output()) : std::string("-"));
    add("volume", number(volume_));
    add("sample", number(sample_));
    add("cup_jumper", p.cupActive(CUP_INDEX_JUMPER) ? "1" : "0");
    add("cup_left", p.cupActive(CUP_INDEX_LEFT) ? "1" : "0");
    add("cup_right", p.cupActive(CUP_INDEX_RIGHT) ? "1" : "0");
    add("nv_valid", p.storedCountersValid() ? "1" : "0");
    add("eeprom_writes", std::to_string(p.eeprom().writesCompleted()));
    add("uart_rx", std::to_string(p.uartRx().received()));
    add("reg_writes", std::to_string(registerWrites_));
}

}  // namespace msim
