// Recipe lookups, copies, screen rules, ingredients, prices, credit,
// product codes and the active recipe.
#include <cstring>
#include <string>
#include <vector>

#include "config/mduSettings.h"
#include "config/price.h"
#include "config/recipes.h"
#include "recipes_fixture.h"
#include "src/diagLog.h"

using namespace recipe_test;
using config_test::logged;

namespace {

// ---------------------------------------------------------------- dosing and the active recipe

TEST(RecipeDosing, GramsToMilliseconds) {
    // The expected time is amount x 1000 / factor, rounded to nearest: 1000 / 3 = 333.3 gives 333,
    // while 2000 / 3 = 666.7 gives 667. A factor of 0 has to yield 0 instead of a division, and
    // 255 with factor 1 needs more than 16 bits.
    const struct {
        uint8_t amount, factor;
        uint32_t ms;
    } cases[] = {{25, 10, 2500}, {1, 3, 333}, {2, 3, 667}, {255, 255, 1000}, {0, 7, 0}, {7, 0, 0}, {255, 1, 255000}};
    for (const auto& c : cases) EXPECT_EQ(gramsToMilliseconds(c.amount, c.factor), c.ms) << int(c.amount) << "/" << int(c.factor);
}

TEST_F(RecipeTest, ActiveRecipeDosesTheSixCanistersWithTheirOwnFactors) {
    const uint8_t factors[6] = {10, 20, 40, 50, 80, 100};
    for (uint8_t c = 0; c < 6; c++) setCanister(c, 1, factors[c]);
    // Each unit doses two neighbouring canisters, A the even one and B the odd one. Canister 2
    // therefore takes unit2.IngredientA with the third factor: 33 x 1000 / 40 = 825.
    recipe_t* r = addRecipe(1);
    r->unit1.IngredientA = 11;
    r->unit1.IngredientB = 22;
    r->unit2.IngredientA = 33;
    r->unit2.IngredientB = 44;
    r->unit3.IngredientA = 55;
    r->unit3.IngredientB = 66;
    recipe_setActiveRecipe(r);
    const uint32_t expected[6] = {1100, 1100, 825, 880, 688, 660};  // amount x 1000 / factor, rounded
    for (uint8_t c = 0; c < 6; c++) EXPECT_EQ(recipe_getActiveIngredientTime(c), expected[c]) << int(c);
}

TEST_F(RecipeTest, ProductCodesAndActiveIndexes) {
    for (uint8_t n = 1; n <= 5; n++) addRecipe(n);
    recipe_t* r = &rcu.recipes[4];  // zero-based index 4
    // The normal size gets no code on purpose, so the fallback to the computed code can be checked
    // once PLU is on.
    rcu_setPLUcode(r, SMALL_CUP_SIZE, 7001);
    rcu_setPLUcode(r, LARGE_CUP_SIZE, 7003);
    // The size shifts the index in steps of 50. Recipe index 4 is active index 4, 54 or 104, and
    // the product code is one higher: 5, 55 or 105.
    const struct {
        uint8_t size;
        uint16_t code;
        uint16_t active;
    } sizes[] = {{SMALL_CUP_SIZE, 5, 4}, {NORMAL_CUP_SIZE, 55, 54}, {LARGE_CUP_SIZE, 105, 104}};
    for (const auto& s : sizes) {
        EXPECT_EQ(recipe_predictProductCodeForSize(4, r, s.size), s.code);  // PLU off: codes ignored
        // The active index contains the selected size, so the size is chosen before the recipe is
        // activated.
        recipe_setCupSize(s.size);
        recipe_setActiveRecipe(r);
        EXPECT_EQ(recipe_getRecipeIndex(), s.active);
        EXPECT_EQ(recipe_predictActualProductCode(recipe_getRecipeIndex(), r), s.code);
        EXPECT_EQ(recipe_getActivePluCode(), rcu_getPLUcode(r, s.size));  // the size's stored field
    }
    // PLU on: a code where one is set, the computed code where it is 0.
    mdu.PLUfunctionEnabled = 1;
    EXPECT_EQ(recipe_predictProductCodeForSize(4, r, SMALL_CUP_SIZE), 7001);
    EXPECT_EQ(recipe_predictProductCodeForSize(4, r, NORMAL_CUP_SIZE), 55);
    recipe_setCupSize(LARGE_CUP_SIZE);
    EXPECT_EQ(recipe_predictActualProductCode(104, r), 7003);
    recipe_setCupSize(NORMAL_CUP_SIZE);
    EXPECT_EQ(recipe_predictActualProductCode(54, r), 55);

    // A copy with copy number 2 takes the normal size.
    recipe_t* copy = append(blankRecipe(302));
    rec_set16(copy->CupVolumeNormal, 150);
    rec_set16(copy->CupVolumeLarge, 250);
    // Large is selected here, yet the copy must report 150, its normal volume. In its index bit 15
    // marks a copy and the low bits hold the copy number minus one, so Id 302 gives 0x8001. Its
    // product code is 1000 + 2 = 1002, even when the small size is asked for.
    recipe_setCupSize(LARGE_CUP_SIZE);
    recipe_setActiveRecipe(copy);
    EXPECT_EQ(recipe_getRecipeIndex(), 0x8001);
    EXPECT_EQ(recipe_getActiveCupVolume(), 150);
    EXPECT_EQ(recipe_predictActualProductCode(recipe_getRecipeIndex(), copy), 1002);
    EXPECT_EQ(recipe_predictProductCodeForSize(recipe_getCopiedRecipeIndex(copy), copy, SMALL_CUP_SIZE), 1002);
}

// ---------------------------------------------------------------- lists

TEST_F(RecipeTest, ListsAndLookups) {
    recipe_t* a = addRecipe(1);
    recipe_t* special = append(blankRecipe(0));
    special->Function = 2;
    recipe_t* b = addRecipe(2);
    b->ScreenPosition = 7;
    recipe_t* copy = append(blankRecipe(103));
    EXPECT_EQ(recipe_getNrRecipes(), 4);
    EXPECT_EQ(recipe_getNrOfRealRecipes(false), 2);
    EXPECT_EQ(recipe_getNrOfRealRecipes(true), 3);
    // This lookup passes over the special entry with Id 0 but includes the copy: index 1 is b
    // although b sits in slot 2, and index 2 is the copy in slot 3.
    EXPECT_EQ(recipe_getRealRecipeInRCU(1), b);
    EXPECT_EQ(recipe_getRealRecipeInRCU(2), copy);
    EXPECT_EQ(recipe_getRealRecipeInRCU(3), nullptr);
    EXPECT_EQ(recipe_getNoOfOriginalRecipes(), 3);
    // The argument is the recipe number, Id / 100, so 2 finds Id 200. recipe_getRCUindexById
    // further down takes the full Id instead.
    EXPECT_EQ(recipe_getRecipeById(2), b);
    EXPECT_EQ(recipe_getRecipeById(0), nullptr);  // 0 is no link
    EXPECT_EQ(recipe_getRecipeByPosition(7), b);
    EXPECT_EQ(recipe_getRecipeByPosition(0), nullptr);  // 0 is off screen, even for the special entry
    EXPECT_EQ(recipe_getRCUindexById(103), 3);
    EXPECT_EQ(recipe_getRCUindexById(100), 0);
    // An unknown Id gives -1, because 0 is a valid slot, as the check before shows.
    EXPECT_EQ(recipe_getRCUindexById(104), -1);
    // The copied index is 0x8000 plus the copy number minus one, so 103 gives 0x8002, and a recipe
    // that is no copy gives 0. recipe_getRecipeByCopyIndex takes the plain copy number, here 3.
    EXPECT_EQ(recipe_getCopiedRecipeIndex(copy), 0x8002);
    EXPECT_EQ(recipe_getCopiedRecipeIndex(a), 0);
    EXPECT_EQ(recipe_getRecipeByCopyIndex(3), copy);
    EXPECT_EQ(recipe_getRecipeByCopyIndex(0), nullptr);
    EXPECT_EQ(recipe_getRecipeByOrderInRCU(4), nullptr);
    EXPECT_TRUE(rcd_areThereCopiedRecipes());

    // Walks stop at 70 whatever NrRecipes claims.
    rcu.variant.NrRecipes = 200;
    EXPECT_EQ(recipe_getRecipeByOrderInRCU(70), nullptr);
    EXPECT_EQ(recipe_getRecipeById(99), nullptr);
}

TEST(RecipeSort, InsertionSortIsStable) {
    uint8_t byValue[] = {5, 3, 9, 1, 3};
    // Without a comparison function the values themselves are sorted in ascending order,
    // duplicates included.
    rcu_insertionSortRecipeIDs(byValue, 5, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(byValue, byValue + 5), (std::vector<uint8_t>{1, 3, 3, 5, 9}));
    // By tens only: equal keys keep their order.
    uint8_t keyed[] = {21, 13, 25, 11, 12};
    // The function answers whether a belongs after b. It is false for equal tens, so 13, 11 and 12
    // stay in their input order although their full values are not ascending.
    rcu_insertionSortRecipeIDs(keyed, 5, [](uint8_t a, uint8_t b) { return a / 10 > b / 10; });
    EXPECT_EQ(std::vector<uint8_t>(keyed, keyed + 5), (std::vector<uint8_t>{13, 11, 12, 21, 25}));
}

// ---------------------------------------------------------------- copies

TEST_F(RecipeTest, CopyNumbersAndInsertion) {
    recipe_t* base = addRecipe(12);
    // Cup sizes, links and PLU codes all start out nonzero, so the zeros checked after the
    // insertion show that a copy does not inherit them.
    base->CupSizes = 3;
    base->AdditiveMilk = 4;
    base->AdditiveSugar = 5;
    base->StandardDecaf = 6;
    base->veganRecipeLink = 7;
    rcu_setPLUcode(base, 0, 11);
    rcu_setPLUcode(base, 1, 12);
    rcu_setPLUcode(base, 2, 13);
    // Recipe names start at translation index 984, which the fake recipeIndex adds to NameIndex:
    // 984 + 9 = 993.
    fakes().texts[984 + 9] = "LATTE";
    base->NameIndex = 9;
    append(blankRecipe(1201));
    append(blankRecipe(1202));
    append(blankRecipe(1204));
    // The lowest free number is taken: 1, 2 and 4 are in use, so 3 comes next. The call takes no
    // recipe, so the numbers are shared by the whole list and not counted per original.
    EXPECT_EQ(rcd_getNextCopyIndex(), 3);
    // The flag is lowered first so that the check below proves the insertion itself raised it.
    rcuChanged = false;
    recipe_t* copy = rcd_insertCopy(base);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(rcuChanged);
    // The position in the message is the zero-based slot: four entries, 0 to 3, come before the
    // new one.
    EXPECT_TRUE(logged(LOG_CONFIG | LOG_WARNING, "Adding copy #3 at position 4"));
    EXPECT_EQ(recipe_getId(copy), 1203);
    EXPECT_EQ(copy->CupSizes, 0);
    EXPECT_EQ(copy->AdditiveMilk + copy->AdditiveSugar + copy->StandardDecaf + copy->veganRecipeLink, 0);
    EXPECT_EQ(rcu_getPLUcode(copy, 0) + rcu_getPLUcode(copy, 1) + rcu_getPLUcode(copy, 2), 0);
    EXPECT_STREQ(recipe_getName(copy), "LATTE (3)");
    EXPECT_EQ(rcu.variant.NrRecipes, 5);

    // A copy of a copy: Id := original Id + number.
    recipe_t* again = rcd_insertCopy(&rcu.recipes[1]);  // 1201
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(recipe_getId(again), 1205);

    // Copy numbers above 20 from a file are not counted, nor used as an index.
    append(blankRecipe(1299));
    EXPECT_EQ(rcd_getNextCopyIndex(), 6);
    EXPECT_EQ(rcd_insertCopy(nullptr), nullptr);
}

TEST_F(RecipeTest, InsertionIsRefusedWithoutANumberOrRoom) {
    recipe_t* base = addRecipe(1);
    // Twenty copies use up numbers 1 to 20, and 0 then says that none is free. The list still has
    // room with 21 entries, so the refusal comes from the numbers alone.
    for (uint8_t n = 1; n <= 20; n++) append(blankRecipe(static_cast<uint16_t>(100 + n)));
    EXPECT_EQ(rcd_getNextCopyIndex(), 0);
    EXPECT_EQ(rcd_insertCopy(base), nullptr);
    EXPECT_EQ(rcu.variant.NrRecipes, 21);

    std::memset(&rcu, 0, sizeof rcu);
    // These 69 recipes have Ids 100 to 6900 and so use no copy number. This time the refusal comes
    // from the full list, and it must leave both the count and the changed flag as they were.
    for (uint8_t n = 1; n <= 69; n++) addRecipe(n);
    rcuChanged = false;
    EXPECT_EQ(rcd_insertCopy(&rcu.recipes[0]), nullptr);
    EXPECT_EQ(rcu.variant.NrRecipes, 69);
    EXPECT_FALSE(rcuChanged);
    // With one entry fewer there is room again, which pins the limit at exactly 69 entries.
    rcu.variant.NrRecipes = 68;
    EXPECT_NE(rcd_insertCopy(&rcu.recipes[0]), nullptr);
    EXPECT_EQ(rcu.variant.NrRecipes, 69);
}

TEST_F(RecipeTest, RemovingMovesTheLastRecipeIntoTheHole) {
    addRecipe(1);
    append(blankRecipe(101));
    append(blankRecipe(102));
    append(blankRecipe(103));
    rcuChanged = false;
    // Slot 1 becomes free and the last entry, 103, moves into it, so the list reads 100, 103, 102.
    // Removal does not keep the order, and a recipe pointer held across it may then refer to a
    // different recipe.
    EXPECT_TRUE(rcd_removeCopy(101));  // the first of three copies
    EXPECT_TRUE(rcuChanged);
    EXPECT_EQ(rcu.variant.NrRecipes, 3);
    EXPECT_EQ(recipe_getId(&rcu.recipes[1]), 103);
    EXPECT_EQ(recipe_getId(&rcu.recipes[2]), 102);
    EXPECT_EQ(recipe_getId(&rcu.recipes[3]), 0);  // nothing left behind the list
    // Now 102 is itself the last entry, so there is nothing to move into its slot and the list
    // just gets shorter. Asking again for the same Id returns false.
    EXPECT_TRUE(rcd_removeCopy(102));  // the last one
    EXPECT_EQ(rcu.variant.NrRecipes, 2);
    EXPECT_FALSE(rcd_removeCopy(102));
}

// A factory file of one variant with recipes of recipeSize bytes.
std::vector<uint8_t> factoryFile(const char* variant, uint8_t recipeSize, const std::vector<recipe_t>& recipes) {
    // The file starts zero-filled, so the variant name copied below without its terminator still
    // ends in a zero byte.
    std::vector<uint8_t> f(HEADER_SIZE + RCD_VARIANT_SIZE, 0);
    f[0] = 1;
    std::memcpy(&f[2], "42SxS001", 8);
    f[34] = 1;
    std::memcpy(&f[HEADER_SIZE], variant, std::strlen(variant));
    f[HEADER_SIZE + 32] = recipeSize;
    f[HEADER_SIZE + 33] = static_cast<uint8_t>(recipes.size());
    for (const recipe_t& r : recipes) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&r);
        // Just the first recipeSize bytes of each recipe are written, so a size of 140 drops the
        // fields from offset 140 on. The size must not exceed that of recipe_t, or the range would
        // read past the recipe.
        f.insert(f.end(), b, b + recipeSize);
    }
    return f;
}

