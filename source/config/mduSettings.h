#pragma once
// The machine's settings (mdu) and the chosen variant (the variant record
// inside mvu): every accessor by name, the value encodings, show options,
// optional languages, PINs, texts, and the adjustable settings by id.
//
// Every setter writes its field and sets mduChanged (mvuChanged for the
// variant fields) unless its comment says otherwise. Plain byte setters
// store the low 8 bits, word setters the low 16 bits; flag setters store the
// value as given and flag getters read non-zero as true.
#include <cstdint>

#include "config/mdaMachine.h"

// ---------------------------------------------------------------- encodings

enum T_PAYMENT_SYSTEM : uint8_t {
    PAYMENT_SYSTEM_NONE = 0,
    PAYMENT_SYSTEM_G13 = 1,
    PAYMENT_SYSTEM_MDB = 2,
};

enum T_PAYMENT_VISUALIZATION : uint8_t {
    PAYMENT_VISUALIZATION_OFF = 0,
    PAYMENT_VISUALIZATION_ON = 1,
    PAYMENT_VISUALIZATION_VALIDATOR = 2,
    PAYMENT_VISUALIZATION_CHANGER = 3,
    PAYMENT_VISUALIZATION_CASHLESS = 4,
    PAYMENT_VISUALIZATION_CASHLESS_VALIDATOR = 5,
    PAYMENT_VISUALIZATION_CASHLESS_CHANGER = 6,
    PAYMENT_VISUALIZATION_QR_CODE = 7,
};

enum T_TELEMETRY_INTERFACE : uint8_t {
    TELEMETRY_OFF = 0,
    TELEMETRY_ON = 1,
    TELEMETRY_MDB = 2,
    TELEMETRY_DEX_UCS = 3,
};

enum T_MAIN_INSTRUCTION : uint8_t {
    MAIN_INSTRUCTION_PAY = 0,
    MAIN_INSTRUCTION_CHOOSE = 1,
    MAIN_INSTRUCTION_CHOOSE_AND_PAY = 2,
    MAIN_INSTRUCTION_PAY_EXACT = 3,
};

enum T_SHOW_OPTION : uint8_t {
    SHOW_BRANDNAME = 0,
    SHOW_CLOCK = 1,
    SHOW_CREDIT = 2,
    SHOW_CUPLOGO = 3,
    SHOW_ALLERGY_INFO = 4,
    SHOW_NUTRITION = 5,
    SHOW_REPEAT_RECIPE = 6,
    SHOW_SLIDESHOW_ICON = 7,
    SHOW_SLIDESHOW_TEXT = 8,
    SHOW_FLAGS_BUTTON = 9,
};

enum T_OPERATOR_OPTION : uint8_t {
    OPERATOR_RESET_COUNTER = 0,
    OPERATOR_QUICK_RECIPE = 1,
    OPERATOR_PAYMENT_STATUS = 2,
};

enum T_BG_COLOR : uint8_t {
    BG_BROWN = 0,
    BG_BLUE = 1,
    BG_RED = 2,
    BG_GREEN = 3,
    BG_GRAY = 4,
};

enum T_CLOCK_OPTION : uint8_t {
    CLOCK_OPTION_CASE = 0,
    CLOCK_OPTION_NUMBERS = 1,
    CLOCK_OPTION_DIAL = 2,
    CLOCK_OPTION_HANDCOLOR = 3,
};

enum T_SCREENSAVER : uint8_t {
    SCREENSAVER_NONE = 0,
    SCREENSAVER_DEFAULT = 1,
    SCREENSAVER_SLIDESHOW = 2,
    SCREENSAVER_CLOCK = 3,
};

enum T_SLIDESHOW_EFFECT : uint8_t {
    SLIDESHOW_EFFECT_SLIDE = 0,
    SLIDESHOW_EFFECT_FADE_IN = 1,
};

