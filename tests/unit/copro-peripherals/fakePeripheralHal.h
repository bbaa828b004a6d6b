#pragma once
// The peripheral part of a board interface without a board, beside
// tests/unit/copro-run/fakeHal.h: plain variables. No EEPROM answers (every
// byte reads 0: always ready, erased cells read as 0).
#include <cstdint>

#include "Core/Hal/halPeripherals.h"

struct T_FAKE_PERIPHERALS {
    uint32_t compare[HAL_PWM_CHANNEL_COUNT];
    uint32_t period[HAL_PWM_TIMER_COUNT];
    bool statusHigh;
    uint16_t dac;
    bool timerRunning;
    uint16_t autoReload;
    bool cupHigh[3];
    unsigned eepromTransfers;
};

extern T_FAKE_PERIPHERALS fakePeripherals;

void fakePeripherals_reset();
