// The menu framework.
//
// Not written yet: the menu records, their pages and buttons, and the flag
// that model parameters must be sent again (set, reset and read). Until
// then resetting the flag only logs.
#include "screens/menus.h"

#include "src/diagLog.h"

void menus_resetParameterResendNecessary() {
    diag_logmsg(LOG_MENU | LOG_DEBUG, "menus_resetParameterResendNecessary: parameter resend flag not available");
}
