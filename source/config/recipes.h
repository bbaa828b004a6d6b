#pragma once
// The recipes of rcu: field accessors, the settings by id, the recipe list
// and its lookups, copies, the rules the customer screens use, prices,
// credit and product codes, and the active recipe handed to brewing.
//
// rcu holds at most 70 recipes, the real (factory) ones first, then the
// copies. Every walk stops at min(NrRecipes, 70). Every setter stores its
// value and sets rcuChanged (unless its comment says otherwise).
#include <cstdint>

#include "common/types.h"
#include "config/configRecords.h"
#include "config/mdaMachine.h"

// ---------------------------------------------------------------- kinds and sizes

enum T_INGREDIENT : uint8_t {
    INGREDIENT_NONE = 0,
    INGREDIENT_COFFEE = 1,
    INGREDIENT_MILK = 2,
    INGREDIENT_SUGAR = 4,
    INGREDIENT_CACOA = 8,
    INGREDIENT_SOUP = 16,
    INGREDIENT_NO_OF_CUPS = 32,
};

enum T_CUP_SIZE : uint8_t {
    SMALL_CUP_SIZE = 0,
    NORMAL_CUP_SIZE = 1,
    LARGE_CUP_SIZE = 2,
};

constexpr int RECIPE_CANISTERS = 6;
constexpr int RECIPE_UNITS = 3;
constexpr int RECIPE_MAX_COPIES = 20;
// Insertion is refused from this many recipes on.
constexpr int RECIPE_COPY_LIMIT = 69;
constexpr int RECIPE_FINETUNE_VALUES = 7;  // per canister an offset, then the number of cups
constexpr int RECIPE_ORDERED_INGREDIENTS = 4;  // 3 ingredients and the number of cups
constexpr int RECIPE_MAX_ALLERGENS = 8;
constexpr int RECIPE_NAME_SIZE = 38;  // names of copies are cut to 37 bytes

// Canister content (T_CANISTER_CONTENT 0..5) to ingredient; contents 6 and 7
// map to INGREDIENT_NONE.
T_INGREDIENT canisterIngredientLookup(uint8_t content);
// "COFFEE", "MILK", "SUGAR", "CACOA", "SOUP", "#CUPS", else "NONE".
const char* ingredient_asString(uint8_t ingredient);
// Dosing time in milliseconds: (amount x 1000 + factor / 2) / factor, 0 for factor 0.
uint32_t gramsToMilliseconds(uint8_t amount, uint8_t factor);

// ---------------------------------------------------------------- fields

uint16_t recipe_getId(const recipe_t* recipe);
// Id modulo 100 is not 0.
bool recipe_isCopiedRecipe(const recipe_t* recipe);
// Id modulo 100 (the copy number, 0 for a real recipe).
uint8_t recipe_getCopyIndex(const recipe_t* recipe);
// Id rounded down to a multiple of 100.
uint16_t recipe_getOriginalId(const recipe_t* recipe);
// Id := original Id + n (n 0..99; larger n change nothing).
void recipe_setCopyIndex(recipe_t* recipe, uint8_t n);

bool rcu_getCustomNameSelected(const recipe_t* recipe);
void rcu_setCustomNameSelected(recipe_t* recipe, bool on);
bool rcu_getCustomIconSelected(const recipe_t* recipe);
void rcu_setCustomIconSelected(recipe_t* recipe, bool on);
bool rcu_getVeganIconSelected(const recipe_t* recipe);
void rcu_setVeganIconSelected(recipe_t* recipe, bool on);
// Stores n and sets the custom-icon bit for n non-zero (clears it for 0);
// nothing changes when n equals the stored number.
void rcu_setCustomRecipeIcon(recipe_t* recipe, uint8_t n);
// Allergen bit 0..7 (allergens 1..8); other bits read false and are not written.
bool rcu_getAllergenPresent(const recipe_t* recipe, uint8_t bit);
void rcu_setAllergenPresent(recipe_t* recipe, uint8_t bit, bool on);
// 0..3; false (nothing changed) above 3 or when unchanged.
bool rcu_setRecipeKeyFunction(recipe_t* recipe, uint8_t function);
void rcu_setIsPushAndHold(recipe_t* recipe, bool on);
void rcu_setActive(recipe_t* recipe, bool on);
void rcu_setDoubleCount(recipe_t* recipe, bool on);
bool rcu_getDoubleCount(const recipe_t* recipe);
// size 0 small, 2 large, anything else normal.
void rcu_setPLUcode(recipe_t* recipe, uint8_t size, uint16_t code);
uint16_t rcu_getPLUcode(const recipe_t* recipe, uint8_t size);
uint8_t rcu_getExternalProduct(const recipe_t* recipe);
// True (and rcuChanged) when the value changed.
bool rcu_setExternalProduct(recipe_t* recipe, uint8_t value);
void rcu_setScreenPosition(recipe_t* recipe, uint8_t position);

