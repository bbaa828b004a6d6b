// Backlight and status LED: the PWM timers come with the LED drivers.
#include "Core/Drv/led.h"

void led_initPins() {}
void led_initBacklight() {}
void led_backlightIntensity(uint8_t percent) { (void)percent; }
void led_backlightTask() {}
bool led_setState(bool on) {
    (void)on;
    return false;
}
void led_task() {}
void led_powerDown() {}
