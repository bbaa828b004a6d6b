// Recipe and unit fields: accessors by name, the settings by id and the
// bit and text fields.
#include <cstring>

#include "config/modelFiles.h"
#include "config/recipes.h"

namespace {

// The flag stands for the whole recipe image and not for one recipe, so it is raised even when the
// pointer handed to a setter leads to a recipe outside rcu. A new setter has to call this after
// its write, or the edit is not seen as one to store.
inline void changed() { rcuChanged = true; }

// n must be 0 to 7. Setting bit 2 turns 0x01 into 0x05; clearing it again leaves the other bits
// alone. It does not raise the change flag, so callers follow it with changed().
inline void setBit(uint8_t* byte, int n, bool on) {
    if (on) {
        *byte = static_cast<uint8_t>(*byte | (1u << n));
    } else {
        *byte = static_cast<uint8_t>(*byte & ~(1u << n));
    }
}

}  // namespace

// ---------------------------------------------------------------- plain accessors

#define R_BYTE(getName, setName, field)                           \
    uint8_t getName(const recipe_t* r) { return r->field; }       \
    void setName(recipe_t* r, uint8_t v) {                        \
        r->field = v;                                             \
        changed();                                                \
    }
// Word fields go through rec_get16 and rec_set16, which keeps their byte layout out of the
// accessors. Like the other plain setters, this one accepts any value of its type; limits are
// checked earlier, in the write functions that work by id.
#define R_WORD(getName, setName, field)                           \
    uint16_t getName(const recipe_t* r) { return rec_get16(r->field); } \
    void setName(recipe_t* r, uint16_t v) {                       \
        rec_set16(r->field, v);                                   \
        changed();                                                \
    }
// For fields that can be negative. The getter returns int8_t, so a stored 0xFB arrives as -5 when
// widened to int32_t, where R_BYTE would deliver 251.
#define R_SBYTE(getName, setName, field)                          \
    int8_t getName(const recipe_t* r) { return r->field; }        \
    void setName(recipe_t* r, int8_t v) {                         \
        r->field = v;                                             \
        changed();                                                \
    }
// The unnamed uint8_t is the unit number. The pointer already selects the unit, so the number goes
// unused, but it must stay in the signature because readSetting and writeSetting call the unit
// accessors with it.
#define U_BYTE(getName, setName, field)                                 \
    uint8_t getName(const unit_t* u, uint8_t) { return u->field; }      \
    void setName(unit_t* u, uint8_t, uint8_t v) {                       \
        u->field = v;                                                   \
        changed();                                                      \
    }

// There is no matching setter: the table row for Id carries nullptr in its place, which makes
// writable() refuse a write by id. In this module the Id changes through recipe_setCopyIndex.
uint16_t getRecipeId(const recipe_t* r) { return rec_get16(r->Id); }
// Each of these lines expands to a getter and a setter with the given names, so a search for one
// of the functions ends here. They use the recipe pointer without a null test; the functions that
// work by id test it before calling them.
R_BYTE(getScreenPosition, setScreenPosition, ScreenPosition)
R_BYTE(getRecipeActive, setRecipeActive, Active)
R_WORD(getLowPriceSmall, setLowPriceSmall, PriceLowSmall)
R_WORD(getLowPriceNormal, setLowPriceNormal, PriceLowNormal)
R_WORD(getLowPriceLarge, setLowPriceLarge, PriceLowLarge)
R_WORD(getHighPriceSmall, setHighPriceSmall, PriceHighSmall)
R_WORD(getHighPriceNormal, setHighPriceNormal, PriceHighNormal)
R_WORD(getHighPriceLarge, setHighPriceLarge, PriceHighLarge)
R_WORD(getCupVolumeSmall, setCupVolumeSmall, CupVolumeSmall)
R_WORD(getCupVolumeNormal, setCupVolumeNormal, CupVolumeNormal)
R_WORD(getCupVolumeLarge, setCupVolumeLarge, CupVolumeLarge)
R_BYTE(getNoOfMultiCup, setNoOfMultiCup, Multicup)
R_BYTE(getRecipeFunction, setRecipeFunction, RecipeKeyFunction)
R_BYTE(getLeakOutTime, setLeakOutTime, LeakOutTime)
R_SBYTE(getIconHorizontal, setIconHorizontal, HorizontalPosition)
R_SBYTE(getIconVertical, setIconVertical, VerticalPosition)
R_BYTE(getCustomizeFlags, setCustomizeFlags, CustomizationFlags)
R_BYTE(getCupSizes, setCupSizes, CupSizes)
R_BYTE(getDV4wait, setDV4wait, DV4wait)
R_BYTE(getDV4, setDV4, DV4)
R_BYTE(getDV5wait, setDV5wait, DV5wait)
R_BYTE(getDV5, setDV5, DV5)
R_BYTE(getDV6wait, setDV6wait, DV6wait)
R_BYTE(getDV6, setDV6, DV6)
R_BYTE(getKW3wait, setKW3wait, KW3wait)
R_BYTE(getKW3, setKW3, KW3)
R_BYTE(getIngredient1Range, setIngredient1Range, RangeIngredient1)
R_BYTE(getIngredient2Range, setIngredient2Range, RangeIngredient2)
R_BYTE(getIngredient3Range, setIngredient3Range, RangeIngredient3)
R_BYTE(getIngredient4Range, setIngredient4Range, RangeIngredient4)
R_BYTE(getIngredient5Range, setIngredient5Range, RangeIngredient5)
R_BYTE(getIngredient6Range, setIngredient6Range, RangeIngredient6)
R_SBYTE(getStrength1, setStrength1, Strength1)
R_SBYTE(getStrength2, setStrength2, Strength2)
R_SBYTE(getStrength3, setStrength3, Strength3)
R_SBYTE(getStrength4, setStrength4, Strength4)
R_SBYTE(getStrength5, setStrength5, Strength5)
R_SBYTE(getStrength6, setStrength6, Strength6)
R_SBYTE(getVeganHorizontal, setVeganHorizontal, veganIconHorizontal)
R_SBYTE(getVeganVertical, setVeganVertical, veganIconVertical)

