#pragma once
// The brew service and its stop sender: sends the active recipe's
// parameters, has the payment handled when the drink must be paid, starts
// the brew and follows it until the controller reports it finished.
#include <cstdint>

#include "config/configRecords.h"
#include "remote/remoteCmd_brew.h"
#include "remote/remoteServiceHandler.h"

extern const T_REMOTE_SERVICE remote_brewService;
extern const T_REMOTE_SERVICE brewStopService;

// Makes recipe active and runs the whole sequence: recipe parameters, the
// parameters-ready check, the payment when the drink must be paid, the
// brew start and the brew status polling.
void remote_startBrewSequence(const recipe_t* recipe);
// Stops a running brew, or cancels one whose start has not been queued yet.
void remote_stopBrew();
// Tells the controller to forget the recipe parameters.
void remote_clearRecipeParameters();
// Resets a state value of the brew module; no effect on the protocol.
void remote_initRecipeParametersState();

bool remote_brewReady();
bool remote_brewFinished();   // the controller reported finished = 1
bool remote_brewCancelled();  // cancelled = 1
uint8_t remote_getBrewProgress();  // percentage

// For tests and diagnostics.
bool remote_brewSequenceInitiated();
bool remote_brewStopRequested();
const T_CMD_DATA_GET_EMB_BREW_STATUS* remote_brewStatusRecord();
const T_CMD_DATA_GET_EMB_RECIPEPARAMETERS_READY* remote_recipeParametersReadyRecord();
const T_CMD_SET_EMB_BREW_START* remote_brewStartRecord();
// Replaces the test whether the drink must be paid (tests; null restores
// the customer screens' test).
void remote_setBrewMustPayFunction(bool (*function)());
