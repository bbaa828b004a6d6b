// copro-start: keeps the controller link alive over SPI before the main
// firmware runs, and shows with the LEDs that the machine is starting. It
// shares the link, diagnostic UART, LED and watchdog modules of copro-run;
// what differs is in the records below.
#include "Core/Src/startMain.h"

#include "Core/Drv/commRemoteDrv.h"
#include "Core/Hal/hal.h"
#include "Core/Hal/halPeripherals.h"
#include "Core/Src/commDiag.h"
#include "Core/Src/commRemote.h"
#include "Core/Src/diagLog.h"
#include "Core/Src/errorHandler.h"
#include "Core/Src/resMgr.h"
#include "Core/Src/sysTick.h"
#include "Core/Src/userInterface.h"
#include "Core/Src/watchdog.h"

namespace {
// The link: 75 s polling time-out that only logs, only the bootloader's
// alive answer ends the handshake, no event bits.
struct T_LINK_POLICY {
    T_COMM_REMOTE_PROFILE profile;
    bool eventBits;
};
const T_LINK_POLICY LINK_POLICY = {{75, false, false}, false};

// SPI3, UART8 and TIM12 are only clocked, without a reset pulse.
const T_PERIPHERAL_START PERIPHERAL_START = {false};

constexpr uint8_t BOOT_ENGINEERING = 4;
}  // namespace

void startMain_init() {
    hal_setPeripheralStart(PERIPHERAL_START);
    sysTick_enablePowerFail(false);
    HAL_Init();
    if (hal_bootPins() == BOOT_ENGINEERING && !hal_systemClockConfig()) {
        Error_Handler();
    }
    MX_RESMGR_UTILITY_Init();
    dma_init();
    commDiag_init();
    commRemote_initWith(LINK_POLICY.profile);
    if (!LINK_POLICY.eventBits) {
        commRemoteDrv_setEventSink(nullptr);
    }
    userInterface_init();
    // The boot mode line reads the same in either boot mode.
    diag_logmsg(LOG_OPENAMP | LOG_NOTICE, "Engineering boot mode");
    if (hal_resetByWatchdog()) {
        diag_logmsg(LOG_SYSTEM | LOG_WARNING, "Reset by wwdg");
    }
    hal_clearWatchdogResetFlag();
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "APB1 clock: %d Hz", static_cast<int>(HAL_RCC_GetPCLK1Freq()));
    watchdog_init();
}

void startMain_loopPass() {
    commDiag_task();
    hal_taskBoundary();
    commRemote_task();
    hal_taskBoundary();
    userInterface_task();
    hal_taskBoundary();
    watchdog_refresh();
}
