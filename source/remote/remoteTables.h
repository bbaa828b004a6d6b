#pragma once
// The controller's value tables: failure texts, machine mode, information
// message, remote function and step names. Every lookup takes any value the
// controller may send (negative ones included).
#include <cstdint>

#include "remote/remoteTypes.h"

// The five translation texts of a failure at tlfIndex + item.
enum T_ERROR_TLF_ITEM : uint8_t {
    T_ERROR_TLF_DESCRIPTION = 0,
    T_ERROR_TLF_OPERATOR_INFO = 1,
    T_ERROR_TLF_DEALER_INFO = 2,
    T_ERROR_TLF_OPERATOR_QR = 3,
    T_ERROR_TLF_SERVICE_QR = 4,
};
constexpr uint8_t T_ERROR_TLF_ITEMS = 5;

struct T_ERROR_TEXT_INFO {
    int16_t tlfIndex;  // 0: no translation texts
    const char* text;  // short code ("E11", "BM9", "AT8", ...)
};

// Failures 0..117; values outside the table (below 0, 30..63, 74..95,
// above 117) give {0, "UNKNOWN!"}.
const T_ERROR_TEXT_INFO* remote_getFailureTextInfo(int32_t failure);
// "MIN" .. "MAX"; nullptr for a mode below 0 or above 8.
const char* remote_getMachineModeName(int32_t mode);
// "MIN" .. "MAX"; nullptr outside 0..8.
const char* remote_getInfoMessageName(int32_t message);
// "RFU_NONE" .. "RFU_MAX"; "unknown" outside 0..23.
const char* remote_getFunctionName(int32_t function);
// "RFS_NONE" .. "RFS_MAX"; "unknown" outside 0..24.
const char* remote_getFunctionStepName(int32_t step);
