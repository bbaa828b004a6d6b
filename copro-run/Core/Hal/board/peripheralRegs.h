/*
 * Supplies addresses and bit masks as compile-time numbers; nothing here touches hardware. A
 * caller passes an address to regs::at() and combines the masks in the value it writes. The SPI5,
 * DAC and UART entries are complete addresses, while the TIM_ register entries are offsets to be
 * added to one of the three timer bases. Masks for APB1 and the UART overrun flag belong to
 * registers declared in regs.h.
 */
#pragma once
// Registers of the smaller peripherals (EEPROM SPI5, LED timers, DAC,
// sample timer, cup inputs), from the public reference manual. Only what is
// needed; the common ones are in regs.h.
#include <cstdint>

#include "Core/Hal/board/regs.h"

namespace pregs {

using regs::RCC;

// ---- RCC ----
constexpr uint32_t RCC_SPI45CKSELR = RCC + 0x8E0;  // SPI4/5 kernel clock: 0 = APB2
constexpr uint32_t RCC_APB2RSTSETR = RCC + 0x988;
// A reset asserted through the SETR register holds until the same bit is written here, so a reset
// pulse takes both writes.
constexpr uint32_t RCC_APB2RSTCLRR = RCC + 0x98C;
constexpr uint32_t RCC_MC_APB2ENSETR = RCC + 0xA88;
constexpr uint32_t APB2_SPI5 = 1u << 10;
constexpr uint32_t APB1_TIM4 = 1u << 2;
constexpr uint32_t APB1_TIM7 = 1u << 5;
constexpr uint32_t APB1_TIM12 = 1u << 6;
constexpr uint32_t APB1_DAC12 = 1u << 29;

// ---- GPIO ports (A = 0) ----
constexpr uint32_t GPIO_PORT(unsigned port) { return 0x50002000u + 0x1000u * port; }
// Port numbers feed GPIO_PORT and also AHB4_GPIO in regs.h: port F is 5, giving base 0x50007000
// and clock bit 0x20.
constexpr unsigned PORT_A = 0;
constexpr unsigned PORT_B = 1;
constexpr unsigned PORT_C = 2;
constexpr unsigned PORT_D = 3;
constexpr unsigned PORT_F = 5;
constexpr unsigned PORT_G = 6;
constexpr unsigned PORT_I = 8;

// ---- SPI5 (master) ----
constexpr uint32_t SPI5 = 0x44009000;
constexpr uint32_t SPI5_CR1 = SPI5 + 0x00;
constexpr uint32_t SPI5_CR2 = SPI5 + 0x04;
constexpr uint32_t SPI5_CFG1 = SPI5 + 0x08;
constexpr uint32_t SPI5_CFG2 = SPI5 + 0x0C;
constexpr uint32_t SPI5_SR = SPI5 + 0x14;
constexpr uint32_t SPI5_IFCR = SPI5 + 0x18;
constexpr uint32_t SPI5_TXDR = SPI5 + 0x20;
constexpr uint32_t SPI5_RXDR = SPI5 + 0x30;
constexpr uint32_t SPI_CR1_SPE = 1u << 0;
constexpr uint32_t SPI_CR1_CSTART = 1u << 9;
// With software slave management this bit supplies the select level. A master keeps it high,
// otherwise it sees a mode fault.
constexpr uint32_t SPI_CR1_SSI = 1u << 12;
constexpr uint32_t SPI_CFG1_DSIZE_8 = 7u << 0;
// The field holds the exponent minus one: 7 divides by 2^8 = 256.
constexpr uint32_t SPI_CFG1_MBR_256 = 7u << 28;
constexpr uint32_t SPI_CFG2_MASTER = 1u << 22;
constexpr uint32_t SPI_CFG2_SSM = 1u << 26;
// Keeps the SPI driving its pins while SPE is clear, so the clock line does not float.
constexpr uint32_t SPI_CFG2_AFCNTR = 1u << 31;
constexpr uint32_t SPI_SR_RXP = 1u << 0;
constexpr uint32_t SPI_SR_TXP = 1u << 1;
constexpr uint32_t SPI_SR_EOT = 1u << 3;
constexpr uint32_t SPI_IFCR_EOTC = 1u << 3;
constexpr uint32_t SPI_IFCR_TXTFC = 1u << 4;

// ---- general-purpose and basic timers ----
constexpr uint32_t TIM4 = 0x40002000;
constexpr uint32_t TIM7 = 0x40005000;
constexpr uint32_t TIM12 = 0x40006000;
constexpr uint32_t TIM_CR1 = 0x00;
constexpr uint32_t TIM_DIER = 0x0C;
constexpr uint32_t TIM_SR = 0x10;
// Setting UG loads the prescaler at once; otherwise a new value waits for the next overflow.
constexpr uint32_t TIM_EGR = 0x14;
constexpr uint32_t TIM_CCMR1 = 0x18;
constexpr uint32_t TIM_CCER = 0x20;
constexpr uint32_t TIM_CNT = 0x24;
constexpr uint32_t TIM_PSC = 0x28;
constexpr uint32_t TIM_ARR = 0x2C;
constexpr uint32_t TIM_CCR1 = 0x34;
constexpr uint32_t TIM_CCR2 = 0x38;
constexpr uint32_t TIM_CR1_CEN = 1u << 0;
constexpr uint32_t TIM_CR1_URS = 1u << 2;
constexpr uint32_t TIM_CR1_ARPE = 1u << 7;
constexpr uint32_t TIM_DIER_UIE = 1u << 0;
constexpr uint32_t TIM_EGR_UG = 1u << 0;
constexpr uint32_t TIM_CCMR1_OC1_PWM1_PRELOAD = (6u << 4) | (1u << 3);
// Same layout as channel 1 but one byte higher: 0x68 becomes 0x6800.
constexpr uint32_t TIM_CCMR1_OC2_PWM1_PRELOAD = (6u << 12) | (1u << 11);
constexpr uint32_t TIM_CCER_CC1E = 1u << 0;
constexpr uint32_t TIM_CCER_CC2E = 1u << 4;

// ---- DAC1 ----
constexpr uint32_t DAC1 = 0x40017000;
constexpr uint32_t DAC_CR = DAC1 + 0x00;
// Left-aligned data sits in bits 15..4, so 0x8000 here gives the same output as 0x80 in
// DAC_DHR8R1.
constexpr uint32_t DAC_DHR12L1 = DAC1 + 0x0C;
constexpr uint32_t DAC_DHR8R1 = DAC1 + 0x10;
constexpr uint32_t DAC_CR_EN1 = 1u << 0;

// ---- UART8 reception ----
constexpr uint32_t USART_RQR = regs::UART8 + 0x18;
constexpr uint32_t USART_RQR_RXFRQ = 1u << 3;
constexpr uint32_t USART_ICR_ORECF = 1u << 3;

}  // namespace pregs
