// UTF-8 decoding and encoding.
#include "font/utf8.h"

namespace {

// Decodes a UTF-8 text step by step, and measures or encodes single characters. The decoder keeps
// its text, length and position in these file-wide variables, so one text is decoded at a time: a
// new init replaces the old one, and the text has to stay in memory until the last call. The
// length and encode functions do not touch that state.
const uint8_t* decodeText = nullptr;
int decodeLength = 0;
int decodePosition = 0;

inline bool isContinuation(uint8_t b)
{
    return (b & 0xC0) == 0x80;
}

} // namespace

void utf8_decodeInit(const uint8_t* text, int length)
{
    decodeText = text;
    // A null text or a negative length becomes length 0, so the next call returns UTF8_END without
    // reading the pointer.
    decodeLength = text != nullptr && length > 0 ? length : 0;
    decodePosition = 0;
}

int utf8_decodeNext(int* bytePosition)
{
    if (bytePosition != nullptr) {
        *bytePosition = decodePosition;
    }
    if (decodePosition >= decodeLength) {
        if (bytePosition != nullptr) {
            *bytePosition = decodeLength;
        }
        return UTF8_END;
    }
    const uint8_t lead = decodeText[decodePosition++];
    if (lead < 0x80) {
        return lead;
    }
    int length;
    int value;
    int minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        // The smallest value that needs this length; C0 80 decodes to 0, falls below 0x80 and is
        // rejected as overlong.
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return UTF8_INVALID;  // a continuation byte or 11111xxx as lead
    }
    for (int i = 1; i < length; i++) {
        // The byte is tested before the position moves past it, so E2 41 gives UTF8_INVALID and
        // then 'A'.
        if (decodePosition >= decodeLength || !isContinuation(decodeText[decodePosition])) {
            return UTF8_INVALID;
        }
        // Each byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        value = (value << 6) | (decodeText[decodePosition++] & 0x3F);
    }
    if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
        return UTF8_INVALID;
    }
    return value;
}

int utf8_getNextLength(const uint8_t* p)
{
    if (p == nullptr || *p == 0) {
        return 0;
    }
    const uint8_t b = *p;
    if (b < 0x80) {
        return 1;
    }
    if ((b & 0xE0) == 0xC0) {
        return 2;
    }
    if ((b & 0xF0) == 0xE0) {
        return 3;
    }
    if ((b & 0xF8) == 0xF0) {
        return 4;
    }
    return 0;
}

int utf8_getPreviousLength(const uint8_t* start, const uint8_t* p)
{
    if (start == nullptr || p == nullptr || p <= start) {
        return 0;
    }
    for (int back = 1; back <= 4 && p - back >= start; back++) {
        const uint8_t b = *(p - back);
        if (isContinuation(b)) {
            continue;
        }
        // The lead has to announce exactly the distance walked: for 'A' followed by a stray 80,
        // the lead two bytes back announces 1, so the result is 0.
        return utf8_getNextLength(p - back) == back ? back : 0;
    }
    return 0;
}

int utf8_encodeSingle(int codePoint, uint8_t* out)
{
    if (out == nullptr) {
        return 0;
    }
    int n = 0;
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        n = 0;
    } else if (codePoint < 0x80) {
        out[n++] = static_cast<uint8_t>(codePoint);
    } else if (codePoint < 0x800) {
        out[n++] = static_cast<uint8_t>(0xC0 | (codePoint >> 6));
        out[n++] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out[n++] = static_cast<uint8_t>(0xE0 | (codePoint >> 12));
        out[n++] = static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
        out[n++] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
    } else {
        out[n++] = static_cast<uint8_t>(0xF0 | (codePoint >> 18));
        out[n++] = static_cast<uint8_t>(0x80 | ((codePoint >> 12) & 0x3F));
        out[n++] = static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
        out[n++] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
    }
    // Reached for rejected code points too, with n still 0, so out holds a terminated string after
    // each non-null call.
    out[n] = 0;
    return n;
}
