#pragma once
// What the recipe logic and the price texts need of other modules: the
// translations, the recipe-icon bundle and the price policy, credit and
// tokens the machine controller reports.
//
// The calls go through one table so that tests can substitute fakes. The
// default table (recipeExternals.cpp) reaches the translations, the
// resources and the controller's credit values as the credit polling
// last received them (before any reply: the normal price policy, no
// credit, no tokens).
#include <cstdint>

struct T_RECIPE_EXTERNALS {
    // The text of a translation index in the selected / secondary language.
    const char* (*translate)(int16_t index);
    const char* (*translateSecondary)(int16_t index);
    // The text of the ID "prefix.subIndex" ("4.4.n", "4.9.n"); nullptr when
    // the ID does not exist.
    const char* (*translateBySubindex)(const char* prefix, uint16_t subIndex);
    // The translation index of recipe name n (984 + n).
    int16_t (*recipeToLanguageIndex)(uint8_t recipe);
    // Entries of the recipe-icon bundle (category 1).
    uint16_t (*recipeIconCount)();
    // What the controller reports with the credit: the price policy
    // (T_PRICE_POLICY_ID: 0 normal price, 1 low price, 2 free), credit, tokens.
    uint8_t (*pricePolicy)();
    uint16_t (*credit)();
    uint16_t (*tokens)();
};

// nullptr restores the default table.
void recipe_setExternals(const T_RECIPE_EXTERNALS* externals);
const T_RECIPE_EXTERNALS* recipe_getExternals();
