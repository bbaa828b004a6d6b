#pragma once
// The machine record (mda) and the limits record (mdm): the model
// constants operators never edit and the min / max / step of every
// adjustable model and recipe parameter.
#include <cstdint>

#include "config/configRecords.h"

struct T_MDM_LIMIT_DATA {
    uint16_t min;
    uint16_t max;
    uint16_t step;
    bool canBeOff;  // 0 is allowed besides min..max
};

// The triple of a limit id from mdm; MDM_CUPSIZES_LIMITS is the fixed 1, 3,
// 1; an id not in the table gives 0, 0, 0 (and canBeOff false).
void mdm_getMdmLimits(T_MDM_LIMITS id, T_MDM_LIMIT_DATA* out);
// min <= value <= max, or value 0 when the limit can be off.
bool mdm_valueWithinLimits(const T_MDM_LIMIT_DATA* limits, int32_t value);

// Terminated copy of ModelDescription (reused buffer).
const char* mda_getModelDesciption();
// Valve 1..6 as i = 0..5; 0 for other i.
uint8_t mda_getValveFlowRate(uint8_t i);
// Units 1..3: their valve's flow rate is non-zero; any other unit is absent.
bool mda_unitPresent(uint8_t unit);

// What mda_getHiddenMenuPincode gives when the model has no PIN of its own
// and the installation provisions no default: no five-digit entry equals it.
constexpr uint32_t MDA_NO_HIDDEN_MENU_PIN = 0xFFFFFFFFu;
// PinCodeHiddenMenu when it reads non-zero, else the installation's default
// hidden-menu PIN, else MDA_NO_HIDDEN_MENU_PIN.
uint32_t mda_getHiddenMenuPincode();
// Seconds: 60 x PinCodeValidTime.
uint32_t mda_getPinCodeValidTime();
uint8_t mda_getDispenseLedsIdlePercentage();
uint8_t mda_getDispenseLedsStandbyPercentage();
uint8_t mda_getCleanTouchScreenTime();
// Milliseconds: DispenseLedBlinkTime is kept in 100 ms units.
uint32_t mda_getDispenseLedBlinkTime();
