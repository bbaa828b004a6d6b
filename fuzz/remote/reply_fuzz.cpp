// Arbitrary controller replies of up to 250 bytes to every receive
// function of the command set, the status parser included. The first input
// byte picks the command; the reply sits at the very end of an exact heap
// buffer and the record fills an exact heap block, so that ASan sees any
// read past the reply or write past the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "remote/remoteCmd_boot.h"
#include "remote/remoteCmd_brew.h"
#include "remote/remoteCmd_counters.h"
#include "remote/remoteCmd_data.h"
#include "remote/remoteCmd_flash.h"
#include "remote/remoteCmd_json.h"
#include "remote/remoteCmd_parameters.h"
#include "remote/remoteCmd_pay.h"
#include "remote/remoteCmd_ready.h"
#include "remote/remoteCmd_rtc.h"
#include "remote/remoteCmd_status.h"
#include "remote/remoteCmd_table.h"
#include "remote/remoteMessageHandler.h"
#include "remote/remoteService_ready.h"
#include "remote/remoteTables.h"
#include "src/diagLog.h"
#include "src/sysinfo.h"

namespace {

bool vend(uint8_t recipe) { return recipe % 2 == 0; }

// The record size of each command (1 for commands without a record).
size_t recordSize(uint8_t code) {
    switch (code) {
        case 19: return sizeof(T_CMD_DATA_GET_EMB_ALIVE);
        case 20: return sizeof(T_CMD_DATA_SET_EMB_MODELPARAMETERS);
        case 21: return sizeof(T_CMD_DATA_GET_EMB_STATUS);
        case 22: return sizeof(T_CMD_DATA_GET_EMB_MODELPARAMETERS_READY);
        case 23: return sizeof(T_CMD_DATA_GET_EMB_RTC_TIME);
        case 24: return sizeof(T_CMD_DATA_SET_EMB_RTC_TIME);
        case 25: return sizeof(T_CMD_DATA_SET_EMB_RTC_DATE);
        case 26: return sizeof(T_CMD_DATA_SET_EMB_RECIPEPARAMETERS);
        case 27: return sizeof(T_CMD_DATA_GET_EMB_RECIPEPARAMETERS_READY);
        case 28: return sizeof(T_CMD_SET_EMB_BREW_START);
        case 30: return sizeof(T_CMD_DATA_GET_EMB_BREW_STATUS);
        case 31: return sizeof(T_CMD_DATA_SET_SINGLE_MODELPARAMETER);
        case 32: return sizeof(T_CMD_DATA_GET_EMB_MACHINE_ID);
        case 36: return sizeof(T_CMD_DATA_SEND_RECIPE_INFO);
        case 38: return sizeof(T_CMD_DATA_SET_EMB_COUNTERS);
        case 39: return sizeof(T_CMD_DATA_GET_EMB_COUNTERS);
        case 40: return sizeof(T_CMD_DATA_SET_EMB_MACHINE_INFO);
        case 50: return sizeof(T_CMD_DATA_GET_EMB_CREDIT);
        case 52: return sizeof(T_CMD_DATA_SET_EMB_PAY_FOR_DRINK);
        case 53: return sizeof(T_CMD_DATA_GET_EMB_PAY_FOR_DRINK_STATUS);
        case 60:
        case 61: return sizeof(T_FUNCTION_DATA);
        case 65: return sizeof(T_CMD_DATA_GET_EMB_STARTUP_STATUS);
        case 70: return sizeof(T_CMD_DATA_GET_EMB_DATA);
        case 71: return sizeof(T_CMD_DATA_SET_EMB_DATA);
        case 72: return sizeof(T_CMD_DATA_GET_EMB_HARDWARE);
        case 73:
        case 74: return sizeof(T_CMD_DATA_SET_EMB_MODE);
        case 75: return sizeof(T_CMD_DATA_SET_EMB_INMENU);
        case 76:
        case 78: return sizeof(T_CMD_DATA_RESET_EMB_INGREDIENTS);
        case 80:
        case 81: return sizeof(T_CMD_EMB_DATA_JSON_INFO);
        case 200: return sizeof(T_CMD_DATA_GET_EMB_BL_ALIVE);
        case 201: return sizeof(T_CMD_DATA_GET_EMB_BL_STATUS);
        case 202: return sizeof(T_CMD_DATA_SET_EMB_BL_STATUS);
        case 203: return sizeof(T_CMD_DATA_SET_EMB_BL_HEX_LINE);
        default: return 1;
    }
}

volatile int sink = 0;

// An accepted status reply goes through the ready phase's completion, and
// every getter of the screens reads the record.
void readyPhase(const T_CMD_DATA_GET_EMB_STATUS& parsed) {
    *remote_statusRecord() = parsed;
    remote_setRemoteVendRequestHandler(parsed.embRequestDetail & 1 ? vend : nullptr);
    remote_statusCompletion();
    int n = remote_getMachineSync() + remote_isStandbyActive() + remote_isEcoActive() + remote_isBlockingActive() +
            remote_inMenu() + remote_isFailureNew() + remote_isFailureDoorOpen() + remote_isFailureInfo() +
            remote_isFailureBoilerHeating() + remote_isFailureDripTrayFull() + remote_hasFailureWarningLevel() +
            remote_hasFailureErrorLevel() + remote_warningDoorOpenActive() + remote_warningCleanActive() +
            remote_warningRinseActive() + remote_attentionServiceActive() + remote_attentionCleanActive() +
            remote_attentionRinseActive() + remote_warningNoPaymentSystem() + remote_satelliteFailure();
    for (uint8_t item = 0; item <= T_ERROR_TLF_ITEMS; item++) n += static_cast<int>(std::strlen(remote_getFailureText(item)));
    n += remote_getMachineMode() + remote_getFailure();
    remote_setFailure();
    sink = n;
    // (The remote-vend refusals fill the queue, which then refuses more.)
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Quiet: the receive functions log every reply.
    for (uint16_t m = 0; m < LOG_MODULE_COUNT; m++) diag_setLogLevel(m, 0);
    // Giving up (a bootloader reply) halts instead of ending the process.
    sys_setStartAttempt(5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const T_REMOTE_COMMAND& command = remoteCmd_table[data[0] % REMOTE_COMMAND_COUNT];
    size_t length = size - 1;
    if (length > MESSAGE_ENTRY_SIZE) length = MESSAGE_ENTRY_SIZE;
    uint8_t* reply = static_cast<uint8_t*>(std::malloc(length > 0 ? length : 1));
    if (length > 0) std::memcpy(reply, data + 1, length);
    size_t bytes = recordSize(command.code);
    void* record = std::calloc(1, bytes);
    if (command.code == CMD_GET_EMB_COUNTERS) {
        // Counts the caller may ask for: 0, 5, ... 25 (beyond the block size too).
        static_cast<T_CMD_DATA_GET_EMB_COUNTERS*>(record)->nrCountersToRead =
            static_cast<uint8_t>(data[0] / REMOTE_COMMAND_COUNT * 5);
    }
    uint16_t count = remoteNEE_getNrValues(length > 0 ? reply : nullptr, static_cast<uint16_t>(length));
    T_COMMAND_RESULT result = command.object->receive(count, record);
    if (command.code == CMD_GET_EMB_STATUS && result == CMD_RECEIVED_OK) {
        readyPhase(*static_cast<T_CMD_DATA_GET_EMB_STATUS*>(record));
    }
    // The log lines of the last exchange are bounded by the lengths.
    remoteNEE_showLastCommunication(LOG_DEBUG);
    std::free(record);
    std::free(reply);
    return 0;
}
