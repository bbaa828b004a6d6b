#pragma once
// The ready phase of the controller protocol.
#include <cstdint>

// Request 151 of the status reply: show (remove false) or remove an
// information message.
void remote_showInfoMessage(int32_t message, bool remove);
