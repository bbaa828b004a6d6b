#pragma once
// Time base of the coprocessor firmwares, written only by the 1 ms tick.
#include <atomic>
#include <cstdint>

// Wraps every 65,536 ms; every elapsed-time test is the 16-bit difference.
extern std::atomic<uint16_t> msTicker;
// 0..9
extern std::atomic<uint8_t> tenthsOfSeconds;
extern std::atomic<uint32_t> secondsTicker;

inline uint16_t sysTick_elapsed(uint16_t stamp) {
    return static_cast<uint16_t>(msTicker.load(std::memory_order_relaxed) - stamp);
}

// Consecutive high milliseconds of the power-fail input that trigger the
// power-down routine once; 0 disarms.
void sysTick_setPowerGoneMilliseconds(uint16_t ms);
// Whether the tick watches the power-fail input (copro-start does not).
void sysTick_enablePowerFail(bool enabled);
// Power-down routine (tick interrupt).
void sysTick_onPowerDown();

// The tick interrupt body.
extern "C" void SysTick_Handler();
