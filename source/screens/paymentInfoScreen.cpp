// The payment information screen.
//
// Placeholder: the request is only kept. Missing: the screen record, its
// views and time-out, and the screen change.
#include "screens/paymentInfoScreen.h"

#include <cstdio>

namespace {

char lastText[64] = "";
uint32_t lastMs = 0;

}  // namespace

void enter_paymentInfoScreen(const char* text, uint32_t ms) {
    std::snprintf(lastText, sizeof lastText, "%s", text != nullptr ? text : "");
    lastMs = ms;
}

const char* paymentInfoScreen_lastText() { return lastText; }

uint32_t paymentInfoScreen_lastMs() { return lastMs; }
