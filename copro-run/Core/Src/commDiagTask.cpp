// Received diagnostic commands: frames 0x02, L, command, ..., checksum,
// 0x03 (L + 2 bytes; the checksum is the 8-bit sum from L to the byte
// before it) in the 64-byte reception buffer.
#include "Core/Drv/commDiagDrv.h"
#include "Core/Src/commDiag.h"
#include "Core/Src/sysTick.h"

namespace {
constexpr uint8_t FRAME_START = 0x02;
constexpr uint8_t FRAME_END = 0x03;
constexpr uint16_t IDLE_RESTART_MS = 500;
constexpr uint8_t TEST_COMMAND_LAST = 9;

T_COMMDIAG_TEST_CALLBACK testCallback = nullptr;
uint16_t lastCount = 0;
uint16_t lastByteStamp = 0;

void restart() {
    commDiagDrv_restartReception();
    lastCount = 0;
    lastByteStamp = msTicker.load();
}
}  // namespace

int commDiag_frameCommand(const uint8_t* bytes, uint16_t count) {
    if (count < 2 || bytes[0] != FRAME_START) {
        return COMMDIAG_FRAME_INVALID;
    }
    const uint16_t length = bytes[1];
    // At least L, the command and the checksum; the whole frame in the buffer.
    if (length < 3 || length + 2u > COMMDIAG_RX_SIZE) {
        return COMMDIAG_FRAME_INVALID;
    }
    if (count < length + 2u) {
        return COMMDIAG_FRAME_INCOMPLETE;
    }
    uint8_t sum = 0;
    for (uint16_t i = 1; i < length; ++i) {
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    if (sum != bytes[length] || bytes[length + 1] != FRAME_END) {
        return COMMDIAG_FRAME_INVALID;
    }
    return bytes[2];
}

void commDiag_setTestCommandCallback(T_COMMDIAG_TEST_CALLBACK callback) { testCallback = callback; }

void commDiag_task() {
    const uint16_t count = commDiagDrv_received();
    if (count != lastCount) {
        lastCount = count;
        lastByteStamp = msTicker.load();
        const int command = commDiag_frameCommand(commDiagDrv_rxBuffer(), count);
        if (command >= 0) {
            if (command <= TEST_COMMAND_LAST && testCallback != nullptr) {
                testCallback(static_cast<uint8_t>(command));
            }
            restart();
        }
        return;
    }
    // Nothing new for a while: a partial frame (or noise, or an overrun
    // after a full buffer) is dropped and reception starts again.
    if (sysTick_elapsed(lastByteStamp) > IDLE_RESTART_MS) {
        restart();
    }
}
