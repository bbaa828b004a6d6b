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