// Multicup above 2.
bool recipe_isJugRecipe(const recipe_t* recipe);
uint8_t recipe_getNumberOfJugCups(const recipe_t* recipe);
bool recipe_isPushAndHoldRecipe(const recipe_t* recipe);
bool recipe_isActive(const recipe_t* recipe);
// blendSizeMilk bit 1.
bool recipe_isVeganRecipe(const recipe_t* recipe);
// blendSizeMilk bit 4 clear.
bool recipe_isOriginalBlend(const recipe_t* recipe);
bool recipe_isBypassDV5Used(const recipe_t* recipe);
bool recipe_isBypassDV6Used(const recipe_t* recipe);
// The DV5 / DV6 byte for editing in place. The editor that writes through
// these pointers sets rcuChanged itself.
uint8_t* recipe_getBypassVolumeDV5(recipe_t* recipe);
uint8_t* recipe_getBypassVolumeDV6(recipe_t* recipe);
// Unit 1..3; nullptr otherwise.
unit_t* rcu_getUnit(recipe_t* recipe, uint8_t n);
const unit_t* rcu_getUnit(const recipe_t* recipe, uint8_t n);
// Canister 0..5: IngredientA / IngredientB of units 1..3 is non-zero.
bool recipe_canisterUsed(uint8_t canister, const recipe_t* recipe);
// Unit 1..3: its IngredientA, IngredientB or DV is non-zero.
bool recipe_isUnitUsed(const recipe_t* recipe, uint8_t unitNo);

// ---------------------------------------------------------------- accessors by name

