// Dispense LEDs: the fading and blinking come with the LED drivers.
#include "Core/Drv/dispenseLed.h"

void dispense_init(uint32_t times) { (void)times; }
void dispense_setLeftLed(uint32_t percent) { (void)percent; }
void dispense_setRightLed(uint32_t percent) { (void)percent; }
void dispense_blinkLeftLed(uint32_t data) { (void)data; }
void dispense_blinkRightLed(uint32_t data) { (void)data; }
void dispense_updateLeds() {}
