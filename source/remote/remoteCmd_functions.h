#pragma once
// Remote function commands: setting and reading the controller's function
// state (record T_FUNCTION_DATA).
#include "remote/remoteNEE.h"
#include "remote/remoteTypes.h"

extern const T_CMD_CALLBACK cmdSetEmbFunction;  // 60
extern const T_CMD_CALLBACK cmdGetEmbFunction;  // 61
