// Board interface on the registers of the Cortex-M4 side.
#include <atomic>

#include "Core/Drv/commDiagDrv.h"
#include "Core/Drv/spiRemote.h"
#include "Core/Hal/board/peripheralRegs.h"
#include "Core/Hal/board/regs.h"
#include "Core/Hal/board/vectors.h"
#include "Core/Hal/hal.h"
#include "Core/Hal/halPeripherals.h"

using namespace regs;

namespace {
std::atomic<uint32_t> halTick{0};
// The buffers are remembered because every arm or restart programs their addresses and sizes into
// the DMA again.
uint8_t* spiIn = nullptr;
const uint8_t* spiOut = nullptr;
uint16_t spiSize = 0;
uint8_t* uartRx = nullptr;
uint16_t uartRxSize = 0;

// Interrupts without an NVIC line here, such as SysTick, yield IRQ_COUNT, which the enable and
// disable functions ignore.
constexpr unsigned nvicLine(T_HAL_IRQ irq) {
    return irq == HAL_IRQ_EXTI0          ? IRQ_EXTI0
           : irq == HAL_IRQ_IPCC_RX1     ? IRQ_IPCC_RX1
           : irq == HAL_IRQ_IPCC_TX1     ? IRQ_IPCC_TX1
           : irq == HAL_IRQ_RCC_WAKEUP   ? IRQ_RCC_WAKEUP
           : irq == HAL_IRQ_DMA2_STREAM3 ? IRQ_DMA2_STREAM3
           : irq == HAL_IRQ_TIM7         ? IRQ_TIM7
                                         : IRQ_COUNT;
}

// Each pin has a two-bit field, so pin 6 sits at bit 12. Mode 0 is input, 1 output, 2 alternate
// function and 3 analog.
void gpioMode(uint32_t port, unsigned pin, uint32_t mode) {
    at(port + GPIO_MODER) = (at(port + GPIO_MODER) & ~(3u << (2 * pin))) | (mode << (2 * pin));
}

void gpioAlternate(uint32_t port, unsigned pin, uint32_t function) {
    // Each register holds eight four-bit fields: pin 5 uses the low register at bit 20. The mode
    // is switched last, so the pin never carries a previously selected function.
    const uint32_t reg = port + (pin < 8 ? GPIO_AFRL : GPIO_AFRH);
    const unsigned shift = 4 * (pin % 8);
    at(reg) = (at(reg) & ~(0xFu << shift)) | (function << shift);
    at(port + GPIO_OSPEEDR) |= 3u << (2 * pin);
    gpioMode(port, pin, 2);
}

// Succeeds only when all bits of the mask are set. The limit counts register reads, not time, so a
// clock that never starts gives false instead of a hang.
bool waitFor(uint32_t reg, uint32_t mask) {
    for (uint32_t i = 0; i < 1000000; ++i) {
        if ((at(reg) & mask) == mask) {
            return true;
        }
    }
    return false;
}

// Derives the frequency from the live clock registers, so the result is right both before and
// after hal_systemClockConfig changes the source.
uint32_t mcuClockHz() {
    uint64_t hz;
    switch (at(RCC_MSSCKSELR) & 3u) {
    case 0:
        hz = HSI_HZ >> (at(RCC_HSICFGR) & 3u);
        break;
    case 1:
        hz = HSE_HZ;
        break;
    case 2:
        hz = CSI_HZ;
        break;
    default: {
        uint64_t ref;
        switch (at(RCC_RCK3SELR) & 3u) {
        case 0:
            ref = HSI_HZ >> (at(RCC_HSICFGR) & 3u);
            break;
        case 1:
            ref = HSE_HZ;
            break;
        default:
            ref = CSI_HZ;
            break;
        }
        const uint32_t cfgr1 = at(RCC_PLL3CFGR1);
        const uint32_t m = ((cfgr1 >> 16) & 0x3Fu) + 1;
        const uint32_t n = (cfgr1 & 0x1FFu) + 1;
        const uint32_t p = (at(RCC_PLL3CFGR2) & 0x7Fu) + 1;
        const uint32_t frac = (at(RCC_PLL3FRACR) >> 3) & 0x1FFFu;
        // With 64 MHz, n = 25, m = 4, p = 2 and no fraction this gives 200 MHz. The fraction
        // counts in 1/8192 of n, and the scaled product needs 64 bits.
        hz = ref * (static_cast<uint64_t>(n) * 8192 + frac) / (static_cast<uint64_t>(m) * p * 8192);
        break;
    }
    }
    return static_cast<uint32_t>(hz >> (at(RCC_MCUDIVR) & 0xFu));
}

void startSysTick() {
    // The counter runs through reload + 1 values per tick: 200 MHz gives a reload of 199999 for 1
    // ms.
    at(SYSTICK_LOAD) = mcuClockHz() / 1000 - 1;
    at(SYSTICK_VAL) = 0;
    at(SYSTICK_CTRL) = 7;  // processor clock, interrupt, enabled
}

// Must run with the SPI disabled, as the configuration registers are locked while it is enabled.
// hal_spiReset calls it again because the reset clears them.
void spiConfigure() {
    at(SPI_CR1) = SPI_CR1_SSI;  // disabled, internal select inactive
    at(SPI_CFG1) = SPI_CFG1_DSIZE_8 | SPI_CFG1_RXDMAEN | SPI_CFG1_TXDMAEN;  // underrun: UDRDR pattern
    at(SPI_CFG2) = SPI_CFG2_SSM;  // slave, mode 0, MSB first, full duplex
    at(SPI_UDRDR) = 0x00;
}

void dmaStreamSetup(unsigned stream, uint32_t request, uint32_t peripheral, uint32_t direction, bool interrupt) {
    at(DMA_S_CR(stream)) = 0;
    // A stream may finish a running access after being disabled, and its registers must not be
    // changed until the enable bit reads 0.
    while ((at(DMA_S_CR(stream)) & DMA_CR_EN) != 0) {
    }
    at(DMAMUX_CCR(DMAMUX_CHANNEL_DMA2(stream))) = request;
    at(DMA_S_PAR(stream)) = peripheral;
    at(DMA_S_FCR(stream)) = DMA_FCR_DMDIS | DMA_FCR_FTH_FULL;
    // The stream is left disabled; the arm and start functions supply the memory address and count
    // before enabling it.
    at(DMA_S_CR(stream)) = direction | DMA_CR_MINC | DMA_CR_PL_HIGH | (interrupt ? DMA_CR_TCIE : 0);
}
}  // namespace

