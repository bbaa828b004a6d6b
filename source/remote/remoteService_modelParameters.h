#pragma once
// The model parameter transfer (child of the initialisation and of the
// ready service).
#include "remote/remoteServiceHandler.h"

extern const T_REMOTE_SERVICE remote_modelParametersService;

// Sends the model parameters again (after the operator menu).
void remote_resendModelParameters();
// True when no resend is under way.
bool remote_sendModelParametersDone();
// The ready phase's start: no resend under way.
void remote_clearModelParametersBusy();
