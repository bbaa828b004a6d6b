#pragma once
// Counter commands: counter blocks both ways, the machine information and
// the ingredient counters of the controller's EVA-DTS data.
#include <cstdint>

#include "common/types.h"
#include "remote/remoteNEE.h"
#include "remote/remoteTypes.h"

// Values in one counter block at most.
constexpr int COUNTER_BLOCK_MAX = 18;

struct T_CMD_DATA_GET_EMB_COUNTERS {
    uint8_t type;                  // block type
    T_RECIPE_INDEX recipeIndex;
    uint8_t nrCountersToRead;      // fixed by the type; the reply holds this many values
    uint32_t counter[COUNTER_BLOCK_MAX];
};

struct T_CMD_DATA_SET_EMB_COUNTERS {
    uint8_t countersAvailableAtGui;
    uint8_t type;
    T_RECIPE_INDEX recipeIndex;
    uint8_t nrCountersToWrite;
    uint32_t counter[COUNTER_BLOCK_MAX];
    bool countersAvailableAtRemote;  // from the reply
};

constexpr int MACHINE_INFO_NUMBER_LENGTH = 8;
constexpr int MACHINE_INFO_TYPE_LENGTH = 15;

struct T_CMD_DATA_SET_EMB_MACHINE_INFO {
    bool localMachineInfoValid;
    char machineNumber[MACHINE_INFO_NUMBER_LENGTH + 1];
    char machineType[MACHINE_INFO_TYPE_LENGTH + 1];
    bool remoteMachineInfoValid;
};

// Before the exchange result holds the canister (0 = all, 1..6); the reply
// sets RESET_INGREDIENT_SUCCESS or RESET_INGREDIENT_FAILED.
struct T_CMD_DATA_RESET_EMB_INGREDIENTS {
    T_RESET_INGREDIENT_STATE result;
};

extern const T_CMD_CALLBACK cmdSetEmbCounters;       // 38
extern const T_CMD_CALLBACK cmdGetEmbCounters;       // 39
extern const T_CMD_CALLBACK cmdSetEmbMachineInfo;    // 40
extern const T_CMD_CALLBACK cmdResetEmbIngredients;  // 76 (canister 0) and 78 (canister 1..6)
