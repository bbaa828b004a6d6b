// Machine record getters and the limits record.
#include "config/mdaMachine.h"

#include "config/mduSettings.h"
#include "config/modelFiles.h"
#include "config/provisioning.h"

// Reads the global machine and limits records and hands out their values in plain units, with
// fallbacks for unset ones. Nothing is cached except a reused name buffer that is refilled on each
// call. A limit id is looked up for the place of its triple in mdm, and the bytes there are
// unpacked into a struct that mdm_valueWithinLimits can test.
void mdm_getMdmLimits(T_MDM_LIMITS id, T_MDM_LIMIT_DATA* out) {
    if (out == nullptr) return;
    *out = T_MDM_LIMIT_DATA{0, 0, 0, false};
    if (id == MDM_CUPSIZES_LIMITS) {
        *out = T_MDM_LIMIT_DATA{1, 3, 1, false};
        return;
    }
    const T_MDM_TRIPLE_INFO* t = rec_findTriple(id);
    if (t == nullptr) return;
    // The triple is packed as min, max, step, and max may take two bytes. With maxWidth 2, max is
    // p[1] and p[2] and step is p[3]; with maxWidth 1, step is p[2].
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&mdm) + t->offset;
    out->min = p[0];
    out->max = t->maxWidth == 2 ? rec_get16(p + 1) : p[1];
    out->step = p[1 + t->maxWidth];
    out->canBeOff = t->canBeOff;
}

bool mdm_valueWithinLimits(const T_MDM_LIMIT_DATA* limits, int32_t value) {
    if (limits == nullptr) return true;
    if (value >= limits->min && value <= limits->max) return true;
    return value == 0 && limits->canBeOff;
}

const char* mda_getModelDesciption() {
    static char text[NAME_COPY_SIZE];
    config_copyName(text, mda.ModelDescription);
    return text;
}

uint8_t mda_getValveFlowRate(uint8_t i) {
    const uint8_t rates[6] = {mda.Valve1FlowRate, mda.Valve2FlowRate, mda.Valve3FlowRate,
                              mda.Valve4FlowRate, mda.Valve5FlowRate, mda.Valve6FlowRate};
    return i < 6 ? rates[i] : 0;
}

bool mda_unitPresent(uint8_t unit) {
    if (unit < 1 || unit > 3) return false;
    return mda_getValveFlowRate(static_cast<uint8_t>(unit - 1)) != 0;
}

uint32_t mda_getHiddenMenuPincode() {
    // A stored PIN that reads as 0 counts as not set.
    uint32_t pin = mdcommon_readPincode(mda.PinCodeHiddenMenu);
    if (pin != 0) return pin;
    uint32_t provisioned = 0;
    if (prov_getDefaultHiddenMenuPin(&provisioned)) return provisioned;
    return MDA_NO_HIDDEN_MENU_PIN;
}

uint32_t mda_getPinCodeValidTime() { return 60u * mda.PinCodeValidTime; }
uint8_t mda_getDispenseLedsIdlePercentage() { return mda.DispenseLedIdle; }
uint8_t mda_getDispenseLedsStandbyPercentage() { return mda.DispenseLedPwmStandby; }
uint8_t mda_getCleanTouchScreenTime() { return mda.CleanTouchScreenTime; }
uint32_t mda_getDispenseLedBlinkTime() { return 100u * mda.DispenseLedBlinkTime; }
