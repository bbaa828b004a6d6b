/*
 * Reports the boot mode and reset cause, serves the version text in 32-bit pieces and collects
 * event bits until they are fetched.
 */
#include "Core/Src/sysInfo.h"

#include <atomic>
#include <cstring>

#include "Core/Hal/hal.h"
#include "Core/Src/diagLog.h"

const char sysInfo_versionText[] = "v1.0.1.1741";

namespace {
std::atomic<uint32_t> eventBits{0};
}  // namespace

bool sysInfo_engineeringBoot() { return hal_bootPins() == SYSINFO_BOOT_ENGINEERING; }

void sysInfo_init() {
    diag_logmsg(LOG_OPENAMP | LOG_NOTICE, "%s", sysInfo_engineeringBoot() ? "Engineering boot mode" : "Linux boot mode");
    if (hal_resetByWatchdog()) {
        sysInfo_setLog(SYSINFO_WATCHDOG_RESET);
        diag_logmsg(LOG_SYSTEM | LOG_WARNING, "Reset by wwdg");
    }
    // Cleared so that a later reset of another kind is not reported as a watchdog reset.
    hal_clearWatchdogResetFlag();
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "APB1 clock: %d Hz", static_cast<int>(HAL_RCC_GetPCLK1Freq()));
}

uint32_t sysInfo_getVersion(uint16_t address) {
    const unsigned textLength = sizeof(sysInfo_versionText) - 1;
    // Address 2 starts at character 8: '7', '4', '1' give 0x00313437, and the end of the text
    // leaves the top byte 0.
    const unsigned first = (address & 3u) * 4u;
    uint32_t word = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned at = first + i;
        if (at >= textLength) {
            break;
        }
        word |= static_cast<uint32_t>(static_cast<uint8_t>(sysInfo_versionText[at])) << (8 * i);
    }
    return word;
}

// Read and clear are one atomic step, so a bit set by the tick interrupt in between is not lost.
uint32_t sysInfo_getLog() { return eventBits.exchange(0); }

void sysInfo_setLog(uint32_t bits) { eventBits.fetch_or(bits); }