TEST_F(RecipeTest, ReloadKeepsIdAndPositionAndTheTailOfAShortFactoryRecord) {
    recipe_t factory = blankRecipe(1200);
    factory.NameIndex = 4;
    rec_set16(factory.CupVolumeNormal, 180);
    factory.CupSizes = 2;
    factory.AdditiveMilk = 3;
    std::vector<uint8_t> file = factoryFile("42SxA-STANDARD", 140, {factory});
    rcu_setOriginalRcd(file.data(), file.size());
    std::memcpy(rcu.variant.VariantName, "42SxA-STANDARD", 14);

    recipe_t* real = addRecipe(12);
    real->ScreenPosition = 9;
    real->veganIconHorizontal = 5;  // offset 143, beyond the 140 factory bytes
    // 999 differs from the factory value 180, so a reload that left the volume alone would be
    // noticed.
    rec_set16(real->CupVolumeNormal, 999);
    recipe_t* copy = append(blankRecipe(1207));
    copy->ScreenPosition = 3;
    // This field also lies beyond the 140 factory bytes. The 0 expected after the reload can
    // therefore not come from the factory record; it comes from preparing the recipe as a copy
    // again.
    rec_set16(copy->pluCodeLarge, 77);  // offset 151
    rcuChanged = false;
    ASSERT_TRUE(rcd_reloadOriginalRecipe(real));
    EXPECT_TRUE(rcuChanged);
    EXPECT_EQ(recipe_getId(real), 1200);
    // Id and screen position belong to the machine's own list and survive the reload, while volume
    // and cup sizes come from the factory. The vegan icon keeps its 5 because the short record has
    // no byte for it.
    EXPECT_EQ(real->ScreenPosition, 9);
    EXPECT_EQ(getCupVolumeNormal(real), 180);
    EXPECT_EQ(real->CupSizes, 2);
    EXPECT_EQ(real->veganIconHorizontal, 5);

    // The factory file has no record 1207, so the copy is reloaded from its original, 1200. The
    // factory cup sizes 2 and milk link 3 must not come through, since a copy carries neither.
    ASSERT_TRUE(rcd_reloadOriginalRecipe(copy));
    EXPECT_EQ(recipe_getId(copy), 1207);  // prepared again with its own number
    EXPECT_EQ(copy->ScreenPosition, 3);
    EXPECT_EQ(getCupVolumeNormal(copy), 180);
    EXPECT_EQ(copy->CupSizes, 0);
    EXPECT_EQ(copy->AdditiveMilk, 0);
    EXPECT_EQ(rcu_getPLUcode(copy, LARGE_CUP_SIZE), 0);

    // No factory record has Id 3000. The reload then returns false, logs a warning and leaves the
    // changed flag down.
    recipe_t* orphan = addRecipe(30);
    rcuChanged = false;
    EXPECT_FALSE(rcd_reloadOriginalRecipe(orphan));
    EXPECT_FALSE(rcuChanged);
    EXPECT_TRUE(logged(LOG_CONFIG | LOG_WARNING, "Recipe with Id 3000 not found in RCD"));

    // A copy made from the short factory default keeps zeros beyond it.
    uint16_t size = 0;
    const uint8_t* def = rcu_getDefaultRecipe(1200, &size);
    ASSERT_NE(def, nullptr);
    // The size from the lookup is passed on because a factory record can be shorter than recipe_t,
    // here 140 bytes.
    recipe_t* fromFactory = rcd_insertCopyOf(def, size);
    ASSERT_NE(fromFactory, nullptr);
    EXPECT_EQ(fromFactory->veganIconHorizontal, 0);
    EXPECT_EQ(getCupVolumeNormal(fromFactory), 180);
}

