// Proxies of the coprocessor's peripherals.
#include "drv/peripherals.h"

#include <cstring>

#include "bsp/sysTick.h"
#include "src/coprocessor.h"
#include "src/diagLog.h"

namespace {

// Turns calls for sound, backlight, LEDs and volume into register writes to the coprocessor, and
// polls the cup inputs. The backlight level and the status LED state are remembered as last sent,
// so that an unchanged value causes no write. The blink pattern and the cup sensors advance only
// through their task functions, which compare a stored stamp with the millisecond ticker and
// return at once until their interval has passed. The power-down path uses the FromTick write and
// updates the remembered values only when that write succeeds.
constexpr uint8_t BACKLIGHT_START = 8;
constexpr uint16_t LED_STEP_MS = 400;
const char DEFAULT_PATTERN[] = "X.";

uint8_t backlight = BACKLIGHT_START;

bool ledState = false;
char pattern[LED_PATTERN_MAX + 1] = "";
int patternLength = 0;
int patternPosition = 0;
uint16_t ledStamp = 0;

uint16_t cupPeriod = 250;
uint16_t cupStamp = 0;
bool cupStates[CUP_INPUT_COUNT] = {false, false, false};

// Packs a blink command into one word: period in the upper 16 bits, levelB in bits 8 to 15, levelA
// in bits 0 to 7. Levels 100 and 0 with 500 ms give 500 * 65536 + 0 * 256 + 100 = 32768100. The
// casts keep the product unsigned, since a long period would overflow a signed int.
uint32_t blinkValue(uint8_t levelA, uint8_t levelB, uint16_t periodMs) {
    return static_cast<uint32_t>(periodMs) * 65536u + static_cast<uint32_t>(levelB) * 256u + levelA;
}

}  // namespace

// --- audio ---------------------------------------------------------------------

void audio_init() {}

void audio_play(uint16_t sample) { coprocessor_write0(COPRO_REG_AUDIO_PLAY, sample); }

void audio_setVolume(int32_t volume) {
    // Only the low 16 bits go out, so a volume of -1 is sent as 0xFFFF while the log shows -1.
    coprocessor_write0(COPRO_REG_AUDIO_VOLUME, static_cast<uint32_t>(volume) & 0xFFFFu);
    diag_logmsg(static_cast<uint16_t>(LOG_OTHERIO) | LOG_NOTICE, "Volume: %d", static_cast<int>(volume));
}

// --- backlight -----------------------------------------------------------------

void led_initBacklight() { backlight = BACKLIGHT_START; }

void led_backlightIntensity(uint8_t intensity) {
    if (intensity == backlight) return;
    coprocessor_write0(COPRO_REG_BACKLIGHT, intensity);
    diag_logmsg(static_cast<uint16_t>(LOG_OTHERIO) | LOG_NOTICE, "Backlight setpoint: %d", intensity);
    backlight = intensity;
}

uint8_t led_getBacklightIntensity() { return backlight; }

// --- dispense LEDs ---------------------------------------------------------------

void dispense_init(uint16_t riseMs, uint16_t fallMs) {
    coprocessor_write0(COPRO_REG_LED_FADE, static_cast<uint32_t>(fallMs) * 65536u + riseMs);
}

void dispense_setLeftLed(uint8_t level) { coprocessor_write0(COPRO_REG_LED_LEFT, level); }

void dispense_setRightLed(uint8_t level) { coprocessor_write0(COPRO_REG_LED_RIGHT, level); }

void dispense_blinkLeftLed(uint8_t levelA, uint8_t levelB, uint16_t periodMs) {
    coprocessor_write0(COPRO_REG_LED_LEFT_BLINK, blinkValue(levelA, levelB, periodMs));
}

void dispense_blinkRightLed(uint8_t levelA, uint8_t levelB, uint16_t periodMs) {
    coprocessor_write0(COPRO_REG_LED_RIGHT_BLINK, blinkValue(levelA, levelB, periodMs));
}

// --- status LED ------------------------------------------------------------------

void led_setDebugPattern(const char* newPattern) {
    if (newPattern == nullptr) newPattern = "";
    // The text is cut at 16 characters, which leaves room for the terminator in the 17-byte
    // buffer.
    size_t length = strnlen(newPattern, LED_PATTERN_MAX);
    std::memcpy(pattern, newPattern, length);
    pattern[length] = '\0';
    patternLength = static_cast<int>(length);
    patternPosition = 0;
    diag_logmsg(static_cast<uint16_t>(LOG_OTHERIO) | LOG_NOTICE, "Use blink pattern \"%s\"", pattern);
}

void led_initDebugLed(const char* newPattern) {
    ledStamp = msTicker.load();
    led_setDebugPattern(newPattern);
}

const char* led_getDebugPattern() { return pattern; }

bool led_setState(bool on) {
    if (on == ledState) return false;
    coprocessor_write0(COPRO_REG_STATUS_LED, on ? 1u : 0u);
    ledState = on;
    return true;
}

void led_debugLedTask() {
    // Besides giving a default of 400 ms on and 400 ms off, this guarantees a non-zero divisor for
    // the modulo below.
    if (patternLength == 0) led_setDebugPattern(DEFAULT_PATTERN);
    if (sysTick_elapsed(ledStamp) < LED_STEP_MS) return;
    // The stamp restarts from the present time, so a late pass stretches its step and no steps are
    // caught up.
    ledStamp = msTicker.load();
    led_setState(pattern[patternPosition] == 'X');
    patternPosition = (patternPosition + 1) % patternLength;
}

void led_powerDownOutputs() {
    // The remembered level changes only after a successful write. If the channel was busy, the old
    // level stays and a later request for 0 is still sent.
    if (coprocessor_write0FromTick(COPRO_REG_BACKLIGHT, 0)) {
        backlight = 0;
        diag_logmsg(static_cast<uint16_t>(LOG_OTHERIO) | LOG_NOTICE, "Backlight setpoint: %d", 0);
    }
    coprocessor_write0FromTick(COPRO_REG_LED_LEFT, 0);
    coprocessor_write0FromTick(COPRO_REG_LED_RIGHT, 0);
    if (coprocessor_write0FromTick(COPRO_REG_STATUS_LED, 0)) ledState = false;
}

// --- cup sensors -------------------------------------------------------------------

void cup_initSensors(uint16_t periodMs) {
    cupPeriod = periodMs;
    cupStamp = msTicker.load();
    // Clearing the states means that a sensor already active at this point is logged as ON by the
    // first poll.
    for (bool& s : cupStates) s = false;
}

void cup_sensorPollTask() {
    if (sysTick_elapsed(cupStamp) < cupPeriod) return;
    for (int sensor = 0; sensor < CUP_INPUT_COUNT; sensor++) {
        bool on = cup_getInputState(sensor);
        if (on != cupStates[sensor]) {
            diag_logmsg(static_cast<uint16_t>(LOG_OTHERIO) | LOG_NOTICE, on ? "cup sensor %d ON" : "cup sensor %d OFF", sensor);
        }
        cupStates[sensor] = on;
    }
    // Stamped after the inputs were read, so the next interval counts from the end of this poll.
    cupStamp = msTicker.load();
}

bool cup_isSensorActivated(T_CUP_INPUT sensor) {
    int index = static_cast<int>(sensor);
    if (index < 0 || index >= CUP_INPUT_COUNT) return false;
    return cupStates[index];
}
