// copro-start, placeholder: keeps the controller link alive with the
// shared link, diagnostic UART and watchdog modules until the boot
// firmware proper replaces this loop.
#include "Core/Drv/commRemoteDrv.h"
#include "Core/Hal/hal.h"
#include "Core/Src/commDiag.h"
#include "Core/Src/commRemote.h"
#include "Core/Src/diagLog.h"
#include "Core/Src/sysInfo.h"
#include "Core/Src/sysTick.h"
#include "Core/Src/watchdog.h"

int main() {
    sysTick_enablePowerFail(false);
    HAL_Init();
    if (sysInfo_engineeringBoot()) {
        hal_systemClockConfig();
    }
    dma_init();
    commDiag_init();
    commRemote_initWith(T_COMM_REMOTE_PROFILE{75, false, false});
    commRemoteDrv_setEventSink(nullptr);
    diag_logmsg(LOG_OPENAMP | LOG_NOTICE, "Engineering boot mode");
    if (hal_resetByWatchdog()) {
        diag_logmsg(LOG_SYSTEM | LOG_WARNING, "Reset by wwdg");
    }
    hal_clearWatchdogResetFlag();
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "APB1 clock: %d Hz", static_cast<int>(HAL_RCC_GetPCLK1Freq()));
    watchdog_init();
    for (;;) {
        commDiag_task();
        commRemote_task();
        watchdog_refresh();
    }
}
