#pragma once
// JSON transport commands: a part of the controller's request, a part of
// the response.
#include <cstdint>

#include "remote/remoteNEE.h"

// Characters of one part at most (a response part; request parts come in
// at most 32).
constexpr int JSON_PART_LENGTH = 60;

struct T_CMD_EMB_DATA_JSON_INFO {
    uint16_t start;   // offset of the part
    uint16_t length;  // length of the part
    char data[JSON_PART_LENGTH + 1];
    bool lastPart;
    bool mainBusy;    // the controller answered 2: send the part again
};

extern const T_CMD_CALLBACK cmdGetEmbJson;  // 80
extern const T_CMD_CALLBACK cmdSetEmbJson;  // 81
