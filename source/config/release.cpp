// Release conditions and free vend.
//
// Stub: the releases by time or by cups with their PIN are not there yet.
// No release condition is ever true and no per-drink PIN is asked; start,
// stop and a dispensed cup are only logged. Missing: the release timer and
// cup count, sending controller parameter 32, the time-out.
#include "config/release.h"

#include "config/mduSettings.h"
#include "remote/remoteService_pay.h"
#include "remote/remoteService_ready.h"
#include "src/diagLog.h"

bool release_mustPay() {
    if (mdu_getFreeVend()) return false;
    if (remote_pricePolicyFree()) return false;
    if (release_releaseConditionTrue()) return false;
    if (remote_inMenu()) return false;
    return true;
}

void release_startReleaseCondition() { diag_logmsg(LOG_CONFIG | LOG_DEBUG, "release condition start (not supported yet)"); }

void release_stopReleaseCondition() { diag_logmsg(LOG_CONFIG | LOG_DEBUG, "release condition stop (not supported yet)"); }

bool release_releaseConditionTrue() { return false; }

bool release_pincodeRequired() { return false; }

void release_cupDispensed() { diag_logmsg(LOG_CONFIG | LOG_DEBUG, "release cup dispensed (not counted yet)"); }
