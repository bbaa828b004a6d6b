#pragma once
// Price texts.
#include <cstdint>

constexpr int PRICE_TEXT_SIZE = 17;  // at most 16 bytes and the terminator

// Takes the translation "4.4.symbolIndex" as the currency symbol; an index
// without translation leaves the symbol unchanged.
void price_setValuta(uint8_t symbolIndex);
// The currency symbol (initially empty).
const char* price_getCurrencySymbol();
// "Free" below 0; 9999 at most; the number with PointPosition decimals after
// a comma; the symbol as the settings ask (hidden unless payment is only by
// external release, in front or behind; the token symbol "%d %s" without
// decimals). Bounded to 16 bytes, never cut inside a UTF-8 sequence. The
// buffer is reused by the next call.
const char* price_toString(int32_t price);
