// Placeholders for the recipe records and recipe logic module. Missing:
// the 77 parameters of recipe_parameterConvert (only the end marker is
// here) with the active recipe they read, the copy numbers (every recipe
// counts as a real one, no copy is found) and the translated names (the
// custom name field is given as it stands).
#include "config/recipeRemoteStubs.h"

#include "config/modelFiles.h"

const T_RCD_CONVERT recipe_parameterConvert[] = {
    {-1, 0, 0, nullptr},
};

const recipe_t* recipe_getRecipeByOrderInRCU(uint8_t i) {
    if (i >= rcu.variant.NrRecipes || i >= RCU_MAX_RECIPES) return nullptr;
    return &rcu.recipes[i];
}

T_RECIPE_INDEX recipe_getCopiedRecipeIndex(const recipe_t*) { return 0; }

const recipe_t* recipe_getRecipeByCopyIndex(uint8_t) { return nullptr; }

const char* recipe_getName(const recipe_t* recipe) {
    static char name[NAME_COPY_SIZE];
    if (recipe == nullptr) return "???";
    config_copyName(name, recipe->CustomName);
    return name;
}
