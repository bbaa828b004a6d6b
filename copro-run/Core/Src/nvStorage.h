#pragma once
// NV values: 2000 32-bit values in RAM, kept in the SPI EEPROM by an update
// cycle that writes the changed ones, one write per loop pass.
//
// EEPROM layout: value i at 4 x i (little-endian), the counters magic word
// 0x953EB172 at 8160 when the counters are valid (erased when not).
#include <cstdint>

constexpr uint16_t NV_VALUE_COUNT = 2000;
constexpr uint32_t NV_COUNTERS_MAGIC = 0x953EB172;
constexpr uint16_t NV_MAGIC_ADDRESS = 8160;

void nv_init();
// 0 for an index of 2000 or more and for an erased value.
uint32_t nv_getValue(uint32_t index);
void nv_setValue(uint32_t index, uint32_t value);
// The RAM copy of the magic word (read at start, set by its write).
bool nv_countersAvailable();
// 20 remove the magic word, 21 mark it for the end of the next cycle, 22
// start a cycle within 100 ms.
void nv_setSpecial(uint32_t value);
bool nv_setFillStart(uint32_t index);
bool nv_setFillQuantity(uint32_t quantity);
void nv_setFillValue(uint32_t value);
void nv_storageTask();
