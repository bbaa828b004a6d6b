#pragma once
// The payment information screen: a message of the payment system shown
// for a while.
#include <cstdint>

// Shows text for ms milliseconds.
void enter_paymentInfoScreen(const char* text, uint32_t ms);

// The last request (for tests of the callers while the screen is a
// placeholder): its text ("" when none came) and duration.
const char* paymentInfoScreen_lastText();
uint32_t paymentInfoScreen_lastMs();
