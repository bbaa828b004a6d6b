// The credit polling service and the payment of a drink.
#include "remote/remoteService_pay.h"

#include "remote/remoteMessageHandler.h"
#include "src/diagLog.h"

namespace {

constexpr uint16_t CREDIT_PERIOD_TICKS = 3;      // 300 ms
constexpr uint16_t PAY_STATUS_PERIOD_TICKS = 3;  // 300 ms

const T_REMOTE_SERVICE* const pay = &payForDrinkService;

T_REMOTE_SERVICE_DATA payData;
T_REMOTE_SERVICE_DATA payForDrinkData;
const T_REMOTE_SERVICE* const payChildren[] = {&payForDrinkService, nullptr};

// Until the first reply the getters answer from these values: no credit, normal price, enough
// change.
T_CMD_DATA_GET_EMB_CREDIT credit = {0, 0, DPE_POSSIBLE, PTE_UNKNOWN, PPI_NORMAL_RECIPE_PRICE, EC_ENOUGH_CHANGE};
// Replies are written here and copied to credit as a whole on completion, so the getters see the
// previous record while a poll is under way.
T_CMD_DATA_GET_EMB_CREDIT creditReceived;
bool creditPaused = false;

T_REMOTE_PAYMENT_STATE paymentState = REMOTE_PAYMENT_IDLE;
T_PAYMENT_FINISHED onFinish = nullptr;
T_CMD_DATA_SET_EMB_PAY_FOR_DRINK payRequest;
T_CMD_DATA_GET_EMB_PAY_FOR_DRINK_STATUS payStatusData;
// cancelRequest holds the wish, cancelSent limits the cancel command to one per payment.
bool cancelRequest = false;
bool cancelSent = false;
bool paymentRunning = false;  // between the start and the finish call

// --- credit
void creditDone() { credit = creditReceived; }

void pollCredit(const T_REMOTE_SERVICE*) { remote_sendCommand(&cmdGetEmbCredit, &creditReceived, creditDone); }

void payStart(const T_REMOTE_SERVICE* service) {
    creditPaused = false;
    remoteServicesSetHandlerPeriodic(service, pollCredit, CREDIT_PERIOD_TICKS, 0);
}

// --- payment
void finish(bool paid) {
    // Cleared before the callback runs, because the callback may start the next payment and
    // remote_startPay sets the flag again.
    paymentRunning = false;
    T_PAYMENT_FINISHED f = onFinish;
    if (f != nullptr) f(paid);
}

void pollPayStatus(const T_REMOTE_SERVICE*);

void cancelDone() {
    // The answer to the cancel command does not end the payment. Polling resumes, and the status
    // reply tells how it ended.
    if (paymentRunning) remoteServicesSetHandlerPeriodic(pay, pollPayStatus, PAY_STATUS_PERIOD_TICKS, 0);
}

void sendCancel(const T_REMOTE_SERVICE* service) {
    // When the command is not queued the handler stays set, so the next walk tries again.
    if (remote_sendCommand(&cmdSetEmbCancelPayment, nullptr, cancelDone)) remoteServicesPause(service);
}

void payStatusDone() {
    // A reply that arrives after the payment has ended must not report a second end.
    if (!paymentRunning) return;
    if (payStatusData.finished) {
        bool paid = payStatusData.productIsPayed;
        // Pausing and setting the state come before finish(): the callback can read the final
        // state, and a payment it starts keeps its new handler.
        remoteServicesPause(pay);
        paymentState = paid ? REMOTE_PAYMENT_SUCCESSFUL : REMOTE_PAYMENT_FAILED;
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Payment%ssuccessful", paid ? " " : " not ");
        finish(paid);
        return;
    }
    paymentState = REMOTE_PAYMENT_PENDING;
    // The cancel command takes the place of the polling on the same service until cancelDone
    // restores it.
    if (cancelRequest && !cancelSent) {
        cancelSent = true;
        remoteServicesSetHandler(pay, sendCancel);
    }
}

void pollPayStatus(const T_REMOTE_SERVICE*) {
    // The cancel wish also travels with each status poll, next to the separate cancel command.
    payStatusData.cancelOperation = cancelRequest;
    remote_sendCommand(&cmdGetEmbPayForDrinkStatus, &payStatusData, payStatusDone);
}

void payForDrinkDone() {
    if (!paymentRunning) return;
    // remote_startPay cleared paymentPossible, so true here comes from the reply. On refusal no
    // pause is needed, since sendPayForDrink has already paused the service.
    if (payRequest.paymentPossible) {
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Payment possible -> check status");
        remoteServicesSetHandlerPeriodic(pay, pollPayStatus, PAY_STATUS_PERIOD_TICKS, 0);
        return;
    }
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Payment not possible");
    paymentState = REMOTE_PAYMENT_FAILED;
    finish(false);
}

void sendPayForDrink(const T_REMOTE_SERVICE* service) {
    if (remote_sendCommand(&cmdSetEmbPayForDrink, &payRequest, payForDrinkDone)) remoteServicesPause(service);
}

}  // namespace

const T_REMOTE_SERVICE remote_payService = {payStart, &payData, payChildren};
const T_REMOTE_SERVICE payForDrinkService = {nullptr, &payForDrinkData, nullptr};

// Resets the flags before setting the handler, and the command goes out from the service walk, not
// from this call. paymentState keeps its earlier value until a reply changes it;
// remote_initPayment sets it to idle.
void remote_startPay(T_PAYMENT_FINISHED finishFunction, uint8_t nrCups) {
    onFinish = finishFunction;
    payRequest.nrCups = nrCups;
    payRequest.paymentPossible = false;
    cancelRequest = false;
    cancelSent = false;
    paymentRunning = true;
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Start payment");
    remoteServicesSetHandler(pay, sendPayForDrink);
}

// Only notes the wish. payStatusDone sends the command after the next reply that reports the
// payment unfinished, so a cancel made before the controller accepted the payment waits until
// then.
void remote_cancelPayment() { cancelRequest = true; }

void remote_initPayment() {
    paymentState = REMOTE_PAYMENT_IDLE;
    cancelRequest = false;
}

T_REMOTE_PAYMENT_STATE remote_paymentState() { return paymentState; }

void remote_pausePollCredit() {
    creditPaused = true;
    remoteServicesPause(&remote_payService);
}

void remote_resumePollCredit() {
    creditPaused = false;
    remoteServicesSetHandlerPeriodic(&remote_payService, pollCredit, CREDIT_PERIOD_TICKS, 0);
}

uint16_t remote_getCredit() { return credit.customerCredit; }
uint16_t remote_getTokens() { return credit.customerCreditTokens; }
T_ENOUGH_CHANGE remote_getChangeLevel() { return credit.enoughChangeLevel; }
bool remote_cashlessPayment() { return credit.paymentType == PTE_MDB_CASHLESS; }
bool remote_pricePolicyNormal() { return credit.productPricePolicyID == PPI_NORMAL_RECIPE_PRICE; }
bool remote_pricePolicyLow() { return credit.productPricePolicyID == PPI_LOW_RECIPE_PRICE; }
bool remote_pricePolicyFree() { return credit.productPricePolicyID == PPI_PRODUCT_FOR_FREE; }
const T_CMD_DATA_GET_EMB_CREDIT* remote_creditRecord() { return &credit; }
bool remote_creditPollingPaused() { return creditPaused; }
