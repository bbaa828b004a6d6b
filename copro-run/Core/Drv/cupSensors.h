#pragma once
// Debounced cup-sensor inputs.
#include <cstdint>

enum T_CUP_INPUT : uint8_t {
    CUP_SENSORS_SELECT = 0,
    CUP_SENSOR_WATER = 1,
    CUP_SENSOR_COFFEE = 2,
};

void cupSensors_init(uint16_t pollPeriodMs, uint8_t stabilityCount);
void cupSensors_task();
bool cupSensors_isActivated(T_CUP_INPUT input);