// Recipe-level access pairs (the settings by id below use them).
uint16_t getRecipeId(const recipe_t* r);
uint8_t getScreenPosition(const recipe_t* r);
void setScreenPosition(recipe_t* r, uint8_t v);
uint8_t getRecipeActive(const recipe_t* r);
void setRecipeActive(recipe_t* r, uint8_t v);
uint16_t getLowPriceSmall(const recipe_t* r);
void setLowPriceSmall(recipe_t* r, uint16_t v);
uint16_t getLowPriceNormal(const recipe_t* r);
void setLowPriceNormal(recipe_t* r, uint16_t v);
uint16_t getLowPriceLarge(const recipe_t* r);
void setLowPriceLarge(recipe_t* r, uint16_t v);
uint16_t getHighPriceSmall(const recipe_t* r);
void setHighPriceSmall(recipe_t* r, uint16_t v);
uint16_t getHighPriceNormal(const recipe_t* r);
void setHighPriceNormal(recipe_t* r, uint16_t v);
uint16_t getHighPriceLarge(const recipe_t* r);
void setHighPriceLarge(recipe_t* r, uint16_t v);
uint16_t getCupVolumeSmall(const recipe_t* r);
void setCupVolumeSmall(recipe_t* r, uint16_t v);
uint16_t getCupVolumeNormal(const recipe_t* r);
void setCupVolumeNormal(recipe_t* r, uint16_t v);
uint16_t getCupVolumeLarge(const recipe_t* r);
void setCupVolumeLarge(recipe_t* r, uint16_t v);
uint8_t getNoOfMultiCup(const recipe_t* r);
void setNoOfMultiCup(recipe_t* r, uint8_t v);
uint8_t getRecipeFunction(const recipe_t* r);
void setRecipeFunction(recipe_t* r, uint8_t v);
uint8_t getLeakOutTime(const recipe_t* r);
void setLeakOutTime(recipe_t* r, uint8_t v);
int8_t getIconHorizontal(const recipe_t* r);
void setIconHorizontal(recipe_t* r, int8_t v);
int8_t getIconVertical(const recipe_t* r);
void setIconVertical(recipe_t* r, int8_t v);
uint8_t getCustomizeFlags(const recipe_t* r);
void setCustomizeFlags(recipe_t* r, uint8_t v);
uint8_t getCupSizes(const recipe_t* r);
void setCupSizes(recipe_t* r, uint8_t v);
uint8_t getDV4wait(const recipe_t* r);
void setDV4wait(recipe_t* r, uint8_t v);
uint8_t getDV4(const recipe_t* r);
void setDV4(recipe_t* r, uint8_t v);
uint8_t getDV5wait(const recipe_t* r);
void setDV5wait(recipe_t* r, uint8_t v);
uint8_t getDV5(const recipe_t* r);
void setDV5(recipe_t* r, uint8_t v);
uint8_t getDV6wait(const recipe_t* r);
void setDV6wait(recipe_t* r, uint8_t v);
uint8_t getDV6(const recipe_t* r);
void setDV6(recipe_t* r, uint8_t v);
uint8_t getKW3wait(const recipe_t* r);
void setKW3wait(recipe_t* r, uint8_t v);
uint8_t getKW3(const recipe_t* r);
void setKW3(recipe_t* r, uint8_t v);
uint8_t getIngredient1Range(const recipe_t* r);
void setIngredient1Range(recipe_t* r, uint8_t v);
uint8_t getIngredient2Range(const recipe_t* r);
void setIngredient2Range(recipe_t* r, uint8_t v);
uint8_t getIngredient3Range(const recipe_t* r);
void setIngredient3Range(recipe_t* r, uint8_t v);
uint8_t getIngredient4Range(const recipe_t* r);
void setIngredient4Range(recipe_t* r, uint8_t v);
uint8_t getIngredient5Range(const recipe_t* r);
void setIngredient5Range(recipe_t* r, uint8_t v);
uint8_t getIngredient6Range(const recipe_t* r);
void setIngredient6Range(recipe_t* r, uint8_t v);
int8_t getStrength1(const recipe_t* r);
void setStrength1(recipe_t* r, int8_t v);
int8_t getStrength2(const recipe_t* r);
void setStrength2(recipe_t* r, int8_t v);
int8_t getStrength3(const recipe_t* r);
void setStrength3(recipe_t* r, int8_t v);
int8_t getStrength4(const recipe_t* r);
void setStrength4(recipe_t* r, int8_t v);
int8_t getStrength5(const recipe_t* r);
void setStrength5(recipe_t* r, int8_t v);
int8_t getStrength6(const recipe_t* r);
void setStrength6(recipe_t* r, int8_t v);
int8_t getVeganHorizontal(const recipe_t* r);
void setVeganHorizontal(recipe_t* r, int8_t v);
int8_t getVeganVertical(const recipe_t* r);
void setVeganVertical(recipe_t* r, int8_t v);

// Unit access pairs: the unit record and its number 1..3.
uint16_t getDVwait(const unit_t* u, uint8_t unitNo);
void setDVwait(unit_t* u, uint8_t unitNo, uint16_t v);
uint8_t getDV(const unit_t* u, uint8_t unitNo);
void setDV(unit_t* u, uint8_t unitNo, uint8_t v);
uint8_t getRinseWait(const unit_t* u, uint8_t unitNo);
void setRinseWait(unit_t* u, uint8_t unitNo, uint8_t v);
uint8_t getRinse(const unit_t* u, uint8_t unitNo);
void setRinse(unit_t* u, uint8_t unitNo, uint8_t v);
uint8_t getIngredientAwait(const unit_t* u, uint8_t unitNo);
void setIngredientAwait(unit_t* u, uint8_t unitNo, uint8_t v);
uint8_t getIngredientA(const unit_t* u, uint8_t unitNo);
void setIngredientA(unit_t* u, uint8_t unitNo, uint8_t v);
uint8_t getMotorStepsA(const unit_t* u, uint8_t unitNo);
void setMotorStepsA(unit_t* u, uint8_t unitNo, uint8_t v);
uint8_t getIngredientBwait(const unit_t* u, uint8_t unitNo);
void setIngredientBwait(unit_t* u, uint8_t unitNo, uint8_t v);
uint8_t getIngredientB(const unit_t* u, uint8_t unitNo);
void setIngredientB(unit_t* u, uint8_t unitNo, uint8_t v);
uint8_t getMotorStepsB(const unit_t* u, uint8_t unitNo);
void setMotorStepsB(unit_t* u, uint8_t unitNo, uint8_t v);
uint8_t getMixerWait(const unit_t* u, uint8_t unitNo);
void setMixerWait(unit_t* u, uint8_t unitNo, uint8_t v);
uint8_t getMixer(const unit_t* u, uint8_t unitNo);
void setMixer(unit_t* u, uint8_t unitNo, uint8_t v);
uint8_t getMixerSpeed1(const unit_t* u, uint8_t unitNo);
void setMixerSpeed1(unit_t* u, uint8_t unitNo, uint8_t v);
uint8_t getMixerSpeedRatio(const unit_t* u, uint8_t unitNo);
void setMixerSpeedRatio(unit_t* u, uint8_t unitNo, uint8_t v);
uint8_t getMixerSpeed2(const unit_t* u, uint8_t unitNo);
void setMixerSpeed2(unit_t* u, uint8_t unitNo, uint8_t v);

