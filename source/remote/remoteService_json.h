#pragma once
// JSON request transport.
#include <cstdint>

// Request 161 of the status reply: the controller holds a request of length
// bytes under identifier.
void remote_handleJson(uint16_t length, uint16_t identifier);
