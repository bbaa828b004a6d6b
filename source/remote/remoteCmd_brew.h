#pragma once
// Brew commands: the recipe parameter block and its check, brew start,
// stop and status, clearing the recipe parameters.
#include <cstdint>

#include "common/types.h"
#include "remote/remoteNEE.h"
#include "remote/remoteTypes.h"

struct T_CMD_DATA_SET_EMB_RECIPEPARAMETERS {
    uint16_t blockPosition;  // a multiple of 20 into the recipe block table
    bool finished;           // set by the send: this block holds the table's end
};

struct T_CMD_DATA_GET_EMB_RECIPEPARAMETERS_READY {
    uint8_t keySwitch;           // sent
    T_RECIPE_INDEX recipeIndex;  // sent
    bool Complete;
    bool CombiPossible;
    bool Multicup;
    bool FreeDispense;
    T_DISPENSE_POSSIBLE DispensePossible;
};

constexpr int FINETUNE_VALUES = 7;

struct T_CMD_SET_EMB_BREW_START {
    const uint8_t* finetuneValues;  // 7 bytes
    T_RECIPE_INDEX recipeIndex;
};

struct T_CMD_DATA_GET_EMB_BREW_STATUS {
    uint8_t brewPercentage;
    uint8_t brewStatus;
    uint8_t brewCancelled;
    uint8_t brewFinished;
};

extern const T_CMD_CALLBACK cmdSetRecipeParameters;          // 26
extern const T_CMD_CALLBACK cmdRecipeParametersReady;        // 27
extern const T_CMD_CALLBACK cmdSetEmbBrewStart;              // 28
extern const T_CMD_CALLBACK cmdSetEmbBrewStop;               // 29, no record
extern const T_CMD_CALLBACK cmdGetEmbBrewStatus;             // 30
extern const T_CMD_CALLBACK cmdSetEmbRecipeParametersClear;  // 35, no record
