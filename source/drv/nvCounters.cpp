// Placeholder: the counter storage (NV values over the register channel,
// the copied-recipe counter file) is not written yet; every value reads 0.
#include "drv/nvCounters.h"

void nv_countersInitialize() {}
void nv_storageTask() {}
uint32_t nv_getValue(uint16_t) { return 0; }
