/*
 * Describes the configuration records as data: table rows give fields a name, byte offset, width,
 * kind and limit id, so that code can reach a field by name instead of by struct member. At
 * compile time the asserts hold the struct members to the same offsets, and a mismatch stops the
 * build. At run time rec_findField turns a name into a row of the table it is handed, and the
 * limit id in that row can go to rec_findTriple, which tells where the matching limit entry lies
 * in the limit record. The tables are constant, so lookups change no state and need no particular
 * call order.
 */
#include "config/configRecords.h"

#include <cstring>

// Every field at the offset and with the width the file formats give.
static_assert(offsetof(modelMdd_s, PowerPeriodMonday1) == 35 && sizeof(modelMdd_s::PowerPeriodMonday1) == 4);
// Power periods are stored one whole week at a time: the first period of all seven days, then the
// second, then the third. With Monday as day 0 and the first period as 0, the offset is 35 + 4 *
// (7 * period + day). Wednesday2 gives 35 + 4 * (7 + 2) = 71, as asserted below.
static_assert(offsetof(modelMdd_s, PowerPeriodTuesday1) == 39 && sizeof(modelMdd_s::PowerPeriodTuesday1) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodWednesday1) == 43 && sizeof(modelMdd_s::PowerPeriodWednesday1) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodThursday1) == 47 && sizeof(modelMdd_s::PowerPeriodThursday1) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodFriday1) == 51 && sizeof(modelMdd_s::PowerPeriodFriday1) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodSaturday1) == 55 && sizeof(modelMdd_s::PowerPeriodSaturday1) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodSunday1) == 59 && sizeof(modelMdd_s::PowerPeriodSunday1) == 4);
// The second week of periods starts 7 * 4 = 28 bytes after the first, 35 + 28 = 63. Two periods of
// the same day therefore lie 28 bytes apart and not side by side, which matters to code that steps
// through the periods of one day.
static_assert(offsetof(modelMdd_s, PowerPeriodMonday2) == 63 && sizeof(modelMdd_s::PowerPeriodMonday2) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodTuesday2) == 67 && sizeof(modelMdd_s::PowerPeriodTuesday2) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodWednesday2) == 71 && sizeof(modelMdd_s::PowerPeriodWednesday2) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodThursday2) == 75 && sizeof(modelMdd_s::PowerPeriodThursday2) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodFriday2) == 79 && sizeof(modelMdd_s::PowerPeriodFriday2) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodSaturday2) == 83 && sizeof(modelMdd_s::PowerPeriodSaturday2) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodSunday2) == 87 && sizeof(modelMdd_s::PowerPeriodSunday2) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodMonday3) == 91 && sizeof(modelMdd_s::PowerPeriodMonday3) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodTuesday3) == 95 && sizeof(modelMdd_s::PowerPeriodTuesday3) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodWednesday3) == 99 && sizeof(modelMdd_s::PowerPeriodWednesday3) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodThursday3) == 103 && sizeof(modelMdd_s::PowerPeriodThursday3) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodFriday3) == 107 && sizeof(modelMdd_s::PowerPeriodFriday3) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodSaturday3) == 111 && sizeof(modelMdd_s::PowerPeriodSaturday3) == 4);
static_assert(offsetof(modelMdd_s, PowerPeriodSunday3) == 115 && sizeof(modelMdd_s::PowerPeriodSunday3) == 4);
// Price periods follow directly after the 21 power periods, 35 + 21 * 4 = 119, and use the same
// week by week order. Thursday3 is 119 + 4 * (14 + 3) = 187. A change to the size or number of the
// power periods would move this block and everything behind it.
static_assert(offsetof(modelMdd_s, PricePeriodMonday1) == 119 && sizeof(modelMdd_s::PricePeriodMonday1) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodTuesday1) == 123 && sizeof(modelMdd_s::PricePeriodTuesday1) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodWednesday1) == 127 && sizeof(modelMdd_s::PricePeriodWednesday1) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodThursday1) == 131 && sizeof(modelMdd_s::PricePeriodThursday1) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodFriday1) == 135 && sizeof(modelMdd_s::PricePeriodFriday1) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodSaturday1) == 139 && sizeof(modelMdd_s::PricePeriodSaturday1) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodSunday1) == 143 && sizeof(modelMdd_s::PricePeriodSunday1) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodMonday2) == 147 && sizeof(modelMdd_s::PricePeriodMonday2) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodTuesday2) == 151 && sizeof(modelMdd_s::PricePeriodTuesday2) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodWednesday2) == 155 && sizeof(modelMdd_s::PricePeriodWednesday2) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodThursday2) == 159 && sizeof(modelMdd_s::PricePeriodThursday2) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodFriday2) == 163 && sizeof(modelMdd_s::PricePeriodFriday2) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodSaturday2) == 167 && sizeof(modelMdd_s::PricePeriodSaturday2) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodSunday2) == 171 && sizeof(modelMdd_s::PricePeriodSunday2) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodMonday3) == 175 && sizeof(modelMdd_s::PricePeriodMonday3) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodTuesday3) == 179 && sizeof(modelMdd_s::PricePeriodTuesday3) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodWednesday3) == 183 && sizeof(modelMdd_s::PricePeriodWednesday3) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodThursday3) == 187 && sizeof(modelMdd_s::PricePeriodThursday3) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodFriday3) == 191 && sizeof(modelMdd_s::PricePeriodFriday3) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodSaturday3) == 195 && sizeof(modelMdd_s::PricePeriodSaturday3) == 4);
static_assert(offsetof(modelMdd_s, PricePeriodSunday3) == 199 && sizeof(modelMdd_s::PricePeriodSunday3) == 4);
// The order turns round here: policies are grouped by day, with the three periods of a day side by
// side, while the periods above are grouped by week. The offset is 203 + 3 * day + period, so
// Wednesday2 is 203 + 6 + 1 = 210. One index cannot serve both a price period and its policy; for
// Wednesday2 the period index is 9 and the policy index is 7.
static_assert(offsetof(modelMdd_s, PricePolicyMonday1) == 203 && sizeof(modelMdd_s::PricePolicyMonday1) == 1);
static_assert(offsetof(modelMdd_s, PricePolicyMonday2) == 204 && sizeof(modelMdd_s::PricePolicyMonday2) == 1);
static_assert(offsetof(modelMdd_s, PricePolicyMonday3) == 205 && sizeof(modelMdd_s::PricePolicyMonday3) == 1);
static_assert(offsetof(modelMdd_s, PricePolicyTuesday1) == 206 && sizeof(modelMdd_s::PricePolicyTuesday1) == 1);
static_assert(offsetof(modelMdd_s, PricePolicyTuesday2) == 207 && sizeof(modelMdd_s::PricePolicyTuesday2) == 1);
static_assert(offsetof(modelMdd_s, PricePolicyTuesday3) == 208 && sizeof(modelMdd_s::PricePolicyTuesday3) == 1);
static_assert(offsetof(modelMdd_s, PricePolicyWednesday1) == 209 && sizeof(modelMdd_s::PricePolicyWednesday1) == 1);
static_assert(offsetof(modelMdd_s, PricePolicyWednesday2) == 210 && sizeof(modelMdd_s::PricePolicyWednesday2) == 1);
static_assert(offsetof(modelMdd_s, PricePolicyWednesday3) == 211 && sizeof(modelMdd_s::PricePolicyWednesday3) == 1);
static_assert(offsetof(modelMdd_s, PricePolicyThursday1) == 212 && sizeof(modelMdd_s::PricePolicyThursday1) == 1);
static_assert(offsetof(modelMdd_s, PricePolicyThursday2) == 213 && sizeof(modelMdd_s::PricePolicyThursday2) == 1);
static_assert(offsetof(modelMdd_s, PricePolicyThursday3) == 214 && sizeof(modelMdd_s::PricePolicyThursday3) == 1);
static_assert(offsetof(modelMdd_s, PricePolicyFriday1) == 215 && sizeof(modelMdd_s::PricePolicyFriday1) == 1);
static_assert(offsetof(modelMdd_s, PricePolicyFriday2) == 216 && sizeof(modelMdd_s::PricePolicyFriday2) == 1);
static_assert(offsetof(modelMdd_s, PricePolicyFriday3) == 217 && sizeof(modelMdd_s::PricePolicyFriday3) == 1);
static_assert(offsetof(modelMdd_s, PricePolicySaturday1) == 218 && sizeof(modelMdd_s::PricePolicySaturday1) == 1);
static_assert(offsetof(modelMdd_s, PricePolicySaturday2) == 219 && sizeof(modelMdd_s::PricePolicySaturday2) == 1);
static_assert(offsetof(modelMdd_s, PricePolicySaturday3) == 220 && sizeof(modelMdd_s::PricePolicySaturday3) == 1);
static_assert(offsetof(modelMdd_s, PricePolicySunday1) == 221 && sizeof(modelMdd_s::PricePolicySunday1) == 1);
static_assert(offsetof(modelMdd_s, PricePolicySunday2) == 222 && sizeof(modelMdd_s::PricePolicySunday2) == 1);
static_assert(offsetof(modelMdd_s, PricePolicySunday3) == 223 && sizeof(modelMdd_s::PricePolicySunday3) == 1);
// The 21 policy bytes end at 223, and a run of one-byte settings starts here and lasts to 233.
// Since these members have no width to tell them apart, swapping two of the same type in the
// struct would be caught by these offsets alone.
static_assert(offsetof(modelMdd_s, Language1) == 224 && sizeof(modelMdd_s::Language1) == 1);
static_assert(offsetof(modelMdd_s, ShowFlagButton) == 225 && sizeof(modelMdd_s::ShowFlagButton) == 1);
static_assert(offsetof(modelMdd_s, TemperatureBoiler) == 226 && sizeof(modelMdd_s::TemperatureBoiler) == 1);
static_assert(offsetof(modelMdd_s, TemperatureHyst) == 227 && sizeof(modelMdd_s::TemperatureHyst) == 1);
static_assert(offsetof(modelMdd_s, TemperatureBlock) == 228 && sizeof(modelMdd_s::TemperatureBlock) == 1);
static_assert(offsetof(modelMdd_s, TemperatureRelease) == 229 && sizeof(modelMdd_s::TemperatureRelease) == 1);
static_assert(offsetof(modelMdd_s, TemperatureStandby) == 230 && sizeof(modelMdd_s::TemperatureStandby) == 1);
static_assert(offsetof(modelMdd_s, PostHeatingTime) == 231 && sizeof(modelMdd_s::PostHeatingTime) == 1);
static_assert(offsetof(modelMdd_s, EcoBoilerTemperature) == 232 && sizeof(modelMdd_s::EcoBoilerTemperature) == 1);
static_assert(offsetof(modelMdd_s, PaymentSystem) == 233 && sizeof(modelMdd_s::PaymentSystem) == 1);
// Six two-byte values in a row: channel n lies at 234 + 2 * (n - 1), so channel 5 is at 242. The
// block ends at 245, which leaves the single byte of SingleVend at 246 and pushes the next
// two-byte field to an odd offset.
static_assert(offsetof(modelMdd_s, CoinChannel1) == 234 && sizeof(modelMdd_s::CoinChannel1) == 2);
static_assert(offsetof(modelMdd_s, CoinChannel2) == 236 && sizeof(modelMdd_s::CoinChannel2) == 2);
static_assert(offsetof(modelMdd_s, CoinChannel3) == 238 && sizeof(modelMdd_s::CoinChannel3) == 2);
static_assert(offsetof(modelMdd_s, CoinChannel4) == 240 && sizeof(modelMdd_s::CoinChannel4) == 2);
static_assert(offsetof(modelMdd_s, CoinChannel5) == 242 && sizeof(modelMdd_s::CoinChannel5) == 2);
static_assert(offsetof(modelMdd_s, CoinChannel6) == 244 && sizeof(modelMdd_s::CoinChannel6) == 2);
static_assert(offsetof(modelMdd_s, SingleVend) == 246 && sizeof(modelMdd_s::SingleVend) == 1);
// A two-byte field at an odd offset shows that the struct has no padding. With natural alignment a
// two-byte integer would move to 248 and each later field would shift with it, so the packing of
// the struct must be kept. Code that reaches such a field through its offset should copy bytes
// rather than cast the address to a wider integer pointer, because some processors do not accept
// unaligned access.
static_assert(offsetof(modelMdd_s, AcceptationLimit) == 247 && sizeof(modelMdd_s::AcceptationLimit) == 2);
static_assert(offsetof(modelMdd_s, PointPosition) == 249 && sizeof(modelMdd_s::PointPosition) == 1);
static_assert(offsetof(modelMdd_s, ShowCredit) == 250 && sizeof(modelMdd_s::ShowCredit) == 1);
static_assert(offsetof(modelMdd_s, FreeDispense) == 251 && sizeof(modelMdd_s::FreeDispense) == 1);
static_assert(offsetof(modelMdd_s, PostSelect) == 252 && sizeof(modelMdd_s::PostSelect) == 1);
static_assert(offsetof(modelMdd_s, CommittedVend) == 253 && sizeof(modelMdd_s::CommittedVend) == 1);
static_assert(offsetof(modelMdd_s, CashAndCard) == 254 && sizeof(modelMdd_s::CashAndCard) == 1);
static_assert(offsetof(modelMdd_s, ExternalRelease) == 255 && sizeof(modelMdd_s::ExternalRelease) == 1);
static_assert(offsetof(modelMdd_s, ExternalReleaseTime) == 256 && sizeof(modelMdd_s::ExternalReleaseTime) == 1);
static_assert(offsetof(modelMdd_s, FunctionFreeDispense) == 257 && sizeof(modelMdd_s::FunctionFreeDispense) == 1);
static_assert(offsetof(modelMdd_s, FunctionFreeDispenseCup) == 258 && sizeof(modelMdd_s::FunctionFreeDispenseCup) == 1);
static_assert(offsetof(modelMdd_s, FunctionFreeDispenseTime) == 259 && sizeof(modelMdd_s::FunctionFreeDispenseTime) == 1);
static_assert(offsetof(modelMdd_s, CurrencySymbolShow) == 260 && sizeof(modelMdd_s::CurrencySymbolShow) == 1);
static_assert(offsetof(modelMdd_s, CurrencySymbolSelect) == 261 && sizeof(modelMdd_s::CurrencySymbolSelect) == 1);
static_assert(offsetof(modelMdd_s, CurrencySymbolPosition) == 262 && sizeof(modelMdd_s::CurrencySymbolPosition) == 1);
static_assert(offsetof(modelMdd_s, ExternalBlocking) == 263 && sizeof(modelMdd_s::ExternalBlocking) == 1);
static_assert(offsetof(modelMdd_s, RecipeReleaseWithPin) == 264 && sizeof(modelMdd_s::RecipeReleaseWithPin) == 1);
static_assert(offsetof(modelMdd_s, PaymentVisualization) == 265 && sizeof(modelMdd_s::PaymentVisualization) == 1);
static_assert(offsetof(modelMdd_s, RecipeOverviewInstruction) == 266 && sizeof(modelMdd_s::RecipeOverviewInstruction) == 1);
static_assert(offsetof(modelMdd_s, PaymentTimeoutMdbCashless) == 267 && sizeof(modelMdd_s::PaymentTimeoutMdbCashless) == 1);
static_assert(offsetof(modelMdd_s, RinseObligated) == 268 && sizeof(modelMdd_s::RinseObligated) == 1);
static_assert(offsetof(modelMdd_s, CleanObligated) == 269 && sizeof(modelMdd_s::CleanObligated) == 1);
// Rinse and clean settings are two groups of the same shape, a two-byte cup number followed by a
// one-byte day number. Each group takes 3 bytes, so the clean group starts at 270 + 3 = 273, again
// at an odd offset.
static_assert(offsetof(modelMdd_s, RinseMixerCups) == 270 && sizeof(modelMdd_s::RinseMixerCups) == 2);
static_assert(offsetof(modelMdd_s, RinseMixerDays) == 272 && sizeof(modelMdd_s::RinseMixerDays) == 1);
static_assert(offsetof(modelMdd_s, CleanMixerCups) == 273 && sizeof(modelMdd_s::CleanMixerCups) == 2);
static_assert(offsetof(modelMdd_s, CleanMixerDays) == 275 && sizeof(modelMdd_s::CleanMixerDays) == 1);
static_assert(offsetof(modelMdd_s, ShowClock) == 276 && sizeof(modelMdd_s::ShowClock) == 1);
// Two bytes wide, unlike the two fan speeds behind it, so it fills 277 and 278 and IdleFanSpeed
// follows at 279. Narrowing it to one byte would move all fields from IdleFanSpeed on and break
// the match with stored files.
static_assert(offsetof(modelMdd_s, ExtraFanTime) == 277 && sizeof(modelMdd_s::ExtraFanTime) == 2);
static_assert(offsetof(modelMdd_s, IdleFanSpeed) == 279 && sizeof(modelMdd_s::IdleFanSpeed) == 1);
static_assert(offsetof(modelMdd_s, BusyFanSpeed) == 280 && sizeof(modelMdd_s::BusyFanSpeed) == 1);
static_assert(offsetof(modelMdd_s, EnableQuickResetCounters) == 281 && sizeof(modelMdd_s::EnableQuickResetCounters) == 1);
static_assert(offsetof(modelMdd_s, EnableQuickRecipe) == 282 && sizeof(modelMdd_s::EnableQuickRecipe) == 1);
static_assert(offsetof(modelMdd_s, EnableFreeDispense) == 283 && sizeof(modelMdd_s::EnableFreeDispense) == 1);
static_assert(offsetof(modelMdd_s, IoCupSensors) == 284 && sizeof(modelMdd_s::IoCupSensors) == 1);
static_assert(offsetof(modelMdd_s, IoMachineRefill) == 285 && sizeof(modelMdd_s::IoMachineRefill) == 1);
static_assert(offsetof(modelMdd_s, DripTrayDetectEnable) == 286 && sizeof(modelMdd_s::DripTrayDetectEnable) == 1);
static_assert(offsetof(modelMdd_s, DemoMode) == 287 && sizeof(modelMdd_s::DemoMode) == 1);
static_assert(offsetof(modelMdd_s, StopButton) == 288 && sizeof(modelMdd_s::StopButton) == 1);
static_assert(offsetof(modelMdd_s, DirectChoice) == 289 && sizeof(modelMdd_s::DirectChoice) == 1);
static_assert(offsetof(modelMdd_s, DayLightSavingTimeOn) == 290 && sizeof(modelMdd_s::DayLightSavingTimeOn) == 1);
static_assert(offsetof(modelMdd_s, DayLightSavingTimeZones) == 291 && sizeof(modelMdd_s::DayLightSavingTimeZones) == 1);
static_assert(offsetof(modelMdd_s, DayLightSavingTimeOffset) == 292 && sizeof(modelMdd_s::DayLightSavingTimeOffset) == 1);
static_assert(offsetof(modelMdd_s, TelemetryProtocol) == 293 && sizeof(modelMdd_s::TelemetryProtocol) == 1);
static_assert(offsetof(modelMdd_s, ShowFavorites) == 294 && sizeof(modelMdd_s::ShowFavorites) == 1);
static_assert(offsetof(modelMdd_s, ShowRecipeRepeat) == 295 && sizeof(modelMdd_s::ShowRecipeRepeat) == 1);
static_assert(offsetof(modelMdd_s, CupSensorLeft) == 296 && sizeof(modelMdd_s::CupSensorLeft) == 1);
static_assert(offsetof(modelMdd_s, CupSensorMiddle) == 297 && sizeof(modelMdd_s::CupSensorMiddle) == 1);
static_assert(offsetof(modelMdd_s, CupSensorRight) == 298 && sizeof(modelMdd_s::CupSensorRight) == 1);
static_assert(offsetof(modelMdd_s, BacklightPwm) == 299 && sizeof(modelMdd_s::BacklightPwm) == 1);
// Three text fields of 32 bytes each fill 300 to 395. The width is the whole storage of the text,
// so text of any length leaves the next field where it is: DealerTelephone stays at 300 + 32 = 332
// even when DealerName is empty.
static_assert(offsetof(modelMdd_s, DealerName) == 300 && sizeof(modelMdd_s::DealerName) == 32);
static_assert(offsetof(modelMdd_s, DealerTelephone) == 332 && sizeof(modelMdd_s::DealerTelephone) == 32);
static_assert(offsetof(modelMdd_s, DealerEmail) == 364 && sizeof(modelMdd_s::DealerEmail) == 32);
static_assert(offsetof(modelMdd_s, ExternalWaterTank) == 396 && sizeof(modelMdd_s::ExternalWaterTank) == 1);
static_assert(offsetof(modelMdd_s, ExternalReservoirOrBottle) == 397 && sizeof(modelMdd_s::ExternalReservoirOrBottle) == 1);
static_assert(offsetof(modelMdd_s, ShowNutritionialInfo) == 398 && sizeof(modelMdd_s::ShowNutritionialInfo) == 1);
static_assert(offsetof(modelMdd_s, LinkMilkSugarActive) == 399 && sizeof(modelMdd_s::LinkMilkSugarActive) == 1);
static_assert(offsetof(modelMdd_s, LinkCupSelectActive) == 400 && sizeof(modelMdd_s::LinkCupSelectActive) == 1);
// The two blend names use the same 32-byte storage, 401 + 32 = 433 and 433 + 32 = 465. The byte
// flags behind them depend on both widths, so a longer name would need a new file layout and not
// just a larger array.
static_assert(offsetof(modelMdd_s, BlendName1) == 401 && sizeof(modelMdd_s::BlendName1) == 32);
static_assert(offsetof(modelMdd_s, BlendName2) == 433 && sizeof(modelMdd_s::BlendName2) == 32);
static_assert(offsetof(modelMdd_s, LinkBlendSelectActive) == 465 && sizeof(modelMdd_s::LinkBlendSelectActive) == 1);
static_assert(offsetof(modelMdd_s, BlendImage1) == 466 && sizeof(modelMdd_s::BlendImage1) == 1);
static_assert(offsetof(modelMdd_s, BlendImage2) == 467 && sizeof(modelMdd_s::BlendImage2) == 1);
static_assert(offsetof(modelMdd_s, EcoMode) == 468 && sizeof(modelMdd_s::EcoMode) == 1);
static_assert(offsetof(modelMdd_s, EcoCooldownTime) == 469 && sizeof(modelMdd_s::EcoCooldownTime) == 1);
static_assert(offsetof(modelMdd_s, EcoBacklightOn) == 470 && sizeof(modelMdd_s::EcoBacklightOn) == 1);
static_assert(offsetof(modelMdd_s, StandbyBacklightOn) == 471 && sizeof(modelMdd_s::StandbyBacklightOn) == 1);
static_assert(offsetof(modelMdd_s, ScreensaverType) == 472 && sizeof(modelMdd_s::ScreensaverType) == 1);
static_assert(offsetof(modelMdd_s, ScreensaverActivationTime) == 473 && sizeof(modelMdd_s::ScreensaverActivationTime) == 1);
static_assert(offsetof(modelMdd_s, RecipesRequirePincode) == 474 && sizeof(modelMdd_s::RecipesRequirePincode) == 1);
static_assert(offsetof(modelMdd_s, ShowLargeRecipeIcons) == 475 && sizeof(modelMdd_s::ShowLargeRecipeIcons) == 1);
// Slideshow settings come twice in this record, each time as time, effect and transition time in
// three neighbouring bytes: 476 to 478 here and 482 to 484 for the brew screen. In mdd_fields both
// sets share their limit ids, so a change to one limit entry acts on both.
static_assert(offsetof(modelMdd_s, SlideshowIdleTime) == 476 && sizeof(modelMdd_s::SlideshowIdleTime) == 1);
static_assert(offsetof(modelMdd_s, ScreensaverSlideShowEffect) == 477 && sizeof(modelMdd_s::ScreensaverSlideShowEffect) == 1);
static_assert(offsetof(modelMdd_s, SlideshowTransitionTime) == 478 && sizeof(modelMdd_s::SlideshowTransitionTime) == 1);
static_assert(offsetof(modelMdd_s, BrewScreenType) == 479 && sizeof(modelMdd_s::BrewScreenType) == 1);
static_assert(offsetof(modelMdd_s, BrewScreenProgressionVisible) == 480 && sizeof(modelMdd_s::BrewScreenProgressionVisible) == 1);
static_assert(offsetof(modelMdd_s, LinkVeganActive) == 481 && sizeof(modelMdd_s::LinkVeganActive) == 1);
static_assert(offsetof(modelMdd_s, BrewScreenSlideshowInterval) == 482 && sizeof(modelMdd_s::BrewScreenSlideshowInterval) == 1);
static_assert(offsetof(modelMdd_s, BrewScreenSlideshowEffect) == 483 && sizeof(modelMdd_s::BrewScreenSlideshowEffect) == 1);
static_assert(offsetof(modelMdd_s, BrewScreenSlideTransitTime) == 484 && sizeof(modelMdd_s::BrewScreenSlideTransitTime) == 1);
static_assert(offsetof(modelMdd_s, ShowCupLogo) == 485 && sizeof(modelMdd_s::ShowCupLogo) == 1);
static_assert(offsetof(modelMdd_s, LogToSD) == 486 && sizeof(modelMdd_s::LogToSD) == 1);
static_assert(offsetof(modelMdd_s, ShowBrandName) == 487 && sizeof(modelMdd_s::ShowBrandName) == 1);
static_assert(offsetof(modelMdd_s, ScreensaverShowTouchText) == 488 && sizeof(modelMdd_s::ScreensaverShowTouchText) == 1);
static_assert(offsetof(modelMdd_s, ScreensaverShowTouchIcon) == 489 && sizeof(modelMdd_s::ScreensaverShowTouchIcon) == 1);
static_assert(offsetof(modelMdd_s, SystemVolume) == 490 && sizeof(modelMdd_s::SystemVolume) == 1);
static_assert(offsetof(modelMdd_s, ShowAllergyInfo) == 491 && sizeof(modelMdd_s::ShowAllergyInfo) == 1);
static_assert(offsetof(modelMdd_s, MenuKeyAccess) == 492 && sizeof(modelMdd_s::MenuKeyAccess) == 1);
static_assert(offsetof(modelMdd_s, FinishedExtraText) == 493 && sizeof(modelMdd_s::FinishedExtraText) == 1);
static_assert(offsetof(modelMdd_s, BrewScreenStopButtonVisible) == 494 && sizeof(modelMdd_s::BrewScreenStopButtonVisible) == 1);
static_assert(offsetof(modelMdd_s, CanisterEmptyDetection) == 495 && sizeof(modelMdd_s::CanisterEmptyDetection) == 1);
static_assert(offsetof(modelMdd_s, CustomTheme) == 496 && sizeof(modelMdd_s::CustomTheme) == 1);
// This two-byte field sits at the odd offset 497 and ServiceMonths fills 499, which brings the PIN
// block to 500. The pair has the same shape as the rinse and clean groups, a wide amount followed
// by a one-byte time.
static_assert(offsetof(modelMdd_s, ServiceLiters) == 497 && sizeof(modelMdd_s::ServiceLiters) == 2);
static_assert(offsetof(modelMdd_s, ServiceMonths) == 499 && sizeof(modelMdd_s::ServiceMonths) == 1);
// Four PIN fields of five bytes each lie back to back, at 500 + 5 * n for n from 0 to 3, and end
// at 519. They are a kind of their own in the field table, so their five bytes are not handled as
// a number or as ordinary text.
static_assert(offsetof(modelMdd_s, PinCodeOperatorMenu) == 500 && sizeof(modelMdd_s::PinCodeOperatorMenu) == 5);
static_assert(offsetof(modelMdd_s, PinCodeServiceMenu) == 505 && sizeof(modelMdd_s::PinCodeServiceMenu) == 5);
static_assert(offsetof(modelMdd_s, PinCodeFreeVend) == 510 && sizeof(modelMdd_s::PinCodeFreeVend) == 5);
static_assert(offsetof(modelMdd_s, PinCodeRecipe) == 515 && sizeof(modelMdd_s::PinCodeRecipe) == 5);
// From here on many member names begin with a small letter, and the rows of mdd_fields repeat that
// exactly. The spelling matters because rec_findField compares case: "BlinkLedDuringBrew" would
// not find this field.
static_assert(offsetof(modelMdd_s, blinkLedDuringBrew) == 520 && sizeof(modelMdd_s::blinkLedDuringBrew) == 1);
static_assert(offsetof(modelMdd_s, dispenseLedPwmEco) == 521 && sizeof(modelMdd_s::dispenseLedPwmEco) == 1);
static_assert(offsetof(modelMdd_s, blinkLedBeforeBrew) == 522 && sizeof(modelMdd_s::blinkLedBeforeBrew) == 1);
// A fourth kind of place for text: one 32-byte name between single-byte settings, filling 523 to
// 554. recipeReadyDelay at 555 confirms that no padding follows it.
static_assert(offsetof(modelMdd_s, brandName) == 523 && sizeof(modelMdd_s::brandName) == 32);
static_assert(offsetof(modelMdd_s, recipeReadyDelay) == 555 && sizeof(modelMdd_s::recipeReadyDelay) == 1);
static_assert(offsetof(modelMdd_s, dispenseIndicationOnScreen) == 556 && sizeof(modelMdd_s::dispenseIndicationOnScreen) == 1);
// This fifth PIN field stands apart from the four at 500 to 519. Stepping on by five bytes from
// PinCodeRecipe would reach blinkLedDuringBrew at 520 and not this field, so a loop over the PINs
// must take each offset from its own row.
static_assert(offsetof(modelMdd_s, PinCodeServicePLus) == 557 && sizeof(modelMdd_s::PinCodeServicePLus) == 5);
static_assert(offsetof(modelMdd_s, PLUfunctionEnabled) == 562 && sizeof(modelMdd_s::PLUfunctionEnabled) == 1);
static_assert(offsetof(modelMdd_s, teaModuleConnected) == 563 && sizeof(modelMdd_s::teaModuleConnected) == 1);
static_assert(offsetof(modelMdd_s, clockScreenSaverOptions) == 564 && sizeof(modelMdd_s::clockScreenSaverOptions) == 2);
static_assert(offsetof(modelMdd_s, externalPumpAttached) == 566 && sizeof(modelMdd_s::externalPumpAttached) == 1);
// Four bytes wide like the periods at the start of the record, but its table row calls it an
// unsigned value. The width alone therefore does not tell how four bytes are to be read. It fills
// 567 to 570, with the two one-byte times directly behind it.
static_assert(offsetof(modelMdd_s, temporaryLanguages) == 567 && sizeof(modelMdd_s::temporaryLanguages) == 4);
static_assert(offsetof(modelMdd_s, temporaryLanguageTime1) == 571 && sizeof(modelMdd_s::temporaryLanguageTime1) == 1);
static_assert(offsetof(modelMdd_s, temporaryLanguageTime2) == 572 && sizeof(modelMdd_s::temporaryLanguageTime2) == 1);
// This text has 30 bytes, not the 32 of the other text fields in the record. Copying 32 bytes into
// it would write two bytes past its end. It is the last field asserted for this struct and ends at
// 573 + 30 = 603, so a field added behind it would start there if the packing is kept.
static_assert(offsetof(modelMdd_s, MachineLocation) == 573 && sizeof(modelMdd_s::MachineLocation) == 30);

