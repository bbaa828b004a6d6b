/*
 * Models board devices as state machines in virtual time. Callers pass in bus transfers, register
 * writes and pin levels; the models keep the resulting state plus counters and time-stamped
 * records to be read back. Effects that take time (the EEPROM write cycle, timer updates, UART
 * bytes) are queued as events of the world and finish in a private callback. The EEPROM and the
 * timer give their events a generation number, and raising it makes events already queued do
 * nothing. A board reset returns the devices to their power-on state, while a core reset touches
 * only the timer and the UART stream.
 */
#include "world/peripherals.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace simw {

namespace {
Peripherals thePeripherals;
}  // namespace

Peripherals& peripherals() { return thePeripherals; }

// ---- EEPROM ---------------------------------------------------------------------
Eeprom95640::Eeprom95640() : memory_(SIZE, 0xFF) {}

Eeprom95640::~Eeprom95640() {
    if (fp_ != nullptr) {
        fclose(fp_);
    }
}

// Changes the backing file and starts afresh: old file closed, content erased, counters cleared.
// The power cut also disowns a write cycle still queued, which would otherwise land in the new
// content. On failure the model goes on in memory only, with an empty path.
bool Eeprom95640::setFile(const std::string& path) {
    if (fp_ != nullptr) {
        fclose(fp_);
        fp_ = nullptr;
    }
    path_ = path;
    memory_.assign(SIZE, 0xFF);
    powerCut();
    writesStarted_ = writesCompleted_ = refused_ = 0;
    transfers_ = bytesClocked_ = 0;
    if (path.empty()) {
        return true;
    }
    // Opens without truncating first; only when that fails is the file created with w+b, which
    // would empty an existing one.
    fp_ = fopen(path.c_str(), "r+b");
    if (fp_ != nullptr) {
        const size_t got = fread(memory_.data(), 1, SIZE, fp_);
        if (got < SIZE) {
            std::fill(memory_.begin() + static_cast<long>(got), memory_.end(), 0xFF);
        }
    } else {
        fp_ = fopen(path.c_str(), "w+b");
        if (fp_ == nullptr) {
            path_.clear();
            return false;
        }
    }
    // Writes the full image back, so a new or short file has its whole size from here on.
    store(0, SIZE);
    return true;
}

