#pragma once
// The smaller peripherals of the simulated board: the 95640 EEPROM over a
// file, the PWM timers TIM12 and TIM4 with a recorder per channel, the
// status LED pin PI0 and the backlight pin PD13, DAC1 with its sample timer
// TIM7, the cup-sensor inputs and the receive side of the diagnostic UART.
//
// The firmware's board interface (Core/Hal/sim) drives them; tests and the
// simulated machine set the inputs and read the outputs here.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "world/world.h"

namespace simw {

// ---- 95640 SPI EEPROM: 8 KiB, 32-byte pages ---------------------------------
class Eeprom95640 {
public:
    static constexpr size_t SIZE = 8192;
    static constexpr size_t PAGE = 32;
    static constexpr T_NS WRITE_TIME = 5 * MS;
    enum : uint8_t { CMD_WRSR = 0x01, CMD_WRITE = 0x02, CMD_READ = 0x03, CMD_WRDI = 0x04, CMD_RDSR = 0x05, CMD_WREN = 0x06 };

    Eeprom95640();
    ~Eeprom95640();
    // Backing file, kept across restarts: created erased (0xFF) when it does
    // not exist, completed with 0xFF when shorter. "" = memory only, erased.
    bool setFile(const std::string& path);
    const std::string& file() const { return path_; }
    // Content now (a write in progress is not in it yet).
    const std::vector<uint8_t>& bytes() const { return memory_; }
    uint32_t word(uint16_t address) const;  // little-endian
    // Sets the whole content (and the file), e.g. to prepare a test.
    void fill(const std::vector<uint8_t>& content);
    bool busy() const;
    bool writeEnabled() const { return wel_; }
    // One chip-select period from `start` to `end`: MOSI in, MISO out.
    void transfer(const uint8_t* mosi, uint8_t* miso, size_t count, T_NS start, T_NS end);
    // Power lost: a write in progress never completes, the latch clears.
    void powerCut();
    uint32_t writesStarted() const { return writesStarted_; }
    uint32_t writesCompleted() const { return writesCompleted_; }
    // Commands ignored: a write without the write enable, anything but the
    // status read while busy.
    uint32_t refused() const { return refused_; }
    // Transfers and bytes clocked (the firmware's SPI5 use).
    uint64_t transfers() const { return transfers_; }
    uint64_t bytesClocked() const { return bytesClocked_; }

private:
    void complete(uint64_t generation);
    void store(size_t address, size_t count);

