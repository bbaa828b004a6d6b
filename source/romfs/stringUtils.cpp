/*
 * Measures, compares, edits and decodes bytes in buffers that belong to the caller. Most lengths
 * come from one bounded scan that stops at a NUL or at the given limit, so a buffer filled to its
 * last byte can be handled without a terminator. The edit functions and the Base64 decoder check
 * the whole request before they write, while the hex converter writes as it goes and can stop
 * halfway. Case folding covers ASCII letters alone, leaving UTF-8 bytes as they are. The '^'
 * replacement keeps its result in a static buffer, so a caller must use or copy the text before
 * calling it again.
 */
#include "romfs/stringUtils.h"

#include <cstring>

#include "src/diagLog.h"

namespace {

constexpr uint8_t AFFIX_MAX = 100;

inline char foldCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

size_t boundedLength(const char* s, size_t max) {
    size_t n = 0;
    while (n < max && s[n] != '\0') n++;
    return n;
}

// 0..63 for a Base64 alphabet character, -1 otherwise.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

uint8_t str_length(const char* string, uint8_t max) {
    if (string == nullptr) return 0;
    // The scan stops at max, which is itself a uint8_t, so the cast cannot lose bits.
    return static_cast<uint8_t>(boundedLength(string, max));
}

bool str_compareCaseInsensitive(const char* a, const char* b, uint8_t n) {
    if (a == nullptr || b == nullptr) return false;
    for (uint8_t i = 0; i < n; i++) {
        // When one string is shorter, its NUL differs from the other's character, so the loop ends
        // there before reading past either terminator.
        if (a[i] != b[i] && foldCase(a[i]) != foldCase(b[i])) return false;
    }
    return true;
}

bool str_startsWith(const char* string, const char* prefix) {
    if (string == nullptr || prefix == nullptr) return false;
    size_t len = boundedLength(prefix, AFFIX_MAX);
    // strncmp stops at a NUL in string, so a string shorter than the prefix is a mismatch. An
    // empty prefix matches everything.
    return std::strncmp(string, prefix, len) == 0;
}

bool str_endsWith(const char* string, const char* suffix, bool caseSensitive) {
    if (string == nullptr || suffix == nullptr) return false;
    size_t len = boundedLength(string, AFFIX_MAX);
    size_t suffixLen = boundedLength(suffix, AFFIX_MAX);
    // Without this test the size_t subtraction below would wrap and point far outside the string.
    if (suffixLen > len) return false;
    const char* tail = string + (len - suffixLen);
    if (caseSensitive) return std::memcmp(tail, suffix, suffixLen) == 0;
    for (size_t i = 0; i < suffixLen; i++) {
        if (foldCase(tail[i]) != foldCase(suffix[i])) return false;
    }
    return true;
}

uint8_t str_insert(char* buffer, const char* text, uint8_t position, uint8_t bufferSize) {
    if (buffer == nullptr || text == nullptr) return 0;
    size_t L = boundedLength(buffer, bufferSize);
    size_t T = boundedLength(text, bufferSize);
    // The sum is done in size_t, so it cannot wrap at 256. With L = 5 and T = 3 a buffer of 8 is
    // filled exactly, while a buffer of 7 is refused unchanged.
    if (L + T > bufferSize || position > L) return 0;
    // Move the tail from its last byte backwards, then copy the text in.
    for (size_t i = L; i > position; i--) buffer[i - 1 + T] = buffer[i - 1];
    // The text must not overlap the buffer: the tail has already been shifted, and memcpy requires
    // separate ranges.
    std::memcpy(buffer + position, text, T);
    if (L + T < bufferSize) buffer[L + T] = '\0';
    return static_cast<uint8_t>(T);
}

bool str_remove(char* buffer, uint8_t position, uint8_t count, uint8_t bufferSize) {
    if (buffer == nullptr) return false;
    size_t L = boundedLength(buffer, bufferSize);
    if (static_cast<size_t>(position) + count > L) return false;
    // Source and target may overlap, hence memmove. For "abcdef" with position 1 and count 2 it
    // moves 3 bytes and leaves "adef".
    std::memmove(buffer + position, buffer + position + count, L - position - count);
    // This is false just when count is 0 and the text fills the whole buffer, where there is no
    // room for a NUL.
    if (L - count < bufferSize) buffer[L - count] = '\0';
    return true;
}

const char* str_removeBreaks(const char* text) {
    static char line[40];
    size_t n = 0;
    if (text != nullptr) {
        for (; n < sizeof line - 1 && text[n] != '\0'; n++) line[n] = text[n] == '^' ? ' ' : text[n];
    }
    // n is at most 39 here, which leaves the last byte for the terminator. A null text gives an
    // empty string.
    line[n] = '\0';
    return line;
}

uint16_t str_decodeBase64(const char* text, uint16_t length, uint8_t* output, uint16_t capacity) {
    if (text == nullptr || output == nullptr || length % 4 != 0) return 0;
    // Check the whole input first: padding only at the end of the last group.
    uint16_t pads = 0;
    for (uint16_t i = 0; i < length; i++) {
        if (text[i] == '=') {
            // For length 8 this admits '=' at places 6 and 7.
            if (i + 2u < length) return 0;  // '=' only in the last two places
            pads++;
        } else if (pads != 0 || base64Value(text[i]) < 0) {
            // A character following a '=' also ends here, so "AB=C" is rejected.
            return 0;
        }
    }
    // Eight characters with one '=' give 8 / 4 * 3 - 1 = 5 bytes. Checking this now means the loop
    // below needs no bounds test.
    uint32_t bytes = static_cast<uint32_t>(length) / 4 * 3 - pads;
    if (bytes > capacity) return 0;
    uint32_t accumulator = 0;
    int bits = 0;
    uint16_t written = 0;
    for (uint16_t i = 0; i < length; i++) {
        if (text[i] == '=') {
            // Drops two leftover bits per '='. For "QQ==" the two values of 16 make 1040 in 12
            // bits; 1040 >> 4 writes 65, and the two pads bring the remaining 4 bits to 0.
            bits -= 2;
            continue;
        }
        accumulator = (accumulator << 6) | static_cast<uint32_t>(base64Value(text[i]));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            output[written++] = static_cast<uint8_t>(accumulator >> bits);
        }
    }
    return written;
}