enum T_BREWSCREEN : uint8_t {
    BREWSCREEN_DEFAULT = 0,
    BREWSCREEN_SLIDESHOW = 1,
};

enum T_CANISTER_CONTENT : uint8_t {
    NO_CANISTER = 0,
    COFFEE_CANISTER = 1,
    SUGAR_CANISTER = 2,
    MILK_CANISTER = 3,
    CACOA_CANISTER = 4,
    SOUP_CANISTER = 5,
};

constexpr int MDU_CANISTERS = 6;
constexpr int MDU_OPTIONAL_LANGUAGES = 5;
// The currency symbol select value of the token symbol.
constexpr uint8_t MDU_CURRENCY_TOKEN = 6;

// ---------------------------------------------------------------- settings

uint8_t mdu_getPrimaryLanguage();
void mdu_setPrimaryLanguage(uint8_t v);

uint8_t getBoilerTemperature();
void setBoilerTemperature(uint8_t v);
uint8_t getBoilerHysteresis();
void setBoilerHysteresis(uint8_t v);
uint8_t getTemperatureBlock();
void setTemperatureBlock(uint8_t v);
uint8_t getTemperatureRelease();
void setTemperatureRelease(uint8_t v);
uint8_t getStandbyTemperature();
void setStandbyTemperature(uint8_t v);
uint8_t getPostHeatingTime();
void setPostHeatingTime(uint8_t v);
uint8_t getEcoBoilerTemp();
void setEcoBoilerTemp(uint8_t v);

// 1 G13, 2 MDB, anything else NONE; the setter stores 3 for any other choice.
T_PAYMENT_SYSTEM mdu_getPaymentSystem();
void mdu_setPaymentSystem(T_PAYMENT_SYSTEM v);

bool mdu_getSingleVend();
void mdu_setSingleVend(bool v);
uint16_t getAcceptationLimit();
void setAcceptationLimit(uint16_t v);
uint8_t getPointPosition();
void setPointPosition(uint8_t v);
bool mdu_getShowCredit();
void mdu_setShowCredit(bool v);
bool mdu_getFreeVend();
void mdu_setFreeVend(bool v);
bool mdu_getPrepay();
void mdu_setPrepay(bool v);
bool mdu_getPurchaseObligation();
void mdu_setPurchaseObligation(bool v);
bool mdu_getCashAndCard();
void mdu_setCashAndCard(bool v);
bool mdu_getExternalRelease();
void mdu_setExternalRelease(bool v);
uint8_t getExternalReleaseTime();
void setExternalReleaseTime(uint8_t v);
bool mdu_getFreeVendPincodeAllowsTime();
void mdu_setFreeVendPincodeAllowsTime(bool v);
uint8_t getFreeDispenseCups();
void setFreeDispenseCups(uint8_t v);
uint8_t mdu_getFreeDispenseMinutes();
void setFreeDispenseMinutes(uint8_t v);

bool mdu_getShowCurrencySymbol();
void mdu_setShowCurrencySymbol(bool v);
// Payment only by external release: payment system not MDB, external release on.
bool mdu_payOnlyByExternalRelease();
// 6 (the token symbol) when stored 6 or when payment is only by external
// release, else the stored value.
uint8_t mdu_getCurrencySymbolSelect();
void mdu_setCurrencySymbolSelect(uint8_t v);
// The currency shown is the token symbol.
bool mdu_currentSymbolToken();
bool mdu_getCurrencySymbolInFront();
void mdu_setCurrencySymbolInFront(bool v);
bool mdu_getExternalBlocking();
void mdu_setExternalBlocking(bool v);

// Bits 0..6 values 1..6 read as VALIDATOR..QR_CODE, anything else OFF.
// Setter: OFF clears bit 7 (kind kept), VALIDATOR..QR_CODE store bit 7 kept
// plus (value - 1), anything else (ON) sets bit 7 (kind kept).
T_PAYMENT_VISUALIZATION mdu_getPaymentVisualization();
void mdu_setPaymentVisualization(T_PAYMENT_VISUALIZATION v);
bool mdu_getPaymentVisualizationOn();