uint16_t getDVwait(const unit_t* u, uint8_t) { return rec_get16(u->DVwait); }
// Written out because DVwait is the one word among the unit fields; the parameter list has to
// match what ROW_UW rows expect.
void setDVwait(unit_t* u, uint8_t, uint16_t v) {
    rec_set16(u->DVwait, v);
    changed();
}
U_BYTE(getDV, setDV, DV)
U_BYTE(getRinseWait, setRinseWait, RinseWait)
U_BYTE(getRinse, setRinse, Rinse)
U_BYTE(getIngredientAwait, setIngredientAwait, IngredientAwait)
U_BYTE(getIngredientA, setIngredientA, IngredientA)
U_BYTE(getMotorStepsA, setMotorStepsA, stepsA)
U_BYTE(getIngredientBwait, setIngredientBwait, IngredientBwait)
U_BYTE(getIngredientB, setIngredientB, IngredientB)
U_BYTE(getMotorStepsB, setMotorStepsB, stepsB)
U_BYTE(getMixerWait, setMixerWait, MixerWait)
U_BYTE(getMixer, setMixer, Mixer)
U_BYTE(getMixerSpeed1, setMixerSpeed1, MixerSpeed1)
U_BYTE(getMixerSpeedRatio, setMixerSpeedRatio, MixerSpeedRatio)
U_BYTE(getMixerSpeed2, setMixerSpeed2, MixerSpeed2)

// ---------------------------------------------------------------- fields with rules

uint16_t recipe_getId(const recipe_t* recipe) { return recipe != nullptr ? rec_get16(recipe->Id) : 0; }
// The last two decimal digits of an Id are the copy number and the rest is the original: 1203 is
// copy 3 of 1200. A null recipe has Id 0 and so does not count as a copy.
bool recipe_isCopiedRecipe(const recipe_t* recipe) { return recipe_getId(recipe) % 100 != 0; }
uint8_t recipe_getCopyIndex(const recipe_t* recipe) { return static_cast<uint8_t>(recipe_getId(recipe) % 100); }
// The integer division drops the copy digits, 1203 / 100 * 100 = 1200, and an original maps to
// itself.
uint16_t recipe_getOriginalId(const recipe_t* recipe) {
    return static_cast<uint16_t>(recipe_getId(recipe) / 100 * 100);
}
void recipe_setCopyIndex(recipe_t* recipe, uint8_t n) {
    // A number above 99 would carry into the base: 1200 + 100 would make the recipe look like the
    // original 1300.
    if (recipe == nullptr || n > 99) return;
    // Built from the base Id, so a present copy number is replaced and not added to: 1203 with n =
    // 5 becomes 1205, and n = 0 gives back 1200.
    rec_set16(recipe->Id, static_cast<uint16_t>(recipe_getOriginalId(recipe) + n));
    changed();
}

