#pragma once
// The clock service and its two senders.
#include "remote/remoteServiceHandler.h"

extern const T_REMOTE_SERVICE remote_rtcService;
extern const T_REMOTE_SERVICE setTimeService;
extern const T_REMOTE_SERVICE setDateService;
