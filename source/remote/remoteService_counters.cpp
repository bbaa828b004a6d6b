// Counter synchronisation.
//
// Placeholder: request 158 reads its field and logs; the full
// synchronisation reports done on its first step without exchanging
// anything; the periodic cycle reset does nothing. Missing: the three
// synchronisation stages (recipe counters, machine counters, machine
// number), fetching the counters (remote_getCounters), the periodic
// update, the triggers and the clearing functions.
#include "remote/remoteService_counters.h"

#include "remote/remoteNEE.h"
#include "src/diagLog.h"

void remote_getRecipeCounters() {
    int32_t recipe = remoteNEE_getIntValue();
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Counters for recipe %d updated", static_cast<int>(recipe));
}

namespace {

T_REMOTE_SERVICE_DATA countersData;

void synchronisationDone(const T_REMOTE_SERVICE* service) { remoteServicesFinish(service); }

}  // namespace

const T_REMOTE_SERVICE remote_countersService = {nullptr, &countersData, nullptr};

void remote_synchronizeCounters(T_SERVICE_ON_FINISH onDone) {
    remoteServicesSetOnFinish(&remote_countersService, onDone);
    remoteServicesSetHandler(&remote_countersService, synchronisationDone);
}

void remote_resetCounterUpdateCycle() {}