// The custom name, custom icon and vegan icon choices share CustomizationFlags as bits 0, 1 and 2.
// Setting one of them here keeps the others, whereas setCustomizeFlags replaces the whole byte.
bool rcu_getCustomNameSelected(const recipe_t* recipe) { return (recipe->CustomizationFlags & 0x01) != 0; }
void rcu_setCustomNameSelected(recipe_t* recipe, bool on) {
    setBit(&recipe->CustomizationFlags, 0, on);
    changed();
}
bool rcu_getCustomIconSelected(const recipe_t* recipe) { return (recipe->CustomizationFlags & 0x02) != 0; }
void rcu_setCustomIconSelected(recipe_t* recipe, bool on) {
    setBit(&recipe->CustomizationFlags, 1, on);
    changed();
}
bool rcu_getVeganIconSelected(const recipe_t* recipe) { return (recipe->CustomizationFlags & 0x04) != 0; }
void rcu_setVeganIconSelected(recipe_t* recipe, bool on) {
    setBit(&recipe->CustomizationFlags, 2, on);
    changed();
}

void rcu_setCustomRecipeIcon(recipe_t* recipe, uint8_t n) {
    // An unchanged number returns before the flags are touched, so the custom icon bit stays as
    // rcu_setCustomIconSelected last left it and the recipes are not marked as changed.
    if (recipe->CustomIconNumber == n) return;
    recipe->CustomIconNumber = n;
    // Icon number 0 means no custom icon, so it clears the selection; any other number selects the
    // custom icon in the same step.
    setBit(&recipe->CustomizationFlags, 1, n != 0);
    changed();
}

bool rcu_getAllergenPresent(const recipe_t* recipe, uint8_t bit) {
    // The range test must come first: AllergensInfo holds eight bits, and a larger bit number
    // reads as not present.
    return bit < 8 && ((recipe->AllergensInfo >> bit) & 1u) != 0;
}
void rcu_setAllergenPresent(recipe_t* recipe, uint8_t bit, bool on) {
    if (bit >= 8) return;
    setBit(&recipe->AllergensInfo, bit, on);
    changed();
}

bool rcu_setRecipeKeyFunction(recipe_t* recipe, uint8_t function) {
    // False covers both a refused function above 3 and one that is already set, so the caller
    // cannot tell these apart. The plain setRecipeFunction behind the access table has neither
    // check.
    if (function > 3 || recipe->RecipeKeyFunction == function) return false;
    recipe->RecipeKeyFunction = function;
    changed();
    return true;
}

// This and the next two setters store exactly 0 or 1, while the matching readers take any nonzero
// byte as on, so a file that holds another nonzero value still reads as set.
void rcu_setIsPushAndHold(recipe_t* recipe, bool on) {
    recipe->PushAndHold = on ? 1 : 0;
    changed();
}
void rcu_setActive(recipe_t* recipe, bool on) {
    recipe->Active = on ? 1 : 0;
    changed();
}
void rcu_setDoubleCount(recipe_t* recipe, bool on) {
    recipe->CountRecipeTwice = on ? 1 : 0;
    changed();
}
bool rcu_getDoubleCount(const recipe_t* recipe) { return recipe->CountRecipeTwice != 0; }

namespace {

// Any size other than small and large selects the normal cup, so an unknown size reads and writes
// pluCodeNormal and does not fail.
uint8_t* pluField(recipe_t* recipe, uint8_t size) {
    return size == SMALL_CUP_SIZE ? recipe->pluCodeSmall : size == LARGE_CUP_SIZE ? recipe->pluCodeLarge : recipe->pluCodeNormal;
}

}  // namespace

void rcu_setPLUcode(recipe_t* recipe, uint8_t size, uint16_t code) {
    rec_set16(pluField(recipe, size), code);
    changed();
}
uint16_t rcu_getPLUcode(const recipe_t* recipe, uint8_t size) {
    // The cast only lets one pluField serve reading and writing; nothing is written through the
    // pointer here.
    return rec_get16(pluField(const_cast<recipe_t*>(recipe), size));
}

uint8_t rcu_getExternalProduct(const recipe_t* recipe) { return recipe->externalProduct; }
// The result tells whether the value differed. Writing the same value again leaves the change flag
// as it was.
bool rcu_setExternalProduct(recipe_t* recipe, uint8_t value) {
    if (recipe->externalProduct == value) return false;
    recipe->externalProduct = value;
    changed();
    return true;
}

void rcu_setScreenPosition(recipe_t* recipe, uint8_t position) { setScreenPosition(recipe, position); }

