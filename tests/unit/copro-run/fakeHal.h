#pragma once
// A board interface without a board: plain variables the pure-logic tests
// set and inspect. Builds for the host and for the Cortex-M4 under qemu.
#include <cstdint>

struct T_FAKE_HAL {
    uint8_t bootPins;
    bool watchdogFlag;
    bool powerFail;
    uint32_t apb1Hz;
    // SPI slave
    uint8_t* spiIn;
    const uint8_t* spiOut;
    uint16_t spiArmedLength;
    uint16_t spiRemaining;  // returned by the next disarm
    unsigned spiResets;
    unsigned spiArms;
    bool exti0Enabled;
    // UART transmit: one DMA transfer at a time
    const uint8_t* uartData;
    uint16_t uartLength;
    // UART reception: the stream's buffer and remaining count
    uint8_t* uartRx;
    uint16_t uartRxRemaining;
    unsigned uartRxRestarts;
    // watchdog
    unsigned watchdogReloads;
};

extern T_FAKE_HAL fakeHal;

void fakeHal_reset();
// Completes the running UART transfers until the ring is empty; returns
// the bytes sent (into `out`, at most `size`), their count.
unsigned fakeHal_drainUart(char* out, unsigned size);
