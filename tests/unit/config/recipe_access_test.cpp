// The recipe and unit settings by id, writes by id, flag and text fields,
// and the recipe parameter block.
#include <cstring>
#include <string>
#include <vector>

#include "config/mdaMachine.h"
#include "config/recipeParameters.h"
#include "config/recipes.h"
#include "recipes_fixture.h"
#include "src/diagLog.h"

using namespace recipe_test;
using config_test::logged;

namespace {

// ---------------------------------------------------------------- the id tables

enum Kind { BYTE, WORD, SBYTE };
// One expected id: the kind of its accessor, its getter and setter, and its limits. The functions
// have different signatures, so they are held as plain pointers, good for comparing and not for
// calling.
struct PartRow {
    uint16_t id;
    Kind kind;
    const void* get;
    const void* set;
    T_MDM_LIMITS limit;
};
// Spelled with casts because the accessors differ in type. A row without a setter cannot use it,
// as reinterpret_cast does not turn nullptr into a pointer.
#define ROW(id, kind, g, s, l) {id, kind, reinterpret_cast<const void*>(g), reinterpret_cast<const void*>(s), l}
// The null setter of id 2 marks it as read only. Id 24 has no row because it is a text without a
// numeric accessor. The water waits at 69 to 75 are bytes, although they share the limits of the
// two-byte unit wait.
const PartRow recipeRows[] = {
    {2, WORD, reinterpret_cast<const void*>(getRecipeId), nullptr, MDM_NO_LIMITS},
    ROW(3, BYTE, getScreenPosition, setScreenPosition, MDM_NO_LIMITS),
    ROW(5, BYTE, getRecipeActive, setRecipeActive, MDM_NO_LIMITS),
    ROW(6, WORD, getLowPriceSmall, setLowPriceSmall, MDM_PRICE_LIMITS),
    ROW(7, WORD, getLowPriceNormal, setLowPriceNormal, MDM_PRICE_LIMITS),
    ROW(8, WORD, getLowPriceLarge, setLowPriceLarge, MDM_PRICE_LIMITS),
    ROW(9, WORD, getHighPriceSmall, setHighPriceSmall, MDM_PRICE_LIMITS),
    ROW(10, WORD, getHighPriceNormal, setHighPriceNormal, MDM_PRICE_LIMITS),
    ROW(11, WORD, getHighPriceLarge, setHighPriceLarge, MDM_PRICE_LIMITS),
    ROW(12, WORD, getCupVolumeSmall, setCupVolumeSmall, MDM_CUPVOLUME_LIMITS),
    ROW(13, WORD, getCupVolumeNormal, setCupVolumeNormal, MDM_CUPVOLUME_LIMITS),
    ROW(14, WORD, getCupVolumeLarge, setCupVolumeLarge, MDM_CUPVOLUME_LIMITS),
    ROW(15, BYTE, getNoOfMultiCup, setNoOfMultiCup, MDM_MULTICUP_LIMITS),
    ROW(16, BYTE, getRecipeFunction, setRecipeFunction, MDM_KEYSWITCH_LIMITS),
    ROW(18, BYTE, getLeakOutTime, setLeakOutTime, MDM_LEAKOUTTIME_LIMITS),
    ROW(20, SBYTE, getIconHorizontal, setIconHorizontal, MDM_POSCUPLOGO_LIMITS),
    ROW(21, SBYTE, getIconVertical, setIconVertical, MDM_POSCUPLOGO_LIMITS),
    ROW(23, BYTE, getCustomizeFlags, setCustomizeFlags, MDM_NO_LIMITS),
    ROW(29, BYTE, getCupSizes, setCupSizes, MDM_CUPSIZES_LIMITS),
    ROW(69, BYTE, getDV4wait, setDV4wait, MDM_WATERWT_LIMITS),
    ROW(70, BYTE, getDV4, setDV4, MDM_WATER_LIMITS),
    ROW(71, BYTE, getDV5wait, setDV5wait, MDM_WATERWT_LIMITS),
    ROW(72, BYTE, getDV5, setDV5, MDM_WATER_LIMITS),
    ROW(73, BYTE, getDV6wait, setDV6wait, MDM_WATERWT_LIMITS),
    ROW(74, BYTE, getDV6, setDV6, MDM_WATER_LIMITS),
    ROW(75, BYTE, getKW3wait, setKW3wait, MDM_WATERWT_LIMITS),
    ROW(76, BYTE, getKW3, setKW3, MDM_WATER_LIMITS),
    ROW(77, BYTE, getIngredient1Range, setIngredient1Range, MDM_STRENGTHRANGE_LIMITS),
    ROW(78, BYTE, getIngredient2Range, setIngredient2Range, MDM_STRENGTHRANGE_LIMITS),
    ROW(79, BYTE, getIngredient3Range, setIngredient3Range, MDM_STRENGTHRANGE_LIMITS),
    ROW(80, BYTE, getIngredient4Range, setIngredient4Range, MDM_STRENGTHRANGE_LIMITS),
    ROW(81, BYTE, getIngredient5Range, setIngredient5Range, MDM_STRENGTHRANGE_LIMITS),
    ROW(82, BYTE, getIngredient6Range, setIngredient6Range, MDM_STRENGTHRANGE_LIMITS),
    ROW(83, SBYTE, getStrength1, setStrength1, MDM_STRENGTH_LIMITS),
    ROW(84, SBYTE, getStrength2, setStrength2, MDM_STRENGTH_LIMITS),
    ROW(85, SBYTE, getStrength3, setStrength3, MDM_STRENGTH_LIMITS),
    ROW(86, SBYTE, getStrength4, setStrength4, MDM_STRENGTH_LIMITS),
    ROW(87, SBYTE, getStrength5, setStrength5, MDM_STRENGTH_LIMITS),
    ROW(88, SBYTE, getStrength6, setStrength6, MDM_STRENGTH_LIMITS),
    ROW(89, SBYTE, getVeganHorizontal, setVeganHorizontal, MDM_POSCUPLOGO_LIMITS),
    ROW(90, SBYTE, getVeganVertical, setVeganVertical, MDM_POSCUPLOGO_LIMITS),
};
// Ids 30 to 44 exist once per unit, so these accessors need a unit as well as a recipe. Of these,
// just the wait of id 30 is a word.
const PartRow unitRows[] = {
    ROW(30, WORD, getDVwait, setDVwait, MDM_WATERWT_LIMITS),
    ROW(31, BYTE, getDV, setDV, MDM_WATER_LIMITS),
    ROW(32, BYTE, getRinseWait, setRinseWait, MDM_RINSEWT_LIMITS),
    ROW(33, BYTE, getRinse, setRinse, MDM_RINSE_LIMITS),
    ROW(34, BYTE, getIngredientAwait, setIngredientAwait, MDM_INGREDIENTWT_LIMITS),
    ROW(35, BYTE, getIngredientA, setIngredientA, MDM_INGREDIENT_LIMITS),
    ROW(36, BYTE, getMotorStepsA, setMotorStepsA, MDM_INGRMOTORSTEPS_LIMITS),
    ROW(37, BYTE, getIngredientBwait, setIngredientBwait, MDM_INGREDIENTWT_LIMITS),
    ROW(38, BYTE, getIngredientB, setIngredientB, MDM_INGREDIENT_LIMITS),
    ROW(39, BYTE, getMotorStepsB, setMotorStepsB, MDM_INGRMOTORSTEPS_LIMITS),
    ROW(40, BYTE, getMixerWait, setMixerWait, MDM_MIXERWT_LIMITS),
    ROW(41, BYTE, getMixer, setMixer, MDM_MIXER_LIMITS),
    ROW(42, BYTE, getMixerSpeed1, setMixerSpeed1, MDM_MIXERSPEED_LIMITS),
    ROW(43, BYTE, getMixerSpeedRatio, setMixerSpeedRatio, MDM_MIXERSPEEDRATIO_LIMITS),
    ROW(44, BYTE, getMixerSpeed2, setMixerSpeed2, MDM_MIXERSPEED_LIMITS),
};
#undef ROW

// A row without a record field counts as having no limits.
T_MDM_LIMITS limitOf(const T_RCU_ACCESS_ROW* row) {
    const T_RECORD_FIELD* f = rcu_accessField(row);
    return f != nullptr ? f->limitId : MDM_NO_LIMITS;
}

TEST_F(RecipeTest, TheRecipeIdTableMatchesThePartRowByRow) {
    ASSERT_EQ(sizeof recipeRows / sizeof recipeRows[0] + 1, static_cast<size_t>(RCU_RECIPE_ACCESS_COUNT));  // + R24
    for (const PartRow& r : recipeRows) {
        SCOPED_TRACE(r.id);
        // The second argument chooses the table: false for recipe ids, true for unit ids.
        const T_RCU_ACCESS_ROW* row = rcu_findAccess(r.id, false);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(limitOf(row), r.limit);
        const T_RECIPE_BYTE_ACCESS* b = rcu_getRecipeByteAccess(r.id);
        const T_RECIPE_WORD_ACCESS* w = rcu_getRecipeWordAccess(r.id);
        const T_RECIPE_SBYTE_ACCESS* s = rcu_getSignedByteParameterAccess(r.id);
        // An id must answer to exactly one kind of accessor. A signed byte must not be offered as
        // a plain byte too, or a negative strength would be read as a large positive number.
        EXPECT_EQ(b != nullptr, r.kind == BYTE);
        EXPECT_EQ(w != nullptr, r.kind == WORD);
        EXPECT_EQ(s != nullptr, r.kind == SBYTE);
        // Picks the accessor that exists; the checks above establish that there is one.
        const void* get = b ? reinterpret_cast<const void*>(b->get) : w ? reinterpret_cast<const void*>(w->get) : reinterpret_cast<const void*>(s->get);
        const void* set = b ? reinterpret_cast<const void*>(b->set) : w ? reinterpret_cast<const void*>(w->set) : reinterpret_cast<const void*>(s->set);
        EXPECT_EQ(get, r.get);
        EXPECT_EQ(set, r.set);
        T_RCU_SETTING setting;
        // Unit 0 is right for recipe ids, since they belong to no unit.
        ASSERT_TRUE(rcu_getRcuSettingData(r.id, 0, &setting));
        EXPECT_EQ(setting.unitNo, 0);
        EXPECT_EQ(setting.isByte, r.kind != WORD);
        EXPECT_EQ(setting.isSigned, r.kind == SBYTE);
        // Null limits tell the caller to skip the range check.
        EXPECT_EQ(setting.limits == nullptr, r.limit == MDM_NO_LIMITS);
    }
    T_RCU_SETTING setting;
    EXPECT_FALSE(rcu_getRcuSettingData(RCU_CUSTOM_NAME_ACCESS, 0, &setting));  // a text
    // Gaps in the id range, tried with unit 1 so that they are looked up as unit ids too. In 1005
    // the recipe id 5 carries a unit prefix, which is refused.
    for (uint16_t id : {0, 1, 4, 17, 19, 22, 25, 28, 45, 68, 91, 1005}) {
        EXPECT_FALSE(rcu_getRcuSettingData(id, 1, &setting)) << id;
    }
}

TEST_F(RecipeTest, TheUnitIdTableMatchesThePartRowByRow) {
    ASSERT_EQ(sizeof unitRows / sizeof unitRows[0], static_cast<size_t>(RCU_UNIT_ACCESS_COUNT));
    for (const PartRow& r : unitRows) {
        SCOPED_TRACE(r.id);
        const T_RCU_ACCESS_ROW* row = rcu_findAccess(r.id, true);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(limitOf(row), r.limit);
        const T_UNIT_BYTE_ACCESS* b = rcu_getUnitByteAccess(r.id);
        const T_UNIT_WORD_ACCESS* w = rcu_getUnitWordAccess(r.id);
        EXPECT_EQ(b != nullptr, r.kind == BYTE);
        EXPECT_EQ(w != nullptr, r.kind == WORD);
        EXPECT_EQ(b ? reinterpret_cast<const void*>(b->get) : reinterpret_cast<const void*>(w->get), r.get);
        EXPECT_EQ(b ? reinterpret_cast<const void*>(b->set) : reinterpret_cast<const void*>(w->set), r.set);
        // A unit setting can be addressed in two ways: with the unit in the thousands or as a
        // separate argument. Id 2031 with unit 0 and id 31 with unit 2 mean the same field.
        for (uint8_t unit = 1; unit <= 3; unit++) {
            T_RCU_SETTING setting;
            ASSERT_TRUE(rcu_getRcuSettingData(static_cast<uint16_t>(unit * 1000 + r.id), 0, &setting));
            EXPECT_EQ(setting.unitNo, unit);
            ASSERT_TRUE(rcu_getRcuSettingData(r.id, unit, &setting));
            EXPECT_EQ(setting.unitNo, unit);
        }
        T_RCU_SETTING setting;
        // A unit id with no unit, or with a unit above 3 in either form, names no field and must
        // be refused.
        EXPECT_FALSE(rcu_getRcuSettingData(r.id, 0, &setting));
        EXPECT_FALSE(rcu_getRcuSettingData(r.id, 4, &setting));
        EXPECT_FALSE(rcu_getRcuSettingData(static_cast<uint16_t>(4000 + r.id), 0, &setting));
    }
}

TEST_F(RecipeTest, WritingAndReadingById) {
    mdm.Price = {5, {0xD0, 0x07}, 5};          // 5..2000
    // The minimum 0xFE has to be read as signed. Taken as 254 it would lie above the maximum of 2,
    // and no strength would be accepted.
    mdm.Strength = {0xFE, 2, 1};               // -2..2 as the menus step it
    mdm.WaterWT = {0, {0x10, 0x27}, 1};        // 0..10000
    mdm.Water = {10, 200, 5};
    // The fixture turns number 12 into the recipe id 1200, which is read back below through id 2.
    recipe_t* r = addRecipe(12);
    r->unit2.DV = 50;
    rec_set16(r->unit1.DVwait, 1234);

    int32_t v = 0;
    ASSERT_TRUE(rcu_readSettingById(r, 1030, 0, &v));  // R1030 through the word accessor
    EXPECT_EQ(v, 1234);
    ASSERT_TRUE(rcu_readSettingById(r, 2031, 0, &v));
    EXPECT_EQ(v, 50);
    ASSERT_TRUE(rcu_readSettingById(r, 2, 0, &v));
    EXPECT_EQ(v, 1200);

    // The cases run in order on one recipe, so a refused write is expected to leave the value of
    // the last accepted one. An after of -1 skips the read back, for ids that cannot be read.
    const struct {
        uint16_t id;
        uint8_t unit;
        int32_t value;
        bool accepted;
        int32_t after;
    } cases[] = {
        {10, 0, 1999, true, 1999},  // off-step accepted
        {10, 0, 2001, false, 1999},
        {10, 0, 0, false, 1999},    // min 5, no "off"
        {2, 0, 1300, false, 1200},  // read only
        {31, 1, 200, true, 200},    // unit 1 DV
        {31, 0, 20, false, -1},     // no unit
        {31, 4, 20, false, -1},
        {3031, 0, 9, false, 0},      // unit 3 DV below min 10
        {3031, 0, 10, true, 10},
        {1030, 0, 10000, true, 10000},
        {83, 0, -2, true, -2},      // a signed byte: stored 254, read -2
        {83, 0, -3, false, -2},
        {83, 0, 3, false, -2},
        {83, 0, 2, true, 2},
        {3, 0, 0x1FF, true, 0xFF},  // no limits: low 8 bits
        {29, 0, 0, false, 0},       // cup sizes 1..3
        {29, 0, 3, true, 3},
        {24, 0, 1, false, -1},      // the text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(rcu_writeSettingById(r, c.id, c.unit, c.value), c.accepted) << c.value;
        // A setting that cannot be read is passed over here, so the expected result of the write
        // above is the real check for it.
        if (c.after != -1 && rcu_readSettingById(r, c.id, c.unit, &v)) {
            EXPECT_EQ(v, c.after) << c.value;
        }
    }
    // The last strength case left 2. Writing -2 once more shows the stored form: one byte of 254,
    // the two's complement of -2.
    EXPECT_EQ(static_cast<uint8_t>(r->Strength1), 2);
    rcu_writeSettingById(r, 83, 0, -2);
    EXPECT_EQ(static_cast<uint8_t>(r->Strength1), 254);
}

TEST_F(RecipeTest, BitWritesCheckTheGivenBitAndItsNumber) {
    mdm.Price = {5, {0xD0, 0x07}, 5};
    recipe_t* r = addRecipe(1);
    // Starting from 0x01, setting bit 1 gives 0x03 and clearing bit 0 then gives 0x02, so the
    // other bits are kept each time.
    r->CustomizationFlags = 0x01;
    EXPECT_TRUE(rcu_writeSettingBitById(r, 23, 0, 1, 1));  // R23 bit 1
    EXPECT_EQ(r->CustomizationFlags, 0x03);
    EXPECT_TRUE(rcu_writeSettingBitById(r, 23, 0, 0, 0));
    EXPECT_EQ(r->CustomizationFlags, 0x02);
    // Cleared so that the refused writes below can prove that they do not mark the recipes as
    // changed.
    rcuChanged = false;
    EXPECT_FALSE(rcu_writeSettingBitById(r, 23, 0, 8, 1));  // bit 8 of a byte
    EXPECT_FALSE(rcu_writeSettingBitById(r, 23, 0, 200, 1));
    EXPECT_FALSE(rcu_writeSettingBitById(r, 23, 0, 2, 5));  // neither 0 nor 1
    EXPECT_EQ(r->CustomizationFlags, 0x02);
    EXPECT_FALSE(rcuChanged);
    // A word: bits 0..15; the limit check is on the given 1 (price min 5).
    EXPECT_FALSE(rcu_writeSettingBitById(r, 10, 0, 3, 1));
    // Bit 15 is the highest of a word, so 16 is refused just as 8 is for a byte.
    EXPECT_FALSE(rcu_writeSettingBitById(r, 1030, 0, 16, 1));
    // Widens the range to 0..65535 so that the given 1 passes. Bit 15 set on an empty word then
    // gives 0x8000.
    mdm.WaterWT = {0, {0xFF, 0xFF}, 1};
    EXPECT_TRUE(rcu_writeSettingBitById(r, 1030, 0, 15, 1));
    EXPECT_EQ(rec_get16(r->unit1.DVwait), 0x8000);
    EXPECT_FALSE(rcu_writeSettingBitById(r, 2, 0, 0, 1));  // read only
}

TEST_F(RecipeTest, FlagAndTextFields) {
    recipe_t* r = addRecipe(1);
    // The upper four bits are set beforehand to show that both setters leave them alone. The vegan
    // icon is bit 2 and the custom name bit 0: 0xF0 becomes 0xF5, and without the vegan bit 0xF1.
    r->CustomizationFlags = 0xF0;
    rcu_setVeganIconSelected(r, true);
    rcu_setCustomNameSelected(r, true);
    EXPECT_EQ(r->CustomizationFlags, 0xF5);
    rcu_setVeganIconSelected(r, false);
    EXPECT_EQ(r->CustomizationFlags, 0xF1);

    // These setters return true only when the value is valid and differs. Function 4 is out of
    // range and 0 is already stored, so neither may mark the recipes as changed.
    rcuChanged = false;
    EXPECT_FALSE(rcu_setRecipeKeyFunction(r, 4));
    EXPECT_FALSE(rcu_setRecipeKeyFunction(r, 0));  // unchanged
    EXPECT_FALSE(rcuChanged);
    EXPECT_TRUE(rcu_setRecipeKeyFunction(r, 3));
    EXPECT_TRUE(rcuChanged);
    // The recipe already holds 0, so writing it again reports no change.
    EXPECT_FALSE(rcu_setExternalProduct(r, 0));
    EXPECT_TRUE(rcu_setExternalProduct(r, 9));
    EXPECT_EQ(rcu_getExternalProduct(r), 9);

    // A bypass counts as used through its enable bit or through its volume. Here the bit is that
    // of DV6; DV5 becomes used once its volume is 4, with the enable byte untouched.
    r->byPassEnabled = 0x02;
    EXPECT_FALSE(recipe_isBypassDV5Used(r));
    EXPECT_TRUE(recipe_isBypassDV6Used(r));
    *recipe_getBypassVolumeDV5(r) = 4;
    EXPECT_TRUE(recipe_isBypassDV5Used(r));
    r->blendSizeMilk = 0x12;
    EXPECT_TRUE(recipe_isVeganRecipe(r));
    EXPECT_FALSE(recipe_isOriginalBlend(r));
    // Three cups make a jug recipe and two do not.
    r->Multicup = 3;
    EXPECT_TRUE(recipe_isJugRecipe(r));
    r->Multicup = 2;
    EXPECT_FALSE(recipe_isJugRecipe(r));
    // Units count from 1 to 3; anything else gives a null pointer that callers have to check.
    EXPECT_EQ(rcu_getUnit(r, 0), nullptr);
    EXPECT_EQ(rcu_getUnit(r, 4), nullptr);
    EXPECT_EQ(rcu_getUnit(r, 3), &r->unit3);
    // Canisters count from 0 with two per unit, A before B, so ingredient B of unit 3 is canister
    // 5. A time for that ingredient alone is enough to make the unit count as used.
    r->unit3.IngredientB = 1;
    EXPECT_TRUE(recipe_canisterUsed(5, r));
    EXPECT_FALSE(recipe_canisterUsed(6, r));
    EXPECT_TRUE(recipe_isUnitUsed(r, 3));
    EXPECT_FALSE(recipe_isUnitUsed(r, 2));

    // The name fills its whole field, so the getter has to stop after 32 characters by itself.
    std::memset(r->CustomName, 'N', 32);  // no terminator
    EXPECT_EQ(std::string(rcu_getRecipeString(r, 24)), std::string(32, 'N'));
    // An id that is not a text gives an empty string, not a null pointer.
    EXPECT_STREQ(rcu_getRecipeString(r, 23), "");
    rcuChanged = false;
    // Writing keeps room for a terminator, unlike the full field above: 40 characters are cut to
    // 31 and the last byte becomes zero.
    rcu_setRecipeString(r, 24, std::string(40, 'x').c_str());
    EXPECT_TRUE(rcuChanged);
    EXPECT_EQ(std::string(r->CustomName, 31), std::string(31, 'x'));
    EXPECT_EQ(r->CustomName[31], '\0');
    EXPECT_EQ(r->CustomIconNumber, 0);  // the next field untouched
}

// ---------------------------------------------------------------- the block

// Byte value at recipe offset o when byte o holds o + 1.
int32_t b(int o) { return o + 1; }
// The same byte read as signed: offset 132 holds 133, which gives -123.
int32_t sb(int o) { return static_cast<int8_t>(o + 1); }
// Two bytes, low one first: offset 16 gives 17 + 18 * 256 = 4625.
int32_t w(int o) { return b(o) | b(o + 1) << 8; }

TEST_F(RecipeTest, TheBlocksOfARecipeWhoseFieldsAllDiffer) {
    // A different factor for each canister, so a dose converted with the factor of another
    // canister shows up as a wrong time.
    const uint8_t factors[6] = {10, 20, 30, 40, 50, 60};
    for (uint8_t c = 0; c < 6; c++) setCanister(c, 1, factors[c]);
    for (int i = 1; i <= 3; i++) addRecipe(static_cast<uint8_t>(i));
    recipe_t r;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&r);
    // Gives neighbouring fields different values, so a parameter taken from the wrong offset or
    // with the wrong width does not match.
    for (int o = 0; o < RECIPE_SIZE; o++) bytes[o] = static_cast<uint8_t>(o + 1);
    // Replaces the pattern in the id, which must name a real recipe. No expected value below is
    // taken from the id.
    rec_set16(r.Id, 1200);  // a real recipe
    append(r);               // at list index 3
    recipe_setCupSize(LARGE_CUP_SIZE);
    recipe_setActiveRecipe(&rcu.recipes[3]);
    // The recipe at list index 3 is reported as 103, so this index is not the position in the
    // list.
    EXPECT_EQ(recipe_getRecipeIndex(), 103);

