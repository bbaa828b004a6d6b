#pragma once
// What the controller's recipe commands (26 and 36) need of the recipe
// records: the recipe block table and its walk, the recipe list and the
// recipe names.
//
// Placeholder declarations: the recipe records and recipe logic module is
// not written yet. When it is, its own header takes over these
// declarations and recipeRemoteStubs.cpp goes (the reader and the walk
// below are complete and may move there as they are).
#include <cstdint>

#include "common/types.h"
#include "config/configRecords.h"
#include "config/paramBlock.h"

// One record of the controller recipe block: parameter number, size (1 u8,
// 2 u16, -1 s8, -2 s16, -4 s32), multiplier and the source field.
struct T_RCD_CONVERT {
    int16_t nr;
    int8_t size;
    uint32_t factor;
    const void* ptr;
};

// Records of recipe_parameterConvert, end marker (number -1) included.
extern const uint16_t RECIPE_PARAMETER_COUNT;
extern const T_RCD_CONVERT recipe_parameterConvert[];

// Number and value of record position of a table: read by size, multiplied
// by the factor in 64 bits, the low 32 bits signed. Any other size logs the
// error "bad recipe parameter: %d" (the position) and gives 0.
void recipe_readParameter(const T_RCD_CONVERT* record, uint16_t position, T_PARAM_PAIR* out);
// The walk over any recipe-style table of count records (end marker included).
void recipe_getBlock(const T_RCD_CONVERT* table, uint16_t count, uint16_t position, T_PARAM_BLOCK* out);
// The block of recipe_parameterConvert at position (a multiple of 20).
void recipe_getParameterBlock(uint16_t position, T_PARAM_BLOCK* out);

// The recipe at list position i; nullptr beyond the list.
const recipe_t* recipe_getRecipeByOrderInRCU(uint8_t i);
// For a copy: isCopy set and the copy number - 1; 0 for a real recipe.
T_RECIPE_INDEX recipe_getCopiedRecipeIndex(const recipe_t* recipe);
// The first recipe whose copy number is n; nullptr when there is none.
const recipe_t* recipe_getRecipeByCopyIndex(uint8_t n);
// The name shown for the recipe.
const char* recipe_getName(const recipe_t* recipe);
