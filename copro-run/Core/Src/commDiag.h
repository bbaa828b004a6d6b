#pragma once
// Diagnostic UART: set-up, queuing of log lines, received commands.
#include <cstdint>

// Kinds of transmission queued by commDiag_putInTxBuffer.
enum T_COMMDIAG_COMMAND : uint8_t {
    COMMDIAG_LOG_LINE = 0,  // a log line: LF CR are appended
};

// UART8 115200 8N1 with its DMA streams.
void commDiag_init();
// Queues a line followed by LF CR and starts sending. With fewer than 7
// bytes free the line is dropped; otherwise at most free - 5 of its bytes
// are queued. Safe from the loop and from interrupts.
void commDiag_putInTxBuffer(uint8_t command, const uint8_t* data, uint16_t length);
// Received diagnostic commands (every loop pass).
void commDiag_task();

// Test commands 0..9 from received frames; none is registered in the
// firmwares.
typedef void (*T_COMMDIAG_TEST_CALLBACK)(uint8_t command);
void commDiag_setTestCommandCallback(T_COMMDIAG_TEST_CALLBACK callback);

enum : int {
    COMMDIAG_FRAME_INVALID = -1,
    COMMDIAG_FRAME_INCOMPLETE = -2,
};
// The command byte of the frame at the start of `bytes`, or one of the
// values above.
int commDiag_frameCommand(const uint8_t* bytes, uint16_t count);
