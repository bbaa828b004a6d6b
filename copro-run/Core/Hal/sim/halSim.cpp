// Board interface on the simulated world: every call is a preemption point
// that costs modelled time.
#include <atomic>

#include "Core/Drv/commDiagDrv.h"
#include "Core/Drv/spiRemote.h"
#include "Core/Hal/hal.h"
#include "Core/Hal/halPeripherals.h"
#include "Core/Src/sysTick.h"
#include "world/peripherals.h"
#include "world/world.h"

// line() casts between the two enums, so their values must agree; the count and two of the lines
// are compared here.
static_assert(static_cast<int>(HAL_IRQ_COUNT) == static_cast<int>(simw::SIM_IRQ_COUNT), "interrupt lines differ");
static_assert(static_cast<int>(HAL_IRQ_EXTI0) == static_cast<int>(simw::SIM_IRQ_EXTI0), "interrupt lines differ");
static_assert(static_cast<int>(HAL_IRQ_DMA2_STREAM3) == static_cast<int>(simw::SIM_IRQ_DMA2_STREAM3),
              "interrupt lines differ");

namespace {
simw::World& w() { return simw::world(); }
void call() { w().preempt(w().config().costs.halCall); }
simw::T_SIM_IRQ line(T_HAL_IRQ irq) { return static_cast<simw::T_SIM_IRQ>(irq); }

std::atomic<uint32_t> halTick{0};

// Thin vector shims: they acknowledge the source and run the shared body.
void exti0Vector() {
    call();  // reading and clearing the pending flags
    // Sampled after the preemption point, so the body gets the level of the select line now, which
    // need not be the one that raised the interrupt.
    spiRemote_onChipSelect(w().chipSelectLow());
}
void sysTickVector() { SysTick_Handler(); }
void dma2Stream3Vector() {
    call();  // clearing the transfer-complete flag
    commDiagDrv_onTransmitComplete();
}
void rccWakeupVector() { call(); }
}  // namespace

// The mask is set before the preemption point, so the point already belongs to the protected
// section. Returning the old mask lets sections nest: an inner one saves 1 and restores 1, and
// interrupts open again only when the outer one restores its 0.
uint32_t hal_irqSave() {
    const uint32_t saved = w().nvic().primask();
    w().nvic().setPrimask(1);
    w().preempt(w().config().costs.halCall);
    return saved;
}

void hal_irqRestore(uint32_t saved) {
    w().nvic().setPrimask(saved);
    // Comes after the mask is restored, so an interrupt held back by the section can run at this
    // point.
    call();
}

void HAL_NVIC_SetPriority(T_HAL_IRQ irq, uint32_t preemptPriority, uint32_t subPriority) {
    (void)subPriority;
    w().nvic().setPriority(line(irq), static_cast<uint8_t>(preemptPriority));
    call();
}

void HAL_NVIC_EnableIRQ(T_HAL_IRQ irq) {
    w().nvic().enable(line(irq), true);
    call();
}

void HAL_NVIC_DisableIRQ(T_HAL_IRQ irq) {
    w().nvic().enable(line(irq), false);
    call();
}

void hal_dataBarrier() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    call();
}

void hal_taskBoundary() { w().taskBoundary(); }

void hal_haltForever() { w().halt(); }

// Vectors are set before a line is enabled or SysTick starts, so no interrupt finds its entry
// empty. EXTI0 and the DMA stream get only their vector here; priority and enabling are left to
// later calls, for the DMA stream in hal_uartInit.
void HAL_Init() {
    simw::InterruptController& nvic = w().nvic();
    nvic.setVector(simw::SIM_IRQ_SYSTICK, sysTickVector);
    nvic.setVector(simw::SIM_IRQ_EXTI0, exti0Vector);
    nvic.setVector(simw::SIM_IRQ_DMA2_STREAM3, dma2Stream3Vector);
    nvic.setVector(simw::SIM_IRQ_RCC_WAKEUP, rccWakeupVector);
    nvic.setPriority(simw::SIM_IRQ_SYSTICK, HAL_PRIO_SYSTEM);
    nvic.setPriority(simw::SIM_IRQ_RCC_WAKEUP, HAL_PRIO_RCC_WAKEUP);
    nvic.enable(simw::SIM_IRQ_RCC_WAKEUP, true);
    // SysTick counts from the reload value down to 0, hence the minus 1: at 200 MHz, 199999 gives
    // 200000 cycles, which is 1 ms.
    w().startSysTick(w().mcuHz() / 1000 - 1);
    call();
}