// The variant record counts from 0, while the other model records start their own fields at 35
// behind the common header. Its offsets are therefore relative to the start of one variant record,
// and code must add the position of that record before it uses them on a larger buffer.
static_assert(offsetof(modelVariantMvd_s, VariantName) == 0 && sizeof(modelVariantMvd_s::VariantName) == 32);
static_assert(offsetof(modelVariantMvd_s, Revision) == 32 && sizeof(modelVariantMvd_s::Revision) == 1);
// Six one-byte factors in ingredient order: ingredient n lies at 32 + n, so ingredient 4 is at 36.
// The numbering in the names starts at 1, and an index that starts at 0 has to use 33 + index.
static_assert(offsetof(modelVariantMvd_s, FactorTimeToGramsIngredient1) == 33 && sizeof(modelVariantMvd_s::FactorTimeToGramsIngredient1) == 1);
static_assert(offsetof(modelVariantMvd_s, FactorTimeToGramsIngredient2) == 34 && sizeof(modelVariantMvd_s::FactorTimeToGramsIngredient2) == 1);
static_assert(offsetof(modelVariantMvd_s, FactorTimeToGramsIngredient3) == 35 && sizeof(modelVariantMvd_s::FactorTimeToGramsIngredient3) == 1);
static_assert(offsetof(modelVariantMvd_s, FactorTimeToGramsIngredient4) == 36 && sizeof(modelVariantMvd_s::FactorTimeToGramsIngredient4) == 1);
static_assert(offsetof(modelVariantMvd_s, FactorTimeToGramsIngredient5) == 37 && sizeof(modelVariantMvd_s::FactorTimeToGramsIngredient5) == 1);
static_assert(offsetof(modelVariantMvd_s, FactorTimeToGramsIngredient6) == 38 && sizeof(modelVariantMvd_s::FactorTimeToGramsIngredient6) == 1);
// Canister weights are two bytes each, at 39 + 2 * (n - 1): canister 4 is at 45. All six start at
// odd offsets, so this struct depends on packing as well. The weights end at 50, directly before
// the one-byte contents.
static_assert(offsetof(modelVariantMvd_s, Canister1Weight) == 39 && sizeof(modelVariantMvd_s::Canister1Weight) == 2);
static_assert(offsetof(modelVariantMvd_s, Canister2Weight) == 41 && sizeof(modelVariantMvd_s::Canister2Weight) == 2);
static_assert(offsetof(modelVariantMvd_s, Canister3Weight) == 43 && sizeof(modelVariantMvd_s::Canister3Weight) == 2);
static_assert(offsetof(modelVariantMvd_s, Canister4Weight) == 45 && sizeof(modelVariantMvd_s::Canister4Weight) == 2);
static_assert(offsetof(modelVariantMvd_s, Canister5Weight) == 47 && sizeof(modelVariantMvd_s::Canister5Weight) == 2);
static_assert(offsetof(modelVariantMvd_s, Canister6Weight) == 49 && sizeof(modelVariantMvd_s::Canister6Weight) == 2);
// The contents use one byte per canister at 50 + n. Canister 4, for example, has its factor at 36,
// its weight at 45 and its content at 54: the data is grouped by property, so there is no single
// block for one canister.
static_assert(offsetof(modelVariantMvd_s, ContentCanister1) == 51 && sizeof(modelVariantMvd_s::ContentCanister1) == 1);
static_assert(offsetof(modelVariantMvd_s, ContentCanister2) == 52 && sizeof(modelVariantMvd_s::ContentCanister2) == 1);
static_assert(offsetof(modelVariantMvd_s, ContentCanister3) == 53 && sizeof(modelVariantMvd_s::ContentCanister3) == 1);
static_assert(offsetof(modelVariantMvd_s, ContentCanister4) == 54 && sizeof(modelVariantMvd_s::ContentCanister4) == 1);
static_assert(offsetof(modelVariantMvd_s, ContentCanister5) == 55 && sizeof(modelVariantMvd_s::ContentCanister5) == 1);
static_assert(offsetof(modelVariantMvd_s, ContentCanister6) == 56 && sizeof(modelVariantMvd_s::ContentCanister6) == 1);
// One four-byte value serves the whole record rather than one value per canister, and it ends the
// record at 57 + 4 = 61. Fields of similar name have other widths: the recipe's RangeConfiguration
// has one byte, and the RangeConfig entry of the limit record is listed with two. Take the width
// from the row in use.
static_assert(offsetof(modelVariantMvd_s, CanisterRangeConfiguration) == 57 && sizeof(modelVariantMvd_s::CanisterRangeConfiguration) == 4);

