#pragma once
// Host bridge: the register channel (virtual UART 0) and the message
// channel (virtual UART 1).
#include <cstdint>

constexpr uint16_t COMM_VIRTUAL_BUFFER = 512;
constexpr uint16_t COMM_VIRTUAL_MAX_RECEIVE = 511;
constexpr uint32_t COMM_VIRTUAL_NO_REQUEST = 0xFFFFFFFE;

// Register write request: packed, little-endian.
struct __attribute__((packed)) T_WRITE {
    uint8_t readWrite;
    uint16_t address;
    uint32_t data;
};

void commVirtual_init();
void commVirtual_task();
bool commVirtual_hostCommEstablished();
// Controller replies towards the host (answer handler of the link).
void remoteReplyCallback(const uint8_t* bytes, uint16_t count);
