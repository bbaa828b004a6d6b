// Arbitrary request frames into the controller model: each chunk of the
// input is one transfer as the coprocessor clocked it out (raw, or its
// bytes framed as a payload); two control bytes per chunk. Every answer must
// be a well-formed frame carrying the request's sequence.
#include "ctlCodec.h"
#include "ctlModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ctl::Model m;
    m.settings().clockFixed = true;
    m.settings().appStartMs = 0;
    std::string js = "{\"jsonrpc\":\"2.0\",\"method\":\"get\",\"id\":1}";
    m.queueJson(js);
    uint64_t now = 0;
    size_t p = 0;
    uint8_t out[ctl::MAX_FRAME];
    uint8_t frame[ctl::MAX_FRAME];
    while (p + 1 < size) {
        // Control byte: bit 7 = the chunk is a raw transfer, else its bytes
        // are a payload framed properly (so that the message parser sees
        // it); bits 5..0 = sequence. Second byte: chunk length and time.
        const uint8_t control = data[p];
        const size_t n = data[p + 1] % 247;
        now += data[p + 1] * 13u;
        p += 2;
        const size_t take = n < size - p ? n : size - p;
        m.advanceTo(now);
        const uint8_t* in = data + p;
        size_t inLen = take;
        if (!(control & 0x80)) {
            inLen = ctl::frameBuild(control & 0x3F, data + p, take, frame);
            in = frame;
        }
        const size_t a = m.onRequestFrame(in, inLen, out);
        if (a > 0) {
            uint8_t seq = 0;
            const uint8_t* payload = nullptr;
            size_t len = 0;
            if (ctl::frameParse(out, a, &seq, &payload, &len) != ctl::FRAME_OK || len == 0 ||
                seq != (in[0] & 0x3F)) {
                std::abort();
            }
        }
        p += take;
    }
    return 0;
}
