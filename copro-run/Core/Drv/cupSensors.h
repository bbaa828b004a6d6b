#pragma once
// Debounced cup-sensor inputs.
#include <cstdint>

enum T_CUP_INPUT : uint8_t {
    CUP_SENSORS_SELECT = 0,  // PG2, active low
    CUP_SENSOR_WATER = 1,    // PF15, active high
    CUP_SENSOR_COFFEE = 2,   // PC7, active high
};

constexpr uint8_t CUP_INPUT_COUNT = 3;

void cupSensors_init(uint16_t pollPeriodMs, uint8_t stabilityCount);
// Every loop pass; polls every poll period.
void cupSensors_task();
// True while the input has been read active for the stability count of
// polls in a row.
bool cupSensors_isActivated(T_CUP_INPUT input);
