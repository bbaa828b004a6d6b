/*
 * Describes the configuration files of a dispensing machine as byte-exact structs, so a loaded
 * file can be addressed through members or through plain offsets. Each file image begins with the
 * same header; behind it come settings, variants, machine data, limit triples or recipes. Generic
 * code goes from a field table entry to offset, width and kind, reads the bytes with the rec_
 * helpers, then uses the entry's limit id to find the min/max/step triple in the limits file.
 * Struct, size constant, field table and limit ids therefore describe the same bytes and have to
 * change together.
 */
#pragma once
// Byte layouts of the model, variant, machine, limit and recipe files.
//
// Every record is the packed little-endian byte image of its file: all
// members are bytes or byte arrays, so the records have no padding and an
// alignment of 1. Multi-byte numbers are read and written with rec_get16 /
// rec_set16 / rec_get32 / rec_set32 (memcpy-free byte assembly, odd offsets
// are fine). Beside each record stands a constant field table (name, offset,
// width, kind, limit id) that the tools and the accessor tables build on.
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- helpers

inline uint16_t rec_get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Stores the low byte first on any host, so 0x0123 becomes the bytes 23 01. No length is passed,
// so p must point at two writable bytes; on a one-byte member the second store would overwrite the
// next field.
inline void rec_set16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
// Each byte is widened to uint32_t before it is shifted. Without the casts p[3] would be promoted
// to a signed int, and a value such as 0x80 shifted by 24 would land in the sign bit. The bytes 78
// 56 34 12 give 0x12345678.
inline uint32_t rec_get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Inverse of rec_get32: the casts keep only the low eight bits of each shifted value, so nothing
// has to be masked first. It always writes four bytes, so the target must be a four-byte member.
inline void rec_set32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// ---------------------------------------------------------------- limit ids

// The number by which a min/max/step triple of the limits record is asked for.
enum T_MDM_LIMITS : uint8_t {
    // Being zero, this is also what limitId gets when a table initializer leaves it out, so an
    // entry has limits only if an id is written down for it.
    MDM_NO_LIMITS = 0,
    // From here to 53 the ids run in the order of the triples in modelMdm_s: id 3 goes with the
    // third triple, Price at offset 42.
    MDM_CUPVOLUME_LIMITS = 1,
    MDM_STRENGTH_LIMITS = 2,
    MDM_PRICE_LIMITS = 3,
    MDM_MULTICUP_LIMITS = 4,
    MDM_KEYSWITCH_LIMITS = 5,
    MDM_LEAKOUTTIME_LIMITS = 6,
    MDM_WATERWT_LIMITS = 7,
    MDM_WATER_LIMITS = 8,
    MDM_RINSEWT_LIMITS = 9,
    MDM_RINSE_LIMITS = 10,
    MDM_INGREDIENTWT_LIMITS = 11,
    MDM_INGREDIENT_LIMITS = 12,
    MDM_MIXERWT_LIMITS = 13,
    MDM_MIXER_LIMITS = 14,
    MDM_STRENGTHRANGE_LIMITS = 15,
    MDM_BOILTEMPERATURE_LIMITS = 16,
    MDM_TEMPERATUREHYST_LIMITS = 17,
    MDM_DISPENSEBLOCK_LIMITS = 18,
    MDM_DISPENSERELEASE_LIMITS = 19,
    MDM_TEMPERATURESTBY_LIMITS = 20,
    MDM_POSTHEATINGTIME_LIMITS = 21,
    MDM_EXTRAFANTIME_LIMITS = 22,
    MDM_IDLEFANSPEED_LIMITS = 23,
    MDM_BUSYFANSPEED_LIMITS = 24,
    MDM_COINCHANNEL_LIMITS = 25,
    MDM_ACCEPTATIONLIMIT_LIMITS = 26,
    MDM_POINTPOSITION_LIMITS = 27,
    MDM_RINSECUPS_LIMITS = 28,
    MDM_RINSEDAYS_LIMITS = 29,
    MDM_ECOCOOLDOWNTIME_LIMITS = 30,
    MDM_ECOBOILTEMPERATURE_LIMITS = 31,
    MDM_INGRMOTORSTEPS_LIMITS = 32,
    MDM_RANGECONFIGURATION_LIMITS = 33,
    MDM_EXTERNALRELEASETIME_LIMITS = 34,
    MDM_PRICEPOLICY_LIMITS = 35,
    MDM_MIXERSPEED_LIMITS = 36,
    MDM_MIXERSPEEDRATIO_LIMITS = 37,
    MDM_CLEANSCREENTIME_LIMITS = 38,
    MDM_SCREENSAVERTIMER_LIMITS = 39,
    MDM_SLIDESHOWIDLETIME_LIMITS = 40,
    MDM_ALLERGYINFO_LIMITS = 41,
    MDM_BACKLIGHTPWM_LIMITS = 42,
    MDM_SYSTEMVOLUME_LIMITS = 43,
    MDM_POSCUPLOGO_LIMITS = 44,
    MDM_FREEDISPENSECUP_LIMITS = 45,
    MDM_FREEDISPENSETIME_LIMITS = 46,
    MDM_SLIDESTRANSITTIME_LIMITS = 47,
    MDM_MDBTIMEOUTCASHLESS_LIMITS = 48,
    MDM_FACTORTIMETOGRAMS_LIMITS = 49,
    MDM_CANISTERWEIGHT_LIMITS = 50,
    MDM_LEDECO_LIMITS = 51,
    MDM_SERVICELITERS_LIMITS = 52,
    MDM_SERVICEMONTHS_LIMITS = 53,
    // This id has no triple in modelMdm_s, which breaks the match of id and position: id 55
    // belongs to the 54th and last triple. An index computed as id - 1 would give 54 for it, one
    // past the end of a 54-entry table, so ids have to be looked up with rec_findTriple.
    MDM_CUPSIZES_LIMITS = 54,
    MDM_RECIPE_READY_DELAY_LIMITS = 55,
};