// ---------------------------------------------------------------- screen rules

TEST_F(RecipeTest, CupSizesAndVolumes) {
    mdu.LinkCupSelectActive = 1;
    recipe_t* r = addRecipe(1);
    // The stored values 2 and 3 count as they are, whereas 0 and 4 fall back to one size.
    // Push-and-hold also forces one size, even with 3 stored, and so does switching off cup
    // selection below.
    const struct {
        uint8_t cupSizes, pushAndHold;
        uint8_t sizes;
    } counts[] = {{3, 0, 3}, {2, 0, 2}, {1, 0, 1}, {0, 0, 1}, {4, 0, 1}, {3, 1, 1}};
    for (const auto& c : counts) {
        r->CupSizes = c.cupSizes;
        r->PushAndHold = c.pushAndHold;
        EXPECT_EQ(recipe_noOfCupSizes(r), c.sizes) << int(c.cupSizes) << " " << int(c.pushAndHold);
    }
    r->PushAndHold = 0;
    r->CupSizes = 3;
    mdu.LinkCupSelectActive = 0;
    EXPECT_EQ(recipe_noOfCupSizes(r), 1);

    // The volumes of the offered sizes must rise strictly. 150, 150, 200 fails with three sizes
    // but passes with two, where only normal and large count. A jug with 500 and 1000 passes
    // although its large volume is 0. With a single size there is nothing to compare, so even
    // zeros pass.
    const struct {
        uint8_t multicup;
        uint16_t s, n, l;
        uint8_t sizes;
        bool correct;
    } volumes[] = {
        {1, 100, 150, 200, 3, true},  {1, 150, 150, 200, 3, false}, {1, 150, 150, 200, 2, true},
        {1, 100, 200, 200, 2, false}, {1, 0, 0, 0, 1, true},        {5, 500, 1000, 0, 3, true},
        {5, 1000, 1000, 0, 2, false}, {5, 1000, 1000, 0, 1, true},
    };
    for (const auto& v : volumes) {
        r->Multicup = v.multicup;
        rec_set16(r->CupVolumeSmall, v.s);
        rec_set16(r->CupVolumeNormal, v.n);
        rec_set16(r->CupVolumeLarge, v.l);
        EXPECT_EQ(recipe_areCupVolumesCorrect(r, v.sizes), v.correct) << v.s << " " << v.n << " " << v.l;
    }
    // The last row of the table left the large volume at 0, which is why the predicted volume is
    // 0.
    recipe_setCupSize(LARGE_CUP_SIZE);
    EXPECT_EQ(recipe_predictVolume(r), 0);
    recipe_setCupSize(7);  // ignored
    EXPECT_EQ(recipe_getCupSize(), LARGE_CUP_SIZE);
}

