// Board interface of the smaller peripherals on the registers.
#include "Core/Hal/board/peripheralRegs.h"
#include "Core/Hal/hal.h"
#include "Core/Hal/halPeripherals.h"

using namespace pregs;
using regs::at;

namespace {
// Applies to peripherals started later, so a change has to come before their init functions.
T_PERIPHERAL_START peripheralStart = {true};

constexpr unsigned EEPROM_CS_PIN = 6;  // PF6
// Counts register polls, so the actual time depends on the processor clock.
constexpr uint32_t WAIT_LIMIT = 200000;

// A set register: writing this port's bit leaves the clocks of other ports running.
void portClock(unsigned port) { at(regs::RCC_MC_AHB4ENSETR) = regs::AHB4_GPIO(port); }

void pinMode(unsigned port, unsigned pin, uint32_t mode) {
    const uint32_t base = GPIO_PORT(port);
    at(base + regs::GPIO_MODER) = (at(base + regs::GPIO_MODER) & ~(3u << (2 * pin))) | (mode << (2 * pin));
}

void pinAlternate(unsigned port, unsigned pin, uint32_t function) {
    const uint32_t base = GPIO_PORT(port);
    const uint32_t reg = base + (pin < 8 ? regs::GPIO_AFRL : regs::GPIO_AFRH);
    const unsigned shift = 4 * (pin % 8);
    at(reg) = (at(reg) & ~(0xFu << shift)) | (function << shift);
    pinMode(port, pin, 2);
}

void pinWrite(unsigned port, unsigned pin, bool high) {
    at(GPIO_PORT(port) + regs::GPIO_BSRR) = high ? (1u << pin) : (1u << (pin + 16));
}

bool pinHigh(unsigned port, unsigned pin) { return (at(GPIO_PORT(port) + regs::GPIO_IDR) & (1u << pin)) != 0; }

// The optional pulse returns the peripheral to its reset values. Without it old settings survive,
// which matters where later code only ORs bits in.
void apb1Start(uint32_t bit) {
    if (peripheralStart.resetPulse) {
        at(regs::RCC_APB1RSTSETR) = bit;
        at(regs::RCC_APB1RSTCLRR) = bit;
    }
    at(regs::RCC_MC_APB1ENSETR) = bit;
}

// Gives the chip-select line some settling time around each transfer.
void shortDelay() {
    for (int i = 0; i < 40; ++i) {
        __asm volatile("nop");
    }
}

// One bit of the mask is enough here; the return value is false once the poll limit is used up.
bool waitSet(uint32_t reg, uint32_t mask) {
    for (uint32_t i = 0; i < WAIT_LIMIT; ++i) {
        if ((at(reg) & mask) != 0) {
            return true;
        }
    }
    return false;
}

// The access width matters: a byte access moves exactly one 8-bit frame through the SPI FIFO,
// while a word access would move several.
volatile uint8_t& byteAt(uint32_t address) { return *reinterpret_cast<volatile uint8_t*>(address); }

uint32_t timerBase(T_HAL_PWM_TIMER timer) { return timer == HAL_PWM_TIM12 ? TIM12 : TIM4; }

struct T_CHANNEL_WIRING {
    uint32_t timer;
    uint32_t compare;  // CCRx offset
    uint32_t mode;     // CCMR1 bits
    uint32_t enable;   // CCER bit
    unsigned port;
    unsigned pin;
};

// Indexed directly by T_HAL_PWM_CHANNEL, so the rows must keep the order of that enumeration.
const T_CHANNEL_WIRING wiring[HAL_PWM_CHANNEL_COUNT] = {
    {TIM12, TIM_CCR1, TIM_CCMR1_OC1_PWM1_PRELOAD, TIM_CCER_CC1E, PORT_B, 14},
    {TIM12, TIM_CCR2, TIM_CCMR1_OC2_PWM1_PRELOAD, TIM_CCER_CC2E, PORT_B, 15},
    {TIM4, TIM_CCR2, TIM_CCMR1_OC2_PWM1_PRELOAD, TIM_CCER_CC2E, PORT_D, 13},
};
}  // namespace

void hal_setPeripheralStart(const T_PERIPHERAL_START& start) { peripheralStart = start; }

const T_PERIPHERAL_START& hal_peripheralStart() { return peripheralStart; }