// The machine record starts its own fields at 35, since the header takes 0 to 34. Its description
// is a separate 32-byte text in addition to the model name in the header, and ends at 66.
static_assert(offsetof(modelMda_s, ModelDescription) == 35 && sizeof(modelMda_s::ModelDescription) == 32);
// Valve n has its flow rate at 66 + n, so valve 6 is at 72. KW3FlowRate continues the run at 73,
// which means a loop that goes one step past the sixth valve would read a real but different
// setting.
static_assert(offsetof(modelMda_s, Valve1FlowRate) == 67 && sizeof(modelMda_s::Valve1FlowRate) == 1);
static_assert(offsetof(modelMda_s, Valve2FlowRate) == 68 && sizeof(modelMda_s::Valve2FlowRate) == 1);
static_assert(offsetof(modelMda_s, Valve3FlowRate) == 69 && sizeof(modelMda_s::Valve3FlowRate) == 1);
static_assert(offsetof(modelMda_s, Valve4FlowRate) == 70 && sizeof(modelMda_s::Valve4FlowRate) == 1);
static_assert(offsetof(modelMda_s, Valve5FlowRate) == 71 && sizeof(modelMda_s::Valve5FlowRate) == 1);
static_assert(offsetof(modelMda_s, Valve6FlowRate) == 72 && sizeof(modelMda_s::Valve6FlowRate) == 1);
static_assert(offsetof(modelMda_s, KW3FlowRate) == 73 && sizeof(modelMda_s::KW3FlowRate) == 1);
// The PIN has the same five-byte width as those in modelMdd_s and fills 74 to 78. It lies in the
// machine record, so a search for its name in mdd_fields finds nothing; mda_fields is the table to
// use.
static_assert(offsetof(modelMda_s, PinCodeHiddenMenu) == 74 && sizeof(modelMda_s::PinCodeHiddenMenu) == 5);
static_assert(offsetof(modelMda_s, DelaySwitchOffColdWater) == 79 && sizeof(modelMda_s::DelaySwitchOffColdWater) == 1);
static_assert(offsetof(modelMda_s, DelaySwitchOnColdWater) == 80 && sizeof(modelMda_s::DelaySwitchOnColdWater) == 1);
static_assert(offsetof(modelMda_s, NormalMaxOnTimeColdWater) == 81 && sizeof(modelMda_s::NormalMaxOnTimeColdWater) == 1);
static_assert(offsetof(modelMda_s, FirstMaxOnTimeColdWater) == 82 && sizeof(modelMda_s::FirstMaxOnTimeColdWater) == 1);
// Five two-byte currents fill 83 to 92, all at odd offsets. The order is brewer, valve,
// ingredient, mixer, fan, and differs from the mixer, ingredient, valve order of the motor
// currents further down, so the two groups cannot be walked with one index.
static_assert(offsetof(modelMda_s, BrewerContinuousCurrent) == 83 && sizeof(modelMda_s::BrewerContinuousCurrent) == 2);
static_assert(offsetof(modelMda_s, ValveContinuousCurrent) == 85 && sizeof(modelMda_s::ValveContinuousCurrent) == 2);
static_assert(offsetof(modelMda_s, IngrContinuousCurrent) == 87 && sizeof(modelMda_s::IngrContinuousCurrent) == 2);
static_assert(offsetof(modelMda_s, MixerContinuousCurrent) == 89 && sizeof(modelMda_s::MixerContinuousCurrent) == 2);
static_assert(offsetof(modelMda_s, FanContinuousCurrent) == 91 && sizeof(modelMda_s::FanContinuousCurrent) == 2);
// A run of 23 one-byte settings starts here and goes on to 115 without a gap. Inserting a byte
// anywhere in it would shift the rest of the record, and old files would then be read with each
// later value in the wrong member.
static_assert(offsetof(modelMda_s, MixerStartSpeed) == 93 && sizeof(modelMda_s::MixerStartSpeed) == 1);
static_assert(offsetof(modelMda_s, MixerStartTime) == 94 && sizeof(modelMda_s::MixerStartTime) == 1);
static_assert(offsetof(modelMda_s, CanisterFillSteps) == 95 && sizeof(modelMda_s::CanisterFillSteps) == 1);
static_assert(offsetof(modelMda_s, CanisterAlmostEmptyLevel) == 96 && sizeof(modelMda_s::CanisterAlmostEmptyLevel) == 1);
static_assert(offsetof(modelMda_s, CanisterEmptyLevel) == 97 && sizeof(modelMda_s::CanisterEmptyLevel) == 1);
static_assert(offsetof(modelMda_s, CalibrationTimeIngredients) == 98 && sizeof(modelMda_s::CalibrationTimeIngredients) == 1);
static_assert(offsetof(modelMda_s, BoilerCleanTemperature) == 99 && sizeof(modelMda_s::BoilerCleanTemperature) == 1);
static_assert(offsetof(modelMda_s, CleaningManualTime) == 100 && sizeof(modelMda_s::CleaningManualTime) == 1);
static_assert(offsetof(modelMda_s, MixerWaterVolume) == 101 && sizeof(modelMda_s::MixerWaterVolume) == 1);
static_assert(offsetof(modelMda_s, HotWaterVolumeMixerRinse) == 102 && sizeof(modelMda_s::HotWaterVolumeMixerRinse) == 1);
static_assert(offsetof(modelMda_s, NumberOfRinses) == 103 && sizeof(modelMda_s::NumberOfRinses) == 1);
static_assert(offsetof(modelMda_s, DisableTemperatureBlocked) == 104 && sizeof(modelMda_s::DisableTemperatureBlocked) == 1);
static_assert(offsetof(modelMda_s, CoinChangeMin) == 105 && sizeof(modelMda_s::CoinChangeMin) == 1);
static_assert(offsetof(modelMda_s, BoilerTimeout) == 106 && sizeof(modelMda_s::BoilerTimeout) == 1);
static_assert(offsetof(modelMda_s, MaxHeaterOnTime) == 107 && sizeof(modelMda_s::MaxHeaterOnTime) == 1);
static_assert(offsetof(modelMda_s, MaxColdWaterTapOnTime) == 108 && sizeof(modelMda_s::MaxColdWaterTapOnTime) == 1);
static_assert(offsetof(modelMda_s, TemperatureCorrection) == 109 && sizeof(modelMda_s::TemperatureCorrection) == 1);
static_assert(offsetof(modelMda_s, TemperatureErrorMax) == 110 && sizeof(modelMda_s::TemperatureErrorMax) == 1);
static_assert(offsetof(modelMda_s, TemperatureErrorMin) == 111 && sizeof(modelMda_s::TemperatureErrorMin) == 1);
static_assert(offsetof(modelMda_s, ClearCumulativeOnTimeHeater) == 112 && sizeof(modelMda_s::ClearCumulativeOnTimeHeater) == 1);
static_assert(offsetof(modelMda_s, MaxCurrentErrors) == 113 && sizeof(modelMda_s::MaxCurrentErrors) == 1);
static_assert(offsetof(modelMda_s, ShotTimeOut) == 114 && sizeof(modelMda_s::ShotTimeOut) == 1);
static_assert(offsetof(modelMda_s, ClearCumulativeOnTimeTap) == 115 && sizeof(modelMda_s::ClearCumulativeOnTimeTap) == 1);
// The one two-byte field between two runs of single bytes. It fills 116 and 117, so the next
// setting is at 118; storing more than 255 in it is possible, which is not so for the neighbouring
// timeouts.
static_assert(offsetof(modelMda_s, TextVisibleTimeout) == 116 && sizeof(modelMda_s::TextVisibleTimeout) == 2);
static_assert(offsetof(modelMda_s, PinCodeValidTime) == 118 && sizeof(modelMda_s::PinCodeValidTime) == 1);
static_assert(offsetof(modelMda_s, BoilerOnAtKw1) == 119 && sizeof(modelMda_s::BoilerOnAtKw1) == 1);
static_assert(offsetof(modelMda_s, DuoTextPeriod) == 120 && sizeof(modelMda_s::DuoTextPeriod) == 1);
static_assert(offsetof(modelMda_s, EcoDeltaTemperature) == 121 && sizeof(modelMda_s::EcoDeltaTemperature) == 1);
static_assert(offsetof(modelMda_s, BoilerE6ErrorDelay) == 122 && sizeof(modelMda_s::BoilerE6ErrorDelay) == 1);
static_assert(offsetof(modelMda_s, StopBrewingRinseVolume) == 123 && sizeof(modelMda_s::StopBrewingRinseVolume) == 1);
static_assert(offsetof(modelMda_s, CleanTouchScreenTime) == 124 && sizeof(modelMda_s::CleanTouchScreenTime) == 1);
static_assert(offsetof(modelMda_s, FineTuneTimeOut) == 125 && sizeof(modelMda_s::FineTuneTimeOut) == 1);
static_assert(offsetof(modelMda_s, DispenseLedIdle) == 126 && sizeof(modelMda_s::DispenseLedIdle) == 1);
static_assert(offsetof(modelMda_s, DispenseLedBlinkTime) == 127 && sizeof(modelMda_s::DispenseLedBlinkTime) == 1);
static_assert(offsetof(modelMda_s, DispenseLedPwmStandby) == 128 && sizeof(modelMda_s::DispenseLedPwmStandby) == 1);
static_assert(offsetof(modelMda_s, DispenseLedFadeInTime) == 129 && sizeof(modelMda_s::DispenseLedFadeInTime) == 1);
static_assert(offsetof(modelMda_s, DispenseLedFadeOutTime) == 130 && sizeof(modelMda_s::DispenseLedFadeOutTime) == 1);
static_assert(offsetof(modelMda_s, EcoBacklightPwm) == 131 && sizeof(modelMda_s::EcoBacklightPwm) == 1);
static_assert(offsetof(modelMda_s, StandbyBacklightPwm) == 132 && sizeof(modelMda_s::StandbyBacklightPwm) == 1);
// Nominal and maximal current come as pairs of two-byte values, so each motor or valve takes four
// bytes: mixer at 133, ingredient motor at 137, valve at 141, each with its maximum two bytes
// later. The two single currents behind the pairs end the record at 147 + 2 = 149.
static_assert(offsetof(modelMda_s, MixerMotorNominalCurrent) == 133 && sizeof(modelMda_s::MixerMotorNominalCurrent) == 2);
static_assert(offsetof(modelMda_s, MixerMotorMaximalCurrent) == 135 && sizeof(modelMda_s::MixerMotorMaximalCurrent) == 2);
static_assert(offsetof(modelMda_s, IngrMotorNominalCurrent) == 137 && sizeof(modelMda_s::IngrMotorNominalCurrent) == 2);
static_assert(offsetof(modelMda_s, IngrMotorMaximalCurrent) == 139 && sizeof(modelMda_s::IngrMotorMaximalCurrent) == 2);
static_assert(offsetof(modelMda_s, ValveNominalCurrent) == 141 && sizeof(modelMda_s::ValveNominalCurrent) == 2);
static_assert(offsetof(modelMda_s, ValveMaximalCurrent) == 143 && sizeof(modelMda_s::ValveMaximalCurrent) == 2);
static_assert(offsetof(modelMda_s, KW1extraCurrent) == 145 && sizeof(modelMda_s::KW1extraCurrent) == 2);
static_assert(offsetof(modelMda_s, HeaterRelaisCurrent) == 147 && sizeof(modelMda_s::HeaterRelaisCurrent) == 2);

