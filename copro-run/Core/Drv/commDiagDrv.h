#pragma once
// Transmit ring of the diagnostic UART, sent by DMA in contiguous parts.
#include <cstdint>

constexpr uint16_t COMMDIAG_RING_SIZE = 8502;
constexpr uint16_t COMMDIAG_RX_SIZE = 64;

void commDiagDrv_init();
// Bytes that can still be queued. Call with interrupts masked.
uint16_t commDiagDrv_free();
// Queues bytes (a byte is refused once the ring is full). Call with
// interrupts masked.
void commDiagDrv_put(const uint8_t* data, uint16_t length);
// Starts the DMA on the contiguous part from the read index unless a
// transfer runs. Call with interrupts masked.
void commDiagDrv_startSending();
// Transmit-complete interrupt body: advances the read index, sends the rest.
void commDiagDrv_onTransmitComplete();
// Received bytes in the reception buffer (64 minus the DMA's remaining count).
uint16_t commDiagDrv_received();
const uint8_t* commDiagDrv_rxBuffer();
void commDiagDrv_restartReception();
