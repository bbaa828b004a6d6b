#pragma once
// Commands of the boot and initialisation phases: alive, reset, start of
// the controller application, machine identification.
#include <cstdint>

#include "remote/remoteNEE.h"

struct T_CMD_DATA_GET_EMB_ALIVE {
    const char* getEmbAliveEntity;  // "bootloader" or "application" (log only)
    uint8_t embBootAlive;           // 5 = bootloader ready
    bool bootloaderActive;
};

struct T_CMD_DATA_GET_EMB_BL_ALIVE {
    bool getEmbBlAliveFlashUpdate;  // true = start the application (sent inverted)
    bool bootloaderActive;
    uint8_t applicationFound;
    char bootloaderVersion[REMOTE_STRING_BUFFER];
};

struct T_CMD_DATA_GET_EMB_MACHINE_ID {
    char versionBootloader[REMOTE_STRING_BUFFER];
    char revisionBootloader[REMOTE_STRING_BUFFER];
    char svnRevisionBootloader[REMOTE_STRING_BUFFER];
    uint8_t versionApplication;
    uint8_t revisionApplication;
    uint16_t svnRevisionApplication;
};

extern const T_CMD_CALLBACK cmdGetEmbAlive;      // 19
extern const T_CMD_CALLBACK cmdGetEmbMachineId;  // 32
extern const T_CMD_CALLBACK cmdSendReset;        // 34, no record
extern const T_CMD_CALLBACK cmdGetEmbBlAlive;    // 200
