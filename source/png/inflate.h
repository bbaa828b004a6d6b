#pragma once
// Inflater for zlib streams (RFC 1950 / RFC 1951): one DEFLATE block per
// call, continuing at the saved bit position.
#include <cstdint>

enum : int {
    ZLIB_ERR_END_IN_CODE = 10,
    ZLIB_ERR_OUTSIDE_TREE = 11,
    ZLIB_ERR_REPEAT16 = 13,
    ZLIB_ERR_REPEAT17 = 14,
    ZLIB_ERR_REPEAT18 = 15,
    ZLIB_ERR_CODE_LENGTH_SYMBOL = 16,
    ZLIB_ERR_DISTANCE_SYMBOL = 18,
    ZLIB_ERR_BLOCK_TYPE = 20,
    ZLIB_ERR_NLEN = 21,
    ZLIB_ERR_STORED_PAST_INPUT = 23,
    ZLIB_ERR_HEADER_CHECK = 24,
    ZLIB_ERR_METHOD = 25,
    ZLIB_ERR_DICTIONARY = 26,
    ZLIB_ERR_REPEAT16_FIRST = 17,     // repeat code 16 with no length before it
    ZLIB_ERR_DISTANCE_TOO_FAR = 19,   // copy reaches before the output start
    ZLIB_ERR_DYNAMIC_HEADER = 49,
    ZLIB_ERR_END_IN_LENGTHS = 50,
    ZLIB_ERR_END_BEFORE_EOB = 51,
    ZLIB_ERR_NO_BLOCK_HEADER = 52,
    ZLIB_ERR_SHORT_HEADER = 53,
    ZLIB_ERR_BAD_TREE = 55,
    ZLIB_ERR_NO_END_OF_BLOCK = 64,
    ZLIB_ERR_STORED_ROOM = 800,
    ZLIB_ERR_COPY_ROOM = 801,
    ZLIB_ERR_OUTPUT_POSITION = 802,
    ZLIB_ERR_LITERAL_ROOM = 803,
};

// Checks the 2-byte zlib header and resets the inflater. 0 = valid.
int zlib_checkValid(const uint8_t* zdata, uint32_t length);
// Inflates the next block of the stream zdata (length bytes, header
// included) into out (outSize bytes). 0 after the final block, -1 after a
// non-final block, else an error code.
int zlib_decompress(uint8_t* out, uint32_t outSize, const uint8_t* zdata, uint32_t length);
// Bytes produced so far by the stream under way.
uint32_t zlib_getOutputPosition();
// Forward copy of n bytes; safe when dst lies before src (and for
// overlapping run copies where dst lies behind src by at least 1).
void zlib_memCopy32(uint8_t* dst, const uint8_t* src, uint32_t n);
