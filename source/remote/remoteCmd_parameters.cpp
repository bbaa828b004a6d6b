// Parameter commands.
#include "remote/remoteCmd_parameters.h"

#include <cstring>

#include "remote/remoteCmd_externals.h"
#include "remote/remoteCmd_table.h"
#include "src/diagLog.h"

namespace {

// Mask for the routine lines of this file; the recipe information is logged at notice level
// instead.
constexpr uint16_t LOG = LOG_REMOTE | LOG_DEBUG;

// --- 20
void sendSetModelParameters(void* data) {
    auto* d = static_cast<T_CMD_DATA_SET_EMB_MODELPARAMETERS*>(data);
    // A null record sends the block at position 0, and the caller then does not learn whether it
    // was the last.
    uint16_t position = d != nullptr ? d->blockPosition : 0;
    T_PARAM_BLOCK block;
    remoteCmd_getExternals()->modelBlock(position, &block);
    remoteNEE_addCommand(CMD_SET_EMB_MODELPARAMETERS);
    remoteCmd_addParameterBlock(block);
    // Known from the table as soon as the block is built, so it says nothing about the
    // controller's reply. The caller must still wait for a good result before it treats the
    // transfer as complete.
    if (d != nullptr) d->finished = block.last;
    // The number logged is the position after this block: position 40 with 7 parameters logs 47.
    diag_logmsg(LOG, "Send CMD_SET_EMB_MODELPARAMETERS %d", position + block.parameters);
}

// Checks the acknowledgement only. The record is left alone, so finished keeps the value the send
// gave it.
T_COMMAND_RESULT receiveSetModelParameters(uint16_t nrValues, void*) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_SET_EMB_MODELPARAMETERS, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    diag_logmsg(LOG, "Recv CMD_SET_EMB_MODELPARAMETERS");
    return CMD_RECEIVED_OK;
}

// --- 22
void sendModelParametersReady(void*) {
    remoteNEE_addCommand(CMD_GET_EMB_MODELPARAMETERS_READY);
    diag_logmsg(LOG, "Send CMD_GET_EMB_MODELPARAMETERS_READY");
}

T_COMMAND_RESULT receiveModelParametersReady(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_MODELPARAMETERS_READY, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_GET_EMB_MODELPARAMETERS_READY*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // An OK result means only that the answer could be read; whether the parameters were taken is
    // in accepted.
    d->accepted = static_cast<uint8_t>(remoteNEE_getIntValue());
    diag_logmsg(LOG, "Recv CMD_GET_EMB_MODELPARAMETERS_READY %d", d->accepted);
    return CMD_RECEIVED_OK;
}

// --- 31
void sendSetSingleModelParameter(void* data) {
    auto* d = static_cast<T_CMD_DATA_SET_SINGLE_MODELPARAMETER*>(data);
    // Without a record the command carries parameter number 0 and value 0.
    int16_t number = d != nullptr ? d->parameterNr : 0;
    int32_t value = d != nullptr ? d->value : 0;
    remoteNEE_addCommand(CMD_SET_SINGLE_MODELPARAMETER);
    // Number and value both go out signed, so negative ones keep their sign.
    remoteNEE_addSignedInteger(number);
    remoteNEE_addSignedInteger(value);
    diag_logmsg(LOG, "Send CMD_SET_SINGLE_MODELPARAMETER %d %d", number, static_cast<int>(value));
}

T_COMMAND_RESULT receiveSetSingleModelParameter(uint16_t nrValues, void*) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_SET_SINGLE_MODELPARAMETER, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    diag_logmsg(LOG, "Recv CMD_SET_SINGLE_MODELPARAMETER");
    return CMD_RECEIVED_OK;
}

// --- 36
uint16_t read16(const uint8_t field[2]) { return static_cast<uint16_t>(field[0] | field[1] << 8); }

