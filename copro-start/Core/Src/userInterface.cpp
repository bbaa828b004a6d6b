/*
 * Blinks the status and dispense LEDs from the millisecond ticker without blocking. The init sets
 * the wiring and both time stamps; each task pass then toggles whatever is due.
 */
#include "Core/Src/userInterface.h"

#include "Core/Src/diagLog.h"
#include "Core/Src/sysTick.h"

const T_LED_BOARD LED_BOARD_START = {true, {HAL_PWM_TIM12_CH1, HAL_PWM_TIM12_CH2}, false};

namespace {
constexpr uint16_t STATUS_TOGGLE_MS = 250;
constexpr uint16_t DISPENSE_SLOW_MS = 500;
constexpr uint16_t DISPENSE_FAST_MS = 200;
constexpr uint32_t BOOT_TIMEOUT_S = 60;

uint16_t statusStamp = 0;
uint16_t dispenseStamp = 0;
bool firstOn = true;
bool bootTimeOut = false;

void showDispense() {
    led_setDutycycle(PWM_LED_PA2, firstOn ? 100 : 0);
    led_setDutycycle(PWM_LED_PA3, firstOn ? 0 : 100);
}
}  // namespace

void userInterface_init() {
    led_setBoard(LED_BOARD_START);
    led_initPins();
    firstOn = true;
    bootTimeOut = false;
    showDispense();
    statusStamp = dispenseStamp = msTicker.load();
}

void userInterface_task() {
    if (sysTick_elapsed(statusStamp) >= STATUS_TOGGLE_MS) {
        // The stamp moves on by the interval, not to the current time, so a late pass does not
        // shift the rhythm: due at 250, handled at 260, next due at 500.
        statusStamp = static_cast<uint16_t>(statusStamp + STATUS_TOGGLE_MS);
        led_setState(!led_getState());
    }
    // The flag keeps the warning to one line and stays set until the next init.
    if (!bootTimeOut && secondsTicker.load() >= BOOT_TIMEOUT_S) {
        bootTimeOut = true;
        diag_logmsg(LOG_OTHERIO | LOG_WARNING, "Boot time out");
    }
    const uint16_t interval = bootTimeOut ? DISPENSE_FAST_MS : DISPENSE_SLOW_MS;
    if (sysTick_elapsed(dispenseStamp) >= interval) {
        dispenseStamp = static_cast<uint16_t>(dispenseStamp + interval);
        firstOn = !firstOn;
        showDispense();
    }
}
