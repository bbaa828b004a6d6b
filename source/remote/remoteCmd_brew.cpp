// Brew commands.
#include "remote/remoteCmd_brew.h"

#include <cstring>

#include "remote/remoteCmd_externals.h"
#include "remote/remoteCmd_parameters.h"
#include "remote/remoteCmd_table.h"
#include "src/diagLog.h"

namespace {

// These commands hand the controller a recipe in blocks, ask whether it can be dispensed, then
// start, stop and follow the brew. Sends replace a missing record with zeros instead of failing;
// the receive halves that fill a record return CMD_RECEIVED_BAD without one. Replies with nothing
// to read share receiveBare. The recipe block comes from the externals table, and its send half
// also writes to the record, telling the caller whether the table's end was reached.
constexpr uint16_t LOG = LOG_REMOTE | LOG_DEBUG;

// Serves the replies of which only the check matters. It takes no record, so the commands that use
// it accept null data on receipt. The caller passes the code it expects and the line to log.
T_COMMAND_RESULT receiveBare(uint8_t code, uint16_t nrValues, const char* logLine) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(code, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    // The text goes through "%s" so that a percent sign in it could not be taken as a format.
    diag_logmsg(LOG, "%s", logLine);
    return CMD_RECEIVED_OK;
}

// --- 26
void sendSetRecipeParameters(void* data) {
    auto* d = static_cast<T_CMD_DATA_SET_EMB_RECIPEPARAMETERS*>(data);
    uint16_t position = d != nullptr ? d->blockPosition : 0;
    T_PARAM_BLOCK block;
    // The externals table is asked at each send, so a table put in by remoteCmd_setExternals takes
    // effect with the next block.
    remoteCmd_getExternals()->recipeBlock(position, &block);
    remoteNEE_addCommand(CMD_SET_EMB_RECIPEPARAMETERS);
    remoteCmd_addParameterBlock(block);
    // This is set while sending, before a reply exists. A true value says only that the last block
    // was handed over; the caller must also see a good receive result before treating the transfer
    // as complete.
    if (d != nullptr) d->finished = block.last;
    // The number logged is the position after this block, not its start: position 20 with 20
    // parameters logs 40.
    diag_logmsg(LOG, "Send CMD_SET_EMB_RECIPEPARAMETERS %d", position + block.parameters);
}

T_COMMAND_RESULT receiveSetRecipeParameters(uint16_t nrValues, void*) {
    return receiveBare(CMD_SET_EMB_RECIPEPARAMETERS, nrValues, "Recv CMD_SET_EMB_RECIPEPARAMETERS");
}

// --- 27
void sendRecipeParametersReady(void* data) {
    auto* d = static_cast<T_CMD_DATA_GET_EMB_RECIPEPARAMETERS_READY*>(data);
    uint8_t keySwitch = d != nullptr ? d->keySwitch : 0;
    T_RECIPE_INDEX index = d != nullptr ? d->recipeIndex : 0;
    remoteNEE_addCommand(CMD_GET_EMB_RECIPEPARAMETERS_READY);
    remoteNEE_addInteger(keySwitch);
    remoteNEE_addInteger(index);
    diag_logmsg(LOG, "Send CMD_GET_EMB_RECIPEPARAMETERS_READY %d %d", keySwitch, index);
}

T_COMMAND_RESULT receiveRecipeParametersReady(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_RECIPEPARAMETERS_READY, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_GET_EMB_RECIPEPARAMETERS_READY*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // The five reads follow the order of the reply and must not be swapped. The first four turn a
    // nonzero number into true; the fifth keeps its number, as T_DISPENSE_POSSIBLE has more to
    // tell than yes or no.
    d->Complete = remoteNEE_getIntValue() != 0;
    d->CombiPossible = remoteNEE_getIntValue() != 0;
    d->Multicup = remoteNEE_getIntValue() != 0;
    d->FreeDispense = remoteNEE_getIntValue() != 0;
    d->DispensePossible = static_cast<T_DISPENSE_POSSIBLE>(remoteNEE_getIntValue());
    diag_logmsg(LOG, "Recv CMD_GET_EMB_RECIPEPARAMETERS_READY %d %d %d %d %d", d->Complete, d->CombiPossible,
                d->Multicup, d->FreeDispense, d->DispensePossible);
    return CMD_RECEIVED_OK;
}

// --- 28
void sendSetEmbBrewStart(void* data) {
    auto* d = static_cast<T_CMD_SET_EMB_BREW_START*>(data);
    // Starting from zeros keeps the message the same length when there is no fine tuning. With
    // finetuneValues null and recipe index 12, seven zeros and then 12 are sent.
    uint8_t values[FINETUNE_VALUES] = {0, 0, 0, 0, 0, 0, 0};
    // Exactly 7 bytes are copied, so the caller's array must hold at least that many; no length
    // comes with the pointer.
    if (d != nullptr && d->finetuneValues != nullptr) std::memcpy(values, d->finetuneValues, sizeof values);
    T_RECIPE_INDEX index = d != nullptr ? d->recipeIndex : 0;
    remoteNEE_addCommand(CMD_SET_EMB_BREW_START);
    for (uint8_t v : values) remoteNEE_addInteger(v);
    // The index follows the seven tuning values as the eighth number. The log line below shows the
    // tuning values only.
    remoteNEE_addInteger(index);
    diag_logmsg(LOG, "Send CMD_SET_EMB_BREW_START %d %d %d %d %d %d %d", values[0], values[1], values[2], values[3],
                values[4], values[5], values[6]);
}

T_COMMAND_RESULT receiveSetEmbBrewStart(uint16_t nrValues, void*) {
    return receiveBare(CMD_SET_EMB_BREW_START, nrValues, "Recv CMD_SET_EMB_BREW_START");
}

// --- 29
void sendSetEmbBrewStop(void*) {
    remoteNEE_addCommand(CMD_SET_EMB_BREW_STOP);
    diag_logmsg(LOG, "Send CMD_SET_EMB_BREW_STOP");
}

T_COMMAND_RESULT receiveSetEmbBrewStop(uint16_t nrValues, void*) {
    return receiveBare(CMD_SET_EMB_BREW_STOP, nrValues, "Recv CMD_SET_EMB_BREW_STOP");
}

// --- 30
void sendGetEmbBrewStatus(void*) {
    remoteNEE_addCommand(CMD_GET_EMB_BREW_STATUS);
    diag_logmsg(LOG, "Send CMD_GET_EMB_BREW_STATUS");
}

T_COMMAND_RESULT receiveGetEmbBrewStatus(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_BREW_STATUS, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_GET_EMB_BREW_STATUS*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // Percentage, status, cancelled and finished are read in this order and cut to 8 bits each.
    // They stay plain numbers, with no range check and no reduction to a bool, so the caller
    // interprets them.
    d->brewPercentage = static_cast<uint8_t>(remoteNEE_getIntValue());
    d->brewStatus = static_cast<uint8_t>(remoteNEE_getIntValue());
    d->brewCancelled = static_cast<uint8_t>(remoteNEE_getIntValue());
    d->brewFinished = static_cast<uint8_t>(remoteNEE_getIntValue());
    // The fifth field is not used.
    diag_logmsg(LOG, "Recv CMD_GET_EMB_BREW_STATUS %d %d %d %d", d->brewPercentage, d->brewStatus, d->brewCancelled,
                d->brewFinished);
    return CMD_RECEIVED_OK;
}

// --- 35
void sendSetEmbRecipeParametersClear(void*) {
    remoteNEE_addCommand(CMD_SET_EMB_RECIPEPARAMETERS_CLEAR);
    diag_logmsg(LOG, "Send CMD_SET_EMB_RECIPEPARAMETERS_CLEAR");
}

T_COMMAND_RESULT receiveSetEmbRecipeParametersClear(uint16_t nrValues, void*) {
    return receiveBare(CMD_SET_EMB_RECIPEPARAMETERS_CLEAR, nrValues, "Recv CMD_SET_EMB_RECIPEPARAMETERS_CLEAR");
}

}  // namespace

// Each entry pairs the two halves of one command, send first. Both halves cast the same void* to a
// record type, so an entry must not mix halves of different commands.
const T_CMD_CALLBACK cmdSetRecipeParameters = {sendSetRecipeParameters, receiveSetRecipeParameters};
const T_CMD_CALLBACK cmdRecipeParametersReady = {sendRecipeParametersReady, receiveRecipeParametersReady};
const T_CMD_CALLBACK cmdSetEmbBrewStart = {sendSetEmbBrewStart, receiveSetEmbBrewStart};
const T_CMD_CALLBACK cmdSetEmbBrewStop = {sendSetEmbBrewStop, receiveSetEmbBrewStop};
const T_CMD_CALLBACK cmdGetEmbBrewStatus = {sendGetEmbBrewStatus, receiveGetEmbBrewStatus};
const T_CMD_CALLBACK cmdSetEmbRecipeParametersClear = {sendSetEmbRecipeParametersClear,
                                                       receiveSetEmbRecipeParametersClear};
