#pragma once
// The software watchdog: the timer thread ends the process with exit
// status 1 when the task loop stops refreshing it.
#include <cstdint>

constexpr uint16_t WDT_TIMEOUT_MS = 5001;
constexpr int WDT_EXIT_STATUS = 1;

// Enables and refreshes (nothing is watched before this call).
void wdt_start();
void wdt_refresh();
// Timer thread, every millisecond.
void wdt_check();
bool wdt_isEnabled();