// ---------------------------------------------------------------- settings by id

enum T_RCU_ACCESS : uint16_t {
    RCU_RECIPE_ID_ACCESS = 2,
    RCU_SCREENPOSITION_ACCESS = 3,
    RCU_RECIPE_ACTIVE_ACCESS = 5,
    RCU_PRICELOWSMALL_ACCESS = 6,
    RCU_PRICELOWNORMAL_ACCESS = 7,
    RCU_PRICELOWLARGE_ACCESS = 8,
    RCU_PRICEHIGHSMALL_ACCESS = 9,
    RCU_PRICEHIGHNORMAL_ACCESS = 10,
    RCU_PRICEHIGHLARGE_ACCESS = 11,
    RCU_CUPVOLUMESMALL_ACCESS = 12,
    RCU_CUPVOLUMENORMAL_ACCESS = 13,
    RCU_CUPVOLUMELARGE_ACCESS = 14,
    RCU_MULTICUP_ACCESS = 15,
    RCU_RECIPEFUNCTION_ACCESS = 16,
    RCU_LEAKOUTTIME_ACCESS = 18,
    RCU_ICONHORIZONTAL_ACCESS = 20,
    RCU_ICONVERTICAL_ACCESS = 21,
    RCU_CUSTOMIZE_FLAGS_ACCESS = 23,
    RCU_CUSTOM_NAME_ACCESS = 24,
    RCU_CUPSIZES_ACCESS = 29,
    RCU_DV4WAIT_ACCESS = 69,
    RCU_DV4_ACCESS = 70,
    RCU_DV5WAIT_ACCESS = 71,
    RCU_DV5_ACCESS = 72,
    RCU_DV6WAIT_ACCESS = 73,
    RCU_DV6_ACCESS = 74,
    RCU_KW3WAIT_ACCESS = 75,
    RCU_KW3_ACCESS = 76,
    RCU_RANGEINGREDIENT1_ACCESS = 77,
    RCU_RANGEINGREDIENT2_ACCESS = 78,
    RCU_RANGEINGREDIENT3_ACCESS = 79,
    RCU_RANGEINGREDIENT4_ACCESS = 80,
    RCU_RANGEINGREDIENT5_ACCESS = 81,
    RCU_RANGEINGREDIENT6_ACCESS = 82,
    RCU_STRENGTH1_ACCESS = 83,
    RCU_STRENGTH2_ACCESS = 84,
    RCU_STRENGTH3_ACCESS = 85,
    RCU_STRENGTH4_ACCESS = 86,
    RCU_STRENGTH5_ACCESS = 87,
    RCU_STRENGTH6_ACCESS = 88,
    RCU_VEGANHORIZONTAL_ACCESS = 89,
    RCU_VEGANVERTICAL_ACCESS = 90,
};

