// System information and the coprocessor's event reports.
#include "src/sysinfo.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "bsp/rtc.h"
#include "bsp/sysTick.h"
#include "config/mduSettings.h"
#include "drv/nvCounters.h"
#include "remote/remoteService_boot.h"
#include "remote/remoteService_initApp.h"
#include "src/coprocessor.h"
#include "src/diagLog.h"

namespace {

constexpr uint16_t COPRO_LOG_INTERVAL_MS = 250;

std::atomic<int32_t> startAttempt{0};
std::atomic<int16_t> internalError{0};
uint16_t coprocessorLogStamp = 0;

// 16 characters and the terminating zero.
char coprocessorVersion[4 * COPRO_VERSION_REGISTERS + 1];
// Shared by all counter texts: a later counterText call overwrites the text that an earlier one
// returned.
char machineInfo[32];

struct T_EVENT_ENTRY {
    uint32_t bit;
    uint16_t moduleAndType;
    const char* text;
};

// Entries are logged in table order, whatever the order of their bits.
const T_EVENT_ENTRY coprocessorEvents[] = {
    {COPRO_EVENT_POWERING_DOWN, LOG_SYSTEM | LOG_NOTICE, "M4: Powering down"},
    {COPRO_EVENT_WATCHDOG_RESET, LOG_SYSTEM | LOG_WARNING, "M4: Reset by watchdog"},
    {COPRO_EVENT_POLL_LOST, LOG_REMOTE | LOG_WARNING, "M4: SPI poll lost"},
    {COPRO_EVENT_POLL_RECOVERED, LOG_REMOTE | LOG_NOTICE, "M4: SPI poll recovered"},
    {COPRO_EVENT_NV_CYCLE_STARTED, LOG_NV | LOG_NOTICE, "M4: NV update cycle started"},
    {COPRO_EVENT_NV_CYCLE_ENDED, LOG_NV | LOG_NOTICE, "M4: NV update cycle ended"},
    {COPRO_EVENT_BOOTLOADER_ACTIVE, LOG_SYSTEM | LOG_NOTICE, "M4: Remote bootloader active"},
    {COPRO_EVENT_APPLICATION_ACTIVE, LOG_SYSTEM | LOG_NOTICE, "M4: Remote application active"},
};

const char* counterText(uint16_t index) {
    std::snprintf(machineInfo, sizeof machineInfo, "%u", static_cast<unsigned>(nv_getValue(index)));
    return machineInfo;
}

}  // namespace

int32_t sys_getStartAttempt() { return startAttempt.load(); }
void sys_setStartAttempt(int32_t attempt) { startAttempt.store(attempt); }

void sys_initInternalError() { internalError.store(0); }
void sys_setInternalError(int16_t code) { internalError.store(code); }
int16_t sys_getInternalError() { return internalError.load(); }

const char* sys_getCoprocessorVersion() {
    // Clearing first also sets the last byte, which the loop never writes and which terminates a
    // text of full length.
    std::memset(coprocessorVersion, 0, sizeof coprocessorVersion);
    for (int r = 0; r < COPRO_VERSION_REGISTERS; r++) {
        uint32_t value = coprocessor_read0(static_cast<uint16_t>(COPRO_REG_VERSION_FIRST + r));
        // The lowest byte is the first character: 0x34332E31 gives "1.34".
        for (int c = 0; c < 4; c++) coprocessorVersion[4 * r + c] = static_cast<char>((value >> (8 * c)) & 0xFF);
    }
    return coprocessorVersion;
}

uint8_t sys_getMainBootLoaderVersion() {
    // The first character of the controller bootloader's version text.
    const char* version = remote_lastBootLoaderVersion();
    // An empty text also ends here, as its terminator is below '0'. "2.1" gives 2; a result of 0
    // can mean no version or one that starts with '0'.
    if (version == nullptr || version[0] < '0' || version[0] > '9') return 0;
    return static_cast<uint8_t>(version[0] - '0');
}

// The counter cases 4, 5 and 7 return the same static buffer, so use or copy one text before
// asking for the next.
const char* getMachineInfo(int index) {
    switch (index) {
        case 0:
            return mdu_getModelName();
        case 1:
            return mdu_getVariantName();
        case 2:
            return remote_getApplicationVersion();
        // The version history comes from the software update, not written yet.
        case 6:
            return "";
        case 3:
            return SYS_UI_VERSION;
        case 4:
            return counterText(0);
        case 5:
            return counterText(2);
        case 7:
            return counterText(1952);
        default:
            return nullptr;
    }
}

void sys_logSysInfo() {
    T_DATETIME now;
    rtc_getDateAndTime(&now);
    char clockText[30];
    // The year is printed as two digits behind a fixed "20": day 5, month 3, year 24 gives
    // "05-03-2024".
    std::snprintf(clockText, sizeof clockText, "%02d-%02d-20%02d, %02d:%02d:%02d", now.day, now.month, now.year,
                  now.hours, now.minutes, now.seconds);
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE | LOG_FRONT, "Current RTC: %s", clockText);
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE | LOG_FRONT, "Build %s %s", __DATE__, __TIME__);
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE | LOG_FRONT, "QM touch %s", SYS_UI_VERSION);
}

void sys_logCoprocessorEvents(uint32_t events) {
    for (const T_EVENT_ENTRY& e : coprocessorEvents) {
        // One value can carry several events, and each set bit gets its own log line. Bits without
        // a table entry are ignored.
        if (events & e.bit) diag_logmsg(e.moduleAndType, "%s", e.text);
    }
}

void sys_getCoprocessorLog() {
    if (sysTick_elapsed(coprocessorLogStamp) <= COPRO_LOG_INTERVAL_MS) return;
    // Moves on by the interval, not to the present tick, so a late call does not shift the later
    // ones: with the stamp at 0, a call at 260 sets it to 250, not 260. After a long pause,
    // successive calls each catch up one interval. The cast lets the stamp wrap at 16 bits.
    coprocessorLogStamp = static_cast<uint16_t>(coprocessorLogStamp + COPRO_LOG_INTERVAL_MS);
    sys_logCoprocessorEvents(coprocessor_read0(COPRO_REG_EVENTS));
}
