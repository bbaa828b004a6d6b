#pragma once
// Left and right dispense LEDs: fading to steady levels and blinking.
#include <cstdint>

#include "Core/Drv/led.h"

enum DISPENSE_LED_STATE : uint8_t {
    LED_IDLE = 0,
    LED_RISING = 1,
    LED_HIGH = 2,
    LED_FALLING = 3,
    LED_LOW = 4,
};

struct T_DISPENSE_LED_INFO {
    uint16_t halvePeriod;   // half the blink period in ms; 0 = no blinking
    T_PWM_LED ledPin;
    uint8_t minPWM;         // %
    uint8_t maxPWM;         // %
    DISPENSE_LED_STATE state;
    uint16_t previousStart; // ms, start of the current phase
    const char* name;       // "right" or "left"
};

// Rise time bits 0..15, fall time bits 16..31 (ms); (re)assigns the records.
void dispense_init(uint32_t times);
// Fade to a steady level (bits 0..7, limited to 100 %).
void dispense_setLeftLed(uint32_t percent);
void dispense_setRightLed(uint32_t percent);
// Level A bits 0..7, level B bits 8..15, period bits 16..31 (ms).
void dispense_blinkLeftLed(uint32_t data);
void dispense_blinkRightLed(uint32_t data);
// Every loop pass: left first, then right.
void dispense_updateLeds();
// Power-down (tick interrupt): both records at rest, no blinking.
void dispense_powerDown();
// Record 0 right, 1 left (for inspection).
const T_DISPENSE_LED_INFO& dispense_info(unsigned index);
