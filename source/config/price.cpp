// Price texts and the currency symbol.
#include "config/price.h"

#include <cstdio>
#include <cstring>

#include "config/mduSettings.h"
#include "config/recipeExternals.h"

namespace {

char currencySymbol[PRICE_TEXT_SIZE] = "";

// Copies at most max bytes of text, never cutting a UTF-8 sequence.
void copyUtf8(char* out, const char* text, size_t max) {
    size_t n = 0;
    while (n < max && text[n] != '\0') n++;
    // Stopping at a byte other than the terminator means the text was cut. If that byte is a UTF-8
    // continuation (10xxxxxx), n steps back to the lead byte, which is then dropped too: with max
    // 16 and a three-byte symbol in bytes 14 to 16, n goes from 16 to 14.
    if (text[n] != '\0') {
        while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) n--;
    }
    std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

void price_setValuta(uint8_t symbolIndex) {
    const char* text = recipe_getExternals()->translateBySubindex("4.4", symbolIndex);
    if (text == nullptr) return;
    copyUtf8(currencySymbol, text, PRICE_TEXT_SIZE - 1);
}

const char* price_getCurrencySymbol() { return currencySymbol; }

const char* price_toString(int32_t price) {
    static char text[PRICE_TEXT_SIZE];
    if (price < 0) return "Free";
    if (price > 9999) price = 9999;
    char number[16];
    uint8_t point = getPointPosition();
    if (point == 0) {
        std::snprintf(number, sizeof number, "%d", static_cast<int>(price));
    } else if (point == 1) {
        std::snprintf(number, sizeof number, "%d,%01d", static_cast<int>(price / 10), static_cast<int>(price % 10));
    } else {
        // Reached for every point position above 1. The padding matters for small remainders: 1205
        // becomes 12,05 and not 12,5.
        std::snprintf(number, sizeof number, "%d,%02d", static_cast<int>(price / 100), static_cast<int>(price % 100));
    }
    char full[64];
    if (!mdu_getShowCurrencySymbol() && !mdu_payOnlyByExternalRelease()) {
        std::snprintf(full, sizeof full, "%s", number);
    } else if (mdu_getCurrencySymbolSelect() == MDU_CURRENCY_TOKEN) {
        // The token text takes the capped price itself and not number, so 250 shows as 250 even
        // where two decimals would give 2,50.
        std::snprintf(full, sizeof full, "%d %s", static_cast<int>(price), currencySymbol);
    } else if (mdu_getCurrencySymbolInFront()) {
        std::snprintf(full, sizeof full, "%s %s", currencySymbol, number);
    } else {
        std::snprintf(full, sizeof full, "%s %s", number, currencySymbol);
    }
    copyUtf8(text, full, PRICE_TEXT_SIZE - 1);
    return text;
}