// 0..3; anything else reads and writes as 0.
T_MAIN_INSTRUCTION mdu_getRecipeOverviewInstruction();
void mdu_setRecipeOverviewInstruction(T_MAIN_INSTRUCTION v);

uint8_t getCashlessTimeout();
void setCashlessTimeout(uint8_t v);
bool mdu_getRinseObligated();
void mdu_setRinseObligated(bool v);
bool mdu_getCleanObligated();
void mdu_setCleanObligated(bool v);
uint16_t getRinseCups();
void setRinseCups(uint16_t v);
uint8_t getRinseDays();
void setRinseDays(uint8_t v);
uint16_t getCleanCups();
void setCleanCups(uint16_t v);
uint8_t getCleanDays();
void setCleanDays(uint8_t v);
uint16_t getExtraFanTime();
void setExtraFanTime(uint16_t v);
uint8_t getIdleFanSpeed();
void setIdleFanSpeed(uint8_t v);
uint8_t getBusyFanSpeed();
void setBusyFanSpeed(uint8_t v);

// EnableQuickResetCounters, EnableQuickRecipe, EnableFreeDispense by
// option 0..2; other options read false and are not written.
bool mdu_getEnabledInOperatorMenu(T_OPERATOR_OPTION option);
void mdu_setEnabledInOperatorMenu(T_OPERATOR_OPTION option, bool v);

bool mdu_getUseCupSensors();
void mdu_setUseCupSensors(bool v);
// IoMachineRefill bit 0 and bit 1; the setters change only their bit.
bool mdu_getSendRefilledMsg();
bool mdu_getSendRefilledPerIngredient();
void mdu_setSendRefilledMsg(bool v);
void mdu_setSendRefilledPerIngredient(bool v);
bool mdu_getDripTrayDetectEnable();
void mdu_setDripTrayDetectEnable(bool v);
bool mdu_getDemoMode();
void mdu_setDemoMode(bool v);

// DirectChoice: byte pair of the access table (stores 0 or 1) and flags.
uint8_t getDirectChoiceEnabled();
void setDirectChoiceEnabled(uint8_t v);
bool mdu_getDirectChoiceEnabled();
void mdu_setDirectChoiceEnabled(bool v);

bool mdu_getDayLightSavingTimeUsed();
void mdu_useDayLightSavingTime(bool v);
bool mdu_getUSAtimeZone();
void mdu_setUSAtimeZone(bool v);
bool mdu_getSouthernHemisphere();
void mdu_setSouthernHemisphere(bool v);

// Bits 0..6 value 1 reads MDB, 2 DEX_UCS, else OFF. Setter: OFF clears bit 7,
// MDB / DEX_UCS store bit 7 kept plus 1 / 2, anything else (ON) sets bit 7.
T_TELEMETRY_INTERFACE mdu_getTelemetryInterface();
void mdu_setTelemetryInterface(T_TELEMETRY_INTERFACE v);
bool mdu_getTelemetryInterfaceOn();

// Reads 15 for a stored value below 16.
uint8_t mdu_getBacklightPwm();
void setBacklightPwm(uint8_t v);

// LinkMilkSugarActive and LinkCupSelectActive: byte pairs of the access
// table (the setters store 0 or 1) and flags.
uint8_t getMilkSugarActive();
void setMilkSugarActive(uint8_t v);
bool mdu_getLinkMilkSugarRecipesActive();
void mdu_setLinkMilkSugarRecipesActive(bool v);
uint8_t getCupSizeActive();
void setCupSizeActive(uint8_t v);
bool mdu_getCupSizeActive();
void mdu_setCupSizeActive(bool v);

