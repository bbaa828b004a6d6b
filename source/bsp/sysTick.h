#pragma once
// The millisecond time base shared by all of touchui.
#include <atomic>
#include <cstdint>

// Wraps every 65,536 ms; every elapsed-time test is the 16-bit difference
// of msTicker and an earlier stamp.
extern std::atomic<uint16_t> msTicker;
// 0..9
extern std::atomic<uint16_t> tenthsOfSeconds;
// Seconds since start.
extern std::atomic<uint32_t> secondsTicker;

// 16-bit elapsed milliseconds since stamp.
inline uint16_t sysTick_elapsed(uint16_t stamp) {
    return static_cast<uint16_t>(msTicker.load() - stamp);
}

// One millisecond: advances the tickers and watches the power-fail input.
// Safe from several threads at once (the timer thread and a catch-up).
void SysTick_Handler();
// Synchronises once with initialisation semantics, notes the process clock
// and disarms the power-fail detection.
void sysTick_init();
// Catch-up from the wall-clock file: -1 when it is missing or not a number
// (nothing changes); with init the low 16 bits become msTicker (returns 0);
// otherwise the number of extra ticks run (0..70), forward only.
int systick_synchronizeTicker(bool init);
// Arms the power-fail detection (0 disarms).
void sysTick_setPowerGoneMilliseconds(uint16_t ms);
uint16_t sysTick_getPowerGoneMilliseconds();
// Backlight, dispense LEDs and debug LED off; log flushed and writing stopped.
void sysTick_onPowerDown();