// ---------------------------------------------------------------- header

constexpr int MODEL_NAME_SIZE = 32;      // ModelName field, zero-padded
constexpr int MODEL_NAME_LENGTH = 8;     // characters that name a model
// Sizes the name in rcdVariant_s, while modelVariantMvd_s spells out the same 32 as a literal.
// Both have to be changed if the width ever does.
constexpr int VARIANT_NAME_SIZE = 32;

// Sits at offset 0 of every file struct below. Growing it by one byte would move each member
// behind it and every table offset that counts from the start of the file.
struct genericHeader_s {
    uint8_t Version;                 // 0: layout version, 1 for model files
    uint8_t ModelRevision;           // 1
    char ModelName[MODEL_NAME_SIZE]; // 2
    uint8_t NoOfVariants;            // 34
};
// Assertions on the size catch an added, removed or resized member, but not two members of equal
// width that trade places. Such a swap still builds and changes the meaning of files already
// written.
static_assert(sizeof(genericHeader_s) == 35);
constexpr uint16_t HEADER_SIZE = sizeof(genericHeader_s);

// Minutes of the day (0..1439) at which a period starts and ends.
struct T_PERIOD {
    // The last minute of the day, 1439, does not fit in one byte, hence two bytes, low byte first.
    // 07:30 is minute 450, or 0x01C2, stored as C2 01.
    uint8_t SwitchOn[2];
    uint8_t SwitchOff[2];
};
static_assert(sizeof(T_PERIOD) == 4);

// ---------------------------------------------------------------- settings

