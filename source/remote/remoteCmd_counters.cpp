// Counter commands.
#include "remote/remoteCmd_counters.h"

#include <cstring>

#include "remote/remoteCmd_table.h"
#include "src/diagLog.h"

namespace {

// Counter blocks go to and from the controller, along with the machine's number and type and the
// reset of ingredient counters. Counts are limited to the size of the counter array before a loop
// uses them, and text is cut and terminated by the two string helpers. Several records serve both
// directions: the reply is written into the record that held the request, so a caller that needs
// the sent values afterwards must keep a copy.
constexpr uint16_t LOG = LOG_REMOTE | LOG_DEBUG;

// Keeps the loops inside counter[COUNTER_BLOCK_MAX]: 7 stays 7, 25 becomes 18. Surplus counters
// are dropped without an error.
uint8_t boundedCount(uint8_t n) { return n < COUNTER_BLOCK_MAX ? n : COUNTER_BLOCK_MAX; }

// Copies at most length characters of a field read into a 33-byte buffer.
void readShortString(char* destination, int length) {
    char field[REMOTE_STRING_BUFFER];
    uint16_t n = remoteNEE_getStringValue(field, sizeof field);
    // The destination must have length + 1 bytes. A field of 12 characters with length 8 is cut to
    // 8, and the terminator goes to index 8, the ninth byte.
    if (n > length) n = static_cast<uint16_t>(length);
    std::memcpy(destination, field, n);
    destination[n] = '\0';
}

// A terminated copy of at most length characters of a record field.
void boundedCopy(char* out, const char* field, int length) {
    // strnlen looks at no more than length characters, so the record field need not be terminated.
    // The output needs room for length + 1.
    size_t n = strnlen(field, static_cast<size_t>(length));
    std::memcpy(out, field, n);
    out[n] = '\0';
}

// --- 38
void sendSetEmbCounters(void* data) {
    auto* d = static_cast<T_CMD_DATA_SET_EMB_COUNTERS*>(data);
    remoteNEE_addCommand(CMD_SET_EMB_COUNTERS);
    // Without a record the command goes out with no values, and the receive half later returns
    // CMD_RECEIVED_BAD.
    if (d == nullptr) return;
    remoteNEE_addInteger(d->countersAvailableAtGui);
    remoteNEE_addInteger(d->type);
    remoteNEE_addInteger(d->recipeIndex);
    uint8_t n = boundedCount(d->nrCountersToWrite);
    // The count itself is not sent. Three leading numbers are followed by n counters, so
    // nrCountersToWrite 5 gives 8 values in all.
    for (uint8_t i = 0; i < n; i++) remoteNEE_addInteger(d->counter[i]);
    diag_logmsg(LOG, "Send CMD_SET_EMB_COUNTERS %d %d %d (%d values)", d->countersAvailableAtGui, d->type,
                d->recipeIndex, n);
}

T_COMMAND_RESULT receiveSetEmbCounters(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_SET_EMB_COUNTERS, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_SET_EMB_COUNTERS*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // The answer has a field of its own, so the counters that were sent stay in the record.
    d->countersAvailableAtRemote = remoteNEE_getIntValue() != 0;
    diag_logmsg(LOG, "Recv CMD_SET_EMB_COUNTERS %d", d->countersAvailableAtRemote);
    return CMD_RECEIVED_OK;
}

// --- 39
void sendGetEmbCounters(void* data) {
    auto* d = static_cast<T_CMD_DATA_GET_EMB_COUNTERS*>(data);
    uint8_t type = d != nullptr ? d->type : 0;
    T_RECIPE_INDEX index = d != nullptr ? d->recipeIndex : 0;
    remoteNEE_addCommand(CMD_GET_EMB_COUNTERS);
    remoteNEE_addInteger(type);
    remoteNEE_addInteger(index);
    diag_logmsg(LOG, "Send CMD_GET_EMB_COUNTERS %d %d", type, index);
}

T_COMMAND_RESULT receiveGetEmbCounters(uint16_t nrValues, void* data) {
    auto* d = static_cast<T_CMD_DATA_GET_EMB_COUNTERS*>(data);
    // The record is looked at before the check because the length of a good reply depends on the
    // request. nrCountersToRead must therefore stay unchanged between send and receive.
    uint8_t n = d != nullptr ? boundedCount(d->nrCountersToRead) : 0;
    // The check is given one more than the number of counters: 12 counters make 13, a full block
    // of 18 makes 19.
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_COUNTERS, nrValues, nullptr, static_cast<uint16_t>(n + 1));
    if (result != CMD_RECEIVED_OK) return result;
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // The cast keeps the bits of a negative reading, so -1 would be stored as 4294967295. Entries
    // from n upwards keep their old contents.
    for (uint8_t i = 0; i < n; i++) d->counter[i] = static_cast<uint32_t>(remoteNEE_getIntValue());
    diag_logmsg(LOG, "Recv CMD_GET_EMB_COUNTERS %d %d (%d values)", d->type, d->recipeIndex, n);
    return CMD_RECEIVED_OK;
}

