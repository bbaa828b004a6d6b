#pragma once
// The recipe parameter step machine: one current step (a function that
// queues one command), none while that command is under way, and the step
// `finished`, which always reports done. Shared by the brew service (recipe
// parameters, their check, clearing them) and the recipe information
// transfer of the initialisation phase.
#include <cstdint>

#include "remote/remoteCmd_brew.h"

typedef void (*T_RECIPE_PARAMETERS_STEP)();

// The step that always reports done.
void remote_recipeParametersFinished();
// Makes step the current step (none: a command is under way).
void remote_setRecipeParametersStep(T_RECIPE_PARAMETERS_STEP step);
T_RECIPE_PARAMETERS_STEP remote_getRecipeParametersStep();
// Runs the current step; true only when it is `finished`.
bool remote_recipeParametersHandler();

// The transfer of the active recipe: blocks of 20 pairs from position 0
// to the end of the table, then CMD_GET_EMB_RECIPEPARAMETERS_READY with
// key switch 1 for a recipe of 3 or more jug cups (else 0) and the active
// recipe's index; its reply is stored, not examined.
void remote_startRecipeParametersTransfer();
// CMD_SET_EMB_RECIPEPARAMETERS_CLEAR, then `finished`.
void remote_startRecipeParametersClear();

// The block position of the transfer (a multiple of 20).
uint16_t remote_recipeParametersPosition();
// The parameters-ready record (sent key switch and index, the reply).
T_CMD_DATA_GET_EMB_RECIPEPARAMETERS_READY* remote_recipeParametersReady();