// Recipe offsets count from the start of one recipe, with no common header in front. The same
// table can so be used for each recipe in a row of them, once the start of that recipe has been
// added.
static_assert(offsetof(recipe_s, NameIndex) == 0 && sizeof(recipe_s::NameIndex) == 1);
// The id takes two bytes directly behind the one-byte name index, so it starts at the odd offset
// 1. As in the other records, the struct must stay packed or this field would already move to 2.
static_assert(offsetof(recipe_s, Id) == 1 && sizeof(recipe_s::Id) == 2);
static_assert(offsetof(recipe_s, ScreenPosition) == 3 && sizeof(recipe_s::ScreenPosition) == 1);
static_assert(offsetof(recipe_s, Icon) == 4 && sizeof(recipe_s::Icon) == 1);
static_assert(offsetof(recipe_s, Active) == 5 && sizeof(recipe_s::Active) == 1);
// Prices are ordered by level first and by cup size second. With low as 0 and high as 1, and
// small, normal and large as 0 to 2, the offset is 6 + 2 * (3 * level + size). PriceHighNormal
// gives 6 + 2 * (3 + 1) = 14.
static_assert(offsetof(recipe_s, PriceLowSmall) == 6 && sizeof(recipe_s::PriceLowSmall) == 2);
static_assert(offsetof(recipe_s, PriceLowNormal) == 8 && sizeof(recipe_s::PriceLowNormal) == 2);
static_assert(offsetof(recipe_s, PriceLowLarge) == 10 && sizeof(recipe_s::PriceLowLarge) == 2);
static_assert(offsetof(recipe_s, PriceHighSmall) == 12 && sizeof(recipe_s::PriceHighSmall) == 2);
static_assert(offsetof(recipe_s, PriceHighNormal) == 14 && sizeof(recipe_s::PriceHighNormal) == 2);
static_assert(offsetof(recipe_s, PriceHighLarge) == 16 && sizeof(recipe_s::PriceHighLarge) == 2);
// The cup volumes follow in the same small, normal, large order as the prices, at 18 + 2 * size,
// so one size index fits both. The PLU codes near the end of the record keep this order too.
static_assert(offsetof(recipe_s, CupVolumeSmall) == 18 && sizeof(recipe_s::CupVolumeSmall) == 2);
static_assert(offsetof(recipe_s, CupVolumeNormal) == 20 && sizeof(recipe_s::CupVolumeNormal) == 2);
static_assert(offsetof(recipe_s, CupVolumeLarge) == 22 && sizeof(recipe_s::CupVolumeLarge) == 2);
static_assert(offsetof(recipe_s, Multicup) == 24 && sizeof(recipe_s::Multicup) == 1);
static_assert(offsetof(recipe_s, RecipeKeyFunction) == 25 && sizeof(recipe_s::RecipeKeyFunction) == 1);
static_assert(offsetof(recipe_s, PushAndHold) == 26 && sizeof(recipe_s::PushAndHold) == 1);
static_assert(offsetof(recipe_s, LeakOutTime) == 27 && sizeof(recipe_s::LeakOutTime) == 1);
static_assert(offsetof(recipe_s, AllergensInfo) == 28 && sizeof(recipe_s::AllergensInfo) == 1);
// Both positions have one byte and are listed as signed in recipe_fields, so they cover -128 to
// 127. A stored byte of 0xFF means -1 here; read as unsigned it would become 255 and fall on the
// wrong side of a range check.
static_assert(offsetof(recipe_s, HorizontalPosition) == 29 && sizeof(recipe_s::HorizontalPosition) == 1);
static_assert(offsetof(recipe_s, VerticalPosition) == 30 && sizeof(recipe_s::VerticalPosition) == 1);
static_assert(offsetof(recipe_s, Function) == 31 && sizeof(recipe_s::Function) == 1);
static_assert(offsetof(recipe_s, CustomizationFlags) == 32 && sizeof(recipe_s::CustomizationFlags) == 1);
// The custom name has 32 bytes of storage from 33 to 64. The single-byte settings that follow it
// end at 69, which is exactly where the three embedded units begin.
static_assert(offsetof(recipe_s, CustomName) == 33 && sizeof(recipe_s::CustomName) == 32);
static_assert(offsetof(recipe_s, CustomIconNumber) == 65 && sizeof(recipe_s::CustomIconNumber) == 1);
static_assert(offsetof(recipe_s, AdditiveMilk) == 66 && sizeof(recipe_s::AdditiveMilk) == 1);
static_assert(offsetof(recipe_s, AdditiveSugar) == 67 && sizeof(recipe_s::AdditiveSugar) == 1);
static_assert(offsetof(recipe_s, StandardDecaf) == 68 && sizeof(recipe_s::StandardDecaf) == 1);
static_assert(offsetof(recipe_s, CupSizes) == 69 && sizeof(recipe_s::CupSizes) == 1);
// The offset jumps from 69 to 118 because three units of 16 bytes lie between: 70 + 3 * 16 = 118.
// From here wait and amount alternate in single bytes, so DV5wait is 118 + 2 = 120 and DV5 is 121.
// The wait fields here have one byte, while DVwait inside a unit has two, so a value above 255
// fits there and not here.
static_assert(offsetof(recipe_s, DV4wait) == 118 && sizeof(recipe_s::DV4wait) == 1);
static_assert(offsetof(recipe_s, DV4) == 119 && sizeof(recipe_s::DV4) == 1);
static_assert(offsetof(recipe_s, DV5wait) == 120 && sizeof(recipe_s::DV5wait) == 1);
static_assert(offsetof(recipe_s, DV5) == 121 && sizeof(recipe_s::DV5) == 1);
static_assert(offsetof(recipe_s, DV6wait) == 122 && sizeof(recipe_s::DV6wait) == 1);
static_assert(offsetof(recipe_s, DV6) == 123 && sizeof(recipe_s::DV6) == 1);
static_assert(offsetof(recipe_s, KW3wait) == 124 && sizeof(recipe_s::KW3wait) == 1);
static_assert(offsetof(recipe_s, KW3) == 125 && sizeof(recipe_s::KW3) == 1);
// Ranges and strengths are two blocks of six single bytes: ingredient n has its range at 125 + n
// and its strength at 131 + n. For ingredient 3 that gives 128 and 134. The ranges are listed as
// unsigned and the strengths as signed, although both have the same width.
static_assert(offsetof(recipe_s, RangeIngredient1) == 126 && sizeof(recipe_s::RangeIngredient1) == 1);
static_assert(offsetof(recipe_s, RangeIngredient2) == 127 && sizeof(recipe_s::RangeIngredient2) == 1);
static_assert(offsetof(recipe_s, RangeIngredient3) == 128 && sizeof(recipe_s::RangeIngredient3) == 1);
static_assert(offsetof(recipe_s, RangeIngredient4) == 129 && sizeof(recipe_s::RangeIngredient4) == 1);
static_assert(offsetof(recipe_s, RangeIngredient5) == 130 && sizeof(recipe_s::RangeIngredient5) == 1);
static_assert(offsetof(recipe_s, RangeIngredient6) == 131 && sizeof(recipe_s::RangeIngredient6) == 1);
static_assert(offsetof(recipe_s, Strength1) == 132 && sizeof(recipe_s::Strength1) == 1);
static_assert(offsetof(recipe_s, Strength2) == 133 && sizeof(recipe_s::Strength2) == 1);
static_assert(offsetof(recipe_s, Strength3) == 134 && sizeof(recipe_s::Strength3) == 1);
static_assert(offsetof(recipe_s, Strength4) == 135 && sizeof(recipe_s::Strength4) == 1);
static_assert(offsetof(recipe_s, Strength5) == 136 && sizeof(recipe_s::Strength5) == 1);
static_assert(offsetof(recipe_s, Strength6) == 137 && sizeof(recipe_s::Strength6) == 1);
static_assert(offsetof(recipe_s, byPassEnabled) == 138 && sizeof(recipe_s::byPassEnabled) == 1);
static_assert(offsetof(recipe_s, RangeConfiguration) == 139 && sizeof(recipe_s::RangeConfiguration) == 1);
static_assert(offsetof(recipe_s, CountRecipeTwice) == 140 && sizeof(recipe_s::CountRecipeTwice) == 1);
static_assert(offsetof(recipe_s, leftRecipeIcon) == 141 && sizeof(recipe_s::leftRecipeIcon) == 1);
static_assert(offsetof(recipe_s, rightRecipeIcon) == 142 && sizeof(recipe_s::rightRecipeIcon) == 1);
// The vegan icon has its own pair of signed one-byte coordinates. In recipe_fields they use the
// same limit id as HorizontalPosition and VerticalPosition, so all four coordinates keep to one
// common range.
static_assert(offsetof(recipe_s, veganIconHorizontal) == 143 && sizeof(recipe_s::veganIconHorizontal) == 1);
static_assert(offsetof(recipe_s, veganIconVertical) == 144 && sizeof(recipe_s::veganIconVertical) == 1);
static_assert(offsetof(recipe_s, veganRecipeLink) == 145 && sizeof(recipe_s::veganRecipeLink) == 1);
static_assert(offsetof(recipe_s, blendSizeMilk) == 146 && sizeof(recipe_s::blendSizeMilk) == 1);
// Three two-byte codes at 147 + 2 * size, again at odd offsets. They end at 152, externalProduct
// fills 153, and the asserted part of a recipe is thus 154 bytes long.
static_assert(offsetof(recipe_s, pluCodeSmall) == 147 && sizeof(recipe_s::pluCodeSmall) == 2);
static_assert(offsetof(recipe_s, pluCodeNormal) == 149 && sizeof(recipe_s::pluCodeNormal) == 2);
static_assert(offsetof(recipe_s, pluCodeLarge) == 151 && sizeof(recipe_s::pluCodeLarge) == 2);
static_assert(offsetof(recipe_s, externalProduct) == 153 && sizeof(recipe_s::externalProduct) == 1);
// The three units are checked by start only, since their inner layout is asserted once for unit_s.
// The distance of 16 between them matches the last unit field, one byte at 15. A larger unit_s
// would push unit2 away from 86 and stop the build here, before DV4wait at 118 could move
// unnoticed.
static_assert(offsetof(recipe_s, unit1) == 70 && offsetof(recipe_s, unit2) == 86 && offsetof(recipe_s, unit3) == 102);

