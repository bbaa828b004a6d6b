#pragma once
// Resource manager: which core owns which peripheral. Here a table of 94
// entries, cleared at start.
#include <cstdint>

constexpr unsigned RESMGR_ENTRIES = 94;

enum T_RESMGR_STATUS : uint8_t {
    RESMGR_OK = 0,
    RESMGR_ERROR = 1,
};

T_RESMGR_STATUS ResMgr_Init();
// ResMgr_Init; a failure ends in the error handler.
void MX_RESMGR_UTILITY_Init();
