#pragma once
// The simulated board a host build of a coprocessor firmware runs in:
// virtual time, an event queue, the interrupt controller and the
// peripherals the firmware's board interface touches, the two host
// channels and the controller's SPI master.
//
// The firmware runs in its own execution context; it gives control back to
// the world at preemption points (every board-interface call, every task
// boundary of the super-loop, every release of an interrupt guard). There
// the world advances virtual time by the call's cost, runs the events that
// fell due and delivers pending interrupts unless they are masked.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "world/answerSource.h"

namespace simw {

using T_NS = uint64_t;
constexpr T_NS US = 1000;
constexpr T_NS MS = 1000 * US;
constexpr T_NS SEC = 1000 * MS;

// Interrupt lines (same order as the firmware's board interface).
enum T_SIM_IRQ : uint8_t {
    SIM_IRQ_SYSTICK = 0,
    SIM_IRQ_EXTI0,
    SIM_IRQ_IPCC_RX1,
    SIM_IRQ_IPCC_TX1,
    SIM_IRQ_RCC_WAKEUP,
    SIM_IRQ_DMA2_STREAM3,
    SIM_IRQ_TIM7,
    SIM_IRQ_COUNT
};

// ---- event queue: time, then insertion order ----------------------------
class EventQueue {
public:
    using T_ID = std::pair<T_NS, uint64_t>;
    T_ID schedule(T_NS at, std::function<void()> action);
    void cancel(const T_ID& id);
    bool empty() const { return events_.empty(); }
    T_NS nextTime() const { return events_.empty() ? ~T_NS(0) : events_.begin()->first.first; }
    // Removes and returns the first event due at or before `limit`.
    bool popDue(T_NS limit, T_NS& at, std::function<void()>& action);
    void clear() { events_.clear(); }

private:
    std::map<T_ID, std::function<void()>> events_;
    uint64_t sequence_ = 0;
};

// ---- interrupt controller -----------------------------------------------
class InterruptController {
public:
    void reset();
    void setVector(T_SIM_IRQ irq, void (*handler)()) { vector_[irq] = handler; }
    void setPriority(T_SIM_IRQ irq, uint8_t priority) { priority_[irq] = priority; }
    void enable(T_SIM_IRQ irq, bool on) { enabled_[irq] = on; }
    bool enabled(T_SIM_IRQ irq) const { return enabled_[irq]; }
    void setPending(T_SIM_IRQ irq) { pending_[irq] = true; }
    void clearPending(T_SIM_IRQ irq) { pending_[irq] = false; }
    bool pending(T_SIM_IRQ irq) const { return pending_[irq]; }
    uint32_t primask() const { return primask_; }
    void setPrimask(uint32_t value) { primask_ = value; }
    // The next interrupt to run now, or SIM_IRQ_COUNT.
    T_SIM_IRQ next() const;
    void enter(T_SIM_IRQ irq);
    void leave();
    int depth() const { return static_cast<int>(active_.size()); }
    int maxDepth() const { return maxDepth_; }
    void (*handler(T_SIM_IRQ irq) const)() { return vector_[irq]; }
    uint64_t deliveries(T_SIM_IRQ irq) const { return deliveries_[irq]; }

private:
    void (*vector_[SIM_IRQ_COUNT])() = {};
    uint8_t priority_[SIM_IRQ_COUNT] = {};
    bool enabled_[SIM_IRQ_COUNT] = {};
    bool pending_[SIM_IRQ_COUNT] = {};
    uint64_t deliveries_[SIM_IRQ_COUNT] = {};
    uint32_t primask_ = 0;
    std::vector<T_SIM_IRQ> active_;
    int maxDepth_ = 0;
};

// ---- SPI3 slave with DMA2 streams 0 (rx) / 1 (tx) -------------------------
struct T_DMA_STREAM {
    bool enabled = false;
    uint8_t* memory = nullptr;        // receive stream
    const uint8_t* source = nullptr;  // transmit stream
    uint16_t remaining = 0;           // NDTR
};

class Spi3Model {
public:
    static constexpr size_t FIFO_DEPTH = 16;
    void powerOn();
    void configure(uint8_t* in, const uint8_t* out, uint16_t size);  // slave, DMA requests on
    void rccReset();                                                  // also empties the FIFOs
    void restoreConfiguration();
    void arm(uint16_t txLength);
    uint16_t disarm();
    // One byte clocked by the master: returns MISO, takes MOSI.
    uint8_t exchange(uint8_t mosi);
    bool enabled() const { return enabled_; }
    size_t fifoLevel() const { return txFifo_.size(); }
    bool overrun() const { return overrun_; }
    bool underrun() const { return underrun_; }
    uint8_t underrunByte = 0x00;

private:
    void refill();
    bool configured_ = false;
    bool enabled_ = false;
    bool overrun_ = false;
    bool underrun_ = false;
    uint8_t* in_ = nullptr;
    const uint8_t* out_ = nullptr;
    uint16_t size_ = 0;
    T_DMA_STREAM rx_;
    T_DMA_STREAM tx_;
    std::deque<uint8_t> txFifo_;
};

// ---- the controller's SPI master ----------------------------------------
struct T_FRAME_LOG {
    T_NS at;
    uint8_t sequence;                 // request sequence, 0xFF for a poll
    std::vector<uint8_t> request;     // request frame as read (header..check)
    std::vector<uint8_t> answer;      // answer bytes clocked
    T_FRAME_FAULT fault;
    bool checkOk;
};

class SpiMaster {
public:
    void reset();
    void setAnswerSource(AnswerSource* source) { source_ = source; }
    AnswerSource* answerSource() const { return source_; }
    void setSetupUs(uint32_t us) { setupNs_ = us * US; }
    void setByteUs(uint32_t us) { byteNs_ = us * US; }
    void setPollIntervalUs(uint32_t us) { pollNs_ = us * US; }
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    void start();  // schedules the first poll
    const std::vector<T_FRAME_LOG>& frames() const { return frames_; }
    uint64_t periods() const { return periods_; }
    void clearLog() { frames_.clear(); }

private:
    void beginPeriod();
    void clockByte();
    void endPeriod();
    void scheduleNextPoll(T_NS at);

