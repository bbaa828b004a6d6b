#pragma once
// SPI3 slave towards the machine controller: the chip-select state
// machine. The controller clocks one transfer per chip-select period; a
// prepared frame is armed in the falling-edge interrupt.
#include <cstdint>

enum T_WRITE_STATE : uint8_t {
    WRITE_IDLE = 0,
    WRITE_PREPARED = 1,
    WRITING = 2,
};

constexpr uint16_t SPI_REMOTE_BUFFER_SIZE = 250;

void spiRemote_init(uint8_t* inBuffer, uint8_t* outBuffer, uint16_t size);
// Chip-select interrupt body (both edges): low = the transfer starts.
void spiRemote_onChipSelect(bool low);
// The out buffer holds a complete frame of `length` bytes.
void spiRemote_startMessage(uint16_t length);
// Send the same frame again, flushing the transmit FIFO first.
void spiRemote_resend();
// Withdraw a prepared frame (back to idle). Only while the chip-select
// interrupt is masked.
void spiRemote_cancel();
bool spiRemote_isIdle();
T_WRITE_STATE spiRemote_state();
// Bytes received in the last writing transfer (0 when none).
uint16_t spiRemote_poll();
void spiRemote_resetReception();
// A transfer (with or without a frame) ended since the last reset.
bool spiRemote_masterPollingDetected();
void spiRemote_resetMasterPollingDetected();
// Masks / unmasks the chip-select interrupt.
void spiRemote_maskChipSelect(bool masked);