// LinkBlendSelectActive: bit 0 blend choice, bit 1 / bit 2 a user name for
// blend 1 / any other blend. The setters change only their bit.
bool mdu_getLinkBlendSelectActive();
void mdu_setLinkBlendSelectActive(bool v);
uint8_t getBlendActive();
void setBlendActive(uint8_t v);
bool mdu_getUserBlendNameUsed(uint8_t blend);
void mdu_setUserBlendNameUsed(uint8_t blend, bool v);
// The user's name of the blend (terminated copy, reused buffer) when its bit
// is set and the name is not empty; else nullptr.
const char* mdu_getBlendName(uint8_t blend);

uint8_t getEnergySafeMode();
void setEnergySafeMode(uint8_t v);
bool mdu_getEnergySafeMode();
void mdu_setEnergySafeMode(bool v);
uint8_t getEcoCoolDownTime();
void setEcoCoolDownTime(uint8_t v);
bool mdu_getBacklightInEcoMode();
void mdu_setBacklightInEcoMode(bool v);

T_SCREENSAVER mdu_getScreensaverType();
// Sets mduChanged only when the value changes.
void mdu_setScreensaverType(T_SCREENSAVER v);
uint8_t getScreenSaverTime();
void setScreenSaverTime(uint8_t v);
bool mdu_getRecipesRequirePincode();
void mdu_setRecipesRequirePincode(bool v);
bool mdu_getLargeIcons();
void mdu_setLargeIcons(bool v);
uint8_t getSlideshowIdleTime();
void setSlideshowIdleTime(uint8_t v);
T_SLIDESHOW_EFFECT mdu_getScreensaverSlideshowEffect();
void mdu_setScreensaverSlideshowEffect(T_SLIDESHOW_EFFECT v);
uint8_t getScreenSaverTransitionTime();
void setScreenSaverTransitionTime(uint8_t v);
T_BREWSCREEN mdu_getBrewscreenType();
void mdu_setBrewscreenType(T_BREWSCREEN v);
bool mdu_getBrewscreenShowProgressCircle();
void mdu_setBrewscreenShowProgressCircle(bool v);
bool mdu_getLinkVeganActive();
void mdu_setLinkVeganActive(bool v);
uint8_t getBrewScreenSlideInterval();
void setBrewScreenSlideInterval(uint8_t v);
T_SLIDESHOW_EFFECT mdu_getBrewscreenSlideshowEffect();
void mdu_setBrewscreenSlideshowEffect(T_SLIDESHOW_EFFECT v);
uint8_t getBrewScreenTransitionTime();
void setBrewScreenTransitionTime(uint8_t v);
void mdu_setLogToSD(bool v);
bool mdu_getScreensaverShowTouchText();
void mdu_setScreensaverShowTouchText(bool v);
bool mdu_getScreensaverShowTouchIcon();
void mdu_setScreensaverShowTouchIcon(bool v);
uint8_t getSystemVolume();
void setSystemVolume(uint8_t v);
// MenuKeyAccess is stored inverted: 0 = the menu is always accessible.
bool mdu_getMenuAlwaysAccessible();
void mdu_setMenuAlwaysAccessible(bool v);
bool mdu_getFinishedExtraMsg();
void mdu_setFinishedExtraMsg(bool v);
bool mdu_getBrewscreenShowStopButton();
void mdu_setBrewscreenShowStopButton(bool v);
bool mdu_getCanisterEmptyManagement();
void mdu_setCanisterEmptyManagement(bool v);
// 5 or more reads as BG_BROWN.
T_BG_COLOR mdu_getTheme();
void mdu_setTheme(T_BG_COLOR v);
uint16_t getServiceLiters();
void setServiceLiters(uint16_t v);
uint8_t getServiceMonths();
void setServiceMonths(uint8_t v);

