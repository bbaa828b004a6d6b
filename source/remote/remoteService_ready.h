#pragma once
// The ready phase of the controller protocol.
#include "remote/remoteServiceHandler.h"
#include <cstdint>

// Request 151 of the status reply: show (remove false) or remove an
// information message.
void remote_showInfoMessage(int32_t message, bool remove);


extern const T_REMOTE_SERVICE remote_readyService;
extern const T_REMOTE_SERVICE getStartupStatusService;
extern const T_REMOTE_SERVICE inMenuService;
extern const T_REMOTE_SERVICE extraService;