// ---- EEPROM on SPI5 ----
void hal_eepromInit() {
    portClock(PORT_F);
    at(RCC_MC_APB2ENSETR) = APB2_SPI5;
    at(RCC_SPI45CKSELR) = 0;  // APB2
    // This reset happens regardless of the peripheral start setting.
    at(RCC_APB2RSTSETR) = APB2_SPI5;
    at(RCC_APB2RSTCLRR) = APB2_SPI5;
    // Driven high before it becomes an output, so the chip is not selected by accident.
    pinWrite(PORT_F, EEPROM_CS_PIN, true);
    pinMode(PORT_F, EEPROM_CS_PIN, 1);
    pinAlternate(PORT_F, 7, 5);  // SCK
    pinAlternate(PORT_F, 8, 5);  // MISO
    pinAlternate(PORT_F, 9, 5);  // MOSI
    // The internal select is held inactive so that the master does not detect a mode fault;
    // enabling comes last because the configuration registers lock then.
    at(SPI5_CR1) = SPI_CR1_SSI;
    at(SPI5_CFG1) = SPI_CFG1_MBR_256 | SPI_CFG1_DSIZE_8;
    at(SPI5_CFG2) = SPI_CFG2_AFCNTR | SPI_CFG2_SSM | SPI_CFG2_MASTER;  // mode 0, MSB first
    at(SPI5_CR1) = SPI_CR1_SSI | SPI_CR1_SPE;
}

// Every byte sent brings one back. Replies during the command are dropped, while those in the data
// phase overwrite the sent data: 3 command and 32 data bytes make 35 exchanges.
void hal_eepromTransfer(const uint8_t* command, uint16_t commandLength, uint8_t* data, uint16_t dataLength) {
    shortDelay();
    pinWrite(PORT_F, EEPROM_CS_PIN, false);
    shortDelay();
    // The transfer size is taken while the SPI is disabled.
    at(SPI5_CR1) = SPI_CR1_SSI;
    at(SPI5_CR2) = static_cast<uint32_t>(commandLength) + dataLength;
    at(SPI5_CR1) = SPI_CR1_SSI | SPI_CR1_SPE;
    at(SPI5_CR1) = SPI_CR1_SSI | SPI_CR1_SPE | SPI_CR1_CSTART;
    const uint32_t total = static_cast<uint32_t>(commandLength) + dataLength;
    for (uint32_t i = 0; i < total; ++i) {
        const bool dataPhase = i >= commandLength;
        waitSet(SPI5_SR, SPI_SR_TXP);
        byteAt(SPI5_TXDR) = dataPhase ? data[i - commandLength] : command[i];
        // Waiting for each reply before sending the next byte keeps the receive FIFO from
        // overrunning.
        waitSet(SPI5_SR, SPI_SR_RXP);
        const uint8_t received = byteAt(SPI5_RXDR);
        if (dataPhase) {
            data[i - commandLength] = received;
        }
    }
    // End of transfer follows the programmed byte count. Its flags are cleared for the next
    // transfer, and only then is the chip deselected.
    waitSet(SPI5_SR, SPI_SR_EOT);
    at(SPI5_IFCR) = SPI_IFCR_EOTC | SPI_IFCR_TXTFC;
    shortDelay();
    pinWrite(PORT_F, EEPROM_CS_PIN, true);
    shortDelay();
}

// ---- PWM ----
void hal_pwmTimerInit(T_HAL_PWM_TIMER timer, uint16_t prescaler, uint16_t period, bool updateEvent) {
    const uint32_t base = timerBase(timer);
    apb1Start(timer == HAL_PWM_TIM12 ? APB1_TIM12 : APB1_TIM4);
    if (updateEvent) {
        at(base + TIM_DIER) |= TIM_DIER_UIE;
        at(base + TIM_EGR) = TIM_EGR_UG;
    }
    // The prescaler is buffered until the next update event, whereas the period applies at once as
    // long as auto-reload preload is off.
    at(base + TIM_PSC) = prescaler;
    at(base + TIM_ARR) = period;
}

void hal_pwmChannelInit(T_HAL_PWM_CHANNEL channel, uint16_t compare) {
    if (channel >= HAL_PWM_CHANNEL_COUNT) {
        return;
    }
    const T_CHANNEL_WIRING& w = wiring[channel];
    portClock(w.port);
    pinAlternate(w.port, w.pin, 2);
    // After a reset pulse, preload is still off at this point, so the compare value is active
    // before the output is enabled.
    at(w.timer + w.compare) = compare;
    at(w.timer + TIM_CCMR1) |= w.mode;
    at(w.timer + TIM_CCER) |= w.enable;
}

