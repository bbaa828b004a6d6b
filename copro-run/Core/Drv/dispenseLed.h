#pragma once
// Left and right dispense LEDs: fading and blinking.
#include <cstdint>

void dispense_init(uint32_t times);
void dispense_setLeftLed(uint32_t percent);
void dispense_setRightLed(uint32_t percent);
void dispense_blinkLeftLed(uint32_t data);
void dispense_blinkRightLed(uint32_t data);
void dispense_updateLeds();
