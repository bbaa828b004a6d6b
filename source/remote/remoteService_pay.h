#pragma once
// The credit polling service and the payment of a drink.
#include <cstdint>

#include "remote/remoteCmd_pay.h"
#include "remote/remoteServiceHandler.h"
#include "remote/remoteTypes.h"

extern const T_REMOTE_SERVICE remote_payService;
extern const T_REMOTE_SERVICE payForDrinkService;

enum T_REMOTE_PAYMENT_STATE : uint8_t {
    REMOTE_PAYMENT_IDLE = 0,
    REMOTE_PAYMENT_PENDING = 1,
    REMOTE_PAYMENT_SUCCESSFUL = 2,
    REMOTE_PAYMENT_FAILED = 3,
};

// Told once when a payment ends: paid or not.
typedef void (*T_PAYMENT_FINISHED)(bool paid);

// Asks the controller to have nrCups drinks paid; onFinish is told the end.
void remote_startPay(T_PAYMENT_FINISHED onFinish, uint8_t nrCups);
// Asks the controller to cancel a pending payment.
void remote_cancelPayment();
// State idle, no cancel request.
void remote_initPayment();
T_REMOTE_PAYMENT_STATE remote_paymentState();

// Pauses only the credit polling; a payment goes on.
void remote_pausePollCredit();
void remote_resumePollCredit();

// --- the last credit reply (amounts in the currency's smallest unit)
uint16_t remote_getCredit();
uint16_t remote_getTokens();
T_ENOUGH_CHANGE remote_getChangeLevel();
bool remote_cashlessPayment();
bool remote_pricePolicyNormal();
bool remote_pricePolicyLow();
bool remote_pricePolicyFree();

// For tests and diagnostics.
const T_CMD_DATA_GET_EMB_CREDIT* remote_creditRecord();
bool remote_creditPollingPaused();