TEST_F(RecipeTest, OutletsOnDuoAndSingleModels) {
    recipe_t* r = addRecipe(1);
    std::memcpy(mdu.header.ModelName, "42SxS001", 8);
    r->unit2.DV = 5;
    EXPECT_TRUE(recipe_usesLeftOutlet(r));
    EXPECT_FALSE(recipe_usesRightOutlet(r));
    EXPECT_FALSE(recipe_isWaterRecipe(r));
    r->unit2.DV = 0;
    // With unit2.DV back at 0 the recipe draws only on KW3. That moves it to the right outlet and
    // makes it a water recipe.
    r->KW3 = 4;
    EXPECT_FALSE(recipe_usesLeftOutlet(r));
    EXPECT_TRUE(recipe_usesRightOutlet(r));
    EXPECT_TRUE(recipe_isWaterRecipe(r));

    // The same recipe is now judged under another model name. With unit2.DV and KW3 at 0, DV5
    // alone makes it a water recipe, until unit1.DV is set as well.
    std::memcpy(mdu.header.ModelName, "63BBD001", 8);
    r->KW3 = 0;
    r->DV5 = 9;
    EXPECT_TRUE(recipe_isWaterRecipe(r));
    r->unit1.DV = 1;
    EXPECT_FALSE(recipe_isWaterRecipe(r));
    // 190 lies in the valid icon range of 184 to 250 and 100 does not, so the left outlet counts
    // as used and the right one does not.
    r->leftRecipeIcon = 190;
    r->rightRecipeIcon = 100;  // an old value: no icon
    EXPECT_TRUE(recipe_usesLeftOutlet(r));
    EXPECT_FALSE(recipe_usesRightOutlet(r));
}

