// Command-frame reception of the diagnostic UART on arbitrary bytes: the
// bytes arrive in the 64-byte reception buffer in pieces, time passes
// between the pieces, commDiag_task runs after each.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Drv/commDiagDrv.h"
#include "Core/Src/commDiag.h"
#include "Core/Src/sysTick.h"
#include "fakeHal.h"

namespace {
void testCommand(uint8_t command) {
    if (command > 9) {
        abort();
    }
}

// The frame rule, written out again.
int expected(const uint8_t* b, size_t n) {
    if (n < 2 || b[0] != 0x02) {
        return COMMDIAG_FRAME_INVALID;
    }
    const size_t l = b[1];
    if (l < 3 || l + 2 > COMMDIAG_RX_SIZE) {
        return COMMDIAG_FRAME_INVALID;
    }
    if (n < l + 2) {
        return COMMDIAG_FRAME_INCOMPLETE;
    }
    unsigned sum = 0;
    for (size_t i = 1; i < l; ++i) {
        sum += b[i];
    }
    return (sum & 0xFF) == b[l] && b[l + 1] == 0x03 ? b[2] : COMMDIAG_FRAME_INVALID;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The decoder alone on an exactly sized copy (reads beyond it are found).
    const size_t whole = size < COMMDIAG_RX_SIZE ? size : COMMDIAG_RX_SIZE;
    std::vector<uint8_t> copy(data, data + whole);
    if (commDiag_frameCommand(copy.data(), static_cast<uint16_t>(copy.size())) != expected(copy.data(), copy.size())) {
        abort();
    }

    fakeHal_reset();
    msTicker.store(0);
    commDiag_init();
    commDiag_setTestCommandCallback(testCommand);
    size_t at = 0;
    while (at < size) {
        // A control byte: bits 0..5 new bytes, bits 6..7 the time that passes.
        const uint8_t control = data[at++];
        const size_t wanted = control & 0x3F;
        static const uint16_t gaps[4] = {1, 20, 300, 501};
        for (size_t i = 0; i < wanted && at < size; ++i) {
            if (fakeHal.uartRxRemaining > 0) {
                fakeHal.uartRx[COMMDIAG_RX_SIZE - fakeHal.uartRxRemaining] = data[at];
                --fakeHal.uartRxRemaining;
            }
            ++at;
        }
        msTicker.store(static_cast<uint16_t>(msTicker.load() + gaps[control >> 6]));
        commDiag_task();
        char sink[9000];
        fakeHal_drainUart(sink, sizeof(sink));
    }
    commDiag_setTestCommandCallback(nullptr);
    return 0;
}
