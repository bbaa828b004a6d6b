// Time base storage; the tick itself, the catch-up and the power-fail check follow.
#include "bsp/sysTick.h"

std::atomic<uint16_t> msTicker{0};
std::atomic<uint16_t> tenthsOfSeconds{0};
std::atomic<uint32_t> secondsTicker{0};
