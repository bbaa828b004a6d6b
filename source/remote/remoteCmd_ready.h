#pragma once
// Commands of the ready phase besides the status request: start-up status,
// beep, hardware inputs, machine modes, menu state, remote-vend refusal.
#include <cstdint>

#include "remote/remoteNEE.h"
#include "remote/remoteTypes.h"

struct T_CMD_DATA_GET_EMB_STARTUP_STATUS {
    bool embStatusMachineSync;
    bool embStatusBoilerFilled;
    bool embStatusStartedRinsing;
    bool embStatusStartedCleaning;
};

struct T_CMD_DATA_GET_EMB_HARDWARE {
    uint8_t input;   // sent
    uint32_t value;  // received
};

// Records of 73 and 74.
struct T_CMD_DATA_SET_EMB_MODE {
    T_MACHINE_MODE machineMode;
};

// Record of 75.
struct T_CMD_DATA_SET_EMB_INMENU {
    bool inMenu;
};

// The field of CMD_GET_EMB_STARTUP_STATUS and CMD_SET_EMB_BEEP.
constexpr uint32_t STARTUP_STATUS_FIELD = 0;
constexpr uint32_t BEEP_FIELD = 250;

extern const T_CMD_CALLBACK cmdGetEmbStartupStatus;   // 65
extern const T_CMD_CALLBACK cmdSetEmbBeep;            // 66, no record
extern const T_CMD_CALLBACK cmdGetEmbHardware;        // 72
extern const T_CMD_CALLBACK cmdSetEmbLeaveMode;       // 73
extern const T_CMD_CALLBACK cmdSetEmbEnterMode;       // 74
extern const T_CMD_CALLBACK cmdSetEmbInMenu;          // 75
extern const T_CMD_CALLBACK cmdSetEmbRemoteVendNack;  // 79, no record