// The threshold sits above 2: a Multicup of 2 is still an ordinary recipe, 3 is the first jug.
bool recipe_isJugRecipe(const recipe_t* recipe) { return recipe != nullptr && recipe->Multicup > 2; }
uint8_t recipe_getNumberOfJugCups(const recipe_t* recipe) { return recipe->Multicup; }
bool recipe_isPushAndHoldRecipe(const recipe_t* recipe) { return recipe != nullptr && recipe->PushAndHold != 0; }
bool recipe_isActive(const recipe_t* recipe) { return recipe != nullptr && recipe->Active != 0; }
bool recipe_isVeganRecipe(const recipe_t* recipe) { return (recipe->blendSizeMilk & 0x02) != 0; }
// This bit works the other way round from the vegan bit in the same byte: clear means original. A
// blendSizeMilk of 0x12 is vegan and not an original blend, 0x02 is vegan and original.
bool recipe_isOriginalBlend(const recipe_t* recipe) { return (recipe->blendSizeMilk & 0x10) == 0; }
// Either sign is enough: a nonzero volume, or the enable bit with a volume still at 0. DV5 goes
// with bit 0 of byPassEnabled and DV6 with bit 1.
bool recipe_isBypassDV5Used(const recipe_t* recipe) { return recipe->DV5 != 0 || (recipe->byPassEnabled & 0x01) != 0; }
bool recipe_isBypassDV6Used(const recipe_t* recipe) { return recipe->DV6 != 0 || (recipe->byPassEnabled & 0x02) != 0; }
// Gives the address of the byte inside the record. A write through it does not pass changed(), so
// whoever writes must mark the recipes as changed. The same holds for the DV6 pointer.
uint8_t* recipe_getBypassVolumeDV5(recipe_t* recipe) { return &recipe->DV5; }
uint8_t* recipe_getBypassVolumeDV6(recipe_t* recipe) { return &recipe->DV6; }

// Units are numbered from 1. Number 0 or anything above 3 gives nullptr, which recipe_canisterUsed
// and recipe_isUnitUsed turn into "not used"; other callers have to check it or the number.
unit_t* rcu_getUnit(recipe_t* recipe, uint8_t n) {
    if (recipe == nullptr) return nullptr;
    switch (n) {
        case 1:
            return &recipe->unit1;
        case 2:
            return &recipe->unit2;
        case 3:
            return &recipe->unit3;
        default:
            return nullptr;
    }
}

const unit_t* rcu_getUnit(const recipe_t* recipe, uint8_t n) { return rcu_getUnit(const_cast<recipe_t*>(recipe), n); }

bool recipe_canisterUsed(uint8_t canister, const recipe_t* recipe) {
    if (canister >= RECIPE_CANISTERS) return false;
    // Two neighbouring canisters share a unit, the even one as ingredient A and the odd one as B.
    // Canister 3 gives 3 / 2 + 1 = unit 2, ingredient B.
    const unit_t* u = rcu_getUnit(recipe, static_cast<uint8_t>(canister / 2 + 1));
    if (u == nullptr) return false;
    return (canister % 2 == 0 ? u->IngredientA : u->IngredientB) != 0;
}

bool recipe_isUnitUsed(const recipe_t* recipe, uint8_t unitNo) {
    const unit_t* u = rcu_getUnit(recipe, unitNo);
    // A nonzero DV makes the unit used even without an ingredient. Wait times, rinse and mixer
    // settings alone do not.
    return u != nullptr && (u->IngredientA != 0 || u->IngredientB != 0 || u->DV != 0);
}

// ---------------------------------------------------------------- settings by id

#define ROW_B(id, field, get, set) {id, RCU_KIND_BYTE, false, field, {get, set}, {}, {}, {}, {}}
// The five brace pairs are positional: byte, word, signed byte, unit byte and unit word accessors.
// Just one is filled and the rest hold null pointers, so the kind and the unit mark in a row must
// agree with the filled pair, because callers choose the pair by them.
#define ROW_W(id, field, get, set) {id, RCU_KIND_WORD, false, field, {}, {get, set}, {}, {}, {}}
#define ROW_S(id, field, get, set) {id, RCU_KIND_SIGNED_BYTE, false, field, {}, {}, {get, set}, {}, {}}
#define ROW_UB(id, field, get, set) {id, RCU_KIND_BYTE, true, field, {}, {}, {}, {get, set}, {}}
#define ROW_UW(id, field, get, set) {id, RCU_KIND_WORD, true, field, {}, {}, {}, {}, {get, set}}