// MODEL.mdd and "user.mdu": header and the settings record (603 bytes).
struct modelMdd_s {
    genericHeader_s header;  // 0
    // The periods are ordered by period number first and weekday second. With Monday as day 0 and
    // the first period as 0, an entry lies at 35 + (period * 7 + day) * 4; Tuesday2 is 35 + (7 +
    // 1) * 4 = 67.
    T_PERIOD PowerPeriodMonday1;  // 35
    T_PERIOD PowerPeriodTuesday1;  // 39
    T_PERIOD PowerPeriodWednesday1;  // 43
    T_PERIOD PowerPeriodThursday1;  // 47
    T_PERIOD PowerPeriodFriday1;  // 51
    T_PERIOD PowerPeriodSaturday1;  // 55
    T_PERIOD PowerPeriodSunday1;  // 59
    T_PERIOD PowerPeriodMonday2;  // 63
    T_PERIOD PowerPeriodTuesday2;  // 67
    T_PERIOD PowerPeriodWednesday2;  // 71
    T_PERIOD PowerPeriodThursday2;  // 75
    T_PERIOD PowerPeriodFriday2;  // 79
    T_PERIOD PowerPeriodSaturday2;  // 83
    T_PERIOD PowerPeriodSunday2;  // 87
    T_PERIOD PowerPeriodMonday3;  // 91
    T_PERIOD PowerPeriodTuesday3;  // 95
    T_PERIOD PowerPeriodWednesday3;  // 99
    T_PERIOD PowerPeriodThursday3;  // 103
    T_PERIOD PowerPeriodFriday3;  // 107
    T_PERIOD PowerPeriodSaturday3;  // 111
    T_PERIOD PowerPeriodSunday3;  // 115
    // Same order as the power periods, with 119 as the base: Wednesday2 is 119 + (7 + 2) * 4 =
    // 155.
    T_PERIOD PricePeriodMonday1;  // 119
    T_PERIOD PricePeriodTuesday1;  // 123
    T_PERIOD PricePeriodWednesday1;  // 127
    T_PERIOD PricePeriodThursday1;  // 131
    T_PERIOD PricePeriodFriday1;  // 135
    T_PERIOD PricePeriodSaturday1;  // 139
    T_PERIOD PricePeriodSunday1;  // 143
    T_PERIOD PricePeriodMonday2;  // 147
    T_PERIOD PricePeriodTuesday2;  // 151
    T_PERIOD PricePeriodWednesday2;  // 155
    T_PERIOD PricePeriodThursday2;  // 159
    T_PERIOD PricePeriodFriday2;  // 163
    T_PERIOD PricePeriodSaturday2;  // 167
    T_PERIOD PricePeriodSunday2;  // 171
    T_PERIOD PricePeriodMonday3;  // 175
    T_PERIOD PricePeriodTuesday3;  // 179
    T_PERIOD PricePeriodWednesday3;  // 183
    T_PERIOD PricePeriodThursday3;  // 187
    T_PERIOD PricePeriodFriday3;  // 191
    T_PERIOD PricePeriodSaturday3;  // 195
    T_PERIOD PricePeriodSunday3;  // 199
    // The policies are ordered the other way round from the periods they belong to: weekday first,
    // then period number, at 203 + day * 3 + period. Wednesday2 is 203 + 2 * 3 + 1 = 210, while
    // its period is entry 9 of the price periods. One shared index for both groups would pair
    // policies with the wrong periods.
    uint8_t PricePolicyMonday1;  // 203
    uint8_t PricePolicyMonday2;  // 204
    uint8_t PricePolicyMonday3;  // 205
    uint8_t PricePolicyTuesday1;  // 206
    uint8_t PricePolicyTuesday2;  // 207
    uint8_t PricePolicyTuesday3;  // 208
    uint8_t PricePolicyWednesday1;  // 209
    uint8_t PricePolicyWednesday2;  // 210
    uint8_t PricePolicyWednesday3;  // 211
    uint8_t PricePolicyThursday1;  // 212
    uint8_t PricePolicyThursday2;  // 213
    uint8_t PricePolicyThursday3;  // 214
    uint8_t PricePolicyFriday1;  // 215
    uint8_t PricePolicyFriday2;  // 216
    uint8_t PricePolicyFriday3;  // 217
    uint8_t PricePolicySaturday1;  // 218
    uint8_t PricePolicySaturday2;  // 219
    uint8_t PricePolicySaturday3;  // 220
    uint8_t PricePolicySunday1;  // 221
    uint8_t PricePolicySunday2;  // 222
    uint8_t PricePolicySunday3;  // 223
    uint8_t Language1;  // 224
    uint8_t ShowFlagButton;  // 225
    uint8_t TemperatureBoiler;  // 226
    uint8_t TemperatureHyst;  // 227
    uint8_t TemperatureBlock;  // 228
    uint8_t TemperatureRelease;  // 229
    uint8_t TemperatureStandby;  // 230
    uint8_t PostHeatingTime;  // 231
    uint8_t EcoBoilerTemperature;  // 232
    uint8_t PaymentSystem;  // 233
    // Six adjacent two-byte values, channel n at 234 + (n - 1) * 2, so channel 4 is at 240. The
    // CoinChannel triple of the limits record has a 16-bit maximum to match.
    uint8_t CoinChannel1[2];  // 234
    uint8_t CoinChannel2[2];  // 236
    uint8_t CoinChannel3[2];  // 238
    uint8_t CoinChannel4[2];  // 240
    uint8_t CoinChannel5[2];  // 242
    uint8_t CoinChannel6[2];  // 244
    uint8_t SingleVend;  // 246
    uint8_t AcceptationLimit[2];  // 247
    uint8_t PointPosition;  // 249
    uint8_t ShowCredit;  // 250
    uint8_t FreeDispense;  // 251
    uint8_t PostSelect;  // 252
    uint8_t CommittedVend;  // 253
    uint8_t CashAndCard;  // 254
    uint8_t ExternalRelease;  // 255
    uint8_t ExternalReleaseTime;  // 256
    uint8_t FunctionFreeDispense;  // 257
    uint8_t FunctionFreeDispenseCup;  // 258
    uint8_t FunctionFreeDispenseTime;  // 259
    uint8_t CurrencySymbolShow;  // 260
    uint8_t CurrencySymbolSelect;  // 261
    uint8_t CurrencySymbolPosition;  // 262
    uint8_t ExternalBlocking;  // 263
    uint8_t RecipeReleaseWithPin;  // 264
    uint8_t PaymentVisualization;  // 265
    uint8_t RecipeOverviewInstruction;  // 266
    uint8_t PaymentTimeoutMdbCashless;  // 267
    uint8_t RinseObligated;  // 268
    uint8_t CleanObligated;  // 269
    // Cups take two bytes and days one, just as the RinseCups triple has a 16-bit maximum and
    // RinseDays an 8-bit one. Widening a setting means widening its triple as well.
    uint8_t RinseMixerCups[2];  // 270
    uint8_t RinseMixerDays;  // 272
    uint8_t CleanMixerCups[2];  // 273
    uint8_t CleanMixerDays;  // 275
    uint8_t ShowClock;  // 276
    uint8_t ExtraFanTime[2];  // 277
    uint8_t IdleFanSpeed;  // 279
    uint8_t BusyFanSpeed;  // 280
    uint8_t EnableQuickResetCounters;  // 281
    uint8_t EnableQuickRecipe;  // 282
    uint8_t EnableFreeDispense;  // 283
    uint8_t IoCupSensors;  // 284
    uint8_t IoMachineRefill;  // 285
    uint8_t DripTrayDetectEnable;  // 286
    uint8_t DemoMode;  // 287
    uint8_t StopButton;  // 288
    uint8_t DirectChoice;  // 289
    uint8_t DayLightSavingTimeOn;  // 290
    uint8_t DayLightSavingTimeZones;  // 291
    uint8_t DayLightSavingTimeOffset;  // 292
    uint8_t TelemetryProtocol;  // 293
    uint8_t ShowFavorites;  // 294
    uint8_t ShowRecipeRepeat;  // 295
    uint8_t CupSensorLeft;  // 296
    uint8_t CupSensorMiddle;  // 297
    uint8_t CupSensorRight;  // 298
    uint8_t BacklightPwm;  // 299
    // A name that fills all 32 bytes has no terminating zero, and a plain C string read would run
    // on into DealerTelephone. Readers have to stop after 32 characters.
    char DealerName[32];  // 300
    char DealerTelephone[32];  // 332
    char DealerEmail[32];  // 364
    uint8_t ExternalWaterTank;  // 396
    uint8_t ExternalReservoirOrBottle;  // 397
    uint8_t ShowNutritionialInfo;  // 398
    uint8_t LinkMilkSugarActive;  // 399
    uint8_t LinkCupSelectActive;  // 400
    char BlendName1[32];  // 401
    char BlendName2[32];  // 433
    uint8_t LinkBlendSelectActive;  // 465
    uint8_t BlendImage1;  // 466
    uint8_t BlendImage2;  // 467
    uint8_t EcoMode;  // 468
    uint8_t EcoCooldownTime;  // 469
    uint8_t EcoBacklightOn;  // 470
    uint8_t StandbyBacklightOn;  // 471
    uint8_t ScreensaverType;  // 472
    uint8_t ScreensaverActivationTime;  // 473
    uint8_t RecipesRequirePincode;  // 474
    uint8_t ShowLargeRecipeIcons;  // 475
    uint8_t SlideshowIdleTime;  // 476
    uint8_t ScreensaverSlideShowEffect;  // 477
    uint8_t SlideshowTransitionTime;  // 478
    uint8_t BrewScreenType;  // 479
    uint8_t BrewScreenProgressionVisible;  // 480
    uint8_t LinkVeganActive;  // 481
    uint8_t BrewScreenSlideshowInterval;  // 482
    uint8_t BrewScreenSlideshowEffect;  // 483
    uint8_t BrewScreenSlideTransitTime;  // 484
    uint8_t ShowCupLogo;  // 485
    uint8_t LogToSD;  // 486
    uint8_t ShowBrandName;  // 487
    uint8_t ScreensaverShowTouchText;  // 488
    uint8_t ScreensaverShowTouchIcon;  // 489
    uint8_t SystemVolume;  // 490
    uint8_t ShowAllergyInfo;  // 491
    uint8_t MenuKeyAccess;  // 492
    uint8_t FinishedExtraText;  // 493
    uint8_t BrewScreenStopButtonVisible;  // 494
    uint8_t CanisterEmptyDetection;  // 495
    uint8_t CustomTheme;  // 496
    uint8_t ServiceLiters[2];  // 497
    uint8_t ServiceMonths;  // 499
    // The five digits fill the array, so the four codes from 500 to 519 form one unbroken run of
    // digits. Compare and copy exactly five bytes; string functions would carry on into the next
    // code.
    char PinCodeOperatorMenu[5];  // 500
    char PinCodeServiceMenu[5];  // 505
    char PinCodeFreeVend[5];  // 510
    char PinCodeRecipe[5];  // 515
    uint8_t blinkLedDuringBrew;  // 520
    uint8_t dispenseLedPwmEco;  // 521
    uint8_t blinkLedBeforeBrew;  // 522
    char brandName[32];  // 523
    uint8_t recipeReadyDelay;  // 555
    uint8_t dispenseIndicationOnScreen;  // 556
    char PinCodeServicePLus[5];  // 557
    uint8_t PLUfunctionEnabled;  // 562
    uint8_t teaModuleConnected;  // 563
    uint8_t clockScreenSaverOptions[2];  // 564
    uint8_t externalPumpAttached;  // 566
    uint8_t temporaryLanguages[4];  // 567
    uint8_t temporaryLanguageTime1;  // 571
    uint8_t temporaryLanguageTime2;  // 572
    // Two bytes shorter than the other texts of this record and also its last member: copying a
    // 32-byte text here would write past the end at 603.
    char MachineLocation[30];  // 573
};
// An alias and not a second struct, so MODEL.mdd and "user.mdu" share one layout and any change to
// it affects both files.
typedef modelMdd_s T_MDU;
constexpr uint16_t MDD_SIZE = 603;
static_assert(sizeof(modelMdd_s) == MDD_SIZE);

