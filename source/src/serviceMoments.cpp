// Service moments and canister fill levels.
//
// Placeholder: calls are logged and counted, the canister figures are
// values the tests set (defaults: every canister full, nothing used,
// nothing due). Missing: the ring buffers of FAT time stamps in the
// non-volatile values 1892..1968 (reload, store over the same day, wrap),
// the last update moment in value 1952, the grams used in values
// 1953..1958 and the percentage from the variant's canister weight.
#include "src/serviceMoments.h"

#include "src/diagLog.h"

namespace {

constexpr uint8_t KINDS = 3;
constexpr uint8_t CANISTERS = 6;

uint16_t storeCount[KINDS] = {};
uint16_t reloadCount[KINDS] = {};
uint16_t refilledCount[CANISTERS] = {};
uint32_t usedGrams[CANISTERS] = {};
uint8_t filledPercentage[CANISTERS] = {100, 100, 100, 100, 100, 100};
bool needsRefill[CANISTERS] = {};
bool lastUpdateRequested = false;

void bump(uint16_t& count) {
    if (count < UINT16_MAX) count++;
}

}  // namespace

void srv_reloadMoments(uint8_t kind) {
    diag_logmsg(LOG_CONFIG | LOG_DEBUG, "srv_reloadMoments %d (not kept yet)", kind);
    if (kind < KINDS) bump(reloadCount[kind]);
}

void srv_storeMoment(uint8_t kind) {
    diag_logmsg(LOG_CONFIG | LOG_DEBUG, "srv_storeMoment %d (not kept yet)", kind);
    if (kind < KINDS) bump(storeCount[kind]);
}

void srv_setLastUpdateMoment() {
    diag_logmsg(LOG_CONFIG | LOG_DEBUG, "srv_setLastUpdateMoment (not kept yet)");
    lastUpdateRequested = true;
}

uint32_t srv_canisterUsedGrams(uint8_t c) { return c < CANISTERS ? usedGrams[c] : 0; }

uint8_t srv_canisterFilledPercentage(uint8_t c) { return c < CANISTERS ? filledPercentage[c] : 0; }

void srv_canisterRefilled(uint8_t c) {
    diag_logmsg(LOG_CONFIG | LOG_DEBUG, "srv_canisterRefilled %d (not kept yet)", c);
    if (c >= CANISTERS) return;
    bump(refilledCount[c]);
    usedGrams[c] = 0;
    filledPercentage[c] = 100;
    needsRefill[c] = false;
}

bool srv_canisterNeedsToBeRefilled(uint8_t c, uint8_t) { return c < CANISTERS && needsRefill[c]; }

void srv_testReset() {
    for (uint8_t k = 0; k < KINDS; k++) storeCount[k] = reloadCount[k] = 0;
    for (uint8_t c = 0; c < CANISTERS; c++) {
        refilledCount[c] = 0;
        usedGrams[c] = 0;
        filledPercentage[c] = 100;
        needsRefill[c] = false;
    }
    lastUpdateRequested = false;
}
void srv_testSetCanisterUsedGrams(uint8_t c, uint32_t grams) {
    if (c < CANISTERS) usedGrams[c] = grams;
}
void srv_testSetCanisterFilledPercentage(uint8_t c, uint8_t percentage) {
    if (c < CANISTERS) filledPercentage[c] = percentage;
}
void srv_testSetCanisterNeedsRefill(uint8_t c, bool needed) {
    if (c < CANISTERS) needsRefill[c] = needed;
}
uint16_t srv_testStoreCount(uint8_t kind) { return kind < KINDS ? storeCount[kind] : 0; }
uint16_t srv_testReloadCount(uint8_t kind) { return kind < KINDS ? reloadCount[kind] : 0; }
uint16_t srv_testRefilledCount(uint8_t c) { return c < CANISTERS ? refilledCount[c] : 0; }
bool srv_testLastUpdateMomentRequested() { return lastUpdateRequested; }
