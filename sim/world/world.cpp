/*
 * Runs the firmware as a coroutine on its own stack and moves virtual time forward only when the
 * firmware, or a host call without firmware, asks for it. runFor() switches into the firmware,
 * whose board calls end up in preempt(): that advances time, runs due events, delivers interrupts
 * and switches back once the stop time is reached or a reset is requested. Events mostly just set
 * pending bits or flags, and the handlers run afterwards in the firmware's context. Timer,
 * watchdog and UART events carry the core generation they were scheduled in, so those from before
 * a reset do nothing.
 */
#include "world/world.h"

#include "world/peripherals.h"

#include <dlfcn.h>
#include <time.h>
#include <ucontext.h>

#include <cstdlib>
#include <cstring>

// The firmware runs on a stack of its own; AddressSanitizer is told about
// every switch.
#if defined(__SANITIZE_ADDRESS__)
#define WORLD_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WORLD_ASAN_FIBERS 1
#endif
#endif
#if defined(WORLD_ASAN_FIBERS)
#include <sanitizer/common_interface_defs.h>
#endif

namespace simw {

// ---- event queue ------------------------------------------------------------
EventQueue::T_ID EventQueue::schedule(T_NS at, std::function<void()> action) {
    // The running number keeps events for the same time in the order they were scheduled and makes
    // each id unique, so cancelling one that has already run erases nothing.
    T_ID id{at, sequence_++};
    events_.emplace(id, std::move(action));
    return id;
}

void EventQueue::cancel(const T_ID& id) { events_.erase(id); }

bool EventQueue::popDue(T_NS limit, T_NS& at, std::function<void()>& action) {
    if (events_.empty() || events_.begin()->first.first > limit) {
        return false;
    }
    auto first = events_.begin();
    at = first->first.first;
    action = std::move(first->second);
    // Taken out of the queue before the caller runs it, so the action may schedule or cancel
    // events freely.
    events_.erase(first);
    return true;
}

// ---- interrupt controller -----------------------------------------------------
void InterruptController::reset() { *this = InterruptController(); }

T_SIM_IRQ InterruptController::next() const {
    // A lower number is more urgent, and an interrupt must be strictly below the running one to
    // nest. With nothing active the limit of 256 lets even priority 255 in. Equal candidates go to
    // the lower line number.
    const int running = active_.empty() ? 256 : priority_[active_.back()];
    T_SIM_IRQ best = SIM_IRQ_COUNT;
    for (int i = 0; i < SIM_IRQ_COUNT; ++i) {
        if (pending_[i] && enabled_[i] && vector_[i] != nullptr && priority_[i] < running &&
            (best == SIM_IRQ_COUNT || priority_[i] < priority_[best])) {
            best = static_cast<T_SIM_IRQ>(i);
        }
    }
    return best;
}

void InterruptController::enter(T_SIM_IRQ irq) {
    // Cleared on entry rather than on leaving, so a request raised while the handler runs is kept
    // and leads to another delivery.
    pending_[irq] = false;
    ++deliveries_[irq];
    active_.push_back(irq);
    if (depth() > maxDepth_) {
        maxDepth_ = depth();
    }
}

void InterruptController::leave() { active_.pop_back(); }

// ---- the world ----------------------------------------------------------------
namespace {
World theWorld;
// Counts core lifetimes; a scheduled event compares its captured value with this one before it
// touches core state.
uint64_t m4Generation = 0;

#if defined(WORLD_ASAN_FIBERS)
void* hostFakeStack = nullptr;
void* firmwareFakeStack = nullptr;
const void* hostStackBottom = nullptr;
size_t hostStackSize = 0;
// Each stack switch is bracketed by a start call before swapcontext and a finish call after it on
// the other stack. The fake stack saved on leaving is handed back on return, and the host's stack
// bounds are learned when the firmware is entered.
void enterFirmware(const void* bottom, size_t size) { __sanitizer_start_switch_fiber(&hostFakeStack, bottom, size); }
void backInHost() { __sanitizer_finish_switch_fiber(hostFakeStack, nullptr, nullptr); }
void firmwareStarted() { __sanitizer_finish_switch_fiber(nullptr, &hostStackBottom, &hostStackSize); }
void leaveFirmware() { __sanitizer_start_switch_fiber(&firmwareFakeStack, hostStackBottom, hostStackSize); }
void backInFirmware() { __sanitizer_finish_switch_fiber(firmwareFakeStack, &hostStackBottom, &hostStackSize); }
#else
void enterFirmware(const void*, size_t) {}
void backInHost() {}
void firmwareStarted() {}
void leaveFirmware() {}
void backInFirmware() {}
#endif

int64_t monotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void firmwareEntry();
}  // namespace

World& world() { return theWorld; }

void World::reset(const T_WORLD_CONFIG& config) {
    // Must come before firmwarePath_ is cleared, because the check for a lingering object needs
    // the path.
    unloadFirmware();
    if (uartFile_ != nullptr) {
        fclose(uartFile_);
        uartFile_ = nullptr;
    }
    config_ = config;
    now_ = 0;
    stopAt_ = 0;
    events_.clear();
    peripherals().boardReset();
    nvic_.reset();
    spi_ = Spi3Model();
    spi_.powerOn();
    // This also forgets the answer source and the timing settings, so they have to be set again
    // after a reset, followed by start().
    master_.reset();
    channels_[0].reset();
    channels_[1].reset();
    firmwarePath_.clear();
    fwInit_ = fwPass_ = nullptr;
    resetRequested_ = false;
    resets_ = 0;
    error_.clear();
    mcuHz_ = config.mcuHz;
    apb1Hz_ = config.apb1Hz;
    powerFail_ = false;
    chipSelectLow_ = false;
    pe6_.clear();
    wwdgResetFlag_ = false;
    wwdgRunning_ = false;
    wwdgEventSet_ = false;
    sysTickSet_ = false;
    uart_.clear();
    uartBusy_ = false;
    uartLeft_ = 0;
    // The largest time value means that no injection is waiting.
    maskAt_ = stallAt_ = ~T_NS(0);
    inStall_ = false;
    passes_ = 0;
    longestPass_ = 0;
    wallStartNs_ = monotonicNs();
    hostPollNext_ = 0;
    ++m4Generation;
}

bool World::setFirmware(const std::string& path) {
    unloadFirmware();
    firmwarePath_ = path;
    // RTLD_NOW makes an unresolved function fail here instead of in the middle of a run.
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        error_ = dlerror();
        return false;
    }
    fwInit_ = reinterpret_cast<void (*)()>(dlsym(library_, "copro_simInit"));
    fwPass_ = reinterpret_cast<void (*)()>(dlsym(library_, "copro_simPass"));
    if (fwInit_ == nullptr || fwPass_ == nullptr) {
        error_ = "firmware entry points missing";
        return false;
    }
    return true;
}

