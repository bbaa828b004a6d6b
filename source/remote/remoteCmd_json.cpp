// JSON transport commands.
#include "remote/remoteCmd_json.h"

#include <cstring>

#include "remote/remoteCmd_table.h"
#include "src/diagLog.h"

namespace {

// Mask for the routine send and receive lines of the JSON commands.
constexpr uint16_t LOG = LOG_REMOTE | LOG_DEBUG;

// --- 80
void sendGetEmbJson(void* data) {
    // Without a record the command still goes out with both fields, as start 0 and length 0.
    auto* d = static_cast<T_CMD_EMB_DATA_JSON_INFO*>(data);
    uint16_t start = d != nullptr ? d->start : 0;
    uint16_t length = d != nullptr ? d->length : 0;
    remoteNEE_addCommand(CMD_GET_EMB_JSON);
    remoteNEE_addInteger(start);
    remoteNEE_addInteger(length);
    diag_logmsg(LOG, "Send CMD_GET_EMB_JSON %d %d", start, length);
}

T_COMMAND_RESULT receiveGetEmbJson(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_JSON, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_EMB_DATA_JSON_INFO*>(data);
    // A valid reply is rejected here when there is no record to hold the part.
    if (d == nullptr) return CMD_RECEIVED_BAD;
    uint16_t n = remoteNEE_getStringValue(d->data, sizeof d->data);
    diag_logmsg(LOG, "Recv CMD_GET_EMB_JSON %db", n);
    return CMD_RECEIVED_OK;
}

// --- 81: any reply is taken; 2 means busy.
void sendSetEmbJson(void* data) {
    auto* d = static_cast<T_CMD_EMB_DATA_JSON_INFO*>(data);
    remoteNEE_addCommand(CMD_SET_EMB_JSON);
    // With no record the command code goes out alone, without text or flag.
    if (d == nullptr) return;
    char part[JSON_PART_LENGTH + 1];
    // The search stops after 60 characters, so data need not be terminated; the copy and its
    // terminator then fit the 61 bytes of part.
    size_t n = strnlen(d->data, JSON_PART_LENGTH);
    std::memcpy(part, d->data, n);
    part[n] = '\0';
    remoteNEE_addString(part);
    remoteNEE_addInteger(d->lastPart ? 1 : 0);
    diag_logmsg(LOG, "Send CMD_SET_EMB_JSON %db %d", static_cast<int>(n), d->lastPart);
}

T_COMMAND_RESULT receiveSetEmbJson(uint16_t, void* data) {
    auto* d = static_cast<T_CMD_EMB_DATA_JSON_INFO*>(data);
    // Without a record a busy answer is not passed on.
    if (d == nullptr) return CMD_RECEIVED_OK;
    // Busy is no error: the result stays OK, so the caller must look at mainBusy before moving on
    // to the next part.
    d->mainBusy = remoteNEE_getCmd() == CMD_REPLY_NACK;
    diag_logmsg(LOG, "Recv CMD_SET_EMB_JSON %d", d->mainBusy);
    return CMD_RECEIVED_OK;
}

}  // namespace

const T_CMD_CALLBACK cmdGetEmbJson = {sendGetEmbJson, receiveGetEmbJson};
const T_CMD_CALLBACK cmdSetEmbJson = {sendSetEmbJson, receiveSetEmbJson};