void hal_pwmTimerStart(T_HAL_PWM_TIMER timer) { at(timerBase(timer) + TIM_CR1) |= TIM_CR1_CEN; }

void hal_pwmSetCompare(T_HAL_PWM_CHANNEL channel, uint32_t compare) {
    if (channel < HAL_PWM_CHANNEL_COUNT) {
        // With preload on, the new value takes over at the next update event, so a running pulse
        // is not cut short.
        at(wiring[channel].timer + wiring[channel].compare) = compare;
    }
}

uint32_t hal_pwmCompare(T_HAL_PWM_CHANNEL channel) {
    return channel < HAL_PWM_CHANNEL_COUNT ? at(wiring[channel].timer + wiring[channel].compare) : 0;
}

uint32_t hal_pwmPeriod(T_HAL_PWM_CHANNEL channel) {
    // This is the reload register; the counter runs through one count more per cycle.
    return channel < HAL_PWM_CHANNEL_COUNT ? at(wiring[channel].timer + TIM_ARR) : 0;
}

void hal_backlightPinOff() {
    portClock(PORT_D);
    // The low level is set first, so the pin does not flash the backlight when it becomes an
    // output.
    pinWrite(PORT_D, 13, false);
    pinMode(PORT_D, 13, 1);
}

// ---- status LED ----
void hal_statusLedInit(bool high) {
    portClock(PORT_I);
    pinWrite(PORT_I, 0, high);
    pinMode(PORT_I, 0, 1);
}

void hal_statusLedWrite(bool high) { pinWrite(PORT_I, 0, high); }

// ---- DAC and TIM7 ----
void hal_dacInit(uint16_t idleLeft12) {
    portClock(PORT_A);
    pinMode(PORT_A, 4, 3);  // analog
    apb1Start(APB1_DAC12);
    // The idle value is loaded before the channel is enabled, so the output starts at that level.
    at(DAC_DHR12L1) = idleLeft12;
    at(DAC_CR) |= DAC_CR_EN1;
    apb1Start(APB1_TIM7);
    // With URS only a counter overflow raises the update flag, so the forced update in
    // hal_audioTimerStart causes no interrupt. The timer stays stopped until then.
    at(TIM7 + TIM_CR1) = TIM_CR1_ARPE | TIM_CR1_URS;
    at(TIM7 + TIM_DIER) = TIM_DIER_UIE;
    HAL_NVIC_SetPriority(HAL_IRQ_TIM7, HAL_PRIO_TIM7, 0);
    HAL_NVIC_EnableIRQ(HAL_IRQ_TIM7);
}

void hal_dacWrite8Right(uint8_t value) { at(DAC_DHR8R1) = value; }

void hal_dacWrite12Left(uint16_t value) { at(DAC_DHR12L1) = value; }

void hal_audioTimerStart(uint16_t autoReload) {
    at(TIM7 + TIM_ARR) = autoReload;
    at(TIM7 + TIM_EGR) = TIM_EGR_UG;  // loads the auto-reload; no flag with URS
    at(TIM7 + TIM_SR) = 0;
    at(TIM7 + TIM_CR1) |= TIM_CR1_CEN;
}

void hal_audioTimerStop() { at(TIM7 + TIM_CR1) &= ~TIM_CR1_CEN; }

// The interrupt handler must clear the flag, or the interrupt is raised again as soon as it
// returns.
void hal_audioTimerClearFlag() { at(TIM7 + TIM_SR) = 0; }

// A nonzero code means APB1 runs slower than the MCU clock.
bool hal_apb1Divided() { return (at(regs::RCC_APB1DIVR) & 7u) != 0; }

// ---- cup inputs ----
void hal_cupInputsInit() {
    portClock(PORT_G);
    portClock(PORT_F);
    portClock(PORT_C);
    pinMode(PORT_G, 2, 0);
    pinMode(PORT_F, 15, 0);
    pinMode(PORT_C, 7, 0);
}

bool hal_cupInputHigh(uint8_t input) {
    switch (input) {
    case 0:
        return pinHigh(PORT_G, 2);
    case 1:
        return pinHigh(PORT_F, 15);
    case 2:
        return pinHigh(PORT_C, 7);
    default:
        // An unknown input number reads as low.
        return false;
    }
}
