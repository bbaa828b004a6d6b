/*
 * Converts percentages into timer compare values for the dispense channels and the backlight,
 * fades the backlight and drives the status LED. led_backlightIntensity only records a target and
 * a time stamp; repeated calls of led_backlightTask then move the current value there in small
 * steps. The status LED blinks from led_task until led_setState claims it. The active board record
 * supplies the polarity, the channel mapping and the choice to run TIM4, so it has to be in place
 * before led_initPins.
 */
#include "Core/Drv/led.h"

#include "Core/Drv/dispenseLed.h"
#include "Core/Hal/hal.h"
#include "Core/Src/diagLog.h"
#include "Core/Src/sysTick.h"

const T_LED_BOARD LED_BOARD_RUN = {false, {HAL_PWM_TIM12_CH2, HAL_PWM_TIM12_CH1}, true};

namespace {
constexpr uint8_t BACKLIGHT_INITIAL = 8;
constexpr uint8_t BACKLIGHT_STEP = 3;
constexpr uint16_t BACKLIGHT_STEP_MS = 54;
constexpr uint16_t STATUS_TOGGLE_MS = 500;
constexpr uint8_t PERCENT_MAX = 100;

const T_LED_BOARD* board = &LED_BOARD_RUN;

// Shared with the power-down entry (tick interrupt): the loop changes them
// only under a PRIMASK guard, the interrupt with single stores.
uint8_t backlightCurrent = BACKLIGHT_INITIAL;
uint8_t backlightDesired = BACKLIGHT_INITIAL;
uint16_t backlightStamp = 0;
bool statusHostControl = false;
bool statusShown = false;
uint16_t statusToggleStamp = 0;

T_HAL_PWM_CHANNEL channelOf(T_PWM_LED output) {
    // The output value doubles as an array index, so callers must have excluded values from
    // PWM_LED_COUNT upwards.
    return output == PWM_BACKLIGHT ? HAL_PWM_TIM4_CH2 : board->dispense[output];
}

// Comparing the two flags applies the polarity: with statusOnHigh false, on = true writes a low
// level.
void driveStatus(bool on) { hal_statusLedWrite(on == board->statusOnHigh); }
}  // namespace

void led_setBoard(const T_LED_BOARD& b) { board = &b; }

void led_initPins() {
    hal_statusLedInit(!board->statusOnHigh);
    hal_pwmTimerInit(HAL_PWM_TIM12, 0, LED_DISPENSE_PERIOD, true);
    hal_pwmChannelInit(HAL_PWM_TIM12_CH1, 0);
    hal_pwmChannelInit(HAL_PWM_TIM12_CH2, 0);
    hal_pwmTimerStart(HAL_PWM_TIM12);
    if (board->backlightPwm) {
        hal_pwmTimerInit(HAL_PWM_TIM4, LED_BACKLIGHT_PRESCALER, LED_BACKLIGHT_PERIOD, false);
        hal_pwmChannelInit(HAL_PWM_TIM4_CH2, LED_BACKLIGHT_START_COMPARE);
        hal_pwmTimerStart(HAL_PWM_TIM4);
    } else {
        hal_backlightPinOff();
    }
    statusShown = false;
    statusHostControl = false;
    statusToggleStamp = msTicker.load();
}

void led_initBacklight() {
    // Only the records change here. With both values equal the fade task stays idle, and the
    // compare value from led_initPins remains until a different set point arrives.
    backlightCurrent = BACKLIGHT_INITIAL;
    backlightDesired = BACKLIGHT_INITIAL;
    backlightStamp = msTicker.load();
}

void led_setDutycycle(T_PWM_LED output, uint32_t percent) {
    if (output >= PWM_LED_COUNT) {
        return;
    }
    const T_HAL_PWM_CHANNEL channel = channelOf(output);
    // A period of 9000 gives 90 counts per percent, so 50 % becomes 4500. Both periods are
    // multiples of 100, so dividing first loses nothing.
    hal_pwmSetCompare(channel, percent * (hal_pwmPeriod(channel) / 100));
}