bool mdu_getDispenseBlinkDuringBrew();
void mdu_setDispenseBlinkDuringBrew(bool v);
uint8_t getDispenseLedPwmEco();
uint8_t mdu_getDispenseLedsEcoPercentage();
void setDispenseLedPwmEco(uint8_t v);
bool mdu_getDispenseBlinkBeforeBrew();
void mdu_setDispenseBlinkBeforeBrew(bool v);
uint8_t getRecipeReadyDelayTime();
void setRecipeReadyDelayTime(uint8_t v);
bool mdu_getDispenseIndication();
void mdu_setDispenseIndication(bool v);
bool mdu_getPLUfunctionEnabled();
void mdu_setPLUfunctionEnabled(bool v);
bool mdu_getTeaModuleConnected();
void mdu_setTeaModuleConnected(bool v);
// Four 4-bit fields; unknown options read 0 and are not written. The setter
// sets mduChanged only when the value changes.
uint8_t mdu_getScreenSaverClockOption(T_CLOCK_OPTION option);
void mdu_setScreenSaverClockOption(T_CLOCK_OPTION option, uint8_t v);
bool mdu_getExternalPumpAttachedToKW1();
void mdu_setExternalPumpAttachedToKW1(bool v);

// ---------------------------------------------------------------- show options

// False for options 10 and up.
bool mdu_mustShow(uint8_t option);
// Ignores options above 9.
void mdu_setShowOption(uint8_t option, bool v);
// At least one optional language and option 9 on.
bool mdu_getFlagIconVisible();

// ---------------------------------------------------------------- optional languages

// Slot 0..4 (0 = empty slot, or out of range).
uint8_t mdu_getOptionalLanguage(uint8_t slot);
// Stores the five slots as given (each taken modulo 32).
void arrayToOptionalLanguages(const uint8_t languages[MDU_OPTIONAL_LANGUAGES]);
// Into the first empty slot; nothing when all five are used.
void mdu_addOptionalLanguage(uint8_t language);
// Keeps the order of the others and moves later entries forward.
void mdu_removeOptionalLanguage(uint8_t language);
// The slot of the language, -1 when absent.
int mdu_getIndexOfOptionalLanguage(uint8_t language);
uint8_t mdu_getNoOfOptionalLanguages();

// ---------------------------------------------------------------- PINs

// Five characters, most significant first; a non-digit counts as 0.
uint32_t mdcommon_readPincode(const char pin[5]);
// The value's last five decimal digits with leading zeros; sets mduChanged.
void writePincode(char pin[5], uint32_t value);
uint32_t mdu_getOperatorPin();
void mdu_setOperatorPin(uint32_t v);
uint32_t mdu_getServicePin();
void mdu_setServicePin(uint32_t v);
uint32_t mdu_getFreeVendPin();
void mdu_setFreeVendPin(uint32_t v);
uint32_t mdu_getReleasePin();
void mdu_setReleasePin(uint32_t v);
uint32_t mdu_getServicePlusPincode();

// ---------------------------------------------------------------- names

// Terminated copies in reused buffers.
const char* mdu_getModelName();
const char* mdu_getVariantName();
// The fifth character of the variant name upper-cased, as a one-character text.
const char* mdu_getVariantLetter();
// The fifth character of the model name is 'D'.
bool mdu_isDuoModel();

// ---------------------------------------------------------------- variant

uint8_t getFactorIngredientFactor1();
uint8_t getFactorIngredientFactor2();
uint8_t getFactorIngredientFactor3();
uint8_t getFactorIngredientFactor4();
uint8_t getFactorIngredientFactor5();
uint8_t getFactorIngredientFactor6();
void setFactorIngredientFactor1(uint8_t v);
void setFactorIngredientFactor2(uint8_t v);
void setFactorIngredientFactor3(uint8_t v);
void setFactorIngredientFactor4(uint8_t v);
void setFactorIngredientFactor5(uint8_t v);
void setFactorIngredientFactor6(uint8_t v);
uint16_t getCanisterWeight1();
uint16_t getCanisterWeight2();
uint16_t getCanisterWeight3();
uint16_t getCanisterWeight4();
uint16_t getCanisterWeight5();
uint16_t getCanisterWeight6();
void setCanisterWeight1(uint16_t v);
void setCanisterWeight2(uint16_t v);
void setCanisterWeight3(uint16_t v);
void setCanisterWeight4(uint16_t v);
void setCanisterWeight5(uint16_t v);
void setCanisterWeight6(uint16_t v);

