// Accessors of the settings record (mdu) and the variant record in mvu.
#include "config/mduSettings.h"

#include <cstring>

#include "config/modelFiles.h"

namespace {

// Setters of mdu fields call this after storing. The variant record has a flag of its own, so
// changing a canister factor or weight marks mvu and leaves mduChanged alone.
inline void changed() { mduChanged = true; }
inline void variantChanged() { mvuChanged = true; }

// Bit 0 is the lowest bit: bit(0x06, 1) gives 1 and bit(0x06, 0) gives 0.
inline uint8_t bit(uint8_t byte, int n) { return static_cast<uint8_t>((byte >> n) & 1u); }
// Changes one bit and keeps the other seven, which matters because several flags share a byte in
// IoMachineRefill and LinkBlendSelectActive. It does not mark the record as changed; the calling
// setter does that.
inline void setBit(uint8_t* byte, int n, bool on) {
    if (on) {
        *byte = static_cast<uint8_t>(*byte | (1u << n));
    } else {
        *byte = static_cast<uint8_t>(*byte & ~(1u << n));
    }
}

// Bounded length of a text field that may lack a terminator.
size_t fieldLength(const char* field, size_t width) {
    // The width is tested before the character is read, so a field filled to its last byte returns
    // width and nothing behind it is touched.
    size_t n = 0;
    while (n < width && field[n] != '\0') n++;
    return n;
}

}  // namespace

// Makes the getter and setter of a one-byte field. The value is stored as given, since range
// limits are applied only on the way through mdu_writeSettingById. The record is marked as changed
// even if the value was the same.
#define MDU_BYTE(getName, setName, field)          \
    uint8_t getName() { return mdu.field; }        \
    void setName(uint8_t v) {                      \
        mdu.field = v;                             \
        changed();                                 \
    }
// Same pattern for 16-bit fields, which go through rec_get16 and rec_set16 so that the storage
// form in the record is handled in one place.
#define MDU_WORD(getName, setName, field)          \
    uint16_t getName() { return rec_get16(mdu.field); } \
    void setName(uint16_t v) {                     \
        rec_set16(mdu.field, v);                   \
        changed();                                 \
    }
// Any nonzero byte reads as true, and writing stores exactly 1 or 0. EcoMode has both a byte pair
// and a flag pair: a stored 3 reads as 3 through the first and as true through the second, and
// setting the flag to true turns it into 1.
#define MDU_FLAG(getName, setName, field)          \
    bool getName() { return mdu.field != 0; }      \
    void setName(bool v) {                         \
        mdu.field = v ? 1 : 0;                     \
        changed();                                 \
    }

// ---------------------------------------------------------------- plain fields

MDU_BYTE(mdu_getPrimaryLanguage, mdu_setPrimaryLanguage, Language1)
MDU_BYTE(getBoilerTemperature, setBoilerTemperature, TemperatureBoiler)
MDU_BYTE(getBoilerHysteresis, setBoilerHysteresis, TemperatureHyst)
MDU_BYTE(getTemperatureBlock, setTemperatureBlock, TemperatureBlock)
MDU_BYTE(getTemperatureRelease, setTemperatureRelease, TemperatureRelease)
MDU_BYTE(getStandbyTemperature, setStandbyTemperature, TemperatureStandby)
MDU_BYTE(getPostHeatingTime, setPostHeatingTime, PostHeatingTime)
MDU_BYTE(getEcoBoilerTemp, setEcoBoilerTemp, EcoBoilerTemperature)
MDU_FLAG(mdu_getSingleVend, mdu_setSingleVend, SingleVend)
MDU_WORD(getAcceptationLimit, setAcceptationLimit, AcceptationLimit)
MDU_BYTE(getPointPosition, setPointPosition, PointPosition)
MDU_FLAG(mdu_getShowCredit, mdu_setShowCredit, ShowCredit)
MDU_FLAG(mdu_getFreeVend, mdu_setFreeVend, FreeDispense)
MDU_FLAG(mdu_getPrepay, mdu_setPrepay, PostSelect)
MDU_FLAG(mdu_getPurchaseObligation, mdu_setPurchaseObligation, CommittedVend)
MDU_FLAG(mdu_getCashAndCard, mdu_setCashAndCard, CashAndCard)
MDU_FLAG(mdu_getExternalRelease, mdu_setExternalRelease, ExternalRelease)
MDU_BYTE(getExternalReleaseTime, setExternalReleaseTime, ExternalReleaseTime)
MDU_FLAG(mdu_getFreeVendPincodeAllowsTime, mdu_setFreeVendPincodeAllowsTime, FunctionFreeDispense)
MDU_BYTE(getFreeDispenseCups, setFreeDispenseCups, FunctionFreeDispenseCup)
MDU_BYTE(mdu_getFreeDispenseMinutes, setFreeDispenseMinutes, FunctionFreeDispenseTime)
MDU_FLAG(mdu_getShowCurrencySymbol, mdu_setShowCurrencySymbol, CurrencySymbolShow)
MDU_FLAG(mdu_getCurrencySymbolInFront, mdu_setCurrencySymbolInFront, CurrencySymbolPosition)
MDU_FLAG(mdu_getExternalBlocking, mdu_setExternalBlocking, ExternalBlocking)
MDU_BYTE(getCashlessTimeout, setCashlessTimeout, PaymentTimeoutMdbCashless)
MDU_FLAG(mdu_getRinseObligated, mdu_setRinseObligated, RinseObligated)
MDU_FLAG(mdu_getCleanObligated, mdu_setCleanObligated, CleanObligated)
MDU_WORD(getRinseCups, setRinseCups, RinseMixerCups)
MDU_BYTE(getRinseDays, setRinseDays, RinseMixerDays)
MDU_WORD(getCleanCups, setCleanCups, CleanMixerCups)
MDU_BYTE(getCleanDays, setCleanDays, CleanMixerDays)
MDU_WORD(getExtraFanTime, setExtraFanTime, ExtraFanTime)
MDU_BYTE(getIdleFanSpeed, setIdleFanSpeed, IdleFanSpeed)
MDU_BYTE(getBusyFanSpeed, setBusyFanSpeed, BusyFanSpeed)
MDU_FLAG(mdu_getUseCupSensors, mdu_setUseCupSensors, IoCupSensors)
MDU_FLAG(mdu_getDripTrayDetectEnable, mdu_setDripTrayDetectEnable, DripTrayDetectEnable)
MDU_FLAG(mdu_getDemoMode, mdu_setDemoMode, DemoMode)
MDU_FLAG(mdu_getDirectChoiceEnabled, mdu_setDirectChoiceEnabled, DirectChoice)
MDU_FLAG(mdu_getDayLightSavingTimeUsed, mdu_useDayLightSavingTime, DayLightSavingTimeOn)
MDU_FLAG(mdu_getUSAtimeZone, mdu_setUSAtimeZone, DayLightSavingTimeZones)
MDU_FLAG(mdu_getSouthernHemisphere, mdu_setSouthernHemisphere, DayLightSavingTimeOffset)
MDU_FLAG(mdu_getLinkMilkSugarRecipesActive, mdu_setLinkMilkSugarRecipesActive, LinkMilkSugarActive)
MDU_FLAG(mdu_getCupSizeActive, mdu_setCupSizeActive, LinkCupSelectActive)
MDU_BYTE(getEnergySafeMode, setEnergySafeMode, EcoMode)
MDU_FLAG(mdu_getEnergySafeMode, mdu_setEnergySafeMode, EcoMode)
MDU_BYTE(getEcoCoolDownTime, setEcoCoolDownTime, EcoCooldownTime)
MDU_FLAG(mdu_getBacklightInEcoMode, mdu_setBacklightInEcoMode, EcoBacklightOn)
MDU_BYTE(getScreenSaverTime, setScreenSaverTime, ScreensaverActivationTime)
MDU_FLAG(mdu_getRecipesRequirePincode, mdu_setRecipesRequirePincode, RecipesRequirePincode)
MDU_FLAG(mdu_getLargeIcons, mdu_setLargeIcons, ShowLargeRecipeIcons)
MDU_BYTE(getSlideshowIdleTime, setSlideshowIdleTime, SlideshowIdleTime)
MDU_BYTE(getScreenSaverTransitionTime, setScreenSaverTransitionTime, SlideshowTransitionTime)
MDU_FLAG(mdu_getBrewscreenShowProgressCircle, mdu_setBrewscreenShowProgressCircle, BrewScreenProgressionVisible)
MDU_FLAG(mdu_getLinkVeganActive, mdu_setLinkVeganActive, LinkVeganActive)
MDU_BYTE(getBrewScreenSlideInterval, setBrewScreenSlideInterval, BrewScreenSlideshowInterval)
MDU_BYTE(getBrewScreenTransitionTime, setBrewScreenTransitionTime, BrewScreenSlideTransitTime)
MDU_FLAG(mdu_getScreensaverShowTouchText, mdu_setScreensaverShowTouchText, ScreensaverShowTouchText)
MDU_FLAG(mdu_getScreensaverShowTouchIcon, mdu_setScreensaverShowTouchIcon, ScreensaverShowTouchIcon)
MDU_BYTE(getSystemVolume, setSystemVolume, SystemVolume)
MDU_FLAG(mdu_getFinishedExtraMsg, mdu_setFinishedExtraMsg, FinishedExtraText)
MDU_FLAG(mdu_getBrewscreenShowStopButton, mdu_setBrewscreenShowStopButton, BrewScreenStopButtonVisible)
MDU_FLAG(mdu_getCanisterEmptyManagement, mdu_setCanisterEmptyManagement, CanisterEmptyDetection)
MDU_WORD(getServiceLiters, setServiceLiters, ServiceLiters)
MDU_BYTE(getServiceMonths, setServiceMonths, ServiceMonths)
MDU_FLAG(mdu_getDispenseBlinkDuringBrew, mdu_setDispenseBlinkDuringBrew, blinkLedDuringBrew)
MDU_BYTE(getDispenseLedPwmEco, setDispenseLedPwmEco, dispenseLedPwmEco)
MDU_FLAG(mdu_getDispenseBlinkBeforeBrew, mdu_setDispenseBlinkBeforeBrew, blinkLedBeforeBrew)
MDU_BYTE(getRecipeReadyDelayTime, setRecipeReadyDelayTime, recipeReadyDelay)
MDU_FLAG(mdu_getDispenseIndication, mdu_setDispenseIndication, dispenseIndicationOnScreen)
MDU_FLAG(mdu_getPLUfunctionEnabled, mdu_setPLUfunctionEnabled, PLUfunctionEnabled)
MDU_FLAG(mdu_getTeaModuleConnected, mdu_setTeaModuleConnected, teaModuleConnected)
MDU_FLAG(mdu_getExternalPumpAttachedToKW1, mdu_setExternalPumpAttachedToKW1, externalPumpAttached)

