// The model parameter block: the controller parameter table and the
// values derived for it.
#include "config/mddParameters.h"

#include <cstring>

#include "config/mduSettings.h"
#include "config/modelFiles.h"

// Turns the model's settings into numbered parameter values and serves them in blocks. Each table
// row names a parameter, its size, a factor and the address of its source, so reading a row gives
// what the source holds at that moment. The few sources that are not plain record fields are the
// variables here, which prepareMddParameterConversion fills; it must run after the records are
// loaded and before blocks are read. A block request then goes through param_getBlock, which is
// given two small callbacks to reach the rows, and model_readParameter converts a single row.
char extendedModelName[EXTENDED_MODEL_NAME_LENGTH + 1];
// Source of parameter 385. It is a variable of its own because the setting carries a flag in its
// top bit, which a plain one-byte read from the table would send along with the protocol number.
uint8_t telemetryProtocol = 0;
// Source of parameter 606. It depends on whether an external pump is attached, a condition that a
// table row cannot express, so it is worked out beforehand.
uint16_t extraK1Current = 0;
// Source of parameter 1; prepareMddParameterConversion sets it to 0.
uint8_t debugBoiler = 0;
// Shared source of parameters 599, 607 and 608. Storing another value here would change all three
// at once.
uint8_t noCurrentUsed = 0;