// Rows are found by comparing ids, so their order is free, but an id used twice would always give
// the first row. The field text must match the name in recipe_fields, since the limits are looked
// up through it. CustomName has no accessors; its text goes through rcu_getRecipeString and
// rcu_setRecipeString. Fewer rows than the declared count would leave zeroed rows at the end.
const T_RCU_ACCESS_ROW rcu_recipeAccessTable[RCU_RECIPE_ACCESS_COUNT] = {
    ROW_W(RCU_RECIPE_ID_ACCESS, "Id", getRecipeId, nullptr),
    ROW_B(RCU_SCREENPOSITION_ACCESS, "ScreenPosition", getScreenPosition, setScreenPosition),
    ROW_B(RCU_RECIPE_ACTIVE_ACCESS, "Active", getRecipeActive, setRecipeActive),
    ROW_W(RCU_PRICELOWSMALL_ACCESS, "PriceLowSmall", getLowPriceSmall, setLowPriceSmall),
    ROW_W(RCU_PRICELOWNORMAL_ACCESS, "PriceLowNormal", getLowPriceNormal, setLowPriceNormal),
    ROW_W(RCU_PRICELOWLARGE_ACCESS, "PriceLowLarge", getLowPriceLarge, setLowPriceLarge),
    ROW_W(RCU_PRICEHIGHSMALL_ACCESS, "PriceHighSmall", getHighPriceSmall, setHighPriceSmall),
    ROW_W(RCU_PRICEHIGHNORMAL_ACCESS, "PriceHighNormal", getHighPriceNormal, setHighPriceNormal),
    ROW_W(RCU_PRICEHIGHLARGE_ACCESS, "PriceHighLarge", getHighPriceLarge, setHighPriceLarge),
    ROW_W(RCU_CUPVOLUMESMALL_ACCESS, "CupVolumeSmall", getCupVolumeSmall, setCupVolumeSmall),
    ROW_W(RCU_CUPVOLUMENORMAL_ACCESS, "CupVolumeNormal", getCupVolumeNormal, setCupVolumeNormal),
    ROW_W(RCU_CUPVOLUMELARGE_ACCESS, "CupVolumeLarge", getCupVolumeLarge, setCupVolumeLarge),
    ROW_B(RCU_MULTICUP_ACCESS, "Multicup", getNoOfMultiCup, setNoOfMultiCup),
    ROW_B(RCU_RECIPEFUNCTION_ACCESS, "RecipeKeyFunction", getRecipeFunction, setRecipeFunction),
    ROW_B(RCU_LEAKOUTTIME_ACCESS, "LeakOutTime", getLeakOutTime, setLeakOutTime),
    ROW_S(RCU_ICONHORIZONTAL_ACCESS, "HorizontalPosition", getIconHorizontal, setIconHorizontal),
    ROW_S(RCU_ICONVERTICAL_ACCESS, "VerticalPosition", getIconVertical, setIconVertical),
    ROW_B(RCU_CUSTOMIZE_FLAGS_ACCESS, "CustomizationFlags", getCustomizeFlags, setCustomizeFlags),
    {RCU_CUSTOM_NAME_ACCESS, RCU_KIND_TEXT, false, "CustomName", {}, {}, {}, {}, {}},
    ROW_B(RCU_CUPSIZES_ACCESS, "CupSizes", getCupSizes, setCupSizes),
    ROW_B(RCU_DV4WAIT_ACCESS, "DV4wait", getDV4wait, setDV4wait),
    ROW_B(RCU_DV4_ACCESS, "DV4", getDV4, setDV4),
    ROW_B(RCU_DV5WAIT_ACCESS, "DV5wait", getDV5wait, setDV5wait),
    ROW_B(RCU_DV5_ACCESS, "DV5", getDV5, setDV5),
    ROW_B(RCU_DV6WAIT_ACCESS, "DV6wait", getDV6wait, setDV6wait),
    ROW_B(RCU_DV6_ACCESS, "DV6", getDV6, setDV6),
    ROW_B(RCU_KW3WAIT_ACCESS, "KW3wait", getKW3wait, setKW3wait),
    ROW_B(RCU_KW3_ACCESS, "KW3", getKW3, setKW3),
    ROW_B(RCU_RANGEINGREDIENT1_ACCESS, "RangeIngredient1", getIngredient1Range, setIngredient1Range),
    ROW_B(RCU_RANGEINGREDIENT2_ACCESS, "RangeIngredient2", getIngredient2Range, setIngredient2Range),
    ROW_B(RCU_RANGEINGREDIENT3_ACCESS, "RangeIngredient3", getIngredient3Range, setIngredient3Range),
    ROW_B(RCU_RANGEINGREDIENT4_ACCESS, "RangeIngredient4", getIngredient4Range, setIngredient4Range),
    ROW_B(RCU_RANGEINGREDIENT5_ACCESS, "RangeIngredient5", getIngredient5Range, setIngredient5Range),
    ROW_B(RCU_RANGEINGREDIENT6_ACCESS, "RangeIngredient6", getIngredient6Range, setIngredient6Range),
    ROW_S(RCU_STRENGTH1_ACCESS, "Strength1", getStrength1, setStrength1),
    ROW_S(RCU_STRENGTH2_ACCESS, "Strength2", getStrength2, setStrength2),
    ROW_S(RCU_STRENGTH3_ACCESS, "Strength3", getStrength3, setStrength3),
    ROW_S(RCU_STRENGTH4_ACCESS, "Strength4", getStrength4, setStrength4),
    ROW_S(RCU_STRENGTH5_ACCESS, "Strength5", getStrength5, setStrength5),
    ROW_S(RCU_STRENGTH6_ACCESS, "Strength6", getStrength6, setStrength6),
    ROW_S(RCU_VEGANHORIZONTAL_ACCESS, "veganIconHorizontal", getVeganHorizontal, setVeganHorizontal),
    ROW_S(RCU_VEGANVERTICAL_ACCESS, "veganIconVertical", getVeganVertical, setVeganVertical),
};

