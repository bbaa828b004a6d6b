// rcu, the variant record and the recipe-related settings from the input:
// every lookup and rule over every recipe, the active recipe in each size,
// the recipe blocks, copies (also from an input factory default) and
// writes by id with input-chosen id, unit, value and bit.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/mduSettings.h"
#include "config/modelFiles.h"
#include "config/price.h"
#include "config/recipeExternals.h"
#include "config/recipeParameters.h"
#include "config/recipes.h"

namespace {

// Results are summed and stored here; a volatile store must be carried out, so the calls' results
// count as used.
volatile uint32_t sink;
uint8_t policyValue, nameBytes[40];
uint16_t creditValue, tokensValue;
char texts[4][48];

// The cast keeps a negative index inside the four texts: -1 becomes 65535, and 65535 % 4 is 3.
const char* translate(int16_t index) { return texts[static_cast<uint16_t>(index) % 4]; }
// Subindexes divisible by three have no text, so callers also meet nullptr: 3 gives nullptr, 5
// gives texts[1].
const char* bySubindex(const char*, uint16_t subIndex) { return subIndex % 3 == 0 ? nullptr : texts[subIndex % 4]; }
int16_t recipeIndex(uint8_t recipe) { return static_cast<int16_t>(984 + recipe); }
uint16_t iconCount() { return 67; }
uint8_t policy() { return policyValue; }
uint16_t credit() { return creditValue; }
uint16_t tokens() { return tokensValue; }
const T_RECIPE_EXTERNALS fakes = {translate, translate, bySubindex, recipeIndex, iconCount, policy, credit, tokens};

// Read cursor over the fuzz input. Once the bytes run out it delivers zeros, so a short input
// still passes through all the set-up steps below.
struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t byte() {
        if (size == 0) return 0;
        size--;
        return *data++;
    }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
    // Clears all n bytes before copying what is left, so the part the input cannot cover is zero
    // and not left from an earlier run.
    void fill(void* out, size_t n) {
        size_t k = n < size ? n : size;
        std::memset(out, 0, n);
        std::memcpy(out, data, k);
        data += k;
        size -= k;
    }
};

// Runs the queries on one recipe and adds up the answers. strlen walks each returned text to its
// terminator, so those functions must return a terminated string and not nullptr. The sum also
// picks the arguments of the adjustment at the end.
void rules(const recipe_t* r) {
    uint32_t s = 0;
    s += recipe_seemsUsed(r) + recipe_isActive(r) + static_cast<uint32_t>(recipe_getNameIndex(r));
    s += static_cast<uint32_t>(std::strlen(recipe_getName(r)) + std::strlen(recipe_getNameFromLanguage(r, true)));
    s += recipe_getRecipeIcon(r, true) + recipe_getRecipeIcon(r, false) + recipe_getLeftIcon(r) + recipe_getRightIcon(r);
    s += recipe_getBlendCounterpart(r) != nullptr;
    s += recipe_noOfCupSizes(r) + recipe_isWaterRecipe(r) + recipe_usesLeftOutlet(r) + recipe_usesRightOutlet(r);
    for (uint8_t sizes = 0; sizes < 4; sizes++) s += recipe_areCupVolumesCorrect(r, sizes);
    s += recipe_getIngredients(r, nullptr) + recipe_numberAfterIngredientSwitch(r, INGREDIENT_MILK);
    s += recipe_numberAfterIngredientSwitch(r, INGREDIENT_SUGAR) + recipe_getCoffeeCanisterNo(r);
    T_INGREDIENT list[RECIPE_ORDERED_INGREDIENTS];
    // Only the first n entries of the list are read, as only those count as filled; the allergen
    // list below follows the same rule.
    uint8_t n = recipe_determineIngredientsInOrder(r, list, nullptr);
    for (uint8_t i = 0; i < n; i++) s += static_cast<uint32_t>(std::strlen(ingredient_asString(list[i])));
    const char* allergens[RECIPE_MAX_ALLERGENS];
    n = recipe_getAllergens(r, allergens);
    for (uint8_t i = 0; i < n; i++) s += static_cast<uint32_t>(std::strlen(allergens[i]));
    s += recipe_getCopiedRecipeIndex(r) + recipe_isCopiedRecipe(r) + recipe_isJugRecipe(r);
    s += static_cast<uint32_t>(std::strlen(rcu_getRecipeString(r, 24)));
    for (uint8_t size = 0; size < 3; size++) {
        s += recipe_getPrice(r, size) + static_cast<uint32_t>(std::strlen(recipe_getPriceFull(r, size, size == 1)));
        s += recipe_predictProductCodeForSize(recipe_getCopiedRecipeIndex(r), r, size);
    }
    s += recipe_enoughCredit(r) + recipe_predictActualProductCode(0x8005, r);
    for (uint8_t c = 0; c < 8; c++) s += recipe_canisterUsed(c, r) + rcu_getAllergenPresent(r, c);
    // The mask has exactly one of the bits 0 to 5 set: a sum of 100 gives 100 % 6 = 4, so mask 16,
    // with 100 as the second value.
    recipe_adjustIngredient(r, static_cast<uint8_t>(1u << (s % 6)), static_cast<uint8_t>(s));
    sink = s;
}

}  // namespace