// Parameter number, size, factor, source; ascending numbers. Numbers not
// listed are not sent.
const T_MDD_CONVERT model_parameterConvert[MODEL_PARAMETER_COUNT] = {
    {0, 20, 1, extendedModelName},
    {1, 1, 1, &debugBoiler},
    {3, 1, 1, &mda.DisableTemperatureBlocked},
    {4, 2, 1, mdu.PowerPeriodMonday1.SwitchOn},
    {5, 2, 1, mdu.PowerPeriodMonday1.SwitchOff},
    {6, 2, 1, mdu.PowerPeriodSaturday1.SwitchOn},
    {7, 2, 1, mdu.PowerPeriodSaturday1.SwitchOff},
    {8, 2, 1, mdu.PowerPeriodSunday1.SwitchOn},
    {9, 2, 1, mdu.PowerPeriodSunday1.SwitchOff},
    {10, 1, 1, &mdu.Language1},
    {11, 1, 1, &mdu.TemperatureBoiler},
    {12, 1, 1, &mdu.TemperatureHyst},
    {13, 1, 1, &mdu.TemperatureBlock},
    {14, 1, 1, &mdu.TemperatureRelease},
    {15, 1, 1, &mdu.TemperatureStandby},
    {16, 1, 1, &mdu.PostHeatingTime},
    {20, 1, 1, &mdu.PostSelect},
    {21, 1, 1, &mdu.PaymentSystem},
    {22, 2, 1, mdu.CoinChannel1},
    {23, 2, 1, mdu.CoinChannel2},
    {24, 2, 1, mdu.CoinChannel3},
    {25, 2, 1, mdu.CoinChannel4},
    {26, 2, 1, mdu.CoinChannel5},
    {27, 2, 1, mdu.CoinChannel6},
    {28, 1, 1, &mdu.SingleVend},
    {29, 2, 1, mdu.AcceptationLimit},
    {30, 1, 1, &mdu.PointPosition},
    {31, 1, 1, &mdu.ShowCredit},
    {32, 1, 1, &mdu.FreeDispense},
    {34, 2, 1, mdu.ExtraFanTime},
    {35, 1, 1, &mdu.IdleFanSpeed},
    {36, 1, 1, &mdu.BusyFanSpeed},
    {37, 2, 1, mdu.ServiceLiters},
    {38, 1, 1, &mdu.EnableQuickResetCounters},
    {39, 1, 1, &mdu.EnableQuickRecipe},
    {44, 1, 1, &mdu.DripTrayDetectEnable},
    {46, 1, 1, &mvu.variant.ContentCanister1},
    {47, 1, 1, &mvu.variant.ContentCanister2},
    {48, 1, 1, &mvu.variant.ContentCanister3},
    {49, 1, 1, &mvu.variant.ContentCanister4},
    {50, 1, 1, &mvu.variant.ContentCanister5},
    {51, 1, 1, &mvu.variant.ContentCanister6},
    {53, 1, 1, &mdu.DemoMode},
    {54, 1, 1, &mdu.StopButton},
    {55, 1, 1, &mdu.EnableFreeDispense},
    {56, 1, 100, &mda.DelaySwitchOffColdWater},
    {57, 1, 1000, &mda.DelaySwitchOnColdWater},
    {58, 1, 1000, &mda.NormalMaxOnTimeColdWater},
    {59, 1, 1000, &mda.FirstMaxOnTimeColdWater},
    {60, 1, 1, &mda.CoinChangeMin},
    {61, 1, 1, &mda.BoilerTimeout},
    {62, 1, 1, &mda.MaxHeaterOnTime},
    {63, 1, 1, &mda.MaxColdWaterTapOnTime},
    {64, 1, 1, &mda.Valve1FlowRate},
    {65, 1, 1, &mda.Valve2FlowRate},
    {66, 1, 1, &mda.Valve3FlowRate},
    {67, 1, 1, &mda.Valve4FlowRate},
    {68, 1, 1, &mda.Valve5FlowRate},
    {69, 1, 1, &mda.Valve6FlowRate},
    {71, 2, 1, mda.BrewerContinuousCurrent},
    {72, 2, 1, mda.ValveContinuousCurrent},
    {73, 2, 1, mda.IngrContinuousCurrent},
    {74, 2, 1, mda.MixerContinuousCurrent},
    {75, 2, 1, mda.FanContinuousCurrent},
    {78, 1, 1, &mda.BoilerCleanTemperature},
    {79, 1, 1, &mda.HotWaterVolumeMixerRinse},
    {83, 1, 1, &mda.NumberOfRinses},
    {86, 1, 1, &mda.MixerWaterVolume},
    {87, 1, 1, &mda.TemperatureCorrection},
    {88, 1, 1, &mda.TemperatureErrorMax},
    {89, 1, 1, &mda.TemperatureErrorMin},
    {91, 1, 1, &mdm.CupVolume.min},
    {92, 2, 1, mdm.CupVolume.max},
    {93, 1, 1, &mdm.CupVolume.step},
    {95, 1, 1, &mdm.Strength.max},
    {96, 1, 1, &mdm.Strength.step},
    {100, 1, 1, &mdm.Price.min},
    {101, 2, 1, mdm.Price.max},
    {102, 1, 1, &mdm.Price.step},
    {106, 1, 1, &mdm.MultiCup.min},
    {107, 1, 1, &mdm.MultiCup.max},
    {108, 1, 1, &mdm.MultiCup.step},
    {109, 1, 1, &mdm.KeySwitch.min},
    {110, 1, 1, &mdm.KeySwitch.max},
    {111, 1, 1, &mdm.KeySwitch.step},
    {115, 1, 1, &mdm.LeakOutTime.min},
    {116, 1, 1, &mdm.LeakOutTime.max},
    {117, 1, 1, &mdm.LeakOutTime.step},
    {118, 1, 1, &mdm.WaterWT.min},
    {119, 2, 1, mdm.WaterWT.max},
    {120, 1, 10, &mdm.WaterWT.step},
    {121, 1, 1, &mdm.Water.min},
    {122, 1, 1, &mdm.Water.max},
    {123, 1, 1, &mdm.Water.step},
    {124, 1, 1, &mdm.RinseWT.min},
    {125, 1, 1, &mdm.RinseWT.max},
    {126, 1, 10, &mdm.RinseWT.step},
    {127, 1, 1, &mdm.Rinse.min},
    {128, 1, 1, &mdm.Rinse.max},
    {129, 1, 1, &mdm.Rinse.step},
    {130, 1, 1, &mdm.IngredientWT.min},
    {131, 1, 1, &mdm.IngredientWT.max},
    {132, 1, 10, &mdm.IngredientWT.step},
    {133, 1, 1, &mdm.Ingredient.min},
    {134, 1, 1, &mdm.Ingredient.max},
    {135, 1, 100, &mdm.Ingredient.step},
    {136, 1, 1, &mdm.MixerWT.min},
    {137, 1, 1, &mdm.MixerWT.max},
    {138, 1, 10, &mdm.MixerWT.step},
    {139, 1, 1, &mdm.Mixer.min},
    {140, 1, 1, &mdm.Mixer.max},
    {141, 1, 10, &mdm.Mixer.step},
    {148, 1, 1, &mdm.StrengthRange.min},
    {149, 1, 1, &mdm.StrengthRange.max},
    {150, 1, 1, &mdm.StrengthRange.step},
    {151, 1, 1, &mdm.TemperatureBoiler.min},
    {152, 1, 1, &mdm.TemperatureBoiler.max},
    {153, 1, 1, &mdm.TemperatureBoiler.step},
    {154, 1, 1, &mdm.TemperatureHyst.min},
    {155, 1, 1, &mdm.TemperatureHyst.max},
    {156, 1, 1, &mdm.TemperatureHyst.step},
    {157, 1, 1, &mdm.DispenseBlock.min},
    {158, 1, 1, &mdm.DispenseBlock.max},
    {159, 1, 1, &mdm.DispenseBlock.step},
    {160, 1, 1, &mdm.DispenseRelease.min},
    {161, 1, 1, &mdm.DispenseRelease.max},
    {162, 1, 1, &mdm.DispenseRelease.step},
    {163, 1, 1, &mdm.TemperatureStandby.min},
    {164, 1, 1, &mdm.TemperatureStandby.max},
    {165, 1, 1, &mdm.TemperatureStandby.step},
    {166, 1, 1, &mdm.PostHeatingTime.min},
    {167, 1, 1, &mdm.PostHeatingTime.max},
    {168, 1, 1, &mdm.PostHeatingTime.step},
    {169, 1, 1, &mdm.ExtraFanTime.min},
    {170, 2, 1, mdm.ExtraFanTime.max},
    {171, 1, 1, &mdm.ExtraFanTime.step},
    {172, 1, 1, &mdm.IdleFanSpeed.min},
    {173, 1, 1, &mdm.IdleFanSpeed.max},
    {174, 1, 1, &mdm.IdleFanSpeed.step},
    {175, 1, 1, &mdm.BusyFanSpeed.min},
    {176, 1, 1, &mdm.BusyFanSpeed.max},
    {177, 1, 1, &mdm.BusyFanSpeed.step},
    {178, 1, 1, &mdm.CoinChannel.min},
    {179, 2, 1, mdm.CoinChannel.max},
    {180, 1, 1, &mdm.CoinChannel.step},
    {181, 1, 1, &mdm.AcceptationLimit.min},
    {182, 2, 1, mdm.AcceptationLimit.max},
    {183, 1, 1, &mdm.AcceptationLimit.step},
    {184, 1, 1, &mdm.PointPosition.min},
    {185, 1, 1, &mdm.PointPosition.max},
    {186, 1, 1, &mdm.PointPosition.step},
    {210, 1, 1, &mda.ClearCumulativeOnTimeHeater},
    {217, 1, 1, &mda.MaxCurrentErrors},
    {218, 1, 1, &mda.ShotTimeOut},
    {219, 1, 1, &mda.ClearCumulativeOnTimeTap},
    {220, 2, 1, mda.TextVisibleTimeout},
    {221, 1, 1, &mdu.CommittedVend},
    {232, 1, 1, &mda.PinCodeValidTime},
    {235, 1, 1, &mdu.BacklightPwm},
    {236, 1, 1, &mda.BoilerOnAtKw1},
    {237, 1, 1, &mda.DuoTextPeriod},
    {244, 1, 1, &mdu.RinseObligated},
    {245, 2, 1, mdu.RinseMixerCups},
    {246, 1, 1, &mdm.RinseCups.step},
    {247, 2, 1, mdm.RinseCups.max},
    {248, 1, 1, &mdm.RinseCups.min},
    {249, 1, 1, &mdu.RinseMixerDays},
    {250, 1, 1, &mdm.RinseDays.step},
    {251, 1, 1, &mdm.RinseDays.max},
    {252, 1, 1, &mdm.RinseDays.min},
    {254, 1, 1, &mdu.CleanObligated},
    {270, 1, 1, &mdu.StandbyBacklightOn},
    {272, 2, 1, mdu.PowerPeriodMonday2.SwitchOn},
    {273, 2, 1, mdu.PowerPeriodMonday2.SwitchOff},
    {274, 2, 1, mdu.PowerPeriodSaturday2.SwitchOn},
    {275, 2, 1, mdu.PowerPeriodSaturday2.SwitchOff},
    {276, 2, 1, mdu.PowerPeriodSunday2.SwitchOn},
    {277, 2, 1, mdu.PowerPeriodSunday2.SwitchOff},
    {278, 2, 1, mdu.PowerPeriodMonday3.SwitchOn},
    {279, 2, 1, mdu.PowerPeriodMonday3.SwitchOff},
    {280, 2, 1, mdu.PowerPeriodSaturday3.SwitchOn},
    {281, 2, 1, mdu.PowerPeriodSaturday3.SwitchOff},
    {282, 2, 1, mdu.PowerPeriodSunday3.SwitchOn},
    {283, 2, 1, mdu.PowerPeriodSunday3.SwitchOff},
    {284, 1, 1, &mdu.EcoMode},
    {285, 1, 1, &mdu.EcoCooldownTime},
    {286, 1, 1, &mdm.EcoCooldownTime.min},
    {287, 1, 1, &mdm.EcoCooldownTime.max},
    {288, 1, 1, &mdm.EcoCooldownTime.step},
    {289, 1, 1, &mdu.EcoBacklightOn},
    {291, 1, 1, &mdu.EcoBoilerTemperature},
    {292, 1, 1, &mdm.EcoBoilerTemp.min},
    {293, 1, 1, &mdm.EcoBoilerTemp.max},
    {294, 1, 1, &mdm.EcoBoilerTemp.step},
    {295, 1, 1, &mda.EcoDeltaTemperature},
    {296, 1, 1, &mdu.DirectChoice},
    {300, 1, 1, &mda.BoilerE6ErrorDelay},
    {301, 1, 1, &mdu.CashAndCard},
    {305, 1, 1, &mdm.IngrMotorSteps.min},
    {306, 1, 1, &mdm.IngrMotorSteps.max},
    {307, 1, 1, &mdm.IngrMotorSteps.step},
    {308, 1, 1, &mdm.RangeConfig.min},
    {309, 2, 1, mdm.RangeConfig.max},
    {310, 1, 1, &mdm.RangeConfig.step},
    {314, 1, 1, &mda.KW3FlowRate},
    {319, 1, 1, &mdu.ExternalRelease},
    {320, 1, 1, &mdu.ExternalReleaseTime},
    {321, 1, 1, &mdm.ExternReleaseTime.min},
    {322, 1, 1, &mdm.ExternReleaseTime.max},
    {323, 1, 1, &mdm.ExternReleaseTime.step},
    {324, 1, 1, &mdu.CupSensorLeft},
    {325, 1, 1, &mdu.CupSensorMiddle},
    {326, 1, 1, &mdu.CupSensorRight},
    {327, 1, 1, &mdu.IoCupSensors},
    {330, 2, 1, mdu.PricePeriodMonday1.SwitchOn},
    {331, 2, 1, mdu.PricePeriodMonday1.SwitchOff},
    {332, 2, 1, mdu.PricePeriodSaturday1.SwitchOn},
    {333, 2, 1, mdu.PricePeriodSaturday1.SwitchOff},
    {334, 2, 1, mdu.PricePeriodSunday1.SwitchOn},
    {335, 2, 1, mdu.PricePeriodSunday1.SwitchOff},
    {336, 2, 1, mdu.PricePeriodMonday2.SwitchOn},
    {337, 2, 1, mdu.PricePeriodMonday2.SwitchOff},
    {338, 2, 1, mdu.PricePeriodSaturday2.SwitchOn},
    {339, 2, 1, mdu.PricePeriodSaturday2.SwitchOff},
    {340, 2, 1, mdu.PricePeriodSunday2.SwitchOn},
    {341, 2, 1, mdu.PricePeriodSunday2.SwitchOff},
    {342, 2, 1, mdu.PricePeriodMonday3.SwitchOn},
    {343, 2, 1, mdu.PricePeriodMonday3.SwitchOff},
    {344, 2, 1, mdu.PricePeriodSaturday3.SwitchOn},
    {345, 2, 1, mdu.PricePeriodSaturday3.SwitchOff},
    {346, 2, 1, mdu.PricePeriodSunday3.SwitchOn},
    {347, 2, 1, mdu.PricePeriodSunday3.SwitchOff},
    {348, 1, 1, &mdu.PricePolicyMonday1},
    {349, 1, 1, &mdu.PricePolicyMonday2},
    {350, 1, 1, &mdu.PricePolicyMonday3},
    {351, 1, 1, &mdu.PricePolicySaturday1},
    {352, 1, 1, &mdu.PricePolicySaturday2},
    {353, 1, 1, &mdu.PricePolicySaturday3},
    {354, 1, 1, &mdu.PricePolicySunday1},
    {355, 1, 1, &mdu.PricePolicySunday2},
    {356, 1, 1, &mdu.PricePolicySunday3},
    {357, 1, 1, &mdm.PricePolicy.min},
    {358, 1, 1, &mdm.PricePolicy.max},
    {359, 1, 1, &mdm.PricePolicy.step},
    {360, 1, 1, &mdu.ServiceMonths},
    {365, 1, 1, &mda.StopBrewingRinseVolume},
    {366, 1, 1, &mda.MixerStartSpeed},
    {367, 1, 1, &mda.MixerStartTime},
    {368, 1, 1, &mdm.MixerSpeed.min},
    {369, 1, 1, &mdm.MixerSpeed.max},
    {370, 1, 1, &mdm.MixerSpeed.step},
    {371, 1, 1, &mdm.MixerSpeedRatio.min},
    {372, 1, 1, &mdm.MixerSpeedRatio.max},
    {373, 1, 1, &mdm.MixerSpeedRatio.step},
    {382, 1, 1, &mdu.DayLightSavingTimeOn},
    {383, 1, 1, &mdu.DayLightSavingTimeZones},
    {384, 1, 1, &mdu.DayLightSavingTimeOffset},
    {385, 1, 1, &telemetryProtocol},
    {463, 1, 1, &mdu.PaymentTimeoutMdbCashless},
    {467, 1, 1, &mdu.IoMachineRefill},
    {474, 1, 1, &mdu.ExternalBlocking},
    {483, 2, 1, mdu.PowerPeriodTuesday1.SwitchOn},
    {484, 2, 1, mdu.PowerPeriodTuesday1.SwitchOff},
    {485, 2, 1, mdu.PowerPeriodTuesday2.SwitchOn},
    {486, 2, 1, mdu.PowerPeriodTuesday2.SwitchOff},
    {487, 2, 1, mdu.PowerPeriodTuesday3.SwitchOn},
    {488, 2, 1, mdu.PowerPeriodTuesday3.SwitchOff},
    {489, 2, 1, mdu.PowerPeriodWednesday1.SwitchOn},
    {490, 2, 1, mdu.PowerPeriodWednesday1.SwitchOff},
    {491, 2, 1, mdu.PowerPeriodWednesday2.SwitchOn},
    {492, 2, 1, mdu.PowerPeriodWednesday2.SwitchOff},
    {493, 2, 1, mdu.PowerPeriodWednesday3.SwitchOn},
    {494, 2, 1, mdu.PowerPeriodWednesday3.SwitchOff},
    {495, 2, 1, mdu.PowerPeriodThursday1.SwitchOn},
    {496, 2, 1, mdu.PowerPeriodThursday1.SwitchOff},
    {497, 2, 1, mdu.PowerPeriodThursday2.SwitchOn},
    {498, 2, 1, mdu.PowerPeriodThursday2.SwitchOff},
    {499, 2, 1, mdu.PowerPeriodThursday3.SwitchOn},
    {500, 2, 1, mdu.PowerPeriodThursday3.SwitchOff},
    {501, 2, 1, mdu.PowerPeriodFriday1.SwitchOn},
    {502, 2, 1, mdu.PowerPeriodFriday1.SwitchOff},
    {503, 2, 1, mdu.PowerPeriodFriday2.SwitchOn},
    {504, 2, 1, mdu.PowerPeriodFriday2.SwitchOff},
    {505, 2, 1, mdu.PowerPeriodFriday3.SwitchOn},
    {506, 2, 1, mdu.PowerPeriodFriday3.SwitchOff},
    {507, 2, 1, mdu.PricePeriodTuesday1.SwitchOn},
    {508, 2, 1, mdu.PricePeriodTuesday1.SwitchOff},
    {509, 1, 1, &mdu.PricePolicyTuesday1},
    {510, 2, 1, mdu.PricePeriodTuesday2.SwitchOn},
    {511, 2, 1, mdu.PricePeriodTuesday2.SwitchOff},
    {512, 1, 1, &mdu.PricePolicyTuesday2},
    {513, 2, 1, mdu.PricePeriodTuesday3.SwitchOn},
    {514, 2, 1, mdu.PricePeriodTuesday3.SwitchOff},
    {515, 1, 1, &mdu.PricePolicyTuesday3},
    {516, 2, 1, mdu.PricePeriodWednesday1.SwitchOn},
    {517, 2, 1, mdu.PricePeriodWednesday1.SwitchOff},
    {518, 1, 1, &mdu.PricePolicyWednesday1},
    {519, 2, 1, mdu.PricePeriodWednesday2.SwitchOn},
    {520, 2, 1, mdu.PricePeriodWednesday2.SwitchOff},
    {521, 1, 1, &mdu.PricePolicyWednesday2},
    {522, 2, 1, mdu.PricePeriodWednesday3.SwitchOn},
    {523, 2, 1, mdu.PricePeriodWednesday3.SwitchOff},
    {524, 1, 1, &mdu.PricePolicyWednesday3},
    {525, 2, 1, mdu.PricePeriodThursday1.SwitchOn},
    {526, 2, 1, mdu.PricePeriodThursday1.SwitchOff},
    {527, 1, 1, &mdu.PricePolicyThursday1},
    {528, 2, 1, mdu.PricePeriodThursday2.SwitchOn},
    {529, 2, 1, mdu.PricePeriodThursday2.SwitchOff},
    {530, 1, 1, &mdu.PricePolicyThursday2},
    {531, 2, 1, mdu.PricePeriodThursday3.SwitchOn},
    {532, 2, 1, mdu.PricePeriodThursday3.SwitchOff},
    {533, 1, 1, &mdu.PricePolicyThursday3},
    {534, 2, 1, mdu.PricePeriodFriday1.SwitchOn},
    {535, 2, 1, mdu.PricePeriodFriday1.SwitchOff},
    {536, 1, 1, &mdu.PricePolicyFriday1},
    {537, 2, 1, mdu.PricePeriodFriday2.SwitchOn},
    {538, 2, 1, mdu.PricePeriodFriday2.SwitchOff},
    {539, 1, 1, &mdu.PricePolicyFriday2},
    {540, 2, 1, mdu.PricePeriodFriday3.SwitchOn},
    {541, 2, 1, mdu.PricePeriodFriday3.SwitchOff},
    {542, 1, 1, &mdu.PricePolicyFriday3},
    {543, 1, 1, &mvu.variant.FactorTimeToGramsIngredient1},
    {544, 1, 1, &mvu.variant.FactorTimeToGramsIngredient2},
    {545, 1, 1, &mvu.variant.FactorTimeToGramsIngredient3},
    {546, 1, 1, &mvu.variant.FactorTimeToGramsIngredient4},
    {547, 1, 1, &mvu.variant.FactorTimeToGramsIngredient5},
    {548, 1, 1, &mvu.variant.FactorTimeToGramsIngredient6},
    {566, 1, 0, &mdu.externalPumpAttached},
    {580, 2, 1, mdu.CleanMixerCups},
    {581, 1, 1, &mdu.CleanMixerDays},
    {597, 1, 1, &mdu.PLUfunctionEnabled},
    {598, 1, 1, &mdu.teaModuleConnected},
    {599, 1, 1, &noCurrentUsed},
    {600, 2, 1, mda.MixerMotorNominalCurrent},
    {601, 2, 1, mda.MixerMotorMaximalCurrent},
    {602, 2, 1, mda.IngrMotorNominalCurrent},
    {603, 2, 1, mda.IngrMotorMaximalCurrent},
    {604, 2, 1, mda.ValveNominalCurrent},
    {605, 2, 1, mda.ValveMaximalCurrent},
    {606, 2, 1, &extraK1Current},
    {607, 1, 1, &noCurrentUsed},
    {608, 1, 1, &noCurrentUsed},
    {609, 2, 1, mda.HeaterRelaisCurrent},
    {618, 30, 1, mdu.MachineLocation},
    {-1, 0, 0, nullptr},
};

