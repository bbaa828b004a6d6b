#pragma once
// Service history (rinse, clean and unexpected-reset moments, the last
// update moment) and the canister fill levels.
#include <cstdint>

// Kinds of service moments.
constexpr uint8_t SRV_MOMENT_RINSE = 0;
constexpr uint8_t SRV_MOMENT_CLEAN = 1;
constexpr uint8_t SRV_MOMENT_UNEXPECTED_RESET = 2;

void srv_reloadMoments(uint8_t kind);
// Stores the current time as a moment of kind.
void srv_storeMoment(uint8_t kind);
// The next clock synchronisation stores the last update moment.
void srv_setLastUpdateMoment();

// Canisters c = 0..5.
uint32_t srv_canisterUsedGrams(uint8_t c);
uint8_t srv_canisterFilledPercentage(uint8_t c);
void srv_canisterRefilled(uint8_t c);
bool srv_canisterNeedsToBeRefilled(uint8_t c, uint8_t threshold);

// ---- Test access (the ring buffers in the non-volatile values are not
// kept yet; these values stand in for them) -----------------------------------

// Restores the defaults: nothing stored, every canister full, nothing used.
void srv_testReset();
void srv_testSetCanisterUsedGrams(uint8_t c, uint32_t grams);
void srv_testSetCanisterFilledPercentage(uint8_t c, uint8_t percentage);
void srv_testSetCanisterNeedsRefill(uint8_t c, bool needed);
// How often srv_storeMoment / srv_reloadMoments ran for kind.
uint16_t srv_testStoreCount(uint8_t kind);
uint16_t srv_testReloadCount(uint8_t kind);
// How often srv_canisterRefilled ran for c.
uint16_t srv_testRefilledCount(uint8_t c);
bool srv_testLastUpdateMomentRequested();
