// The status request and its asynchronous requests.
#include "remote/remoteCmd_status.h"

#include <cstring>

#include "remote/remoteCmd_externals.h"
#include "remote/remoteCmd_table.h"
#include "src/diagLog.h"

namespace {

// Mask for the routine status lines; several requests are logged at notice level instead, and an
// unknown one as a warning.
constexpr uint16_t LOG = LOG_REMOTE | LOG_DEBUG;

void sendGetEmbStatus(void* data) {
    auto* d = static_cast<T_CMD_DATA_GET_EMB_STATUS*>(data);
    // The flag is only read here; it is cleared once a full status reply has been accepted, so a
    // failed exchange reports it again.
    int interaction = d != nullptr && d->userInteraction ? 1 : 0;
    remoteNEE_addCommand(CMD_GET_EMB_STATUS);
    remoteNEE_addInteger(static_cast<uint32_t>(interaction));
    diag_logmsg(LOG, "Send CMD_GET_EMB_STATUS %d", interaction);
}

// The details of a request whose count has been checked.
void readRequestDetails(T_CMD_DATA_GET_EMB_STATUS* d) {
    // Called after the count matched the request's row, so each case may read its own values. They
    // must be read in the order of the reply.
    const T_REMOTE_CMD_EXTERNALS* ext = remoteCmd_getExternals();
    switch (d->embRequest) {
        case ASNC_SET_GUI_INFO_MSG: {
            // Two locals fix the reading order; as arguments of one call the two reads could run
            // in either order.
            int32_t message = remoteNEE_getIntValue();
            int32_t remove = remoteNEE_getIntValue();
            // This callback is optional, like the others tested for null in this switch; without
            // it the request has no effect.
            if (ext->infoMessage != nullptr) ext->infoMessage(message, remove != 0);
            break;
        }
        case ASNC_SET_GUI_PWM:
            // The three values are read and dropped.
            for (int i = 0; i < 3; i++) remoteNEE_getIntValue();
            break;
        case ASNC_SET_GUI_FUNCTION_STEP:
            if (ext->functionStepExternal != nullptr) ext->functionStepExternal();
            break;
        case ASNC_SET_GUI_MODEL_PARAMETER: {
            int32_t number = remoteNEE_getIntValue();
            int32_t value = remoteNEE_getIntValue();
            diag_logmsg(LOG, "Recv GET_EMB_STATUS SET_GUI_FUNCTION_STEP %d %d", static_cast<int>(number),
                        static_cast<int>(value));
            break;
        }
        case ASNC_SET_GUI_COUNTER:
            if (ext->recipeCounters != nullptr) ext->recipeCounters();
            break;
        case ASNC_SELECT_GUI_RECIPE:
            // No callback here: the selection is left in the record for the caller to act on.
            d->embRequestDetail = static_cast<uint8_t>(remoteNEE_getIntValue());
            diag_logmsg(LOG_REMOTE | LOG_NOTICE, "ASNC_SELECT_GUI_RECIPE %d", d->embRequestDetail);
            break;
        case ASNC_SHOW_MDB_MESSAGE:
            d->embRequestDetail = static_cast<uint8_t>(remoteNEE_getIntValue());
            remoteNEE_getStringValue(d->paymentMsg, sizeof d->paymentMsg);
            // The detail is a time in tenths of a second: 25 is logged as 2.5s.
            diag_logmsg(LOG_REMOTE | LOG_NOTICE, "ASNC_SHOW_MDB_MESSAGE for %d.%ds: %s", d->embRequestDetail / 10,
                        d->embRequestDetail % 10, d->paymentMsg);
            break;
        case ASNC_HANDLE_JSON_REQUEST: {
            uint16_t identifier = static_cast<uint16_t>(remoteNEE_getIntValue());
            uint16_t length = static_cast<uint16_t>(remoteNEE_getIntValue());
            diag_logmsg(LOG_REMOTE | LOG_NOTICE, "ASNC_HANDLE_JSON_REQUEST of %db, id = %d", length, identifier);
            // Only length and identifier come with the status; the request text itself is fetched
            // with command 80.
            if (ext->handleJson != nullptr) ext->handleJson(length, identifier);
            break;
        }
        case ASNC_SET_GUI_MACHINE_NR: {
            // Only the number's 8 characters are used.
            char field[REMOTE_STRING_BUFFER];
            uint16_t n = remoteNEE_getStringValue(field, sizeof field);
            char number[MACHINE_NUMBER_LENGTH + 1];
            // A longer text is cut, so 12 characters become 8 and the terminator still fits into
            // number.
            if (n > MACHINE_NUMBER_LENGTH) n = MACHINE_NUMBER_LENGTH;
            std::memcpy(number, field, n);
            number[n] = '\0';
            diag_logmsg(LOG_REMOTE | LOG_NOTICE, "ASNC_SET_GUI_MACHINE_NR: %s", number);
            if (ext->setMachineNumber != nullptr) ext->setMachineNumber(number, true);
            break;
        }
        // Other requests have no details to read; embRequest alone tells the caller about them.
        default:
            break;
    }
}

}  // namespace