// One table serves every unit; which unit is meant comes from the unit number that travels with
// the id. Where an id here equals one in the recipe table, rcu_getRcuSettingData reaches the unit
// field only through the form with thousands.
const T_RCU_ACCESS_ROW rcu_unitAccessTable[RCU_UNIT_ACCESS_COUNT] = {
    ROW_UW(UNIT_DVWAIT_ACCESS, "DVwait", getDVwait, setDVwait),
    ROW_UB(UNIT_DV_ACCESS, "DV", getDV, setDV),
    ROW_UB(UNIT_RINSEWAIT_ACCESS, "RinseWait", getRinseWait, setRinseWait),
    ROW_UB(UNIT_RINSE_ACCESS, "Rinse", getRinse, setRinse),
    ROW_UB(UNIT_INGREDIENTAWAIT_ACCESS, "IngredientAwait", getIngredientAwait, setIngredientAwait),
    ROW_UB(UNIT_INGREDIENTA_ACCESS, "IngredientA", getIngredientA, setIngredientA),
    ROW_UB(UNIT_STEPSA_ACCESS, "stepsA", getMotorStepsA, setMotorStepsA),
    ROW_UB(UNIT_INGREDIENTBWAIT_ACCESS, "IngredientBwait", getIngredientBwait, setIngredientBwait),
    ROW_UB(UNIT_INGREDIENTB_ACCESS, "IngredientB", getIngredientB, setIngredientB),
    ROW_UB(UNIT_STEPSB_ACCESS, "stepsB", getMotorStepsB, setMotorStepsB),
    ROW_UB(UNIT_MIXERWAIT_ACCESS, "MixerWait", getMixerWait, setMixerWait),
    ROW_UB(UNIT_MIXER_ACCESS, "Mixer", getMixer, setMixer),
    ROW_UB(UNIT_MIXERSPEED1_ACCESS, "MixerSpeed1", getMixerSpeed1, setMixerSpeed1),
    ROW_UB(UNIT_MIXERSPEEDRATIO_ACCESS, "MixerSpeedRatio", getMixerSpeedRatio, setMixerSpeedRatio),
    ROW_UB(UNIT_MIXERSPEED2_ACCESS, "MixerSpeed2", getMixerSpeed2, setMixerSpeed2),
};

