// Commands of the boot and initialisation phases.
#include "remote/remoteCmd_boot.h"

#include "remote/remoteCmd_table.h"
#include "src/diagLog.h"

namespace {

// Each command is a pair of functions: the send half adds the command code and its values through
// remoteNEE, and the receive half reads the reply into the caller's record. Except for the reset,
// remoteCmd_checkReply judges the reply before a field is read. The pairs leave the anonymous
// namespace only through the T_CMD_CALLBACK constants at the end. The record travels as void*, so
// the caller must pass the type that belongs to the command. Field reads carry no index, so their
// order must follow the reply.
constexpr uint16_t LOG = LOG_REMOTE | LOG_DEBUG;

// --- 19
void sendGetEmbAlive(void*) {
    remoteNEE_addCommand(CMD_GET_EMB_ALIVE);
    diag_logmsg(LOG, "Send CMD_GET_EMB_ALIVE");
}

T_COMMAND_RESULT receiveGetEmbAlive(uint16_t nrValues, void* data) {
    uint8_t form = 0;
    // The check also fills in form, which tells who answered: 0 stands for the bootloader, another
    // value for the application. A failed check returns before the record is touched, so its old
    // contents remain.
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_ALIVE, nrValues, &form);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_GET_EMB_ALIVE*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    if (form == 0) {
        d->getEmbAliveEntity = "bootloader";
        d->bootloaderActive = true;
        d->embBootAlive = static_cast<uint8_t>(remoteNEE_getIntValue());
    } else {
        d->getEmbAliveEntity = "application";
        d->bootloaderActive = false;
        // Only the bootloader's reply is read for this value; 0 replaces whatever an earlier
        // answer left in the record.
        d->embBootAlive = 0;
    }
    diag_logmsg(LOG, "Recv CMD_GET_EMB_ALIVE %s %d", d->getEmbAliveEntity, d->embBootAlive);
    return CMD_RECEIVED_OK;
}

// --- 32
void sendGetEmbMachineId(void*) {
    remoteNEE_addCommand(CMD_GET_EMB_MACHINE_ID);
    diag_logmsg(LOG, "Send CMD_GET_EMB_MACHINE_ID");
}

T_COMMAND_RESULT receiveGetEmbMachineId(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_MACHINE_ID, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_GET_EMB_MACHINE_ID*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // Three strings come first, then three numbers. The numbers are narrowed to their fields: 300
    // would be kept as 44 in the 8-bit versionApplication, while svnRevisionApplication holds up
    // to 65535.
    remoteNEE_getStringValue(d->versionBootloader, sizeof d->versionBootloader);
    remoteNEE_getStringValue(d->revisionBootloader, sizeof d->revisionBootloader);
    remoteNEE_getStringValue(d->svnRevisionBootloader, sizeof d->svnRevisionBootloader);
    d->versionApplication = static_cast<uint8_t>(remoteNEE_getIntValue());
    d->revisionApplication = static_cast<uint8_t>(remoteNEE_getIntValue());
    d->svnRevisionApplication = static_cast<uint16_t>(remoteNEE_getIntValue());
    diag_logmsg(LOG, "Recv CMD_GET_EMB_MACHINE_ID bl:%s.%s.%s app:%d.%d.%d", d->versionBootloader,
                d->revisionBootloader, d->svnRevisionBootloader, d->versionApplication, d->revisionApplication,
                d->svnRevisionApplication);
    return CMD_RECEIVED_OK;
}

// --- 34: the reply is taken as done whatever it holds.
void sendReset(void*) {
    remoteNEE_addCommand(CMD_SET_EMB_RESET);
    diag_logmsg(LOG, "Send CMD_SET_EMB_RESET");
}

// Neither parameter is used, so this command works without a record.
T_COMMAND_RESULT receiveReset(uint16_t, void*) {
    diag_logmsg(LOG, "Recv CMD_SET_EMB_RESET");
    return CMD_RECEIVED_OK;
}

// --- 200
void sendGetEmbBlAlive(void* data) {
    auto* d = static_cast<T_CMD_DATA_GET_EMB_BL_ALIVE*>(data);
    // The flag goes out inverted: getEmbBlAliveFlashUpdate true sends 0, false sends 1. Without a
    // record 0 is sent, the same as a request to start the application.
    bool stay = d != nullptr && !d->getEmbBlAliveFlashUpdate;
    remoteNEE_addCommand(CMD_GET_EMB_BL_ALIVE);
    remoteNEE_addInteger(stay ? 1 : 0);
    diag_logmsg(LOG, "Send CMD_GET_EMB_BL_ALIVE %d", stay ? 1 : 0);
}

T_COMMAND_RESULT receiveGetEmbBlAlive(uint16_t nrValues, void* data) {
    uint8_t form = 0;
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_BL_ALIVE, nrValues, &form);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_GET_EMB_BL_ALIVE*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    if (form == 0) {
        d->bootloaderActive = true;
        d->applicationFound = static_cast<uint8_t>(remoteNEE_getIntValue());
        remoteNEE_getStringValue(d->bootloaderVersion, sizeof d->bootloaderVersion);
    } else {
        // The application answered: it evidently runs (its reply has no
        // "found" field). The version stays as the bootloader gave it.
        d->bootloaderActive = false;
        d->applicationFound = 1;
    }
    // The version is printed in both cases, but only a bootloader reply fills it. The caller must
    // therefore pass a record whose bootloaderVersion is already a terminated string.
    diag_logmsg(LOG, "Recv CMD_GET_EMB_BL_ALIVE %d %d %s", d->bootloaderActive ? 1 : 0, d->applicationFound,
                d->bootloaderVersion);
    return CMD_RECEIVED_OK;
}

}  // namespace

// A const at namespace scope is local to its file by default. The extern declarations in the
// header give these tables external linkage, so that include must stay.
const T_CMD_CALLBACK cmdGetEmbAlive = {sendGetEmbAlive, receiveGetEmbAlive};
const T_CMD_CALLBACK cmdGetEmbMachineId = {sendGetEmbMachineId, receiveGetEmbMachineId};
const T_CMD_CALLBACK cmdSendReset = {sendReset, receiveReset};
const T_CMD_CALLBACK cmdGetEmbBlAlive = {sendGetEmbBlAlive, receiveGetEmbBlAlive};