// ---------------------------------------------------------------- variants

// One variant (ingredient configuration) of a model, 61 bytes.
struct modelVariantMvd_s {
    char VariantName[32];  // 0
    uint8_t Revision;  // 32
    uint8_t FactorTimeToGramsIngredient1;  // 33
    uint8_t FactorTimeToGramsIngredient2;  // 34
    uint8_t FactorTimeToGramsIngredient3;  // 35
    uint8_t FactorTimeToGramsIngredient4;  // 36
    uint8_t FactorTimeToGramsIngredient5;  // 37
    uint8_t FactorTimeToGramsIngredient6;  // 38
    // Canister n has its weight at 39 + (n - 1) * 2 but its content at 51 + (n - 1), because only
    // the weight takes two bytes. Canister 4 is found at 45 and 54.
    uint8_t Canister1Weight[2];  // 39
    uint8_t Canister2Weight[2];  // 41
    uint8_t Canister3Weight[2];  // 43
    uint8_t Canister4Weight[2];  // 45
    uint8_t Canister5Weight[2];  // 47
    uint8_t Canister6Weight[2];  // 49
    uint8_t ContentCanister1;  // 51
    uint8_t ContentCanister2;  // 52
    uint8_t ContentCanister3;  // 53
    uint8_t ContentCanister4;  // 54
    uint8_t ContentCanister5;  // 55
    uint8_t ContentCanister6;  // 56
    uint8_t CanisterRangeConfiguration[4];  // 57
};
constexpr uint16_t MVD_VARIANT_SIZE = 61;
// This size is also the step from one variant to the next in MODEL.mvd: they start at 35, 96, 157
// and so on, and a file with three variants has 35 + 3 * 61 = 218 bytes.
static_assert(sizeof(modelVariantMvd_s) == MVD_VARIANT_SIZE);

