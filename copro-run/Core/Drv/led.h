#pragma once
// PWM outputs (dispense LEDs, backlight) and the status LED.
#include <cstdint>

#include "Core/Hal/halPeripherals.h"

enum T_PWM_LED : uint8_t {
    PWM_LED_PA2 = 0,    // right dispense LED
    PWM_LED_PA3 = 1,    // left dispense LED
    PWM_BACKLIGHT = 2,  // display backlight (TIM4 channel 2, PD13)
    PWM_LED_COUNT
};

// How a board wires the LEDs.
struct T_LED_BOARD {
    bool statusOnHigh;                 // PI0 level that lights the status LED
    T_HAL_PWM_CHANNEL dispense[2];     // channels of PWM_LED_PA2 and PWM_LED_PA3
    bool backlightPwm;                 // TIM4 drives PD13; otherwise PD13 is a plain output, low
};

// copro-run: status LED on when PI0 is low; PA2 on TIM12 channel 2, PA3 on
// channel 1; backlight on TIM4.
extern const T_LED_BOARD LED_BOARD_RUN;

constexpr uint16_t LED_DISPENSE_PERIOD = 9000;
constexpr uint16_t LED_BACKLIGHT_PERIOD = 65500;
// Prescaler register value: the timer clock is divided by 13.
constexpr uint16_t LED_BACKLIGHT_PRESCALER = 12;
constexpr uint16_t LED_BACKLIGHT_START_COMPARE = 32750;  // 50 %

// The board before led_initPins (LED_BOARD_RUN when not set).
void led_setBoard(const T_LED_BOARD& board);
// Status LED pin (driven off), TIM12 with both dispense channels at 0, and
// TIM4 with the backlight at 50 % (or PD13 low without backlight PWM).
void led_initPins();
void led_initBacklight();
// compare = percent x (period / 100).
void led_setDutycycle(T_PWM_LED output, uint32_t percent);
// compare x 100 / period, 0 without a period.
uint32_t led_getDutycycle(T_PWM_LED output);
// New backlight set point (limited to 100 %); faded by led_backlightTask.
void led_backlightIntensity(uint8_t percent);
void led_backlightTask();
// Drives the status LED and takes it over from the blinking; false (and
// nothing changes) when it already shows `on`.
bool led_setState(bool on);
bool led_getState();
// Blinks the status LED with a 1 s period until the host takes it over.
void led_task();
// Power-down: backlight and both dispense LEDs to 0 % and at rest, status
// LED off and held. Safe from the tick interrupt.
void led_powerDown();
