// The payment information: a timed notification with the payment system's
// message. The message is outside data: it is passed on as text, never
// used as a format.
#include "screens/paymentInfoScreen.h"

#include "screens/popups.h"
#include "src/diagLog.h"

#include <cstdio>

namespace {

char lastText[POPUP_MESSAGE_MAX + 1] = "";
uint32_t lastMs = 0;

}  // namespace

void enter_paymentInfoScreen(const char* text, uint32_t ms) {
    std::snprintf(lastText, sizeof lastText, "%s", text != nullptr ? text : "");
    lastMs = ms;
    diag_logmsg(LOG_VIEWS | LOG_DEBUG, "Payment message for %u ms: %s", static_cast<unsigned>(ms), lastText);
    popup_showTimedNotification("Msg from payment system:", lastText, ms);
}

const char* paymentInfoScreen_lastText() { return lastText; }

uint32_t paymentInfoScreen_lastMs() { return lastMs; }
