// The default table of the recipe logic's outside calls.
#include "config/recipeExternals.h"

#include "media/resources.h"
#include "src/translations.h"

namespace {

const char* bySubindex(const char* prefix, uint16_t subIndex) {
    int16_t index = tlf_findIndexBySubindices(prefix, subIndex, 0);
    return index >= 0 ? tlf_translate(index) : nullptr;
}

uint16_t iconCount() { return res_getNoOfCategoryResources(1); }

// Placeholders until the credit service offers the controller's values.
uint8_t normalPolicy() { return 0; }
uint16_t noCredit() { return 0; }
uint16_t noTokens() { return 0; }

const T_RECIPE_EXTERNALS defaults = {
    tlf_translate, tlf_translateSecondary, bySubindex, tlf_recipeToLanguageIndex,
    iconCount,     normalPolicy,           noCredit,   noTokens,
};

const T_RECIPE_EXTERNALS* current = &defaults;

}  // namespace

void recipe_setExternals(const T_RECIPE_EXTERNALS* externals) { current = externals != nullptr ? externals : &defaults; }

const T_RECIPE_EXTERNALS* recipe_getExternals() { return current; }
