#pragma once
// NV values: 2000 32-bit values in RAM, kept in the SPI EEPROM.
#include <cstdint>

constexpr uint16_t NV_VALUE_COUNT = 2000;

void nv_init();
uint32_t nv_getValue(uint32_t index);
void nv_setValue(uint32_t index, uint32_t value);
bool nv_countersAvailable();
void nv_setSpecial(uint32_t value);
bool nv_setFillStart(uint32_t index);
bool nv_setFillQuantity(uint32_t quantity);
void nv_setFillValue(uint32_t value);
void nv_storageTask();
