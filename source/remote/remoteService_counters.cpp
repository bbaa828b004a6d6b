// Counter synchronisation.
//
// Placeholder: request 158 reads its field and logs; fetching the counters
// (remote_getCounters) and the rest of the counters service are not
// written yet.
#include "remote/remoteService_counters.h"

#include "remote/remoteNEE.h"
#include "src/diagLog.h"

void remote_getRecipeCounters() {
    int32_t recipe = remoteNEE_getIntValue();
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Counters for recipe %d updated", static_cast<int>(recipe));
}

namespace {

T_REMOTE_SERVICE_DATA countersData;

}  // namespace

const T_REMOTE_SERVICE remote_countersService = {nullptr, &countersData, nullptr};
