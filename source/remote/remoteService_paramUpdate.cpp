// The controller's report that the model parameters were updated.
//
// Not written yet: the parameter update service that receives the report.
// Until then the function is kept and never called.
#include "remote/remoteService_paramUpdate.h"

#include "src/diagLog.h"

namespace {
FP_ON_PARAMETERS_UPDATED onParametersUpdated = nullptr;
}

void remote_setOnParametersUpdated(FP_ON_PARAMETERS_UPDATED onUpdated) {
    diag_logmsg(LOG_REMOTE | LOG_DEBUG, "remote_setOnParametersUpdated: kept, parameter update service not available");
    onParametersUpdated = onUpdated;
}

FP_ON_PARAMETERS_UPDATED remote_getOnParametersUpdated() { return onParametersUpdated; }
