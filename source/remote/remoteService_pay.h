#pragma once
// The credit polling service and the payment.
#include "remote/remoteServiceHandler.h"

extern const T_REMOTE_SERVICE remote_payService;
extern const T_REMOTE_SERVICE payForDrinkService;