// "user.mvu": header and one variant (96 bytes). MODEL.mvd holds
// NoOfVariants variants behind the header.
struct modelMvd_s {
    genericHeader_s header;
    modelVariantMvd_s variant;
};
typedef modelMvd_s T_MVU;
constexpr uint16_t MVU_SIZE = 96;
static_assert(sizeof(modelMvd_s) == MVU_SIZE);
// Offsets in mvd_fields count from the variant, so this 35 has to be added to reach a byte of the
// file: Canister1Weight at 39 is byte 74 of "user.mvu".
static_assert(offsetof(modelMvd_s, variant) == 35);

// ---------------------------------------------------------------- machine

// MODEL.mda: header and the machine record (149 bytes).
struct modelMda_s {
    genericHeader_s header;  // 0
    char ModelDescription[32];  // 35
    uint8_t Valve1FlowRate;  // 67
    uint8_t Valve2FlowRate;  // 68
    uint8_t Valve3FlowRate;  // 69
    uint8_t Valve4FlowRate;  // 70
    uint8_t Valve5FlowRate;  // 71
    uint8_t Valve6FlowRate;  // 72
    uint8_t KW3FlowRate;  // 73
    // No room for a terminator: the byte behind the fifth digit is already
    // DelaySwitchOffColdWater, a number.
    char PinCodeHiddenMenu[5];  // 74
    uint8_t DelaySwitchOffColdWater;  // 79
    uint8_t DelaySwitchOnColdWater;  // 80
    uint8_t NormalMaxOnTimeColdWater;  // 81
    uint8_t FirstMaxOnTimeColdWater;  // 82
    uint8_t BrewerContinuousCurrent[2];  // 83
    uint8_t ValveContinuousCurrent[2];  // 85
    uint8_t IngrContinuousCurrent[2];  // 87
    uint8_t MixerContinuousCurrent[2];  // 89
    uint8_t FanContinuousCurrent[2];  // 91
    uint8_t MixerStartSpeed;  // 93
    uint8_t MixerStartTime;  // 94
    uint8_t CanisterFillSteps;  // 95
    uint8_t CanisterAlmostEmptyLevel;  // 96
    uint8_t CanisterEmptyLevel;  // 97
    uint8_t CalibrationTimeIngredients;  // 98
    uint8_t BoilerCleanTemperature;  // 99
    uint8_t CleaningManualTime;  // 100
    uint8_t MixerWaterVolume;  // 101
    uint8_t HotWaterVolumeMixerRinse;  // 102
    uint8_t NumberOfRinses;  // 103
    uint8_t DisableTemperatureBlocked;  // 104
    uint8_t CoinChangeMin;  // 105
    uint8_t BoilerTimeout;  // 106
    uint8_t MaxHeaterOnTime;  // 107
    uint8_t MaxColdWaterTapOnTime;  // 108
    uint8_t TemperatureCorrection;  // 109
    uint8_t TemperatureErrorMax;  // 110
    uint8_t TemperatureErrorMin;  // 111
    uint8_t ClearCumulativeOnTimeHeater;  // 112
    uint8_t MaxCurrentErrors;  // 113
    uint8_t ShotTimeOut;  // 114
    uint8_t ClearCumulativeOnTimeTap;  // 115
    uint8_t TextVisibleTimeout[2];  // 116
    uint8_t PinCodeValidTime;  // 118
    uint8_t BoilerOnAtKw1;  // 119
    uint8_t DuoTextPeriod;  // 120
    uint8_t EcoDeltaTemperature;  // 121
    uint8_t BoilerE6ErrorDelay;  // 122
    uint8_t StopBrewingRinseVolume;  // 123
    uint8_t CleanTouchScreenTime;  // 124
    uint8_t FineTuneTimeOut;  // 125
    uint8_t DispenseLedIdle;  // 126
    uint8_t DispenseLedBlinkTime;  // 127
    uint8_t DispenseLedPwmStandby;  // 128
    uint8_t DispenseLedFadeInTime;  // 129
    uint8_t DispenseLedFadeOutTime;  // 130
    uint8_t EcoBacklightPwm;  // 131
    uint8_t StandbyBacklightPwm;  // 132
    // All members from here to the end are two bytes wide and start at odd offsets. Casting their
    // address to a uint16_t pointer would be a misaligned access; rec_get16 and rec_set16 go byte
    // by byte.
    uint8_t MixerMotorNominalCurrent[2];  // 133
    uint8_t MixerMotorMaximalCurrent[2];  // 135
    uint8_t IngrMotorNominalCurrent[2];  // 137
    uint8_t IngrMotorMaximalCurrent[2];  // 139
    uint8_t ValveNominalCurrent[2];  // 141
    uint8_t ValveMaximalCurrent[2];  // 143
    uint8_t KW1extraCurrent[2];  // 145
    uint8_t HeaterRelaisCurrent[2];  // 147
};
typedef modelMda_s T_MDA;
constexpr uint16_t MDA_SIZE = 149;
static_assert(sizeof(modelMda_s) == MDA_SIZE);

// ---------------------------------------------------------------- limits