uint32_t Eeprom95640::word(uint16_t address) const {
    // The last readable address is 8188; from 8189 on the four bytes would pass the end, and the
    // result equals that of an erased word.
    if (address + 4u > SIZE) {
        return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(memory_[address]) | (static_cast<uint32_t>(memory_[address + 1u]) << 8) |
           (static_cast<uint32_t>(memory_[address + 2u]) << 16) | (static_cast<uint32_t>(memory_[address + 3u]) << 24);
}

void Eeprom95640::fill(const std::vector<uint8_t>& content) {
    memory_.assign(SIZE, 0xFF);
    std::copy_n(content.begin(), std::min(content.size(), SIZE), memory_.begin());
    store(0, SIZE);
}

void Eeprom95640::store(size_t address, size_t count) {
    if (fp_ == nullptr) {
        return;
    }
    if (fseek(fp_, static_cast<long>(address), SEEK_SET) == 0) {
        fwrite(memory_.data() + address, 1, count, fp_);
        fflush(fp_);
    }
}

bool Eeprom95640::busy() const { return world().now() < busyUntil_; }

// The first MOSI byte is the command and MISO answers from the next byte on. Busy is judged at the
// start of the period, and then only the status read is served; everything else counts as refused.
void Eeprom95640::transfer(const uint8_t* mosi, uint8_t* miso, size_t count, T_NS start, T_NS end) {
    ++transfers_;
    bytesClocked_ += count;
    for (size_t i = 0; i < count; ++i) {
        miso[i] = 0xFF;  // high impedance, pulled up
    }
    if (count == 0) {
        return;
    }
    const bool isBusy = start < busyUntil_;
    const uint8_t command = mosi[0];
    if (command == CMD_RDSR) {
        // Bit 0 is write in progress, bit 1 the write enable latch. A started write clears the
        // latch, so polling shows 0x02 after WREN and 0x01 during the cycle.
        const uint8_t status = static_cast<uint8_t>((isBusy ? 0x01 : 0x00) | (wel_ ? 0x02 : 0x00));
        for (size_t i = 1; i < count; ++i) {
            miso[i] = status;
        }
        return;
    }
    if (isBusy) {
        ++refused_;
        return;
    }
    switch (command) {
    case CMD_WREN:
        wel_ = true;
        return;
    case CMD_WRDI:
        wel_ = false;
        return;
    case CMD_READ: {
        if (count < 3) {
            return;
        }
        // The mask keeps 13 address bits, so 0x2005 reads from 0x0005.
        size_t address = ((static_cast<size_t>(mosi[1]) << 8) | mosi[2]) & (SIZE - 1);
        for (size_t i = 3; i < count; ++i) {
            miso[i] = memory_[address];
            address = (address + 1) & (SIZE - 1);  // the read rolls over at the end
        }
        return;
    }
    case CMD_WRITE: {
        if (!wel_) {
            ++refused_;
            return;
        }
        if (count < 4) {
            return;  // no data byte: no write cycle
        }
        const size_t address = ((static_cast<size_t>(mosi[1]) << 8) | mosi[2]) & (SIZE - 1);
        // Data is only collected here and reaches the memory in complete(). Four bytes written to
        // 0x001E fill offsets 30, 31, 0 and 1 of page 0. The mask marks the bytes given, so the
        // rest of the page keeps its content.
        pendingPage_ = static_cast<uint16_t>(address & ~(PAGE - 1));
        memset(pendingMask_, 0, sizeof(pendingMask_));
        for (size_t i = 3; i < count; ++i) {
            // Within the page the address wraps, as the chip's does.
            const size_t offset = (address + (i - 3)) & (PAGE - 1);
            pendingData_[offset] = mosi[i];
            pendingMask_[offset] = true;
        }
        // Each write needs its own WREN. The cycle runs from the end of the period, when chip
        // select rises.
        wel_ = false;
        busyUntil_ = end + WRITE_TIME;
        ++writesStarted_;
        const uint64_t generation = generation_;
        world().events().schedule(busyUntil_, [this, generation] { complete(generation); });
        return;
    }
    default:
        ++refused_;  // status register writes and unknown commands are not modelled
        return;
    }
}

// Ends a write cycle. A power cut since its start has raised the generation, and the pending page
// is then dropped whole.
void Eeprom95640::complete(uint64_t generation) {
    if (generation != generation_) {
        return;
    }
    for (size_t i = 0; i < PAGE; ++i) {
        if (pendingMask_[i]) {
            memory_[pendingPage_ + i] = pendingData_[i];
        }
    }
    store(pendingPage_, PAGE);
    ++writesCompleted_;
}

void Eeprom95640::powerCut() {
    ++generation_;
    busyUntil_ = 0;
    wel_ = false;
}

// ---- PWM -------------------------------------------------------------------------
void PwmModel::reset() { *this = PwmModel(); }

// Must come before channelInit and setCompare for the channels of this timer, as compare writes
// are ignored until it is clocked.
void PwmModel::timerInit(T_SIM_PWM_TIMER timer, uint16_t prescaler, uint16_t period, bool updateEvent, T_NS now) {
    (void)now;
    T_PWM_TIMER_STATE& t = timers_[timer];
    t.clocked = true;
    t.prescaler = prescaler;
    t.period = period;
    if (updateEvent) {
        t.updateInterruptEnabled = true;
        ++t.updateEvents;
    }
}

void PwmModel::channelInit(T_SIM_PWM_CHANNEL channel, uint16_t compare, T_NS now) {
    channels_[channel].configured = true;
    setCompare(channel, compare, now);
}

void PwmModel::setCompare(T_SIM_PWM_CHANNEL channel, uint32_t compare, T_NS now) {
    T_PWM_CHANNEL_STATE& c = channels_[channel];
    if (!timers_[timerOf(channel)].clocked) {
        return;  // an unclocked timer ignores writes
    }
    const uint32_t value = compare & 0xFFFFu;  // 16-bit compare registers
    ++c.writes;
    // The first write is recorded even when it is 0, the initial compare; later ones only when the
    // value changes. The write counter takes both.
    if (c.history.empty() || c.compare != value) {
        c.history.push_back({now, value});
    }
    c.compare = value;
}

uint32_t PwmModel::period(T_SIM_PWM_CHANNEL channel) const {
    const T_PWM_TIMER_STATE& t = timers_[timerOf(channel)];
    return t.clocked ? t.period : 0;
}

unsigned PwmModel::percent(T_SIM_PWM_CHANNEL channel) const {
    const uint32_t p = period(channel);
    // Rounds down, and exceeds 100 when the compare is above the period: 150 of 100 gives 150.
    return p == 0 ? 0 : static_cast<unsigned>(channels_[channel].compare * 100u / p);
}

// Relies on the history being in time order. Times before the first kept sample give 0, also after
// clearHistory has dropped older ones.
uint32_t PwmModel::compareAt(T_SIM_PWM_CHANNEL channel, T_NS at) const {
    const std::vector<T_PWM_SAMPLE>& h = channels_[channel].history;
    uint32_t value = 0;
    for (const T_PWM_SAMPLE& s : h) {
        if (s.at > at) {
            break;
        }
        value = s.compare;
    }
    return value;
}

void PwmModel::clearHistory() {
    for (T_PWM_CHANNEL_STATE& c : channels_) {
        if (c.history.size() > 1) c.history.erase(c.history.begin(), c.history.end() - 1);
    }
}

// ---- pins ---------------------------------------------------------------------------
void T_OUTPUT_PIN::set(bool level, T_NS now) {
    // The first call is recorded whatever the level, since it turns the pin into an output.
    if (!output || high != level || history.empty()) {
        history.push_back({now, level});
    }
    output = true;
    high = level;
}

// ---- DAC ------------------------------------------------------------------------------
void DacModel::enable(uint16_t idleLeft12, T_NS now) {
    enabled_ = true;
    write(DAC_DHR12L1, idleLeft12, now);
}

void DacModel::write(T_DAC_REGISTER reg, uint16_t value, T_NS now) {
    writes_.push_back({now, reg, value});
    // Both registers end in the same 12-bit code: 0x80 written to the 8-bit one and 0x8000 to the
    // left-aligned one both give 0x800.
    output_ = reg == DAC_DHR8R1 ? static_cast<uint16_t>((value & 0xFFu) << 4) : static_cast<uint16_t>(value >> 4);
}

// Replays the recorded writes as a held level, so writes dropped by clearWrites are absent from
// the sound.
bool DacModel::writeWav(const std::string& path, T_NS from, T_NS to, uint32_t rateHz) const {
    if (rateHz == 0 || to <= from) {
        return false;
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const uint64_t frames = (to - from) * rateHz / SEC;
    const uint32_t dataBytes = static_cast<uint32_t>(frames * 2);
    auto put32 = [f](uint32_t v) {
        const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
        fwrite(b, 1, 4, f);
    };
    auto put16 = [f](uint16_t v) {
        const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        fwrite(b, 1, 2, f);
    };
    fwrite("RIFF", 1, 4, f);
    // The RIFF size counts what follows it: 36 header bytes and the data. The format fields below
    // say PCM, one channel, 16 bits, hence two bytes per frame.
    put32(36 + dataBytes);
    fwrite("WAVEfmt ", 1, 8, f);
    put32(16);
    put16(1);
    put16(1);
    put32(rateHz);
    put32(rateHz * 2);
    put16(2);
    put16(16);
    fwrite("data", 1, 4, f);
    put32(dataBytes);
    size_t next = 0;
    uint16_t code = 0;
    for (uint64_t i = 0; i < frames; ++i) {
        const T_NS at = from + i * SEC / rateHz;
        // Takes in every write up to this sample's time and keeps the last. The first pass also
        // consumes those before the start, which sets the initial level.
        while (next < writes_.size() && writes_[next].at <= at) {
            const T_DAC_WRITE& w = writes_[next++];
            code = w.reg == DAC_DHR8R1 ? static_cast<uint16_t>((w.value & 0xFFu) << 4) : static_cast<uint16_t>(w.value >> 4);
        }
        // Moves mid-scale to zero and widens to 16 bits: code 2048 gives 0, 0 gives -32768 and
        // 4095 gives 32752.
        put16(static_cast<uint16_t>(static_cast<int16_t>((static_cast<int>(code) - 2048) * 16)));
    }
    fclose(f);
    return true;
}

// ---- TIM7 ------------------------------------------------------------------------------
void AudioTimerModel::reset() {
    // The generation is raised rather than cleared, so that an event queued before the reset
    // cannot match a later run.
    ++generation_;
    configured_ = running_ = flag_ = false;
    runs_.clear();
}

// Ignored while running: a new rate needs stop() first. Each start opens its own run record.
void AudioTimerModel::start(uint16_t autoReload, uint32_t clockHz) {
    if (running_ || clockHz == 0) {
        return;
    }
    running_ = true;
    ++generation_;
    runs_.push_back({world().now(), ~T_NS(0), autoReload, clockHz, 0});
    scheduleNext();
}

void AudioTimerModel::stop() {
    if (!running_) {
        return;
    }
    running_ = false;
    ++generation_;
    runs_.back().stop = world().now();
}

void AudioTimerModel::scheduleNext() {
    const T_TIMER_RUN& run = runs_.back();
    // From the start, so that no rounding accumulates.
    const uint64_t k = run.events + 1;
    // A period is autoReload + 1 clocks: 4999 at 80 MHz gives 5000 clocks, or 62.5 us, and event k
    // falls k periods after the start.
    const T_NS at = run.start + k * (static_cast<uint64_t>(run.autoReload) + 1) * SEC / run.clockHz;
    const uint64_t generation = generation_;
    world().events().schedule(at, [this, generation] { fire(generation); });
}

// Counts the event before queuing the next, because scheduleNext takes its number from that count.
void AudioTimerModel::fire(uint64_t generation) {
    if (generation != generation_ || !running_) {
        return;
    }
    ++runs_.back().events;
    flag_ = true;
    world().nvic().setPending(SIM_IRQ_TIM7);
    scheduleNext();
}

double AudioTimerModel::rateHz() const {
    if (runs_.empty()) {
        return 0.0;
    }
    const T_TIMER_RUN& run = runs_.back();
    return static_cast<double>(run.clockHz) / (static_cast<double>(run.autoReload) + 1.0);
}

// ---- UART8 reception -------------------------------------------------------------------------
void UartRxModel::reset() { *this = UartRxModel(); }

// The buffer stays the caller's and must remain valid while the stream is armed, since arriving
// bytes are written straight into it.
void UartRxModel::configure(uint8_t* buffer, uint16_t size) {
    buffer_ = buffer;
    size_ = size;
    restart();
}

void UartRxModel::restart() {
    ++restarts_;
    overrun_ = false;
    rdrFull_ = false;
    remaining_ = size_;
    dmaOn_ = buffer_ != nullptr && size_ > 0;
}

void UartRxModel::send(const std::vector<uint8_t>& bytes) {
    World& w = world();
    // Starts behind bytes still on the line: two sends of three bytes at the same moment end six
    // byte times later.
    T_NS at = std::max(w.now(), lineFree_);
    for (const uint8_t byte : bytes) {
        at += UART_BYTE_NS;
        w.events().schedule(at, [this, byte] { arrive(byte); });
    }
    lineFree_ = at;
}

// With a 4-byte buffer, bytes 1 to 4 go to the buffer, the fifth waits in the receive register,
// and the sixth sets the overrun and is lost, as are all after it until restart(). Lost bytes
// count as received too.
void UartRxModel::arrive(uint8_t byte) {
    ++received_;
    if (overrun_) {
        ++dropped_;
        return;
    }
    if (dmaOn_ && remaining_ > 0) {
        buffer_[size_ - remaining_] = byte;
        if (--remaining_ == 0) {
            dmaOn_ = false;  // normal mode: the stream ends with the buffer
        }
        return;
    }
    if (!rdrFull_) {
        rdrFull_ = true;  // waits in the receive register
        return;
    }
    overrun_ = true;  // and nothing more is received until it is cleared
    ++dropped_;
}

// Forgets the buffer, so a restart() alone cannot arm the stream again; configure() has to supply
// one.
void UartRxModel::coreReset() {
    dmaOn_ = false;
    remaining_ = 0;
    buffer_ = nullptr;
}

// ---- all ------------------------------------------------------------------------------------
void Peripherals::setCupPin(int input, bool high) {
    if (input >= 0 && input < CUP_INPUTS) {
        cupPins_[input] = high;
    }
}

// Input 0 is active low, so its level is inverted here and again in cupActive().
void Peripherals::setCupActive(int input, bool active) { setCupPin(input, input == 0 ? !active : active); }

bool Peripherals::cupPinHigh(int input) const { return input >= 0 && input < CUP_INPUTS && cupPins_[input]; }

bool Peripherals::cupActive(int input) const { return input == 0 ? !cupPinHigh(0) : cupPinHigh(input); }

uint32_t Peripherals::resetPulses(const std::string& peripheral) const {
    const auto it = resetPulses_.find(peripheral);
    return it == resetPulses_.end() ? 0 : it->second;
}

void Peripherals::boardReset() {
    eeprom_.powerCut();
    pwm_.reset();
    pi0_.reset();
    pd13_.reset();
    dac_.reset();
    tim7_.reset();
    uartRx_.reset();
    // These levels leave all three inputs inactive.
    cupPins_[0] = true;
    cupPins_[1] = cupPins_[2] = false;
    cupsConfigured_ = false;
    cupReads_[0] = cupReads_[1] = cupReads_[2] = 0;
    resetPulses_.clear();
}

// The other devices keep their state, so an EEPROM write in progress still completes.
void Peripherals::coreReset() {
    tim7_.stop();
    uartRx_.coreReset();
}

}  // namespace simw
