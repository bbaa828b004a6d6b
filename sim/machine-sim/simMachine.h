#pragma once
// The simulated machine: the world with the coprocessor firmware and the
// board's peripherals, the machine controller model as the SPI master's
// answer source, and the control commands about the world. machine-sim runs it in real time with
// pseudo-terminals; the link tests run it in virtual time with the world's
// in-memory host channels.
//
// Firmware stages: copro-start (the boot firmware, once a host build
// firmware/copro-start-sim.so exists) runs first; after the boot delay or
// the `boot` command the core is reset into copro-run in Linux boot mode.
// Without a copro-start build copro-run starts at once. Every start loads
// the firmware object afresh (fresh module state); so does a watchdog
// reset, which the world performs by itself. The controller model, the
// EEPROM (with its file), the cups in front of the sensors and the devices
// outlive firmware resets (the devices go and come back with copro-reset,
// as the rpmsg ttys do when Linux restarts the core).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ctlAnswerSource.h"
#include "ctlInterpreter.h"
#include "ctlModel.h"
#include "ptyDevice.h"
#include "world/world.h"

namespace msim {

enum T_STAGE { STAGE_OFF = 0, STAGE_BOOT, STAGE_RUN };

struct T_SIM_CONFIG {
    std::string firmwareDir;       // holds copro-run-sim.so (and copro-start-sim.so)
    uint32_t bootDelayMs = 4000;   // copro-start runs this long before copro-run
    bool useBootFirmware = true;   // false: copro-run at once even when copro-start exists
    std::string eepromFile;        // the EEPROM chip's content ("" = in memory, erased)
};

// The three cup inputs of the board (index = the firmware's input number).
enum T_CUP_INPUT_INDEX { CUP_INDEX_JUMPER = 0, CUP_INDEX_RIGHT = 1, CUP_INDEX_LEFT = 2, CUP_INDEX_COUNT = 3 };

class SimMachine : public ctl::WorldHooks {
public:
    using LineSink = std::function<void(const std::string& line)>;
    using ByteSink = std::function<void(const char* data, std::size_t size)>;

    SimMachine();
    ~SimMachine() override;
    SimMachine(const SimMachine&) = delete;
    SimMachine& operator=(const SimMachine&) = delete;

    // Trace lines (controller requests and answers, register writes, notes)
    // and the diagnostic UART's bytes. Set before start().
    void setTraceSink(LineSink sink);
    void setUartSink(ByteSink sink) { uartSink_ = std::move(sink); }
    // With links set, the host channels are pseudo-terminals at these paths,
    // created when copro-run creates its virtual UARTs. Without, they stay
    // the world's in-memory channels (world().channel(i)).
    void setDeviceLinks(const std::string& registerLink, const std::string& messageLink);
    // Control commands due at their times.
    bool loadScenario(const std::string& text, std::string* error) { return scenario_.load(text, error); }

    // Powers the board on and starts the first firmware.
    bool start(const T_SIM_CONFIG& config, std::string* error);
    // One millisecond of the machine: host devices in, the world, host
    // devices out, UART, scenario, boot stage.
    void step();
    void runFor(uint64_t ms);
    bool runUntil(const std::function<bool()>& done, uint64_t timeoutMs);
    // Closes the devices (their links are removed).
    void stop();

    // A control command line; the answer line.
    std::string execute(const std::string& line) { return interpreter_.execute(line); }
    bool quitRequested() const { return quit_; }

    // Time since power-on, across core resets.
    uint64_t nowNs() const { return baseNs_ + simw::world().now(); }
    uint64_t nowMs() const { return nowNs() / simw::MS; }

    ctl::Model& model() { return model_; }
    ctl::ControllerAnswerSource& source() { return source_; }
    T_STAGE stage() const { return stage_; }
    bool channelCreated(int index) const { return created_[index]; }
    // A cup (or the sensor jumper) in front of an input, as the cups
    // command sets it.
    bool cupPresent(int input) const { return input >= 0 && input < CUP_INDEX_COUNT && cups_[input]; }
    bool devicesOpen() const { return devices_[0].isOpen() && devices_[1].isOpen(); }
    uint32_t coreStarts() const { return coreStarts_; }
    const std::string& lastError() const { return error_; }
    // A message from the host on a channel (in-memory use); register writes
    // are traced as from the devices.
    void hostSend(int channel, const std::vector<uint8_t>& bytes);

    // ctl::WorldHooks
    bool command(const std::string& verb, const std::vector<std::string>& args, std::string* reply) override;
    void status(std::vector<std::pair<std::string, std::string>>* out) override;

private:
    bool loadFirmware(const std::string& file, T_STAGE stage, std::string* error);
    void scheduleTick();
    void nextTick(uint64_t generation);
    void drainUart();
    void uartLine(const std::string& line);
    void traceNote(const std::string& text);
    void noteRegisterWrite(const std::vector<uint8_t>& bytes);
    void closeDevices();
    void applyCups();
    bool cupsCommand(const std::vector<std::string>& args, std::string* reply);
    bool uartCommand(const std::vector<std::string>& args, std::string* reply);
    std::string firmwarePath(const char* name) const;

    T_SIM_CONFIG config_;
    ctl::Model model_;
    ctl::ControllerAnswerSource source_;
    ctl::Interpreter interpreter_;
    ctl::Scenario scenario_;
    LineSink trace_;
    ByteSink uartSink_;
    std::string links_[2];
    PtyDevice devices_[2];
    bool created_[2] = {false, false};
    std::string uartLine_;

    T_STAGE stage_ = STAGE_OFF;
    uint64_t baseNs_ = 0;        // time of the world's last power-on
    uint64_t bootAtMs_ = 0;      // copro-start -> copro-run
    uint64_t tickGeneration_ = 0;
    uint32_t coreStarts_ = 0;
    uint32_t watchdogResetsBefore_ = 0;  // of earlier worlds
    bool quit_ = false;
    std::string error_;

    // The master's settings made by the model's link commands, re-applied
    // after a core reset (the world's reset clears them).
    bool masterPaused_ = false;
    uint32_t pollMs_ = 0;        // 0 = the master's default
    bool powerFail_ = false;

    // Outside the board: cups on the sensors (and the sensor jumper).
    bool cups_[CUP_INDEX_COUNT] = {false, false, false};
    // What the running firmware logged of its audio (the board has no
    // register for either): volume and the last sample started; -1 unknown.
    int volume_ = -1;
    int sample_ = -1;
    uint32_t registerWrites_ = 0;
    uint64_t trimAtMs_ = 0;
};

}  // namespace msim