    // Doses are stored in grams but sent as a run time, converted with the factor of the canister
    // they come from.
    auto ms = [&](int o, int canister) { return static_cast<int32_t>(gramsToMilliseconds(static_cast<uint8_t>(b(o)), factors[canister])); };
    // Parameter number and value, in the order of sending; gaps such as 2, 7 and 17 to 24 are not
    // sent. Waits are scaled by 100 and most run times by 10: parameter 9 is (71 + 72 * 256) * 100
    // = 1850300, and parameter 10 is 73 * 10 = 730.
    const std::vector<std::pair<int, int32_t>> expected = {
        {0, b(0)},          {1, b(5)},           {3, w(16)},          {4, w(22)},          {5, b(24)},
        {6, b(25)},         {8, b(27)},          {9, w(70) * 100},    {10, b(72) * 10},    {11, b(73) * 100},
        {12, b(74) * 10},   {13, b(75) * 100},   {14, ms(76, 0)},     {15, b(78) * 100},   {16, ms(79, 1)},
        {25, b(81) * 100},  {26, b(82) * 100},   {27, w(86) * 100},   {28, b(88) * 10},    {29, b(89) * 100},
        {30, b(90) * 10},   {31, b(91) * 100},   {32, ms(92, 2)},     {33, b(94) * 100},   {34, ms(95, 3)},
        {35, b(97) * 100},  {36, b(98) * 100},   {37, w(102) * 100},  {38, b(104) * 10},   {39, b(105) * 100},
        {40, b(106) * 10},  {41, b(107) * 100},  {42, ms(108, 4)},    {43, b(110) * 100},  {44, ms(111, 5)},
        {45, b(113) * 100}, {46, b(114) * 100},  {47, b(118) * 100},  {48, b(119) * 10},   {49, b(120) * 100},
        {50, b(121) * 10},  {51, b(122) * 100},  {52, b(123) * 10},   {53, b(126)},        {54, b(127)},
        {55, b(128)},       {56, b(129)},        {57, b(130)},        {58, b(131)},        {59, sb(132)},
        {60, sb(133)},      {61, sb(134)},       {62, sb(135)},       {63, sb(136)},       {64, sb(137)},
        {74, b(124) * 100}, {75, b(125) * 10},   {77, b(77)},         {78, b(139)},        {79, w(10)},
        {80, b(83)},        {81, b(84)},         {82, b(85)},         {83, b(99)},         {84, b(100)},
        {85, b(101)},       {86, b(115)},        {87, b(116)},        {88, b(117)},        {95, b(140)},
        {98, b(80)},        {99, b(93)},         {100, b(96)},        {101, b(109)},       {102, b(112)},
        {132, w(151)},      {133, b(153)},
    };
    // Three full blocks of 20 and a last one of 17.
    ASSERT_EQ(expected.size(), 77u);
    EXPECT_LT(sb(132), 0);  // the strengths go out negative, not as 133..138
    // Counts through the expected list across the blocks, so the order is checked as well as the
    // values.
    size_t next = 0;
    // The fourth block starts at 60 and is the only one marked last. Its final three pairs are
    // past the list and must hold the end values.
    for (uint16_t position = 0; position < 4 * PARAM_BLOCK_PAIRS; position += PARAM_BLOCK_PAIRS) {
        T_PARAM_BLOCK block;
        recipe_getParameterBlock(position, &block);
        EXPECT_EQ(block.last, position == 60) << position;
        EXPECT_EQ(block.parameters, position == 60 ? 17 : 20);
        for (const T_PARAM_PAIR& p : block.pairs) {
            if (next < expected.size()) {
                EXPECT_EQ(p.nr, expected[next].first);
                EXPECT_EQ(p.value, expected[next].second) << "parameter " << p.nr;
                next++;
            } else {
                EXPECT_EQ(p.nr, -1);
                EXPECT_EQ(p.value, -1);
            }
        }
    }
    // Without this, a walk that sent too few parameters could pass unnoticed.
    EXPECT_EQ(next, expected.size());
    // A parameter with a size the block code does not support would have logged an error.
    EXPECT_TRUE(config_test::capturedLog().empty());
}