    enum T_PHASE { PHASE_HEADER, PHASE_LENGTH, PHASE_PAYLOAD, PHASE_CHECK, PHASE_ANSWER };
    AnswerSource* source_ = nullptr;
    T_NS setupNs_ = 20 * US;
    T_NS byteNs_ = 8 * US;
    T_NS pollNs_ = 5 * MS;
    bool paused_ = false;
    bool running_ = false;
    bool pollScheduled_ = false;
    T_NS periodStart_ = 0;
    T_PHASE phase_ = PHASE_HEADER;
    std::vector<uint8_t> request_;
    std::vector<uint8_t> answer_;
    size_t answerIndex_ = 0;
    uint8_t length_ = 0;
    T_FRAME_LOG current_{};
    std::vector<T_FRAME_LOG> frames_;
    uint64_t periods_ = 0;
};

// ---- host channels --------------------------------------------------------
class HostChannel {
public:
    ~HostChannel();
    void reset();
    // In memory: a message from the host, arriving now.
    void hostSend(const std::vector<uint8_t>& message);
    // Messages the firmware sent, in order.
    std::vector<std::vector<uint8_t>>& received() { return fromFirmware_; }
    // Firmware side.
    bool firmwareTake(std::vector<uint8_t>& message);
    void firmwareSend(const uint8_t* data, size_t size);
    // Pseudo-terminal at `linkPath` (a symlink to the slave). false on failure.
    bool openPty(const std::string& linkPath);
    void closePty();
    // Reads what the host wrote on the pseudo-terminal (one read = one message).
    void pollPty();
    const std::string& slavePath() const { return slavePath_; }

private:
    std::deque<std::vector<uint8_t>> toFirmware_;
    std::vector<std::vector<uint8_t>> fromFirmware_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::string linkPath_;
};

// ---- the world --------------------------------------------------------------
struct T_COSTS {
    T_NS halCall = 250;       // an ordinary board-interface call
    T_NS spiArm = 1500;       // arming SPI3 and both streams
    T_NS spiDisarm = 800;
    T_NS spiReset = 1200;
    T_NS taskBoundary = 1000; // one task of the super-loop
    T_NS interruptEntry = 200;
    T_NS hostSend = 2000;     // one message on a host channel
};

struct T_WORLD_CONFIG {
    uint8_t bootPins = 0;           // 4 = engineering boot
    uint32_t mcuHz = 209000000;     // clocks as Linux leaves them
    uint32_t apb1Hz = 104500000;
    bool realTime = false;          // pace virtual time by the wall clock
    T_COSTS costs;
};

struct T_PIN_EVENT {
    T_NS at;
    bool high;
};

class World {
public:
    // ---- set-up and running (host side)
    void reset(const T_WORLD_CONFIG& config = T_WORLD_CONFIG());
    const T_WORLD_CONFIG& config() const { return config_; }
    // The firmware to run: a shared object with copro_simInit / copro_simPass.
    bool setFirmware(const std::string& sharedObjectPath);
    // Or functions linked into the test itself (no reset possible).
    void setFirmwareFunctions(void (*init)(), void (*pass)());
    // Runs the firmware for `duration` of virtual time.
    void runFor(T_NS duration);
    // Runs until `done` holds (checked every `step`) or `timeout` passed.
    bool runUntil(const std::function<bool()>& done, T_NS timeout, T_NS step = 50 * US);
    T_NS now() const { return now_; }
    uint32_t resets() const { return resets_; }
    std::string lastError() const { return error_; }

    // ---- firmware side (board interface of the host build)
    void preempt(T_NS cost);       // a preemption point
    void taskBoundary();
    void passEnded();              // end of one super-loop pass
    [[noreturn]] void halt();      // fault / error handler
    [[noreturn]] void runFirmwareBody();  // init, then passes for ever

