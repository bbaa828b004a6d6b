// The machine record, the limits record, the hidden-menu PIN, the
// controller parameter table and the block walk.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/mdaMachine.h"
#include "config/mddParameters.h"
#include "config/mduSettings.h"
#include "config/modelFiles.h"
#include "config/provisioning.h"
#include "config_fixture.h"

using config_test::capturedLog;

namespace {

// The getters under test read the global records, so each test starts with zeroed records, no
// provisioning and an empty log. A test sets just the fields it needs, and an unset field reads as
// 0. Nothing is restored after a test.
class MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&mdu, 0, sizeof mdu);
        std::memset(&mvu, 0, sizeof mvu);
        std::memset(&mda, 0, sizeof mda);
        std::memset(&mdm, 0, sizeof mdm);
        prov_clear();
        capturedLog().clear();
    }
};

// ---------------------------------------------------------------- limits

struct TripleRow {
    // One expected limits triple. The offset comes from offsetof on the record type, so the check
    // does not lean on the offset table that the limits code keeps.
    T_MDM_LIMITS id;
    size_t offset;  // of the triple in the record, from the record's own layout
    // A wide triple stores its maximum in two bytes, low byte first, which moves the step from the
    // third byte to the fourth.
    bool wide;
    bool canBeOff;
};
// The field argument is a member of modelMdm_s, so a renamed or removed member stops the build
// instead of failing at run time. Both macros are undefined again after the table.
#define T8(id, member, off) {id, offsetof(modelMdm_s, member), false, off}
#define T16(id, member, off) {id, offsetof(modelMdm_s, member), true, off}
// MDM_CUPSIZES_LIMITS has no row here because its range does not come from the record; the test
// checks it separately. Six rows expect canBeOff, the standby temperature and the idle fan speed
// among them.
const TripleRow partTriples[] = {
    T16(MDM_CUPVOLUME_LIMITS, CupVolume, false), T8(MDM_STRENGTH_LIMITS, Strength, false),
    T16(MDM_PRICE_LIMITS, Price, false), T8(MDM_MULTICUP_LIMITS, MultiCup, false),
    T8(MDM_KEYSWITCH_LIMITS, KeySwitch, false), T8(MDM_LEAKOUTTIME_LIMITS, LeakOutTime, false),
    T16(MDM_WATERWT_LIMITS, WaterWT, false), T8(MDM_WATER_LIMITS, Water, false),
    T8(MDM_RINSEWT_LIMITS, RinseWT, false), T8(MDM_RINSE_LIMITS, Rinse, false),
    T8(MDM_INGREDIENTWT_LIMITS, IngredientWT, false), T8(MDM_INGREDIENT_LIMITS, Ingredient, false),
    T8(MDM_MIXERWT_LIMITS, MixerWT, false), T8(MDM_MIXER_LIMITS, Mixer, false),
    T8(MDM_STRENGTHRANGE_LIMITS, StrengthRange, false), T8(MDM_BOILTEMPERATURE_LIMITS, TemperatureBoiler, false),
    T8(MDM_TEMPERATUREHYST_LIMITS, TemperatureHyst, false), T8(MDM_DISPENSEBLOCK_LIMITS, DispenseBlock, false),
    T8(MDM_DISPENSERELEASE_LIMITS, DispenseRelease, false), T8(MDM_TEMPERATURESTBY_LIMITS, TemperatureStandby, true),
    T8(MDM_POSTHEATINGTIME_LIMITS, PostHeatingTime, false), T16(MDM_EXTRAFANTIME_LIMITS, ExtraFanTime, false),
    T8(MDM_IDLEFANSPEED_LIMITS, IdleFanSpeed, true), T8(MDM_BUSYFANSPEED_LIMITS, BusyFanSpeed, false),
    T16(MDM_COINCHANNEL_LIMITS, CoinChannel, false), T16(MDM_ACCEPTATIONLIMIT_LIMITS, AcceptationLimit, false),
    T8(MDM_POINTPOSITION_LIMITS, PointPosition, false), T16(MDM_RINSECUPS_LIMITS, RinseCups, false),
    T8(MDM_RINSEDAYS_LIMITS, RinseDays, false), T8(MDM_ECOCOOLDOWNTIME_LIMITS, EcoCooldownTime, false),
    T8(MDM_ECOBOILTEMPERATURE_LIMITS, EcoBoilerTemp, true), T8(MDM_INGRMOTORSTEPS_LIMITS, IngrMotorSteps, false),
    T16(MDM_RANGECONFIGURATION_LIMITS, RangeConfig, false), T8(MDM_EXTERNALRELEASETIME_LIMITS, ExternReleaseTime, false),
    T8(MDM_PRICEPOLICY_LIMITS, PricePolicy, false), T8(MDM_MIXERSPEED_LIMITS, MixerSpeed, false),
    T8(MDM_MIXERSPEEDRATIO_LIMITS, MixerSpeedRatio, false), T8(MDM_CLEANSCREENTIME_LIMITS, CleanScreenTime, false),
    T8(MDM_SCREENSAVERTIMER_LIMITS, ScreenSaverTimer, false), T8(MDM_SLIDESHOWIDLETIME_LIMITS, SlideShowIdleTime, false),
    T8(MDM_ALLERGYINFO_LIMITS, AllergyInfo, false), T8(MDM_BACKLIGHTPWM_LIMITS, Backlight, false),
    T8(MDM_SYSTEMVOLUME_LIMITS, SystemVolume, true), T8(MDM_POSCUPLOGO_LIMITS, PosCupLogo, false),
    T8(MDM_FREEDISPENSECUP_LIMITS, FreeDispenseCup, false), T8(MDM_FREEDISPENSETIME_LIMITS, FreeDispenseTime, false),
    T8(MDM_SLIDESTRANSITTIME_LIMITS, SlidesTransitTime, true), T8(MDM_MDBTIMEOUTCASHLESS_LIMITS, MDBTimeoutCashless, false),
    T8(MDM_FACTORTIMETOGRAMS_LIMITS, FactorTimeToGrams, false), T16(MDM_CANISTERWEIGHT_LIMITS, CanisterWeight, false),
    T8(MDM_LEDECO_LIMITS, LedEco, false), T16(MDM_SERVICELITERS_LIMITS, ServiceLiters, false),
    T8(MDM_SERVICEMONTHS_LIMITS, ServiceMonths, false), T8(MDM_RECIPE_READY_DELAY_LIMITS, RecipeReadyDelay, true),
};
#undef T8
#undef T16

