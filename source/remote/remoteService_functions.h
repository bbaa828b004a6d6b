#pragma once
// Remote functions: the controller's step-by-step procedures.
#include "remote/remoteServiceHandler.h"
#include "remote/remoteTypes.h"

// Request 153 of the status reply: reads function, step and parameter from
// the reply being parsed.
void remote_functionSetStepExternal();
// The state the controller reported last.
const T_FUNCTION_DATA* remote_functionGetState();


extern const T_REMOTE_SERVICE remote_functionsService;
extern const T_REMOTE_SERVICE setFunctionService;
