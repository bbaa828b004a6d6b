// NV values held in RAM only; the EEPROM, its update cycle and the fill
// registers come with the EEPROM storage.
#include "Core/Src/nvStorage.h"

namespace {
uint32_t counters[NV_VALUE_COUNT];
}  // namespace

void nv_init() {}

uint32_t nv_getValue(uint32_t index) {
    if (index >= NV_VALUE_COUNT || counters[index] == 0xFFFFFFFFu) {
        return 0;
    }
    return counters[index];
}

void nv_setValue(uint32_t index, uint32_t value) {
    if (index < NV_VALUE_COUNT) {
        counters[index] = value;
    }
}

bool nv_countersAvailable() { return false; }

void nv_setSpecial(uint32_t value) { (void)value; }

bool nv_setFillStart(uint32_t index) { return index < NV_VALUE_COUNT; }

bool nv_setFillQuantity(uint32_t quantity) {
    (void)quantity;
    return false;
}

void nv_setFillValue(uint32_t value) { (void)value; }

void nv_storageTask() {}