// Unit offsets are relative to the unit, not to the recipe. To reach a field in a recipe, add the
// start of the unit: Mixer of unit3 is 102 + 12 = 114. This wait is the one two-byte field of a
// unit, so DV lies at 2.
static_assert(offsetof(unit_s, DVwait) == 0 && sizeof(unit_s::DVwait) == 2);
static_assert(offsetof(unit_s, DV) == 2 && sizeof(unit_s::DV) == 1);
static_assert(offsetof(unit_s, RinseWait) == 3 && sizeof(unit_s::RinseWait) == 1);
static_assert(offsetof(unit_s, Rinse) == 4 && sizeof(unit_s::Rinse) == 1);
// Ingredients A and B are two groups of wait, amount and steps, three bytes each, at 5 and at 8.
// Adding 3 to an offset of group A gives the same field of group B: stepsA at 7 becomes stepsB at
// 10.
static_assert(offsetof(unit_s, IngredientAwait) == 5 && sizeof(unit_s::IngredientAwait) == 1);
static_assert(offsetof(unit_s, IngredientA) == 6 && sizeof(unit_s::IngredientA) == 1);
static_assert(offsetof(unit_s, stepsA) == 7 && sizeof(unit_s::stepsA) == 1);
static_assert(offsetof(unit_s, IngredientBwait) == 8 && sizeof(unit_s::IngredientBwait) == 1);
static_assert(offsetof(unit_s, IngredientB) == 9 && sizeof(unit_s::IngredientB) == 1);
static_assert(offsetof(unit_s, stepsB) == 10 && sizeof(unit_s::stepsB) == 1);
// The mixer settings take the last five bytes of the unit, 11 to 15, which makes a unit 16 bytes
// long. The speed ratio lies between the two speeds, so MixerSpeed2 is two bytes behind
// MixerSpeed1 and not one.
static_assert(offsetof(unit_s, MixerWait) == 11 && sizeof(unit_s::MixerWait) == 1);
static_assert(offsetof(unit_s, Mixer) == 12 && sizeof(unit_s::Mixer) == 1);
static_assert(offsetof(unit_s, MixerSpeed1) == 13 && sizeof(unit_s::MixerSpeed1) == 1);
static_assert(offsetof(unit_s, MixerSpeedRatio) == 14 && sizeof(unit_s::MixerSpeedRatio) == 1);
static_assert(offsetof(unit_s, MixerSpeed2) == 15 && sizeof(unit_s::MixerSpeed2) == 1);

