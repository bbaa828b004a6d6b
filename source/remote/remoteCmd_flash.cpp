// Firmware update commands.
#include "remote/remoteCmd_flash.h"

#include "remote/remoteCmd_table.h"
#include "src/diagLog.h"

namespace {

// These commands drive a firmware update: one reads the bootloader's state, one requests a state,
// and one passes on lines of the hex file, five to a message. For the two set commands the form of
// the reply carries the answer, so no field is read and ok is derived from the form alone.
// CMD_RECEIVED_OK therefore does not mean that the bootloader accepted the request; the caller
// must test ok as well.
constexpr uint16_t LOG = LOG_REMOTE | LOG_DEBUG;

// --- 201
void sendGetEmbBlStatus(void*) {
    remoteNEE_addCommand(CMD_GET_EMB_BL_STATUS);
    diag_logmsg(LOG, "Send CMD_GET_EMB_BL_STATUS");
}

T_COMMAND_RESULT receiveGetEmbBlStatus(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_BL_STATUS, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_GET_EMB_BL_STATUS*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // The state comes first, then its extra value. The state is stored without a range check, so a
    // caller that switches on it should allow for unknown numbers.
    d->state = static_cast<T_BOOTLOADER_STATE>(remoteNEE_getIntValue());
    d->extraParm = static_cast<uint32_t>(remoteNEE_getIntValue());
    diag_logmsg(LOG, "Recv CMD_GET_EMB_BL_STATUS %d %u", d->state, static_cast<unsigned>(d->extraParm));
    return CMD_RECEIVED_OK;
}

// --- 202
void sendSetEmbBlStatus(void* data) {
    auto* d = static_cast<T_CMD_DATA_SET_EMB_BL_STATUS*>(data);
    uint8_t state = d != nullptr ? d->state : 0;
    remoteNEE_addCommand(CMD_SET_EMB_BL_STATUS);
    remoteNEE_addInteger(state);
    diag_logmsg(LOG, "Send CMD_SET_EMB_BL_STATUS %d", state);
}

T_COMMAND_RESULT receiveSetEmbBlStatus(uint16_t nrValues, void* data) {
    uint8_t form = 0;
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_SET_EMB_BL_STATUS, nrValues, &form);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_SET_EMB_BL_STATUS*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // Form 0 is the accepting reply. A refusal sets ok to false but still returns CMD_RECEIVED_OK,
    // since the exchange itself worked.
    d->ok = form == 0;
    diag_logmsg(LOG, "Recv CMD_SET_EMB_BL_STATUS %d", d->ok);
    return CMD_RECEIVED_OK;
}

// --- 203
void sendSetEmbBlHexLine(void* data) {
    auto* d = static_cast<T_CMD_DATA_SET_EMB_BL_HEX_LINE*>(data);
    remoteNEE_addCommand(CMD_SET_EMB_BL_HEX_LINE);
    int sent = 0;
    // The message has five strings whatever is left of the file. A file of 12 lines ends with a
    // third message of 2 lines and three "-", logged as 2 lines. The line pointers must stay valid
    // until this function returns.
    for (int i = 0; i < HEX_LINES_PER_MESSAGE; i++) {
        const char* line = d != nullptr ? d->lines[i] : nullptr;
        if (line != nullptr) sent++;
        remoteNEE_addString(line != nullptr ? line : "-");
    }
    diag_logmsg(LOG, "Send CMD_SET_EMB_BL_HEX_LINE %d lines", sent);
}

T_COMMAND_RESULT receiveSetEmbBlHexLine(uint16_t nrValues, void* data) {
    uint8_t form = 0;
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_SET_EMB_BL_HEX_LINE, nrValues, &form);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_SET_EMB_BL_HEX_LINE*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // One flag covers the whole message: the reply is not read for which line was refused. The
    // finished flag is left to the caller.
    d->ok = form == 0;
    diag_logmsg(LOG, "Recv CMD_SET_EMB_BL_HEX_LINE %d", d->ok);
    return CMD_RECEIVED_OK;
}

}  // namespace

const T_CMD_CALLBACK cmdGetEmbBlStatus = {sendGetEmbBlStatus, receiveGetEmbBlStatus};
const T_CMD_CALLBACK cmdSetEmbBlStatus = {sendSetEmbBlStatus, receiveSetEmbBlStatus};
const T_CMD_CALLBACK cmdSetEmbBlHexLine = {sendSetEmbBlHexLine, receiveSetEmbBlHexLine};