// A triple added to or dropped from the table must change this count as well, so that a forgotten
// row is noticed.
TEST_F(MachineTest, LimitsReadEveryTripleAtItsOffsetAndWidth) {
    ASSERT_EQ(sizeof partTriples / sizeof partTriples[0], 54u);
    // Every byte of the record differs, so a shifted offset or a wrong width shows.
    uint8_t* m = reinterpret_cast<uint8_t*>(&mdm);
    // Below 256 a byte holds its own offset, which makes the expected numbers computable from the
    // offset alone. The header is left at zero.
    for (size_t i = HEADER_SIZE; i < MDM_SIZE; i++) m[i] = static_cast<uint8_t>(i);
    for (const TripleRow& t : partTriples) {
        SCOPED_TRACE(int(t.id));
        T_MDM_LIMIT_DATA l;
        mdm_getMdmLimits(t.id, &l);
        size_t o = t.offset;
        EXPECT_EQ(l.min, o);
        // Addition binds tighter than the shift, and the shift tighter than the or. A wide triple
        // at offset 100 gives min 100, max 101 + 102 * 256 = 26213 and step 103; a narrow one
        // there gives 100, 101 and 102.
        EXPECT_EQ(l.max, t.wide ? (o + 1) | (o + 2) << 8 : o + 1);
        EXPECT_EQ(l.step, t.wide ? o + 3 : o + 2);
        EXPECT_EQ(l.canBeOff, t.canBeOff);
    }
    T_MDM_LIMIT_DATA l;
    // The record still holds the offset pattern, so 1, 3 and 1 can only be fixed values.
    mdm_getMdmLimits(MDM_CUPSIZES_LIMITS, &l);
    EXPECT_EQ(l.min, 1);
    EXPECT_EQ(l.max, 3);
    EXPECT_EQ(l.step, 1);
    EXPECT_FALSE(l.canBeOff);
    // Ids without a triple must still overwrite the result. The sevens stand for stale data: an
    // early return that left them would give a sum of 21 and canBeOff true.
    for (int id : {0, 56, 200}) {
        l = {7, 7, 7, true};
        mdm_getMdmLimits(static_cast<T_MDM_LIMITS>(id), &l);
        EXPECT_EQ(l.min + l.max + l.step, 0) << id;
        EXPECT_FALSE(l.canBeOff);
    }
}

// ---------------------------------------------------------------- machine record