// Consumes the input in a fixed order: settings and controller values, texts, limits and variant,
// recipe list, factory file, then operations until fewer than six bytes remain. Moving a read
// changes the meaning of every byte after it, and so of a stored corpus. The records are globals,
// so they are cleared first to drop what the previous input left.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    recipe_setExternals(&fakes);
    std::memset(&mdu, 0, sizeof mdu);
    std::memset(&rcu, 0, sizeof rcu);
    std::memset(&mdm, 0, sizeof mdm);
    rcu_setOriginalRcd(nullptr, 0);

    // Settings and controller values.
    uint8_t flags = in.byte();
    // One byte feeds six settings; the blend field takes three bits, 0 to 7. For example 0xA9 sets
    // milk-sugar linking, blend value 5 and the currency symbol, and leaves the other three at 0.
    mdu.LinkMilkSugarActive = flags & 1;
    mdu.LinkCupSelectActive = (flags >> 1) & 1;
    mdu.DirectChoice = (flags >> 2) & 1;
    mdu.LinkBlendSelectActive = (flags >> 3) & 7;
    mdu.PLUfunctionEnabled = (flags >> 6) & 1;
    mdu.CurrencySymbolShow = flags >> 7;
    mdu.PointPosition = in.byte();
    mdu.CurrencySymbolSelect = in.byte() % 8;
    mdu.header.ModelName[4] = (in.byte() & 1) != 0 ? 'D' : 'S';
    std::memset(mdu.header.ModelName, 'M', 4);
    policyValue = in.byte() % 4;
    creditValue = in.word();
    tokensValue = in.word();
    for (auto& t : texts) {
        // At most 46 characters, so the terminator always fits in the 48 bytes.
        uint8_t n = in.byte() % 47;
        in.fill(t, n);
        t[n] = '\0';
    }
    price_setValuta(in.byte());
    // Only the first 60 bytes come from the input; anything after them keeps the zeros set above.
    in.fill(&mdm, 60);
    in.fill(&mvu.variant, sizeof mvu.variant);  // contents 6 and 7 included

    // The recipe list: any NrRecipes, the recipes from the input.
    uint8_t count = in.byte();
    size_t room = in.size / RECIPE_SIZE;
    // Only whole recipes that the remaining input can supply are filled, capped at the size of the
    // array.
    uint8_t filled = static_cast<uint8_t>(room < RCU_MAX_RECIPES ? room : RCU_MAX_RECIPES);
    for (uint8_t i = 0; i < filled && i < count % 80; i++) in.fill(&rcu.recipes[i], RECIPE_SIZE);
    // The stored count is the raw byte and may exceed the recipes filled: 200 fills at most 200 %
    // 80 = 40 but still claims 200. Lookups therefore have to bound the count themselves.
    rcu.variant.NrRecipes = count;
    // The factory file below carries the same variant name, so the two belong to one variant.
    std::memcpy(rcu.variant.VariantName, "FUZZ", 4);

    // Goes two past the array size to ask for orders that cannot exist; the first nullptr ends the
    // walk.
    for (uint8_t i = 0; i < RCU_MAX_RECIPES + 2; i++) {
        const recipe_t* r = recipe_getRecipeByOrderInRCU(i);
        if (r == nullptr) break;
        rules(r);
        for (uint8_t size = 0; size < 3; size++) {
            recipe_setCupSize(size);
            recipe_setActiveRecipe(r);
            for (uint16_t position = 0; position < 100; position += PARAM_BLOCK_PAIRS) {
                T_PARAM_BLOCK block;
                recipe_getParameterBlock(position, &block);
                // Reads the last reported pair, or the first one when the block reports no
                // parameters, so the index never becomes -1.
                sink = static_cast<uint32_t>(block.pairs[block.parameters > 0 ? block.parameters - 1 : 0].value);
            }
        }
    }
    uint32_t s = recipe_getNrOfRealRecipes(true) + recipe_getNoOfOriginalRecipes() + rcd_getNextCopyIndex();
    // Many of these numbers may match nothing; nullptr is an accepted answer, and only its
    // presence is counted.
    for (uint8_t n = 0; n < 25; n++) {
        s += recipe_getRecipeById(n) != nullptr;
        s += recipe_getRecipeByPosition(n) != nullptr;
        s += recipe_getRecipeByCopyIndex(n) != nullptr;
        s += recipe_getRealRecipeInRCU(n) != nullptr;
    }
    sink = s;

    // A factory default from the input: a one-variant recipe file.
    static uint8_t factory[69 + 2 * 255];
    std::memset(factory, 0, sizeof factory);
    // Layout: the variant count at 34, then a 34-byte variant record from 35 (name, recipe size at
    // 67, recipe count at 68), so the recipes begin at 35 + 34 = 69.
    factory[34] = 1;
    std::memcpy(factory + 35, "FUZZ", 4);
    factory[35 + 32] = in.byte();  // recipe size or revision
    factory[35 + 33] = 2;
    in.fill(factory + 69, 2 * 255);
    // The length is 69 to 324, while two recipes of 255 bytes would need 579, so the file may end
    // inside a recipe: with size 154 and a length byte of 100 it stops 100 bytes into the first
    // one.
    size_t factoryLength = 69 + (in.byte() % (2 * 255 + 1));
    rcu_setOriginalRcd(factory, factoryLength);

    // Copies, reloads, removals and writes by id from the input.
    while (in.size >= 6) {
        uint8_t op = in.byte();
        uint8_t i = in.byte();
        uint16_t id = in.word();
        // The word is sign-extended, so negative values are tried too: 0xFFFF becomes -1.
        int32_t value = static_cast<int16_t>(in.word());
        recipe_t* r = rcu_getRecipeForEditing(static_cast<uint8_t>(i % 72));
        switch (op % 7) {
            case 0:
                // The recipe is passed on even when it is nullptr, unlike in the cases below that
                // check it first.
                rcd_insertCopy(r);
                break;
            case 1: {
                uint16_t defaultSize = 0;
                const uint8_t* def = rcu_getDefaultRecipe(id, &defaultSize);
                rcd_insertCopyOf(def, defaultSize);
                break;
            }
            case 2:
                if (r != nullptr) rcd_reloadOriginalRecipe(r);
                break;
            case 3:
                rcd_removeCopy(id);
                break;
            case 4:
                if (r != nullptr) rcu_writeSettingById(r, id, i, value);
                break;
            case 5:
                // Bit number and new bit value come from the same word: 0x0502 gives 5 and 2.
                if (r != nullptr) rcu_writeSettingBitById(r, id, i, static_cast<uint8_t>(value >> 8), value & 3);
                break;
            default:
                // Edits text 24, the icon and the key function, then repeats the queries, which
                // read text 24 back.
                if (r != nullptr) {
                    int32_t v = 0;
                    rcu_readSettingById(r, id, i, &v);
                    rcu_setRecipeString(r, 24, reinterpret_cast<const char*>(texts[i % 4]));
                    rcu_setCustomRecipeIcon(r, static_cast<uint8_t>(value));
                    rcu_setRecipeKeyFunction(r, static_cast<uint8_t>(value));
                    rules(r);
                    sink = static_cast<uint32_t>(v);
                }
                break;
        }
    }
    uint8_t order[RCU_MAX_RECIPES];
    // 37 and 70 have no common factor, so indexes below 70 give distinct, scrambled values: 0, 37,
    // 4, 41, 8 and so on.
    for (uint8_t i = 0; i < RCU_MAX_RECIPES; i++) order[i] = static_cast<uint8_t>((i * 37) % 70);
    rcu_insertionSortRecipeIDs(order, RCU_MAX_RECIPES, nullptr);
    (void)nameBytes;
    // Detaches the fakes and the factory file; the next run installs its own.
    recipe_setExternals(nullptr);
    rcu_setOriginalRcd(nullptr, 0);
    return 0;
}
