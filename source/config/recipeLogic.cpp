// The rules the customer screens use: names, icons, sizes, outlets,
// ingredients, allergens, prices, credit, product codes, and the active
// recipe handed to brewing.
#include <cstdio>
#include <cstring>

#include "config/mduSettings.h"
#include "config/modelFiles.h"
#include "config/price.h"
#include "config/recipeActive.h"
#include "config/recipeExternals.h"
#include "config/recipes.h"

T_ACTIVE_RECIPE recipe_active;

namespace {

// The size chosen by the customer. It also decides which milk and sugar links count, which volume
// is predicted, the price checked against the credit and the size of the active recipe.
uint8_t selectedSize = NORMAL_CUP_SIZE;
// One adjustment per canister, indexed from 0, with the number of cups in the last slot. Canister
// entries are differences stored modulo 256; the cup count is a plain number.
uint8_t finetuneValues[RECIPE_FINETUNE_VALUES];

constexpr uint8_t RECIPE_ICON_CATEGORY_BASE_SMALL = 1;  // media id category 1 (x 4096)
constexpr uint8_t RECIPE_ICON_CATEGORY_BASE_LARGE = 2;  // category 2 (x 8192 / 2)

const T_RECIPE_EXTERNALS* ext() { return recipe_getExternals(); }

// The UTF-8 safe cut of a text to at most max bytes, in place.
void cutUtf8(char* text, size_t max) {
    size_t n = std::strlen(text);
    if (n <= max) return;
    n = max;
    while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) n--;
    text[n] = '\0';
}

uint8_t contentOf(uint8_t canister) { return mdu_getCanisterContent(canister); }

}  // namespace

// ---------------------------------------------------------------- ingredients

T_INGREDIENT canisterIngredientLookup(uint8_t content) {
    static const T_INGREDIENT lookup[6] = {INGREDIENT_NONE, INGREDIENT_COFFEE, INGREDIENT_SUGAR,
                                           INGREDIENT_MILK, INGREDIENT_CACOA,  INGREDIENT_SOUP};
    return content < 6 ? lookup[content] : INGREDIENT_NONE;
}

const char* ingredient_asString(uint8_t ingredient) {
    switch (ingredient) {
        case INGREDIENT_COFFEE:
            return "COFFEE";
        case INGREDIENT_MILK:
            return "MILK";
        case INGREDIENT_SUGAR:
            return "SUGAR";
        case INGREDIENT_CACOA:
            return "CACOA";
        case INGREDIENT_SOUP:
            return "SOUP";
        case INGREDIENT_NO_OF_CUPS:
            return "#CUPS";
        default:
            return "NONE";
    }
}

uint32_t gramsToMilliseconds(uint8_t amount, uint8_t factor) {
    if (factor == 0) return 0;
    // Adding half the factor rounds to the nearest millisecond: 5 g at factor 3 gives (5000 + 1) /
    // 3 = 1667. A factor of 0 is caught above and yields no dosing time instead of a division by
    // zero.
    return (static_cast<uint32_t>(amount) * 1000u + factor / 2u) / factor;
}

// ---------------------------------------------------------------- use and names

namespace {

// A recipe counts as used when it has a screen position, or when it is active and a recipe it
// links to is used. Links can point back at each other, so depth bounds the recursion: starting
// from 2, at most two links are followed, and at depth 0 the screen position alone decides.
bool used(const recipe_t* r, int depth) {
    if (r == nullptr) return false;
    if (r->ScreenPosition != 0) return true;
    if (r->Active == 0 || depth == 0 || mdu_getDirectChoiceEnabled()) return false;
    // A missing link gives number 0, which recipe_getRecipeById turns into nullptr and the
    // recursion into false. The milk and sugar links depend on the selected cup size, so the
    // result can change with it.
    return used(recipe_getBlendCounterpart(r), depth - 1) ||
           used(recipe_getRecipeById(recipe_numberAfterIngredientSwitch(r, INGREDIENT_MILK)), depth - 1) ||
           used(recipe_getRecipeById(recipe_numberAfterIngredientSwitch(r, INGREDIENT_SUGAR)), depth - 1);
}

}  // namespace

bool recipe_seemsUsed(const recipe_t* recipe) { return used(recipe, 2); }