TEST_F(MachineTest, MachineGetters) {
    // The flow rate getter counts from 0 while the fields count from 1: index 0 reads
    // Valve1FlowRate and index 5 reads Valve6FlowRate. Index 6 lies past the last valve and gives
    // 0.
    mda.Valve1FlowRate = 11;
    mda.Valve3FlowRate = 33;
    mda.Valve6FlowRate = 66;
    mda.PinCodeValidTime = 5;
    mda.DispenseLedBlinkTime = 7;
    mda.DispenseLedIdle = 40;
    mda.DispenseLedPwmStandby = 20;
    mda.CleanTouchScreenTime = 30;
    // All 32 bytes are filled and no terminator is left in the field, so the getter has to bound
    // the text itself to return exactly 32 characters.
    std::memset(mda.ModelDescription, 'D', 32);
    EXPECT_EQ(mda_getValveFlowRate(0), 11);
    EXPECT_EQ(mda_getValveFlowRate(5), 66);
    EXPECT_EQ(mda_getValveFlowRate(6), 0);
    // With the whole record zero apart from the fields above, units 1 and 3 count as present,
    // while 0, 2 and 4 do not.
    const bool present[5] = {false, true, false, true, false};  // units 0..4
    for (uint8_t u = 0; u < 5; u++) EXPECT_EQ(mda_unitPresent(u), present[u]) << int(u);
    // The stored 5 is scaled by 60 and the blink time of 7 by 100; the percentages and the clean
    // screen time come back unscaled.
    EXPECT_EQ(mda_getPinCodeValidTime(), 300u);
    EXPECT_EQ(mda_getDispenseLedBlinkTime(), 700u);
    EXPECT_EQ(mda_getDispenseLedsIdlePercentage(), 40);
    EXPECT_EQ(mda_getDispenseLedsStandbyPercentage(), 20);
    EXPECT_EQ(mda_getCleanTouchScreenTime(), 30);
    EXPECT_EQ(std::string(mda_getModelDesciption()), std::string(32, 'D'));
}

// Builds the smallest record that loads: the version in byte 0 and digits everywhere else. The
// filler must be digits, because a code with another character makes the load refuse the whole
// record.
std::vector<uint8_t> provisioningRecord(const char* hiddenPin) {
    std::vector<uint8_t> r(PROVISIONING_SIZE, '1');
    r[0] = PROVISIONING_VERSION;
    // Exactly five characters are copied to bytes 1 to 5, without a terminator, so the argument
    // must be at least five characters long.
    std::memcpy(&r[1], hiddenPin, 5);
    return r;
}

// Order of choice: the model's own PIN when it is not zero, then the provisioned default, then a
// value that cannot be typed.
TEST_F(MachineTest, HiddenMenuPinFallsBackToTheProvisionedDefault) {
    std::vector<uint8_t> prov = provisioningRecord("52619");
    ASSERT_TRUE(prov_loadFromData(prov.data(), prov.size()));
    // Five ASCII zeros mean that the model sets no PIN of its own. The field has five digits and
    // no terminator, hence memcpy.
    std::memcpy(mda.PinCodeHiddenMenu, "00000", 5);
    EXPECT_EQ(mda_getHiddenMenuPincode(), 52619u);
    std::memcpy(mda.PinCodeHiddenMenu, "31415", 5);
    EXPECT_EQ(mda_getHiddenMenuPincode(), 31415u);

    // Unprovisioned: the model's own PIN still counts, a zero one matches no entry.
    prov_clear();
    // Dropping the provisioning takes away the default but leaves the machine record alone, so
    // 31415 is still found.
    EXPECT_EQ(mda_getHiddenMenuPincode(), 31415u);
    std::memcpy(mda.PinCodeHiddenMenu, "00000", 5);
    // A five-digit entry reaches 99999 at most. A result above that can be compared with what the
    // user typed without a separate check for "no PIN".
    uint32_t pin = mda_getHiddenMenuPincode();
    EXPECT_EQ(pin, MDA_NO_HIDDEN_MENU_PIN);
    EXPECT_GT(pin, 99999u);
    // Falling back, even to no PIN at all, leaves no log entry.
    EXPECT_TRUE(capturedLog().empty());
}

// ---------------------------------------------------------------- the parameter table

struct Expected {
    // One expected row of the table. The source is written as area:field, with .on or .off for a
    // period and .min, .max or .step for a triple; addressOf() turns it into a pointer. Size is in
    // bytes, and factor multiplies the value when it is sent.
    int nr;
    std::string source;
    int size;
    uint32_t factor;
};

// A period takes two consecutive numbers, one for each two-byte time.
void period(std::vector<Expected>& e, int nr, const std::string& name) {
    e.push_back({nr, "mdu:" + name + ".on", 2, 1});
    e.push_back({nr + 1, "mdu:" + name + ".off", 2, 1});
}

// A triple takes three consecutive numbers. A wide maximum changes the size of the middle one, and
// stepFactor scales the step alone: WaterWT gives 118 with size 1, 119 with size 2 and 120 with
// size 1 and factor 10.
void triple(std::vector<Expected>& e, int nr, const std::string& name, bool wide = false, uint32_t stepFactor = 1) {
    e.push_back({nr, "mdm:" + name + ".min", 1, 1});
    e.push_back({nr + 1, "mdm:" + name + ".max", wide ? 2 : 1, 1});
    e.push_back({nr + 2, "mdm:" + name + ".step", 1, stepFactor});
}