// Unit settings: unit number x 1000 + this id (R2035 is IngredientA of unit 2).
enum T_UNIT_ACCESS : uint16_t {
    UNIT_DVWAIT_ACCESS = 30,
    UNIT_DV_ACCESS = 31,
    UNIT_RINSEWAIT_ACCESS = 32,
    UNIT_RINSE_ACCESS = 33,
    UNIT_INGREDIENTAWAIT_ACCESS = 34,
    UNIT_INGREDIENTA_ACCESS = 35,
    UNIT_STEPSA_ACCESS = 36,
    UNIT_INGREDIENTBWAIT_ACCESS = 37,
    UNIT_INGREDIENTB_ACCESS = 38,
    UNIT_STEPSB_ACCESS = 39,
    UNIT_MIXERWAIT_ACCESS = 40,
    UNIT_MIXER_ACCESS = 41,
    UNIT_MIXERSPEED1_ACCESS = 42,
    UNIT_MIXERSPEEDRATIO_ACCESS = 43,
    UNIT_MIXERSPEED2_ACCESS = 44,
};

struct T_RECIPE_BYTE_ACCESS {
    uint8_t (*get)(const recipe_t*);
    void (*set)(recipe_t*, uint8_t);
};
struct T_RECIPE_WORD_ACCESS {
    uint16_t (*get)(const recipe_t*);
    void (*set)(recipe_t*, uint16_t);  // nullptr: read only
};
struct T_RECIPE_SBYTE_ACCESS {
    int8_t (*get)(const recipe_t*);
    void (*set)(recipe_t*, int8_t);
};
struct T_UNIT_BYTE_ACCESS {
    uint8_t (*get)(const unit_t*, uint8_t unitNo);
    void (*set)(unit_t*, uint8_t unitNo, uint8_t);
};
struct T_UNIT_WORD_ACCESS {
    uint16_t (*get)(const unit_t*, uint8_t unitNo);
    void (*set)(unit_t*, uint8_t unitNo, uint16_t);
};

enum T_RCU_SETTING_KIND : uint8_t {
    RCU_KIND_BYTE,
    RCU_KIND_WORD,
    RCU_KIND_SIGNED_BYTE,
    RCU_KIND_TEXT,
};

// One row of the recipe or unit settings: the field it edits is named in
// recipe_fields or unit_fields, which gives its limit id.
struct T_RCU_ACCESS_ROW {
    uint16_t id;
    T_RCU_SETTING_KIND kind;
    bool unitField;
    const char* field;
    T_RECIPE_BYTE_ACCESS byteAccess;
    T_RECIPE_WORD_ACCESS wordAccess;
    T_RECIPE_SBYTE_ACCESS signedAccess;
    T_UNIT_BYTE_ACCESS unitByteAccess;
    T_UNIT_WORD_ACCESS unitWordAccess;
};
constexpr int RCU_RECIPE_ACCESS_COUNT = 42;
constexpr int RCU_UNIT_ACCESS_COUNT = 15;
extern const T_RCU_ACCESS_ROW rcu_recipeAccessTable[RCU_RECIPE_ACCESS_COUNT];
extern const T_RCU_ACCESS_ROW rcu_unitAccessTable[RCU_UNIT_ACCESS_COUNT];
// The row of a recipe-level id (2..90) or a unit id (30..44, without the unit).
const T_RCU_ACCESS_ROW* rcu_findAccess(uint16_t id, bool unit);
const T_RECORD_FIELD* rcu_accessField(const T_RCU_ACCESS_ROW* row);

const T_RECIPE_BYTE_ACCESS* rcu_getRecipeByteAccess(uint16_t id);
const T_RECIPE_WORD_ACCESS* rcu_getRecipeWordAccess(uint16_t id);
const T_RECIPE_SBYTE_ACCESS* rcu_getSignedByteParameterAccess(uint16_t id);
const T_UNIT_BYTE_ACCESS* rcu_getUnitByteAccess(uint16_t id);
const T_UNIT_WORD_ACCESS* rcu_getUnitWordAccess(uint16_t id);

