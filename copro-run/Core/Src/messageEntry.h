#pragma once
// One controller message.
#include <cstdint>

struct T_MESSAGE_ENTRY {
    uint16_t length;
    uint8_t message[250];
};
