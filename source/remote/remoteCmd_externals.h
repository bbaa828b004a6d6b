#pragma once
// What the command set reads from and hands to other modules: the
// parameter tables and recipe data it encodes, and the handlers of the
// status reply's asynchronous requests.
//
// The calls go through one table so that tests can put in fixtures; the
// default table calls the modules themselves.
#include <cstdint>

#include "common/types.h"
#include "config/configRecords.h"
#include "config/paramBlock.h"
#include "config/recipeParameters.h"
#include "config/recipes.h"

struct T_REMOTE_CMD_EXTERNALS {
    // Command 20: the model parameter block at a position.
    void (*modelBlock)(uint16_t position, T_PARAM_BLOCK* out);
    // Command 26: the recipe parameter block of the active recipe.
    void (*recipeBlock)(uint16_t position, T_PARAM_BLOCK* out);
    // Command 36: the recipe list.
    const recipe_t* (*recipeByOrder)(uint8_t index);
    T_RECIPE_INDEX (*copiedRecipeIndex)(const recipe_t* recipe);
    const recipe_t* (*recipeByCopyIndex)(uint8_t copyNumber);
    const char* (*recipeName)(const recipe_t* recipe);
    // Status requests. 153 and 158 read their own fields from the reply.
    void (*infoMessage)(int32_t message, bool remove);            // 151
    void (*functionStepExternal)();                                // 153
    void (*recipeCounters)();                                      // 158
    void (*handleJson)(uint16_t length, uint16_t identifier);      // 161
    void (*setMachineNumber)(const char* number, bool fromController);  // 162
};

// nullptr restores the default table.
void remoteCmd_setExternals(const T_REMOTE_CMD_EXTERNALS* externals);
const T_REMOTE_CMD_EXTERNALS* remoteCmd_getExternals();
const T_REMOTE_CMD_EXTERNALS* remoteCmd_defaultExternals();