struct T_RCU_SETTING {
    uint8_t unitNo;    // 1..3 for unit settings, 0 for recipe settings
    bool isByte;       // byte (signed or not), else word
    bool isSigned;     // a signed byte: read sign-extended, limits read as signed bytes
    const T_RCU_ACCESS_ROW* row;
    const T_MDM_LIMIT_DATA* limits;  // shared, refilled by the next call; nullptr without limits
};
// id is a recipe id (2..90) or a unit id: unit x 1000 + 30..44 (then unitNo
// is taken from the id), or 30..44 with unitNo 1..3. False for unknown ids,
// texts, and unit ids without a unit 1..3.
bool rcu_getRcuSettingData(uint16_t id, uint8_t unitNo, T_RCU_SETTING* out);
// The value of a setting of the recipe (signed bytes sign-extended).
bool rcu_readSettingById(const recipe_t* recipe, uint16_t id, uint8_t unitNo, int32_t* value);
// Writes a setting: accepted when min <= value <= max, or 0 with "can be off"
// (signed bytes against the limits read as signed bytes); the step is not
// checked; low 8 or 16 bits. R2 is read only. False, nothing changed, when refused.
bool rcu_writeSettingById(recipe_t* recipe, uint16_t id, uint8_t unitNo, int32_t value);
// Sets (value 1) or clears (value 0) one bit: the limit check is made on the
// given 0 or 1; bits outside 0..7 (bytes) or 0..15 (words) are refused.
bool rcu_writeSettingBitById(recipe_t* recipe, uint16_t id, uint8_t unitNo, uint8_t bit, int32_t value);

// CustomName (id 24): a terminated copy read bounded (at most 32 bytes; a
// reused 33-byte buffer), "" for other ids.
const char* rcu_getRecipeString(const recipe_t* recipe, uint16_t id);
// Stores at most 31 characters zero-padded to 32 bytes; sets rcuChanged.
void rcu_setRecipeString(recipe_t* recipe, uint16_t id, const char* text);

// ---------------------------------------------------------------- list and lookups

uint8_t recipe_getNrRecipes();
// The recipe at list position i; nullptr beyond the list.
const recipe_t* recipe_getRecipeByOrderInRCU(uint8_t i);
// The same for editing (menus).
recipe_t* rcu_getRecipeForEditing(uint8_t i);
// Recipes with Function 0 and a non-zero Id (copies only when asked).
uint8_t recipe_getNrOfRealRecipes(bool includeCopies);
// The n-th (from 0) real recipe, copies included; nullptr when there is none.
recipe_t* recipe_getRealRecipeInRCU(uint8_t n);
// Leading recipes that are not copies.
uint8_t recipe_getNoOfOriginalRecipes();
// The first recipe on button pos; nullptr for 0 (not on the screen).
recipe_t* recipe_getRecipeByPosition(uint8_t pos);
// The recipe whose Id is n x 100; nullptr for 0 (no link).
recipe_t* recipe_getRecipeById(uint8_t n);
// List index of the recipe with exactly this Id; -1 when absent.
int recipe_getRCUindexById(uint16_t id);
// A copy: isCopy and copy number - 1; 0 for a real recipe.
T_RECIPE_INDEX recipe_getCopiedRecipeIndex(const recipe_t* recipe);
// The first recipe whose copy number is n (1..99); nullptr for 0 or none.
const recipe_t* recipe_getRecipeByCopyIndex(uint8_t n);
// Stable insertion sort of list indexes; comesAfter(a, b): a belongs behind
// b; without a function by value.
void rcu_insertionSortRecipeIDs(uint8_t* indexes, uint8_t count, bool (*comesAfter)(uint8_t a, uint8_t b));

// ---------------------------------------------------------------- copies

// The lowest copy number 1..20 no copy uses; 0 when all are used.
uint8_t rcd_getNextCopyIndex();
// Appends a copy of source (154 bytes) and prepares it; nullptr when no copy
// number is free, source is null or 69 or more recipes are present.
recipe_t* rcd_insertCopy(const recipe_t* source);
// The same from a recipe of size bytes (a factory default: min(size, 154)
// bytes are taken, the rest is 0).
recipe_t* rcd_insertCopyOf(const uint8_t* source, uint16_t size);
// Removes the first recipe with exactly this Id; the last recipe moves into
// its place. False when none has it.
bool rcd_removeCopy(uint16_t id);
// The last recipe of the list is a copy.
bool rcd_areThereCopiedRecipes();
// Back to the factory default of its base Id, keeping its screen position
// (a copy stays that copy). False when the factory file has no default.
bool rcd_reloadOriginalRecipe(recipe_t* recipe);

// ---------------------------------------------------------------- screen rules