// The parameter list as the controller expects it.
std::vector<Expected> expectedParameters() {
    std::vector<Expected> e;
    // The defaults describe the common case of one unscaled byte, so a size or factor written out
    // below marks an exception.
    auto add = [&](int nr, const std::string& source, int size = 1, uint32_t factor = 1) {
        e.push_back({nr, source, size, factor});
    };
    // A size of 20 makes this a text parameter; the block code tells text from numbers by size.
    add(0, "extendedModelName", 20);
    add(1, "debugBoiler");
    add(3, "mda:DisableTemperatureBlocked");
    period(e, 4, "PowerPeriodMonday1");
    period(e, 6, "PowerPeriodSaturday1");
    period(e, 8, "PowerPeriodSunday1");
    add(10, "mdu:Language1");
    add(11, "mdu:TemperatureBoiler");
    add(12, "mdu:TemperatureHyst");
    add(13, "mdu:TemperatureBlock");
    add(14, "mdu:TemperatureRelease");
    add(15, "mdu:TemperatureStandby");
    add(16, "mdu:PostHeatingTime");
    add(20, "mdu:PostSelect");
    add(21, "mdu:PaymentSystem");
    // Numbers 22 to 27, two bytes per channel.
    for (int i = 1; i <= 6; i++) add(21 + i, "mdu:CoinChannel" + std::to_string(i), 2);
    add(28, "mdu:SingleVend");
    add(29, "mdu:AcceptationLimit", 2);
    add(30, "mdu:PointPosition");
    add(31, "mdu:ShowCredit");
    add(32, "mdu:FreeDispense");
    add(34, "mdu:ExtraFanTime", 2);
    add(35, "mdu:IdleFanSpeed");
    add(36, "mdu:BusyFanSpeed");
    add(37, "mdu:ServiceLiters", 2);
    add(38, "mdu:EnableQuickResetCounters");
    add(39, "mdu:EnableQuickRecipe");
    add(44, "mdu:DripTrayDetectEnable");
    for (int i = 1; i <= 6; i++) add(45 + i, "var:ContentCanister" + std::to_string(i));
    add(53, "mdu:DemoMode");
    add(54, "mdu:StopButton");
    add(55, "mdu:EnableFreeDispense");
    // One-byte settings in coarse units are scaled up for sending: a stored 3 goes out as 300 here
    // and as 3000 for the next three.
    add(56, "mda:DelaySwitchOffColdWater", 1, 100);
    add(57, "mda:DelaySwitchOnColdWater", 1, 1000);
    add(58, "mda:NormalMaxOnTimeColdWater", 1, 1000);
    add(59, "mda:FirstMaxOnTimeColdWater", 1, 1000);
    add(60, "mda:CoinChangeMin");
    add(61, "mda:BoilerTimeout");
    add(62, "mda:MaxHeaterOnTime");
    add(63, "mda:MaxColdWaterTapOnTime");
    for (int i = 1; i <= 6; i++) add(63 + i, "mda:Valve" + std::to_string(i) + "FlowRate");
    add(71, "mda:BrewerContinuousCurrent", 2);
    add(72, "mda:ValveContinuousCurrent", 2);
    add(73, "mda:IngrContinuousCurrent", 2);
    add(74, "mda:MixerContinuousCurrent", 2);
    add(75, "mda:FanContinuousCurrent", 2);
    add(78, "mda:BoilerCleanTemperature");
    add(79, "mda:HotWaterVolumeMixerRinse");
    add(83, "mda:NumberOfRinses");
    add(86, "mda:MixerWaterVolume");
    add(87, "mda:TemperatureCorrection");
    add(88, "mda:TemperatureErrorMax");
    add(89, "mda:TemperatureErrorMin");
    triple(e, 91, "CupVolume", true);
    // Strength has no entry for its minimum and number 94 is left out, so triple() does not fit.
    add(95, "mdm:Strength.max");
    add(96, "mdm:Strength.step");
    triple(e, 100, "Price", true);
    triple(e, 106, "MultiCup");
    triple(e, 109, "KeySwitch");
    triple(e, 115, "LeakOutTime");
    // The steps of the timing limits carry a factor while their minimum and maximum go out
    // unscaled. Ingredient uses 100 where the other scaled steps use 10.
    triple(e, 118, "WaterWT", true, 10);
    triple(e, 121, "Water");
    triple(e, 124, "RinseWT", false, 10);
    triple(e, 127, "Rinse");
    triple(e, 130, "IngredientWT", false, 10);
    // The rinse limits run step, max, min, the reverse of triple(), so they are written out. Using
    // the helper here would swap the minimum and the step.
    triple(e, 133, "Ingredient", false, 100);
    triple(e, 136, "MixerWT", false, 10);
    triple(e, 139, "Mixer", false, 10);
    triple(e, 148, "StrengthRange");
    // Same reversed order as for the cups, but with a one-byte maximum.
    triple(e, 151, "TemperatureBoiler");
    triple(e, 154, "TemperatureHyst");
    triple(e, 157, "DispenseBlock");
    triple(e, 160, "DispenseRelease");
    triple(e, 163, "TemperatureStandby");
    triple(e, 166, "PostHeatingTime");
    triple(e, 169, "ExtraFanTime", true);
    triple(e, 172, "IdleFanSpeed");
    triple(e, 175, "BusyFanSpeed");
    triple(e, 178, "CoinChannel", true);
    triple(e, 181, "AcceptationLimit", true);
    triple(e, 184, "PointPosition");
    add(210, "mda:ClearCumulativeOnTimeHeater");
    add(217, "mda:MaxCurrentErrors");
    add(218, "mda:ShotTimeOut");
    add(219, "mda:ClearCumulativeOnTimeTap");
    add(220, "mda:TextVisibleTimeout", 2);
    add(221, "mdu:CommittedVend");
    add(232, "mda:PinCodeValidTime");
    add(235, "mdu:BacklightPwm");
    add(236, "mda:BoilerOnAtKw1");
    add(237, "mda:DuoTextPeriod");
    add(244, "mdu:RinseObligated");
    add(245, "mdu:RinseMixerCups", 2);
    add(246, "mdm:RinseCups.step");
    add(247, "mdm:RinseCups.max", 2);
    add(248, "mdm:RinseCups.min");
    add(249, "mdu:RinseMixerDays");
    add(250, "mdm:RinseDays.step");
    add(251, "mdm:RinseDays.max");
    add(252, "mdm:RinseDays.min");
    add(254, "mdu:CleanObligated");
    add(270, "mdu:StandbyBacklightOn");
    period(e, 272, "PowerPeriodMonday2");
    period(e, 274, "PowerPeriodSaturday2");
    period(e, 276, "PowerPeriodSunday2");
    period(e, 278, "PowerPeriodMonday3");
    period(e, 280, "PowerPeriodSaturday3");
    period(e, 282, "PowerPeriodSunday3");
    add(284, "mdu:EcoMode");
    add(285, "mdu:EcoCooldownTime");
    triple(e, 286, "EcoCooldownTime");
    add(289, "mdu:EcoBacklightOn");
    add(291, "mdu:EcoBoilerTemperature");
    triple(e, 292, "EcoBoilerTemp");
    add(295, "mda:EcoDeltaTemperature");
    add(296, "mdu:DirectChoice");
    add(300, "mda:BoilerE6ErrorDelay");
    add(301, "mdu:CashAndCard");
    triple(e, 305, "IngrMotorSteps");
    triple(e, 308, "RangeConfig", true);
    add(314, "mda:KW3FlowRate");
    add(319, "mdu:ExternalRelease");
    add(320, "mdu:ExternalReleaseTime");
    triple(e, 321, "ExternReleaseTime");
    add(324, "mdu:CupSensorLeft");
    add(325, "mdu:CupSensorMiddle");
    add(326, "mdu:CupSensorRight");
    add(327, "mdu:IoCupSensors");
    period(e, 330, "PricePeriodMonday1");
    period(e, 332, "PricePeriodSaturday1");
    period(e, 334, "PricePeriodSunday1");
    period(e, 336, "PricePeriodMonday2");
    period(e, 338, "PricePeriodSaturday2");
    period(e, 340, "PricePeriodSunday2");
    period(e, 342, "PricePeriodMonday3");
    period(e, 344, "PricePeriodSaturday3");
    period(e, 346, "PricePeriodSunday3");
    add(348, "mdu:PricePolicyMonday1");
    add(349, "mdu:PricePolicyMonday2");
    add(350, "mdu:PricePolicyMonday3");
    add(351, "mdu:PricePolicySaturday1");
    add(352, "mdu:PricePolicySaturday2");
    add(353, "mdu:PricePolicySaturday3");
    add(354, "mdu:PricePolicySunday1");
    add(355, "mdu:PricePolicySunday2");
    add(356, "mdu:PricePolicySunday3");
    triple(e, 357, "PricePolicy");
    add(360, "mdu:ServiceMonths");
    add(365, "mda:StopBrewingRinseVolume");
    add(366, "mda:MixerStartSpeed");
    add(367, "mda:MixerStartTime");
    triple(e, 368, "MixerSpeed");
    triple(e, 371, "MixerSpeedRatio");
    add(382, "mdu:DayLightSavingTimeOn");
    add(383, "mdu:DayLightSavingTimeZones");
    add(384, "mdu:DayLightSavingTimeOffset");
    add(385, "telemetryProtocol");
    add(463, "mdu:PaymentTimeoutMdbCashless");
    add(467, "mdu:IoMachineRefill");
    add(474, "mdu:ExternalBlocking");
    // Four days of three periods at two numbers each fill 483 to 506. The second period of
    // Wednesday, for example, lands on 491 and 492.
    int nr = 483;
    for (const char* day : {"Tuesday", "Wednesday", "Thursday", "Friday"}) {
        for (int k = 1; k <= 3; k++, nr += 2) period(e, nr, std::string("PowerPeriod") + day + std::to_string(k));
    }
    // Price periods carry their policy directly behind them, so the stride is three and the range
    // is 507 to 542. Thursday's first period is 525 and 526, with its policy at 527.
    nr = 507;
    for (const char* day : {"Tuesday", "Wednesday", "Thursday", "Friday"}) {
        for (int k = 1; k <= 3; k++, nr += 3) {
            period(e, nr, std::string("PricePeriod") + day + std::to_string(k));
            add(nr + 2, std::string("mdu:PricePolicy") + day + std::to_string(k));
        }
    }
    for (int i = 1; i <= 6; i++) add(542 + i, "var:FactorTimeToGramsIngredient" + std::to_string(i));
    // Factor 0 makes the sent value 0 whatever the setting holds, while the number keeps its place
    // in the list.
    add(566, "mdu:externalPumpAttached", 1, 0);
    add(580, "mdu:CleanMixerCups", 2);
    add(581, "mdu:CleanMixerDays");
    add(597, "mdu:PLUfunctionEnabled");
    add(598, "mdu:teaModuleConnected");
    // Numbers 599, 607 and 608 share this one variable, which the preparation keeps at 0.
    add(599, "noCurrentUsed");
    add(600, "mda:MixerMotorNominalCurrent", 2);
    add(601, "mda:MixerMotorMaximalCurrent", 2);
    add(602, "mda:IngrMotorNominalCurrent", 2);
    add(603, "mda:IngrMotorMaximalCurrent", 2);
    add(604, "mda:ValveNominalCurrent", 2);
    add(605, "mda:ValveMaximalCurrent", 2);
    // This comes from a derived global instead of the machine record, because the value depends on
    // whether the external pump is attached.
    add(606, "extraK1Current", 2);
    add(607, "noCurrentUsed");
    add(608, "noCurrentUsed");
    add(609, "mda:HeaterRelaisCurrent", 2);
    add(618, "mdu:MachineLocation", 30);
    return e;
}

