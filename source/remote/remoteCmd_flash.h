#pragma once
// Firmware update commands of the controller's bootloader.
#include <cstdint>

#include "remote/remoteNEE.h"
#include "remote/remoteTypes.h"

struct T_CMD_DATA_GET_EMB_BL_STATUS {
    T_BOOTLOADER_STATE state;
    uint32_t extraParm;
};

struct T_CMD_DATA_SET_EMB_BL_STATUS {
    T_BOOTLOADER_STATE state;  // requested
    bool ok;                   // the bootloader took it (202), not 2
};

constexpr int HEX_LINES_PER_MESSAGE = 5;

struct T_CMD_DATA_SET_EMB_BL_HEX_LINE {
    bool ok;        // the bootloader took the lines (203), not 2
    bool finished;  // the last line of the file is in this message
    // The lines to send, terminated; nullptr after the last line of the
    // file (sent as "-").
    const char* lines[HEX_LINES_PER_MESSAGE];
};

extern const T_CMD_CALLBACK cmdGetEmbBlStatus;   // 201, no record to send
extern const T_CMD_CALLBACK cmdSetEmbBlStatus;   // 202
extern const T_CMD_CALLBACK cmdSetEmbBlHexLine;  // 203