uint8_t mdu_getDispenseLedsEcoPercentage() { return mdu.dispenseLedPwmEco; }

void mdu_setLogToSD(bool v) {
    mdu.LogToSD = v ? 1 : 0;
    changed();
}

// ---------------------------------------------------------------- encodings

T_PAYMENT_SYSTEM mdu_getPaymentSystem() {
    // Every byte other than 1 and 2 reads as no payment system, including the 3 that
    // mdu_setPaymentSystem stores for that case.
    switch (mdu.PaymentSystem) {
        case 1:
            return PAYMENT_SYSTEM_G13;
        case 2:
            return PAYMENT_SYSTEM_MDB;
        default:
            return PAYMENT_SYSTEM_NONE;
    }
}

// Anything that is neither G13 nor MDB is stored as 3, which the getter maps back to
// PAYMENT_SYSTEM_NONE.
void mdu_setPaymentSystem(T_PAYMENT_SYSTEM v) {
    mdu.PaymentSystem = (v == PAYMENT_SYSTEM_G13 || v == PAYMENT_SYSTEM_MDB) ? static_cast<uint8_t>(v) : 3;
    changed();
}

// External release counts as the sole way to pay unless MDB is selected, so it also holds with the
// G13 system. The raw field is tested, with any nonzero value meaning on.
bool mdu_payOnlyByExternalRelease() {
    return mdu_getPaymentSystem() != PAYMENT_SYSTEM_MDB && mdu.ExternalRelease != 0;
}

// The token symbol is forced at read time while external release is the only way to pay. The
// stored choice is not touched, so it shows again once MDB is selected or external release is
// switched off.
uint8_t mdu_getCurrencySymbolSelect() {
    if (mdu.CurrencySymbolSelect == MDU_CURRENCY_TOKEN || mdu_payOnlyByExternalRelease()) return MDU_CURRENCY_TOKEN;
    return mdu.CurrencySymbolSelect;
}

// Stores the choice even while the getter is overriding it, so reading back directly after a write
// can still give MDU_CURRENCY_TOKEN.
void mdu_setCurrencySymbolSelect(uint8_t v) {
    mdu.CurrencySymbolSelect = v;
    changed();
}

bool mdu_currentSymbolToken() { return mdu_getCurrencySymbolSelect() == MDU_CURRENCY_TOKEN; }

// Bit 7 of the byte is an on/off switch and the low seven bits are the kind. A stored 0x83 has
// kind 3 and is returned as enumerator value 4. The switch is ignored here, so a kind is reported
// even when switched off; ask mdu_getPaymentVisualizationOn for that.
T_PAYMENT_VISUALIZATION mdu_getPaymentVisualization() {
    uint8_t kind = mdu.PaymentVisualization & 0x7F;
    if (kind >= 1 && kind <= 6) return static_cast<T_PAYMENT_VISUALIZATION>(kind + 1);
    return PAYMENT_VISUALIZATION_OFF;
}