bool recipe_seemsUsed(const recipe_t* recipe);
// Function 1, 2, 3: 1135, 1134, 1133; otherwise the translation index of NameIndex.
int16_t recipe_getNameIndex(const recipe_t* recipe);
// "???" for no recipe; the custom name when selected and its first byte is
// above 31; else the translated name; for a copy "%s (%d)" cut to 37 bytes
// at a character boundary. The text may be a reused buffer.
const char* recipe_getNameFromLanguage(const recipe_t* recipe, bool secondary);
const char* recipe_getName(const recipe_t* recipe);
// Media id of the recipe's icon.
uint16_t recipe_getRecipeIcon(const recipe_t* recipe, bool large);
// 184..250 select icons 1..67; every other stored value is none (0).
uint8_t recipe_getLeftIcon(const recipe_t* recipe);
uint8_t recipe_getRightIcon(const recipe_t* recipe);
recipe_t* recipe_getBlendCounterpart(const recipe_t* recipe);
uint8_t recipe_noOfCupSizes(const recipe_t* recipe);
bool recipe_areCupVolumesCorrect(const recipe_t* recipe, uint8_t sizes);
bool recipe_isWaterRecipe(const recipe_t* recipe);
bool recipe_usesLeftOutlet(const recipe_t* recipe);
bool recipe_usesRightOutlet(const recipe_t* recipe);

// Tells whether canister 0..5 is left out; nullptr leaves none out.
typedef bool (*T_CANISTER_SKIP)(uint8_t canister);
uint8_t recipe_getIngredients(const recipe_t* recipe, T_CANISTER_SKIP skip);
// The Id number of the linked milk (kind 2) or sugar (kind 4) recipe when
// milk/sugar linking is on and the linked recipe offers the selected size;
// else 0.
uint8_t recipe_numberAfterIngredientSwitch(const recipe_t* recipe, uint8_t kind);
// At most 3 ingredients in the order coffee, cacao, milk, sugar, soup, then
// the number of cups for a jug with key function 0 or 2. Returns the count.
uint8_t recipe_determineIngredientsInOrder(const recipe_t* recipe, T_INGREDIENT list[RECIPE_ORDERED_INGREDIENTS],
                                           T_CANISTER_SKIP skip);
void recipe_adjustIngredient(const recipe_t* recipe, uint8_t kind, uint8_t value);
uint8_t recipe_getCoffeeCanisterNo(const recipe_t* recipe);
// The texts of the allergens the recipe holds; returns the count (at most 8).
uint8_t recipe_getAllergens(const recipe_t* recipe, const char* texts[RECIPE_MAX_ALLERGENS]);

// ---------------------------------------------------------------- size, price, credit, codes

void recipe_setCupSize(uint8_t size);  // 0..2; other sizes are ignored
uint8_t recipe_getCupSize();
uint16_t recipe_getCupVolume(const recipe_t* recipe, uint8_t size);
uint16_t recipe_predictVolume(const recipe_t* recipe);
// The high price in the normal policy, the low price in the low policy, else 0.
uint16_t recipe_getPrice(const recipe_t* recipe, uint8_t size);
// The price as text: the token symbol makes a positive price 1; a multi-cup
// recipe multiplies by the fine-tuned cups (when asked) or Multicup.
const char* recipe_getPriceFull(const recipe_t* recipe, uint8_t size, bool useFinetuneCups);
bool recipe_enoughCredit(const recipe_t* recipe);
uint16_t recipe_predictProductCodeForSize(T_RECIPE_INDEX index, const recipe_t* recipe, uint8_t size);
uint16_t recipe_predictActualProductCode(T_RECIPE_INDEX index, const recipe_t* recipe);
void recipe_clearFinetuneValues();
uint8_t* recipe_getFinetuneValues();
uint8_t recipe_getFinetuneNrCups();

// ---------------------------------------------------------------- active recipe

void recipe_setActiveRecipe(const recipe_t* recipe);
recipe_t* recipe_getActiveRecipe();
T_RECIPE_INDEX recipe_getRecipeIndex();
// The derived values of the active recipe (the controller block reads them).
uint16_t recipe_getActiveCupVolume();
uint16_t recipe_getActivePriceLow();
uint16_t recipe_getActivePriceHigh();
uint16_t recipe_getActivePluCode();
// Dosing time of canister 0..5 in milliseconds.
uint32_t recipe_getActiveIngredientTime(uint8_t canister);
