/*
 * Gives the Cortex-M4 code its register map: constants and small address functions, one accessor
 * that turns an address into a hardware access, and the barrier instructions. Entries named after
 * a peripheral are mostly complete addresses, but the GPIO_ register entries are offsets from a
 * port base. The unnumbered SPI_ and USART_ names are bound to SPI3 and UART8, so another instance
 * needs its own set. DMA stream registers are computed from the stream number, and a stream
 * receives requests only once its DMAMUX channel is routed as well.
 */
#pragma once
// Register addresses and bits of the STM32MP15 Cortex-M4 side that the
// firmwares use, from the public reference manual. Only what is needed.
#include <cstdint>

namespace regs {

// Volatile makes each read and write really happen, in program order with other volatile accesses.
// An update such as |= is still a separate read and write, so an interrupt changing the same
// register in between loses its change.
inline volatile uint32_t& at(uint32_t address) { return *reinterpret_cast<volatile uint32_t*>(address); }

// ---- core peripherals ----
constexpr uint32_t SCB_CPACR = 0xE000ED88;
// Writes are ignored unless the upper half carries the key 0x05FA.
constexpr uint32_t SCB_AIRCR = 0xE000ED0C;
constexpr uint32_t SCB_SHPR1 = 0xE000ED18;
constexpr uint32_t SCB_SHPR2 = 0xE000ED1C;
// One priority byte per exception; SysTick owns the top byte, bits 31..24.
constexpr uint32_t SCB_SHPR3 = 0xE000ED20;
constexpr uint32_t SYSTICK_CTRL = 0xE000E010;
constexpr uint32_t SYSTICK_LOAD = 0xE000E014;
constexpr uint32_t SYSTICK_VAL = 0xE000E018;
// One bit per interrupt, 32 to a word: position 103 is bit 7 of the word at offset 0x0C. Zero bits
// do nothing, so disabling goes through NVIC_ICER.
constexpr uint32_t NVIC_ISER = 0xE000E100;
constexpr uint32_t NVIC_ICER = 0xE000E180;
constexpr uint32_t NVIC_IPR = 0xE000E400;
// Only the upper four bits of each priority byte count, so priority 1 is stored as 0x10.
constexpr unsigned NVIC_PRIO_BITS = 4;

// ---- NVIC positions ----
constexpr unsigned IRQ_EXTI0 = 6;
constexpr unsigned IRQ_SPI3 = 51;
constexpr unsigned IRQ_TIM7 = 55;
constexpr unsigned IRQ_DMA2_STREAM3 = 59;
constexpr unsigned IRQ_IPCC_RX1 = 103;
constexpr unsigned IRQ_IPCC_TX1 = 104;
constexpr unsigned IRQ_RCC_WAKEUP = 145;
// startup.cpp repeats this size and the positions as plain numbers for its vector table; change
// both together.
constexpr unsigned IRQ_COUNT = 150;

// ---- RCC ----
constexpr uint32_t RCC = 0x50000000;
constexpr uint32_t RCC_OCENSETR = RCC + 0x00C;
constexpr uint32_t RCC_HSICFGR = RCC + 0x018;
constexpr uint32_t RCC_ASSCKSELR = RCC + 0x024;
constexpr uint32_t RCC_AXIDIVR = RCC + 0x030;
constexpr uint32_t RCC_APB4DIVR = RCC + 0x03C;
constexpr uint32_t RCC_APB5DIVR = RCC + 0x040;
constexpr uint32_t RCC_MSSCKSELR = RCC + 0x048;
constexpr uint32_t RCC_RDLSICR = RCC + 0x144;
constexpr uint32_t RCC_OCRDYR = RCC + 0x808;
constexpr uint32_t RCC_RCK3SELR = RCC + 0x820;
constexpr uint32_t RCC_MCUDIVR = RCC + 0x830;
constexpr uint32_t RCC_APB1DIVR = RCC + 0x834;
constexpr uint32_t RCC_APB2DIVR = RCC + 0x838;
constexpr uint32_t RCC_APB3DIVR = RCC + 0x83C;
constexpr uint32_t RCC_MC_RSTSCLRR = RCC + 0x844;
constexpr uint32_t RCC_PLL3CR = RCC + 0x880;
constexpr uint32_t RCC_PLL3CFGR1 = RCC + 0x884;
constexpr uint32_t RCC_PLL3CFGR2 = RCC + 0x888;
constexpr uint32_t RCC_PLL3FRACR = RCC + 0x88C;
constexpr uint32_t RCC_APB1RSTSETR = RCC + 0x980;
constexpr uint32_t RCC_APB1RSTCLRR = RCC + 0x984;
// Set and clear registers act only on the bits written as 1, so no read-modify-write is needed.
// The MC_ ones hold the M4's own clock requests, apart from those of the Cortex-A7.
constexpr uint32_t RCC_MC_APB1ENSETR = RCC + 0xA80;
constexpr uint32_t RCC_MC_APB1ENCLRR = RCC + 0xA84;
constexpr uint32_t RCC_MC_APB3ENSETR = RCC + 0xA90;
constexpr uint32_t RCC_MC_AHB2ENSETR = RCC + 0xA98;
constexpr uint32_t RCC_MC_AHB3ENSETR = RCC + 0xAA0;
constexpr uint32_t RCC_MC_AHB4ENSETR = RCC + 0xAA8;
constexpr uint32_t RCC_MC_CIFR = RCC + 0x918;  // MCU interrupt flags (wake-up)

constexpr uint32_t APB1_SPI3 = 1u << 12;
constexpr uint32_t APB1_UART8 = 1u << 19;
constexpr uint32_t APB1_WWDG1 = 1u << 28;
constexpr uint32_t APB3_SYSCFG = 1u << 0;
constexpr uint32_t AHB2_DMA2 = 1u << 1;
constexpr uint32_t AHB2_DMAMUX = 1u << 2;
constexpr uint32_t AHB3_IPCC = 1u << 12;
constexpr uint32_t RSTSR_WWDG1 = 1u << 10;
// After changing a clock source or divider, wait for this bit before relying on the new clock.
constexpr uint32_t READY_BIT = 1u << 31;  // *SRCRDY / *DIVRDY
constexpr uint32_t HSI_HZ = 64000000;
constexpr uint32_t HSE_HZ = 24000000;
constexpr uint32_t CSI_HZ = 4000000;

// ---- SYSCFG ----
constexpr uint32_t SYSCFG_BOOTR = 0x50020000;

// ---- GPIO ----
constexpr uint32_t GPIOA = 0x50002000;
constexpr uint32_t GPIOB = 0x50003000;
constexpr uint32_t GPIOE = 0x50006000;
constexpr uint32_t GPIOG = 0x50008000;
// Two bits per pin: pin 15 uses bits 31..30.
constexpr uint32_t GPIO_MODER = 0x00;
constexpr uint32_t GPIO_OSPEEDR = 0x08;
constexpr uint32_t GPIO_PUPDR = 0x0C;
constexpr uint32_t GPIO_IDR = 0x10;
// The low half sets pins and the high half clears them: for pin 6, 1 << 6 drives high and 1 << 22
// drives low. A single store leaves the other pins alone, even with interrupts active.
constexpr uint32_t GPIO_BSRR = 0x18;
constexpr uint32_t GPIO_AFRL = 0x20;
constexpr uint32_t GPIO_AFRH = 0x24;
constexpr uint32_t AHB4_GPIO(unsigned port) { return 1u << port; }  // A = 0

// ---- EXTI ----
constexpr uint32_t EXTI = 0x5000D000;
constexpr uint32_t EXTI_RTSR1 = EXTI + 0x00;
constexpr uint32_t EXTI_FTSR1 = EXTI + 0x04;
constexpr uint32_t EXTI_RPR1 = EXTI + 0x0C;
// Rising and falling edges have separate pending registers, so a line using both edges needs both
// cleared.
constexpr uint32_t EXTI_FPR1 = EXTI + 0x10;
constexpr uint32_t EXTI_EXTICR1 = EXTI + 0x60;
constexpr uint32_t EXTI_C2IMR1 = EXTI + 0xC0;

// ---- WWDG1 ----
constexpr uint32_t WWDG1 = 0x4000A000;
// Once the enable bit in this register is set, only a reset stops the watchdog.
constexpr uint32_t WWDG_CR = WWDG1 + 0x00;
constexpr uint32_t WWDG_CFR = WWDG1 + 0x04;

// ---- SPI3 ----
constexpr uint32_t SPI3 = 0x4000C000;
constexpr uint32_t SPI_CR1 = SPI3 + 0x00;
constexpr uint32_t SPI_CFG1 = SPI3 + 0x08;
constexpr uint32_t SPI_CFG2 = SPI3 + 0x0C;
constexpr uint32_t SPI_IFCR = SPI3 + 0x18;
constexpr uint32_t SPI_TXDR = SPI3 + 0x20;
constexpr uint32_t SPI_RXDR = SPI3 + 0x30;
constexpr uint32_t SPI_UDRDR = SPI3 + 0x4C;
constexpr uint32_t SPI_CR1_SPE = 1u << 0;
// For a slave under software management, 0 means selected and 1 deselected.
constexpr uint32_t SPI_CR1_SSI = 1u << 12;
constexpr uint32_t SPI_CFG1_DSIZE_8 = 7u << 0;
constexpr uint32_t SPI_CFG1_RXDMAEN = 1u << 14;
constexpr uint32_t SPI_CFG1_TXDMAEN = 1u << 15;
constexpr uint32_t SPI_CFG2_SSM = 1u << 26;
constexpr uint32_t SPI_IFCR_UDRC = 1u << 5;
constexpr uint32_t SPI_IFCR_OVRC = 1u << 6;

// ---- UART8 ----
constexpr uint32_t UART8 = 0x40019000;
constexpr uint32_t USART_CR1 = UART8 + 0x00;
constexpr uint32_t USART_CR3 = UART8 + 0x08;
constexpr uint32_t USART_BRR = UART8 + 0x0C;
constexpr uint32_t USART_ICR = UART8 + 0x20;
constexpr uint32_t USART_RDR = UART8 + 0x24;
constexpr uint32_t USART_TDR = UART8 + 0x28;
constexpr uint32_t USART_CR1_UE = 1u << 0;
constexpr uint32_t USART_CR1_RE = 1u << 2;
constexpr uint32_t USART_CR1_TE = 1u << 3;
constexpr uint32_t USART_CR3_DMAR = 1u << 6;
constexpr uint32_t USART_CR3_DMAT = 1u << 7;
constexpr uint32_t USART_ICR_TCCF = 1u << 6;

// ---- DMA2 and DMAMUX1 ----
constexpr uint32_t DMA2 = 0x48001000;
constexpr uint32_t DMA_LISR = DMA2 + 0x00;
constexpr uint32_t DMA_LIFCR = DMA2 + 0x08;
// Stream register blocks are 0x18 bytes apart: stream 3 has its CR at 0x48001058.
constexpr uint32_t DMA_S_CR(unsigned s) { return DMA2 + 0x10 + 0x18 * s; }
// Counts down as items move, so items received equal the programmed size minus this value.
constexpr uint32_t DMA_S_NDTR(unsigned s) { return DMA2 + 0x14 + 0x18 * s; }
constexpr uint32_t DMA_S_PAR(unsigned s) { return DMA2 + 0x18 + 0x18 * s; }
constexpr uint32_t DMA_S_M0AR(unsigned s) { return DMA2 + 0x1C + 0x18 * s; }
constexpr uint32_t DMA_S_FCR(unsigned s) { return DMA2 + 0x24 + 0x18 * s; }
// All flags of stream s (0..3) in LISR / LIFCR.
constexpr uint32_t DMA_FLAGS(unsigned s) { return 0x3Du << (s == 0 ? 0 : s == 1 ? 6 : s == 2 ? 16 : 22); }
// The flag groups are unevenly spaced, hence the shift table: stream 3 gives 0x20 << 22 =
// 0x08000000. Pass only 0..3; larger numbers take the stream 3 shift, and their flags live in
// other registers.
constexpr uint32_t DMA_TCIF(unsigned s) { return 0x20u << (s == 0 ? 0 : s == 1 ? 6 : s == 2 ? 16 : 22); }
// Clearing EN does not stop a stream at once. Wait until it reads 0 before reprogramming the
// stream.
constexpr uint32_t DMA_CR_EN = 1u << 0;
constexpr uint32_t DMA_CR_TCIE = 1u << 4;
constexpr uint32_t DMA_CR_DIR_M2P = 1u << 6;
constexpr uint32_t DMA_CR_MINC = 1u << 10;
constexpr uint32_t DMA_CR_PL_HIGH = 2u << 16;
constexpr uint32_t DMA_FCR_DMDIS = 1u << 2;
constexpr uint32_t DMA_FCR_FTH_FULL = 3u << 0;
constexpr uint32_t DMAMUX1 = 0x48002000;
constexpr uint32_t DMAMUX_CCR(unsigned channel) { return DMAMUX1 + 4 * channel; }
// DMAMUX channels 0..7 serve DMA1, so DMA2 stream 3 is channel 11, with its CCR at 0x4800202C.
constexpr unsigned DMAMUX_CHANNEL_DMA2(unsigned stream) { return 8 + stream; }
constexpr uint32_t REQ_SPI3_RX = 61;
constexpr uint32_t REQ_SPI3_TX = 62;
constexpr uint32_t REQ_UART8_RX = 81;
constexpr uint32_t REQ_UART8_TX = 82;

// ---- IPCC ----
constexpr uint32_t IPCC = 0x4C001000;
constexpr uint32_t IPCC_C1TOC2SR = IPCC + 0x0C;
constexpr uint32_t IPCC_C2CR = IPCC + 0x10;
constexpr uint32_t IPCC_C2MR = IPCC + 0x14;
// The low half clears receive channels and the high half marks transmit channels occupied.
constexpr uint32_t IPCC_C2SCR = IPCC + 0x18;
constexpr uint32_t IPCC_C2TOC1SR = IPCC + 0x1C;
constexpr uint32_t IPCC_CR_RXOIE = 1u << 0;

// The memory clobber also stops the compiler from moving memory accesses across the barrier.
inline void dmb() { __asm volatile("dmb" ::: "memory"); }
// Waits until earlier accesses have completed, where dmb only orders them.
inline void dsb() { __asm volatile("dsb" ::: "memory"); }
inline void isb() { __asm volatile("isb" ::: "memory"); }

}  // namespace regs