// A min/max/step triple with an 8-bit maximum.
struct T_MDM_TRIPLE8 {
    uint8_t min;
    uint8_t max;
    uint8_t step;
};
// A min/max/step triple with a 16-bit maximum.
struct T_MDM_TRIPLE16 {
    // Only the maximum is widened; the minimum and the step still end at 255. The step therefore
    // moves: it lies at offset + 1 + width of the maximum, which is 38 for CupVolume at 35 but 41
    // for Strength at 39.
    uint8_t min;
    uint8_t max[2];
    uint8_t step;
};
// The maximum has to stay a byte array. A uint16_t member would bring an alignment of 2 and
// padding, make the triple six bytes long and shift everything after it.
static_assert(sizeof(T_MDM_TRIPLE8) == 3 && sizeof(T_MDM_TRIPLE16) == 4);

// MODEL.mdm: header and 54 triples (207 bytes).
struct modelMdm_s {
    genericHeader_s header;  // 0
    // Triples of three and four bytes are mixed, so a position cannot be computed from an index;
    // Price starts at 35 + 4 + 3 = 42. The table mdm_triples carries the offset of each one for
    // this reason.
    T_MDM_TRIPLE16 CupVolume;  // 35
    T_MDM_TRIPLE8 Strength;  // 39
    T_MDM_TRIPLE16 Price;  // 42
    T_MDM_TRIPLE8 MultiCup;  // 46
    T_MDM_TRIPLE8 KeySwitch;  // 49
    T_MDM_TRIPLE8 LeakOutTime;  // 52
    T_MDM_TRIPLE16 WaterWT;  // 55
    T_MDM_TRIPLE8 Water;  // 59
    T_MDM_TRIPLE8 RinseWT;  // 62
    T_MDM_TRIPLE8 Rinse;  // 65
    T_MDM_TRIPLE8 IngredientWT;  // 68
    T_MDM_TRIPLE8 Ingredient;  // 71
    T_MDM_TRIPLE8 MixerWT;  // 74
    T_MDM_TRIPLE8 Mixer;  // 77
    T_MDM_TRIPLE8 StrengthRange;  // 80
    T_MDM_TRIPLE8 TemperatureBoiler;  // 83
    T_MDM_TRIPLE8 TemperatureHyst;  // 86
    T_MDM_TRIPLE8 DispenseBlock;  // 89
    T_MDM_TRIPLE8 DispenseRelease;  // 92
    T_MDM_TRIPLE8 TemperatureStandby;  // 95
    T_MDM_TRIPLE8 PostHeatingTime;  // 98
    T_MDM_TRIPLE16 ExtraFanTime;  // 101
    T_MDM_TRIPLE8 IdleFanSpeed;  // 105
    T_MDM_TRIPLE8 BusyFanSpeed;  // 108
    T_MDM_TRIPLE16 CoinChannel;  // 111
    T_MDM_TRIPLE16 AcceptationLimit;  // 115
    T_MDM_TRIPLE8 PointPosition;  // 119
    T_MDM_TRIPLE16 RinseCups;  // 122
    T_MDM_TRIPLE8 RinseDays;  // 126
    T_MDM_TRIPLE8 EcoCooldownTime;  // 129
    T_MDM_TRIPLE8 EcoBoilerTemp;  // 132
    T_MDM_TRIPLE8 IngrMotorSteps;  // 135
    T_MDM_TRIPLE16 RangeConfig;  // 138
    T_MDM_TRIPLE8 ExternReleaseTime;  // 142
    T_MDM_TRIPLE8 PricePolicy;  // 145
    T_MDM_TRIPLE8 MixerSpeed;  // 148
    T_MDM_TRIPLE8 MixerSpeedRatio;  // 151
    T_MDM_TRIPLE8 CleanScreenTime;  // 154
    T_MDM_TRIPLE8 ScreenSaverTimer;  // 157
    T_MDM_TRIPLE8 SlideShowIdleTime;  // 160
    T_MDM_TRIPLE8 AllergyInfo;  // 163
    T_MDM_TRIPLE8 Backlight;  // 166
    T_MDM_TRIPLE8 SystemVolume;  // 169
    T_MDM_TRIPLE8 PosCupLogo;  // 172
    T_MDM_TRIPLE8 FreeDispenseCup;  // 175
    T_MDM_TRIPLE8 FreeDispenseTime;  // 178
    T_MDM_TRIPLE8 SlidesTransitTime;  // 181
    T_MDM_TRIPLE8 MDBTimeoutCashless;  // 184
    T_MDM_TRIPLE8 FactorTimeToGrams;  // 187
    T_MDM_TRIPLE16 CanisterWeight;  // 190
    T_MDM_TRIPLE8 LedEco;  // 194
    T_MDM_TRIPLE16 ServiceLiters;  // 197
    T_MDM_TRIPLE8 ServiceMonths;  // 201
    T_MDM_TRIPLE8 RecipeReadyDelay;  // 204
};
typedef modelMdm_s T_MDM;
constexpr uint16_t MDM_SIZE = 207;
// The total is the header, ten triples with a 16-bit maximum and 44 with an 8-bit one: 35 + 10 * 4
// + 44 * 3 = 207.
static_assert(sizeof(modelMdm_s) == MDM_SIZE);

// ---------------------------------------------------------------- recipes

