#pragma once
// Data commands: reading and writing the controller's data elements (the
// error log).
#include <cstdint>

#include "remote/remoteNEE.h"

constexpr int EMB_DATA_ELEMENT_LENGTH = 15;
constexpr int EMB_DATA_TEXT_SIZE = 100;
constexpr int EMB_DATA_VALUES = 10;

struct T_CMD_DATA_GET_EMB_DATA {
    uint32_t type;
    char element[EMB_DATA_ELEMENT_LENGTH + 1];
    char data[EMB_DATA_TEXT_SIZE];
    bool badResponse;  // the controller has no such data
};

struct T_CMD_DATA_SET_EMB_DATA {
    uint32_t type;
    char element[EMB_DATA_ELEMENT_LENGTH + 1];
    uint8_t values[EMB_DATA_VALUES];
    bool badResponse;  // the controller did not report the write done
};

extern const T_CMD_CALLBACK cmdGetEmbData;  // 70
extern const T_CMD_CALLBACK cmdSetEmbData;  // 71
