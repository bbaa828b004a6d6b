#pragma once
// The active recipe: the copy of the chosen recipe handed to brewing and the
// values derived from it for the controller's recipe block. Written only by
// recipe_setActiveRecipe; the recipe block table points into it.
#include <cstdint>

#include "common/types.h"
#include "config/configRecords.h"

struct T_ACTIVE_RECIPE {
    recipe_t activeRecipe;
    T_RECIPE_INDEX activeRecipeIndex;
    uint16_t cupVolume;
    uint16_t priceLow;
    uint16_t priceHigh;
    uint16_t pluCode;
    uint32_t Ingredient1;  // dosing times in milliseconds, canisters 1..6
    uint32_t Ingredient2;
    uint32_t Ingredient3;
    uint32_t Ingredient4;
    uint32_t Ingredient5;
    uint32_t Ingredient6;
};
extern T_ACTIVE_RECIPE recipe_active;