int16_t recipe_getNameIndex(const recipe_t* recipe) {
    if (recipe == nullptr) return -1;
    switch (recipe->Function) {
        case 1:
            return 1135;
        case 2:
            return 1134;
        case 3:
            return 1133;
        default:
            return ext()->recipeToLanguageIndex(recipe->NameIndex);
    }
}

const char* recipe_getNameFromLanguage(const recipe_t* recipe, bool secondary) {
    // Copies and custom names are returned in these static buffers, so a later call can overwrite
    // an earlier result. Copy the text before asking for a second name.
    static char name[RECIPE_NAME_SIZE];
    static char custom[NAME_COPY_SIZE];
    if (recipe == nullptr) return "???";
    const char* base;
    // A first byte of 31 or less, including the terminator of an empty name, selects the
    // translated name instead. The cast keeps UTF-8 lead bytes, which are negative in a signed
    // char, above that limit.
    if (rcu_getCustomNameSelected(recipe) && static_cast<uint8_t>(recipe->CustomName[0]) > 31) {
        config_copyName(custom, recipe->CustomName);
        base = custom;
    } else {
        int16_t index = recipe_getNameIndex(recipe);
        base = secondary ? ext()->translateSecondary(index) : ext()->translate(index);
        if (base == nullptr) base = "";
    }
    if (!recipe_isCopiedRecipe(recipe)) return base;
    char full[96];
    std::snprintf(full, sizeof full, "%s (%d)", base, recipe_getCopyIndex(recipe));
    // The cut leaves one byte for the terminator and covers the number as well as the name.
    cutUtf8(full, RECIPE_NAME_SIZE - 1);
    std::memcpy(name, full, std::strlen(full) + 1);
    return name;
}

const char* recipe_getName(const recipe_t* recipe) { return recipe_getNameFromLanguage(recipe, false); }

uint16_t recipe_getRecipeIcon(const recipe_t* recipe, bool large) {
    if (recipe == nullptr) return 0;
    if (recipe->Function == 1 || recipe->Function == 3) {
        // Icon ids start at 1 within their category, so the entry count is the id of the last
        // icon: 60 entries give 4156. These two functions use the small category whatever large
        // says.
        return static_cast<uint16_t>(ext()->recipeIconCount() + RECIPE_ICON_CATEGORY_BASE_SMALL * 4096);
    }
    uint8_t icon = rcu_getCustomIconSelected(recipe) ? recipe->CustomIconNumber : recipe->Icon;
    // The stored icon number is zero-based, hence the + 1: icon 5 becomes 4102 when small and 8198
    // when large.
    return static_cast<uint16_t>(icon + 1 + (large ? RECIPE_ICON_CATEGORY_BASE_LARGE : RECIPE_ICON_CATEGORY_BASE_SMALL) * 4096);
}

namespace {

// Stored values 184 to 250 map to icons 1 to 67. Anything else gives 0, which the outlet checks on
// the duo model read as an unused outlet.
uint8_t outletIcon(uint8_t stored) { return stored >= 184 && stored <= 250 ? static_cast<uint8_t>(stored - 183) : 0; }

}  // namespace

uint8_t recipe_getLeftIcon(const recipe_t* recipe) { return recipe != nullptr ? outletIcon(recipe->leftRecipeIcon) : 0; }
uint8_t recipe_getRightIcon(const recipe_t* recipe) { return recipe != nullptr ? outletIcon(recipe->rightRecipeIcon) : 0; }

recipe_t* recipe_getBlendCounterpart(const recipe_t* recipe) {
    if (recipe == nullptr || !mdu_getLinkBlendSelectActive() || recipe->StandardDecaf == 0) return nullptr;
    return recipe_getRecipeById(recipe->StandardDecaf);
}

// ---------------------------------------------------------------- sizes and outlets

uint8_t recipe_noOfCupSizes(const recipe_t* recipe) {
    if (recipe == nullptr || !mdu_getCupSizeActive() || recipe_isPushAndHoldRecipe(recipe)) return 1;
    return recipe->CupSizes == 2 || recipe->CupSizes == 3 ? recipe->CupSizes : 1;
}

