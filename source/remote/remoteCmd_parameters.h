#pragma once
// Parameter commands: the model parameter block, its acceptance check, a
// single model parameter and the recipe information.
#include <cstdint>

#include "config/paramBlock.h"
#include "remote/remoteNEE.h"

struct T_CMD_DATA_SET_EMB_MODELPARAMETERS {
    uint16_t blockPosition;  // a multiple of 20 into the model parameter table
    bool finished;           // set by the send: this block holds the table's end
};

struct T_CMD_DATA_GET_EMB_MODELPARAMETERS_READY {
    uint8_t accepted;  // 1 = the controller took the parameters
};

struct T_CMD_DATA_SET_SINGLE_MODELPARAMETER {
    int16_t parameterNr;
    int32_t value;
};

// Recipe information: indexes 0..149 the recipe at position index % 50 in
// cup size index / 50, 150..169 the copies.
constexpr uint16_t RECIPE_INFO_COUNT = 170;
constexpr uint16_t RECIPE_INFO_PER_SIZE = 50;
constexpr int RECIPE_INFO_NAME_LENGTH = 19;

struct T_CMD_DATA_SEND_RECIPE_INFO {
    uint16_t recipeInfoIndex;
};

// Appends the 20 pairs of a block (numbers and values or texts).
void remoteCmd_addParameterBlock(const T_PARAM_BLOCK& block);

extern const T_CMD_CALLBACK cmdSetModelParameters;       // 20
extern const T_CMD_CALLBACK cmdModelParametersReady;     // 22
extern const T_CMD_CALLBACK cmdSetSingleModelParameter;  // 31
extern const T_CMD_CALLBACK cmdSetRecipeInfo;            // 36
