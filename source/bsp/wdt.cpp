// The software watchdog. The stamp is written by the application thread
// and read by the timer thread.
#include "bsp/wdt.h"

#include <atomic>

#include "bsp/sysTick.h"
#include "src/exitHelper.h"

namespace {
std::atomic<bool> enabled{false};
std::atomic<uint16_t> lastRefresh{0};
}  // namespace

void wdt_start() {
    wdt_refresh();
    enabled.store(true);
}

void wdt_refresh() { lastRefresh.store(msTicker.load()); }

bool wdt_isEnabled() { return enabled.load(); }

void wdt_check() {
    if (!enabled.load()) return;
    if (sysTick_elapsed(lastRefresh.load()) >= WDT_TIMEOUT_MS) sys_exit(WDT_EXIT_STATUS);
}