// ---- interrupts ----
uint32_t hal_irqSave() {
    // The previous mask is read before interrupts are disabled, so nested sections work: an inner
    // restore leaves them disabled for the outer one.
    uint32_t primask;
    __asm volatile("mrs %0, primask" : "=r"(primask));
    __asm volatile("cpsid i" ::: "memory");
    return primask;
}

void hal_irqRestore(uint32_t saved) { __asm volatile("msr primask, %0" ::"r"(saved) : "memory"); }

void HAL_NVIC_SetPriority(T_HAL_IRQ irq, uint32_t preemptPriority, uint32_t subPriority) {
    (void)subPriority;
    // Priorities occupy the upper bits of their byte; with four priority bits, priority 5 becomes
    // 0x50.
    const uint8_t value = static_cast<uint8_t>(preemptPriority << (8 - NVIC_PRIO_BITS));
    // SysTick is a system exception, so its priority is the top byte of a system control register
    // rather than an NVIC entry.
    if (irq == HAL_IRQ_SYSTICK) {
        at(SCB_SHPR3) = (at(SCB_SHPR3) & 0x00FFFFFFu) | (static_cast<uint32_t>(value) << 24);
        return;
    }
    const unsigned n = nvicLine(irq);
    *reinterpret_cast<volatile uint8_t*>(NVIC_IPR + n) = value;
}

void HAL_NVIC_EnableIRQ(T_HAL_IRQ irq) {
    const unsigned n = nvicLine(irq);
    if (n < IRQ_COUNT) {
        at(NVIC_ISER + 4 * (n / 32)) = 1u << (n % 32);
    }
}

void HAL_NVIC_DisableIRQ(T_HAL_IRQ irq) {
    const unsigned n = nvicLine(irq);
    if (n < IRQ_COUNT) {
        at(NVIC_ICER + 4 * (n / 32)) = 1u << (n % 32);
        // The barriers make the disable take effect before the following code runs, which
        // spiRemote_cancel relies on when its caller masks the chip select.
        dsb();
        isb();
    }
}

void hal_dataBarrier() { dmb(); }

void hal_taskBoundary() {}

void hal_haltForever() {
    for (;;) {
    }
}

// ---- clocks, tick, boot, reset ----
void HAL_Init() {
    // The upper half is the key without which the register ignores the write.
    at(SCB_AIRCR) = (0x05FAu << 16) | (3u << 8);  // all priority bits pre-empt
    const uint32_t system = 1u << (8 - NVIC_PRIO_BITS);
    at(SCB_SHPR1) = system | (system << 8) | (system << 16);
    at(SCB_SHPR2) = system << 24;
    at(SCB_SHPR3) = (system << 16) | (system << 24);
    // Computed for the clock active at this moment; hal_systemClockConfig has to call it again
    // after switching the source.
    startSysTick();
    HAL_NVIC_SetPriority(HAL_IRQ_RCC_WAKEUP, HAL_PRIO_RCC_WAKEUP, 0);
    HAL_NVIC_EnableIRQ(HAL_IRQ_RCC_WAKEUP);
}