uint8_t someByte = 7;

TEST_F(RecipeTest, AnotherSizeLogsAndSendsZero) {
    // Recipe parameters know one and two bytes. Size 4, which the machine's parameter table sends
    // as a number, is refused here just like 3.
    const T_RCD_CONVERT table[] = {{10, 1, 2, &someByte}, {11, 3, 1, &someByte}, {12, 4, 1, &someByte}, {-1, 0, 0, nullptr}};
    T_PARAM_BLOCK block;
    recipe_getBlock(table, 4, 0, &block);
    EXPECT_EQ(block.pairs[0].value, 14);
    EXPECT_EQ(block.pairs[1].nr, 11);
    EXPECT_EQ(block.pairs[1].value, 0);
    EXPECT_EQ(block.pairs[2].value, 0);
    // The message carries the index in the table, 1 and 2, not the parameter numbers 11 and 12.
    EXPECT_TRUE(logged(LOG_REMOTE | LOG_ERROR, "bad recipe parameter: 1"));
    EXPECT_TRUE(logged(LOG_REMOTE | LOG_ERROR, "bad recipe parameter: 2"));
    EXPECT_TRUE(block.last);
    // A refused record still takes its pair and is counted, so the parameters behind it keep their
    // places.
    EXPECT_EQ(block.parameters, 3);
}

}  // namespace
