#pragma once
// The payment information screen: a message of the payment system shown
// for a while.
#include <cstdint>

// Shows text for ms milliseconds (a timed notification popup).
void enter_paymentInfoScreen(const char* text, uint32_t ms);

// The last request: its text ("" when none came) and duration.
const char* paymentInfoScreen_lastText();
uint32_t paymentInfoScreen_lastMs();
