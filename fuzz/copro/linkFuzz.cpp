// The controller link task on arbitrary received bytes: a request goes out,
// the bytes of each transfer come from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/Drv/commRemoteDrv.h"
#include "Core/Drv/spiRemote.h"
#include "Core/Src/commDiag.h"
#include "fakeHal.h"

namespace {
void handler(const uint8_t* bytes, uint16_t count) {
    // The handler gets n + 1 bytes of one answer or the single 0.
    if (count == 0 || count > 248 || bytes[0] + 1 != count) {
        abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    fakeHal_reset();
    commDiag_init();
    commRemoteDrv_init();
    commRemoteDrv_setEventSink(nullptr);
    commRemoteDrv_setCallbacks(handler, nullptr);
    T_MESSAGE_ENTRY entry;
    entry.length = static_cast<uint16_t>(1 + data[0] % 246);
    memset(entry.message, data[1], entry.length);
    size_t at = 2;
    for (int round = 0; round < 12 && at < size; ++round) {
        if (!commRemoteDrv_requestOutstanding()) {
            commRemoteDrv_sendRequest(entry);
        }
        const size_t received = data[at++] % 251;
        spiRemote_onChipSelect(true);
        const size_t take = received < size - at ? received : size - at;
        memcpy(fakeHal.spiIn, data + at, take);
        at += take;
        fakeHal.spiRemaining = static_cast<uint16_t>(250 - received);
        spiRemote_onChipSelect(false);
        commRemoteDrv_commTask();
        char sink[9000];
        fakeHal_drainUart(sink, sizeof(sink));
    }
    return 0;
}
