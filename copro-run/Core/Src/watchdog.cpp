/*
 * Starts and reloads the watchdog with the same counter value.
 */
#include "Core/Src/watchdog.h"

#include "Core/Hal/hal.h"

void watchdog_init() { hal_watchdogStart(WATCHDOG_CONFIGURATION, WATCHDOG_COUNTER); }

void watchdog_refresh() { hal_watchdogReload(WATCHDOG_COUNTER); }