TEST_F(RecipeTest, OutletIconsSelectOnlyFrom184To250) {
    recipe_t* r = addRecipe(1);
    // A valid icon is the stored value minus 183: 184 gives 1 and 250 gives 67. The rows sit on
    // both sides of each limit, and values outside give 0, no icon.
    const struct {
        uint8_t stored, icon;
    } cases[] = {{0, 0}, {100, 0}, {183, 0}, {184, 1}, {190, 7}, {250, 67}, {251, 0}, {255, 0}};
    for (const auto& c : cases) {
        r->leftRecipeIcon = c.stored;
        r->rightRecipeIcon = c.stored;
        EXPECT_EQ(recipe_getLeftIcon(r), c.icon) << int(c.stored);
        EXPECT_EQ(recipe_getRightIcon(r), c.icon) << int(c.stored);
    }
}

TEST_F(RecipeTest, RecipeIcons) {
    recipe_t* r = addRecipe(1);
    r->Icon = 4;
    r->CustomIconNumber = 9;
    // The stored icon is zero-based, so 4 becomes 5 on top of the base, 4096 or, with true, 8192.
    // The custom number 9 has no effect until it is selected; then it gives 4096 + 10.
    EXPECT_EQ(recipe_getRecipeIcon(r, false), 4096 + 5);
    EXPECT_EQ(recipe_getRecipeIcon(r, true), 8192 + 5);
    rcu_setCustomIconSelected(r, true);
    EXPECT_EQ(recipe_getRecipeIcon(r, false), 4096 + 10);
    // A recipe with this function ignores the selected custom icon, and the base stays 4096
    // although true is passed.
    r->Function = 3;
    fakes().iconCount = 68;
    EXPECT_EQ(recipe_getRecipeIcon(r, true), 4096 + 68);  // the icon after the last recipe icon

    rcuChanged = false;
    rcu_setCustomRecipeIcon(r, 9);  // unchanged: nothing happens
    EXPECT_FALSE(rcuChanged);
    // Storing 0 also takes back the selection made above, so the recipe returns to its standard
    // icon.
    rcu_setCustomRecipeIcon(r, 0);
    EXPECT_FALSE(rcu_getCustomIconSelected(r));
    EXPECT_TRUE(rcuChanged);
}

TEST_F(RecipeTest, UseFollowsLinksToDepthTwoAndStopsAtCyclesAndDirectChoice) {
    mdu.LinkBlendSelectActive = 1;
    recipe_t* a = addRecipe(1);
    recipe_t* b = addRecipe(2);
    recipe_t* c = addRecipe(3);
    recipe_t* d = addRecipe(4);
    // Links hold recipe numbers, not Ids or slots, so 2 means Id 200. No recipe has a screen
    // position yet, so following the cycle must end without finding a use.
    a->StandardDecaf = 2;
    b->StandardDecaf = 1;  // a cycle a <-> b
    EXPECT_FALSE(recipe_seemsUsed(a));
    b->StandardDecaf = 3;
    c->StandardDecaf = 4;
    // Only d is on the screen, so the other recipes can count as used only through their links to
    // it.
    d->ScreenPosition = 5;
    EXPECT_FALSE(recipe_seemsUsed(a));  // a -> b -> c -> d: three steps
    EXPECT_TRUE(recipe_seemsUsed(b));   // b -> c -> d: two steps
    b->Active = 0;
    // An inactive recipe is not used, even though its links still reach d within two steps.
    EXPECT_FALSE(recipe_seemsUsed(b));
    b->Active = 1;
    mdu.DirectChoice = 1;
    // Direct choice leaves links out of account, so b drops out and d remains through its own
    // screen position.
    EXPECT_FALSE(recipe_seemsUsed(b));
    EXPECT_TRUE(recipe_seemsUsed(d));
    EXPECT_FALSE(recipe_seemsUsed(nullptr));

    mdu.DirectChoice = 0;
    mdu.LinkBlendSelectActive = 0;
    EXPECT_EQ(recipe_getBlendCounterpart(c), nullptr);
    mdu.LinkBlendSelectActive = 1;
    EXPECT_EQ(recipe_getBlendCounterpart(c), d);
}

