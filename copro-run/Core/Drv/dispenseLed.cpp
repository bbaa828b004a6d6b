/*
 * Fades and blinks the two dispense LEDs without waiting. A command stores two levels, a phase and
 * a start time in the LED's record; the repeated update derives the duty from the elapsed time and
 * moves the phase on. Blinking cycles through rising, high, falling and low, while a plain level
 * change ends idle after one fade. Until dispense_init sets the fade times they are 0, and a new
 * level is reached in a single update.
 */
#include "Core/Drv/dispenseLed.h"

#include "Core/Hal/hal.h"
#include "Core/Src/diagLog.h"
#include "Core/Src/sysTick.h"

namespace {
constexpr uint8_t LEVEL_MAX = 100;
constexpr unsigned RIGHT = 0;
constexpr unsigned LEFT = 1;

// Names and outputs from the start: a command before the first fade times
// must drive its own LED.
T_DISPENSE_LED_INFO leds[2] = {
    {0, PWM_LED_PA2, 0, 0, LED_IDLE, 0, "right"},
    {0, PWM_LED_PA3, 0, 0, LED_IDLE, 0, "left"},
};
uint16_t riseTime = 0;
uint16_t fallTime = 0;

enum : uint8_t {
    EVENT_AT_MAX = 0x01,
    EVENT_REDUCING = 0x02,
    EVENT_AT_MIN = 0x04,
    EVENT_INCREASING = 0x08,
    EVENT_IDLE = 0x10,
};

uint8_t limitLevel(uint32_t level) { return static_cast<uint8_t>(level > LEVEL_MAX ? LEVEL_MAX : level); }

void assignRecords() {
    leds[RIGHT].ledPin = PWM_LED_PA2;
    leds[RIGHT].name = "right";
    leds[LEFT].ledPin = PWM_LED_PA3;
    leds[LEFT].name = "left";
}

// The record and the output change together, under the guard: the
// power-down entry (tick interrupt) sees either the old or the new phase.
void setDispenseLedInfoForIdle(T_DISPENSE_LED_INFO& led, uint8_t level) {
    diag_logmsg(LOG_OTHERIO | LOG_DEBUG, "Setting %s dispense LED to %d @ %dms", led.name, level,
                static_cast<int>(msTicker.load()));
    T_IRQ_GUARD guard;
    // Zero marks a single fade: the update then ends in LED_IDLE instead of holding for the next
    // half period.
    led.halvePeriod = 0;
    // Fading starts from the duty now on the output, so a command during a running fade causes no
    // jump. If the level is already reached, the falling branch has a span of 0 and simply ends
    // there.
    const uint8_t present = static_cast<uint8_t>(led_getDutycycle(led.ledPin));
    if (present < level) {
        led.minPWM = present;
        led.maxPWM = level;
        led.state = LED_RISING;
    } else {
        led.minPWM = level;
        led.maxPWM = present;
        led.state = LED_FALLING;
    }
    led.previousStart = msTicker.load();
}

void setDispenseLedInfoForBlink(T_DISPENSE_LED_INFO& led, uint8_t a, uint8_t b, uint16_t period) {
    diag_logmsg(LOG_OTHERIO | LOG_DEBUG, "Blinking %s dispense LED between %d and %d @%dms", led.name, a, b,
                static_cast<int>(msTicker.load()));
    a = limitLevel(a);
    b = limitLevel(b);
    T_IRQ_GUARD guard;
    // The half period includes the fade: with a period of 1000 ms and a rise time of 200, the LED
    // rises for 200 ms and holds until 500. A period of 0 or 1 gives 0, so the LED makes one fade
    // to b and stays.
    led.halvePeriod = static_cast<uint16_t>(period / 2);
    if (a < b) {
        led.minPWM = a;
        led.maxPWM = b;
        led.state = LED_RISING;
    } else {
        led.minPWM = b;
        led.maxPWM = a;
        led.state = LED_FALLING;
    }
    led.previousStart = msTicker.load();
}

// Example: 0x03E86414 holds a = 20, b = 100 and a period of 1000 ms. Equal levels leave nothing to
// blink and become a plain fade.
void blink(T_DISPENSE_LED_INFO& led, uint32_t data) {
    const uint8_t a = static_cast<uint8_t>(data & 0xFF);
    const uint8_t b = static_cast<uint8_t>((data >> 8) & 0xFF);
    const uint16_t period = static_cast<uint16_t>(data >> 16);
    if (a == b) {
        setDispenseLedInfoForIdle(led, limitLevel(b));
    } else {
        setDispenseLedInfoForBlink(led, a, b, period);
    }
}

void updateLed(T_DISPENSE_LED_INFO& led) {
    if (led.state == LED_IDLE) {
        return;
    }
    uint8_t events = 0;
    uint8_t minLevel = 0;
    uint8_t maxLevel = 0;
    uint16_t now = 0;
    {
        T_IRQ_GUARD guard;
        // Repeated under the guard because the power-down interrupt may have set the record idle
        // since the first test; going on would write the output again.
        if (led.state == LED_IDLE) {
            return;
        }
        now = msTicker.load();
        // The cast keeps the difference right when the 16-bit time wraps: from 65530 to 10 is 16
        // ms.
        uint16_t t = static_cast<uint16_t>(now - led.previousStart);
        const uint32_t current = led_getDutycycle(led.ledPin);
        const uint32_t span = static_cast<uint32_t>(led.maxPWM - led.minPWM);
        minLevel = led.minPWM;
        maxLevel = led.maxPWM;
        // 1 to 4 in this order: a phase change takes effect in the same pass.
        if (led.state == LED_RISING) {
            uint32_t duty;
            // From 20 to 100 in 400 ms, t = 100 gives 20 + 100 * 80 / 400 = 40. The comparison
            // also keeps a rise time of 0 away from the division.
            if (t < riseTime) {
                duty = led.minPWM + static_cast<uint32_t>(t) * span / riseTime;
                // Never step back while rising: an LED already at 50 stays there until the ramp
                // has caught up.
                if (duty < current) {
                    duty = current;
                }
            } else {
                duty = led.maxPWM;
                led.state = led.halvePeriod != 0 ? LED_HIGH : LED_IDLE;
                events |= EVENT_AT_MAX;
            }
            led_setDutycycle(led.ledPin, duty);
        }
        if (led.state == LED_HIGH && t >= led.halvePeriod) {
            // Advancing by the half period instead of to the present time keeps late passes from
            // stretching the blink. With a half period of 500 and t = 520, the fall below starts
            // at t = 20.
            led.previousStart = static_cast<uint16_t>(led.previousStart + led.halvePeriod);
            t = static_cast<uint16_t>(t - led.halvePeriod);
            led.state = LED_FALLING;
            events |= EVENT_REDUCING;
        }
        if (led.state == LED_FALLING) {
            uint32_t duty;
            if (t < fallTime) {
                duty = led.maxPWM - span * static_cast<uint32_t>(t) / fallTime;
                if (duty > current) {
                    duty = current;
                }
            } else {
                duty = led.minPWM;
                led.state = led.halvePeriod != 0 ? LED_LOW : LED_IDLE;
                events |= EVENT_AT_MIN;
            }
            led_setDutycycle(led.ledPin, duty);
        }
        // Here t is left as it is, since the rising step has already been passed; the next pass
        // computes it from the new start.
        if (led.state == LED_LOW && t >= led.halvePeriod) {
            led.previousStart = static_cast<uint16_t>(led.previousStart + led.halvePeriod);
            led.state = LED_RISING;
            events |= EVENT_INCREASING;
        }
        if (led.state == LED_IDLE) {
            events |= EVENT_IDLE;
        }
    }
    // Logging waits until the guard has ended and uses the copied values, so interrupts are not
    // held off for it.
    const int at = static_cast<int>(now);
    if (events & EVENT_AT_MAX) {
        diag_logmsg(LOG_OTHERIO | LOG_DEBUG, "%s dispense LED at max: %d", led.name, maxLevel);
    }
    if (events & EVENT_REDUCING) {
        diag_logmsg(LOG_OTHERIO | LOG_DEBUG, "reducing %s dispense LED @%dms", led.name, at);
    }
    if (events & EVENT_AT_MIN) {
        diag_logmsg(LOG_OTHERIO | LOG_DEBUG, "%s dispense LED at min: %d", led.name, minLevel);
    }
    if (events & EVENT_INCREASING) {
        diag_logmsg(LOG_OTHERIO | LOG_DEBUG, "increasing %s dispense LED @%dms", led.name, at);
    }
    if (events & EVENT_IDLE) {
        diag_logmsg(LOG_OTHERIO | LOG_DEBUG, "%s dispense LED idle @%dms", led.name, at);
    }
}
}  // namespace

