#pragma once
// UTF-8 decoding and encoding for the renderer and the keyboard.
#include <cstdint>

constexpr int UTF8_END = -1;
constexpr int UTF8_INVALID = -2;

// Starts decoding length bytes at text.
void utf8_decodeInit(const uint8_t* text, int length);
// The next code point, UTF8_END at the end of the input or UTF8_INVALID for
// an invalid sequence (a lead byte 10xxxxxx or 11111xxx, a missing or wrong
// continuation byte, an overlong form, a surrogate, a value above U+10FFFF).
// The bytes of an invalid sequence up to the fault are consumed; a wrong
// continuation byte is left for the next call. bytePosition (may be null)
// receives the byte index at which the result starts (the length at the
// end). A NUL byte decodes as 0.
int utf8_decodeNext(int* bytePosition);

// 1..4 by the lead byte at p; 0 for a NUL or a lead byte 10xxxxxx or 11111xxx.
int utf8_getNextLength(const uint8_t* p);
// Length of the character that ends just before p, judged by the lead byte
// 1, 2, 3 or 4 bytes back; never looks before start. 0 when p is at start,
// for a NUL, or when no lead byte there announces exactly that length.
int utf8_getPreviousLength(const uint8_t* start, const uint8_t* p);
// Writes the code point (1 to 4 bytes) and a NUL behind it; out needs room
// for 5 bytes. Returns the number of bytes before the NUL; 0 (only the NUL
// written) for a negative value, a surrogate or a value above U+10FFFF.
int utf8_encodeSingle(int codePoint, uint8_t* out);