bool recipe_areCupVolumesCorrect(const recipe_t* recipe, uint8_t sizes) {
    uint16_t small = getCupVolumeSmall(recipe);
    uint16_t normal = getCupVolumeNormal(recipe);
    uint16_t large = getCupVolumeLarge(recipe);
    // Two sizes mean normal and large, and the third adds small, except that a jug recipe compares
    // just small with normal. Equal volumes fail, since each comparison is strict.
    if (recipe_isJugRecipe(recipe)) return sizes < 2 || normal > small;
    if (sizes >= 2 && !(normal < large)) return false;
    if (sizes >= 3 && !(normal > small)) return false;
    return true;
}

namespace {

bool anyUnitDV(const recipe_t* r) { return r->unit1.DV != 0 || r->unit2.DV != 0 || r->unit3.DV != 0; }

}  // namespace

// The recipe must not be nullptr. On the duo model water from DV5 or DV6 counts only if no unit
// has a DV of its own; other models look at DV4 and KW3 alone.
bool recipe_isWaterRecipe(const recipe_t* recipe) {
    if (mdu_isDuoModel()) return (recipe->DV5 != 0 || recipe->DV6 != 0) && !anyUnitDV(recipe);
    return recipe->DV4 != 0 || recipe->KW3 != 0;
}

bool recipe_usesLeftOutlet(const recipe_t* recipe) {
    if (mdu_isDuoModel()) return recipe_getLeftIcon(recipe) != 0;
    return anyUnitDV(recipe) || recipe->DV5 != 0 || recipe->DV6 != 0;
}

bool recipe_usesRightOutlet(const recipe_t* recipe) {
    if (mdu_isDuoModel()) return recipe_getRightIcon(recipe) != 0;
    return recipe->DV4 != 0 || recipe->KW3 != 0;
}

// ---------------------------------------------------------------- ingredients

uint8_t recipe_getIngredients(const recipe_t* recipe, T_CANISTER_SKIP skip) {
    if (recipe == nullptr) return 0;
    const uint8_t ranges[RECIPE_CANISTERS] = {recipe->RangeIngredient1, recipe->RangeIngredient2,
                                              recipe->RangeIngredient3, recipe->RangeIngredient4,
                                              recipe->RangeIngredient5, recipe->RangeIngredient6};
    uint8_t kinds = 0;
    for (uint8_t i = 0; i < RECIPE_CANISTERS; i++) {
        if (skip != nullptr && skip(i)) continue;
        // A canister counts if its bit is set in RangeConfiguration and its range is not 0. The
        // kinds are collected as bits, so two canisters with the same content add one kind.
        if (((recipe->RangeConfiguration >> i) & 1u) == 0 || ranges[i] == 0) continue;
        kinds = static_cast<uint8_t>(kinds | canisterIngredientLookup(contentOf(i)));
    }
    return kinds;
}

uint8_t recipe_numberAfterIngredientSwitch(const recipe_t* recipe, uint8_t kind) {
    if (recipe == nullptr || !mdu_getLinkMilkSugarRecipesActive()) return 0;
    uint8_t n = kind == INGREDIENT_MILK ? recipe->AdditiveMilk : kind == INGREDIENT_SUGAR ? recipe->AdditiveSugar : 0;
    const recipe_t* linked = recipe_getRecipeById(n);
    if (linked == nullptr) return 0;
    uint8_t sizes = recipe_noOfCupSizes(linked);
    // The link is offered if the linked recipe exists in the selected size. Normal is available
    // for any recipe, large needs at least two sizes and small needs three, so with small selected
    // a two-size recipe gives 0.
    if (sizes >= 3 || selectedSize == NORMAL_CUP_SIZE || (sizes == 2 && selectedSize == LARGE_CUP_SIZE)) return n;
    return 0;
}