// Dosing factor of canister i; 0 for i >= 6.
uint8_t mdu_getIngredientSpeed(uint8_t i);
// The canister exists: its speed is non-zero.
bool mdu_canisterExists(uint8_t i);
// 0 for i > 5.
uint16_t mdu_getCanisterWeight(uint8_t i);
// Translation index of the canister's name; 0 for i >= 6.
uint8_t mdu_getCanisterNameIndex(uint8_t i);
uint8_t mdu_getVariantCanisterNameIndex(const modelVariantMvd_s* variant, uint8_t i);
// The 3-bit content of canister i (T_CANISTER_CONTENT values 0..5, but a
// file may hold 6 or 7); 0 for i > 5.
uint8_t mdu_getCanisterContent(uint8_t i);

// ---------------------------------------------------------------- access by id

struct T_BYTE_PARAM_ACCESS {
    uint8_t (*get)();
    void (*set)(uint8_t);
};
struct T_WORD_PARAM_ACCESS {
    uint16_t (*get)();
    void (*set)(uint16_t);
};

// The getter/setter pair of FactorTimeToGramsIngredient i+1; nullptr for i >= 6.
const T_BYTE_PARAM_ACCESS* mdu_getIngredientCalibrationAccess(uint8_t i);

enum T_MDU_ACCESS : uint16_t {
    MDU_BOILERTEMPERATURE_ACCESS = 112,
    MDU_BOILERHYSTERESIS_ACCESS = 113,
    MDU_TEMPERATUREBLOCK_ACCESS = 114,
    MDU_TEMPERATURERELEASE_ACCESS = 115,
    MDU_STANDBYTEMPERATURE_ACCESS = 116,
    MDU_POSTHEATINGTIME_ACCESS = 117,
    MDU_ECOBOILERTEMP_ACCESS = 118,
    MDU_ACCEPTATIONLIMIT_ACCESS = 127,
    MDU_POINTPOSITION_ACCESS = 128,
    MDU_EXTERNALRELEASETIME_ACCESS = 135,
    MDU_FREEDISPENSECUP_ACCESS = 137,
    MDU_FREEDISPENSETIME_ACCESS = 138,
    MDU_CASHLESSTIMEOUT_ACCESS = 146,
    MDU_RINSECUPS_ACCESS = 149,
    MDU_RINSEDAYS_ACCESS = 150,
    MDU_CLEANCUPS_ACCESS = 151,
    MDU_CLEANDAYS_ACCESS = 152,
    MDU_EXTRAFANTIME_ACCESS = 154,
    MDU_IDLEFANSPEED_ACCESS = 155,
    MDU_BUSYFANSPEED_ACCESS = 156,
    MDU_DIRECT_CHOICE_ACCESS = 165,
    MDU_BACKLIGHTPWM_ACCESS = 175,
    MDU_DEALER_NAME_ACCESS = 176,
    MDU_DEALER_TELEPHONE_ACCESS = 177,
    MDU_DEALER_EMAIL_ACCESS = 178,
    MDU_MILKSUGAR_ACTIVE_ACCESS = 182,
    MDU_CUPSIZE_ACTIVE_ACCESS = 183,
    MDU_BLEND_CHOICE_ACCESS = 186,
    MDU_ECOMODE_ENABLED_ACCESS = 189,
    MDU_ECOCOOLDOWNTIME_ACCESS = 190,
    MDU_SCREENSAVERTIME_ACCESS = 194,
    MDU_SLIDESHOWIDLETIME_ACCESS = 197,
    MDM_SLIDESTRANSITTIME_ACCESS = 199,
    MDU_BREWSLIDEINTERVAL_ACCESS = 203,
    MDU_BREWSLIDETRANSIT_ACCESS = 205,
    MDU_SYSTEMVOLUME_ACCESS = 211,
    MDU_SERVICELITERS_ACCESS = 218,
    MDU_SERVICEMONTHS_ACCESS = 219,
    MDU_ECODISPENSELEDS_ACCESS = 225,
    MDU_RECIPEREADYDELAY_ACCESS = 227,
    MDU_MACHINE_LOCATION_ACCESS = 238,
    MDU_CANISTER1WEIGHT_ACCESS = 250,
    MDU_CANISTER2WEIGHT_ACCESS = 251,
    MDU_CANISTER3WEIGHT_ACCESS = 252,
    MDU_CANISTER4WEIGHT_ACCESS = 253,
    MDU_CANISTER5WEIGHT_ACCESS = 254,
    MDU_CANISTER6WEIGHT_ACCESS = 255,
};

