/*
 * Puts the recipe code under controllable fakes. SetUp zeroes the configuration images, resets the
 * one shared Fakes object and installs a function table whose entries read that object at call
 * time, so a test can change texts, policy, credit or tokens midway. TearDown takes the table out
 * again. The builders write straight into rcu and mvu, so SetUp has to run before them.
 */
#include "recipes_fixture.h"

#include "config/mduSettings.h"
#include "config/price.h"

namespace recipe_test {

Fakes& fakes() {
    static Fakes f;
    return f;
}

namespace {

const char* translate(int16_t index) {
    auto it = fakes().texts.find(index);
    return it != fakes().texts.end() ? it->second.c_str() : "";
}
const char* translateSecondary(int16_t index) {
    auto it = fakes().secondaryTexts.find(index);
    // An index without a secondary text falls back to the primary one, and from there to an empty
    // string.
    return it != fakes().secondaryTexts.end() ? it->second.c_str() : translate(index);
}
const char* bySubindex(const char* prefix, uint16_t subIndex) {
    auto it = fakes().byId.find(std::string(prefix) + "." + std::to_string(subIndex));
    // Unlike the two translators, an unknown key gives null here, which lets callers tell a
    // missing text from an empty one.
    return it != fakes().byId.end() ? it->second.c_str() : nullptr;
}
int16_t recipeIndex(uint8_t recipe) { return static_cast<int16_t>(984 + recipe); }
uint16_t iconCount() { return fakes().iconCount; }
uint8_t policy() { return fakes().policy; }
uint16_t credit() { return fakes().credit; }
uint16_t tokens() { return fakes().tokens; }

const T_RECIPE_EXTERNALS fakeTable = {translate, translateSecondary, bySubindex, recipeIndex,
                                      iconCount, policy,             credit,     tokens};

}  // namespace

recipe_t blankRecipe(uint16_t id) {
    recipe_t r;
    std::memset(&r, 0, sizeof r);
    rec_set16(r.Id, id);
    r.Active = 1;
    return r;
}

void RecipeTest::SetUp() {
    std::memset(&mdu, 0, sizeof mdu);
    std::memset(&mvu, 0, sizeof mvu);
    std::memset(&mdm, 0, sizeof mdm);
    std::memset(&rcu, 0, sizeof rcu);
    mduChanged = mvuChanged = rcuChanged = false;
    rcu_setOriginalRcd(nullptr, 0);
    fakes() = Fakes();
    recipe_setExternals(&fakeTable);
    recipe_setCupSize(NORMAL_CUP_SIZE);
    recipe_clearFinetuneValues();
    config_test::capturedLog().clear();
}

void RecipeTest::TearDown() { recipe_setExternals(nullptr); }

recipe_t* RecipeTest::append(const recipe_t& r) {
    uint8_t at = rcu.variant.NrRecipes;
    rcu.recipes[at] = r;
    rcu.variant.NrRecipes = static_cast<uint8_t>(at + 1);
    // The pointer refers to the slot in rcu, so later changes through it edit the stored recipe.
    return &rcu.recipes[at];
}

recipe_t* RecipeTest::addRecipe(uint8_t n) { return append(blankRecipe(static_cast<uint16_t>(n * 100))); }

void RecipeTest::setCanister(uint8_t canister, uint8_t content, uint8_t factor) {
    uint8_t* v = reinterpret_cast<uint8_t*>(&mvu.variant);
    v[offsetof(modelVariantMvd_s, FactorTimeToGramsIngredient1) + canister] = factor;
    uint32_t range = rec_get32(mvu.variant.CanisterRangeConfiguration);
    // Each canister owns three bits, canister 2 for instance bits 6 to 8. Clearing them first lets
    // a second call replace the content.
    range &= ~(7u << (3 * canister));
    range |= static_cast<uint32_t>(content & 7) << (3 * canister);
    rec_set32(mvu.variant.CanisterRangeConfiguration, range);
}

}  // namespace recipe_test
