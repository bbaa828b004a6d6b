#pragma once
// The board's digital inputs 0..3 (input 3 is the power-fail signal).
// This board reads no line: every input reports 0. Tests may install an
// input hook through the platform layer (platform_setInputHook).
#include <cstdint>

constexpr uint8_t BOARD_INPUT_POWER_FAIL = 3;

int digitalRead(uint8_t input);