// One parameter serves two purposes: it either selects a kind or works the on/off switch, and each
// case leaves the other part of the byte alone.
void mdu_setPaymentVisualization(T_PAYMENT_VISUALIZATION v) {
    uint8_t b = mdu.PaymentVisualization;
    if (v == PAYMENT_VISUALIZATION_OFF) {
        // Switching off clears bit 7 only. 0x83 becomes 0x03, so the chosen kind is remembered for
        // the next time it is switched on.
        b = static_cast<uint8_t>(b & 0x7F);
    } else if (v >= PAYMENT_VISUALIZATION_VALIDATOR && v <= PAYMENT_VISUALIZATION_QR_CODE) {
        // Subtracting one undoes the plus one in the getter. Keeping 0x80 means that selecting a
        // kind neither switches the function on nor off.
        b = static_cast<uint8_t>((b & 0x80) | (v - 1));
    } else {
        // A value that is neither OFF nor a kind acts as the "on" command: 0x03 becomes 0x83 and
        // the earlier kind is in use again.
        b = static_cast<uint8_t>(b | 0x80);
    }
    mdu.PaymentVisualization = b;
    changed();
}

bool mdu_getPaymentVisualizationOn() { return (mdu.PaymentVisualization & 0x80) != 0; }

// Same layout as the payment visualization: bit 7 is the switch and the low seven bits the
// protocol. Both 0x02 and 0x82 give TELEMETRY_DEX_UCS, so TELEMETRY_OFF here means that no known
// protocol is stored, not that the switch is off.
T_TELEMETRY_INTERFACE mdu_getTelemetryInterface() {
    switch (mdu.TelemetryProtocol & 0x7F) {
        case 1:
            return TELEMETRY_MDB;
        case 2:
            return TELEMETRY_DEX_UCS;
        default:
            return TELEMETRY_OFF;
    }
}

// TELEMETRY_OFF clears only the switch, so 0x82 becomes 0x02 and mdu_getTelemetryInterface still
// returns the protocol. Use mdu_getTelemetryInterfaceOn to learn whether it is on.
void mdu_setTelemetryInterface(T_TELEMETRY_INTERFACE v) {
    uint8_t b = mdu.TelemetryProtocol;
    if (v == TELEMETRY_OFF) {
        b = static_cast<uint8_t>(b & 0x7F);
    } else if (v == TELEMETRY_MDB) {
        b = static_cast<uint8_t>((b & 0x80) | 1);
    } else if (v == TELEMETRY_DEX_UCS) {
        b = static_cast<uint8_t>((b & 0x80) | 2);
    } else {
        // Any other value sets the switch and keeps the protocol that was selected before.
        b = static_cast<uint8_t>(b | 0x80);
    }
    mdu.TelemetryProtocol = b;
    changed();
}

bool mdu_getTelemetryInterfaceOn() { return (mdu.TelemetryProtocol & 0x80) != 0; }

// A stored byte past the last known instruction falls back to MAIN_INSTRUCTION_PAY, so the cast
// cannot yield a value above MAIN_INSTRUCTION_PAY_EXACT.
T_MAIN_INSTRUCTION mdu_getRecipeOverviewInstruction() {
    uint8_t v = mdu.RecipeOverviewInstruction;
    return v <= MAIN_INSTRUCTION_PAY_EXACT ? static_cast<T_MAIN_INSTRUCTION>(v) : MAIN_INSTRUCTION_PAY;
}

// An instruction above the last known one is replaced by 0 before it reaches the record.
void mdu_setRecipeOverviewInstruction(T_MAIN_INSTRUCTION v) {
    mdu.RecipeOverviewInstruction = v <= MAIN_INSTRUCTION_PAY_EXACT ? static_cast<uint8_t>(v) : 0;
    changed();
}

bool mdu_getEnabledInOperatorMenu(T_OPERATOR_OPTION option) {
    switch (option) {
        case OPERATOR_RESET_COUNTER:
            return mdu.EnableQuickResetCounters != 0;
        case OPERATOR_QUICK_RECIPE:
            return mdu.EnableQuickRecipe != 0;
        case OPERATOR_PAYMENT_STATUS:
            return mdu.EnableFreeDispense != 0;
        default:
            return false;
    }
}

// The switch only picks the target byte, so the store and the change mark are written once for all
// options. It must offer the same options as mdu_getEnabledInOperatorMenu.
void mdu_setEnabledInOperatorMenu(T_OPERATOR_OPTION option, bool v) {
    uint8_t* field = nullptr;
    switch (option) {
        case OPERATOR_RESET_COUNTER:
            field = &mdu.EnableQuickResetCounters;
            break;
        case OPERATOR_QUICK_RECIPE:
            field = &mdu.EnableQuickRecipe;
            break;
        case OPERATOR_PAYMENT_STATUS:
            field = &mdu.EnableFreeDispense;
            break;
        // An unknown option leaves before the store, so the null pointer is not used and the
        // record is not marked as changed.
        default:
            return;
    }
    *field = v ? 1 : 0;
    changed();
}

// Two independent flags share IoMachineRefill: bit 0 for the message and bit 1 for the report per
// ingredient. A value of 0x02 therefore has only the second one on. Setting either goes through
// setBit to keep the other.
bool mdu_getSendRefilledMsg() { return bit(mdu.IoMachineRefill, 0) != 0; }
bool mdu_getSendRefilledPerIngredient() { return bit(mdu.IoMachineRefill, 1) != 0; }
void mdu_setSendRefilledMsg(bool v) {
    setBit(&mdu.IoMachineRefill, 0, v);
    changed();
}
void mdu_setSendRefilledPerIngredient(bool v) {
    setBit(&mdu.IoMachineRefill, 1, v);
    changed();
}

// Byte-typed twins of the flag accessors, needed because the rows of mdu_accessTable take uint8_t
// functions. Reading returns the raw byte, while writing turns any nonzero value into 1.
uint8_t getDirectChoiceEnabled() { return mdu.DirectChoice; }
void setDirectChoiceEnabled(uint8_t v) {
    mdu.DirectChoice = v != 0 ? 1 : 0;
    changed();
}
uint8_t getMilkSugarActive() { return mdu.LinkMilkSugarActive; }
void setMilkSugarActive(uint8_t v) {
    mdu.LinkMilkSugarActive = v != 0 ? 1 : 0;
    changed();
}
uint8_t getCupSizeActive() { return mdu.LinkCupSelectActive; }
void setCupSizeActive(uint8_t v) {
    mdu.LinkCupSelectActive = v != 0 ? 1 : 0;
    changed();
}

// Readers get at least 15: stored values 0 to 15 all read as 15, and 16 reads as 16. The setter
// stores the value unaltered, so a write of 5 reads back as 15, also through the access table,
// which uses this getter.
uint8_t mdu_getBacklightPwm() { return mdu.BacklightPwm < 16 ? 15 : mdu.BacklightPwm; }
void setBacklightPwm(uint8_t v) {
    mdu.BacklightPwm = v;
    changed();
}