void HAL_IncTick() { halTick.fetch_add(1, std::memory_order_relaxed); }

uint32_t HAL_GetTick() { return halTick.load(std::memory_order_relaxed); }

// Stops at the first clock that does not become ready and returns false with the later steps
// undone, so the order below matters.
bool hal_systemClockConfig() {
    at(RCC_OCENSETR) = 1u;  // HSI on
    if (!waitFor(RCC_OCRDYR, 1u)) {
        return false;
    }
    at(RCC_HSICFGR) = (at(RCC_HSICFGR) & ~(0x7Fu << 8 | 3u)) | (16u << 8);  // divider 1, calibration 16
    at(RCC_RDLSICR) |= 1u;  // LSI on
    if (!waitFor(RCC_RDLSICR, 2u)) {
        return false;
    }
    // PLL3 from HSI: 64 MHz / 4 x 25 / 2 = 200 MHz, integer mode.
    at(RCC_PLL3CR) &= ~1u;
    at(RCC_RCK3SELR) = 0;
    if (!waitFor(RCC_RCK3SELR, READY_BIT)) {
        return false;
    }
    // The fields hold the factor minus one: 3 divides by 4, 24 multiplies by 25, and the 1 in the
    // next register divides by 2.
    at(RCC_PLL3CFGR1) = (1u << 24) | (3u << 16) | 24u;
    at(RCC_PLL3CFGR2) = (1u << 16) | (1u << 8) | 1u;
    at(RCC_PLL3FRACR) = 0;
    at(RCC_PLL3CR) = 1u;
    if (!waitFor(RCC_PLL3CR, 2u)) {
        return false;
    }
    // The outputs are enabled only once the PLL has locked, and the MCU is switched to it after
    // that.
    at(RCC_PLL3CR) |= (1u << 4) | (1u << 5) | (1u << 6);
    at(RCC_ASSCKSELR) = 0;  // AXI from HSI
    at(RCC_AXIDIVR) = 0;
    at(RCC_MSSCKSELR) = 3;  // MCU from PLL3 P
    if (!waitFor(RCC_MSSCKSELR, READY_BIT)) {
        return false;
    }
    at(RCC_MCUDIVR) = 0;
    at(RCC_APB4DIVR) = 0;
    at(RCC_APB5DIVR) = 0;
    // The divider is a power of two: 1 halves the 200 MHz to 100 MHz, while 0 leaves a bus
    // undivided.
    at(RCC_APB1DIVR) = 1;
    at(RCC_APB2DIVR) = 1;
    at(RCC_APB3DIVR) = 1;
    if (!waitFor(RCC_APB1DIVR, READY_BIT)) {
        return false;
    }
    startSysTick();
    return true;
}

uint32_t HAL_RCC_GetPCLK1Freq() {
    uint32_t divider = at(RCC_APB1DIVR) & 7u;
    // Codes above 4 all mean division by 16, the largest APB divider.
    if (divider > 4) {
        divider = 4;
    }
    return mcuClockHz() >> divider;
}

uint8_t hal_bootPins() {
    // The SYSCFG clock has to run before its boot register can be read.
    at(RCC_MC_APB3ENSETR) = APB3_SYSCFG;
    return static_cast<uint8_t>(at(SYSCFG_BOOTR) & 7u);
}

bool hal_resetByWatchdog() { return (at(RCC_MC_RSTSCLRR) & RSTSR_WWDG1) != 0; }

// The flag survives later resets until a 1 is written to it, so it has to be read before this
// call.
void hal_clearWatchdogResetFlag() { at(RCC_MC_RSTSCLRR) = RSTSR_WWDG1; }

// ---- GPIO ----
void hal_powerFailInit() {
    at(RCC_MC_AHB4ENSETR) = AHB4_GPIO(0);
    gpioMode(GPIOA, 3, 0);
}

bool hal_powerFailHigh() { return (at(GPIOA + GPIO_IDR) & (1u << 3)) != 0; }

// ---- watchdog ----
void hal_watchdogStart(uint32_t configuration, uint8_t counter) {
    at(RCC_MC_APB1ENSETR) = APB1_WWDG1;
    at(WWDG_CFR) = configuration;
    // Bit 7 activates the watchdog, which software cannot stop again. Bit 6 of the counter must be
    // set, or the reset follows immediately.
    at(WWDG_CR) = 0x80u | counter;
}

