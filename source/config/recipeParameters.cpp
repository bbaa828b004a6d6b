// The recipe parameter block: the controller recipe table over the active
// recipe, its value reader and the block walk.
#include "config/recipeParameters.h"

#include <cstring>

#include "config/recipeActive.h"
#include "src/diagLog.h"

// Parameter number, size, factor, source; ascending numbers.
const T_RCD_CONVERT recipe_parameterConvert[RECIPE_PARAMETER_COUNT] = {
    {0, 1, 1, &recipe_active.activeRecipe.NameIndex},
    {1, 1, 1, &recipe_active.activeRecipe.Active},
    {3, 2, 1, &recipe_active.priceHigh},
    {4, 2, 1, &recipe_active.cupVolume},
    {5, 1, 1, &recipe_active.activeRecipe.Multicup},
    {6, 1, 1, &recipe_active.activeRecipe.RecipeKeyFunction},
    {8, 1, 1, &recipe_active.activeRecipe.LeakOutTime},
    {9, 2, 100, recipe_active.activeRecipe.unit1.DVwait},
    {10, 1, 10, &recipe_active.activeRecipe.unit1.DV},
    {11, 1, 100, &recipe_active.activeRecipe.unit1.RinseWait},
    {12, 1, 10, &recipe_active.activeRecipe.unit1.Rinse},
    {13, 1, 100, &recipe_active.activeRecipe.unit1.IngredientAwait},
    {14, -4, 1, &recipe_active.Ingredient1},
    {15, 1, 100, &recipe_active.activeRecipe.unit1.IngredientBwait},
    {16, -4, 1, &recipe_active.Ingredient2},
    {25, 1, 100, &recipe_active.activeRecipe.unit1.MixerWait},
    {26, 1, 100, &recipe_active.activeRecipe.unit1.Mixer},
    {27, 2, 100, recipe_active.activeRecipe.unit2.DVwait},
    {28, 1, 10, &recipe_active.activeRecipe.unit2.DV},
    {29, 1, 100, &recipe_active.activeRecipe.unit2.RinseWait},
    {30, 1, 10, &recipe_active.activeRecipe.unit2.Rinse},
    {31, 1, 100, &recipe_active.activeRecipe.unit2.IngredientAwait},
    {32, -4, 1, &recipe_active.Ingredient3},
    {33, 1, 100, &recipe_active.activeRecipe.unit2.IngredientBwait},
    {34, -4, 1, &recipe_active.Ingredient4},
    {35, 1, 100, &recipe_active.activeRecipe.unit2.MixerWait},
    {36, 1, 100, &recipe_active.activeRecipe.unit2.Mixer},
    {37, 2, 100, recipe_active.activeRecipe.unit3.DVwait},
    {38, 1, 10, &recipe_active.activeRecipe.unit3.DV},
    {39, 1, 100, &recipe_active.activeRecipe.unit3.RinseWait},
    {40, 1, 10, &recipe_active.activeRecipe.unit3.Rinse},
    {41, 1, 100, &recipe_active.activeRecipe.unit3.IngredientAwait},
    {42, -4, 1, &recipe_active.Ingredient5},
    {43, 1, 100, &recipe_active.activeRecipe.unit3.IngredientBwait},
    {44, -4, 1, &recipe_active.Ingredient6},
    {45, 1, 100, &recipe_active.activeRecipe.unit3.MixerWait},
    {46, 1, 100, &recipe_active.activeRecipe.unit3.Mixer},
    {47, 1, 100, &recipe_active.activeRecipe.DV4wait},
    {48, 1, 10, &recipe_active.activeRecipe.DV4},
    {49, 1, 100, &recipe_active.activeRecipe.DV5wait},
    {50, 1, 10, &recipe_active.activeRecipe.DV5},
    {51, 1, 100, &recipe_active.activeRecipe.DV6wait},
    {52, 1, 10, &recipe_active.activeRecipe.DV6},
    {53, 1, 1, &recipe_active.activeRecipe.RangeIngredient1},
    {54, 1, 1, &recipe_active.activeRecipe.RangeIngredient2},
    {55, 1, 1, &recipe_active.activeRecipe.RangeIngredient3},
    {56, 1, 1, &recipe_active.activeRecipe.RangeIngredient4},
    {57, 1, 1, &recipe_active.activeRecipe.RangeIngredient5},
    {58, 1, 1, &recipe_active.activeRecipe.RangeIngredient6},
    {59, -1, 1, &recipe_active.activeRecipe.Strength1},
    {60, -1, 1, &recipe_active.activeRecipe.Strength2},
    {61, -1, 1, &recipe_active.activeRecipe.Strength3},
    {62, -1, 1, &recipe_active.activeRecipe.Strength4},
    {63, -1, 1, &recipe_active.activeRecipe.Strength5},
    {64, -1, 1, &recipe_active.activeRecipe.Strength6},
    {74, 1, 100, &recipe_active.activeRecipe.KW3wait},
    {75, 1, 10, &recipe_active.activeRecipe.KW3},
    {77, 1, 1, &recipe_active.activeRecipe.unit1.stepsA},
    {78, 1, 1, &recipe_active.activeRecipe.RangeConfiguration},
    {79, 2, 1, &recipe_active.priceLow},
    {80, 1, 1, &recipe_active.activeRecipe.unit1.MixerSpeed1},
    {81, 1, 1, &recipe_active.activeRecipe.unit1.MixerSpeedRatio},
    {82, 1, 1, &recipe_active.activeRecipe.unit1.MixerSpeed2},
    {83, 1, 1, &recipe_active.activeRecipe.unit2.MixerSpeed1},
    {84, 1, 1, &recipe_active.activeRecipe.unit2.MixerSpeedRatio},
    {85, 1, 1, &recipe_active.activeRecipe.unit2.MixerSpeed2},
    {86, 1, 1, &recipe_active.activeRecipe.unit3.MixerSpeed1},
    {87, 1, 1, &recipe_active.activeRecipe.unit3.MixerSpeedRatio},
    {88, 1, 1, &recipe_active.activeRecipe.unit3.MixerSpeed2},
    {95, 1, 1, &recipe_active.activeRecipe.CountRecipeTwice},
    {98, 1, 1, &recipe_active.activeRecipe.unit1.stepsB},
    {99, 1, 1, &recipe_active.activeRecipe.unit2.stepsA},
    {100, 1, 1, &recipe_active.activeRecipe.unit2.stepsB},
    {101, 1, 1, &recipe_active.activeRecipe.unit3.stepsA},
    {102, 1, 1, &recipe_active.activeRecipe.unit3.stepsB},
    {132, 2, 1, &recipe_active.pluCode},
    {133, 1, 1, &recipe_active.activeRecipe.externalProduct},
    {-1, 0, 0, nullptr},
};