// LinkBlendSelectActive packs three flags: bit 0 for blend selection, bit 1 for the user name of
// blend 1 and bit 2 for that of the other blend. For example, 0x05 means selection active and only
// the second name in use.
bool mdu_getLinkBlendSelectActive() { return bit(mdu.LinkBlendSelectActive, 0) != 0; }
void mdu_setLinkBlendSelectActive(bool v) {
    setBit(&mdu.LinkBlendSelectActive, 0, v);
    changed();
}
// Returns bit 0 alone, so the access by id sees 0 or 1 and not the name flags stored beside it.
// The setter keeps those flags as well.
uint8_t getBlendActive() { return bit(mdu.LinkBlendSelectActive, 0); }
void setBlendActive(uint8_t v) { mdu_setLinkBlendSelectActive(v != 0); }
// Every blend number other than 1 is treated as the second blend, the same choice mdu_getBlendName
// makes for the text.
bool mdu_getUserBlendNameUsed(uint8_t blend) { return bit(mdu.LinkBlendSelectActive, blend == 1 ? 1 : 2) != 0; }
void mdu_setUserBlendNameUsed(uint8_t blend, bool v) {
    setBit(&mdu.LinkBlendSelectActive, blend == 1 ? 1 : 2, v);
    changed();
}

// Gives null when the user name is switched off or empty, so callers need their own fallback text.
// Both blends share one static buffer: copy the name of blend 1 before asking for blend 2.
const char* mdu_getBlendName(uint8_t blend) {
    static char name[NAME_COPY_SIZE];
    const char* field = blend == 1 ? mdu.BlendName1 : mdu.BlendName2;
    if (!mdu_getUserBlendNameUsed(blend) || field[0] == '\0') return nullptr;
    config_copyName(name, field);
    return name;
}

T_SCREENSAVER mdu_getScreensaverType() { return static_cast<T_SCREENSAVER>(mdu.ScreensaverType); }
void mdu_setScreensaverType(T_SCREENSAVER v) {
    // Selecting the type that is already set leaves mduChanged as it was, unlike most setters
    // here.
    if (mdu.ScreensaverType == static_cast<uint8_t>(v)) return;
    mdu.ScreensaverType = static_cast<uint8_t>(v);
    changed();
}

T_SLIDESHOW_EFFECT mdu_getScreensaverSlideshowEffect() {
    return static_cast<T_SLIDESHOW_EFFECT>(mdu.ScreensaverSlideShowEffect);
}
void mdu_setScreensaverSlideshowEffect(T_SLIDESHOW_EFFECT v) {
    mdu.ScreensaverSlideShowEffect = static_cast<uint8_t>(v);
    changed();
}
T_BREWSCREEN mdu_getBrewscreenType() { return static_cast<T_BREWSCREEN>(mdu.BrewScreenType); }
void mdu_setBrewscreenType(T_BREWSCREEN v) {
    mdu.BrewScreenType = static_cast<uint8_t>(v);
    changed();
}
T_SLIDESHOW_EFFECT mdu_getBrewscreenSlideshowEffect() {
    return static_cast<T_SLIDESHOW_EFFECT>(mdu.BrewScreenSlideshowEffect);
}
void mdu_setBrewscreenSlideshowEffect(T_SLIDESHOW_EFFECT v) {
    mdu.BrewScreenSlideshowEffect = static_cast<uint8_t>(v);
    changed();
}

// MenuKeyAccess is stored the other way round: 0 means that the menu is always accessible.
bool mdu_getMenuAlwaysAccessible() { return mdu.MenuKeyAccess == 0; }
void mdu_setMenuAlwaysAccessible(bool v) {
    // The XOR with 1 does the inversion: true is stored as 0 and false as 1, matching the test in
    // the getter.
    mdu.MenuKeyAccess = static_cast<uint8_t>((v ? 1 : 0) ^ 1);
    changed();
}

// Stored themes of 5 and above read as BG_BROWN; the setter does not apply this bound itself.
T_BG_COLOR mdu_getTheme() { return mdu.CustomTheme >= 5 ? BG_BROWN : static_cast<T_BG_COLOR>(mdu.CustomTheme); }
void mdu_setTheme(T_BG_COLOR v) {
    mdu.CustomTheme = static_cast<uint8_t>(v);
    changed();
}

// Each option has four bits in one 16-bit word, option 0 lowest. With 0x4321 stored, option 2
// shifts by 8 and gives 3. Options after CLOCK_OPTION_HANDCOLOR read as 0.
uint8_t mdu_getScreenSaverClockOption(T_CLOCK_OPTION option) {
    if (option > CLOCK_OPTION_HANDCOLOR) return 0;
    return static_cast<uint8_t>((rec_get16(mdu.clockScreenSaverOptions) >> (4 * option)) & 0xF);
}

// Replaces the four bits of one option and keeps the rest. Only the low four bits of the value
// count: writing 0x1A to option 1 of 0x4321 gives 0x43A1.
void mdu_setScreenSaverClockOption(T_CLOCK_OPTION option, uint8_t v) {
    if (option > CLOCK_OPTION_HANDCOLOR) return;
    uint16_t old = rec_get16(mdu.clockScreenSaverOptions);
    int shift = 4 * option;
    uint16_t now = static_cast<uint16_t>((old & ~(0xFu << shift)) | ((v & 0xFu) << shift));
    // An unchanged word is not written and does not mark the record as changed.
    if (now == old) return;
    rec_set16(mdu.clockScreenSaverOptions, now);
    changed();
}

// ---------------------------------------------------------------- show options

namespace {

// The single mapping from option number to record byte, used for both reading and writing so that
// the two cannot drift apart. Credit, touch icon and touch text are the same bytes that their own
// flag accessors use, so a change through either way shows in both.
uint8_t* showField(uint8_t option) {
    switch (option) {
        case SHOW_BRANDNAME:
            return &mdu.ShowBrandName;
        case SHOW_CLOCK:
            return &mdu.ShowClock;
        case SHOW_CREDIT:
            return &mdu.ShowCredit;
        case SHOW_CUPLOGO:
            return &mdu.ShowCupLogo;
        case SHOW_ALLERGY_INFO:
            return &mdu.ShowAllergyInfo;
        case SHOW_NUTRITION:
            return &mdu.ShowNutritionialInfo;
        case SHOW_REPEAT_RECIPE:
            return &mdu.ShowRecipeRepeat;
        case SHOW_SLIDESHOW_ICON:
            return &mdu.ScreensaverShowTouchIcon;
        case SHOW_SLIDESHOW_TEXT:
            return &mdu.ScreensaverShowTouchText;
        case SHOW_FLAGS_BUTTON:
            return &mdu.ShowFlagButton;
        default:
            return nullptr;
    }
}

}  // namespace