namespace {

// Compares against fixed ranges instead of calling isalnum, so the result does not depend on the
// locale and a negative char is simply refused. A space, a dash, the terminator and accented bytes
// all give false, and any of these ends a name in appendLeading.
inline bool isLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Appends the leading letters and digits of a 32-byte name field.
size_t appendLeading(char* out, size_t at, const char* name32) {
    // Two bounds apply: the field is read for at most MODEL_NAME_SIZE bytes, so a name that fills
    // it needs no terminator, and writing stops once out holds EXTENDED_MODEL_NAME_LENGTH
    // characters, which leaves the last byte of the buffer free.
    for (int i = 0; i < MODEL_NAME_SIZE && at < EXTENDED_MODEL_NAME_LENGTH; i++) {
        // Stops at the first other character rather than skipping it, so "AB1 C2" adds "AB1" and
        // not "AB1C2".
        if (!isLetterOrDigit(name32[i])) break;
        out[at++] = name32[i];
    }
    // The new length is where the next append starts. No terminator is written here;
    // model_buildExtendedName adds it once at the end.
    return at;
}

// Callback for T_PARAM_TABLE: the generic block code sees the rows as untyped memory, and the cast
// restores their type. The index is not checked, so it must stay below the count given with the
// table.
int16_t modelNumberAt(const void* records, uint16_t index) {
    return static_cast<const T_MDD_CONVERT*>(records)[index].nr;
}

// The reading counterpart of modelNumberAt, with the same demand on the index. It passes the
// address of the row on, so the conversion rules stay in model_readParameter alone.
void modelRead(const void* records, uint16_t index, T_PARAM_PAIR* out) {
    model_readParameter(&static_cast<const T_MDD_CONVERT*>(records)[index], out);
}

}  // namespace

