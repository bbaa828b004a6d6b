#pragma once
// Proxies of the coprocessor's peripherals: backlight, dispense LEDs, status
// (debug) LED, audio and cup sensors. All notices in module OtherIO.
#include <cstdint>

#include "bsp/cupInputs.h"

// Audio.
void audio_init();
void audio_play(uint16_t sample);
void audio_setVolume(int32_t volume);

// Backlight: the last intensity sent is 8 after led_initBacklight.
void led_initBacklight();
void led_backlightIntensity(uint8_t intensity);
uint8_t led_getBacklightIntensity();

// Dispense LEDs (levels 0..100).
void dispense_init(uint16_t riseMs, uint16_t fallMs);
void dispense_setLeftLed(uint8_t level);
void dispense_setRightLed(uint8_t level);
void dispense_blinkLeftLed(uint8_t levelA, uint8_t levelB, uint16_t periodMs);
void dispense_blinkRightLed(uint8_t levelA, uint8_t levelB, uint16_t periodMs);

// Status LED. A pattern is a text of 'X' (on) and anything else (off), at
// most 16 characters; one step every 400 ms.
constexpr int LED_PATTERN_MAX = 16;
void led_initDebugLed(const char* pattern);
void led_setDebugPattern(const char* pattern);
const char* led_getDebugPattern();
// Writes the state only when it differs from the one sent last; true then.
bool led_setState(bool on);
// Task-loop step.
void led_debugLedTask();

// Power-down (timer thread): backlight 0, both dispense LEDs off, status LED
// off. Each write is skipped when the channel stays busy.
void led_powerDownOutputs();

// Cup sensors, polled every periodMs (at least) in the order 0, 1, 2.
void cup_initSensors(uint16_t periodMs);
void cup_sensorPollTask();
bool cup_isSensorActivated(T_CUP_INPUT sensor);