// The address a source name stands for, found through the field tables.
const void* addressOf(const std::string& source) {
    size_t colon = source.find(':');
    // Without a colon the source is a global of its own. These hold derived or constant values and
    // have no entry in a field table.
    if (colon == std::string::npos) {
        if (source == "extendedModelName") return extendedModelName;
        if (source == "debugBoiler") return &debugBoiler;
        if (source == "noCurrentUsed") return &noCurrentUsed;
        if (source == "telemetryProtocol") return &telemetryProtocol;
        if (source == "extraK1Current") return &extraK1Current;
        return nullptr;
    }
    std::string area = source.substr(0, colon);
    std::string name = source.substr(colon + 1);
    std::string part;
    size_t dot = name.find('.');
    if (dot != std::string::npos) {
        part = name.substr(dot + 1);
        name = name.substr(0, dot);
    }
    if (area == "mdm") {
        for (const T_MDM_TRIPLE_INFO& t : mdm_triples) {
            if (name != t.name) continue;
            // The step follows the maximum, so it sits at 1 + maxWidth: two bytes into a narrow
            // triple, three into a wide one. An unknown part would also be taken as the step.
            size_t o = t.offset + (part == "min" ? 0 : part == "max" ? 1 : 1 + t.maxWidth);
            return reinterpret_cast<const uint8_t*>(&mdm) + o;
        }
        return nullptr;
    }
    const T_RECORD_FIELD* f = nullptr;
    const uint8_t* base = nullptr;
    if (area == "mdu") {
        f = rec_findField(mdd_fields, mdd_fieldsCount, name.c_str());
        base = reinterpret_cast<const uint8_t*>(&mdu);
    } else if (area == "mda") {
        f = rec_findField(mda_fields, mda_fieldsCount, name.c_str());
        base = reinterpret_cast<const uint8_t*>(&mda);
    } else if (area == "var") {
        // Offsets in this field table count from the variant part, not from the start of mvu.
        f = rec_findField(mvd_fields, mvd_fieldsCount, name.c_str());
        base = reinterpret_cast<const uint8_t*>(&mvu.variant);
    }
    if (f == nullptr) return nullptr;
    // The off time lies two bytes behind the on time. Other parts have no meaning in these areas
    // and leave the offset as it is.
    return base + f->offset + (part == "off" ? 2 : 0);
}

