// Software update.
//
// Not written yet: the blacklist, the check, remove and store phases over
// the medium's categories, the controller firmware flashing and the
// version history. Until then an update finds nothing to do: it notifies
// a total of 0 once and succeeds; no update is ever done and the version
// history never marks an incomplete update.
#include "src/updater.h"

#include "src/diagLog.h"

namespace {
FP_UPDATER_START fakeStart = nullptr;
bool fakeDone = false;
bool fakeIncomplete = false;
uint32_t doneQueries = 0;
}  // namespace

T_UPDATE_RESULT updater_start(FP_STEP_NOTIFIER notifier, const char* customerSearchPath) {
    if (fakeStart != nullptr) {
        return fakeStart(notifier, customerSearchPath);
    }
    diag_logmsg(LOG_UPDATE | LOG_DEBUG, "updater_start(%s): updater not available, nothing to update",
                customerSearchPath != nullptr ? customerSearchPath : "");
    if (notifier != nullptr) {
        notifier(0, 0, 0, nullptr);
    }
    return UPDATE_NO_ERROR;
}

// Asked on every pass while an update runs: not logged.
bool updater_isDone() {
    doneQueries++;
    return fakeDone;
}

bool updater_lastUpdateIncomplete() {
    diag_logmsg(LOG_UPDATE | LOG_DEBUG, "updater_lastUpdateIncomplete: %d", fakeIncomplete ? 1 : 0);
    return fakeIncomplete;
}

void updater_testSetStart(FP_UPDATER_START start) { fakeStart = start; }
void updater_testSetDone(bool done) { fakeDone = done; }
void updater_testSetLastUpdateIncomplete(bool incomplete) { fakeIncomplete = incomplete; }
uint32_t updater_testDoneQueries() { return doneQueries; }
