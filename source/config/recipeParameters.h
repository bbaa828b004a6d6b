#pragma once
// The recipe parameter block: the active recipe as numbered parameters for
// the machine controller (command 26).
#include <cstdint>

#include "config/paramBlock.h"

// One record of the controller recipe block: parameter number, size (1 u8,
// 2 u16, -1 s8, -2 s16, -4 s32), multiplier and the source field.
struct T_RCD_CONVERT {
    int16_t nr;
    int8_t size;
    uint32_t factor;
    const void* ptr;
};

// 77 parameters in ascending number, then the end marker (number -1).
constexpr uint16_t RECIPE_PARAMETER_COUNT = 78;
extern const T_RCD_CONVERT recipe_parameterConvert[RECIPE_PARAMETER_COUNT];

// The value of the record at table position: read by size, multiplied in 64
// bits, the low 32 bits sent signed. Another size logs the error "bad recipe
// parameter: %d" with the position and gives 0.
void recipe_readParameter(const T_RCD_CONVERT* record, uint16_t position, T_PARAM_PAIR* out);
// The walk over any recipe-style table of count records (end marker included).
void recipe_getBlock(const T_RCD_CONVERT* table, uint16_t count, uint16_t position, T_PARAM_BLOCK* out);
// The block of recipe_parameterConvert at position (a multiple of 20).
void recipe_getParameterBlock(uint16_t position, T_PARAM_BLOCK* out);
