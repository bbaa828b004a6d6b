// The recipe parameter step machine.
#include "remote/remoteService_recipeParameters.h"

#include "config/recipes.h"
#include "remote/remoteMessageHandler.h"

namespace {

// The position moves on by this number of pairs after a block that was not the last.
constexpr uint16_t BLOCK_PAIRS = 20;
constexpr uint8_t KEY_SWITCH_JUG_CUPS = 3;

// Null before the first start and while a command's completion is awaited; the handler then does
// nothing and reports false.
T_RECIPE_PARAMETERS_STEP currentStep = nullptr;
T_CMD_DATA_SET_EMB_RECIPEPARAMETERS parametersData;
T_CMD_DATA_GET_EMB_RECIPEPARAMETERS_READY readyData;

// --- check
void checkDone() { currentStep = remote_recipeParametersFinished; }

void sendCheck() {
    // The step is dropped only when the send call accepts the command, so a refusal is tried again
    // on the next handler call. The completion has to run after this assignment, or the null would
    // overwrite the step it chose.
    if (remote_sendCommand(&cmdRecipeParametersReady, &readyData, checkDone)) currentStep = nullptr;
}

// --- blocks
void sendParameters();

void parametersDone() {
    // The start clears finished, and it is looked at after each block: while it stays false,
    // blocks go out at 0, 20, 40 and so on.
    if (parametersData.finished) {
        const recipe_t* recipe = recipe_getActiveRecipe();
        // Without an active recipe the key switch is 0; the null test comes first, so the cup
        // count is not asked for.
        readyData.keySwitch = recipe != nullptr && recipe_getNumberOfJugCups(recipe) >= KEY_SWITCH_JUG_CUPS ? 1 : 0;
        readyData.recipeIndex = recipe_getRecipeIndex();
        currentStep = sendCheck;
    } else {
        parametersData.blockPosition = static_cast<uint16_t>(parametersData.blockPosition + BLOCK_PAIRS);
        currentStep = sendParameters;
    }
}

void sendParameters() {
    if (remote_sendCommand(&cmdSetRecipeParameters, &parametersData, parametersDone)) currentStep = nullptr;
}

// --- clear
void clearDone() { currentStep = remote_recipeParametersFinished; }

void sendClear() {
    if (remote_sendCommand(&cmdSetEmbRecipeParametersClear, nullptr, clearDone)) currentStep = nullptr;
}

}  // namespace

void remote_recipeParametersFinished() {}

void remote_setRecipeParametersStep(T_RECIPE_PARAMETERS_STEP step) { currentStep = step; }

T_RECIPE_PARAMETERS_STEP remote_getRecipeParametersStep() { return currentStep; }

bool remote_recipeParametersHandler() {
    // Tested again after the step has run, so a step that sets the finished step itself reports
    // true in the same call.
    if (currentStep == remote_recipeParametersFinished) return true;
    if (currentStep != nullptr) currentStep();
    return currentStep == remote_recipeParametersFinished;
}

void remote_startRecipeParametersTransfer() {
    parametersData.blockPosition = 0;
    parametersData.finished = false;
    currentStep = sendParameters;
}

void remote_startRecipeParametersClear() { currentStep = sendClear; }

uint16_t remote_recipeParametersPosition() { return parametersData.blockPosition; }

T_CMD_DATA_GET_EMB_RECIPEPARAMETERS_READY* remote_recipeParametersReady() { return &readyData; }