// Turns the index into a recipe and a cup size, then sends one entry. Entries with no usable
// recipe are sent too, with zeros and the name "-", so the command has six fields for each index.
void sendSetRecipeInfo(void* data) {
    auto* d = static_cast<T_CMD_DATA_SEND_RECIPE_INFO*>(data);
    const T_REMOTE_CMD_EXTERNALS* ext = remoteCmd_getExternals();
    uint16_t index = d != nullptr ? d->recipeInfoIndex : 0;
    uint16_t sentIndex = index;
    const recipe_t* recipe = nullptr;
    // Stays 1, the normal size, for copies, since their index carries no cup size.
    uint16_t size = 1;
    if (index < 3 * RECIPE_INFO_PER_SIZE) {
        // Index 107 gives position 107 % 50 = 7 here and size 107 / 50 = 2, large, below.
        recipe = ext->recipeByOrder(static_cast<uint8_t>(index % RECIPE_INFO_PER_SIZE));
        // A copy in the list counts as no recipe here.
        if (recipe != nullptr && (ext->copiedRecipeIndex(recipe) & RECIPE_INDEX_COPY_BIT) != 0) recipe = nullptr;
        size = index / RECIPE_INFO_PER_SIZE;
    } else if (index < RECIPE_INFO_COUNT) {
        // Copies are looked up from 1 but sent from 0: index 152 gives copy 2, looks up copy index
        // 3 and sends 2 with the copy bit set. An index of 170 or more reaches neither branch and
        // goes out unchanged as an empty entry.
        uint16_t copy = static_cast<uint16_t>(index - 3 * RECIPE_INFO_PER_SIZE);
        recipe = ext->recipeByCopyIndex(static_cast<uint8_t>(copy + 1));
        sentIndex = static_cast<uint16_t>(RECIPE_INDEX_COPY_BIT | copy);
    }
    int active = 0;
    uint16_t low = 0;
    uint16_t high = 0;
    uint16_t plu = 0;
    char name[RECIPE_INFO_NAME_LENGTH + 1] = "-";
    // A recipe whose Function is not 0 is sent as an empty entry.
    if (recipe != nullptr && recipe->Function == 0) {
        // The order small, normal, large in these three arrays must match the size numbers 0, 1, 2
        // derived from the index.
        const uint8_t* lows[3] = {recipe->PriceLowSmall, recipe->PriceLowNormal, recipe->PriceLowLarge};
        const uint8_t* highs[3] = {recipe->PriceHighSmall, recipe->PriceHighNormal, recipe->PriceHighLarge};
        const uint8_t* plus[3] = {recipe->pluCodeSmall, recipe->pluCodeNormal, recipe->pluCodeLarge};
        active = recipe->Active != 0 ? 1 : 0;
        // The recipe stores its numbers as two bytes, low byte first: 0x2C, 0x01 reads as 300.
        low = read16(lows[size]);
        high = read16(highs[size]);
        plu = read16(plus[size]);
        const char* recipeName = ext->recipeName(recipe);
        if (recipeName == nullptr) recipeName = "";
        // Names are cut to 19 characters, which leaves room for the terminator; a missing name
        // becomes an empty text, not "-".
        size_t n = strnlen(recipeName, RECIPE_INFO_NAME_LENGTH);
        std::memcpy(name, recipeName, n);
        name[n] = '\0';
    }
    remoteNEE_addCommand(CMD_SEND_RECIPE_INFO);
    remoteNEE_addInteger(sentIndex);
    remoteNEE_addInteger(static_cast<uint32_t>(active));
    remoteNEE_addInteger(low);
    remoteNEE_addInteger(high);
    remoteNEE_addInteger(plu);
    remoteNEE_addString(name);
    // Logs the caller's index, not sentIndex, so a copy shows up as 150 or higher without the copy
    // bit.
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Send CMD_SEND_RECIPE_INFO[%d] %d %d %d %d", index, plu, active, low, high);
}

// Confirms a single entry; the record is not used, so stepping through the indexes is up to the
// caller.
T_COMMAND_RESULT receiveSetRecipeInfo(uint16_t nrValues, void*) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_SEND_RECIPE_INFO, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    diag_logmsg(LOG, "Recv CMD_SEND_RECIPE_INFO");
    return CMD_RECEIVED_OK;
}

}  // namespace

// Walks all pairs, not just block.parameters of them, so each block has the same number of fields:
// 20 pairs make 40.
void remoteCmd_addParameterBlock(const T_PARAM_BLOCK& block) {
    for (const T_PARAM_PAIR& pair : block.pairs) {
        remoteNEE_addSignedInteger(pair.nr);
        // The number always comes first; isText decides whether text or value follows, so only the
        // matching member is read.
        if (pair.isText) {
            remoteNEE_addString(pair.text);
        } else {
            remoteNEE_addSignedInteger(pair.value);
        }
    }
}

const T_CMD_CALLBACK cmdSetModelParameters = {sendSetModelParameters, receiveSetModelParameters};
const T_CMD_CALLBACK cmdModelParametersReady = {sendModelParametersReady, receiveModelParametersReady};
const T_CMD_CALLBACK cmdSetSingleModelParameter = {sendSetSingleModelParameter, receiveSetSingleModelParameter};
const T_CMD_CALLBACK cmdSetRecipeInfo = {sendSetRecipeInfo, receiveSetRecipeInfo};
