// Payment commands.
#include "remote/remoteCmd_pay.h"

#include "remote/remoteCmd_table.h"
#include "src/diagLog.h"

namespace {

// Mask for all log lines of the payment commands.
constexpr uint16_t LOG = LOG_REMOTE | LOG_DEBUG;

// --- 50
void sendGetEmbCredit(void*) {
    remoteNEE_addCommand(CMD_GET_EMB_CREDIT);
    diag_logmsg(LOG, "Send CMD_GET_EMB_CREDIT");
}

// Fills the record from six values. Each read takes the next value of the reply, so the order of
// the assignments is the order on the wire and must not be changed.
T_COMMAND_RESULT receiveGetEmbCredit(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_CREDIT, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_GET_EMB_CREDIT*>(data);
    // Tested before the first read, as there would be nowhere to put the values.
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // Both credit values are cut to 16 bits, the width of their fields.
    d->customerCredit = static_cast<uint16_t>(remoteNEE_getIntValue());
    d->customerCreditTokens = static_cast<uint16_t>(remoteNEE_getIntValue());
    d->dispensePossible = static_cast<T_DISPENSE_POSSIBLE>(remoteNEE_getIntValue());
    d->paymentType = static_cast<T_PAYMENT_TYPE>(remoteNEE_getIntValue());
    d->productPricePolicyID = static_cast<T_PRICE_POLICY_ID>(remoteNEE_getIntValue());
    d->enoughChangeLevel = static_cast<T_ENOUGH_CHANGE>(remoteNEE_getIntValue());
    diag_logmsg(LOG, "Recv CMD_GET_EMB_CREDIT %d %d %d %d %d %d", d->customerCredit, d->customerCreditTokens,
                d->dispensePossible, d->paymentType, d->productPricePolicyID, d->enoughChangeLevel);
    return CMD_RECEIVED_OK;
}

// --- 52
void sendSetEmbPayForDrink(void* data) {
    auto* d = static_cast<T_CMD_DATA_SET_EMB_PAY_FOR_DRINK*>(data);
    // A null record sends 0 cups.
    uint8_t cups = d != nullptr ? d->nrCups : 0;
    remoteNEE_addCommand(CMD_SET_EMB_PAY_FOR_DRINK);
    remoteNEE_addInteger(cups);
    diag_logmsg(LOG, "Send CMD_SET_EMB_PAY_FOR_DRINK %d", cups);
}

T_COMMAND_RESULT receiveSetEmbPayForDrink(uint16_t nrValues, void* data) {
    // Set by the reply check to tell which of the accepted reply forms came; form 0 is the one
    // with a value to read.
    uint8_t form = 0;
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_SET_EMB_PAY_FOR_DRINK, nrValues, &form);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_SET_EMB_PAY_FOR_DRINK*>(data);
    // The outcome can be told only through the record, so without one even a good reply counts as
    // bad.
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // With a value, payment is possible when it repeats the code; the bare
    // code means not possible.
    d->paymentPossible = form == 0 && remoteNEE_getIntValue() == CMD_SET_EMB_PAY_FOR_DRINK;
    // A refusal also ends in CMD_RECEIVED_OK, so callers must test paymentPossible and not the
    // result alone.
    diag_logmsg(LOG, "Recv CMD_SET_EMB_PAY_FOR_DRINK %d", d->paymentPossible);
    return CMD_RECEIVED_OK;
}

// --- 53
void sendGetEmbPayForDrinkStatus(void* data) {
    auto* d = static_cast<T_CMD_DATA_GET_EMB_PAY_FOR_DRINK_STATUS*>(data);
    // The null test comes first, so a missing record asks for the status without cancelling. The
    // same command thus serves for polling and, with a 1, for cancelling.
    int cancel = d != nullptr && d->cancelOperation ? 1 : 0;
    remoteNEE_addCommand(CMD_GET_EMB_PAY_FOR_DRINK_STATUS);
    remoteNEE_addInteger(static_cast<uint32_t>(cancel));
    diag_logmsg(LOG, "Send CMD_GET_EMB_PAY_FOR_DRINK_STATUS %d", cancel);
}

// Reads two separate flags, paid first and finished second. A reply may set one without the other,
// and callers get both as they came; cancelOperation is not changed, so a set cancel request stays
// set until the caller clears it.
T_COMMAND_RESULT receiveGetEmbPayForDrinkStatus(uint16_t nrValues, void* data) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_GET_EMB_PAY_FOR_DRINK_STATUS, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    auto* d = static_cast<T_CMD_DATA_GET_EMB_PAY_FOR_DRINK_STATUS*>(data);
    if (d == nullptr) return CMD_RECEIVED_BAD;
    // Any value other than 0 counts as true.
    d->productIsPayed = remoteNEE_getIntValue() != 0;
    d->finished = remoteNEE_getIntValue() != 0;
    diag_logmsg(LOG, "Recv CMD_GET_EMB_PAY_FOR_DRINK_STATUS %d %d", d->productIsPayed, d->finished);
    return CMD_RECEIVED_OK;
}

// --- 77: the reply must repeat 77.
void sendSetEmbCancelPayment(void*) {
    remoteNEE_addCommand(CMD_SET_EMB_PAY_CANCELED);
    diag_logmsg(LOG, "Send CMD_SET_EMB_PAY_CANCELED");
}

// Stricter than the other receive functions here: after the general check the value itself must be
// 77 as well.
T_COMMAND_RESULT receiveSetEmbCancelPayment(uint16_t nrValues, void*) {
    T_COMMAND_RESULT result = remoteCmd_checkReply(CMD_SET_EMB_PAY_CANCELED, nrValues);
    if (result != CMD_RECEIVED_OK) return result;
    int32_t value = remoteNEE_getIntValue();
    // A well-formed reply with another value, such as 0, is not taken as a confirmed cancellation.
    if (value != CMD_SET_EMB_PAY_CANCELED) return CMD_RECEIVED_BAD;
    diag_logmsg(LOG, "Recv CMD_SET_EMB_PAY_CANCELED");
    return CMD_RECEIVED_OK;
}

}  // namespace

// Each entry pairs the send and receive function of one command; both must expect the same record
// type, since data is cast without a check.
const T_CMD_CALLBACK cmdGetEmbCredit = {sendGetEmbCredit, receiveGetEmbCredit};
const T_CMD_CALLBACK cmdSetEmbPayForDrink = {sendSetEmbPayForDrink, receiveSetEmbPayForDrink};
const T_CMD_CALLBACK cmdGetEmbPayForDrinkStatus = {sendGetEmbPayForDrinkStatus, receiveGetEmbPayForDrinkStatus};
const T_CMD_CALLBACK cmdSetEmbCancelPayment = {sendSetEmbCancelPayment, receiveSetEmbCancelPayment};
