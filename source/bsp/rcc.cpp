// Reset causes as the launcher's command line tells them.
#include "bsp/rcc.h"

#include <atomic>

namespace {
std::atomic<bool> resetDueToWatchdog{false};
std::atomic<bool> resetBySoftware{false};
}  // namespace

void rcc_setResetBySoftware() { resetBySoftware.store(true); }
void rcc_setResetDueToWatchdog() { resetDueToWatchdog.store(true); }

bool rcc_resetDueToPowerOn() { return !resetDueToWatchdog.load(); }
bool rcc_resetDueToWatchdog() { return resetDueToWatchdog.load(); }
bool rcc_resetDueToSoftwareReset() { return resetBySoftware.load(); }
