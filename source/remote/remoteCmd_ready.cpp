// Commands of the ready phase besides the status request.
#include "remote/remoteCmd_ready.h"

#include "remote/remoteCmd_table.h"
#include "src/diagLog.h"

namespace {

// Mask for all log lines of this file.
constexpr uint16_t LOG = LOG_REMOTE | LOG_DEBUG;

// A reply of a bare code (one of the accepted ones) and nothing to read.
T_COMMAND_RESULT receiveBare(uint8_t code, uint16_t nrValues, const char* logLine) {
    // The shared check for commands 73, 74, 75 and 79. It takes no record, so what the caller put
    // there for sending stays as it was.
    T_COMMAND_RESULT result = remoteCmd_checkReply(code, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    // Logs the code that came, since the check may accept more than one.
    diag_logmsg(LOG, "%s %d", logLine, remoteNEE_getCmd());
    return CMD_RECEIVED_OK;
}

// --- 65
void sendGetEmbStartupStatus(void*) {
    remoteNEE_addCommand(CMD_GET_EMB_STARTUP_STATUS);
    // The field is a fixed 0 and does not depend on the caller.
    remoteNEE_addInteger(STARTUP_STATUS_FIELD);
    diag_logmsg(LOG, "Send CMD_GET_EMB_STARTUP_STATUS");
}

// Fills four flags from four values. Reads advance through the reply, so the sequence machine
// sync, boiler, rinsing, cleaning is part of the protocol; swapping two lines would swap their
// meaning unnoticed.
T_COMMAND_RESULT receiveGetEmbStartupStatus(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_STARTUP_STATUS, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_GET_EMB_STARTUP_STATUS*>(data);
    // Without a record the flags would be lost, so the reply counts as bad.
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // Any value other than 0 sets the flag.
    d->embStatusMachineSync = remoteNEE_getIntValue() != 0;
    d->embStatusBoilerFilled = remoteNEE_getIntValue() != 0;
    d->embStatusStartedRinsing = remoteNEE_getIntValue() != 0;
    d->embStatusStartedCleaning = remoteNEE_getIntValue() != 0;
    diag_logmsg(LOG, "Recv CMD_GET_EMB_STARTUP_STATUS %d %d %d %d", d->embStatusMachineSync,
                d->embStatusBoilerFilled, d->embStatusStartedRinsing, d->embStatusStartedCleaning);
    return CMD_RECEIVED_OK;
}

// --- 66: any reply is accepted.
void sendSetEmbBeep(void*) {
    remoteNEE_addCommand(CMD_SET_EMB_BEEP);
    remoteNEE_addInteger(BEEP_FIELD);
    diag_logmsg(LOG, "Send CMD_SET_EMB_BEEP");
}

// Neither the count nor the code is checked. The code is only logged, so the result OK means that
// a reply came, not that the controller agreed to beep.
T_COMMAND_RESULT receiveSetEmbBeep(uint16_t, void*) {
    diag_logmsg(LOG, "Recv CMD_SET_EMB_BEEP %d", remoteNEE_getCmd());
    return CMD_RECEIVED_OK;
}

// --- 72
void sendGetEmbHardware(void* data) {
    auto* d = static_cast<T_CMD_DATA_GET_EMB_HARDWARE*>(data);
    // A null record asks for input 0.
    uint8_t input = d != nullptr ? d->input : 0;
    remoteNEE_addCommand(CMD_GET_EMB_HARDWARE);
    remoteNEE_addInteger(input);
    diag_logmsg(LOG, "Send CMD_GET_EMB_HARDWARE %d", input);
}

// Stores the value of the input that was asked for. The reply is not compared with the input
// number, so the record must still hold the input used for sending.
T_COMMAND_RESULT receiveGetEmbHardware(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_HARDWARE, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_GET_EMB_HARDWARE*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // The cast keeps the bit pattern, so a value of -1 is stored as 0xFFFFFFFF.
    d->value = static_cast<uint32_t>(remoteNEE_getIntValue());
    // The first number logged is the reply's code, not the input.
    diag_logmsg(LOG, "Recv CMD_GET_EMB_HARDWARE %d: 0x%x", remoteNEE_getCmd(), static_cast<unsigned>(d->value));
    return CMD_RECEIVED_OK;
}

// --- 73, 74
void sendMode(uint8_t code, const char* logLine, void* data) {
    // Leaving and entering a mode use the same record and the same single field; only the code and
    // the log text differ.
    auto* d = static_cast<T_CMD_DATA_SET_EMB_MODE*>(data);
    // The mode travels as an 8-bit number, and a null record sends mode 0.
    uint8_t mode = d != nullptr ? d->machineMode : 0;
    remoteNEE_addCommand(code);
    remoteNEE_addInteger(mode);
    diag_logmsg(LOG, "%s %d", logLine, mode);
}

// Names the mode to leave; entering the next one is a command of its own, 74.
void sendSetEmbLeaveMode(void* data) { sendMode(CMD_SET_EMB_LEAVE_MODE, "Send CMD_SET_EMB_LEAVE_MODE", data); }

// Only the acknowledgement is checked; the reply brings no mode to store.
T_COMMAND_RESULT receiveSetEmbLeaveMode(uint16_t nrValues, void*) {
    return receiveBare(CMD_SET_EMB_LEAVE_MODE, nrValues, "Recv CMD_SET_EMB_LEAVE_MODE");
}

// Takes the mode to enter from the same record type as 73, so a caller must set machineMode anew
// between the two if the modes differ.
void sendSetEmbEnterMode(void* data) { sendMode(CMD_SET_EMB_ENTER_MODE, "Send CMD_SET_EMB_ENTER_MODE", data); }

// An OK result acknowledges the command; the machine's current mode is reported by the status
// request.
T_COMMAND_RESULT receiveSetEmbEnterMode(uint16_t nrValues, void*) {
    return receiveBare(CMD_SET_EMB_ENTER_MODE, nrValues, "Recv CMD_SET_EMB_ENTER_MODE");
}

// --- 75
void sendSetEmbInMenu(void* data) {
    auto* d = static_cast<T_CMD_DATA_SET_EMB_INMENU*>(data);
    // A null record counts as not in the menu and sends 0.
    int inMenu = d != nullptr && d->inMenu ? 1 : 0;
    remoteNEE_addCommand(CMD_SET_EMB_INMENU);
    remoteNEE_addInteger(static_cast<uint32_t>(inMenu));
    diag_logmsg(LOG, "Send CMD_SET_EMB_INMENU %d", inMenu);
}

// Leaves inMenu as the caller set it, whatever the controller replies.
T_COMMAND_RESULT receiveSetEmbInMenu(uint16_t nrValues, void*) {
    return receiveBare(CMD_SET_EMB_INMENU, nrValues, "Recv CMD_SET_EMB_INMENU");
}

// --- 79
void sendSetEmbRemoteVendNack(void*) {
    // The code is the whole command; there are no fields, so the record is ignored.
    remoteNEE_addCommand(CMD_SET_EMB_REMOTE_VEND_NACK);
    diag_logmsg(LOG, "Send CMD_SET_EMB_REMOTE_VEND_NACK");
}

// Takes the bare acknowledgement, with nothing to store.
T_COMMAND_RESULT receiveSetEmbRemoteVendNack(uint16_t nrValues, void*) {
    return receiveBare(CMD_SET_EMB_REMOTE_VEND_NACK, nrValues, "Recv CMD_SET_EMB_REMOTE_VEND_NACK");
}

}  // namespace

const T_CMD_CALLBACK cmdGetEmbStartupStatus = {sendGetEmbStartupStatus, receiveGetEmbStartupStatus};
const T_CMD_CALLBACK cmdSetEmbBeep = {sendSetEmbBeep, receiveSetEmbBeep};
const T_CMD_CALLBACK cmdGetEmbHardware = {sendGetEmbHardware, receiveGetEmbHardware};
const T_CMD_CALLBACK cmdSetEmbLeaveMode = {sendSetEmbLeaveMode, receiveSetEmbLeaveMode};
const T_CMD_CALLBACK cmdSetEmbEnterMode = {sendSetEmbEnterMode, receiveSetEmbEnterMode};
const T_CMD_CALLBACK cmdSetEmbInMenu = {sendSetEmbInMenu, receiveSetEmbInMenu};
const T_CMD_CALLBACK cmdSetEmbRemoteVendNack = {sendSetEmbRemoteVendNack, receiveSetEmbRemoteVendNack};