// Tells the bootloader's short reply from the full status, stores the status fields, then looks up
// the request to learn how many values the reply must have. The count can be checked only then, so
// a reply rejected late has already changed the status fields.
T_COMMAND_RESULT receiveGetEmbStatus(uint16_t nrValues, void* data) {
    auto* d = static_cast<T_CMD_DATA_GET_EMB_STATUS*>(data);
    // From the bootloader: code 2 with the value 1, nothing else of count 2.
    if (nrValues == 2) {
        // The value is read only if the code is 2; both must match.
        if (remoteNEE_getCmd() != CMD_REPLY_NACK || remoteNEE_getIntValue() != 1) return CMD_RECEIVED_NR_VALUES;
        if (d == nullptr) return CMD_RECEIVED_BAD;
        // Nothing else in the record changes, so mode and failures still show the last full
        // status.
        d->bootloaderActive = true;
        diag_logmsg(LOG, "Recv CMD_GET_EMB_STATUS bootloader active");
        return CMD_RECEIVED_OK;
    }
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_STATUS, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    if (d == nullptr) return CMD_RECEIVED_BAD;

    // The interaction has now been delivered, and a full status shows that the bootloader is not
    // running.
    d->userInteraction = false;
    d->bootloaderActive = false;
    // The raw number is kept beside its enum form; the failure below is handled the same way.
    d->machineModeValue = remoteNEE_getIntValue();
    d->machineModeCurrent = static_cast<T_MACHINE_MODE>(d->machineModeValue);
    d->failureValue = remoteNEE_getIntValue();
    d->failureCurrent = static_cast<T_FAILURE>(d->failureValue);
    d->failureParam = static_cast<uint32_t>(remoteNEE_getIntValue());
    uint64_t flags = remoteNEE_getHexValue();
    // Compares with the flags of the previous reply, so the line is logged only on a change. This
    // needs the same record from one status request to the next.
    if (flags != d->failureFlags) {
        // The 64 bits are printed as two halves, the lower padded to eight digits: high 1 and low
        // 2 give 0x100000002.
        diag_logmsg(LOG, "failureFlags: 0x%x%08x", static_cast<unsigned>(flags >> 32),
                    static_cast<unsigned>(flags & 0xFFFFFFFFu));
    }
    d->failureFlags = flags;
    uint32_t satellite = static_cast<uint32_t>(remoteNEE_getIntValue());
    // Only this one bit of the value is used.
    d->satelliteFailure = (satellite & STATUS_SATELLITE_FAILURE_BIT) != 0;
    uint8_t request = static_cast<uint8_t>(remoteNEE_getIntValue());
    const T_REMOTE_REQUEST* row = remoteCmd_findRequest(request);
    // Without a row the expected count is unknown; embRequest keeps its former value.
    if (row == nullptr) {
        diag_logmsg(LOG_REMOTE | LOG_WARNING, "Recv GET_EMB_STATUS bad data");
        return CMD_RECEIVED_BAD;
    }
    // The row's count covers the whole reply, status fields included, since it is compared with
    // nrValues.
    if (nrValues != row->count) return CMD_RECEIVED_NR_VALUES;
    // Must be set before the details are read, because that function switches on it.
    d->embRequest = static_cast<T_EMB_REQUEST>(request);
    diag_logmsg(LOG, "Recv CMD_GET_EMB_STATUS %d %d %d %s", static_cast<int>(d->machineModeValue),
                static_cast<int>(d->failureValue),
                static_cast<int>(d->failureParam), row->name);
    readRequestDetails(d);
    return CMD_RECEIVED_OK;
}

const T_CMD_CALLBACK cmdGetEmbStatus = {sendGetEmbStatus, receiveGetEmbStatus};
