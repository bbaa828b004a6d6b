#pragma once
// Window watchdog WWDG1: prescaler 128, window 0x7F (refresh any time),
// counter 120. A loop pass must end within (120 - 63) x 4096 x 128 APB1
// periods.
#include <cstdint>

constexpr uint32_t WATCHDOG_CONFIGURATION = 0x387F;
constexpr uint8_t WATCHDOG_COUNTER = 120;

void watchdog_init();
// End of every loop pass only.
void watchdog_refresh();