    std::vector<uint8_t> memory_;
    std::string path_;
    FILE* fp_ = nullptr;
    bool wel_ = false;
    T_NS busyUntil_ = 0;
    uint64_t generation_ = 0;
    uint16_t pendingPage_ = 0;
    uint8_t pendingData_[PAGE] = {};
    bool pendingMask_[PAGE] = {};
    uint32_t writesStarted_ = 0;
    uint32_t writesCompleted_ = 0;
    uint32_t refused_ = 0;
    uint64_t transfers_ = 0;
    uint64_t bytesClocked_ = 0;
};

// ---- PWM: TIM12 channels 1 and 2, TIM4 channel 2 ------------------------------
enum T_SIM_PWM_CHANNEL : uint8_t { SIM_PWM_TIM12_CH1 = 0, SIM_PWM_TIM12_CH2, SIM_PWM_TIM4_CH2, SIM_PWM_CHANNEL_COUNT };
enum T_SIM_PWM_TIMER : uint8_t { SIM_PWM_TIM12 = 0, SIM_PWM_TIM4, SIM_PWM_TIMER_COUNT };

struct T_PWM_SAMPLE {
    T_NS at;
    uint32_t compare;
};

struct T_PWM_TIMER_STATE {
    bool clocked = false;
    bool started = false;
    bool updateInterruptEnabled = false;
    uint32_t updateEvents = 0;
    uint16_t prescaler = 0;  // register value (the clock is divided by prescaler + 1)
    uint16_t period = 0;     // auto-reload register
};

struct T_PWM_CHANNEL_STATE {
    bool configured = false;    // pin in its alternate function, PWM mode 1 with preload, output on
    uint32_t compare = 0;
    uint64_t writes = 0;
    std::vector<T_PWM_SAMPLE> history;  // every change of the compare, with its time
};

class PwmModel {
public:
    void reset();
    void timerInit(T_SIM_PWM_TIMER timer, uint16_t prescaler, uint16_t period, bool updateEvent, T_NS now);
    void channelInit(T_SIM_PWM_CHANNEL channel, uint16_t compare, T_NS now);
    void start(T_SIM_PWM_TIMER timer) { timers_[timer].started = true; }
    void setCompare(T_SIM_PWM_CHANNEL channel, uint32_t compare, T_NS now);
    uint32_t compare(T_SIM_PWM_CHANNEL channel) const { return channels_[channel].compare; }
    // Auto-reload of the channel's timer; 0 while the timer is not clocked.
    uint32_t period(T_SIM_PWM_CHANNEL channel) const;
    // compare x 100 / period (what the output shows), 0 without a period.
    unsigned percent(T_SIM_PWM_CHANNEL channel) const;
    // The compare at time `at` (the last change at or before it).
    uint32_t compareAt(T_SIM_PWM_CHANNEL channel, T_NS at) const;
    // Drops the recorded changes but the last one of each channel (long runs).
    void clearHistory();
    const T_PWM_TIMER_STATE& timer(T_SIM_PWM_TIMER timer) const { return timers_[timer]; }
    const T_PWM_CHANNEL_STATE& channel(T_SIM_PWM_CHANNEL channel) const { return channels_[channel]; }
    static T_SIM_PWM_TIMER timerOf(T_SIM_PWM_CHANNEL channel) {
        return channel == SIM_PWM_TIM4_CH2 ? SIM_PWM_TIM4 : SIM_PWM_TIM12;
    }

private:
    T_PWM_TIMER_STATE timers_[SIM_PWM_TIMER_COUNT];
    T_PWM_CHANNEL_STATE channels_[SIM_PWM_CHANNEL_COUNT];
};

// ---- a plain GPIO output (PI0 status LED, PD13 without backlight PWM) -----------
struct T_OUTPUT_PIN {
    bool output = false;
    bool high = false;
    std::vector<T_PIN_EVENT> history;  // level changes while an output
    void reset() { *this = T_OUTPUT_PIN(); }
    void set(bool level, T_NS now);
    // Drops the recorded changes but the last one (long runs).
    void clearHistory() {
        if (history.size() > 1) history.erase(history.begin(), history.end() - 1);
    }
};

// ---- DAC1 channel 1 ---------------------------------------------------------------
enum T_DAC_REGISTER : uint8_t { DAC_DHR8R1 = 0, DAC_DHR12L1 };

struct T_DAC_WRITE {
    T_NS at;
    T_DAC_REGISTER reg;
    uint16_t value;  // as written
};

class DacModel {
public:
    void reset() { *this = DacModel(); }
    void enable(uint16_t idleLeft12, T_NS now);
    void write(T_DAC_REGISTER reg, uint16_t value, T_NS now);
    bool enabled() const { return enabled_; }
    // The 12-bit output code now.
    uint16_t output() const { return output_; }
    const std::vector<T_DAC_WRITE>& writes() const { return writes_; }
    void clearWrites() { writes_.clear(); }
    // The output as 16-bit signed PCM at `rateHz` from `from` to `to` (WAV).
    bool writeWav(const std::string& path, T_NS from, T_NS to, uint32_t rateHz) const;

private:
    bool enabled_ = false;
    uint16_t output_ = 0;
    std::vector<T_DAC_WRITE> writes_;
};

// ---- TIM7: update events at timer clock / (ARR + 1) while running -------------------
struct T_TIMER_RUN {
    T_NS start;
    T_NS stop;  // ~0 while running
    uint16_t autoReload;
    uint32_t clockHz;
    uint64_t events;
};

class AudioTimerModel {
public:
    void reset();
    void configure() { configured_ = true; }
    void start(uint16_t autoReload, uint32_t clockHz);
    void stop();
    void clearFlag() { flag_ = false; }
    bool running() const { return running_; }
    bool flag() const { return flag_; }
    const std::vector<T_TIMER_RUN>& runs() const { return runs_; }
    // Update rate of the last run.
    double rateHz() const;

private:
    void fire(uint64_t generation);
    void scheduleNext();
    bool configured_ = false;
    bool running_ = false;
    bool flag_ = false;
    uint64_t generation_ = 0;
    std::vector<T_TIMER_RUN> runs_;
};

// ---- UART8 reception by DMA2 stream 2 -------------------------------------------------
class UartRxModel {
public:
    void reset();
    void configure(uint8_t* buffer, uint16_t size);
    // Re-arms the stream for the whole buffer; clears an overrun and the
    // receive register.
    void restart();
    uint16_t remaining() const { return remaining_; }
    // Bytes from outside, one every 86.8 us from now (after those queued).
    void send(const std::vector<uint8_t>& bytes);
    bool overrun() const { return overrun_; }
    uint32_t restarts() const { return restarts_; }
    uint32_t dropped() const { return dropped_; }
    uint64_t received() const { return received_; }
    // The core restarts: the stream stops.
    void coreReset();

private:
    void arrive(uint8_t byte);
    uint8_t* buffer_ = nullptr;
    uint16_t size_ = 0;
    uint16_t remaining_ = 0;
    bool dmaOn_ = false;
    bool rdrFull_ = false;
    bool overrun_ = false;
    uint32_t restarts_ = 0;
    uint32_t dropped_ = 0;
    uint64_t received_ = 0;
    T_NS lineFree_ = 0;
};

// ---- all of them -------------------------------------------------------------------------
class Peripherals {
public:
    static constexpr int CUP_INPUTS = 3;  // 0 PG2 (active low), 1 PF15, 2 PC7 (active high)