    // ---- components
    EventQueue& events() { return events_; }
    InterruptController& nvic() { return nvic_; }
    Spi3Model& spi() { return spi_; }
    SpiMaster& master() { return master_; }
    HostChannel& channel(int index) { return channels_[index]; }

    // ---- scripted inputs and observed outputs
    void setPowerFail(bool high) { powerFail_ = high; }
    bool powerFail() const { return powerFail_; }
    void schedulePowerFail(T_NS at, bool high);
    // At the first preemption point at or after `at`, interrupts stay masked
    // for `duration` (a long critical section).
    void injectMaskedSection(T_NS at, T_NS duration);
    // At the first task boundary at or after `at`, the loop stalls for
    // `duration` with interrupts enabled (a pass that takes too long).
    void injectStall(T_NS at, T_NS duration);
    bool chipSelectLow() const { return chipSelectLow_; }
    void setChipSelect(bool low);           // by the master
    void setTransferPin(bool high);         // PE6, by the firmware
    const std::vector<T_PIN_EVENT>& transferPin() const { return pe6_; }
    // Drops the transfer pin's recorded changes but the last one (long runs).
    void clearTransferPinHistory() {
        if (pe6_.size() > 1) pe6_.erase(pe6_.begin(), pe6_.end() - 1);
    }
    std::string& uartOutput() { return uart_; }
    void setUartFile(const std::string& path);
    uint64_t passes() const { return passes_; }
    T_NS longestPass() const { return longestPass_; }

    // ---- board models used by the board interface
    uint8_t bootPins() const { return config_.bootPins; }
    uint32_t mcuHz() const { return mcuHz_; }
    uint32_t apb1Hz() const { return apb1Hz_; }
    void setClocks(uint32_t mcuHz, uint32_t apb1Hz) {
        mcuHz_ = mcuHz;
        apb1Hz_ = apb1Hz;
    }
    bool watchdogResetFlag() const { return wwdgResetFlag_; }
    void clearWatchdogResetFlag() { wwdgResetFlag_ = false; }
    void startSysTick(uint32_t reload);
    void watchdogStart(uint32_t configuration, uint8_t counter);
    void watchdogReload(uint8_t counter);
    bool watchdogRunning() const { return wwdgRunning_; }
    void uartStartTx(const uint8_t* data, uint16_t length);
    bool uartBusy() const { return uartBusy_; }
    void setChipSelectPending();

private:
    void deliverInterrupts();
    void advanceTo(T_NS target);
    void runEventsUntil(T_NS target);
    void scheduleWatchdogExpiry();
    void watchdogExpired();
    void startFirmwareContext();
    void switchToHost();
    void unloadFirmware();
    void pacing();
    void uartNextByte();

    T_WORLD_CONFIG config_;
    T_NS now_ = 0;
    T_NS stopAt_ = 0;
    EventQueue events_;
    InterruptController nvic_;
    Spi3Model spi_;
    SpiMaster master_;
    HostChannel channels_[2];

    // firmware
    std::string firmwarePath_;
    void* library_ = nullptr;
    void (*fwInit_)() = nullptr;
    void (*fwPass_)() = nullptr;
    void* hostContext_ = nullptr;
    void* fwContext_ = nullptr;
    std::vector<uint8_t> fwStack_;
    bool fwRunning_ = false;
    bool resetRequested_ = false;
    bool inWorld_ = false;  // re-entrancy guard for event processing
    uint32_t resets_ = 0;
    std::string error_;

    // board state
    uint32_t mcuHz_ = 0;
    uint32_t apb1Hz_ = 0;
    bool powerFail_ = false;
    bool chipSelectLow_ = false;
    std::vector<T_PIN_EVENT> pe6_;
    bool wwdgResetFlag_ = false;
    bool wwdgRunning_ = false;
    T_NS wwdgPeriod_ = 0;
    EventQueue::T_ID wwdgEvent_{};
    bool wwdgEventSet_ = false;
    EventQueue::T_ID sysTickEvent_{};
    bool sysTickSet_ = false;
    T_NS sysTickPeriod_ = 0;
    void sysTickFire();

    // UART8 transmit
    std::string uart_;
    FILE* uartFile_ = nullptr;
    bool uartBusy_ = false;
    const uint8_t* uartData_ = nullptr;
    uint16_t uartLeft_ = 0;

    // injections
    T_NS maskAt_ = ~T_NS(0);
    T_NS maskFor_ = 0;
    T_NS stallAt_ = ~T_NS(0);
    T_NS stallFor_ = 0;
    bool inStall_ = false;

    uint64_t passes_ = 0;
    T_NS passStart_ = 0;
    T_NS longestPass_ = 0;
    int64_t wallStartNs_ = 0;
    T_NS hostPollNext_ = 0;
};

// The one world of this process.
World& world();

// Byte time of UART8 at 115200 baud, 8N1.
constexpr T_NS UART_BYTE_NS = 86806;

}  // namespace simw