enum T_MDU_SETTING_KIND : uint8_t {
    MDU_KIND_BYTE,
    MDU_KIND_WORD,
    MDU_KIND_TEXT,
};

// One row of the adjustable settings: the field it edits is named in the
// settings or the variant field table, which gives its limit id.
struct T_MDU_ACCESS_ROW {
    uint16_t id;
    T_MDU_SETTING_KIND kind;
    bool variantField;       // the field is in mvd_fields, else in mdd_fields
    const char* field;       // field name in its table
    T_BYTE_PARAM_ACCESS byteAccess;  // kind byte
    T_WORD_PARAM_ACCESS wordAccess;  // kind word
};
constexpr int MDU_ACCESS_COUNT = 47;
extern const T_MDU_ACCESS_ROW mdu_accessTable[MDU_ACCESS_COUNT];
// The row of an id; nullptr when the id is not a setting.
const T_MDU_ACCESS_ROW* mdu_findAccess(uint16_t id);
// The field (in its table) that a row edits.
const T_RECORD_FIELD* mdu_accessField(const T_MDU_ACCESS_ROW* row);
// The limit id of a setting; MDM_NO_LIMITS when it has none or is unknown.
T_MDM_LIMITS mdu_getSettingLimitId(uint16_t id);

const T_BYTE_PARAM_ACCESS* mdu_getByteParameterAccess(uint16_t id);
const T_WORD_PARAM_ACCESS* mdu_getWordParameterAccess(uint16_t id);

struct T_MDU_SETTING {
    bool isByte;
    const T_BYTE_PARAM_ACCESS* byteAccess;  // isByte
    const T_WORD_PARAM_ACCESS* wordAccess;  // !isByte
    const T_MDM_LIMIT_DATA* limits;         // shared, refilled by the next call; nullptr without limits
};
// False for ids that are neither byte nor word settings.
bool mdu_getMduSettingData(uint16_t id, T_MDU_SETTING* out);
// The current value of a byte or word setting; false for other ids.
bool mdu_readSettingById(uint16_t id, uint16_t* value);
// Writes a byte or word setting: accepted when min <= value <= max, or value
// is 0 and the limit can be off; an id without limits takes any value. The
// step is not checked. Byte settings take the low 8 bits, word settings the
// low 16. False (nothing changed) when refused or the id is not one.
bool mdu_writeSettingById(uint16_t id, int32_t value);

// ---------------------------------------------------------------- texts

constexpr int MDU_STRING_SIZE = 33;
// A terminated copy of DealerName (176), DealerTelephone (177), DealerEmail
// (178) or MachineLocation (238), read bounded (at most 32 bytes, 30 for
// MachineLocation); "" for other ids. The buffer is reused by the next call.
const char* mdu_getString(uint16_t id);
// Stores at most 31 characters zero-padded to 32 bytes (30 bytes for
// MachineLocation); sets mduChanged. Other ids change nothing.
void mdu_setString(uint16_t id, const char* text);
