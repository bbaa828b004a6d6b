#pragma once
// Board interface of the smaller peripherals: the EEPROM on SPI5, the PWM
// timers of the LEDs and the backlight, the status LED pin, the DAC with its
// sample timer TIM7 and the cup-sensor inputs. Two implementations, chosen
// at link time like hal.h: Core/Hal/board (registers) and Core/Hal/sim.
#include <cstdint>

// ---- peripheral start ----------------------------------------------------
// Whether the peripherals get an RCC reset pulse before their set-up
// (copro-run) or are only clocked (copro-start). Read by the set-up calls of
// SPI3, UART8 and TIM12.
struct T_PERIPHERAL_START {
    bool resetPulse;
};
void hal_setPeripheralStart(const T_PERIPHERAL_START& start);
const T_PERIPHERAL_START& hal_peripheralStart();

// ---- EEPROM: SPI5 as master ----------------------------------------------
// GPIOF and SPI5 clocked, SPI5 kernel clock from APB2, SPI5 reset; PF6 chip
// select (push-pull, high), PF7/PF8/PF9 in alternate function 5; master,
// software slave management, kernel clock / 256, mode 0, 8-bit; enabled.
void hal_eepromInit();
// One chip-select period: chip select low, the command bytes (what comes
// back is dropped), then the data bytes, each sent from `data` and replaced
// by the byte received; chip select high. Waits for every byte.
void hal_eepromTransfer(const uint8_t* command, uint16_t commandLength, uint8_t* data, uint16_t dataLength);

// ---- PWM timers -----------------------------------------------------------
enum T_HAL_PWM_TIMER : uint8_t {
    HAL_PWM_TIM12 = 0,
    HAL_PWM_TIM4,
    HAL_PWM_TIMER_COUNT
};

enum T_HAL_PWM_CHANNEL : uint8_t {
    HAL_PWM_TIM12_CH1 = 0,  // PB14, alternate function 2
    HAL_PWM_TIM12_CH2,      // PB15, alternate function 2
    HAL_PWM_TIM4_CH2,       // PD13, alternate function 2
    HAL_PWM_CHANNEL_COUNT
};

// Clocks the timer (after a reset pulse when the peripheral start asks for
// one), writes the prescaler and the period (auto-reload); with
// `updateEvent` the update interrupt enable bit is set (the interrupt is not
// used) and an update event is generated.
void hal_pwmTimerInit(T_HAL_PWM_TIMER timer, uint16_t prescaler, uint16_t period, bool updateEvent);
// The channel's pin in its alternate function, the compare, PWM mode 1 with
// a preloaded compare register, the output enabled.
void hal_pwmChannelInit(T_HAL_PWM_CHANNEL channel, uint16_t compare);
void hal_pwmTimerStart(T_HAL_PWM_TIMER timer);
// Compare register of the channel (safe from interrupts: one store).
void hal_pwmSetCompare(T_HAL_PWM_CHANNEL channel, uint32_t compare);
uint32_t hal_pwmCompare(T_HAL_PWM_CHANNEL channel);
// Auto-reload register of the channel's timer.
uint32_t hal_pwmPeriod(T_HAL_PWM_CHANNEL channel);
// PD13 as a plain output driven low (the backlight off, no PWM).
void hal_backlightPinOff();

// ---- status LED: PI0 --------------------------------------------------------
// GPIOI clocked, PI0 a push-pull output at `high` first.
void hal_statusLedInit(bool high);
void hal_statusLedWrite(bool high);

// ---- DAC1 channel 1 and TIM7 --------------------------------------------------
// DAC1 channel 1 enabled with the 12-bit left-aligned holding register at
// `idleLeft12`, PA4 analog; TIM7 clocked with update interrupt and preloaded
// auto-reload, its interrupt enabled at HAL_PRIO_TIM7. The interrupt runs
// TIM7_IRQHandler.
void hal_dacInit(uint16_t idleLeft12);
void hal_dacWrite8Right(uint8_t value);
void hal_dacWrite12Left(uint16_t value);
// Auto-reload, counter from 0, started.
void hal_audioTimerStart(uint16_t autoReload);
void hal_audioTimerStop();
void hal_audioTimerClearFlag();
// The APB1 clock is divided from the MCU clock (then the APB1 timers count
// at twice the APB1 clock).
bool hal_apb1Divided();

// ---- cup-sensor inputs ----------------------------------------------------------
// PG2, PF15 and PC7 as inputs, their ports clocked.
void hal_cupInputsInit();
// Pin level of input 0 (PG2), 1 (PF15) or 2 (PC7).
bool hal_cupInputHigh(uint8_t input);
