#pragma once
// Counter synchronisation with the controller.
#include "remote/remoteServiceHandler.h"

// Request 158 of the status reply: reads the recipe number from the reply
// being parsed and fetches all counters.
void remote_getRecipeCounters();
// Full synchronisation (initialisation phase); onDone when it has finished.
void remote_synchronizeCounters(T_SERVICE_ON_FINISH onDone);
// (Re)starts the 10-minute periodic fetch.
void remote_resetCounterUpdateCycle();

// Sends the recipe sequence to the controller (after the operator changed
// counters, e.g. a canister refill).
void remote_triggerRecipeCountersToRemote();
// Resets the controller's ingredient counters of canister (0 = all, 1..6);
// completion runs after the answer. False when the command was not queued.
bool remote_resetIngredientCounters(T_SERVICE_ON_FINISH completion, uint8_t canister);
// After the completion: whether the controller reported success.
bool remote_getResetIngredientSuccess();

// ---- Test access (the ingredient reset is not exchanged yet) ----------------

// Defaults: queued, success, completion called at once.
void remote_testResetCountersStubs();
// The result of the next resets, in call order; after the table, success.
void remote_testSetResetIngredientResults(const bool* results, uint8_t count);
// Whether remote_resetIngredientCounters reports the command queued.
void remote_testSetResetIngredientQueued(bool queued);
// Deferred: the completion runs only at remote_testAnswerResetIngredient.
void remote_testSetResetIngredientDeferred(bool deferred);
// Answers the pending reset (deferred mode); false when none is pending.
bool remote_testAnswerResetIngredient();
// Calls so far and the canister of call i.
uint8_t remote_testResetIngredientCalls();
uint8_t remote_testResetIngredientCanister(uint8_t i);
uint16_t remote_testRecipeCountersTriggers();

// Child of the initialisation and of the ready service; no start of its own.
extern const T_REMOTE_SERVICE remote_countersService;
