// The operator screen.
//
// Stub: entering only logs the request. Missing: the tile page with clean,
// rinse, analysis, clean touchscreen, operator menu, standby and exit.
#include "screens/advancedUser.h"

#include "src/diagLog.h"

namespace {

unsigned requests = 0;

}  // namespace

void enterAdvancedUserScreen() {
    ++requests;
    diag_logmsg(LOG_VIEWS | LOG_DEBUG, "Operator screen not available");
}

unsigned advancedUser_requestCount() { return requests; }
