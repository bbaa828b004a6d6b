#pragma once
// The brew service and its stop sender.
#include "remote/remoteServiceHandler.h"

extern const T_REMOTE_SERVICE remote_brewService;
extern const T_REMOTE_SERVICE brewStopService;