// Compares row by row, pointers included, so a parameter wired to a neighbouring field of the same
// size fails here.
TEST_F(MachineTest, ParameterTableIsThePartsListInAscendingOrder) {
    std::vector<Expected> e = expectedParameters();
    ASSERT_EQ(e.size(), 344u);
    // 344 parameters and the end marker.
    ASSERT_EQ(MODEL_PARAMETER_COUNT, 345);
    for (size_t i = 0; i < e.size(); i++) {
        const T_MDD_CONVERT& r = model_parameterConvert[i];
        SCOPED_TRACE(e[i].nr);
        const void* address = addressOf(e[i].source);
        // Stops at an unresolved name, since comparing the pointer after that would only add a
        // misleading second failure.
        ASSERT_NE(address, nullptr) << e[i].source;
        EXPECT_EQ(r.nr, e[i].nr);
        EXPECT_EQ(r.ptr, address) << e[i].source;
        EXPECT_EQ(r.size, e[i].size);
        EXPECT_EQ(r.factor, e[i].factor);
        // Strictly greater, so a duplicate number fails just like one out of order.
        if (i > 0) {
            EXPECT_GT(r.nr, model_parameterConvert[i - 1].nr);
        }
    }
    EXPECT_EQ(model_parameterConvert[344].nr, -1);
}