// One mixing unit of a recipe, 16 bytes.
struct unit_s {
    // The only two-byte member of a unit. The waits outside the units, such as DV4wait in
    // recipe_s, are single bytes, so code that reads all waits with rec_get16 would take in the
    // following field there.
    uint8_t DVwait[2];  // 0
    uint8_t DV;  // 2
    uint8_t RinseWait;  // 3
    uint8_t Rinse;  // 4
    uint8_t IngredientAwait;  // 5
    uint8_t IngredientA;  // 6
    uint8_t stepsA;  // 7
    uint8_t IngredientBwait;  // 8
    uint8_t IngredientB;  // 9
    uint8_t stepsB;  // 10
    uint8_t MixerWait;  // 11
    uint8_t Mixer;  // 12
    uint8_t MixerSpeed1;  // 13
    uint8_t MixerSpeedRatio;  // 14
    uint8_t MixerSpeed2;  // 15
};
typedef unit_s unit_t;
constexpr uint16_t UNIT_SIZE = 16;
static_assert(sizeof(unit_s) == UNIT_SIZE);

// One recipe, 154 bytes.
struct recipe_s {
    uint8_t NameIndex;  // 0
    // Starts at an odd offset, so it has to be read with rec_get16 and not through a uint16_t
    // pointer.
    uint8_t Id[2];  // 1
    uint8_t ScreenPosition;  // 3
    uint8_t Icon;  // 4
    uint8_t Active;  // 5
    // Prices are grouped by level, then by cup size, two bytes each: 6 + level * 6 + size * 2 with
    // low as 0 and small as 0. PriceHighNormal is 6 + 6 + 2 = 14.
    uint8_t PriceLowSmall[2];  // 6
    uint8_t PriceLowNormal[2];  // 8
    uint8_t PriceLowLarge[2];  // 10
    uint8_t PriceHighSmall[2];  // 12
    uint8_t PriceHighNormal[2];  // 14
    uint8_t PriceHighLarge[2];  // 16
    uint8_t CupVolumeSmall[2];  // 18
    uint8_t CupVolumeNormal[2];  // 20
    uint8_t CupVolumeLarge[2];  // 22
    uint8_t Multicup;  // 24
    uint8_t RecipeKeyFunction;  // 25
    uint8_t PushAndHold;  // 26
    uint8_t LeakOutTime;  // 27
    uint8_t AllergensInfo;  // 28
    // Signed, so the stored byte 0xF6 means -10. Read as an unsigned byte it would become 246.
    int8_t HorizontalPosition;  // 29
    int8_t VerticalPosition;  // 30
    uint8_t Function;  // 31
    uint8_t CustomizationFlags;  // 32
    char CustomName[32];  // 33
    uint8_t CustomIconNumber;  // 65
    uint8_t AdditiveMilk;  // 66
    uint8_t AdditiveSugar;  // 67
    uint8_t StandardDecaf;  // 68
    uint8_t CupSizes;  // 69
    // The three units follow each other without a gap and end at 118. RECIPE_UNIT_OFFSET repeats
    // their positions as plain numbers, so a change to the members above has to be carried over
    // there by hand.
    unit_s unit1;  // 70
    unit_s unit2;  // 86
    unit_s unit3;  // 102
    uint8_t DV4wait;  // 118
    uint8_t DV4;  // 119
    uint8_t DV5wait;  // 120
    uint8_t DV5;  // 121
    uint8_t DV6wait;  // 122
    uint8_t DV6;  // 123
    uint8_t KW3wait;  // 124
    uint8_t KW3;  // 125
    uint8_t RangeIngredient1;  // 126
    uint8_t RangeIngredient2;  // 127
    uint8_t RangeIngredient3;  // 128
    uint8_t RangeIngredient4;  // 129
    uint8_t RangeIngredient5;  // 130
    uint8_t RangeIngredient6;  // 131
    // Signed, unlike the RangeIngredient bytes just before: a stored 0xFF is -1 here and 255
    // there. Ingredient n has its range at 126 + (n - 1) and its strength at 132 + (n - 1).
    int8_t Strength1;  // 132
    int8_t Strength2;  // 133
    int8_t Strength3;  // 134
    int8_t Strength4;  // 135
    int8_t Strength5;  // 136
    int8_t Strength6;  // 137
    uint8_t byPassEnabled;  // 138
    uint8_t RangeConfiguration;  // 139
    uint8_t CountRecipeTwice;  // 140
    uint8_t leftRecipeIcon;  // 141
    uint8_t rightRecipeIcon;  // 142
    int8_t veganIconHorizontal;  // 143
    int8_t veganIconVertical;  // 144
    uint8_t veganRecipeLink;  // 145
    uint8_t blendSizeMilk;  // 146
    uint8_t pluCodeSmall[2];  // 147
    uint8_t pluCodeNormal[2];  // 149
    uint8_t pluCodeLarge[2];  // 151
    uint8_t externalProduct;  // 153
};
typedef recipe_s recipe_t;
constexpr uint16_t RECIPE_SIZE = 154;
// A new member can't simply be appended: 154 is also the recipe length that a block head with a
// revision stands for, so existing files would be cut up at the wrong places.
static_assert(sizeof(recipe_s) == RECIPE_SIZE);
// Offsets of unit1..unit3 inside a recipe.
constexpr uint16_t RECIPE_UNIT_OFFSET[3] = {70, 86, 102};

// The variant block head in MODEL.rcd and "user.rcu", 34 bytes.
struct rcdVariant_s {
    char VariantName[VARIANT_NAME_SIZE];  // 0
    uint8_t VariantRevisionRecipeSize;    // 32: > 76 recipe size, else a revision (154-byte recipes)
    // With 154-byte recipes, three of them make a block of 34 + 3 * 154 = 496 bytes. The byte can
    // hold up to 255, more than T_RCU has room for, so check it against RCU_MAX_RECIPES before
    // filling or indexing that array.
    uint8_t NrRecipes;                    // 33
};
constexpr uint16_t RCD_VARIANT_SIZE = 34;
static_assert(sizeof(rcdVariant_s) == RCD_VARIANT_SIZE);
// VariantRevisionRecipeSize values up to this are revisions, not sizes.
constexpr uint8_t RCD_MAX_REVISION = 76;

