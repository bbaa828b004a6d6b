// Clock commands.
#include "remote/remoteCmd_rtc.h"

#include "remote/remoteCmd_table.h"
#include "src/diagLog.h"

namespace {

// Mask for all log lines of the clock commands.
constexpr uint16_t LOG = LOG_REMOTE | LOG_DEBUG;

// --- 23
void sendGetEmbRtcTime(void*) {
    remoteNEE_addCommand(CMD_GET_EMB_RTC_TIME);
    diag_logmsg(LOG, "Send CMD_GET_EMB_RTC_TIME");
}

// Reads date and time in one reply, from the year down to the seconds. Each read takes the next
// value, so the assignments must stay in this order.
T_COMMAND_RESULT receiveGetEmbRtcTime(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_RTC_TIME, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_GET_EMB_RTC_TIME*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // The year needs 16 bits, as 2024 would not fit into 8; the other five values are cut to 8
    // bits.
    d->year = static_cast<uint16_t>(remoteNEE_getIntValue());
    d->month = static_cast<uint8_t>(remoteNEE_getIntValue());
    d->day = static_cast<uint8_t>(remoteNEE_getIntValue());
    d->hours = static_cast<uint8_t>(remoteNEE_getIntValue());
    d->minutes = static_cast<uint8_t>(remoteNEE_getIntValue());
    d->seconds = static_cast<uint8_t>(remoteNEE_getIntValue());
    diag_logmsg(LOG, "Recv CMD_GET_EMB_RTC_TIME %d-%d-%d %d:%d:%d", d->year, d->month, d->day, d->hours, d->minutes,
                d->seconds);
    return CMD_RECEIVED_OK;
}

// --- 24
void sendSetEmbRtcTime(void* data) {
    auto* d = static_cast<T_CMD_DATA_SET_EMB_RTC_TIME*>(data);
    // A null record does not stop the command: it goes out as 0:00.
    uint8_t hours = d != nullptr ? d->hours : 0;
    uint8_t minutes = d != nullptr ? d->minutes : 0;
    // Hours and minutes are the only fields; seconds cannot be set.
    remoteNEE_addCommand(CMD_SET_EMB_RTC_TIME);
    remoteNEE_addInteger(hours);
    remoteNEE_addInteger(minutes);
    diag_logmsg(LOG, "Send CMD_SET_EMB_RTC_TIME %d:%d", hours, minutes);
}

// Confirms the command only. The record keeps the time that was sent, and reading the clock back
// takes command 23.
T_COMMAND_RESULT receiveSetEmbRtcTime(uint16_t nrValues, void*) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_SET_EMB_RTC_TIME, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    diag_logmsg(LOG, "Recv CMD_SET_EMB_RTC_TIME");
    return CMD_RECEIVED_OK;
}

// --- 25
void sendSetEmbRtcDate(void* data) {
    auto* d = static_cast<T_CMD_DATA_SET_EMB_RTC_DATE*>(data);
    // A null record sends 0 for year, month and day.
    uint16_t year = d != nullptr ? d->year : 0;
    uint8_t month = d != nullptr ? d->month : 0;
    uint8_t day = d != nullptr ? d->day : 0;
    remoteNEE_addCommand(CMD_SET_EMB_RTC_DATE);
    // Same order as in the reply to command 23: year, month, day.
    remoteNEE_addInteger(year);
    remoteNEE_addInteger(month);
    remoteNEE_addInteger(day);
    diag_logmsg(LOG, "Send CMD_SET_EMB_RTC_DATE %d-%d-%d", year, month, day);
}

// Acknowledges the date alone; the time has its own command and its own reply.
T_COMMAND_RESULT receiveSetEmbRtcDate(uint16_t nrValues, void*) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_SET_EMB_RTC_DATE, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    diag_logmsg(LOG, "Recv CMD_SET_EMB_RTC_DATE");
    return CMD_RECEIVED_OK;
}

}  // namespace

// Command 23 reads the whole clock, but setting it takes both 24 and 25, and either can fail
// without the other.
const T_CMD_CALLBACK cmdGetEmbRtcTime = {sendGetEmbRtcTime, receiveGetEmbRtcTime};
const T_CMD_CALLBACK cmdSetEmbRtcTime = {sendSetEmbRtcTime, receiveSetEmbRtcTime};
const T_CMD_CALLBACK cmdSetEmbRtcDate = {sendSetEmbRtcDate, receiveSetEmbRtcDate};