// ---------------------------------------------------------------- the block walk

TEST_F(MachineTest, TheRealTableGivesEighteenBlocks) {
    int blocks = 0;
    // The caller moves on by one full block at a time and stops at the block marked last. With 20
    // pairs to a block, 17 full blocks cover 340 parameters and the eighteenth carries the
    // remaining 4.
    for (uint16_t position = 0;; position += PARAM_BLOCK_PAIRS) {
        T_PARAM_BLOCK b;
        model_getParameterBlock(position, &b);
        blocks++;
        for (int k = 0; k < b.parameters; k++) {
            EXPECT_EQ(b.pairs[k].nr, model_parameterConvert[position + k].nr);
        }
        if (b.last) {
            EXPECT_EQ(b.parameters, 4);
            // Unused pairs must be filled with the end values, not left with whatever the caller's
            // uninitialised block contained.
            for (int k = 4; k < PARAM_BLOCK_PAIRS; k++) {
                EXPECT_EQ(b.pairs[k].nr, -1);
                EXPECT_EQ(b.pairs[k].value, -1);
                EXPECT_FALSE(b.pairs[k].isText);
            }
            break;
        }
        EXPECT_EQ(b.parameters, PARAM_BLOCK_PAIRS);
        // Ends the loop if the last flag is never set.
        ASSERT_LT(blocks, 30);
    }
    EXPECT_EQ(blocks, 18);
    T_PARAM_BLOCK beyond;
    // A position past the table must not read beyond it; it gives an empty block that is marked
    // last, so a walk ends there too.
    model_getParameterBlock(400, &beyond);  // past the table: only end pairs
    EXPECT_TRUE(beyond.last);
    EXPECT_EQ(beyond.parameters, 0);
}

uint8_t u8a = 200, u8b = 3;
// 0x1234 with the low byte first. A read in the other order would give 0x3412.
uint8_t w16[2] = {0x34, 0x12};
// 0x80000000, chosen so that doubling it is exactly 2 to the power 32 and leaves nothing in the
// low 32 bits.
uint8_t w32[4] = {0x00, 0x00, 0x00, 0x80};
char longText[32];

// Sizes 1, 2 and 4 are sent as numbers, size 3 as 0, and sizes 5, 20 and 32 as text.
TEST_F(MachineTest, AShortTableEndingAtItsSeventhRecord) {
    std::memset(longText, 'T', sizeof longText);  // no terminator
    std::memcpy(mvu.variant.VariantName, "42SxA-STANDARD", 14);
    // Fields are number, size, factor and source. The marker sits at index 6, and record 11 behind
    // it must not be sent although the length passed in covers it.
    const T_MDD_CONVERT table[] = {
        {5, 1, 1, &u8a},        {6, 1, 1000, &u8a},  {7, 2, 3, w16},       {8, 4, 2, w32},
        {9, 3, 1, &u8b},        {10, 32, 1, longText}, {-1, 0, 0, nullptr}, {11, 1, 1, &u8b},
    };
    T_PARAM_BLOCK b;
    model_getBlock(table, 8, 0, &b);
    EXPECT_TRUE(b.last);
    EXPECT_EQ(b.parameters, 6);
    // 200 * 1000 shows that a one-byte source is widened before it is multiplied, and 0x1234 * 3
    // is 13980.
    const int32_t values[5] = {200, 200000, 0x1234 * 3, 0, 0};  // u32 x 2 keeps the low 32 bits; size 3 sends 0
    for (int k = 0; k < 5; k++) {
        EXPECT_EQ(b.pairs[k].nr, 5 + k);
        EXPECT_FALSE(b.pairs[k].isText);
        EXPECT_EQ(b.pairs[k].value, values[k]) << k;
    }
    // The text in the block has to end with a terminator after 32 characters, although the source
    // has none.
    EXPECT_TRUE(b.pairs[5].isText);
    EXPECT_EQ(std::string(b.pairs[5].text), std::string(32, 'T'));
    for (int k = 6; k < PARAM_BLOCK_PAIRS; k++) {
        EXPECT_EQ(b.pairs[k].nr, -1) << k;
        EXPECT_EQ(b.pairs[k].value, -1) << k;
    }

    // A text record without a source sends the variant name; a short text size bounds it.
    const T_MDD_CONVERT texts[] = {{0, 20, 1, nullptr}, {1, 5, 1, longText}, {-1, 0, 0, nullptr}};
    // Size 5 cuts the 32-character source to five, so the size limits the copy and not the length
    // of the source.
    model_getBlock(texts, 3, 0, &b);
    EXPECT_STREQ(b.pairs[0].text, "42SxA-STANDARD");
    EXPECT_STREQ(b.pairs[1].text, "TTTTT");
    EXPECT_EQ(b.parameters, 2);
}