// Searches just the one table that unit names. Trying the second table after a miss is left to
// rcu_getRcuSettingData.
const T_RCU_ACCESS_ROW* rcu_findAccess(uint16_t id, bool unit) {
    if (unit) {
        for (const T_RCU_ACCESS_ROW& row : rcu_unitAccessTable) {
            if (row.id == id) return &row;
        }
        return nullptr;
    }
    for (const T_RCU_ACCESS_ROW& row : rcu_recipeAccessTable) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

// Joins an accessor row to its record description by the field's name. Callers must be ready for
// nullptr.
const T_RECORD_FIELD* rcu_accessField(const T_RCU_ACCESS_ROW* row) {
    if (row == nullptr) return nullptr;
    return row->unitField ? rec_findField(unit_fields, unit_fieldsCount, row->field)
                          : rec_findField(recipe_fields, recipe_fieldsCount, row->field);
}

// This and the following getters check the kind before they hand out a pair, because the other
// pairs of the row hold null functions. The pointer leads into the constant table and stays valid.
// The word pair for the recipe Id still has a null set, so test that before calling it.
const T_RECIPE_BYTE_ACCESS* rcu_getRecipeByteAccess(uint16_t id) {
    const T_RCU_ACCESS_ROW* row = rcu_findAccess(id, false);
    return row != nullptr && row->kind == RCU_KIND_BYTE ? &row->byteAccess : nullptr;
}
const T_RECIPE_WORD_ACCESS* rcu_getRecipeWordAccess(uint16_t id) {
    const T_RCU_ACCESS_ROW* row = rcu_findAccess(id, false);
    return row != nullptr && row->kind == RCU_KIND_WORD ? &row->wordAccess : nullptr;
}
const T_RECIPE_SBYTE_ACCESS* rcu_getSignedByteParameterAccess(uint16_t id) {
    const T_RCU_ACCESS_ROW* row = rcu_findAccess(id, false);
    return row != nullptr && row->kind == RCU_KIND_SIGNED_BYTE ? &row->signedAccess : nullptr;
}
// Takes the bare unit id; an id with the unit in its thousands, such as 2005, has to be split
// first.
const T_UNIT_BYTE_ACCESS* rcu_getUnitByteAccess(uint16_t id) {
    const T_RCU_ACCESS_ROW* row = rcu_findAccess(id, true);
    return row != nullptr && row->kind == RCU_KIND_BYTE ? &row->unitByteAccess : nullptr;
}
const T_UNIT_WORD_ACCESS* rcu_getUnitWordAccess(uint16_t id) {
    const T_RCU_ACCESS_ROW* row = rcu_findAccess(id, true);
    return row != nullptr && row->kind == RCU_KIND_WORD ? &row->unitWordAccess : nullptr;
}

bool rcu_getRcuSettingData(uint16_t id, uint8_t unitNo, T_RCU_SETTING* out) {
    // One buffer for all calls: out->limits points to it, so the limits of one setting hold only
    // until the next call that looks up a setting with limits. Copy them to compare two settings.
    static T_MDM_LIMIT_DATA limits;
    if (out == nullptr) return false;
    uint16_t base = id;
    // From 1000 on the thousands carry the unit and override the unitNo argument: 2005 means field
    // 5 of unit 2.
    if (id >= 1000) {
        unitNo = static_cast<uint8_t>(id / 1000 < 256 ? id / 1000 : 0);
        base = static_cast<uint16_t>(id % 1000);
    }
    const T_RCU_ACCESS_ROW* row = rcu_findAccess(base, false);
    bool unit = false;
    // An id below 1000 is tried as a recipe field first and as a unit field only after a miss,
    // then with the caller's unitNo. An id with thousands always means a unit field, even if its
    // base is also a recipe id.
    if (row == nullptr || id >= 1000) {
        row = rcu_findAccess(base, true);
        unit = true;
        if (row == nullptr || unitNo < 1 || unitNo > RECIPE_UNITS) return false;
    }
    // Text has no numeric value and no accessors, so it must be turned away before readSetting or
    // writeSetting could call a null function.
    if (row->kind == RCU_KIND_TEXT) return false;
    out->unitNo = unit ? unitNo : 0;
    out->isByte = row->kind != RCU_KIND_WORD;
    out->isSigned = row->kind == RCU_KIND_SIGNED_BYTE;
    out->row = row;
    const T_RECORD_FIELD* f = rcu_accessField(row);
    // A field without a description is treated like one without limits, and withinLimits then lets
    // any value pass.
    T_MDM_LIMITS limitId = f != nullptr ? f->limitId : MDM_NO_LIMITS;
    if (limitId == MDM_NO_LIMITS) {
        out->limits = nullptr;
    } else {
        mdm_getMdmLimits(limitId, &limits);
        out->limits = &limits;
    }
    return true;
}

namespace {

// Expects a setting filled by rcu_getRcuSettingData, which has checked the unit number and
// excluded text, so the default case meets only plain bytes. Bytes arrive as 0 to 255, words as 0
// to 65535 and signed bytes as -128 to 127.
int32_t readSetting(const recipe_t* recipe, const T_RCU_SETTING& s) {
    const T_RCU_ACCESS_ROW* row = s.row;
    if (row->unitField) {
        const unit_t* u = rcu_getUnit(recipe, s.unitNo);
        return row->kind == RCU_KIND_WORD ? row->unitWordAccess.get(u, s.unitNo) : row->unitByteAccess.get(u, s.unitNo);
    }
    switch (row->kind) {
        case RCU_KIND_WORD:
            return row->wordAccess.get(recipe);
        case RCU_KIND_SIGNED_BYTE:
            return row->signedAccess.get(recipe);
        default:
            return row->byteAccess.get(recipe);
    }
}

bool writable(const T_RCU_SETTING& s) {
    const T_RCU_ACCESS_ROW* row = s.row;
    if (row->unitField) return true;
    // Only the word setter is tested because the recipe Id is the one read-only row. A read-only
    // row of another kind would need its own test here, or writeSetting would call a null
    // function.
    return row->kind != RCU_KIND_WORD || row->wordAccess.set != nullptr;
}

bool withinLimits(const T_RCU_SETTING& s, int32_t value) {
    if (s.limits == nullptr) return true;
    if (!s.isSigned) return mdm_valueWithinLimits(s.limits, value);
    // For signed fields the low byte of each limit is taken as a two's complement number: min 0xF6
    // and max 0x0A mean -10 to 10. Compared unsigned, the minimum of 246 would lie above the
    // maximum.
    int32_t min = static_cast<int8_t>(s.limits->min & 0xFF);
    int32_t max = static_cast<int8_t>(s.limits->max & 0xFF);
    // With canBeOff, 0 is accepted outside the range as well: for limits 5 to 20, 0 passes and 3
    // does not.
    return (value >= min && value <= max) || (value == 0 && s.limits->canBeOff);
}

// The value is cut to the field's width without a test, so callers check it first; 300 would land
// in a byte as 44. The setter called through the row raises the change flag.
void writeSetting(recipe_t* recipe, const T_RCU_SETTING& s, int32_t value) {
    const T_RCU_ACCESS_ROW* row = s.row;
    if (row->unitField) {
        unit_t* u = rcu_getUnit(recipe, s.unitNo);
        if (row->kind == RCU_KIND_WORD) {
            row->unitWordAccess.set(u, s.unitNo, static_cast<uint16_t>(value & 0xFFFF));
        } else {
            row->unitByteAccess.set(u, s.unitNo, static_cast<uint8_t>(value & 0xFF));
        }
        return;
    }
    switch (row->kind) {
        case RCU_KIND_WORD:
            row->wordAccess.set(recipe, static_cast<uint16_t>(value & 0xFFFF));
            break;
        case RCU_KIND_SIGNED_BYTE:
            // A negative value passes through its byte pattern: -5 & 0xFF is 0xFB, which is -5
            // again as int8_t.
            row->signedAccess.set(recipe, static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF)));
            break;
        default:
            row->byteAccess.set(recipe, static_cast<uint8_t>(value & 0xFF));
            break;
    }
}

}  // namespace