// An option without a field counts as not shown.
bool mdu_mustShow(uint8_t option) {
    const uint8_t* f = showField(option);
    return f != nullptr && *f != 0;
}

void mdu_setShowOption(uint8_t option, bool v) {
    uint8_t* f = showField(option);
    // Unknown options are ignored and leave mduChanged alone.
    if (f == nullptr) return;
    *f = v ? 1 : 0;
    changed();
}

// The flag icon needs something to choose from, so the option alone is not enough: with an empty
// language list it stays hidden.
bool mdu_getFlagIconVisible() { return mdu_getNoOfOptionalLanguages() > 0 && mdu_mustShow(SHOW_FLAGS_BUTTON); }

// ---------------------------------------------------------------- optional languages

namespace {

// The languages sit in one 32-bit word, five bits per slot with slot 0 lowest. 0xE3 unpacks to 3
// in slot 0 and 7 in slot 1. A code of 0 means an empty slot.
void readLanguages(uint8_t out[MDU_OPTIONAL_LANGUAGES]) {
    uint32_t w = rec_get32(mdu.temporaryLanguages);
    for (int j = 0; j < MDU_OPTIONAL_LANGUAGES; j++) out[j] = static_cast<uint8_t>((w >> (5 * j)) & 0x1F);
}

// Packs all slots at once, so callers read the whole list, alter it and hand it back. This is also
// where every change to the list marks the record.
void writeLanguages(const uint8_t in[MDU_OPTIONAL_LANGUAGES]) {
    uint32_t w = rec_get32(mdu.temporaryLanguages) & ~0x1FFFFFFu;  // bits 25..31 stay
    // Codes are cut to five bits so that a larger one cannot spill into the next slot.
    for (int j = 0; j < MDU_OPTIONAL_LANGUAGES; j++) w |= static_cast<uint32_t>(in[j] & 0x1F) << (5 * j);
    rec_set32(mdu.temporaryLanguages, w);
    changed();
}

}  // namespace

// A slot outside the list gives 0, the same answer as an empty slot.
uint8_t mdu_getOptionalLanguage(uint8_t slot) {
    if (slot >= MDU_OPTIONAL_LANGUAGES) return 0;
    uint8_t l[MDU_OPTIONAL_LANGUAGES];
    readLanguages(l);
    return l[slot];
}

// Takes the slots as they come, with gaps and order kept. A null pointer leaves the stored list
// unchanged.
void arrayToOptionalLanguages(const uint8_t languages[MDU_OPTIONAL_LANGUAGES]) {
    if (languages != nullptr) writeLanguages(languages);
}

// Uses the first empty slot, which may be a gap between others. When the list is full, nothing is
// stored and the caller gets no sign of it.
void mdu_addOptionalLanguage(uint8_t language) {
    uint8_t l[MDU_OPTIONAL_LANGUAGES];
    readLanguages(l);
    for (uint8_t& slot : l) {
        if (slot == 0) {
            slot = static_cast<uint8_t>(language & 0x1F);
            writeLanguages(l);
            return;
        }
    }
}

// Rebuilds the list without the language and without gaps: 3, 7, 9 less 7 becomes 3, 9 with empty
// slots behind. Every occurrence goes. The list is written back, and the record marked, even if
// the language was not in it.
void mdu_removeOptionalLanguage(uint8_t language) {
    uint8_t l[MDU_OPTIONAL_LANGUAGES];
    readLanguages(l);
    uint8_t kept[MDU_OPTIONAL_LANGUAGES] = {};
    int n = 0;
    for (uint8_t slot : l) {
        if (slot != 0 && slot != language) kept[n++] = slot;
    }
    writeLanguages(kept);
}

int mdu_getIndexOfOptionalLanguage(uint8_t language) {
    // Code 0 marks an empty slot, so searching for it would find free space instead of a language.
    if (language == 0) return -1;
    uint8_t l[MDU_OPTIONAL_LANGUAGES];
    readLanguages(l);
    for (int j = 0; j < MDU_OPTIONAL_LANGUAGES; j++) {
        if (l[j] == language) return j;
    }
    return -1;
}

// Counts filled slots wherever they are, so a gap in the list does not end the count.
uint8_t mdu_getNoOfOptionalLanguages() {
    uint8_t l[MDU_OPTIONAL_LANGUAGES];
    readLanguages(l);
    uint8_t n = 0;
    for (uint8_t slot : l) n = static_cast<uint8_t>(n + (slot != 0));
    return n;
}

// ---------------------------------------------------------------- PINs

uint32_t mdcommon_readPincode(const char pin[5]) {
    // The PIN is five characters without a terminator, read from the highest digit down.
    uint32_t value = 0;
    for (int i = 0; i < 5; i++) {
        char c = pin[i];
        // A character that is not a digit counts as 0 but keeps its place, so "12 45" reads as
        // 12045 and an empty field as 0.
        uint32_t digit = (c >= '0' && c <= '9') ? static_cast<uint32_t>(c - '0') : 0;
        value = value * 10 + digit;
    }
    return value;
}