// The low half is the rise time, the high half the fall time: 0x012C00C8 means 200 ms up and 300
// ms down. Phases and levels are kept, so a running fade goes on with the new times.
void dispense_init(uint32_t times) {
    riseTime = static_cast<uint16_t>(times & 0xFFFF);
    fallTime = static_cast<uint16_t>(times >> 16);
    diag_logmsg(LOG_OTHERIO | LOG_DEBUG, "Led rise/fall times: %d/%d ms", riseTime, fallTime);
    assignRecords();
}

void dispense_setLeftLed(uint32_t percent) { setDispenseLedInfoForIdle(leds[LEFT], limitLevel(percent & 0xFF)); }

void dispense_setRightLed(uint32_t percent) { setDispenseLedInfoForIdle(leds[RIGHT], limitLevel(percent & 0xFF)); }

void dispense_blinkLeftLed(uint32_t data) { blink(leds[LEFT], data); }

void dispense_blinkRightLed(uint32_t data) { blink(leds[RIGHT], data); }

void dispense_updateLeds() {
    updateLed(leds[LEFT]);
    updateLed(leds[RIGHT]);
}

// Stops the phases only and writes no duty; later updates return at their idle test until a new
// command arrives.
void dispense_powerDown() {
    for (T_DISPENSE_LED_INFO& led : leds) {
        led.state = LED_IDLE;
        led.halvePeriod = 0;
    }
}

const T_DISPENSE_LED_INFO& dispense_info(unsigned index) { return leds[index < 2 ? index : 0]; }