void HAL_IncTick() { halTick.fetch_add(1, std::memory_order_relaxed); }

uint32_t HAL_GetTick() { return halTick.load(std::memory_order_relaxed); }

bool hal_systemClockConfig() {
    w().preempt(20 * simw::US);  // the PLL locks
    w().setClocks(200000000, 100000000);
    // The reload value depends on the clock, so the tick must be restarted after setClocks to stay
    // at 1 ms.
    w().startSysTick(w().mcuHz() / 1000 - 1);
    return true;
}

uint32_t HAL_RCC_GetPCLK1Freq() {
    call();
    return w().apb1Hz();
}

uint8_t hal_bootPins() {
    call();
    return w().bootPins();
}

bool hal_resetByWatchdog() {
    call();
    return w().watchdogResetFlag();
}

void hal_clearWatchdogResetFlag() {
    w().clearWatchdogResetFlag();
    call();
}

void hal_powerFailInit() { call(); }

bool hal_powerFailHigh() {
    call();
    return w().powerFail();
}

void hal_watchdogStart(uint32_t configuration, uint8_t counter) {
    w().watchdogStart(configuration, counter);
    call();
}

void hal_watchdogReload(uint8_t counter) {
    w().watchdogReload(counter);
    call();
}

void dma_init() { call(); }

void hal_spiInit(uint8_t* inBuffer, const uint8_t* outBuffer, uint16_t bufferSize) {
    if (hal_peripheralStart().resetPulse) {
        simw::peripherals().noteResetPulse("SPI3");
    }
    w().spi().configure(inBuffer, outBuffer, bufferSize);
    w().spi().underrunByte = 0x00;
    w().setTransferPin(true);
    // Started last, when buffers, underrun byte and transfer pin are already in place.
    w().master().start();
    call();
}

void hal_spiReset() {
    w().spi().rccReset();
    w().spi().restoreConfiguration();
    w().spi().underrunByte = 0x00;
    w().preempt(w().config().costs.spiReset);
}

void hal_spiArm(uint16_t txLength) {
    // The time is spent before arming, so the transfer is ready only at the end of the call;
    // hal_spiDisarm does the reverse and takes its remaining count before others can run.
    w().preempt(w().config().costs.spiArm);
    w().spi().arm(txLength);
}

uint16_t hal_spiDisarm() {
    const uint16_t remaining = w().spi().disarm();
    w().preempt(w().config().costs.spiDisarm);
    return remaining;
}

void hal_spiTransferPin(bool high) {
    w().setTransferPin(high);
    call();
}

bool hal_spiChipSelectLow() {
    call();
    return w().chipSelectLow();
}

void hal_uartInit(uint8_t* rxBuffer, uint16_t rxSize) {
    if (hal_peripheralStart().resetPulse) {
        simw::peripherals().noteResetPulse("UART8");
    }
    simw::peripherals().uartRx().configure(rxBuffer, rxSize);
    w().nvic().setPriority(simw::SIM_IRQ_DMA2_STREAM3, HAL_PRIO_DMA);
    w().nvic().enable(simw::SIM_IRQ_DMA2_STREAM3, true);
    call();
}

void hal_uartStartTx(const uint8_t* data, uint16_t length) {
    // Orders the writes to the bytes of data before the start of the transfer that reads them.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    w().uartStartTx(data, length);
    call();
}

uint16_t hal_uartRxRemaining() {
    call();
    return simw::peripherals().uartRx().remaining();
}

void hal_uartRxRestart() {
    simw::peripherals().uartRx().restart();
    call();
}
