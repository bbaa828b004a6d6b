/*
 * Holds the records that carry data between callers and the payment commands. Sending reads the
 * fields marked as sent, and an accepted reply fills the others. A result of OK says only that the
 * reply was valid; the payment's outcome is in the record.
 */
#pragma once
// Payment commands: credit, paying for a drink, its status, cancelling.
#include <cstdint>

#include "remote/remoteNEE.h"
#include "remote/remoteTypes.h"

struct T_CMD_DATA_GET_EMB_CREDIT {
    uint16_t customerCredit;
    uint16_t customerCreditTokens;
    T_DISPENSE_POSSIBLE dispensePossible;
    T_PAYMENT_TYPE paymentType;
    T_PRICE_POLICY_ID productPricePolicyID;
    T_ENOUGH_CHANGE enoughChangeLevel;
};

struct T_CMD_DATA_SET_EMB_PAY_FOR_DRINK {
    uint8_t nrCups;         // sent
    bool paymentPossible;   // received
};

struct T_CMD_DATA_GET_EMB_PAY_FOR_DRINK_STATUS {
    bool cancelOperation;   // sent
    bool productIsPayed;
    bool finished;
};

extern const T_CMD_CALLBACK cmdGetEmbCredit;             // 50
extern const T_CMD_CALLBACK cmdSetEmbPayForDrink;        // 52
extern const T_CMD_CALLBACK cmdGetEmbPayForDrinkStatus;  // 53
extern const T_CMD_CALLBACK cmdSetEmbCancelPayment;      // 77, no record