TEST_F(RecipeTest, TheIngredientSwitchNeedsLinkingAndASizeTheLinkedRecipeOffers) {
    mdu.LinkCupSelectActive = 1;
    recipe_t* a = addRecipe(1);
    recipe_t* linked = addRecipe(2);
    a->AdditiveMilk = 2;
    a->AdditiveSugar = 9;  // no such recipe
    EXPECT_EQ(recipe_numberAfterIngredientSwitch(a, INGREDIENT_MILK), 0);  // linking off
    mdu.LinkMilkSugarActive = 1;
    // The linked recipe offers the selected size depending on its count: with three sizes 0 and 2
    // are accepted, with two sizes 1 and 2 but not 0, and with one size only 1. When the size is
    // not offered the result is 0, no switch.
    const struct {
        uint8_t sizes, selected;
        bool offered;
    } cases[] = {{3, 0, true},  {3, 2, true},  {2, 1, true},  {2, 2, true},
                 {2, 0, false}, {1, 1, true},  {1, 0, false}, {1, 2, false}};
    for (const auto& c : cases) {
        linked->CupSizes = c.sizes;
        recipe_setCupSize(c.selected);
        EXPECT_EQ(recipe_numberAfterIngredientSwitch(a, INGREDIENT_MILK), c.offered ? 2 : 0)
            << int(c.sizes) << " " << int(c.selected);
    }
    recipe_setCupSize(NORMAL_CUP_SIZE);
    // The sugar link names recipe 9, which does not exist, so the result is 0 and not the dangling
    // number. Coffee gives 0 as well.
    EXPECT_EQ(recipe_numberAfterIngredientSwitch(a, INGREDIENT_SUGAR), 0);
    EXPECT_EQ(recipe_numberAfterIngredientSwitch(a, INGREDIENT_COFFEE), 0);
}

TEST_F(RecipeTest, IngredientsInTheirFixedOrderAndTheJugCups) {
    setCanister(0, 1);  // coffee
    setCanister(1, 2);  // sugar
    setCanister(2, 3);  // milk
    setCanister(3, 4);  // cacao
    setCanister(4, 7);  // a content past the table: none
    recipe_t* jug = addRecipe(1);
    jug->Multicup = 5;
    jug->RecipeKeyFunction = 0;
    // 0x1F sets the bits of canisters 0 to 4. All five also have a range, so canister 4 is left
    // out purely because of its content 7.
    jug->RangeConfiguration = 0x1F;
    jug->RangeIngredient1 = jug->RangeIngredient2 = jug->RangeIngredient3 = jug->RangeIngredient4 = 2;
    jug->RangeIngredient5 = 2;
    EXPECT_EQ(recipe_getIngredients(jug, nullptr), INGREDIENT_COFFEE | INGREDIENT_SUGAR | INGREDIENT_MILK | INGREDIENT_CACOA);
    T_INGREDIENT list[RECIPE_ORDERED_INGREDIENTS] = {};
    // The order is fixed and does not follow the canisters: cacao from canister 3 comes before
    // milk from canister 2. Sugar is among the ingredients but gets no entry in this list, and the
    // number of cups fills the fourth place.
    ASSERT_EQ(recipe_determineIngredientsInOrder(jug, list, nullptr), 4);
    EXPECT_EQ(list[0], INGREDIENT_COFFEE);
    EXPECT_EQ(list[1], INGREDIENT_CACOA);
    EXPECT_EQ(list[2], INGREDIENT_MILK);
    EXPECT_EQ(list[3], INGREDIENT_NO_OF_CUPS);
    // This key function takes away the choice of cups, so three entries remain although Multicup
    // is still 5.
    jug->RecipeKeyFunction = 1;
    EXPECT_EQ(recipe_determineIngredientsInOrder(jug, list, nullptr), 3);
    // A skipped canister and a zero range leave their ingredient out.
    jug->RangeIngredient1 = 0;
    // Coffee is missing because its range is 0, and cacao because the callback skips canister 3.
    EXPECT_EQ(recipe_getIngredients(jug, [](uint8_t c) { return c == 3; }), INGREDIENT_SUGAR | INGREDIENT_MILK);

    // Linked milk and sugar recipes add their ingredient when the switch can happen.
    recipe_t* plain = addRecipe(2);
    plain->RangeConfiguration = 0x01;
    plain->RangeIngredient1 = 3;
    recipe_t* withMilk = addRecipe(3);
    // Bit 2 and RangeIngredient3 both belong to canister 2, the one with milk. The range fields
    // count from 1, the canisters from 0.
    withMilk->RangeConfiguration = 0x04;
    withMilk->RangeIngredient3 = 3;
    plain->AdditiveMilk = 3;
    EXPECT_EQ(recipe_determineIngredientsInOrder(plain, list, nullptr), 1);
    // Normal is selected and is the one size the linked recipe offers, so the switch setting was
    // the only condition not yet met.
    mdu.LinkMilkSugarActive = 1;
    ASSERT_EQ(recipe_determineIngredientsInOrder(plain, list, nullptr), 2);
    EXPECT_EQ(list[1], INGREDIENT_MILK);

    // Fine-tuning: the first ranged canister of the kind takes value - 3.
    recipe_adjustIngredient(jug, INGREDIENT_MILK, 5);
    recipe_adjustIngredient(jug, INGREDIENT_NO_OF_CUPS, 4);
    EXPECT_EQ(recipe_getFinetuneValues()[2], 2);
    EXPECT_EQ(recipe_getFinetuneNrCups(), 4);
    EXPECT_EQ(std::string(ingredient_asString(INGREDIENT_CACOA)), "CACOA");
    EXPECT_EQ(std::string(ingredient_asString(INGREDIENT_NO_OF_CUPS)), "#CUPS");
    EXPECT_EQ(std::string(ingredient_asString(3)), "NONE");
    EXPECT_EQ(canisterIngredientLookup(6), INGREDIENT_NONE);
    EXPECT_EQ(canisterIngredientLookup(7), INGREDIENT_NONE);
    EXPECT_EQ(canisterIngredientLookup(2), INGREDIENT_SUGAR);

    // The coffee canister is the first dosed one holding coffee.
    setCanister(2, 1);
    plain->unit2.IngredientA = 5;
    EXPECT_EQ(recipe_getCoffeeCanisterNo(plain), 2);
}