// Entries of the limit record are not three times the width of their value. In mdm_triples a row
// of width 1 takes 3 bytes and a row of width 2 takes 4, so the next entry starts at offset +
// width + 2: CupVolume gives 35 + 2 + 2 = 39 and Strength 39 + 1 + 2 = 42. These asserts name
// starts only, and each start also confirms the length of the entry in front of it.
static_assert(offsetof(modelMdm_s, CupVolume) == 35);
static_assert(offsetof(modelMdm_s, Strength) == 39);
static_assert(offsetof(modelMdm_s, Price) == 42);
static_assert(offsetof(modelMdm_s, MultiCup) == 46);
static_assert(offsetof(modelMdm_s, KeySwitch) == 49);
static_assert(offsetof(modelMdm_s, LeakOutTime) == 52);
// The wide entries break the steps of three: WaterWT runs from 55 to 58, so Water is at 59 and not
// at 58. Computing an offset as 35 + 3 * index is therefore wrong from the second entry on.
static_assert(offsetof(modelMdm_s, WaterWT) == 55);
static_assert(offsetof(modelMdm_s, Water) == 59);
static_assert(offsetof(modelMdm_s, RinseWT) == 62);
static_assert(offsetof(modelMdm_s, Rinse) == 65);
static_assert(offsetof(modelMdm_s, IngredientWT) == 68);
static_assert(offsetof(modelMdm_s, Ingredient) == 71);
static_assert(offsetof(modelMdm_s, MixerWT) == 74);
static_assert(offsetof(modelMdm_s, Mixer) == 77);
static_assert(offsetof(modelMdm_s, StrengthRange) == 80);
static_assert(offsetof(modelMdm_s, TemperatureBoiler) == 83);
static_assert(offsetof(modelMdm_s, TemperatureHyst) == 86);
static_assert(offsetof(modelMdm_s, DispenseBlock) == 89);
static_assert(offsetof(modelMdm_s, DispenseRelease) == 92);
static_assert(offsetof(modelMdm_s, TemperatureStandby) == 95);
static_assert(offsetof(modelMdm_s, PostHeatingTime) == 98);
static_assert(offsetof(modelMdm_s, ExtraFanTime) == 101);
static_assert(offsetof(modelMdm_s, IdleFanSpeed) == 105);
static_assert(offsetof(modelMdm_s, BusyFanSpeed) == 108);
// CoinChannel and AcceptationLimit are two wide entries in a row, at 111 and 115, so PointPosition
// follows at 119. One CoinChannel entry stands here against six channel fields in modelMdd_s: this
// record describes ranges by sort of value and not by single field.
static_assert(offsetof(modelMdm_s, CoinChannel) == 111);
static_assert(offsetof(modelMdm_s, AcceptationLimit) == 115);
static_assert(offsetof(modelMdm_s, PointPosition) == 119);
static_assert(offsetof(modelMdm_s, RinseCups) == 122);
static_assert(offsetof(modelMdm_s, RinseDays) == 126);
static_assert(offsetof(modelMdm_s, EcoCooldownTime) == 129);
static_assert(offsetof(modelMdm_s, EcoBoilerTemp) == 132);
static_assert(offsetof(modelMdm_s, IngrMotorSteps) == 135);
static_assert(offsetof(modelMdm_s, RangeConfig) == 138);
static_assert(offsetof(modelMdm_s, ExternReleaseTime) == 142);
static_assert(offsetof(modelMdm_s, PricePolicy) == 145);
static_assert(offsetof(modelMdm_s, MixerSpeed) == 148);
static_assert(offsetof(modelMdm_s, MixerSpeedRatio) == 151);
static_assert(offsetof(modelMdm_s, CleanScreenTime) == 154);
static_assert(offsetof(modelMdm_s, ScreenSaverTimer) == 157);
static_assert(offsetof(modelMdm_s, SlideShowIdleTime) == 160);
static_assert(offsetof(modelMdm_s, AllergyInfo) == 163);
static_assert(offsetof(modelMdm_s, Backlight) == 166);
static_assert(offsetof(modelMdm_s, SystemVolume) == 169);
static_assert(offsetof(modelMdm_s, PosCupLogo) == 172);
static_assert(offsetof(modelMdm_s, FreeDispenseCup) == 175);
static_assert(offsetof(modelMdm_s, FreeDispenseTime) == 178);
static_assert(offsetof(modelMdm_s, SlidesTransitTime) == 181);
static_assert(offsetof(modelMdm_s, MDBTimeoutCashless) == 184);
static_assert(offsetof(modelMdm_s, FactorTimeToGrams) == 187);
static_assert(offsetof(modelMdm_s, CanisterWeight) == 190);
static_assert(offsetof(modelMdm_s, LedEco) == 194);
static_assert(offsetof(modelMdm_s, ServiceLiters) == 197);
static_assert(offsetof(modelMdm_s, ServiceMonths) == 201);
// The last entry has one-byte values, so by the step rule it ends at 204 + 1 + 2 = 207. No later
// start confirms its length, as happens for the entries above. A new entry behind it would start
// at 207 and needs a row in mdm_triples as well.
static_assert(offsetof(modelMdm_s, RecipeReadyDelay) == 204);

