#pragma once
// LED indication while the machine starts: the status LED at 2 Hz, the two
// dispense LEDs alternating, faster after 60 s.
#include "Core/Drv/led.h"

// copro-start's wiring: status LED on when PI0 is high; output 0 on TIM12
// channel 1, output 1 on channel 2; PD13 a plain output, low.
extern const T_LED_BOARD LED_BOARD_START;

void userInterface_init();
void userInterface_task();
