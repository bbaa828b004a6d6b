/*
 * Replaces the board with one global record: setters store their latest argument in
 * fakePeripherals, getters read it back, and calls without an observable result do nothing. A test
 * clears the record, presets inputs such as the cup levels, runs the code under test and then
 * reads the fields. PWM compares are stored per channel but periods per timer, and timerOf links
 * the two. The start record is held separately and survives a reset.
 */
#include "fakePeripheralHal.h"

#include <cstring>

T_FAKE_PERIPHERALS fakePeripherals;

namespace {
T_PERIPHERAL_START start = {true};
// Any channel other than HAL_PWM_TIM4_CH2 falls to TIM12, so a channel on a further timer needs
// its own case here.
T_HAL_PWM_TIMER timerOf(T_HAL_PWM_CHANNEL channel) {
    return channel == HAL_PWM_TIM4_CH2 ? HAL_PWM_TIM4 : HAL_PWM_TIM12;
}
}  // namespace

// Zeroing also makes the cup inputs read low and the audio timer count as stopped. The value given
// to hal_setPeripheralStart is kept.
void fakePeripherals_reset() { memset(&fakePeripherals, 0, sizeof(fakePeripherals)); }

void hal_setPeripheralStart(const T_PERIPHERAL_START& s) { start = s; }
const T_PERIPHERAL_START& hal_peripheralStart() { return start; }
void hal_eepromInit() {}
void hal_eepromTransfer(const uint8_t* command, uint16_t commandLength, uint8_t* data, uint16_t dataLength) {
    (void)command;
    (void)commandLength;
    for (uint16_t i = 0; i < dataLength; ++i) {
        data[i] = 0;
    }
    ++fakePeripherals.eepromTransfers;
}
void hal_pwmTimerInit(T_HAL_PWM_TIMER timer, uint16_t prescaler, uint16_t period, bool updateEvent) {
    (void)prescaler;
    (void)updateEvent;
    if (timer < HAL_PWM_TIMER_COUNT) {
        fakePeripherals.period[timer] = period;
    }
}
void hal_pwmChannelInit(T_HAL_PWM_CHANNEL channel, uint16_t compare) { hal_pwmSetCompare(channel, compare); }
void hal_pwmTimerStart(T_HAL_PWM_TIMER timer) { (void)timer; }
void hal_pwmSetCompare(T_HAL_PWM_CHANNEL channel, uint32_t compare) {
    if (channel < HAL_PWM_CHANNEL_COUNT) {
        // Only 16 bits are kept, as in a 16-bit compare register: 0x10005 is stored as 5.
        fakePeripherals.compare[channel] = compare & 0xFFFF;
    }
}
uint32_t hal_pwmCompare(T_HAL_PWM_CHANNEL channel) {
    return channel < HAL_PWM_CHANNEL_COUNT ? fakePeripherals.compare[channel] : 0;
}
uint32_t hal_pwmPeriod(T_HAL_PWM_CHANNEL channel) {
    return channel < HAL_PWM_CHANNEL_COUNT ? fakePeripherals.period[timerOf(channel)] : 0;
}
void hal_backlightPinOff() {}
void hal_statusLedInit(bool high) { fakePeripherals.statusHigh = high; }
void hal_statusLedWrite(bool high) { fakePeripherals.statusHigh = high; }
// The three DAC calls share one field, so it holds the last value whatever its width or alignment.
void hal_dacInit(uint16_t idleLeft12) { fakePeripherals.dac = idleLeft12; }
void hal_dacWrite8Right(uint8_t value) { fakePeripherals.dac = value; }
void hal_dacWrite12Left(uint16_t value) { fakePeripherals.dac = value; }
void hal_audioTimerStart(uint16_t autoReload) {
    fakePeripherals.autoReload = autoReload;
    fakePeripherals.timerRunning = true;
}
void hal_audioTimerStop() { fakePeripherals.timerRunning = false; }
void hal_audioTimerClearFlag() {}
bool hal_apb1Divided() { return true; }
void hal_cupInputsInit() {}
bool hal_cupInputHigh(uint8_t input) { return input < 3 && fakePeripherals.cupHigh[input]; }
