/*
 * Backs the firmware's board calls with the plain variables of one global, fakeHal. A test resets
 * it, sets inputs such as boot pins or the power-fail level, runs the firmware code and then reads
 * the counters and pointers that code left behind. Calls without a useful effect on the host do
 * nothing or return a fixed value. UART output is held as one pending transfer, which moves on
 * only when the test drains it.
 */
#include "fakeHal.h"

#include <cstring>

#include "Core/Drv/commDiagDrv.h"
#include "Core/Hal/hal.h"

T_FAKE_HAL fakeHal;

void fakeHal_reset() {
    memset(&fakeHal, 0, sizeof(fakeHal));
    // This must stay in step with the clock text that the watchdog case looks for in the log.
    fakeHal.apb1Hz = 104500000;
    // The count runs down as bytes arrive, so the full size means that nothing was received yet.
    fakeHal.uartRxRemaining = COMMDIAG_RX_SIZE;
}

unsigned fakeHal_drainUart(char* out, unsigned size) {
    unsigned count = 0;
    while (fakeHal.uartLength != 0) {
        const uint8_t* data = fakeHal.uartData;
        const uint16_t length = fakeHal.uartLength;
        // Cleared before the completion call, because that call may start the next transfer
        // through hal_uartStartTx; clearing afterwards would lose it and end the loop early.
        fakeHal.uartLength = 0;
        // Bytes beyond `size` are dropped, but their transfers still complete, so the ring empties
        // even when `out` is full.
        for (uint16_t i = 0; i < length && count < size; ++i) {
            out[count++] = static_cast<char>(data[i]);
        }
        commDiagDrv_onTransmitComplete();
    }
    return count;
}

uint32_t hal_irqSave() { return 0; }
void hal_irqRestore(uint32_t saved) { (void)saved; }
void HAL_NVIC_SetPriority(T_HAL_IRQ irq, uint32_t preemptPriority, uint32_t subPriority) {
    (void)irq;
    (void)preemptPriority;
    (void)subPriority;
}
void HAL_NVIC_EnableIRQ(T_HAL_IRQ irq) {
    if (irq == HAL_IRQ_EXTI0) {
        fakeHal.exti0Enabled = true;
    }
}
void HAL_NVIC_DisableIRQ(T_HAL_IRQ irq) {
    if (irq == HAL_IRQ_EXTI0) {
        fakeHal.exti0Enabled = false;
    }
}
void hal_dataBarrier() {}
void hal_taskBoundary() {}
void hal_haltForever() {
    for (;;) {
    }
}
void HAL_Init() {}
void HAL_IncTick() {}
uint32_t HAL_GetTick() { return 0; }
bool hal_systemClockConfig() { return true; }
uint32_t HAL_RCC_GetPCLK1Freq() { return fakeHal.apb1Hz; }
uint8_t hal_bootPins() { return fakeHal.bootPins; }
bool hal_resetByWatchdog() { return fakeHal.watchdogFlag; }
void hal_clearWatchdogResetFlag() { fakeHal.watchdogFlag = false; }
void hal_powerFailInit() {}
bool hal_powerFailHigh() { return fakeHal.powerFail; }
void hal_watchdogStart(uint32_t configuration, uint8_t counter) {
    (void)configuration;
    (void)counter;
}
void hal_watchdogReload(uint8_t counter) {
    (void)counter;
    ++fakeHal.watchdogReloads;
}
void dma_init() {}
void hal_spiInit(uint8_t* inBuffer, const uint8_t* outBuffer, uint16_t bufferSize) {
    (void)bufferSize;
    fakeHal.spiIn = inBuffer;
    fakeHal.spiOut = outBuffer;
}
void hal_spiReset() { ++fakeHal.spiResets; }
void hal_spiArm(uint16_t txLength) {
    fakeHal.spiArmedLength = txLength;
    ++fakeHal.spiArms;
}
uint16_t hal_spiDisarm() { return fakeHal.spiRemaining; }
void hal_spiTransferPin(bool high) { (void)high; }
bool hal_spiChipSelectLow() { return false; }
void hal_uartInit(uint8_t* rxBuffer, uint16_t rxSize) {
    fakeHal.uartRx = rxBuffer;
    fakeHal.uartRxRemaining = rxSize;
}
// Keeps the pointer and not the bytes, so the sender must leave them untouched until the drain has
// copied them.
void hal_uartStartTx(const uint8_t* data, uint16_t length) {
    fakeHal.uartData = data;
    fakeHal.uartLength = length;
}
uint16_t hal_uartRxRemaining() { return fakeHal.uartRxRemaining; }
void hal_uartRxRestart() {
    fakeHal.uartRxRemaining = COMMDIAG_RX_SIZE;
    ++fakeHal.uartRxRestarts;
}
