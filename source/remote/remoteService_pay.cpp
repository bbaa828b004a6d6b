// The credit polling service and the payment.
//
// Placeholder: the service nodes are here. Missing: the start (credit
// polling every 300 ms) and the payment steps.
#include "remote/remoteService_pay.h"

namespace {

void payStart(const T_REMOTE_SERVICE*) {}

T_REMOTE_SERVICE_DATA payData;
T_REMOTE_SERVICE_DATA payForDrinkData;
const T_REMOTE_SERVICE* const payChildren[] = {&payForDrinkService, nullptr};

}  // namespace

const T_REMOTE_SERVICE remote_payService = {payStart, &payData, payChildren};
const T_REMOTE_SERVICE payForDrinkService = {nullptr, &payForDrinkData, nullptr};