namespace {

// Callback handed to the block walk, which sees the table only as an untyped pointer. The cast is
// valid only for an array of T_RCD_CONVERT, and index is not checked here, so it must stay below
// the count given with the table.
int16_t recipeNumberAt(const void* records, uint16_t index) {
    return static_cast<const T_RCD_CONVERT*>(records)[index].nr;
}

// Second callback of the walk. The index is used twice: it selects the record and goes along as
// the position, which the reader needs only for its error message.
void recipeRead(const void* records, uint16_t index, T_PARAM_PAIR* out) {
    recipe_readParameter(&static_cast<const T_RCD_CONVERT*>(records)[index], index, out);
}

}  // namespace

// Clears the result first and then fills it in steps, so each early return leaves a defined pair:
// 0 and 0 without a record, the record's number with value 0 when there is no source or the size
// is unknown.
void recipe_readParameter(const T_RCD_CONVERT* record, uint16_t position, T_PARAM_PAIR* out) {
    if (out == nullptr) return;
    std::memset(out, 0, sizeof *out);
    if (record == nullptr) return;
    // Set before the size is looked at, so a record with a bad size still answers under its own
    // number.
    out->nr = record->nr;
    int64_t raw = 0;
    bool known = true;
    if (record->ptr == nullptr) {
        // This list must name the same sizes as the switch below; a size added in one place only
        // would be treated differently with and without a source. The end marker has size 0 and no
        // source, so reading it ends in the error log.
        known = record->size == 1 || record->size == 2 || record->size == -1 || record->size == -2 || record->size == -4;
        if (known) return;  // a record without a source sends 0
    } else {
        // The sources lie in packed records: read through memcpy.
        switch (record->size) {
            // The unsigned type decides the widening: a stored byte 0xFF becomes 255 here, but -1
            // under size -1.
            case 1: {
                uint8_t v;
                std::memcpy(&v, record->ptr, sizeof v);
                raw = v;
                break;
            }
            // Takes two bytes in the processor's own byte order, also for the DVwait sources,
            // which the table names without an address operator.
            case 2: {
                uint16_t v;
                std::memcpy(&v, record->ptr, sizeof v);
                raw = v;
                break;
            }
            case -1: {
                int8_t v;
                std::memcpy(&v, record->ptr, sizeof v);
                raw = v;
                break;
            }
            case -2: {
                int16_t v;
                std::memcpy(&v, record->ptr, sizeof v);
                raw = v;
                break;
            }
            // The one case that reads four bytes; the table uses it for Ingredient1 to
            // Ingredient6, so these sources must be 32 bits wide.
            case -4: {
                int32_t v;
                std::memcpy(&v, record->ptr, sizeof v);
                raw = v;
                break;
            }
            default:
                known = false;
                break;
        }
    }
    if (!known) {
        // Logs the table index, not the parameter number: index 2 is the record of parameter 3.
        diag_logmsg(LOG_REMOTE | LOG_ERROR, "bad recipe parameter: %d", position);
        return;
    }
    // Cannot overflow: even the lowest s32 times the highest u32 factor stays within 64 signed
    // bits. A stored 25 with factor 100 gives 2500.
    int64_t value = raw * static_cast<int64_t>(record->factor);
    // Going through unsigned types drops the high bits without undefined behaviour and keeps the
    // sign of small negatives: -5 becomes 0xFFFFFFFB and is -5 again. A product of 3000000000
    // would come out as -1294967296.
    out->value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

void recipe_getBlock(const T_RCD_CONVERT* table, uint16_t count, uint16_t position, T_PARAM_BLOCK* out) {
    // A null table gets count 0, so the walk is told there are no records to visit. The cast keeps
    // the conditional a uint16_t; a plain 0 would make it an int, which braces can reject as
    // narrowing.
    T_PARAM_TABLE t{table, table != nullptr ? count : static_cast<uint16_t>(0), recipeNumberAt, recipeRead};
    // The descriptor is a local, so its address is good only until this call returns.
    param_getBlock(&t, position, out);
}

// The count includes the end marker at index 77. Adding a parameter means raising the constant as
// well: too many rows do not compile, while too few leave zero-filled records behind the marker.
void recipe_getParameterBlock(uint16_t position, T_PARAM_BLOCK* out) {
    recipe_getBlock(recipe_parameterConvert, RECIPE_PARAMETER_COUNT, position, out);
}