void hal_watchdogReload(uint8_t counter) { at(WWDG_CR) = 0x80u | counter; }

// ---- DMA ----
void dma_init() { at(RCC_MC_AHB2ENSETR) = AHB2_DMA2 | AHB2_DMAMUX; }

// ---- SPI3 slave ----
void hal_spiInit(uint8_t* inBuffer, const uint8_t* outBuffer, uint16_t bufferSize) {
    spiIn = inBuffer;
    spiOut = outBuffer;
    spiSize = bufferSize;
    at(RCC_MC_AHB4ENSETR) = AHB4_GPIO(1) | AHB4_GPIO(4) | AHB4_GPIO(6);
    // The reset pulse is optional; without it the registers keep their earlier contents until they
    // are written below.
    if (hal_peripheralStart().resetPulse) {
        at(RCC_APB1RSTSETR) = APB1_SPI3;
        at(RCC_APB1RSTCLRR) = APB1_SPI3;
    }
    at(RCC_MC_APB1ENSETR) = APB1_SPI3;
    gpioAlternate(GPIOB, 3, 6);  // SCK
    gpioAlternate(GPIOB, 4, 6);  // MISO
    gpioAlternate(GPIOB, 5, 7);  // MOSI
    gpioMode(GPIOG, 0, 0);       // chip select
    // The level is set before the pin becomes an output, so the line does not dip low during
    // start-up.
    at(GPIOE + GPIO_BSRR) = 1u << 6;
    gpioMode(GPIOE, 6, 1);  // transfer pin, high between transfers
    dmaStreamSetup(0, REQ_SPI3_RX, SPI_RXDR, 0, false);
    dmaStreamSetup(1, REQ_SPI3_TX, SPI_TXDR, DMA_CR_DIR_M2P, false);
    spiConfigure();
    // PG0 on EXTI line 0, both edges, for this core.
    at(EXTI_EXTICR1) = (at(EXTI_EXTICR1) & ~0xFFu) | 6u;
    at(EXTI_RTSR1) |= 1u;
    at(EXTI_FTSR1) |= 1u;
    at(EXTI_C2IMR1) |= 1u;
}

// A peripheral reset empties the FIFOs but also clears the configuration, hence the final call.
// The DMA streams are not touched.
void hal_spiReset() {
    at(RCC_APB1RSTSETR) = APB1_SPI3;
    at(RCC_MC_APB1ENCLRR) = APB1_SPI3;
    at(RCC_APB1RSTCLRR) = APB1_SPI3;
    at(RCC_MC_APB1ENSETR) = APB1_SPI3;
    spiConfigure();
}

void hal_spiArm(uint16_t txLength) {
    // Flags left from the previous transfer must be cleared, or the streams may not start again.
    at(DMA_LIFCR) = DMA_FLAGS(0) | DMA_FLAGS(1);
    at(DMA_S_M0AR(0)) = reinterpret_cast<uint32_t>(spiIn);
    // Reception is always armed for the whole buffer, whatever the transmit length, so the
    // remainder tells how many bytes arrived.
    at(DMA_S_NDTR(0)) = spiSize;
    at(DMA_S_M0AR(1)) = reinterpret_cast<uint32_t>(spiOut);
    at(DMA_S_NDTR(1)) = txLength;
    at(SPI_IFCR) = SPI_IFCR_OVRC | SPI_IFCR_UDRC;
    dmb();
    // Both streams run before the SPI is enabled, so the first transmit bytes can be fetched as
    // soon as it asks for them.
    at(DMA_S_CR(0)) |= DMA_CR_EN;
    at(DMA_S_CR(1)) |= DMA_CR_EN;
    at(SPI_CR1) = 0;             // selected
    at(SPI_CR1) = SPI_CR1_SPE;   // enabled
}

uint16_t hal_spiDisarm() {
    // Deselects and disables the SPI in one store, before the streams stop; the remaining receive
    // count is read last.
    at(SPI_CR1) = SPI_CR1_SSI;
    at(DMA_S_CR(0)) &= ~DMA_CR_EN;
    at(DMA_S_CR(1)) &= ~DMA_CR_EN;
    return static_cast<uint16_t>(at(DMA_S_NDTR(0)));
}

// The lower half of this register sets pins and the upper half clears them, so one store changes
// the pin without disturbing its neighbours.
void hal_spiTransferPin(bool high) { at(GPIOE + GPIO_BSRR) = high ? (1u << 6) : (1u << (6 + 16)); }