// The common header has a table of its own, used together with the table of the record behind it.
// Its last row ends at 34 + 1 = 35, the first offset of mdd_fields, mda_fields and mdm_triples.
// "ModelName" is therefore found here and not in mdd_fields, and a caller that wants to cover a
// whole model record has to search both tables. The variant and recipe tables start at 0 and have
// no header in front.
const T_RECORD_FIELD header_fields[] = {
    {"Version", 0, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ModelRevision", 1, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ModelName", 2, 32, FIELD_TEXT, MDM_NO_LIMITS},
    {"NoOfVariants", 34, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
};
// The count is formed beside the array because sizeof needs the full array type; an extern
// declaration without a bound, or a pointer parameter, could not supply it. It follows added or
// removed rows by itself and is 4 here.
const uint16_t header_fieldsCount = sizeof header_fields / sizeof header_fields[0];

// Rows repeat the numbers of the asserts above, but the compiler does not compare the two. A moved
// or widened field must be changed in the struct, in its assert and in its row, or lookup by name
// would reach other bytes than the struct member. The kind is needed beside the width: four bytes
// are a period in PowerPeriodMonday1 and an unsigned number in temporaryLanguages. Several fields
// may carry one limit id, as RinseMixerCups and CleanMixerCups do, and MDM_NO_LIMITS marks a field
// without a limit entry.
const T_RECORD_FIELD mdd_fields[] = {
    {"PowerPeriodMonday1", 35, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodTuesday1", 39, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodWednesday1", 43, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodThursday1", 47, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodFriday1", 51, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodSaturday1", 55, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodSunday1", 59, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodMonday2", 63, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodTuesday2", 67, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodWednesday2", 71, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodThursday2", 75, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodFriday2", 79, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodSaturday2", 83, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodSunday2", 87, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodMonday3", 91, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodTuesday3", 95, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodWednesday3", 99, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodThursday3", 103, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodFriday3", 107, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodSaturday3", 111, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PowerPeriodSunday3", 115, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodMonday1", 119, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodTuesday1", 123, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodWednesday1", 127, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodThursday1", 131, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodFriday1", 135, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodSaturday1", 139, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodSunday1", 143, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodMonday2", 147, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodTuesday2", 151, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodWednesday2", 155, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodThursday2", 159, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodFriday2", 163, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodSaturday2", 167, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodSunday2", 171, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodMonday3", 175, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodTuesday3", 179, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodWednesday3", 183, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodThursday3", 187, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodFriday3", 191, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodSaturday3", 195, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePeriodSunday3", 199, 4, FIELD_PERIOD, MDM_NO_LIMITS},
    {"PricePolicyMonday1", 203, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicyMonday2", 204, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicyMonday3", 205, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicyTuesday1", 206, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicyTuesday2", 207, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicyTuesday3", 208, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicyWednesday1", 209, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicyWednesday2", 210, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicyWednesday3", 211, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicyThursday1", 212, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicyThursday2", 213, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicyThursday3", 214, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicyFriday1", 215, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicyFriday2", 216, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicyFriday3", 217, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicySaturday1", 218, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicySaturday2", 219, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicySaturday3", 220, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicySunday1", 221, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicySunday2", 222, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PricePolicySunday3", 223, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"Language1", 224, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ShowFlagButton", 225, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"TemperatureBoiler", 226, 1, FIELD_UNSIGNED, MDM_BOILTEMPERATURE_LIMITS},
    {"TemperatureHyst", 227, 1, FIELD_UNSIGNED, MDM_TEMPERATUREHYST_LIMITS},
    {"TemperatureBlock", 228, 1, FIELD_UNSIGNED, MDM_DISPENSEBLOCK_LIMITS},
    {"TemperatureRelease", 229, 1, FIELD_UNSIGNED, MDM_DISPENSERELEASE_LIMITS},
    {"TemperatureStandby", 230, 1, FIELD_UNSIGNED, MDM_TEMPERATURESTBY_LIMITS},
    {"PostHeatingTime", 231, 1, FIELD_UNSIGNED, MDM_POSTHEATINGTIME_LIMITS},
    {"EcoBoilerTemperature", 232, 1, FIELD_UNSIGNED, MDM_ECOBOILTEMPERATURE_LIMITS},
    {"PaymentSystem", 233, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CoinChannel1", 234, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CoinChannel2", 236, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CoinChannel3", 238, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CoinChannel4", 240, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CoinChannel5", 242, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CoinChannel6", 244, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"SingleVend", 246, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"AcceptationLimit", 247, 2, FIELD_UNSIGNED, MDM_ACCEPTATIONLIMIT_LIMITS},
    {"PointPosition", 249, 1, FIELD_UNSIGNED, MDM_POINTPOSITION_LIMITS},
    {"ShowCredit", 250, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"FreeDispense", 251, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PostSelect", 252, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CommittedVend", 253, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CashAndCard", 254, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ExternalRelease", 255, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ExternalReleaseTime", 256, 1, FIELD_UNSIGNED, MDM_EXTERNALRELEASETIME_LIMITS},
    {"FunctionFreeDispense", 257, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"FunctionFreeDispenseCup", 258, 1, FIELD_UNSIGNED, MDM_FREEDISPENSECUP_LIMITS},
    {"FunctionFreeDispenseTime", 259, 1, FIELD_UNSIGNED, MDM_FREEDISPENSETIME_LIMITS},
    {"CurrencySymbolShow", 260, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CurrencySymbolSelect", 261, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CurrencySymbolPosition", 262, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ExternalBlocking", 263, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"RecipeReleaseWithPin", 264, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PaymentVisualization", 265, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"RecipeOverviewInstruction", 266, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PaymentTimeoutMdbCashless", 267, 1, FIELD_UNSIGNED, MDM_MDBTIMEOUTCASHLESS_LIMITS},
    {"RinseObligated", 268, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CleanObligated", 269, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"RinseMixerCups", 270, 2, FIELD_UNSIGNED, MDM_RINSECUPS_LIMITS},
    {"RinseMixerDays", 272, 1, FIELD_UNSIGNED, MDM_RINSEDAYS_LIMITS},
    {"CleanMixerCups", 273, 2, FIELD_UNSIGNED, MDM_RINSECUPS_LIMITS},
    {"CleanMixerDays", 275, 1, FIELD_UNSIGNED, MDM_RINSEDAYS_LIMITS},
    {"ShowClock", 276, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ExtraFanTime", 277, 2, FIELD_UNSIGNED, MDM_EXTRAFANTIME_LIMITS},
    {"IdleFanSpeed", 279, 1, FIELD_UNSIGNED, MDM_IDLEFANSPEED_LIMITS},
    {"BusyFanSpeed", 280, 1, FIELD_UNSIGNED, MDM_BUSYFANSPEED_LIMITS},
    {"EnableQuickResetCounters", 281, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"EnableQuickRecipe", 282, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"EnableFreeDispense", 283, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"IoCupSensors", 284, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"IoMachineRefill", 285, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"DripTrayDetectEnable", 286, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"DemoMode", 287, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"StopButton", 288, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"DirectChoice", 289, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"DayLightSavingTimeOn", 290, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"DayLightSavingTimeZones", 291, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"DayLightSavingTimeOffset", 292, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"TelemetryProtocol", 293, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ShowFavorites", 294, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ShowRecipeRepeat", 295, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CupSensorLeft", 296, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CupSensorMiddle", 297, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CupSensorRight", 298, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"BacklightPwm", 299, 1, FIELD_UNSIGNED, MDM_BACKLIGHTPWM_LIMITS},
    {"DealerName", 300, 32, FIELD_TEXT, MDM_NO_LIMITS},
    {"DealerTelephone", 332, 32, FIELD_TEXT, MDM_NO_LIMITS},
    {"DealerEmail", 364, 32, FIELD_TEXT, MDM_NO_LIMITS},
    {"ExternalWaterTank", 396, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ExternalReservoirOrBottle", 397, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ShowNutritionialInfo", 398, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"LinkMilkSugarActive", 399, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"LinkCupSelectActive", 400, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"BlendName1", 401, 32, FIELD_TEXT, MDM_NO_LIMITS},
    {"BlendName2", 433, 32, FIELD_TEXT, MDM_NO_LIMITS},
    {"LinkBlendSelectActive", 465, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"BlendImage1", 466, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"BlendImage2", 467, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"EcoMode", 468, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"EcoCooldownTime", 469, 1, FIELD_UNSIGNED, MDM_ECOCOOLDOWNTIME_LIMITS},
    {"EcoBacklightOn", 470, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"StandbyBacklightOn", 471, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ScreensaverType", 472, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ScreensaverActivationTime", 473, 1, FIELD_UNSIGNED, MDM_SCREENSAVERTIMER_LIMITS},
    {"RecipesRequirePincode", 474, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ShowLargeRecipeIcons", 475, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"SlideshowIdleTime", 476, 1, FIELD_UNSIGNED, MDM_SLIDESHOWIDLETIME_LIMITS},
    {"ScreensaverSlideShowEffect", 477, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"SlideshowTransitionTime", 478, 1, FIELD_UNSIGNED, MDM_SLIDESTRANSITTIME_LIMITS},
    {"BrewScreenType", 479, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"BrewScreenProgressionVisible", 480, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"LinkVeganActive", 481, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"BrewScreenSlideshowInterval", 482, 1, FIELD_UNSIGNED, MDM_SLIDESHOWIDLETIME_LIMITS},
    {"BrewScreenSlideshowEffect", 483, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"BrewScreenSlideTransitTime", 484, 1, FIELD_UNSIGNED, MDM_SLIDESTRANSITTIME_LIMITS},
    {"ShowCupLogo", 485, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"LogToSD", 486, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ShowBrandName", 487, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ScreensaverShowTouchText", 488, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ScreensaverShowTouchIcon", 489, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"SystemVolume", 490, 1, FIELD_UNSIGNED, MDM_SYSTEMVOLUME_LIMITS},
    {"ShowAllergyInfo", 491, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"MenuKeyAccess", 492, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"FinishedExtraText", 493, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"BrewScreenStopButtonVisible", 494, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CanisterEmptyDetection", 495, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CustomTheme", 496, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ServiceLiters", 497, 2, FIELD_UNSIGNED, MDM_SERVICELITERS_LIMITS},
    {"ServiceMonths", 499, 1, FIELD_UNSIGNED, MDM_SERVICEMONTHS_LIMITS},
    {"PinCodeOperatorMenu", 500, 5, FIELD_PIN, MDM_NO_LIMITS},
    {"PinCodeServiceMenu", 505, 5, FIELD_PIN, MDM_NO_LIMITS},
    {"PinCodeFreeVend", 510, 5, FIELD_PIN, MDM_NO_LIMITS},
    {"PinCodeRecipe", 515, 5, FIELD_PIN, MDM_NO_LIMITS},
    {"blinkLedDuringBrew", 520, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"dispenseLedPwmEco", 521, 1, FIELD_UNSIGNED, MDM_LEDECO_LIMITS},
    {"blinkLedBeforeBrew", 522, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"brandName", 523, 32, FIELD_TEXT, MDM_NO_LIMITS},
    {"recipeReadyDelay", 555, 1, FIELD_UNSIGNED, MDM_RECIPE_READY_DELAY_LIMITS},
    {"dispenseIndicationOnScreen", 556, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PinCodeServicePLus", 557, 5, FIELD_PIN, MDM_NO_LIMITS},
    {"PLUfunctionEnabled", 562, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"teaModuleConnected", 563, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"clockScreenSaverOptions", 564, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"externalPumpAttached", 566, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"temporaryLanguages", 567, 4, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"temporaryLanguageTime1", 571, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"temporaryLanguageTime2", 572, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"MachineLocation", 573, 30, FIELD_TEXT, MDM_NO_LIMITS},
};
// Gives 192, one for each modelMdd_s assert above. Pass this count together with mdd_fields and
// not with another table, since the search trusts it as the end of the array.
const uint16_t mdd_fieldsCount = sizeof mdd_fields / sizeof mdd_fields[0];

// Offsets start at 0, so they apply to one variant record and not to a buffer that begins with the
// header. The six canister weights carry a limit id and share the same one; the other rows have
// none. A field such as CanisterRangeConfiguration is handled as one four-byte number, even though
// the periods of modelMdd_s have the same width.
const T_RECORD_FIELD mvd_fields[] = {
    {"VariantName", 0, 32, FIELD_TEXT, MDM_NO_LIMITS},
    {"Revision", 32, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"FactorTimeToGramsIngredient1", 33, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"FactorTimeToGramsIngredient2", 34, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"FactorTimeToGramsIngredient3", 35, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"FactorTimeToGramsIngredient4", 36, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"FactorTimeToGramsIngredient5", 37, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"FactorTimeToGramsIngredient6", 38, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"Canister1Weight", 39, 2, FIELD_UNSIGNED, MDM_CANISTERWEIGHT_LIMITS},
    {"Canister2Weight", 41, 2, FIELD_UNSIGNED, MDM_CANISTERWEIGHT_LIMITS},
    {"Canister3Weight", 43, 2, FIELD_UNSIGNED, MDM_CANISTERWEIGHT_LIMITS},
    {"Canister4Weight", 45, 2, FIELD_UNSIGNED, MDM_CANISTERWEIGHT_LIMITS},
    {"Canister5Weight", 47, 2, FIELD_UNSIGNED, MDM_CANISTERWEIGHT_LIMITS},
    {"Canister6Weight", 49, 2, FIELD_UNSIGNED, MDM_CANISTERWEIGHT_LIMITS},
    {"ContentCanister1", 51, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ContentCanister2", 52, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ContentCanister3", 53, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ContentCanister4", 54, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ContentCanister5", 55, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ContentCanister6", 56, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CanisterRangeConfiguration", 57, 4, FIELD_UNSIGNED, MDM_NO_LIMITS},
};
// Gives 21 rows. The last one ends at 57 + 4 = 61, and the rows cover the record from 0 to there
// without a gap.
const uint16_t mvd_fieldsCount = sizeof mvd_fields / sizeof mvd_fields[0];

// No row here has a limit id, so rec_findTriple gives nullptr for each of these fields and their
// values are bound by their width alone: 0 to 255 for one byte and 0 to 65535 for two. The rows
// begin at 35, and the names in the header must be looked up in header_fields.
const T_RECORD_FIELD mda_fields[] = {
    {"ModelDescription", 35, 32, FIELD_TEXT, MDM_NO_LIMITS},
    {"Valve1FlowRate", 67, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"Valve2FlowRate", 68, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"Valve3FlowRate", 69, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"Valve4FlowRate", 70, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"Valve5FlowRate", 71, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"Valve6FlowRate", 72, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"KW3FlowRate", 73, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PinCodeHiddenMenu", 74, 5, FIELD_PIN, MDM_NO_LIMITS},
    {"DelaySwitchOffColdWater", 79, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"DelaySwitchOnColdWater", 80, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"NormalMaxOnTimeColdWater", 81, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"FirstMaxOnTimeColdWater", 82, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"BrewerContinuousCurrent", 83, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ValveContinuousCurrent", 85, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"IngrContinuousCurrent", 87, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"MixerContinuousCurrent", 89, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"FanContinuousCurrent", 91, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"MixerStartSpeed", 93, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"MixerStartTime", 94, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CanisterFillSteps", 95, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CanisterAlmostEmptyLevel", 96, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CanisterEmptyLevel", 97, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CalibrationTimeIngredients", 98, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"BoilerCleanTemperature", 99, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CleaningManualTime", 100, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"MixerWaterVolume", 101, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"HotWaterVolumeMixerRinse", 102, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"NumberOfRinses", 103, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"DisableTemperatureBlocked", 104, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CoinChangeMin", 105, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"BoilerTimeout", 106, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"MaxHeaterOnTime", 107, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"MaxColdWaterTapOnTime", 108, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"TemperatureCorrection", 109, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"TemperatureErrorMax", 110, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"TemperatureErrorMin", 111, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ClearCumulativeOnTimeHeater", 112, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"MaxCurrentErrors", 113, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ShotTimeOut", 114, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ClearCumulativeOnTimeTap", 115, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"TextVisibleTimeout", 116, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PinCodeValidTime", 118, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"BoilerOnAtKw1", 119, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"DuoTextPeriod", 120, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"EcoDeltaTemperature", 121, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"BoilerE6ErrorDelay", 122, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"StopBrewingRinseVolume", 123, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CleanTouchScreenTime", 124, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"FineTuneTimeOut", 125, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"DispenseLedIdle", 126, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"DispenseLedBlinkTime", 127, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"DispenseLedPwmStandby", 128, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"DispenseLedFadeInTime", 129, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"DispenseLedFadeOutTime", 130, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"EcoBacklightPwm", 131, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"StandbyBacklightPwm", 132, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"MixerMotorNominalCurrent", 133, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"MixerMotorMaximalCurrent", 135, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"IngrMotorNominalCurrent", 137, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"IngrMotorMaximalCurrent", 139, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ValveNominalCurrent", 141, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ValveMaximalCurrent", 143, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"KW1extraCurrent", 145, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"HeaterRelaisCurrent", 147, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
};
// Gives 65 rows. Together with the header rows they cover the machine record from 0 to 148 without
// a gap.
const uint16_t mda_fieldsCount = sizeof mda_fields / sizeof mda_fields[0];

// Offsets jump from CupSizes at 69 to DV4wait at 118, as the three units have no rows here. Their
// fields are described once in unit_fields, and a search for "MixerSpeed1" in this table gives
// nullptr. Signed rows matter where a limit can lie below zero: the coordinates and the strengths.
// The limit id does not tell the width either: DV4wait has one byte, while the WaterWT entry it
// points to is listed with two.
const T_RECORD_FIELD recipe_fields[] = {
    {"NameIndex", 0, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"Id", 1, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"ScreenPosition", 3, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"Icon", 4, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"Active", 5, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"PriceLowSmall", 6, 2, FIELD_UNSIGNED, MDM_PRICE_LIMITS},
    {"PriceLowNormal", 8, 2, FIELD_UNSIGNED, MDM_PRICE_LIMITS},
    {"PriceLowLarge", 10, 2, FIELD_UNSIGNED, MDM_PRICE_LIMITS},
    {"PriceHighSmall", 12, 2, FIELD_UNSIGNED, MDM_PRICE_LIMITS},
    {"PriceHighNormal", 14, 2, FIELD_UNSIGNED, MDM_PRICE_LIMITS},
    {"PriceHighLarge", 16, 2, FIELD_UNSIGNED, MDM_PRICE_LIMITS},
    {"CupVolumeSmall", 18, 2, FIELD_UNSIGNED, MDM_CUPVOLUME_LIMITS},
    {"CupVolumeNormal", 20, 2, FIELD_UNSIGNED, MDM_CUPVOLUME_LIMITS},
    {"CupVolumeLarge", 22, 2, FIELD_UNSIGNED, MDM_CUPVOLUME_LIMITS},
    {"Multicup", 24, 1, FIELD_UNSIGNED, MDM_MULTICUP_LIMITS},
    {"RecipeKeyFunction", 25, 1, FIELD_UNSIGNED, MDM_KEYSWITCH_LIMITS},
    {"PushAndHold", 26, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"LeakOutTime", 27, 1, FIELD_UNSIGNED, MDM_LEAKOUTTIME_LIMITS},
    {"AllergensInfo", 28, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"HorizontalPosition", 29, 1, FIELD_SIGNED, MDM_POSCUPLOGO_LIMITS},
    {"VerticalPosition", 30, 1, FIELD_SIGNED, MDM_POSCUPLOGO_LIMITS},
    {"Function", 31, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CustomizationFlags", 32, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CustomName", 33, 32, FIELD_TEXT, MDM_NO_LIMITS},
    {"CustomIconNumber", 65, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"AdditiveMilk", 66, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"AdditiveSugar", 67, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"StandardDecaf", 68, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CupSizes", 69, 1, FIELD_UNSIGNED, MDM_CUPSIZES_LIMITS},
    {"DV4wait", 118, 1, FIELD_UNSIGNED, MDM_WATERWT_LIMITS},
    {"DV4", 119, 1, FIELD_UNSIGNED, MDM_WATER_LIMITS},
    {"DV5wait", 120, 1, FIELD_UNSIGNED, MDM_WATERWT_LIMITS},
    {"DV5", 121, 1, FIELD_UNSIGNED, MDM_WATER_LIMITS},
    {"DV6wait", 122, 1, FIELD_UNSIGNED, MDM_WATERWT_LIMITS},
    {"DV6", 123, 1, FIELD_UNSIGNED, MDM_WATER_LIMITS},
    {"KW3wait", 124, 1, FIELD_UNSIGNED, MDM_WATERWT_LIMITS},
    {"KW3", 125, 1, FIELD_UNSIGNED, MDM_WATER_LIMITS},
    {"RangeIngredient1", 126, 1, FIELD_UNSIGNED, MDM_STRENGTHRANGE_LIMITS},
    {"RangeIngredient2", 127, 1, FIELD_UNSIGNED, MDM_STRENGTHRANGE_LIMITS},
    {"RangeIngredient3", 128, 1, FIELD_UNSIGNED, MDM_STRENGTHRANGE_LIMITS},
    {"RangeIngredient4", 129, 1, FIELD_UNSIGNED, MDM_STRENGTHRANGE_LIMITS},
    {"RangeIngredient5", 130, 1, FIELD_UNSIGNED, MDM_STRENGTHRANGE_LIMITS},
    {"RangeIngredient6", 131, 1, FIELD_UNSIGNED, MDM_STRENGTHRANGE_LIMITS},
    {"Strength1", 132, 1, FIELD_SIGNED, MDM_STRENGTH_LIMITS},
    {"Strength2", 133, 1, FIELD_SIGNED, MDM_STRENGTH_LIMITS},
    {"Strength3", 134, 1, FIELD_SIGNED, MDM_STRENGTH_LIMITS},
    {"Strength4", 135, 1, FIELD_SIGNED, MDM_STRENGTH_LIMITS},
    {"Strength5", 136, 1, FIELD_SIGNED, MDM_STRENGTH_LIMITS},
    {"Strength6", 137, 1, FIELD_SIGNED, MDM_STRENGTH_LIMITS},
    {"byPassEnabled", 138, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"RangeConfiguration", 139, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"CountRecipeTwice", 140, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"leftRecipeIcon", 141, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"rightRecipeIcon", 142, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"veganIconHorizontal", 143, 1, FIELD_SIGNED, MDM_POSCUPLOGO_LIMITS},
    {"veganIconVertical", 144, 1, FIELD_SIGNED, MDM_POSCUPLOGO_LIMITS},
    {"veganRecipeLink", 145, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"blendSizeMilk", 146, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"pluCodeSmall", 147, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"pluCodeNormal", 149, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"pluCodeLarge", 151, 2, FIELD_UNSIGNED, MDM_NO_LIMITS},
    {"externalProduct", 153, 1, FIELD_UNSIGNED, MDM_NO_LIMITS},
};
// Gives 62 rows, which is the number of single fields and leaves out the three units. Code that
// walks a whole recipe by rows therefore needs three further passes over unit_fields, one for each
// unit.
const uint16_t recipe_fieldsCount = sizeof recipe_fields / sizeof recipe_fields[0];

// One table serves all three units of a recipe: the caller adds 70, 86 or 102 to the offset in the
// row. Rinse of unit2, for instance, is 86 + 4 = 90. The names do not say which unit is meant, so
// a name has to travel with its unit number. Ingredients A and B share their limit ids, as do the
// two mixer speeds, so a pair of fields has one range.
const T_RECORD_FIELD unit_fields[] = {
    {"DVwait", 0, 2, FIELD_UNSIGNED, MDM_WATERWT_LIMITS},
    {"DV", 2, 1, FIELD_UNSIGNED, MDM_WATER_LIMITS},
    {"RinseWait", 3, 1, FIELD_UNSIGNED, MDM_RINSEWT_LIMITS},
    {"Rinse", 4, 1, FIELD_UNSIGNED, MDM_RINSE_LIMITS},
    {"IngredientAwait", 5, 1, FIELD_UNSIGNED, MDM_INGREDIENTWT_LIMITS},
    {"IngredientA", 6, 1, FIELD_UNSIGNED, MDM_INGREDIENT_LIMITS},
    {"stepsA", 7, 1, FIELD_UNSIGNED, MDM_INGRMOTORSTEPS_LIMITS},
    {"IngredientBwait", 8, 1, FIELD_UNSIGNED, MDM_INGREDIENTWT_LIMITS},
    {"IngredientB", 9, 1, FIELD_UNSIGNED, MDM_INGREDIENT_LIMITS},
    {"stepsB", 10, 1, FIELD_UNSIGNED, MDM_INGRMOTORSTEPS_LIMITS},
    {"MixerWait", 11, 1, FIELD_UNSIGNED, MDM_MIXERWT_LIMITS},
    {"Mixer", 12, 1, FIELD_UNSIGNED, MDM_MIXER_LIMITS},
    {"MixerSpeed1", 13, 1, FIELD_UNSIGNED, MDM_MIXERSPEED_LIMITS},
    {"MixerSpeedRatio", 14, 1, FIELD_UNSIGNED, MDM_MIXERSPEEDRATIO_LIMITS},
    {"MixerSpeed2", 15, 1, FIELD_UNSIGNED, MDM_MIXERSPEED_LIMITS},
};
// Gives 15 rows for 16 bytes, since DVwait takes two of them. A loop that used the unit size in
// place of this count would read one row too far.
const uint16_t unit_fieldsCount = sizeof unit_fields / sizeof unit_fields[0];

// Links a limit id to its entry in the limit record: name, offset, value width, id and a flag that
// is true in six rows, TemperatureStandby among them. Fields are joined to it by id and not by
// name, as names can differ: TemperatureBlock in mdd_fields leads to DispenseBlock here. The array
// bound is fixed, so with the 54 rows given, a smaller MDM_TRIPLE_COUNT stops the build and a
// larger one leaves zero-filled rows at the end. Rows may be reordered, because the search does
// not use an id as an index.
const T_MDM_TRIPLE_INFO mdm_triples[MDM_TRIPLE_COUNT] = {
    {"CupVolume", 35, 2, MDM_CUPVOLUME_LIMITS, false},
    {"Strength", 39, 1, MDM_STRENGTH_LIMITS, false},
    {"Price", 42, 2, MDM_PRICE_LIMITS, false},
    {"MultiCup", 46, 1, MDM_MULTICUP_LIMITS, false},
    {"KeySwitch", 49, 1, MDM_KEYSWITCH_LIMITS, false},
    {"LeakOutTime", 52, 1, MDM_LEAKOUTTIME_LIMITS, false},
    {"WaterWT", 55, 2, MDM_WATERWT_LIMITS, false},
    {"Water", 59, 1, MDM_WATER_LIMITS, false},
    {"RinseWT", 62, 1, MDM_RINSEWT_LIMITS, false},
    {"Rinse", 65, 1, MDM_RINSE_LIMITS, false},
    {"IngredientWT", 68, 1, MDM_INGREDIENTWT_LIMITS, false},
    {"Ingredient", 71, 1, MDM_INGREDIENT_LIMITS, false},
    {"MixerWT", 74, 1, MDM_MIXERWT_LIMITS, false},
    {"Mixer", 77, 1, MDM_MIXER_LIMITS, false},
    {"StrengthRange", 80, 1, MDM_STRENGTHRANGE_LIMITS, false},
    {"TemperatureBoiler", 83, 1, MDM_BOILTEMPERATURE_LIMITS, false},
    {"TemperatureHyst", 86, 1, MDM_TEMPERATUREHYST_LIMITS, false},
    {"DispenseBlock", 89, 1, MDM_DISPENSEBLOCK_LIMITS, false},
    {"DispenseRelease", 92, 1, MDM_DISPENSERELEASE_LIMITS, false},
    {"TemperatureStandby", 95, 1, MDM_TEMPERATURESTBY_LIMITS, true},
    {"PostHeatingTime", 98, 1, MDM_POSTHEATINGTIME_LIMITS, false},
    {"ExtraFanTime", 101, 2, MDM_EXTRAFANTIME_LIMITS, false},
    {"IdleFanSpeed", 105, 1, MDM_IDLEFANSPEED_LIMITS, true},
    {"BusyFanSpeed", 108, 1, MDM_BUSYFANSPEED_LIMITS, false},
    {"CoinChannel", 111, 2, MDM_COINCHANNEL_LIMITS, false},
    {"AcceptationLimit", 115, 2, MDM_ACCEPTATIONLIMIT_LIMITS, false},
    {"PointPosition", 119, 1, MDM_POINTPOSITION_LIMITS, false},
    {"RinseCups", 122, 2, MDM_RINSECUPS_LIMITS, false},
    {"RinseDays", 126, 1, MDM_RINSEDAYS_LIMITS, false},
    {"EcoCooldownTime", 129, 1, MDM_ECOCOOLDOWNTIME_LIMITS, false},
    {"EcoBoilerTemp", 132, 1, MDM_ECOBOILTEMPERATURE_LIMITS, true},
    {"IngrMotorSteps", 135, 1, MDM_INGRMOTORSTEPS_LIMITS, false},
    {"RangeConfig", 138, 2, MDM_RANGECONFIGURATION_LIMITS, false},
    {"ExternReleaseTime", 142, 1, MDM_EXTERNALRELEASETIME_LIMITS, false},
    {"PricePolicy", 145, 1, MDM_PRICEPOLICY_LIMITS, false},
    {"MixerSpeed", 148, 1, MDM_MIXERSPEED_LIMITS, false},
    {"MixerSpeedRatio", 151, 1, MDM_MIXERSPEEDRATIO_LIMITS, false},
    {"CleanScreenTime", 154, 1, MDM_CLEANSCREENTIME_LIMITS, false},
    {"ScreenSaverTimer", 157, 1, MDM_SCREENSAVERTIMER_LIMITS, false},
    {"SlideShowIdleTime", 160, 1, MDM_SLIDESHOWIDLETIME_LIMITS, false},
    {"AllergyInfo", 163, 1, MDM_ALLERGYINFO_LIMITS, false},
    {"Backlight", 166, 1, MDM_BACKLIGHTPWM_LIMITS, false},
    {"SystemVolume", 169, 1, MDM_SYSTEMVOLUME_LIMITS, true},
    {"PosCupLogo", 172, 1, MDM_POSCUPLOGO_LIMITS, false},
    {"FreeDispenseCup", 175, 1, MDM_FREEDISPENSECUP_LIMITS, false},
    {"FreeDispenseTime", 178, 1, MDM_FREEDISPENSETIME_LIMITS, false},
    {"SlidesTransitTime", 181, 1, MDM_SLIDESTRANSITTIME_LIMITS, true},
    {"MDBTimeoutCashless", 184, 1, MDM_MDBTIMEOUTCASHLESS_LIMITS, false},
    {"FactorTimeToGrams", 187, 1, MDM_FACTORTIMETOGRAMS_LIMITS, false},
    {"CanisterWeight", 190, 2, MDM_CANISTERWEIGHT_LIMITS, false},
    {"LedEco", 194, 1, MDM_LEDECO_LIMITS, false},
    {"ServiceLiters", 197, 2, MDM_SERVICELITERS_LIMITS, false},
    {"ServiceMonths", 201, 1, MDM_SERVICEMONTHS_LIMITS, false},
    {"RecipeReadyDelay", 204, 1, MDM_RECIPE_READY_DELAY_LIMITS, true},
};

// Walks the table from the front and returns a pointer to the first row with exactly this name, or
// nullptr. The pointer refers into the table handed in and is not a copy, so it stays valid for as
// long as that table does; for the tables here that is the whole run. The offset in the row counts
// from the start of the record the table belongs to.
const T_RECORD_FIELD* rec_findField(const T_RECORD_FIELD* table, uint16_t count, const char* name) {
    // The guard is needed because the loop reads through table and strcmp must not be given a null
    // pointer. Null input thus gives the same answer as an unknown name, and a caller cannot tell
    // the two apart. An empty name is allowed and simply matches no row of the tables here.
    if (table == nullptr || name == nullptr) return nullptr;
    // The loop relies on count alone, as the tables have no end marker. A count of 0 ends at once
    // with no match, while a count above the real number of rows would read past the array. The
    // index has the type of count, so it reaches even the largest count without wrapping.
    for (uint16_t i = 0; i < count; i++) {
        // The comparison covers case and the full length, so "DV" in unit_fields does not match
        // "DVwait", which stands before it. Names must be used as the tables spell them, for
        // example "ShowNutritionialInfo" or "PinCodeServicePLus"; changing the spelling of a row
        // breaks any caller that looks it up by the old one.
        if (std::strcmp(table[i].name, name) == 0) return &table[i];
    }
    // An unknown name is an ordinary outcome, for instance when a header name is sought in
    // mdd_fields, so the caller must test the result before it reads the offset.
    return nullptr;
}

// Second step after rec_findField: the limit id of a field row leads to the entry that describes
// where its limit values lie. EcoBoilerTemperature carries MDM_ECOBOILTEMPERATURE_LIMITS, which
// gives the row "EcoBoilerTemp" at offset 132. The result is a place in the limit record and not
// the limit values themselves; those have to be read from a loaded record. The returned pointer
// refers to the constant table.
const T_MDM_TRIPLE_INFO* rec_findTriple(T_MDM_LIMITS id) {
    // Fields without a limit end here before the search. None of the listed rows carries this id,
    // so the result would be the same without the test, but it spares a pass over the whole table
    // and keeps such a field from ever matching a row.
    if (id == MDM_NO_LIMITS) return nullptr;
    // The range loop takes its length from the array, so no count is passed in. It binds by
    // reference, and that is essential: with a copy, the address returned below would point to a
    // local object that is gone after the return.
    for (const T_MDM_TRIPLE_INFO& t : mdm_triples) {
        // Ids are unique among the listed rows, so the first match is the one match. A second row
        // with the same id would never be reached.
        if (t.limitId == id) return &t;
    }
    // Reached for an id without a row. MDM_CUPSIZES_LIMITS, carried by CupSizes in recipe_fields,
    // is such an id, so nullptr can come back even when the id is not MDM_NO_LIMITS, and the
    // caller must test for it in both cases.
    return nullptr;
}
