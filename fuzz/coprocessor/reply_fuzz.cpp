// Arbitrary byte streams on the message channel, in arbitrary busy states,
// through reply collection: nothing overruns and the handler only ever sees
// lengths 0..250 (and no bytes with length 0).
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

#include "bsp/sysTick.h"
#include "src/coprocessor.h"

namespace {

// The channel input is the fuzzer's stream, handed out in pieces whose sizes
// come from the stream itself.
const uint8_t* input = nullptr;
size_t inputLeft = 0;
size_t pieceLeft = 0;

int fuzzOpen(const char* path) { return std::strstr(path, "RPMSG1") != nullptr ? 11 : 10; }
bool fuzzRaw(int) { return true; }

ssize_t fuzzRead(int fd, void* buffer, size_t length) {
    if (fd == 11) {
        size_t n = length < pieceLeft ? length : pieceLeft;
        if (n > inputLeft) n = inputLeft;
        if (n == 0) {
            errno = EAGAIN;
            return -1;
        }
        std::memcpy(buffer, input, n);
        input += n;
        inputLeft -= n;
        pieceLeft -= n;
        return static_cast<ssize_t>(n);
    }
    errno = EAGAIN;
    return -1;
}

ssize_t fuzzWrite(int, const void*, size_t length) { return static_cast<ssize_t>(length); }

void fuzzFlush(int) {}
void fuzzClose(int) {}

const T_COPRO_IO fuzzIo = {fuzzOpen, fuzzRaw, fuzzRead, fuzzWrite, fuzzFlush, fuzzClose};

void onReply(const uint8_t* bytes, uint16_t length) {
    if (length > COPRO_REPLY_BUFFER_SIZE) std::abort();
    if (bytes == nullptr && length != 0) std::abort();
    if (bytes != nullptr && length == 0) std::abort();
    // Touch every byte so that the sanitizer sees an overrun.
    volatile uint8_t sum = 0;
    for (uint16_t i = 0; i < length; i++) sum = static_cast<uint8_t>(sum + bytes[i]);
}

void onTimeout() {}

void waitHook() { msTicker.fetch_add(1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        coprocessor_setIo(&fuzzIo);
        coprocessor_setWaitHook(waitHook);
        coprocessor_setCallback1(onReply, onTimeout);
        coprocessor_init();
        ready = true;
    }
    input = data;
    inputLeft = size;
    // Control bytes steer the state: 0xF0..0xF7 send a message (busy when
    // the stream then gives a non-zero acknowledge), 0xF8..0xFB let seconds
    // pass, anything else sets the size of the next piece.
    while (inputLeft > 0) {
        uint8_t control = *input++;
        inputLeft--;
        if (control >= 0xF0 && control <= 0xF7) {
            const uint8_t message[2] = {19, control};
            pieceLeft = 1;
            coprocessor_send1(message, sizeof message);
        } else if (control >= 0xF8 && control <= 0xFB) {
            secondsTicker.fetch_add(control - 0xF7u);
        } else {
            pieceLeft = control;
        }
        coprocessor_receive1();
    }
    return 0;
}
