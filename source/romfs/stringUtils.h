#pragma once
// Byte-string helpers for NUL-terminated strings and caller-bounded buffers.
// They count bytes (UTF-8 texts included) and never allocate.
#include <cstdint>

// Bytes before the NUL, at most max.
uint8_t str_length(const char* string, uint8_t max);
// True when the first n bytes of a and b are equal, the ASCII letters a..z
// folded onto A..Z. All n bytes are compared, past a NUL too: passing the
// length of b plus 1 demands an exact match of the whole string, and both
// buffers must hold n bytes unless they differ earlier.
bool str_compareCaseInsensitive(const char* a, const char* b, uint8_t n);
// False when either is null; else whether string begins with prefix
// (prefix length taken up to 100 bytes), case-sensitive.
bool str_startsWith(const char* string, const char* prefix);
// Whether string ends with suffix (both lengths taken up to 100 bytes);
// false when the suffix is longer or either is null.
bool str_endsWith(const char* string, const char* suffix, bool caseSensitive);
// Inserts text at position into buffer (bufferSize bytes). Returns the
// number of bytes inserted, 0 (nothing changed) when it does not fit or the
// position lies behind the text. A buffer filled to exactly bufferSize bytes
// gets no terminator; read it bounded by bufferSize.
uint8_t str_insert(char* buffer, const char* text, uint8_t position, uint8_t bufferSize);
// Removes count bytes at position; nothing changes (false) when they are not
// all inside the text.
bool str_remove(char* buffer, uint8_t position, uint8_t count, uint8_t bufferSize);
// The text with every '^' replaced by a space, at most 39 bytes, in a static
// buffer reused by the next call.
const char* str_removeBreaks(const char* text);
// Decodes length Base64 characters (standard alphabet, '=' padding) into
// output, which holds capacity bytes. Returns the number of bytes written;
// 0 (nothing written) for a length that is not a multiple of 4, a character
// outside the alphabet, misplaced padding or a result larger than capacity.
uint16_t str_decodeBase64(const char* text, uint16_t length, uint8_t* output, uint16_t capacity);
// 0..15 for '0'..'9', 'A'..'F', 'a'..'f'; -1 otherwise.
int8_t hexCharToInt(char character);
// Converts 2n hex characters into n bytes; false at the first invalid
// character (the bytes converted before it are kept).
bool hexStringToBytes(const char* hex, uint16_t n, uint8_t* output);
// Cuts the text at its first CR or LF within the first max bytes; returns
// the cut position, or max when there is none.
uint8_t str_stripTrailingCrLf(char* buffer, uint8_t max);

// Self-test of the debug command pipe: hex conversion of five test strings,
// logged as debug lines of module UTest.
void str_testStringRoutines();
