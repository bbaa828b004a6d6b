#pragma once
// The board interface of the coprocessor firmwares: the only place that
// knows whether the code drives the registers of the board or the
// simulated world. Two implementations exist, chosen at link time:
// Core/Hal/board (registers) and Core/Hal/sim (the host world).
//
// Everything here is small and does only what the firmwares need. The
// logic above never reads a register itself.
#include <cstdint>

// Interrupt lines the firmwares use. The board maps them to NVIC positions.
enum T_HAL_IRQ : uint8_t {
    HAL_IRQ_SYSTICK = 0,   // system tick (an exception on the board)
    HAL_IRQ_EXTI0,         // SPI3 chip select (PG0)
    HAL_IRQ_IPCC_RX1,      // inter-processor mailbox, receive
    HAL_IRQ_IPCC_TX1,      // inter-processor mailbox, transmit
    HAL_IRQ_RCC_WAKEUP,    // RCC wake-up
    HAL_IRQ_DMA2_STREAM3,  // diagnostic UART transmit complete
    HAL_IRQ_TIM7,          // audio sample timer
    HAL_IRQ_COUNT
};

// Priorities (lower is more urgent).
enum : uint8_t {
    HAL_PRIO_EXTI0 = 0,
    HAL_PRIO_RCC_WAKEUP = 0,
    HAL_PRIO_SYSTEM = 1,  // SysTick and the other system exceptions
    HAL_PRIO_IPCC = 1,
    HAL_PRIO_DMA = 2,
    HAL_PRIO_TIM7 = 3,
};

// ---- interrupts --------------------------------------------------------
// PRIMASK: save-and-disable, restore. Releasing is a preemption point.
uint32_t hal_irqSave();
void hal_irqRestore(uint32_t saved);

// A short PRIMASK section for the lifetime of the object.
class T_IRQ_GUARD {
public:
    T_IRQ_GUARD() : saved_(hal_irqSave()) {}
    ~T_IRQ_GUARD() { hal_irqRestore(saved_); }
    T_IRQ_GUARD(const T_IRQ_GUARD&) = delete;
    T_IRQ_GUARD& operator=(const T_IRQ_GUARD&) = delete;

private:
    uint32_t saved_;
};

void HAL_NVIC_SetPriority(T_HAL_IRQ irq, uint32_t preemptPriority, uint32_t subPriority);
void HAL_NVIC_EnableIRQ(T_HAL_IRQ irq);
void HAL_NVIC_DisableIRQ(T_HAL_IRQ irq);

// Compiler and memory barrier (DMB on the board) before handing memory to DMA.
void hal_dataBarrier();

// Boundary between two tasks of the super-loop (a preemption point in the
// world; nothing on the board).
void hal_taskBoundary();

// Waits for ever (fault and error handlers); the watchdog ends it.
[[noreturn]] void hal_haltForever();

// ---- clocks, tick, boot and reset -----------------------------------------
// 1 ms system tick from the clocks found in RCC, system exceptions at
// priority 1, RCC wake-up interrupt at priority 0.
void HAL_Init();
void HAL_IncTick();
uint32_t HAL_GetTick();
// Engineering boot: HSI, PLL3 200 MHz for the MCU, APB1..3 divided by 2.
// false when a clock did not come up.
bool hal_systemClockConfig();
uint32_t HAL_RCC_GetPCLK1Freq();
// Boot-pin field of the boot register (bits 0..2).
uint8_t hal_bootPins();
// The MCU reset status shows a window-watchdog reset.
bool hal_resetByWatchdog();
void hal_clearWatchdogResetFlag();

// ---- GPIO ---------------------------------------------------------------
// PA3 (power-fail signal) as an input, GPIOA clocked.
void hal_powerFailInit();
bool hal_powerFailHigh();

// ---- window watchdog ----------------------------------------------------
void hal_watchdogStart(uint32_t configuration, uint8_t counter);
void hal_watchdogReload(uint8_t counter);

// ---- DMA ----------------------------------------------------------------
// DMA2 and DMAMUX clocks.
void dma_init();

// ---- SPI3 slave with DMA2 streams 0 (receive) and 1 (transmit) -----------
// Pins, SPI3 (slave, software slave management, internal select inactive,
// DMA requests), both streams, PG0 on EXTI line 0 (both edges), PE6 high.
void hal_spiInit(uint8_t* inBuffer, const uint8_t* outBuffer, uint16_t bufferSize);
// Resets SPI3 through RCC and restores its configuration (flushes the
// transmit FIFO).
void hal_spiReset();
// Arms reception for the whole buffer and transmission of txLength bytes,
// clears overrun and underrun, selects the slave and enables SPI3.
void hal_spiArm(uint16_t txLength);
// Deselects, disables SPI3 and both streams; returns the receive stream's
// remaining count.
uint16_t hal_spiDisarm();
// PE6: low during a transfer, high between transfers.
void hal_spiTransferPin(bool high);
// Chip select level (PG0): true when low (a transfer runs).
bool hal_spiChipSelectLow();

// ---- UART8 (diagnostic) with DMA2 streams 3 (transmit) and 2 (receive) ---
void hal_uartInit(uint8_t* rxBuffer, uint16_t rxSize);
// Starts one transmit DMA of `length` bytes from `data` (barrier first).
// The completion interrupt (HAL_IRQ_DMA2_STREAM3) calls
// commDiagDrv_onTransmitComplete.
void hal_uartStartTx(const uint8_t* data, uint16_t length);
uint16_t hal_uartRxRemaining();
void hal_uartRxRestart();
