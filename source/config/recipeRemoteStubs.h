#pragma once
// What the controller's recipe commands (26 and 36) need of the recipe
// records: the recipe block table, the recipe list and the recipe names.
//
// Placeholder declarations: the recipe records and recipe logic module is
// not written yet. When it is, its own header takes over these
// declarations and recipeRemoteStubs.cpp goes.
#include <cstdint>

#include "common/types.h"
#include "config/configRecords.h"

// One record of the controller recipe block: parameter number, size (1 u8,
// 2 u16, -1 s8, -2 s16, -4 s32), multiplier and the source field.
struct T_RCD_CONVERT {
    int16_t nr;
    int8_t size;
    uint32_t factor;
    const void* ptr;
};

// Ended by a record with number -1.
extern const T_RCD_CONVERT recipe_parameterConvert[];

// The recipe at list position i; nullptr beyond the list.
const recipe_t* recipe_getRecipeByOrderInRCU(uint8_t i);
// For a copy: isCopy set and the copy number - 1; 0 for a real recipe.
T_RECIPE_INDEX recipe_getCopiedRecipeIndex(const recipe_t* recipe);
// The first recipe whose copy number is n; nullptr when there is none.
const recipe_t* recipe_getRecipeByCopyIndex(uint8_t n);
// The name shown for the recipe.
const char* recipe_getName(const recipe_t* recipe);