void World::setFirmwareFunctions(void (*init)(), void (*pass)()) {
    unloadFirmware();
    fwInit_ = init;
    fwPass_ = pass;
}

void World::unloadFirmware() {
    if (fwContext_ != nullptr) {
        delete static_cast<ucontext_t*>(fwContext_);
        fwContext_ = nullptr;
    }
    fwRunning_ = false;
    if (library_ != nullptr) {
        dlclose(library_);
        library_ = nullptr;
        // A fresh start needs fresh static state: the object must be gone.
        void* still = dlopen(firmwarePath_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        // RTLD_NOLOAD loads nothing and returns a handle only if the object is still resident.
        // That handle counts as a reference, so it has to be closed too.
        if (still != nullptr) {
            dlclose(still);
            error_ = "firmware object stayed loaded after a reset";
        }
    }
}

namespace {
void firmwareEntry() {
    firmwareStarted();
    World& w = world();
    w.runFirmwareBody();
}
}  // namespace

void World::runFirmwareBody() {
    fwInit_();
    for (;;) {
        passStart_ = now_;
        fwPass_();
        passEnded();
    }
}

void World::startFirmwareContext() {
    if (hostContext_ == nullptr) {
        hostContext_ = new ucontext_t;
    }
    auto* context = new ucontext_t;
    getcontext(context);
    // The context points into this buffer, so it must not be resized while a firmware context
    // exists.
    fwStack_.assign(1 << 20, 0);
    context->uc_stack.ss_sp = fwStack_.data();
    context->uc_stack.ss_size = fwStack_.size();
    // Without a successor context, a return from firmwareEntry would end the thread; the endless
    // loop in runFirmwareBody() prevents that.
    context->uc_link = nullptr;
    makecontext(context, firmwareEntry, 0);
    fwContext_ = context;
    fwRunning_ = true;
    passStart_ = now_;
}

// Returns only when runFor() switches in again, which may be in a later call; after a core reset
// it never does, as the context is deleted.
void World::switchToHost() {
    leaveFirmware();
    swapcontext(static_cast<ucontext_t*>(fwContext_), static_cast<ucontext_t*>(hostContext_));
    backInFirmware();
}

// The firmware gives control back only at preemption points, so now_ can end a little past
// stopAt_: a 1 us call begun 0.5 us before the stop ends 0.5 us after it. The next run counts from
// there.
void World::runFor(T_NS duration) {
    stopAt_ = now_ + duration;
    if (fwInit_ == nullptr) {
        // No firmware: only the world runs.
        runEventsUntil(stopAt_);
        now_ = stopAt_;
        return;
    }
    while (now_ < stopAt_) {
        if (fwContext_ == nullptr) {
            startFirmwareContext();
        }
        enterFirmware(fwStack_.data(), fwStack_.size());
        swapcontext(static_cast<ucontext_t*>(hostContext_), static_cast<ucontext_t*>(fwContext_));
        backInHost();
        if (resetRequested_) {
            // The core restarts; the board around it (controller, host) runs on.
            resetRequested_ = false;
            ++resets_;
            ++m4Generation;
            // This is done on the host's stack, because the firmware cannot free the context it is
            // running on. Its frames are abandoned without unwinding.
            delete static_cast<ucontext_t*>(fwContext_);
            fwContext_ = nullptr;
            fwRunning_ = false;
            nvic_.reset();
            spi_ = Spi3Model();
            spi_.powerOn();
            peripherals().coreReset();
            if (sysTickSet_) {
                events_.cancel(sysTickEvent_);
                sysTickSet_ = false;
            }
            if (wwdgEventSet_) {
                events_.cancel(wwdgEvent_);
                wwdgEventSet_ = false;
            }
            wwdgRunning_ = false;
            uartBusy_ = false;
            mcuHz_ = config_.mcuHz;
            apb1Hz_ = config_.apb1Hz;
            maskAt_ = stallAt_ = ~T_NS(0);
            // Loading the object again gives the firmware fresh static data. Functions set by
            // setFirmwareFunctions() just start over at init with their statics as they were.
            if (!firmwarePath_.empty()) {
                const std::string path = firmwarePath_;
                if (!setFirmware(path)) {
                    return;
                }
            }
        }
    }
}

// The condition is tested before each step and once more after the timeout. Whole steps are run,
// so a timeout of 120 us with 50 us steps covers at least 150 us.
bool World::runUntil(const std::function<bool()>& done, T_NS timeout, T_NS step) {
    const T_NS end = now_ + timeout;
    while (now_ < end) {
        if (done()) {
            return true;
        }
        runFor(step);
    }
    return done();
}

void World::runEventsUntil(T_NS target) {
    T_NS at;
    std::function<void()> action;
    // An action may schedule further events; those due by the target still run in this loop.
    while (events_.popDue(target, at, action)) {
        if (at > now_) {
            now_ = at;
        }
        action();
    }
}

void World::advanceTo(T_NS target) {
    runEventsUntil(target);
    if (target > now_) {
        now_ = target;
    }
}

void World::deliverInterrupts() {
    // The mask is read again on each round because a handler may change it. A handler that reaches
    // preempt() comes back in here, and since next() then admits only more urgent lines, this
    // recursion is what nests interrupts.
    while (nvic_.primask() == 0) {
        const T_SIM_IRQ irq = nvic_.next();
        if (irq == SIM_IRQ_COUNT) {
            return;
        }
        nvic_.enter(irq);
        advanceTo(now_ + config_.costs.interruptEntry);
        nvic_.handler(irq)();
        nvic_.leave();
    }
}

void World::pacing() {
    if (!config_.realTime) {
        return;
    }
    if (now_ >= hostPollNext_) {
        hostPollNext_ = now_ + MS;
        channels_[0].pollPty();
        channels_[1].pollPty();
    }
    const int64_t wall = monotonicNs() - wallStartNs_;
    // Sleeps only when virtual time is more than 2 ms ahead of the wall clock, which avoids a tiny
    // sleep at each call. When it is behind, the run goes on at full speed until it has caught up.
    if (static_cast<int64_t>(now_) > wall + 2000000) {
        const int64_t ahead = static_cast<int64_t>(now_) - wall;
        timespec ts{static_cast<time_t>(ahead / 1000000000LL), static_cast<long>(ahead % 1000000000LL)};
        nanosleep(&ts, nullptr);
    }
}

void World::preempt(T_NS cost) {
    // The order matters: events due within the cost must set their pending bits before interrupts
    // are delivered, and the switch to the host comes last.
    advanceTo(now_ + cost);
    // Waits until the firmware holds no mask of its own, since the release below would lift that
    // as well. Requests that arrive meanwhile stay pending and are delivered right after.
    if (now_ >= maskAt_ && nvic_.primask() == 0) {
        maskAt_ = ~T_NS(0);
        nvic_.setPrimask(1);
        advanceTo(now_ + maskFor_);
        nvic_.setPrimask(0);
    }
    deliverInterrupts();
    pacing();
    if (fwRunning_ && (resetRequested_ || now_ >= stopAt_)) {
        switchToHost();
    }
}

void World::taskBoundary() {
    if (now_ >= stallAt_ && !inStall_) {
        stallAt_ = ~T_NS(0);
        inStall_ = true;
        const T_NS end = now_ + stallFor_;
        while (now_ < end) {
            // Short slices let interrupts in every 10 us, unlike one long advance, which would
            // hold them all back to its end.
            preempt(10 * US);
        }
        inStall_ = false;
    }
    preempt(config_.costs.taskBoundary);
}

void World::passEnded() {
    ++passes_;
    const T_NS length = now_ - passStart_;
    if (length > longestPass_) {
        longestPass_ = length;
    }
}

// Time goes on while halted, so a running watchdog can still expire and runFor() still returns.
void World::halt() {
    for (;;) {
        preempt(US);
    }
}

void World::schedulePowerFail(T_NS at, bool high) {
    events_.schedule(at, [this, high] { powerFail_ = high; });
}

void World::injectMaskedSection(T_NS at, T_NS duration) {
    // There is one slot: a second call replaces an injection that has not fired yet, and a core
    // reset drops it.
    maskAt_ = at;
    maskFor_ = duration;
}

void World::injectStall(T_NS at, T_NS duration) {
    stallAt_ = at;
    stallFor_ = duration;
}

void World::setChipSelect(bool low) {
    chipSelectLow_ = low;
    // Both edges raise the interrupt; the level is stored first so that the handler can tell them
    // apart.
    nvic_.setPending(SIM_IRQ_EXTI0);
}

void World::setTransferPin(bool high) {
    // Only changes are recorded, apart from the first call, which is stored at either level.
    if (pe6_.empty() || pe6_.back().high != high) {
        pe6_.push_back({now_, high});
        if (pe6_.size() > 100000) {
            pe6_.erase(pe6_.begin(), pe6_.begin() + 50000);
        }
    }
}

void World::setUartFile(const std::string& path) {
    if (uartFile_ != nullptr) {
        fclose(uartFile_);
    }
    uartFile_ = fopen(path.c_str(), "wb");
}

// SysTick: reload + 1 core clocks per tick.
void World::startSysTick(uint32_t reload) {
    if (sysTickSet_) {
        events_.cancel(sysTickEvent_);
    }
    // A reload of 208999 at 209 MHz gives 209000 clocks, exactly 1 ms. The period is fixed here,
    // so a later setClocks() has no effect on it until the next start.
    sysTickPeriod_ = static_cast<T_NS>((static_cast<uint64_t>(reload) + 1) * 1000000000ULL / mcuHz_);
    nvic_.enable(SIM_IRQ_SYSTICK, true);
    sysTickSet_ = true;
    const uint64_t generation = m4Generation;
    sysTickEvent_ = events_.schedule(now_ + sysTickPeriod_, [this, generation] {
        if (generation == m4Generation) {
            sysTickFire();
        }
    });
}

void World::sysTickFire() {
    // Ticks that fall due while the interrupt is held back share one pending bit and so merge into
    // a single delivery.
    nvic_.setPending(SIM_IRQ_SYSTICK);
    const uint64_t generation = m4Generation;
    sysTickEvent_ = events_.schedule(now_ + sysTickPeriod_, [this, generation] {
        if (generation == m4Generation) {
            sysTickFire();
        }
    });
}

// WWDG: the core is reset when the down-counter passes from 0x40 to 0x3F,
// i.e. (counter - 63) x 4096 x prescaler APB1 periods after a reload.
void World::watchdogStart(uint32_t configuration, uint8_t counter) {
    // Bits 11 to 13 hold the power of two: a field of 2 divides by 4. With counter 0x7F and a
    // 104.5 MHz APB1 clock, that is 64 x 4096 x 4 periods, about 10.03 ms.
    const uint32_t prescaler = 1u << ((configuration >> 11) & 7u);
    wwdgPeriod_ = 0;
    wwdgRunning_ = true;
    const uint32_t steps = (counter & 0x7F) > 63 ? (counter & 0x7F) - 63u : 0u;
    wwdgPeriod_ = static_cast<T_NS>(static_cast<uint64_t>(steps) * 4096ULL * prescaler * 1000000000ULL / apb1Hz_);
    scheduleWatchdogExpiry();
}

void World::watchdogReload(uint8_t counter) {
    (void)counter;
    if (wwdgRunning_) {
        scheduleWatchdogExpiry();
    }
}

void World::scheduleWatchdogExpiry() {
    // The old expiry has to go first, or it would still reset the core after a reload in time.
    if (wwdgEventSet_) {
        events_.cancel(wwdgEvent_);
    }
    wwdgEventSet_ = true;
    const uint64_t generation = m4Generation;
    wwdgEvent_ = events_.schedule(now_ + wwdgPeriod_, [this, generation] {
        if (generation == m4Generation) {
            watchdogExpired();
        }
    });
}

// This runs inside event processing, so it only leaves a request; preempt() makes the switch and
// runFor() does the reset. The reset flag is not cleared there, so the restarted firmware can read
// the cause.
void World::watchdogExpired() {
    wwdgEventSet_ = false;
    wwdgResetFlag_ = true;
    resetRequested_ = true;
}

// UART8 transmit by DMA: each byte is taken from memory when it goes out.
void World::uartStartTx(const uint8_t* data, uint16_t length) {
    // An empty transfer never becomes busy and raises no completion interrupt.
    if (length == 0) {
        return;
    }
    uartBusy_ = true;
    // Nothing is copied, so the caller's buffer must stay valid and unchanged until the last byte
    // has gone out.
    uartData_ = data;
    uartLeft_ = length;
    const uint64_t generation = m4Generation;
    events_.schedule(now_ + UART_BYTE_NS, [this, generation] {
        if (generation == m4Generation) {
            uartNextByte();
        }
    });
}

void World::uartNextByte() {
    const uint8_t byte = *uartData_++;
    uart_.push_back(static_cast<char>(byte));
    // Past 8 MiB the oldest 4 MiB are dropped, so positions a test has noted in the text may
    // shift.
    if (uart_.size() > (8u << 20)) {
        uart_.erase(0, 4u << 20);
    }
    if (uartFile_ != nullptr) {
        fputc(byte, uartFile_);
        if (byte == '\r') {
            fflush(uartFile_);
        }
    }
    if (--uartLeft_ == 0) {
        // Busy is cleared before the interrupt is raised, so its handler finds the UART free for
        // the next transfer. Ten bytes take 868.06 us to get here.
        uartBusy_ = false;
        nvic_.setPending(SIM_IRQ_DMA2_STREAM3);
        return;
    }
    const uint64_t generation = m4Generation;
    events_.schedule(now_ + UART_BYTE_NS, [this, generation] {
        if (generation == m4Generation) {
            uartNextByte();
        }
    });
}

}  // namespace simw