// On false, *value keeps what it held before.
bool rcu_readSettingById(const recipe_t* recipe, uint16_t id, uint8_t unitNo, int32_t* value) {
    T_RCU_SETTING s;
    if (recipe == nullptr || value == nullptr || !rcu_getRcuSettingData(id, unitNo, &s)) return false;
    *value = readSetting(recipe, s);
    return true;
}

bool rcu_writeSettingById(recipe_t* recipe, uint16_t id, uint8_t unitNo, int32_t value) {
    T_RCU_SETTING s;
    // All refusals come before the write, so a failed call leaves both the recipe and the change
    // flag as they were.
    if (recipe == nullptr || !rcu_getRcuSettingData(id, unitNo, &s) || !writable(s)) return false;
    if (!withinLimits(s, value)) return false;
    writeSetting(recipe, s, value);
    return true;
}

bool rcu_writeSettingBitById(recipe_t* recipe, uint16_t id, uint8_t unitNo, uint8_t bit, int32_t value) {
    T_RCU_SETTING s;
    if (recipe == nullptr || !rcu_getRcuSettingData(id, unitNo, &s) || !writable(s)) return false;
    // Here value is the new state of one bit and not a field value; the bit number must lie within
    // the 8 or 16 bits of the field.
    if (bit >= (s.isByte ? 8 : 16) || (value != 0 && value != 1)) return false;
    if (!withinLimits(s, value)) return false;
    // The mask removes the sign extension of signed fields: -1 is read as 0xFFFFFFFF and becomes
    // 0xFF. Clearing bit 0 then gives 0xFE, which writeSetting stores as -2.
    uint32_t current = static_cast<uint32_t>(readSetting(recipe, s)) & (s.isByte ? 0xFFu : 0xFFFFu);
    uint32_t mask = 1u << bit;
    current = value != 0 ? (current | mask) : (current & ~mask);
    writeSetting(recipe, s, static_cast<int32_t>(current));
    return true;
}

// Returns an empty text, and not nullptr, for a null recipe or another id. The buffer is reused by
// the next call, so copy the text to keep it.
const char* rcu_getRecipeString(const recipe_t* recipe, uint16_t id) {
    static char text[NAME_COPY_SIZE];
    text[0] = '\0';
    if (recipe != nullptr && id == RCU_CUSTOM_NAME_ACCESS) config_copyName(text, recipe->CustomName);
    return text;
}

void rcu_setRecipeString(recipe_t* recipe, uint16_t id, const char* text) {
    if (recipe == nullptr || id != RCU_CUSTOM_NAME_ACCESS) return;
    // Starts zeroed so that a shorter name wipes the rest of the longer one before it. At most one
    // byte less than the field is copied, which leaves a terminator, and a null text clears the
    // name. The custom name bit is not touched; that is the job of rcu_setCustomNameSelected.
    char padded[sizeof recipe->CustomName] = {};
    size_t n = 0;
    while (text != nullptr && n < sizeof padded - 1 && text[n] != '\0') n++;
    if (n > 0) std::memcpy(padded, text, n);
    std::memcpy(recipe->CustomName, padded, sizeof padded);
    changed();
}
