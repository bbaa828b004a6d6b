// The inflater on arbitrary zlib streams: where zlib also inflates the
// stream, the same bytes.
#include "png/inflate.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t ROOM = 1 << 18;
    static std::vector<uint8_t> ours(ROOM), theirs(ROOM);
    uint8_t* z = static_cast<uint8_t*>(malloc(size == 0 ? 1 : size));
    memcpy(z, data, size);
    int r = zlib_checkValid(z, uint32_t(size));
    int blocks = 0;
    // -1 means there is more to decompress, so the call repeats until 0 (done) or another code
    // (rejected). The block cap turns an endless loop into a crash.
    while (r == 0 || r == -1) {
        r = zlib_decompress(ours.data(), ROOM, z, uint32_t(size));
        if (r == 0) break;
        if (++blocks > 100000) abort();
    }
    const bool oursOk = r == 0;
    const uint32_t ourLength = zlib_getOutputPosition();

    z_stream zs = {};
    inflateInit(&zs);
    zs.next_in = z;
    zs.avail_in = uInt(size);
    zs.next_out = theirs.data();
    zs.avail_out = uInt(ROOM);
    const int zr = inflate(&zs, Z_FINISH);
    // zlib checks the Adler-32 only after the last output byte, so a stream failing just there
    // still has complete output to compare.
    const bool zlibOk = zr == Z_STREAM_END || (zr == Z_DATA_ERROR && zs.msg != nullptr && strcmp(zs.msg, "incorrect data check") == 0);
    const size_t zlibLength = zs.total_out;
    inflateEnd(&zs);
    // Lengths are compared first, so memcmp covers only bytes both sides wrote in this run; the
    // static buffers keep older data beyond them.
    if (oursOk && zlibOk && (ourLength != zlibLength || memcmp(ours.data(), theirs.data(), ourLength) != 0)) abort();
    // Every stream zlib inflates within the room, ours inflates too.
    if (zlibOk && zr == Z_STREAM_END && !oursOk) abort();
    free(z);
    return 0;
}
