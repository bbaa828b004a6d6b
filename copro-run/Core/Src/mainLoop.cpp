/*
 * Brings the firmware up once, then runs its tasks in a fixed order, one pass at a time. The boot
 * mode decides whether the link to Linux or the clock set-up comes first, and a failure of either
 * ends in Error_Handler().
 */
#include "Core/Src/mainLoop.h"

#include "Core/Drv/audio.h"
#include "Core/Drv/cupSensors.h"
#include "Core/Drv/dispenseLed.h"
#include "Core/Drv/led.h"
#include "Core/Hal/hal.h"
#include "Core/Src/commDiag.h"
#include "Core/Src/commRemote.h"
#include "Core/Src/commVirtual.h"
#include "Core/Src/errorHandler.h"
#include "Core/Src/nvStorage.h"
#include "Core/Src/sysInfo.h"
#include "Core/Src/sysTick.h"
#include "Core/Src/watchdog.h"
#include "OPENAMP/openamp.h"

namespace {
constexpr uint16_t POWER_GONE_MS = 4;
constexpr uint16_t CUP_POLL_MS = 80;
constexpr uint8_t CUP_STABILITY = 6;
}  // namespace

void main_init() {
    hal_powerFailInit();
    HAL_Init();
    if (!sysInfo_engineeringBoot()) {
        MX_IPCC_Init();
        if (MX_OPENAMP_Init(RPMSG_REMOTE) != 0) {
            Error_Handler();
        }
    } else if (!hal_systemClockConfig()) {
        Error_Handler();
    }
    dma_init();
    commDiag_init();
    commRemote_init();
    nv_init();
    commVirtual_init();
    led_initPins();
    led_initBacklight();
    cupSensors_init(CUP_POLL_MS, CUP_STABILITY);
    audio_init();
    sysInfo_init();
    // Until this call the limit is 0, so the tick cannot start the power-down routine, which uses
    // the LED driver set up above.
    sysTick_setPowerGoneMilliseconds(POWER_GONE_MS);
    // Started last: the wait for Linux in MX_OPENAMP_Init() has no time limit and would outlast
    // the watchdog.
    watchdog_init();
}

void main_loopPass() {
    led_backlightTask();
    hal_taskBoundary();
    commDiag_task();
    hal_taskBoundary();
    commRemote_task();
    hal_taskBoundary();
    cupSensors_task();
    hal_taskBoundary();
    nv_storageTask();
    hal_taskBoundary();
    led_task();
    hal_taskBoundary();
    dispense_updateLeds();
    hal_taskBoundary();
    commVirtual_task();
    hal_taskBoundary();
    watchdog_refresh();
}