// Joins the leading part of both names with a dash: "AB1 left" and "XY20" give "AB1-XY20". A null
// name is left out but the dash stays, so a null variant gives "-XY20". The result is cut at
// EXTENDED_MODEL_NAME_LENGTH characters and is terminated in every case, so out must have room for
// one byte more than that length.
void model_buildExtendedName(const char* variantName32, const char* modelName32,
                             char out[EXTENDED_MODEL_NAME_LENGTH + 1]) {
    size_t n = 0;
    if (variantName32 != nullptr) n = appendLeading(out, n, variantName32);
    // The dash needs the same bound as the letters. When the variant part already fills the
    // buffer, the dash is dropped and the model part adds nothing either.
    if (n < EXTENDED_MODEL_NAME_LENGTH) out[n++] = '-';
    if (modelName32 != nullptr) n = appendLeading(out, n, modelName32);
    // n is at most EXTENDED_MODEL_NAME_LENGTH here, so this writes no further than the extra byte.
    out[n] = '\0';
}

// Takes a snapshot of the values that need more than a size and a factor. model_getBlock does not
// call it, so after a change to the names, the telemetry setting, the pump setting or the extra
// current, it has to run again before the affected parameters show the change. Rows that point
// straight into a record need no such refresh.
void prepareMddParameterConversion() {
    model_buildExtendedName(mvu.variant.VariantName, mdu.header.ModelName, extendedModelName);
    // The top bit switches telemetry on and the low seven bits hold the protocol: 0x83 gives 3,
    // while 0x03 gives 0 because the top bit is clear.
    telemetryProtocol = (mdu.TelemetryProtocol & 0x80) != 0 ? static_cast<uint8_t>(mdu.TelemetryProtocol & 0x7F) : 0;
    // Without an external pump the extra current counts as 0, whatever the machine record holds.
    extraK1Current = mdu.externalPumpAttached != 0 ? rec_get16(mda.KW1extraCurrent) : 0;
    debugBoiler = 0;
    noCurrentUsed = 0;
}