uint8_t recipe_determineIngredientsInOrder(const recipe_t* recipe, T_INGREDIENT list[RECIPE_ORDERED_INGREDIENTS],
                                           T_CANISTER_SKIP skip) {
    if (recipe == nullptr || list == nullptr) return 0;
    uint8_t kinds = recipe_getIngredients(recipe, skip);
    if (mdu_getLinkMilkSugarRecipesActive()) {
        const recipe_t* milk = recipe_getRecipeById(recipe_numberAfterIngredientSwitch(recipe, INGREDIENT_MILK));
        // A linked recipe adds its kind only if it really doses that ingredient from a canister
        // that is not skipped. Milk can thus be listed for a recipe that has none itself.
        if (milk != nullptr && (recipe_getIngredients(milk, skip) & INGREDIENT_MILK) != 0) kinds |= INGREDIENT_MILK;
        const recipe_t* sugar = recipe_getRecipeById(recipe_numberAfterIngredientSwitch(recipe, INGREDIENT_SUGAR));
        if (sugar != nullptr && (recipe_getIngredients(sugar, skip) & INGREDIENT_SUGAR) != 0) kinds |= INGREDIENT_SUGAR;
    }
    static const T_INGREDIENT order[5] = {INGREDIENT_COFFEE, INGREDIENT_CACOA, INGREDIENT_MILK, INGREDIENT_SUGAR,
                                          INGREDIENT_SOUP};
    uint8_t n = 0;
    for (T_INGREDIENT k : order) {
        // At most three kinds are taken, in order of priority: with all five present the list
        // holds coffee, cacao and milk. The cup count of a jug recipe may follow as a fourth
        // entry, so the caller's array needs room for it.
        if (n < 3 && (kinds & k) != 0) list[n++] = k;
    }
    if (recipe_isJugRecipe(recipe) && (recipe->RecipeKeyFunction == 0 || recipe->RecipeKeyFunction == 2)) {
        list[n++] = INGREDIENT_NO_OF_CUPS;
    }
    return n;
}

void recipe_adjustIngredient(const recipe_t* recipe, uint8_t kind, uint8_t value) {
    // The cup count belongs to no canister, so it is stored unchanged and works without a recipe.
    if (kind == INGREDIENT_NO_OF_CUPS) {
        finetuneValues[RECIPE_FINETUNE_VALUES - 1] = value;
        return;
    }
    if (recipe == nullptr) return;
    for (uint8_t i = 0; i < RECIPE_CANISTERS; i++) {
        if (((recipe->RangeConfiguration >> i) & 1u) == 0) continue;
        if (canisterIngredientLookup(contentOf(i)) != kind) continue;
        // The value 3 is the neutral middle and is stored as 0; 1 becomes 254, which is -2 when
        // read as a signed byte. Just the first matching canister is adjusted.
        finetuneValues[i] = static_cast<uint8_t>(value - 3);
        return;
    }
}

uint8_t recipe_getCoffeeCanisterNo(const recipe_t* recipe) {
    for (uint8_t i = 0; i < RECIPE_CANISTERS; i++) {
        if (recipe_canisterUsed(i, recipe) && canisterIngredientLookup(contentOf(i)) == INGREDIENT_COFFEE) return i;
    }
    // Canister 0 is also the answer when no coffee canister is used, so the result does not tell
    // whether the recipe contains coffee.
    return 0;
}

uint8_t recipe_getAllergens(const recipe_t* recipe, const char* texts[RECIPE_MAX_ALLERGENS]) {
    if (recipe == nullptr || texts == nullptr) return 0;
    uint8_t n = 0;
    for (uint8_t allergen = 1; allergen <= 8; allergen++) {
        // Allergen flags count from 0 but the text IDs from 1, so flag 0 belongs to text 4.9.1.
        // Missing or empty texts are left out, which keeps the list without gaps.
        if (!rcu_getAllergenPresent(recipe, static_cast<uint8_t>(allergen - 1))) continue;
        const char* text = ext()->translateBySubindex("4.9", allergen);
        if (text != nullptr && text[0] != '\0') texts[n++] = text;
    }
    return n;
}

// ---------------------------------------------------------------- size, price, credit, codes

void recipe_setCupSize(uint8_t size) {
    // A size out of range is ignored and the previous choice stays.
    if (size <= LARGE_CUP_SIZE) selectedSize = size;
}
uint8_t recipe_getCupSize() { return selectedSize; }

uint16_t recipe_getCupVolume(const recipe_t* recipe, uint8_t size) {
    if (recipe == nullptr) return 0;
    if (size == SMALL_CUP_SIZE) return getCupVolumeSmall(recipe);
    if (size == LARGE_CUP_SIZE) return getCupVolumeLarge(recipe);
    return getCupVolumeNormal(recipe);
}

