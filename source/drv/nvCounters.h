#pragma once
// Counter storage: the non-volatile values kept by the coprocessor.
#include <cstdint>

void nv_countersInitialize();
void nv_storageTask();
uint32_t nv_getValue(uint16_t index);
