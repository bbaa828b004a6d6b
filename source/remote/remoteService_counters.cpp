// Counter synchronisation.
//
// Placeholder: request 158 reads its field and logs; the full
// synchronisation reports done on its first step without exchanging
// anything; the periodic cycle reset does nothing. Missing: the three
// synchronisation stages (recipe counters, machine counters, machine
// number), fetching the counters (remote_getCounters), the periodic
// update, the triggers and the clearing functions. The recipe counter
// trigger is logged and counted only; the ingredient counter reset
// (CMD_RESET_EMB_INGREDIENTS_ALL / CMD_RESET_EMB_INGREDIENT) is logged and
// answered with the result the tests set.
#include "remote/remoteService_counters.h"

#include "remote/remoteNEE.h"
#include "src/diagLog.h"

void remote_getRecipeCounters() {
    int32_t recipe = remoteNEE_getIntValue();
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Counters for recipe %d updated", static_cast<int>(recipe));
}

namespace {

T_REMOTE_SERVICE_DATA countersData;

void synchronisationDone(const T_REMOTE_SERVICE* service) { remoteServicesFinish(service); }

}  // namespace

const T_REMOTE_SERVICE remote_countersService = {nullptr, &countersData, nullptr};

void remote_synchronizeCounters(T_SERVICE_ON_FINISH onDone) {
    remoteServicesSetOnFinish(&remote_countersService, onDone);
    remoteServicesSetHandler(&remote_countersService, synchronisationDone);
}

void remote_resetCounterUpdateCycle() {}

namespace {

constexpr uint8_t RESET_RESULTS = 8;
constexpr uint8_t RESET_CALLS = 16;

bool resetResults[RESET_RESULTS] = {};
uint8_t resetResultCount = 0;
bool resetQueued = true;
bool resetDeferred = false;
bool resetSuccess = false;
uint8_t resetCalls = 0;
uint8_t resetCanisters[RESET_CALLS] = {};
T_SERVICE_ON_FINISH pendingCompletion = nullptr;
bool pendingResult = false;
uint16_t recipeTriggers = 0;

void answerReset(T_SERVICE_ON_FINISH completion, bool result) {
    resetSuccess = result;
    if (completion != nullptr) completion();
}

}  // namespace

void remote_triggerRecipeCountersToRemote() {
    diag_logmsg(LOG_REMOTE | LOG_DEBUG, "remote_triggerRecipeCountersToRemote (not sent yet)");
    if (recipeTriggers < UINT16_MAX) recipeTriggers++;
}

bool remote_resetIngredientCounters(T_SERVICE_ON_FINISH completion, uint8_t canister) {
    diag_logmsg(LOG_REMOTE | LOG_DEBUG, "remote_resetIngredientCounters %d (not sent yet)", canister);
    if (!resetQueued) return false;
    uint8_t call = resetCalls;
    if (resetCalls < RESET_CALLS) resetCanisters[resetCalls] = canister;
    if (resetCalls < UINT8_MAX) resetCalls++;
    bool result = call < resetResultCount ? resetResults[call] : true;
    if (resetDeferred) {
        pendingCompletion = completion;
        pendingResult = result;
        return true;
    }
    answerReset(completion, result);
    return true;
}

bool remote_getResetIngredientSuccess() { return resetSuccess; }

void remote_testResetCountersStubs() {
    resetResultCount = 0;
    resetQueued = true;
    resetDeferred = false;
    resetSuccess = false;
    resetCalls = 0;
    pendingCompletion = nullptr;
    recipeTriggers = 0;
}

void remote_testSetResetIngredientResults(const bool* results, uint8_t count) {
    resetResultCount = count < RESET_RESULTS ? count : RESET_RESULTS;
    for (uint8_t i = 0; i < resetResultCount; i++) resetResults[i] = results[i];
}

void remote_testSetResetIngredientQueued(bool queued) { resetQueued = queued; }

void remote_testSetResetIngredientDeferred(bool deferred) { resetDeferred = deferred; }

bool remote_testAnswerResetIngredient() {
    if (pendingCompletion == nullptr) return false;
    T_SERVICE_ON_FINISH completion = pendingCompletion;
    pendingCompletion = nullptr;
    answerReset(completion, pendingResult);
    return true;
}

uint8_t remote_testResetIngredientCalls() { return resetCalls; }

uint8_t remote_testResetIngredientCanister(uint8_t i) { return i < RESET_CALLS ? resetCanisters[i] : 0; }

uint16_t remote_testRecipeCountersTriggers() { return recipeTriggers; }