int8_t hexCharToInt(char character) {
    if (character >= '0' && character <= '9') return static_cast<int8_t>(character - '0');
    if (character >= 'A' && character <= 'F') return static_cast<int8_t>(character - 'A' + 10);
    if (character >= 'a' && character <= 'f') return static_cast<int8_t>(character - 'a' + 10);
    return -1;
}

bool hexStringToBytes(const char* hex, uint16_t n, uint8_t* output) {
    if (hex == nullptr || output == nullptr) return false;
    for (uint16_t i = 0; i < n; i++) {
        int8_t high = hexCharToInt(hex[2 * i]);
        // Returning before the second digit is read keeps a string that ends here from being read
        // past its NUL.
        if (high < 0) return false;
        int8_t low = hexCharToInt(hex[2 * i + 1]);
        if (low < 0) return false;
        output[i] = static_cast<uint8_t>((high << 4) | low);
    }
    return true;
}

uint8_t str_stripTrailingCrLf(char* buffer, uint8_t max) {
    if (buffer == nullptr) return max;
    for (uint8_t i = 0; i < max; i++) {
        if (buffer[i] == '\r' || buffer[i] == '\n') {
            // For a CR LF pair the cut falls on the CR, which removes both.
            buffer[i] = '\0';
            return i;
        }
        // Bytes behind the terminator are not searched. The result is still max, not the text
        // length.
        if (buffer[i] == '\0') break;
    }
    return max;
}

void str_testStringRoutines() {
    static const char* const tests[] = {"A", "AX", "AA", "0055AAFFaaff",
                                        "1234567890abcdefABCDEFFEDCBAfedcba0987654321"};
    diag_logmsg(LOG_UTEST | LOG_DEBUG, "Testing HEX string conversion...");
    int number = 1;
    for (const char* t : tests) {
        uint8_t bytes[32];
        // Rounding up gives "A" one byte, whose second digit is the NUL, so the conversion fails.
        // The longest text has 44 characters and needs 22 of the 32 bytes.
        uint16_t n = static_cast<uint16_t>((std::strlen(t) + 1) / 2);
        bool ok = hexStringToBytes(t, n, bytes);
        diag_logmsg(LOG_UTEST | LOG_DEBUG, "%d. \"%s\": %d", number, t, ok ? 1 : 0);
        if (ok) {
            for (uint16_t i = 0; i < n; i++) diag_logmsg(LOG_UTEST | LOG_DEBUG, " %d", bytes[i]);
        }
        number++;
    }
}