    Eeprom95640& eeprom() { return eeprom_; }
    PwmModel& pwm() { return pwm_; }
    T_OUTPUT_PIN& statusLedPin() { return pi0_; }
    T_OUTPUT_PIN& backlightPin() { return pd13_; }
    DacModel& dac() { return dac_; }
    AudioTimerModel& tim7() { return tim7_; }
    UartRxModel& uartRx() { return uartRx_; }
    // Drops what the recorders collected so far (a long-running machine calls
    // it now and then; tests read the records instead).
    void clearRecords() {
        pwm_.clearHistory();
        pi0_.clearHistory();
        pd13_.clearHistory();
        dac_.clearWrites();
    }

    // Cup inputs: pin levels, or "active" with the board's polarity.
    void setCupPin(int input, bool high);
    void setCupActive(int input, bool active);
    bool cupPinHigh(int input) const;
    bool cupActive(int input) const;
    bool cupInputsConfigured() const { return cupsConfigured_; }
    // Reads of an input's pin (one per poll of the firmware).
    uint64_t cupReads(int input) const { return input >= 0 && input < CUP_INPUTS ? cupReads_[input] : 0; }
    void noteCupRead(int input) {
        if (input >= 0 && input < CUP_INPUTS) {
            ++cupReads_[input];
        }
    }
    void setCupInputsConfigured() { cupsConfigured_ = true; }

    // RCC reset pulses given to a peripheral ("SPI3", "UART8", "TIM12", ...).
    void noteResetPulse(const std::string& peripheral) { ++resetPulses_[peripheral]; }
    uint32_t resetPulses(const std::string& peripheral) const;

    // Convenience for the simulated machine.
    bool storedCountersValid() const { return eeprom_.word(8160) == 0x953EB172u; }
    bool audioPlaying() const { return tim7_.running(); }

    // World::reset (power cycle): everything at its power-on state; the
    // EEPROM keeps its content and file, a write in progress is lost.
    void boardReset();
    // A reset of the core: the sample timer and the UART stream stop.
    void coreReset();

private:
    Eeprom95640 eeprom_;
    PwmModel pwm_;
    T_OUTPUT_PIN pi0_;
    T_OUTPUT_PIN pd13_;
    DacModel dac_;
    AudioTimerModel tim7_;
    UartRxModel uartRx_;
    bool cupPins_[CUP_INPUTS] = {true, false, false};
    bool cupsConfigured_ = false;
    uint64_t cupReads_[CUP_INPUTS] = {};
    std::map<std::string, uint32_t> resetPulses_;
};

// The one set of peripherals of this process (beside world()).
Peripherals& peripherals();

}  // namespace simw