TEST_F(RecipeTest, AllEightAllergens) {
    recipe_t* r = addRecipe(1);
    for (int a = 1; a <= 8; a++) fakes().byId["4.9." + std::to_string(a)] = "ALLERGEN " + std::to_string(a);
    r->AllergensInfo = 0xFF;
    const char* texts[RECIPE_MAX_ALLERGENS];
    ASSERT_EQ(recipe_getAllergens(r, texts), 8);
    EXPECT_STREQ(texts[7], "ALLERGEN 8");
    fakes().byId["4.9.2"] = "";
    // In binary 0x83 is 1000 0011, and bit n - 1 stands for allergen n. The empty text of allergen
    // 2 is left out and the list closes up, so allergen 8 lands at index 1.
    r->AllergensInfo = 0x83;  // allergens 1, 2 and 8; 2 has no text
    ASSERT_EQ(recipe_getAllergens(r, texts), 2);
    EXPECT_STREQ(texts[0], "ALLERGEN 1");
    EXPECT_STREQ(texts[1], "ALLERGEN 8");
    rcu_setAllergenPresent(r, 8, true);  // no ninth allergen
    EXPECT_EQ(r->AllergensInfo, 0x83);
}

TEST_F(RecipeTest, Names) {
    EXPECT_STREQ(recipe_getName(nullptr), "???");
    recipe_t* r = addRecipe(1);
    r->NameIndex = 2;
    // NameIndex 2 leads to text 984 + 2 = 986.
    fakes().texts[986] = "CAPPUCCINO";
    fakes().secondaryTexts[986] = "KAPUZINER";
    fakes().texts[1134] = "LANGUAGE";
    EXPECT_STREQ(recipe_getName(r), "CAPPUCCINO");
    EXPECT_STREQ(recipe_getNameFromLanguage(r, true), "KAPUZINER");
    // A custom name beginning with a byte above 127 counts.
    std::memcpy(r->CustomName, "\xC3\x89TOILE", 7);
    EXPECT_STREQ(recipe_getName(r), "CAPPUCCINO");  // not selected
    rcu_setCustomNameSelected(r, true);
    EXPECT_STREQ(recipe_getName(r), "\xC3\x89TOILE");
    // The first byte decides whether the custom name counts. 31 is the last code below the space,
    // so the translated name returns although the custom one is still selected.
    r->CustomName[0] = 31;
    EXPECT_STREQ(recipe_getName(r), "CAPPUCCINO");
    std::memset(r->CustomName, 'Z', 32);  // no terminator
    // All 32 bytes are in use, so reading has to stop at the end of the field and not at a zero
    // byte.
    EXPECT_EQ(std::string(recipe_getName(r)), std::string(32, 'Z'));
    // For this function the name comes from index 1134 although NameIndex is still 2. The custom
    // name is deselected first so that it cannot hide the result.
    r->Function = 2;
    rcu_setCustomNameSelected(r, false);
    EXPECT_EQ(recipe_getNameIndex(r), 1134);
    EXPECT_STREQ(recipe_getName(r), "LANGUAGE");

    // Copies: the suffix, and the 37-byte cut never inside a UTF-8 sequence.
    recipe_t* copy = append(blankRecipe(103));
    copy->NameIndex = 2;
    EXPECT_STREQ(recipe_getName(copy), "CAPPUCCINO (3)");
    // This makes 34 + 2 + 2 = 38 bytes, one more than fit. Cutting at 37 would split the last
    // character, so the name ends at 36 bytes and the copy suffix is lost.
    fakes().texts[986] = std::string(34, 'A') + "\xC3\x89\xC3\x89";
    EXPECT_EQ(std::string(recipe_getName(copy)), std::string(34, 'A') + "\xC3\x89");
    // With single-byte characters the cut falls at exactly 37, again with no room for the suffix.
    fakes().texts[986] = std::string(40, 'B');
    EXPECT_EQ(std::string(recipe_getName(copy)), std::string(37, 'B'));
}

// ---------------------------------------------------------------- prices and credit

TEST_F(RecipeTest, PricesByPolicyAndSize) {
    recipe_t* r = addRecipe(1);
    setHighPriceSmall(r, 100);
    setHighPriceNormal(r, 150);
    setHighPriceLarge(r, 200);
    setLowPriceSmall(r, 80);
    setLowPriceNormal(r, 120);
    setLowPriceLarge(r, 160);
    EXPECT_EQ(recipe_getPrice(r, SMALL_CUP_SIZE), 100);
    EXPECT_EQ(recipe_getPrice(r, LARGE_CUP_SIZE), 200);
    // Policy 0 takes the high price of the size, 1 the low price, and 2 makes the recipe free.
    fakes().policy = 1;
    EXPECT_EQ(recipe_getPrice(r, NORMAL_CUP_SIZE), 120);
    fakes().policy = 2;
    EXPECT_EQ(recipe_getPrice(r, NORMAL_CUP_SIZE), 0);

    fakes().policy = 0;
    mdu.PointPosition = 2;
    EXPECT_STREQ(recipe_getPriceFull(r, NORMAL_CUP_SIZE, false), "1,50");
    // The full price covers all cups of a jug: 4 x 150 = 600, shown as 6,00.
    r->Multicup = 4;
    EXPECT_STREQ(recipe_getPriceFull(r, NORMAL_CUP_SIZE, false), "6,00");
    // The last argument decides which number of cups is used. With true the fine-tuned 2 give 2 x
    // 150 = 300, with false Multicup still applies.
    recipe_adjustIngredient(r, INGREDIENT_NO_OF_CUPS, 2);
    EXPECT_STREQ(recipe_getPriceFull(r, NORMAL_CUP_SIZE, true), "3,00");
    mdu.CurrencySymbolSelect = 6;
    mdu.CurrencySymbolShow = 1;
    fakes().byId["4.4.6"] = "TOKEN";
    // The text has to be in place before this call, since a currency without a translation is not
    // taken over.
    price_setValuta(6);
    EXPECT_STREQ(recipe_getPriceFull(r, NORMAL_CUP_SIZE, false), "4 TOKEN");  // one token per cup
}

