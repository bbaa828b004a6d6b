#pragma once
// Display backlight and status LED.
#include <cstdint>

void led_initPins();
void led_initBacklight();
void led_backlightIntensity(uint8_t percent);
void led_backlightTask();
bool led_setState(bool on);
void led_task();
// Power-down: backlight and both dispense LEDs to 0 %, status LED off.
// Safe from the tick interrupt.
void led_powerDown();