// ---------------------------------------------------------------- derived values

// A name field of exactly 32 bytes at the end of its own allocation, so a
// read past it shows under ASan.
std::unique_ptr<char[]> field32(const std::string& s) {
    // Short names are padded with zeros. A name of 32 characters or more fills the field and
    // leaves it without a terminator, as a full record field would be.
    std::unique_ptr<char[]> f(new char[32]);
    std::memset(f.get(), 0, 32);
    std::memcpy(f.get(), s.data(), s.size() < 32 ? s.size() : 32);
    return f;
}

TEST_F(MachineTest, ExtendedModelNameStopsAtTheFirstOtherCharacterAndAtTwenty) {
    // The variant is cut at its first character that is not an ASCII letter or digit, then a
    // hyphen and the model name follow, and the whole stops at 20. Ten letters, the hyphen and
    // nine characters of the model make 20; a variant of 20 or more leaves no room for the hyphen.
    // A byte such as 0xC3 ends the variant as well, so the result can start with the hyphen.
    const struct {
        const char* variant;
        const char* model;
        const char* expected;
    } cases[] = {
        {"A-STANDARD", "42SxS001", "A-42SxS001"},
        {"42SxA-STANDARD", "42SxS001", "42SxA-42SxS001"},
        {"", "63BBD001", "-63BBD001"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "42SxS001", "ABCDEFGHIJKLMNOPQRST"},
        {"ABCDEFGHIJKLMNOPQRS", "42SxS001", "ABCDEFGHIJKLMNOPQRS-"},
        {"ABCDEFGHIJ", "KLMNOPQRSTUVWXYZ", "ABCDEFGHIJ-KLMNOPQRS"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "ABCDEFGHIJKLMNOPQRST"},
        {"A", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "A-ABCDEFGHIJKLMNOPQR"},
        {"\xC3\x89SPRESSO", "42SxS001", "-42SxS001"},
    };
    for (const auto& c : cases) {
        auto v = field32(c.variant);
        auto m = field32(c.model);
        // Room for 20 characters and the terminator.
        char out[EXTENDED_MODEL_NAME_LENGTH + 1];
        model_buildExtendedName(v.get(), m.get(), out);
        EXPECT_STREQ(out, c.expected) << c.variant << " / " << c.model;
    }
}

TEST_F(MachineTest, PreparationDerivesTheControllerValues) {
    std::memcpy(mvu.variant.VariantName, "B-DUO", 5);
    std::memcpy(mdu.header.ModelName, "63BBD001", 8);
    rec_set16(mda.KW1extraCurrent, 1500);
    // The protocol is passed on only when the top bit of the setting is set, and without that bit:
    // 0x82 gives 2, but 0x02 gives 0. The extra current depends on the pump alone. The cases share
    // the globals, so a value left over from the previous case would fail.
    const struct {
        uint8_t telemetry, pump;
        uint8_t protocol;
        uint16_t current;
    } cases[] = {{0x82, 1, 2, 1500}, {0x02, 0, 0, 0}, {0x81, 0, 1, 0}, {0x00, 1, 0, 1500}};
    for (const auto& c : cases) {
        mdu.TelemetryProtocol = c.telemetry;
        mdu.externalPumpAttached = c.pump;
        // Must run before blocks are read, since the table points at the globals filled here.
        prepareMddParameterConversion();
        EXPECT_EQ(telemetryProtocol, c.protocol) << int(c.telemetry);
        EXPECT_EQ(extraK1Current, c.current);
        EXPECT_EQ(debugBoiler, 0);
        EXPECT_EQ(noCurrentUsed, 0);
        EXPECT_STREQ(extendedModelName, "B-63BBD001");
    }
    // Parameter 566 is always sent as 0, parameter 606 carries the extra current.
    T_PARAM_BLOCK b;
    // The last case left the pump attached, so 566 has a source of 1 and still goes out as 0, and
    // 606 carries 1500. Searching the whole walk by number keeps the check independent of the
    // block a parameter falls in.
    for (uint16_t position = 0; position < MODEL_PARAMETER_COUNT; position += PARAM_BLOCK_PAIRS) {
        model_getParameterBlock(position, &b);
        for (const T_PARAM_PAIR& p : b.pairs) {
            if (p.nr == 566) {
                EXPECT_EQ(p.value, 0);
            }
            if (p.nr == 606) {
                EXPECT_EQ(p.value, 1500);
            }
            if (p.nr == 0) {
                EXPECT_STREQ(p.text, "B-63BBD001");
            }
        }
    }
}

}  // namespace
