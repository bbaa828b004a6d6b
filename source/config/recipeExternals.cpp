// The default table of the recipe logic's outside calls.
#include "config/recipeExternals.h"

#include "media/resources.h"
#include "remote/remoteService_pay.h"
#include "src/translations.h"

namespace {

const char* bySubindex(const char* prefix, uint16_t subIndex) {
    // A negative index means the ID does not exist. It becomes nullptr here, so callers such as
    // recipe_getAllergens test one pointer and never see an index.
    int16_t index = tlf_findIndexBySubindices(prefix, subIndex, 0);
    return index >= 0 ? tlf_translate(index) : nullptr;
}

uint16_t iconCount() { return res_getNoOfCategoryResources(1); }

// The controller's values, from the credit polling.
uint8_t pricePolicy() { return remote_creditRecord()->productPricePolicyID; }
uint16_t credit() { return remote_getCredit(); }
uint16_t tokens() { return remote_getTokens(); }

// The entries are matched to the struct's fields by position. Neighbours such as credit and tokens
// share a signature, so a swap would compile without complaint.
const T_RECIPE_EXTERNALS defaults = {
    tlf_translate, tlf_translateSecondary, bySubindex, tlf_recipeToLanguageIndex,
    iconCount,     pricePolicy,            credit,     tokens,
};

const T_RECIPE_EXTERNALS* current = &defaults;

}  // namespace

// Keeps the pointer, not a copy: a substitute table must outlive its use.
void recipe_setExternals(const T_RECIPE_EXTERNALS* externals) { current = externals != nullptr ? externals : &defaults; }

const T_RECIPE_EXTERNALS* recipe_getExternals() { return current; }
