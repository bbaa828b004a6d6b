/*
 * Queues diagnostic bytes in a ring and sends them by DMA, while received bytes land in a separate
 * fixed buffer. A transfer covers one contiguous run of the ring; its completion releases that run
 * and starts the next until nothing is queued. Bytes being sent still count as queued, so new data
 * cannot overwrite them.
 */
#include "Core/Drv/commDiagDrv.h"

#include "Core/Hal/hal.h"

namespace {
uint8_t txRing[COMMDIAG_RING_SIZE];
uint8_t rxBuffer[COMMDIAG_RX_SIZE];
uint16_t writeIndex = 0;
uint16_t readIndex = 0;
uint16_t queued = 0;
uint16_t sending = 0;  // bytes of the running transfer, 0 = none
}  // namespace

void commDiagDrv_init() {
    writeIndex = readIndex = queued = sending = 0;
    hal_uartInit(rxBuffer, COMMDIAG_RX_SIZE);
}

uint16_t commDiagDrv_free() { return static_cast<uint16_t>(COMMDIAG_RING_SIZE - queued); }

void commDiagDrv_put(const uint8_t* data, uint16_t length) {
    for (uint16_t i = 0; i < length; ++i) {
        if (queued > COMMDIAG_RING_SIZE - 1) {
            return;
        }
        txRing[writeIndex] = data[i];
        if (++writeIndex >= COMMDIAG_RING_SIZE) {
            writeIndex = 0;
        }
        ++queued;
    }
}

void commDiagDrv_startSending() {
    if (sending != 0 || queued == 0) {
        return;
    }
    // With 100 bytes queued and the read index at 8452, 50 go out now and the 50 at the ring's
    // start follow on completion.
    const uint16_t toEnd = static_cast<uint16_t>(COMMDIAG_RING_SIZE - readIndex);
    sending = queued < toEnd ? queued : toEnd;
    hal_uartStartTx(&txRing[readIndex], sending);
}

void commDiagDrv_onTransmitComplete() {
    // The tick interrupt (more urgent) may queue a line meanwhile.
    T_IRQ_GUARD guard;
    readIndex = static_cast<uint16_t>(readIndex + sending);
    if (readIndex >= COMMDIAG_RING_SIZE) {
        readIndex = static_cast<uint16_t>(readIndex - COMMDIAG_RING_SIZE);
    }
    queued = static_cast<uint16_t>(queued - sending);
    sending = 0;
    commDiagDrv_startSending();
}

uint16_t commDiagDrv_received() {
    const uint16_t remaining = hal_uartRxRemaining();
    // A remaining count above the buffer size would wrap the subtraction, so it reads as nothing
    // received.
    return remaining > COMMDIAG_RX_SIZE ? 0 : static_cast<uint16_t>(COMMDIAG_RX_SIZE - remaining);
}

const uint8_t* commDiagDrv_rxBuffer() { return rxBuffer; }

void commDiagDrv_restartReception() { hal_uartRxRestart(); }