TEST_F(RecipeTest, EnoughCreditIn32Bits) {
    recipe_t* r = addRecipe(1);
    // Credit is compared with price x cups, tokens with the number of cups alone, and either one
    // is enough. At 9995 x 7 = 69965 even the highest 16-bit credit, 65535, falls short.
    const struct {
        uint16_t price;
        uint8_t multicup, finetuneCups;
        uint8_t policy;
        uint16_t credit, tokens;
        bool enough;
    } cases[] = {
        {9995, 7, 7, 0, 5000, 0, false},   // 69,965 would wrap to 4,429 in 16 bits
        {9995, 7, 7, 0, 65535, 0, false},
        {100, 1, 0, 0, 0, 1, true},        // 1 cup, 1 token
        {100, 5, 5, 0, 0, 4, false},       // 5 cups, 4 tokens
        {100, 5, 5, 0, 0, 5, true},
        {100, 5, 0, 0, 499, 0, false},     // fine-tuned 0 counts as Multicup
        {100, 5, 0, 0, 500, 0, true},
        {100, 1, 0, 0, 99, 0, false},
        {100, 1, 0, 0, 100, 0, true},
        {100, 3, 3, 2, 0, 0, true},        // free policy
    };
    for (const auto& c : cases) {
        setHighPriceNormal(r, c.price);
        r->Multicup = c.multicup;
        // Fine-tuned values outlive a row, so they are cleared before the next one sets its own
        // number of cups.
        recipe_clearFinetuneValues();
        recipe_adjustIngredient(r, INGREDIENT_NO_OF_CUPS, c.finetuneCups);
        fakes().policy = c.policy;
        fakes().credit = c.credit;
        fakes().tokens = c.tokens;
        EXPECT_EQ(recipe_enoughCredit(r), c.enough) << c.price << " x " << int(c.multicup) << " credit " << c.credit;
    }
}

TEST_F(RecipeTest, PriceTexts) {
    fakes().byId["4.4.1"] = "\xE2\x82\xAC";  // the euro sign
    fakes().byId["4.4.6"] = "TOKEN";
    price_setValuta(1);
    price_setValuta(9);  // no translation: unchanged
    EXPECT_STREQ(price_getCurrencySymbol(), "\xE2\x82\xAC");
    // PointPosition is the number of decimals, and 3 acts like 2. Small prices are padded, so 5
    // becomes 0,05. The display holds four digits, so 12345 is capped at 9999 before the comma is
    // placed. A negative price reads Free.
    const struct {
        uint8_t point;
        int32_t price;
        const char* text;
    } numbers[] = {{2, 125, "1,25"}, {1, 125, "12,5"}, {0, 125, "125"},  {2, 5, "0,05"},
                   {1, 5, "0,5"},    {0, 5, "5"},      {2, 12345, "99,99"}, {1, 12345, "999,9"},
                   {0, 12345, "9999"}, {3, 125, "1,25"}, {2, -1, "Free"}};
    for (const auto& c : numbers) {
        mdu.PointPosition = c.point;
        EXPECT_STREQ(price_toString(c.price), c.text) << int(c.point) << " " << c.price;
    }
    mdu.PointPosition = 2;
    mdu.CurrencySymbolShow = 1;
    EXPECT_STREQ(price_toString(125), "1,25 \xE2\x82\xAC");
    // Position 0, left by SetUp, puts the symbol behind the number; position 1 puts it in front.
    mdu.CurrencySymbolPosition = 1;
    EXPECT_STREQ(price_toString(125), "\xE2\x82\xAC 1,25");
    mdu.CurrencySymbolSelect = 6;
    price_setValuta(6);
    // Tokens are counted in whole units, so the number is shown without a comma although
    // PointPosition is still 2.
    EXPECT_STREQ(price_toString(125), "125 TOKEN");
    // Hidden symbol, but payment only by external release: the token text.
    mdu.CurrencySymbolShow = 0;
    mdu.CurrencySymbolSelect = 1;
    mdu.PaymentSystem = 1;
    mdu.ExternalRelease = 1;
    EXPECT_STREQ(price_toString(3), "3 TOKEN");
    mdu.PaymentSystem = 2;  // MDB: the symbol stays hidden
    EXPECT_STREQ(price_toString(3), "0,03");

    // A 30-byte symbol: bounded to 16 bytes at a character boundary.
    std::string longSymbol;
    // Fifteen characters of two bytes each give the 30 bytes.
    for (int i = 0; i < 15; i++) longSymbol += "\xC3\x89";
    fakes().byId["4.4.2"] = longSymbol;
    price_setValuta(2);
    mdu.CurrencySymbolShow = 1;
    mdu.CurrencySymbolPosition = 0;
    std::string text = price_toString(125);
    EXPECT_LE(text.size(), 16u);
    // The number and the space take 5 of the 16 bytes, leaving 11. A two-byte character must not
    // be split, so 10 bytes of the symbol fit and the text ends at 15.
    EXPECT_EQ(text, "1,25 " + longSymbol.substr(0, 10));
    mdu.CurrencySymbolPosition = 1;
    text = price_toString(125);
    // In front, the symbol fills all 16 bytes with eight whole characters, and no room is left for
    // the price.
    EXPECT_EQ(text, longSymbol.substr(0, 16));
}

}  // namespace
