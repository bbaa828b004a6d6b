// Data commands.
#include "remote/remoteCmd_data.h"

#include <cstring>

#include "remote/remoteCmd_table.h"
#include "src/diagLog.h"

namespace {

// Data elements are addressed by a type number and a short name; one command reads an element as
// text, the other writes ten byte values to it. Two levels of outcome are kept apart: the returned
// result says whether the reply was acceptable, and badResponse in the record says whether the
// controller could do what was asked. A caller has to look at both.
constexpr uint16_t LOG = LOG_REMOTE | LOG_DEBUG;

// Cuts the name to 15 characters and terminates it, so the source may fill its array without a
// terminator.
void copyElement(char out[EMB_DATA_ELEMENT_LENGTH + 1], const char* element) {
    size_t n = strnlen(element, EMB_DATA_ELEMENT_LENGTH);
    std::memcpy(out, element, n);
    out[n] = '\0';
}

// --- 70
void sendGetEmbData(void* data) {
    auto* d = static_cast<T_CMD_DATA_GET_EMB_DATA*>(data);
    remoteNEE_addCommand(CMD_GET_EMB_DATA);
    if (d == nullptr) return;
    char element[EMB_DATA_ELEMENT_LENGTH + 1];
    copyElement(element, d->element);
    remoteNEE_addInteger(d->type);
    remoteNEE_addString(element);
    diag_logmsg(LOG, "Send CMD_GET_EMB_DATA %u %s", static_cast<unsigned>(d->type), element);
}

T_COMMAND_RESULT receiveGetEmbData(uint16_t nrValues, void* data) {
    uint8_t form = 0;
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_DATA, nrValues, &form);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_GET_EMB_DATA*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // Form 0 carries the text. The other form is also a valid reply, so CMD_RECEIVED_OK is
    // returned for it too.
    if (form == 0) {
        d->badResponse = false;
        remoteNEE_getStringValue(d->data, sizeof d->data);
    } else {
        // No such data.
        d->badResponse = true;
        // Emptying the text keeps an earlier element's data from being taken, or logged, as this
        // one's.
        d->data[0] = '\0';
    }
    diag_logmsg(LOG, "Recv CMD_GET_EMB_DATA %d %s", d->badResponse, d->data);
    return CMD_RECEIVED_OK;
}

// --- 71
void sendSetEmbData(void* data) {
    auto* d = static_cast<T_CMD_DATA_SET_EMB_DATA*>(data);
    remoteNEE_addCommand(CMD_SET_EMB_DATA);
    if (d == nullptr) return;
    char element[EMB_DATA_ELEMENT_LENGTH + 1];
    copyElement(element, d->element);
    remoteNEE_addInteger(d->type);
    remoteNEE_addString(element);
    // All ten values are sent, with no count, so the caller must set unused ones itself. With type
    // and name the message holds 12 values.
    for (uint8_t v : d->values) remoteNEE_addInteger(v);
    diag_logmsg(LOG, "Send CMD_SET_EMB_DATA %u %s", static_cast<unsigned>(d->type), element);
}

T_COMMAND_RESULT receiveSetEmbData(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_SET_EMB_DATA, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_SET_EMB_DATA*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    int32_t done = remoteNEE_getIntValue();
    // Only 1 counts as done; 0 or 2 sets badResponse. The number is kept in a variable so that the
    // log can show what was really answered.
    d->badResponse = done != 1;
    diag_logmsg(LOG, "Recv CMD_SET_EMB_DATA %d", static_cast<int>(done));
    return CMD_RECEIVED_OK;
}

}  // namespace

const T_CMD_CALLBACK cmdGetEmbData = {sendGetEmbData, receiveGetEmbData};
const T_CMD_CALLBACK cmdSetEmbData = {sendSetEmbData, receiveSetEmbData};