constexpr int RCU_MAX_RECIPES = 70;
// "user.rcu" in RAM: header, one variant block head and room for 70 recipes.
struct rcdRcuModel_s {
    genericHeader_s header;          // 0
    rcdVariant_s variant;            // 35
    // Recipe i starts at 69 + i * 154, and only the first NrRecipes entries carry data. With three
    // recipes the used part ends at 69 + 462 = 531, far short of sizeof(T_RCU).
    recipe_s recipes[RCU_MAX_RECIPES];  // 69
};
typedef rcdRcuModel_s T_RCU;
constexpr uint16_t RCU_HEAD_SIZE = HEADER_SIZE + RCD_VARIANT_SIZE;  // 69
// 69 + 70 * 154 = 10849. The number is written out, so raising RCU_MAX_RECIPES stops the build
// until it is adapted here too.
static_assert(sizeof(rcdRcuModel_s) == 10849);
static_assert(offsetof(rcdRcuModel_s, recipes) == RCU_HEAD_SIZE);

// ---------------------------------------------------------------- field tables

enum T_FIELD_KIND : uint8_t {
    // The width picks the access: one byte directly, two with rec_get16, four with rec_get32.
    FIELD_UNSIGNED,  // little-endian unsigned number of width 1, 2 or 4
    FIELD_SIGNED,    // signed byte
    FIELD_TEXT,      // zero-padded text of width bytes (may lack a terminator)
    FIELD_PIN,       // 5 ASCII digits, no terminator
    // Four bytes wide like a large number, but two values. On at 450 and off at 1080 read with
    // rec_get32 would merge into 0x043801C2, so each half needs its own rec_get16.
    FIELD_PERIOD,    // T_PERIOD: SwitchOn, SwitchOff (u16 minutes each)
};

// A description in memory, not a file image: it holds a pointer and may be padded, so it must not
// be written out like the records.
struct T_RECORD_FIELD {
    const char* name;
    uint16_t offset;  // from the start of the record (files: from the start of the file)
    // One byte is enough because it measures a single field, at most 32 bytes here, whereas
    // offsets in the settings file go up to 573 and need 16 bits.
    uint8_t width;    // bytes
    T_FIELD_KIND kind;
    T_MDM_LIMITS limitId;  // MDM_NO_LIMITS when the field has none
};

// The common header (offsets from the start of every file).
extern const T_RECORD_FIELD header_fields[];
// The table is declared without a bound, so sizeof cannot give its length to code that includes
// this header. The count travels separately and is what rec_findField expects beside the table.
extern const uint16_t header_fieldsCount;
// modelMdd_s behind the header (offsets from the start of the file).
extern const T_RECORD_FIELD mdd_fields[];
extern const uint16_t mdd_fieldsCount;
// modelVariantMvd_s (offsets from the start of the variant record).
extern const T_RECORD_FIELD mvd_fields[];
extern const uint16_t mvd_fieldsCount;
// modelMda_s behind the header (offsets from the start of the file).
extern const T_RECORD_FIELD mda_fields[];
extern const uint16_t mda_fieldsCount;
// recipe_s without its units (offsets from the start of the recipe).
extern const T_RECORD_FIELD recipe_fields[];
extern const uint16_t recipe_fieldsCount;
// unit_s (offsets from the start of the unit).
extern const T_RECORD_FIELD unit_fields[];
// One table serves all three units, so the bases have to be added up. IngredientA of unit2 in
// recipe 3 (counted from 0) of "user.rcu" is at 69 + 3 * 154 + 86 + 6 = 623.
extern const uint16_t unit_fieldsCount;

// One triple of the limits record.
struct T_MDM_TRIPLE_INFO {
    // One entry stands for three fields: the base name Strength yields StrengthMin, StrengthMax
    // and StrengthStep.
    const char* name;      // base name: Min, Max and Step follow it in the field names
    uint16_t offset;       // of the min byte, from the start of the file
    // Tells how to read the maximum and where the step lies, at offset + 1 + maxWidth.
    uint8_t maxWidth;      // 1 or 2
    T_MDM_LIMITS limitId;  // MDM_NO_LIMITS for triples sent to the controller only
    // With a range of 5 to 60 and this flag set, 0 is valid while 3 is not, so zero has to be
    // tested apart from the minimum.
    bool canBeOff;         // 0 is allowed besides the range
};
constexpr int MDM_TRIPLE_COUNT = 54;
// Unlike the field tables this one has its bound in the declaration, so no separate count is
// needed. A new triple means changing the count, modelMdm_s and MDM_SIZE together.
extern const T_MDM_TRIPLE_INFO mdm_triples[MDM_TRIPLE_COUNT];

// The field of a table by name; nullptr when absent.
const T_RECORD_FIELD* rec_findField(const T_RECORD_FIELD* table, uint16_t count, const char* name);
// The triple of a limit id; nullptr for MDM_NO_LIMITS, MDM_CUPSIZES_LIMITS and unknown ids.
const T_MDM_TRIPLE_INFO* rec_findTriple(T_MDM_LIMITS id);