// Marks mdu as changed, so the target has to be one of the PIN fields of that record. It writes
// exactly five characters and no terminator.
void writePincode(char pin[5], uint32_t value) {
    // Only the last five digits fit: 1234567 is stored as 34567.
    value %= 100000u;
    // Filling from the last character backwards gives leading zeros without extra work: 42 becomes
    // "00042".
    for (int i = 4; i >= 0; i--) {
        pin[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    changed();
}

uint32_t mdu_getOperatorPin() { return mdcommon_readPincode(mdu.PinCodeOperatorMenu); }
void mdu_setOperatorPin(uint32_t v) { writePincode(mdu.PinCodeOperatorMenu, v); }
uint32_t mdu_getServicePin() { return mdcommon_readPincode(mdu.PinCodeServiceMenu); }
void mdu_setServicePin(uint32_t v) { writePincode(mdu.PinCodeServiceMenu, v); }
uint32_t mdu_getFreeVendPin() { return mdcommon_readPincode(mdu.PinCodeFreeVend); }
void mdu_setFreeVendPin(uint32_t v) { writePincode(mdu.PinCodeFreeVend, v); }
uint32_t mdu_getReleasePin() { return mdcommon_readPincode(mdu.PinCodeRecipe); }
void mdu_setReleasePin(uint32_t v) { writePincode(mdu.PinCodeRecipe, v); }
uint32_t mdu_getServicePlusPincode() { return mdcommon_readPincode(mdu.PinCodeServicePLus); }

// ---------------------------------------------------------------- names

const char* mdu_getModelName() {
    // The returned text lives in a static buffer until the next call of this function. The variant
    // name has its own buffer, so both names can be used side by side.
    static char name[NAME_COPY_SIZE];
    config_copyName(name, mdu.header.ModelName);
    return name;
}

const char* mdu_getVariantName() {
    static char name[NAME_COPY_SIZE];
    config_copyName(name, mvu.variant.VariantName);
    return name;
}

// The letter is the fifth character of the variant name in upper case, so "abcdx" gives "X". A
// name with fewer than five characters gives an empty string, not null. The buffer is reused by
// the next call.
const char* mdu_getVariantLetter() {
    static char letter[2];
    letter[0] = '\0';
    letter[1] = '\0';
    if (fieldLength(mvu.variant.VariantName, VARIANT_NAME_SIZE) >= 5) {
        char c = mvu.variant.VariantName[4];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        letter[0] = c;
    }
    return letter;
}

// The length is checked first so that bytes left behind a shorter name's terminator are not taken
// for the fifth character. Only a capital D counts.
bool mdu_isDuoModel() {
    return fieldLength(mdu.header.ModelName, MODEL_NAME_SIZE) >= 5 && mdu.header.ModelName[4] == 'D';
}

// ---------------------------------------------------------------- variant

namespace {

// Turns a canister index (0 to 5) into the address of its field in the live variant record, since
// the record has separate fields instead of an array. An index past the last canister gives null.
uint8_t* factorField(uint8_t i) {
    modelVariantMvd_s& v = mvu.variant;
    uint8_t* fields[MDU_CANISTERS] = {&v.FactorTimeToGramsIngredient1, &v.FactorTimeToGramsIngredient2,
                                      &v.FactorTimeToGramsIngredient3, &v.FactorTimeToGramsIngredient4,
                                      &v.FactorTimeToGramsIngredient5, &v.FactorTimeToGramsIngredient6};
    return i < MDU_CANISTERS ? fields[i] : nullptr;
}

uint8_t* weightField(uint8_t i) {
    modelVariantMvd_s& v = mvu.variant;
    uint8_t* fields[MDU_CANISTERS] = {v.Canister1Weight, v.Canister2Weight, v.Canister3Weight,
                                      v.Canister4Weight, v.Canister5Weight, v.Canister6Weight};
    return i < MDU_CANISTERS ? fields[i] : nullptr;
}

// The index must already be below MDU_CANISTERS, because the null from factorField is not tested
// here. The numbered accessors pass constants and mdu_getIngredientSpeed checks first. The same
// holds for the other three helpers below.
uint8_t factorOf(uint8_t i) { return *factorField(i); }
void setFactorOf(uint8_t i, uint8_t v) {
    *factorField(i) = v;
    variantChanged();
}
uint16_t weightOf(uint8_t i) { return rec_get16(weightField(i)); }
void setWeightOf(uint8_t i, uint16_t v) {
    rec_set16(weightField(i), v);
    variantChanged();
}

}  // namespace

// The function names count canisters from 1 and the helpers from 0, hence n - 1. Separate
// functions per canister are needed because the access tables store plain function pointers, which
// cannot carry an index.
#define MVU_CANISTER(n)                                                                      \
    uint8_t getFactorIngredientFactor##n() { return factorOf(n - 1); }                        \
    void setFactorIngredientFactor##n(uint8_t v) { setFactorOf(n - 1, v); }                   \
    uint16_t getCanisterWeight##n() { return weightOf(n - 1); }                               \
    void setCanisterWeight##n(uint16_t v) { setWeightOf(n - 1, v); }
MVU_CANISTER(1)
MVU_CANISTER(2)
MVU_CANISTER(3)
MVU_CANISTER(4)
MVU_CANISTER(5)
MVU_CANISTER(6)

uint8_t mdu_getIngredientSpeed(uint8_t i) { return i < MDU_CANISTERS ? factorOf(i) : 0; }
// A factor of 0 marks a canister as not present, and an index out of range gives the same answer.
bool mdu_canisterExists(uint8_t i) { return mdu_getIngredientSpeed(i) != 0; }
uint16_t mdu_getCanisterWeight(uint8_t i) { return i <= 5 ? weightOf(i) : 0; }

// Works on any variant record passed in, not just the active one. A null record or an index out of
// range gives 0.
uint8_t mdu_getVariantCanisterNameIndex(const modelVariantMvd_s* variant, uint8_t i) {
    if (variant == nullptr || i >= MDU_CANISTERS) return 0;
    const uint8_t names[MDU_CANISTERS] = {variant->ContentCanister1, variant->ContentCanister2,
                                          variant->ContentCanister3, variant->ContentCanister4,
                                          variant->ContentCanister5, variant->ContentCanister6};
    return names[i];
}

uint8_t mdu_getCanisterNameIndex(uint8_t i) { return mdu_getVariantCanisterNameIndex(&mvu.variant, i); }

// Each canister has three bits in the configuration word, canister 0 lowest. A value of 0x1A gives
// 2 for canister 0 and 3 for canister 1; canister 5 uses bits 15 to 17.
uint8_t mdu_getCanisterContent(uint8_t i) {
    if (i > 5) return 0;
    return static_cast<uint8_t>((rec_get32(mvu.variant.CanisterRangeConfiguration) >> (3 * i)) & 7u);
}

// The entries are in canister order and static, so the returned pointer stays valid. Writing
// through an entry marks the variant record, not mdu, as changed.
const T_BYTE_PARAM_ACCESS* mdu_getIngredientCalibrationAccess(uint8_t i) {
    static const T_BYTE_PARAM_ACCESS access[MDU_CANISTERS] = {
        {getFactorIngredientFactor1, setFactorIngredientFactor1}, {getFactorIngredientFactor2, setFactorIngredientFactor2},
        {getFactorIngredientFactor3, setFactorIngredientFactor3}, {getFactorIngredientFactor4, setFactorIngredientFactor4},
        {getFactorIngredientFactor5, setFactorIngredientFactor5}, {getFactorIngredientFactor6, setFactorIngredientFactor6},
    };
    return i < MDU_CANISTERS ? &access[i] : nullptr;
}

// ---------------------------------------------------------------- access by id

#define ROW_BYTE(id, field, get, set) {id, MDU_KIND_BYTE, false, field, {get, set}, {nullptr, nullptr}}
// Fills only the word pair and leaves the byte pair null, so users of a row must look at its kind
// before calling a function.
#define ROW_WORD(id, field, get, set) {id, MDU_KIND_WORD, false, field, {nullptr, nullptr}, {get, set}}
// The true marks a field of the variant record, which makes mdu_accessField search the variant's
// field table instead of the settings one.
#define ROW_VWORD(id, field, get, set) {id, MDU_KIND_WORD, true, field, {nullptr, nullptr}, {get, set}}
// Text rows have no access functions; their contents go through mdu_getString and mdu_setString,
// which know the fields by id.
#define ROW_TEXT(id, field) {id, MDU_KIND_TEXT, false, field, {nullptr, nullptr}, {nullptr, nullptr}}

// The quoted names are keys for finding the record field and with it the limits, so they have to
// match the names in the field tables. The order of rows is free because lookups scan by id. A new
// text row also needs a case in textField.
const T_MDU_ACCESS_ROW mdu_accessTable[MDU_ACCESS_COUNT] = {
    ROW_BYTE(MDU_BOILERTEMPERATURE_ACCESS, "TemperatureBoiler", getBoilerTemperature, setBoilerTemperature),
    ROW_BYTE(MDU_BOILERHYSTERESIS_ACCESS, "TemperatureHyst", getBoilerHysteresis, setBoilerHysteresis),
    ROW_BYTE(MDU_TEMPERATUREBLOCK_ACCESS, "TemperatureBlock", getTemperatureBlock, setTemperatureBlock),
    ROW_BYTE(MDU_TEMPERATURERELEASE_ACCESS, "TemperatureRelease", getTemperatureRelease, setTemperatureRelease),
    ROW_BYTE(MDU_STANDBYTEMPERATURE_ACCESS, "TemperatureStandby", getStandbyTemperature, setStandbyTemperature),
    ROW_BYTE(MDU_POSTHEATINGTIME_ACCESS, "PostHeatingTime", getPostHeatingTime, setPostHeatingTime),
    ROW_BYTE(MDU_ECOBOILERTEMP_ACCESS, "EcoBoilerTemperature", getEcoBoilerTemp, setEcoBoilerTemp),
    ROW_WORD(MDU_ACCEPTATIONLIMIT_ACCESS, "AcceptationLimit", getAcceptationLimit, setAcceptationLimit),
    ROW_BYTE(MDU_POINTPOSITION_ACCESS, "PointPosition", getPointPosition, setPointPosition),
    ROW_BYTE(MDU_EXTERNALRELEASETIME_ACCESS, "ExternalReleaseTime", getExternalReleaseTime, setExternalReleaseTime),
    ROW_BYTE(MDU_FREEDISPENSECUP_ACCESS, "FunctionFreeDispenseCup", getFreeDispenseCups, setFreeDispenseCups),
    ROW_BYTE(MDU_FREEDISPENSETIME_ACCESS, "FunctionFreeDispenseTime", mdu_getFreeDispenseMinutes,
             setFreeDispenseMinutes),
    ROW_BYTE(MDU_CASHLESSTIMEOUT_ACCESS, "PaymentTimeoutMdbCashless", getCashlessTimeout, setCashlessTimeout),
    ROW_WORD(MDU_RINSECUPS_ACCESS, "RinseMixerCups", getRinseCups, setRinseCups),
    ROW_BYTE(MDU_RINSEDAYS_ACCESS, "RinseMixerDays", getRinseDays, setRinseDays),
    ROW_WORD(MDU_CLEANCUPS_ACCESS, "CleanMixerCups", getCleanCups, setCleanCups),
    ROW_BYTE(MDU_CLEANDAYS_ACCESS, "CleanMixerDays", getCleanDays, setCleanDays),
    ROW_WORD(MDU_EXTRAFANTIME_ACCESS, "ExtraFanTime", getExtraFanTime, setExtraFanTime),
    ROW_BYTE(MDU_IDLEFANSPEED_ACCESS, "IdleFanSpeed", getIdleFanSpeed, setIdleFanSpeed),
    ROW_BYTE(MDU_BUSYFANSPEED_ACCESS, "BusyFanSpeed", getBusyFanSpeed, setBusyFanSpeed),
    ROW_BYTE(MDU_DIRECT_CHOICE_ACCESS, "DirectChoice", getDirectChoiceEnabled, setDirectChoiceEnabled),
    ROW_BYTE(MDU_BACKLIGHTPWM_ACCESS, "BacklightPwm", mdu_getBacklightPwm, setBacklightPwm),
    ROW_TEXT(MDU_DEALER_NAME_ACCESS, "DealerName"),
    ROW_TEXT(MDU_DEALER_TELEPHONE_ACCESS, "DealerTelephone"),
    ROW_TEXT(MDU_DEALER_EMAIL_ACCESS, "DealerEmail"),
    ROW_BYTE(MDU_MILKSUGAR_ACTIVE_ACCESS, "LinkMilkSugarActive", getMilkSugarActive, setMilkSugarActive),
    ROW_BYTE(MDU_CUPSIZE_ACTIVE_ACCESS, "LinkCupSelectActive", getCupSizeActive, setCupSizeActive),
    ROW_BYTE(MDU_BLEND_CHOICE_ACCESS, "LinkBlendSelectActive", getBlendActive, setBlendActive),
    ROW_BYTE(MDU_ECOMODE_ENABLED_ACCESS, "EcoMode", getEnergySafeMode, setEnergySafeMode),
    ROW_BYTE(MDU_ECOCOOLDOWNTIME_ACCESS, "EcoCooldownTime", getEcoCoolDownTime, setEcoCoolDownTime),
    ROW_BYTE(MDU_SCREENSAVERTIME_ACCESS, "ScreensaverActivationTime", getScreenSaverTime, setScreenSaverTime),
    ROW_BYTE(MDU_SLIDESHOWIDLETIME_ACCESS, "SlideshowIdleTime", getSlideshowIdleTime, setSlideshowIdleTime),
    ROW_BYTE(MDM_SLIDESTRANSITTIME_ACCESS, "SlideshowTransitionTime", getScreenSaverTransitionTime,
             setScreenSaverTransitionTime),
    ROW_BYTE(MDU_BREWSLIDEINTERVAL_ACCESS, "BrewScreenSlideshowInterval", getBrewScreenSlideInterval,
             setBrewScreenSlideInterval),
    ROW_BYTE(MDU_BREWSLIDETRANSIT_ACCESS, "BrewScreenSlideTransitTime", getBrewScreenTransitionTime,
             setBrewScreenTransitionTime),
    ROW_BYTE(MDU_SYSTEMVOLUME_ACCESS, "SystemVolume", getSystemVolume, setSystemVolume),
    ROW_WORD(MDU_SERVICELITERS_ACCESS, "ServiceLiters", getServiceLiters, setServiceLiters),
    ROW_BYTE(MDU_SERVICEMONTHS_ACCESS, "ServiceMonths", getServiceMonths, setServiceMonths),
    ROW_BYTE(MDU_ECODISPENSELEDS_ACCESS, "dispenseLedPwmEco", getDispenseLedPwmEco, setDispenseLedPwmEco),
    ROW_BYTE(MDU_RECIPEREADYDELAY_ACCESS, "recipeReadyDelay", getRecipeReadyDelayTime, setRecipeReadyDelayTime),
    ROW_TEXT(MDU_MACHINE_LOCATION_ACCESS, "MachineLocation"),
    ROW_VWORD(MDU_CANISTER1WEIGHT_ACCESS, "Canister1Weight", getCanisterWeight1, setCanisterWeight1),
    ROW_VWORD(MDU_CANISTER2WEIGHT_ACCESS, "Canister2Weight", getCanisterWeight2, setCanisterWeight2),
    ROW_VWORD(MDU_CANISTER3WEIGHT_ACCESS, "Canister3Weight", getCanisterWeight3, setCanisterWeight3),
    ROW_VWORD(MDU_CANISTER4WEIGHT_ACCESS, "Canister4Weight", getCanisterWeight4, setCanisterWeight4),
    ROW_VWORD(MDU_CANISTER5WEIGHT_ACCESS, "Canister5Weight", getCanisterWeight5, setCanisterWeight5),
    ROW_VWORD(MDU_CANISTER6WEIGHT_ACCESS, "Canister6Weight", getCanisterWeight6, setCanisterWeight6),
};

// Scans the table and returns the first row with this id, or null. The row is part of the constant
// table, so the pointer stays valid.
const T_MDU_ACCESS_ROW* mdu_findAccess(uint16_t id) {
    for (const T_MDU_ACCESS_ROW& row : mdu_accessTable) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

const T_RECORD_FIELD* mdu_accessField(const T_MDU_ACCESS_ROW* row) {
    // Passing null through lets callers chain this directly onto mdu_findAccess for an id that may
    // be unknown.
    if (row == nullptr) return nullptr;
    return row->variantField ? rec_findField(mvd_fields, mvd_fieldsCount, row->field)
                             : rec_findField(mdd_fields, mdd_fieldsCount, row->field);
}

// An unknown id and a row whose field is not found both give MDM_NO_LIMITS, the same as a field
// without limits.
T_MDM_LIMITS mdu_getSettingLimitId(uint16_t id) {
    const T_RECORD_FIELD* f = mdu_accessField(mdu_findAccess(id));
    return f != nullptr ? f->limitId : MDM_NO_LIMITS;
}

// Returns null for word and text settings as well as for unknown ids, so a caller cannot end up
// with an empty function pair.
const T_BYTE_PARAM_ACCESS* mdu_getByteParameterAccess(uint16_t id) {
    const T_MDU_ACCESS_ROW* row = mdu_findAccess(id);
    return row != nullptr && row->kind == MDU_KIND_BYTE ? &row->byteAccess : nullptr;
}

const T_WORD_PARAM_ACCESS* mdu_getWordParameterAccess(uint16_t id) {
    const T_MDU_ACCESS_ROW* row = mdu_findAccess(id);
    return row != nullptr && row->kind == MDU_KIND_WORD ? &row->wordAccess : nullptr;
}

// Gathers access functions and limits for one numeric setting. Exactly one of byteAccess and
// wordAccess is set, as isByte tells. When it returns false, the output is left as it was.
bool mdu_getMduSettingData(uint16_t id, T_MDU_SETTING* out) {
    // One static copy serves all calls, so out->limits is valid only until the next call that
    // loads limits. Reading or writing a setting by id goes through here too and can replace it.
    static T_MDM_LIMIT_DATA limits;
    const T_MDU_ACCESS_ROW* row = mdu_findAccess(id);
    if (out == nullptr || row == nullptr || row->kind == MDU_KIND_TEXT) return false;
    out->isByte = row->kind == MDU_KIND_BYTE;
    out->byteAccess = out->isByte ? &row->byteAccess : nullptr;
    out->wordAccess = out->isByte ? nullptr : &row->wordAccess;
    T_MDM_LIMITS limitId = mdu_getSettingLimitId(id);
    if (limitId == MDM_NO_LIMITS) {
        // Null tells the caller that there is no range to check, as mdu_writeSettingById relies
        // on.
        out->limits = nullptr;
    } else {
        mdm_getMdmLimits(limitId, &limits);
        out->limits = &limits;
    }
    return true;
}

// Byte settings are widened to 16 bits, so the caller need not know the size. On failure *value is
// not written. The getters apply their own rules, such as the lower bound of the backlight.
bool mdu_readSettingById(uint16_t id, uint16_t* value) {
    T_MDU_SETTING s;
    if (value == nullptr || !mdu_getMduSettingData(id, &s)) return false;
    *value = s.isByte ? s.byteAccess->get() : s.wordAccess->get();
    return true;
}

bool mdu_writeSettingById(uint16_t id, int32_t value) {
    T_MDU_SETTING s;
    if (!mdu_getMduSettingData(id, &s)) return false;
    // The check uses the full 32-bit value, before it is narrowed. With an upper limit of 100, for
    // example, 300 is refused here instead of being stored as its low byte, 44.
    if (s.limits != nullptr && !mdm_valueWithinLimits(s.limits, value)) return false;
    if (s.isByte) {
        s.byteAccess->set(static_cast<uint8_t>(value & 0xFF));
    } else {
        s.wordAccess->set(static_cast<uint16_t>(value & 0xFFFF));
    }
    return true;
}

// ---------------------------------------------------------------- texts

namespace {

// Gives the address and size of a text field together, with the size taken from the record itself,
// so callers follow when a field is resized. Ids that are not texts give null and width 0.
char* textField(uint16_t id, size_t* width) {
    switch (id) {
        case MDU_DEALER_NAME_ACCESS:
            *width = sizeof mdu.DealerName;
            return mdu.DealerName;
        case MDU_DEALER_TELEPHONE_ACCESS:
            *width = sizeof mdu.DealerTelephone;
            return mdu.DealerTelephone;
        case MDU_DEALER_EMAIL_ACCESS:
            *width = sizeof mdu.DealerEmail;
            return mdu.DealerEmail;
        case MDU_MACHINE_LOCATION_ACCESS:
            *width = sizeof mdu.MachineLocation;
            return mdu.MachineLocation;
        default:
            *width = 0;
            return nullptr;
    }
}

}  // namespace

// An id without a text gives an empty string, not null. All ids share one buffer, so copy a text
// before fetching the next.
const char* mdu_getString(uint16_t id) {
    static char text[MDU_STRING_SIZE];
    size_t width = 0;
    const char* field = textField(id, &width);
    // A field filled to its last byte has no terminator, so the length is bounded by the width and
    // the end is added to the copy. MDU_STRING_SIZE has to exceed the widest text field for that
    // last byte to fit.
    size_t n = field != nullptr ? fieldLength(field, width) : 0;
    if (n > 0) std::memcpy(text, field, n);
    text[n] = '\0';
    return text;
}

void mdu_setString(uint16_t id, const char* text) {
    size_t width = 0;
    char* field = textField(id, &width);
    if (field == nullptr) return;
    // Starts as all zeros so that the whole field is overwritten: storing "Bob" over "Robert"
    // leaves no "ert" behind. No text field may be wider than these 32 bytes, as the last copy
    // reads the full field width from here.
    char padded[32] = {};
    // Null is treated as an empty text and clears the field. At most 31 characters are taken, so
    // the buffer keeps a zero at its end.
    size_t n = text != nullptr ? fieldLength(text, 31) : 0;
    if (n > 0) std::memcpy(padded, text, n);
    // Copies exactly the field width. A text that is as long as the field or longer is cut there
    // and stored without a terminator, which mdu_getString allows for.
    std::memcpy(field, padded, width);
    changed();
}
