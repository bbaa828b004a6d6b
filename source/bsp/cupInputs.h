#pragma once
// The three cup sensor inputs, read from the coprocessor.

enum T_CUP_INPUT {
    CUP_SENSORS_SELECT = 0,
    CUP_SENSOR_WATER = 1,
    CUP_SENSOR_COFFEE = 2,
};
constexpr int CUP_INPUT_COUNT = 3;

// Reads the sensor's register; true when active; false for other numbers.
bool cup_getInputState(int sensor);