bool hal_spiChipSelectLow() { return (at(GPIOG + GPIO_IDR) & 1u) == 0; }

// ---- UART8 ----
void hal_uartInit(uint8_t* rxBuffer, uint16_t rxSize) {
    uartRx = rxBuffer;
    uartRxSize = rxSize;
    at(RCC_MC_AHB4ENSETR) = AHB4_GPIO(4);
    if (hal_peripheralStart().resetPulse) {
        at(RCC_APB1RSTSETR) = APB1_UART8;
        at(RCC_APB1RSTCLRR) = APB1_UART8;
    }
    at(RCC_MC_APB1ENSETR) = APB1_UART8;
    gpioAlternate(GPIOE, 0, 8);
    gpioAlternate(GPIOE, 1, 8);
    at(USART_CR1) = 0;
    // Adding half the baud rate rounds to the nearest divider: 100 MHz gives 868.
    at(USART_BRR) = (HAL_RCC_GetPCLK1Freq() + 57600) / 115200;
    at(USART_CR3) = USART_CR3_DMAT | USART_CR3_DMAR;
    at(USART_CR1) = USART_CR1_TE | USART_CR1_RE | USART_CR1_UE;
    dmaStreamSetup(3, REQ_UART8_TX, USART_TDR, DMA_CR_DIR_M2P, true);
    dmaStreamSetup(2, REQ_UART8_RX, USART_RDR, 0, false);
    hal_uartRxRestart();
    HAL_NVIC_SetPriority(HAL_IRQ_DMA2_STREAM3, HAL_PRIO_DMA, 0);
    HAL_NVIC_EnableIRQ(HAL_IRQ_DMA2_STREAM3);
}

// The DMA reads the caller's bytes in place, so they must stay unchanged until the
// transmit-complete interrupt.
void hal_uartStartTx(const uint8_t* data, uint16_t length) {
    at(DMA_S_CR(3)) &= ~DMA_CR_EN;
    while ((at(DMA_S_CR(3)) & DMA_CR_EN) != 0) {
    }
    at(DMA_LIFCR) = DMA_FLAGS(3);
    at(USART_ICR) = USART_ICR_TCCF;
    at(DMA_S_M0AR(3)) = reinterpret_cast<uint32_t>(data);
    at(DMA_S_NDTR(3)) = length;
    dmb();
    at(DMA_S_CR(3)) |= DMA_CR_EN;
}

uint16_t hal_uartRxRemaining() { return static_cast<uint16_t>(at(DMA_S_NDTR(2))); }

// Starts reception at the beginning of the buffer again, so hal_uartRxRemaining returns the full
// size until a byte arrives.
void hal_uartRxRestart() {
    at(DMA_S_CR(2)) &= ~DMA_CR_EN;
    while ((at(DMA_S_CR(2)) & DMA_CR_EN) != 0) {
    }
    at(DMA_LIFCR) = DMA_FLAGS(2);
    // An overrun (bytes after a full buffer) stops reception until cleared.
    at(USART_ICR) = pregs::USART_ICR_ORECF;
    // Drops a byte still waiting in the receiver, which would otherwise become the first byte of
    // the new reception.
    at(pregs::USART_RQR) = pregs::USART_RQR_RXFRQ;
    at(DMA_S_M0AR(2)) = reinterpret_cast<uint32_t>(uartRx);
    at(DMA_S_NDTR(2)) = uartRxSize;
    dmb();
    at(DMA_S_CR(2)) |= DMA_CR_EN;
}

// ---- vector shims ----
extern "C" void EXTI0_IRQHandler() {
    // Pending bits of both edges are cleared before the pin is read, so a later edge raises the
    // interrupt again. The pin level, not the edge flag, selects the action.
    at(EXTI_RPR1) = 1u;
    at(EXTI_FPR1) = 1u;
    spiRemote_onChipSelect(hal_spiChipSelectLow());
}

extern "C" void DMA2_Stream3_IRQHandler() {
    if ((at(DMA_LISR) & DMA_TCIF(3)) != 0) {
        at(DMA_LIFCR) = DMA_FLAGS(3);
        commDiagDrv_onTransmitComplete();
    } else {
        // The flags are cleared here too, without reporting completion, so that they cannot linger
        // into the next transfer.
        at(DMA_LIFCR) = DMA_FLAGS(3);
    }
}

extern "C" void HAL_RCC_WAKEUP_IRQHandler() {
    // Wake-up flags of the MCU side: clear them all.
    at(RCC_MC_CIFR) = at(RCC_MC_CIFR);
}
