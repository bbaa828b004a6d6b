/*
 * Keeps the time counters and watches the power-fail input from the 1 ms interrupt. Loop code sets
 * the limit and the watch flag through atomics, while the two plain counters belong to the
 * interrupt alone. A long enough high level runs the power-down routine inside the interrupt.
 */
#include "Core/Src/sysTick.h"

#include "Core/Drv/led.h"
#include "Core/Hal/hal.h"
#include "Core/Src/diagLog.h"
#include "Core/Src/sysInfo.h"

std::atomic<uint16_t> msTicker{0};
std::atomic<uint8_t> tenthsOfSeconds{0};
std::atomic<uint32_t> secondsTicker{0};

namespace {
// Milliseconds within the current tenth: 65,536 is not a multiple of 100,
// so the tenths cannot be derived from msTicker.
uint8_t msInTenth = 0;
std::atomic<uint16_t> powerGoneLimit{0};
uint16_t powerGoneCounter = 0;
std::atomic<bool> powerFailWatched{true};
}  // namespace

void sysTick_setPowerGoneMilliseconds(uint16_t ms) { powerGoneLimit.store(ms); }

void sysTick_enablePowerFail(bool enabled) { powerFailWatched.store(enabled); }

void sysTick_onPowerDown() {
    led_powerDown();
    sysInfo_setLog(SYSINFO_POWERING_DOWN);
    diag_logmsg(LOG_OTHERIO | LOG_NOTICE, "Powering down");
}

extern "C" void SysTick_Handler() {
    HAL_IncTick();
    msTicker.fetch_add(1, std::memory_order_relaxed);
    if (++msInTenth >= 100) {
        msInTenth = 0;
        uint8_t tenths = static_cast<uint8_t>(tenthsOfSeconds.load(std::memory_order_relaxed) + 1);
        if (tenths >= 10) {
            tenths = 0;
            secondsTicker.fetch_add(1, std::memory_order_relaxed);
        }
        tenthsOfSeconds.store(tenths, std::memory_order_relaxed);
    }
    if (!powerFailWatched.load(std::memory_order_relaxed)) {
        return;
    }
    if (!hal_powerFailHigh()) {
        // One low sample restarts the count: with a limit of 4, three high ticks, a low one and
        // three more high ones trigger nothing.
        powerGoneCounter = 0;
        return;
    }
    const uint16_t limit = powerGoneLimit.load(std::memory_order_relaxed);
    if (limit == 0) {
        return;
    }
    if (++powerGoneCounter >= limit) {
        // Disarmed before the call, so an input that stays high does not run the routine again on
        // the next tick.
        powerGoneLimit.store(0);
        sysTick_onPowerDown();
    }
}