uint32_t led_getDutycycle(T_PWM_LED output) {
    if (output >= PWM_LED_COUNT) {
        return 0;
    }
    const T_HAL_PWM_CHANNEL channel = channelOf(output);
    const uint32_t period = hal_pwmPeriod(channel);
    return period == 0 ? 0 : hal_pwmCompare(channel) * 100 / period;
}

void led_backlightIntensity(uint8_t percent) {
    if (percent > PERCENT_MAX) {
        percent = PERCENT_MAX;
    }
    bool differs;
    {
        T_IRQ_GUARD guard;
        backlightDesired = percent;
        // Restarting the stamp makes the first fade step wait more than 54 ms after the newest set
        // point.
        backlightStamp = msTicker.load();
        differs = backlightCurrent != percent;
    }
    if (differs) {
        diag_logmsg(LOG_OTHERIO | LOG_DEBUG, "Backlight setpoint: %d", percent);
    }
}

void led_backlightTask() {
    if (backlightCurrent == backlightDesired) {
        return;
    }
    // Stays at -1 unless the target is reached in this pass; the message is then logged after the
    // guard has ended.
    int reached = -1;
    {
        T_IRQ_GUARD guard;
        // The comparison is repeated under the guard because the power-down entry may have zeroed
        // both values since the first test.
        if (backlightCurrent != backlightDesired && sysTick_elapsed(backlightStamp) > BACKLIGHT_STEP_MS) {
            const uint8_t current = backlightCurrent;
            const uint8_t desired = backlightDesired;
            const uint8_t distance = static_cast<uint8_t>(desired > current ? desired - current : current - desired);
            // The last step shrinks to the remaining distance, so the fade never overshoots: 8 to
            // 100 takes 30 steps of 3 and one of 2.
            const uint8_t step = distance < BACKLIGHT_STEP ? distance : BACKLIGHT_STEP;
            backlightCurrent = static_cast<uint8_t>(desired > current ? current + step : current - step);
            // The compare write stays inside the guard; otherwise a power-down in between could be
            // overwritten with a nonzero level.
            led_setDutycycle(PWM_BACKLIGHT, backlightCurrent);
            if (backlightCurrent == desired) {
                reached = desired;
            } else {
                backlightStamp = msTicker.load();
            }
        }
    }
    if (reached >= 0) {
        diag_logmsg(LOG_OTHERIO | LOG_DEBUG, "Backlight reached %d", reached);
    }
}

bool led_setState(bool on) {
    T_IRQ_GUARD guard;
    if (on == statusShown) {
        return false;
    }
    statusHostControl = true;
    driveStatus(on);
    statusShown = on;
    return true;
}

bool led_getState() { return statusShown; }

void led_task() {
    if (statusHostControl || sysTick_elapsed(statusToggleStamp) <= STATUS_TOGGLE_MS) {
        return;
    }
    // Advancing by the interval rather than copying the current tick keeps late passes from
    // stretching the blink rhythm.
    statusToggleStamp = static_cast<uint16_t>(statusToggleStamp + STATUS_TOGGLE_MS);
    T_IRQ_GUARD guard;
    // Power-down may have claimed the LED between the first test and the guard.
    if (!statusHostControl) {
        led_setState(!statusShown);
        // led_setState has just claimed the LED for the host; undoing that lets the next toggle
        // happen.
        statusHostControl = false;
    }
}

void led_powerDown() {
    dispense_powerDown();
    // Equal values of 0 stop led_backlightTask from fading up again, and host control set to true
    // stops led_task.
    backlightCurrent = 0;
    backlightDesired = 0;
    statusHostControl = true;
    statusShown = false;
    hal_pwmSetCompare(channelOf(PWM_LED_PA2), 0);
    hal_pwmSetCompare(channelOf(PWM_LED_PA3), 0);
    hal_pwmSetCompare(channelOf(PWM_BACKLIGHT), 0);
    driveStatus(false);
}