uint16_t recipe_predictVolume(const recipe_t* recipe) { return recipe_getCupVolume(recipe, selectedSize); }

uint16_t recipe_getPrice(const recipe_t* recipe, uint8_t size) {
    if (recipe == nullptr) return 0;
    uint8_t policy = ext()->pricePolicy();
    // Policy 0 uses the high price and 1 the low price; any other value makes the drink free.
    // Sizes other than small and large are priced as normal.
    if (policy == 0) {
        return size == SMALL_CUP_SIZE ? getHighPriceSmall(recipe)
               : size == LARGE_CUP_SIZE ? getHighPriceLarge(recipe)
                                        : getHighPriceNormal(recipe);
    }
    if (policy == 1) {
        return size == SMALL_CUP_SIZE ? getLowPriceSmall(recipe)
               : size == LARGE_CUP_SIZE ? getLowPriceLarge(recipe)
                                        : getLowPriceNormal(recipe);
    }
    return 0;
}

const char* recipe_getPriceFull(const recipe_t* recipe, uint8_t size, bool useFinetuneCups) {
    uint32_t price = recipe_getPrice(recipe, size);
    // With the token symbol, any price above 0 counts as one token per cup. This must come before
    // the multiplication, so that four cups show 4.
    if (mdu_currentSymbolToken() && price > 0) price = 1;
    if (recipe != nullptr && recipe->Multicup > 1) {
        price *= useFinetuneCups ? recipe_getFinetuneNrCups() : recipe->Multicup;
    }
    return price_toString(static_cast<int32_t>(price));
}

bool recipe_enoughCredit(const recipe_t* recipe) {
    if (recipe == nullptr) return false;
    uint32_t cups = 1;
    if (recipe->Multicup > 1) {
        cups = recipe_getFinetuneNrCups();
        if (cups == 0) cups = recipe->Multicup;  // a zero never makes a drink free
    }
    uint32_t amount = static_cast<uint32_t>(recipe_getPrice(recipe, selectedSize)) * cups;
    // Either credit for the whole amount or one token per cup is enough. Four cups at 50 need a
    // credit of 200 or 4 tokens. A free drink passes with no credit because its amount is 0.
    return amount <= ext()->credit() || cups <= ext()->tokens();
}

uint16_t recipe_predictProductCodeForSize(T_RECIPE_INDEX index, const recipe_t* recipe, uint8_t size) {
    if (recipe != nullptr && mdu_getPLUfunctionEnabled()) {
        uint16_t plu = rcu_getPLUcode(recipe, size);
        if (plu != 0) return plu;
    }
    uint16_t zeroBased = index & RECIPE_INDEX_MASK;
    if ((index & RECIPE_INDEX_COPY_BIT) != 0) return static_cast<uint16_t>(zeroBased + 1001);
    // Without a PLU code the code is one-based with an offset per size: index 7 gives 8 for small,
    // 58 for normal and 108 for large. Copies have no sizes and start at 1001.
    uint16_t offset = size == SMALL_CUP_SIZE ? 1 : size == LARGE_CUP_SIZE ? 101 : 51;
    return static_cast<uint16_t>(zeroBased + offset);
}

uint16_t recipe_predictActualProductCode(T_RECIPE_INDEX index, const recipe_t* recipe) {
    if (recipe != nullptr && mdu_getPLUfunctionEnabled()) {
        uint16_t plu = rcu_getPLUcode(recipe, selectedSize);
        if (plu != 0) return plu;
    }
    uint16_t zeroBased = index & RECIPE_INDEX_MASK;
    // An index from recipe_setActiveRecipe already contains the size offset, so only 1 is added:
    // 57 gives 58, the same code as index 7 with the normal size above.
    return static_cast<uint16_t>(zeroBased + ((index & RECIPE_INDEX_COPY_BIT) != 0 ? 1001 : 1));
}

void recipe_clearFinetuneValues() { std::memset(finetuneValues, 0, sizeof finetuneValues); }
// Hands out the array itself, so writes through the pointer take effect at once, including on the
// cup count used for prices.
uint8_t* recipe_getFinetuneValues() { return finetuneValues; }
uint8_t recipe_getFinetuneNrCups() { return finetuneValues[RECIPE_FINETUNE_VALUES - 1]; }

