#pragma once
// JSON request transport.
#include <cstdint>

#include "remote/remoteServiceHandler.h"

// Request 161 of the status reply: the controller holds a request of length
// bytes under identifier.
void remote_handleJson(uint16_t length, uint16_t identifier);


extern const T_REMOTE_SERVICE remote_jsonService;
