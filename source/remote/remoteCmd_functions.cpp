// Remote function commands.
#include "remote/remoteCmd_functions.h"

#include "remote/remoteCmd_table.h"
#include "src/diagLog.h"

namespace {

// One command starts or steps a remote function on the controller, the other asks which function
// and step it is in. Both use the T_FUNCTION_DATA layout of function, step and parameter, in that
// order. The set command reads nothing back into the record, so only the get command changes it.
constexpr uint16_t LOG = LOG_REMOTE | LOG_DEBUG;

// --- 60
void sendSetEmbFunction(void* data) {
    auto* d = static_cast<T_FUNCTION_DATA*>(data);
    remoteNEE_addCommand(CMD_SET_EMB_FUNCTION);
    // With no record the command goes out without its three values and is not logged.
    if (d == nullptr) return;
    remoteNEE_addInteger(d->function);
    remoteNEE_addInteger(d->step);
    remoteNEE_addInteger(d->parameter);
    diag_logmsg(LOG, "Send CMD_SET_EMB_FUNCTION %d %d %u", d->function, d->step, static_cast<unsigned>(d->parameter));
}

T_COMMAND_RESULT receiveSetEmbFunction(uint16_t nrValues, void*) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_SET_EMB_FUNCTION, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    // The code is taken from the received reply, not from the constant, so the log shows what
    // arrived.
    diag_logmsg(LOG, "Recv CMD_SET_EMB_FUNCTION %d", remoteNEE_getCmd());
    return CMD_RECEIVED_OK;
}

// --- 61
void sendGetEmbFunction(void*) {
    remoteNEE_addCommand(CMD_GET_EMB_FUNCTION);
    diag_logmsg(LOG, "Send CMD_GET_EMB_FUNCTION");
}

T_COMMAND_RESULT receiveGetEmbFunction(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_FUNCTION, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_FUNCTION_DATA*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // The reply overwrites all three fields. A caller that wants to compare them with the function
    // it set needs a second record.
    d->function = static_cast<T_REMOTE_FUNCTIONS>(remoteNEE_getIntValue());
    d->step = static_cast<T_REMOTE_FUNCTION_STEPS>(remoteNEE_getIntValue());
    // The parameter is unsigned in both directions: a reading of -1 is stored as 4294967295, and
    // %u prints it that way.
    d->parameter = static_cast<uint32_t>(remoteNEE_getIntValue());
    diag_logmsg(LOG, "Recv CMD_GET_EMB_FUNCTION %d %d %u", d->function, d->step, static_cast<unsigned>(d->parameter));
    return CMD_RECEIVED_OK;
}

}  // namespace

const T_CMD_CALLBACK cmdSetEmbFunction = {sendSetEmbFunction, receiveSetEmbFunction};
const T_CMD_CALLBACK cmdGetEmbFunction = {sendGetEmbFunction, receiveGetEmbFunction};