// Converts one row into a number or a text. A null out is ignored, and a null record leaves an
// all-zero result. In the other cases the parameter number is filled in, even when there is no
// usable source, so the caller can still tell which parameter the 0 belongs to.
void model_readParameter(const T_MDD_CONVERT* record, T_PARAM_PAIR* out) {
    if (out == nullptr) return;
    // Clearing first means that the early returns below leave no data of an earlier parameter
    // behind: a number comes with an empty text and a text comes with value 0.
    std::memset(out, 0, sizeof *out);
    if (record == nullptr) return;
    out->nr = record->nr;
    const uint8_t* p = static_cast<const uint8_t*>(record->ptr);
    // The size also decides the kind: anything above 4 is a text length. In the table these are
    // parameter 0 with 20 and parameter 618 with 30; their factor is not used.
    if (record->size > 4) {
        out->isText = true;
        // For a text, a null source stands for the variant name instead of a missing value, which
        // is why the null check for numbers comes only after this branch. Both text rows of
        // model_parameterConvert have a source, so this matters for other tables passed to
        // model_getBlock.
        const char* text = p != nullptr ? reinterpret_cast<const char*>(p) : mdu_getVariantName();
        // The limit is the smaller of the row's size and the room in out->text less one byte for
        // the terminator. The scan below also stops at a zero byte, so a source that fills its
        // field completely needs no terminator.
        size_t max = record->size < PARAM_TEXT_SIZE - 1 ? record->size : PARAM_TEXT_SIZE - 1;
        size_t n = 0;
        while (n < max && text[n] != '\0') n++;
        std::memcpy(out->text, text, n);
        out->text[n] = '\0';
        return;
    }
    uint32_t raw = 0;
    // A number without a source keeps value 0. The closing row of the table ends here as well,
    // giving number -1 and value 0.
    if (p == nullptr) return;
    switch (record->size) {
        case 1:
            raw = p[0];
            break;
        case 2:
            // Two-byte record fields are byte arrays, which may lie at an odd address, so they are
            // assembled by rec_get16 rather than read through a uint16_t pointer.
            raw = rec_get16(p);
            break;
        case 4:
            raw = rec_get32(p);
            break;
        default:
            // A size of 0 or 3 has no conversion and leaves value 0, like a missing source.
            return;
    }
    // The factor scales the stored units up to the ones sent: parameter 57 with a stored 5 and
    // factor 1000 gives 5000, and parameter 56 with a stored 5 and factor 100 gives 500. The
    // product is formed in 64 bits before it is narrowed.
    uint64_t v = static_cast<uint64_t>(raw) * record->factor;
    // Only the low 32 bits are kept. One-byte and two-byte sources are widened without a sign, so
    // a byte of 0xFB with factor 1 gives 251.
    out->value = static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Works on any table of this row type, not just the one above. It wraps the rows, their count and
// the two callbacks in a T_PARAM_TABLE and leaves the choice of rows for the given position to
// param_getBlock.
void model_getBlock(const T_MDD_CONVERT* table, uint16_t count, uint16_t position, T_PARAM_BLOCK* out) {
    // A null table is passed on with count 0, so there is no valid index and the callbacks must
    // not be called for it. The wrapper lives on the stack and is valid only during the call
    // below.
    T_PARAM_TABLE t{table, table != nullptr ? count : static_cast<uint16_t>(0), modelNumberAt, modelRead};
    param_getBlock(&t, position, out);
}

// Serves the model's own table. The count includes the closing row with number -1. When a row is
// added, MODEL_PARAMETER_COUNT has to grow with it: a count that is too small does not compile,
// and one that is too large adds zero-filled rows with number 0 after the closing row.
void model_getParameterBlock(uint16_t position, T_PARAM_BLOCK* out) {
    model_getBlock(model_parameterConvert, MODEL_PARAMETER_COUNT, position, out);
}
