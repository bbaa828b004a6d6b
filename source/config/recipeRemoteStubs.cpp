// The controller recipe block and placeholders of the recipe logic.
//
// Missing (placeholders): the 77 parameters of recipe_parameterConvert
// (only the end marker is here) with the active recipe they read, the copy
// numbers (every recipe counts as a real one, no copy is found) and the
// translated names (the custom name field is given as it stands). The
// record reader and the block walk are complete.
#include "config/recipeRemoteStubs.h"

#include <cstring>

#include "config/modelFiles.h"
#include "src/diagLog.h"

const T_RCD_CONVERT recipe_parameterConvert[] = {
    {-1, 0, 0, nullptr},
};
const uint16_t RECIPE_PARAMETER_COUNT = sizeof recipe_parameterConvert / sizeof recipe_parameterConvert[0];

namespace {

int16_t recipeNumberAt(const void* records, uint16_t index) {
    return static_cast<const T_RCD_CONVERT*>(records)[index].nr;
}

void recipeRead(const void* records, uint16_t index, T_PARAM_PAIR* out) {
    recipe_readParameter(&static_cast<const T_RCD_CONVERT*>(records)[index], index, out);
}

}  // namespace

void recipe_readParameter(const T_RCD_CONVERT* record, uint16_t position, T_PARAM_PAIR* out) {
    if (out == nullptr) return;
    std::memset(out, 0, sizeof *out);
    if (record == nullptr) return;
    out->nr = record->nr;
    const void* p = record->ptr;
    int64_t raw = 0;
    switch (record->size) {
        case 1: {
            uint8_t v = 0;
            if (p != nullptr) std::memcpy(&v, p, sizeof v);
            raw = v;
            break;
        }
        case 2: {
            uint16_t v = 0;
            if (p != nullptr) std::memcpy(&v, p, sizeof v);
            raw = v;
            break;
        }
        case -1: {
            int8_t v = 0;
            if (p != nullptr) std::memcpy(&v, p, sizeof v);
            raw = v;
            break;
        }
        case -2: {
            int16_t v = 0;
            if (p != nullptr) std::memcpy(&v, p, sizeof v);
            raw = v;
            break;
        }
        case -4: {
            int32_t v = 0;
            if (p != nullptr) std::memcpy(&v, p, sizeof v);
            raw = v;
            break;
        }
        default:
            diag_logmsg(LOG_REMOTE | LOG_ERROR, "bad recipe parameter: %d", position);
            return;
    }
    uint64_t product = static_cast<uint64_t>(raw) * record->factor;
    out->value = static_cast<int32_t>(static_cast<uint32_t>(product));
}

void recipe_getBlock(const T_RCD_CONVERT* table, uint16_t count, uint16_t position, T_PARAM_BLOCK* out) {
    T_PARAM_TABLE t{table, table != nullptr ? count : static_cast<uint16_t>(0), recipeNumberAt, recipeRead};
    param_getBlock(&t, position, out);
}

void recipe_getParameterBlock(uint16_t position, T_PARAM_BLOCK* out) {
    recipe_getBlock(recipe_parameterConvert, RECIPE_PARAMETER_COUNT, position, out);
}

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