// ---------------------------------------------------------------- active recipe

void recipe_setActiveRecipe(const recipe_t* recipe) {
    if (recipe == nullptr) return;
    T_ACTIVE_RECIPE& a = recipe_active;
    // recipe_getActiveRecipe hands out this very record, so source and destination may be the
    // same; memmove allows that. The values below are derived from the stored copy.
    std::memmove(&a.activeRecipe, recipe, sizeof a.activeRecipe);
    const recipe_t* r = &a.activeRecipe;
    // A copy has no cup sizes and keeps the normal size whatever the customer selected.
    uint8_t size = NORMAL_CUP_SIZE;
    if (recipe_isCopiedRecipe(r)) {
        a.activeRecipeIndex = recipe_getCopiedRecipeIndex(r);
    } else {
        int index = recipe_getRCUindexById(recipe_getId(r));
        if (index < 0) index = 0;
        size = selectedSize;
        // The size is folded into the index in steps of 50: list index 7 becomes 7 for small, 57
        // for normal and 107 for large.
        a.activeRecipeIndex =
            static_cast<T_RECIPE_INDEX>(index + (size == SMALL_CUP_SIZE ? 0 : size == LARGE_CUP_SIZE ? 100 : 50));
    }
    a.cupVolume = recipe_getCupVolume(r, size);
    // Both prices are stored regardless of the price policy, unlike recipe_getPrice, which applies
    // it.
    a.priceLow = size == SMALL_CUP_SIZE   ? getLowPriceSmall(r)
                 : size == LARGE_CUP_SIZE ? getLowPriceLarge(r)
                                          : getLowPriceNormal(r);
    a.priceHigh = size == SMALL_CUP_SIZE   ? getHighPriceSmall(r)
                  : size == LARGE_CUP_SIZE ? getHighPriceLarge(r)
                                           : getHighPriceNormal(r);
    a.pluCode = rcu_getPLUcode(r, size);
    // Each unit feeds from two canisters, so unit 1 takes speeds 0 and 1, unit 2 takes 2 and 3,
    // and unit 3 takes 4 and 5. The finetune values are not included in these times.
    a.Ingredient1 = gramsToMilliseconds(r->unit1.IngredientA, mdu_getIngredientSpeed(0));
    a.Ingredient2 = gramsToMilliseconds(r->unit1.IngredientB, mdu_getIngredientSpeed(1));
    a.Ingredient3 = gramsToMilliseconds(r->unit2.IngredientA, mdu_getIngredientSpeed(2));
    a.Ingredient4 = gramsToMilliseconds(r->unit2.IngredientB, mdu_getIngredientSpeed(3));
    a.Ingredient5 = gramsToMilliseconds(r->unit3.IngredientA, mdu_getIngredientSpeed(4));
    a.Ingredient6 = gramsToMilliseconds(r->unit3.IngredientB, mdu_getIngredientSpeed(5));
}

// The pointer is writable, but changes made through it do not update the index, prices or dosing
// times. Those follow at the next recipe_setActiveRecipe.
recipe_t* recipe_getActiveRecipe() { return &recipe_active.activeRecipe; }
T_RECIPE_INDEX recipe_getRecipeIndex() { return recipe_active.activeRecipeIndex; }
uint16_t recipe_getActiveCupVolume() { return recipe_active.cupVolume; }
uint16_t recipe_getActivePriceLow() { return recipe_active.priceLow; }
uint16_t recipe_getActivePriceHigh() { return recipe_active.priceHigh; }
uint16_t recipe_getActivePluCode() { return recipe_active.pluCode; }

// canister is zero-based, so 0 reads Ingredient1; a number past the last canister gives 0.
uint32_t recipe_getActiveIngredientTime(uint8_t canister) {
    const T_ACTIVE_RECIPE& a = recipe_active;
    const uint32_t times[RECIPE_CANISTERS] = {a.Ingredient1, a.Ingredient2, a.Ingredient3,
                                              a.Ingredient4, a.Ingredient5, a.Ingredient6};
    return canister < RECIPE_CANISTERS ? times[canister] : 0;
}