// --- 40
void sendSetEmbMachineInfo(void* data) {
    auto* d = static_cast<T_CMD_DATA_SET_EMB_MACHINE_INFO*>(data);
    remoteNEE_addCommand(CMD_SET_EMB_MACHINE_INFO);
    if (d == nullptr) return;
    char number[MACHINE_INFO_NUMBER_LENGTH + 1];
    char type[MACHINE_INFO_TYPE_LENGTH + 1];
    // The copies guarantee terminated strings of at most 8 and 15 characters for both the message
    // and the log, even if the caller filled the arrays to the end.
    boundedCopy(number, d->machineNumber, MACHINE_INFO_NUMBER_LENGTH);
    boundedCopy(type, d->machineType, MACHINE_INFO_TYPE_LENGTH);
    remoteNEE_addInteger(d->localMachineInfoValid ? 1 : 0);
    remoteNEE_addString(number);
    remoteNEE_addString(type);
    diag_logmsg(LOG, "Send CMD_SET_EMB_MACHINE_INFO %d \"%s\" \"%s\"", d->localMachineInfoValid, number, type);
}

T_COMMAND_RESULT receiveSetEmbMachineInfo(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_SET_EMB_MACHINE_INFO, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_SET_EMB_MACHINE_INFO*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    d->remoteMachineInfoValid = remoteNEE_getIntValue() != 0;
    // The reply's number and type overwrite the ones that were sent. localMachineInfoValid still
    // describes the sent values, remoteMachineInfoValid the received ones.
    readShortString(d->machineNumber, MACHINE_INFO_NUMBER_LENGTH);
    readShortString(d->machineType, MACHINE_INFO_TYPE_LENGTH);
    diag_logmsg(LOG, "Recv CMD_SET_EMB_MACHINE_INFO %d \"%s\" \"%s\"", d->remoteMachineInfoValid, d->machineNumber,
                d->machineType);
    return CMD_RECEIVED_OK;
}

// --- 76 and 78
void sendResetEmbIngredients(void* data) {
    auto* d = static_cast<T_CMD_DATA_RESET_EMB_INGREDIENTS*>(data);
    uint8_t canister = d != nullptr ? d->result : 0;
    // The record's result field selects the command. Canister 3 goes out as
    // CMD_RESET_EMB_INGREDIENT with the value 3, while the reset of all canisters needs no value.
    if (canister == RESET_INGREDIENT_BUSY_ALL) {
        remoteNEE_addCommand(CMD_RESET_EMB_INGREDIENTS_ALL);
        diag_logmsg(LOG, "Send CMD_RESET_EMB_INGREDIENTS_ALL");
    } else {
        remoteNEE_addCommand(CMD_RESET_EMB_INGREDIENT);
        remoteNEE_addInteger(canister);
        diag_logmsg(LOG, "Send CMD_RESET_EMB_INGREDIENT %d", canister);
    }
}

T_COMMAND_RESULT receiveResetEmbIngredients(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_RESET_EMB_INGREDIENTS_ALL, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_RESET_EMB_INGREDIENTS*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // The outcome replaces the canister in the same field, so the caller must set result again
    // before using the record for another reset.
    d->result = remoteNEE_getIntValue() != 0 ? RESET_INGREDIENT_SUCCESS : RESET_INGREDIENT_FAILED;
    diag_logmsg(LOG, "Recv CMD_RESET_EMB_INGREDIENTS %d", d->result);
    return CMD_RECEIVED_OK;
}

}  // namespace

const T_CMD_CALLBACK cmdSetEmbCounters = {sendSetEmbCounters, receiveSetEmbCounters};
const T_CMD_CALLBACK cmdGetEmbCounters = {sendGetEmbCounters, receiveGetEmbCounters};
const T_CMD_CALLBACK cmdSetEmbMachineInfo = {sendSetEmbMachineInfo, receiveSetEmbMachineInfo};
const T_CMD_CALLBACK cmdResetEmbIngredients = {sendResetEmbIngredients, receiveResetEmbIngredients};
