/*
 * Runs the slave side of a transfer as a small state machine shared between ordinary code and the
 * chip-select interrupt. Preparing a frame moves it from idle to prepared, the falling edge arms
 * the hardware and moves it to writing, and the rising edge stores the received count and returns
 * it to idle. The count stays readable through spiRemote_poll until it is reset or the next armed
 * transfer ends.
 */
#include "Core/Drv/spiRemote.h"

#include <atomic>

#include "Core/Hal/hal.h"

namespace {
std::atomic<uint8_t> writeState{WRITE_IDLE};
std::atomic<uint16_t> bytesToTransmit{0};
std::atomic<uint16_t> bytesReceived{0};
std::atomic<bool> flushPending{false};
std::atomic<bool> pollingDetected{false};
uint16_t bufferSize = SPI_REMOTE_BUFFER_SIZE;
}  // namespace

void spiRemote_init(uint8_t* inBuffer, uint8_t* outBuffer, uint16_t size) {
    // All state is reset before the interrupt is enabled, so the first edge finds an idle machine.
    bufferSize = size;
    writeState.store(WRITE_IDLE);
    bytesToTransmit.store(0);
    bytesReceived.store(0);
    flushPending.store(false);
    pollingDetected.store(false);
    hal_spiInit(inBuffer, outBuffer, size);
    HAL_NVIC_SetPriority(HAL_IRQ_EXTI0, HAL_PRIO_EXTI0, 0);
    HAL_NVIC_EnableIRQ(HAL_IRQ_EXTI0);
}

void spiRemote_onChipSelect(bool low) {
    if (low) {
        hal_spiTransferPin(false);
        if (writeState.load() == WRITE_PREPARED) {
            // The reset discards bytes left in the transmit FIFO. It has to precede arming,
            // because it also stops the SPI.
            if (flushPending.load()) {
                hal_spiReset();
                flushPending.store(false);
            }
            writeState.store(WRITING);
            hal_spiArm(bytesToTransmit.load());
        }
        return;
    }
    if (writeState.load() == WRITING) {
        const uint16_t remaining = hal_spiDisarm();
        // The hardware counts down from the buffer size: 250 with 230 remaining means 20 bytes
        // received. An impossible remainder counts as nothing received.
        bytesReceived.store(remaining > bufferSize ? 0 : static_cast<uint16_t>(bufferSize - remaining));
        writeState.store(WRITE_IDLE);
    }
    hal_spiTransferPin(true);
    // Set on each rising edge, even when no frame was armed, so polling by the controller is
    // noticed while idle.
    pollingDetected.store(true);
}

void spiRemote_startMessage(uint16_t length) {
    bytesToTransmit.store(length);
    // The frame in the out buffer is complete before the interrupt can see it.
    hal_dataBarrier();
    writeState.store(WRITE_PREPARED);
}

void spiRemote_resend() {
    flushPending.store(true);
    hal_dataBarrier();
    // From idle only; a frame still prepared stays prepared (now flushed).
    uint8_t expected = WRITE_IDLE;
    // A plain store could overwrite WRITING set by the interrupt, and the rising edge would then
    // skip the disarm.
    writeState.compare_exchange_strong(expected, WRITE_PREPARED);
}

void spiRemote_cancel() {
    uint8_t expected = WRITE_PREPARED;
    writeState.compare_exchange_strong(expected, WRITE_IDLE);
}

bool spiRemote_isIdle() { return writeState.load() == WRITE_IDLE; }

T_WRITE_STATE spiRemote_state() { return static_cast<T_WRITE_STATE>(writeState.load()); }

uint16_t spiRemote_poll() { return bytesReceived.load(); }

void spiRemote_resetReception() { bytesReceived.store(0); }

bool spiRemote_masterPollingDetected() { return pollingDetected.load(); }

void spiRemote_resetMasterPollingDetected() { pollingDetected.store(false); }

void spiRemote_maskChipSelect(bool masked) {
    if (masked) {
        HAL_NVIC_DisableIRQ(HAL_IRQ_EXTI0);
    } else {
        HAL_NVIC_EnableIRQ(HAL_IRQ_EXTI0);
    }
}
