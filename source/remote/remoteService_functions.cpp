// Remote functions.
//
// Placeholder: the external step change only reads and keeps the reported
// state. Missing: the functions service, polling, internal step changes,
// the function callbacks with their log lines, and the rinse, output test
// and calibration procedures.
#include "remote/remoteService_functions.h"

#include "remote/remoteNEE.h"
#include "src/diagLog.h"

namespace {

T_FUNCTION_DATA reported = {RFU_NONE, RFS_NONE, 0};

}  // namespace

void remote_functionSetStepExternal() {
    reported.function = static_cast<T_REMOTE_FUNCTIONS>(remoteNEE_getIntValue());
    reported.step = static_cast<T_REMOTE_FUNCTION_STEPS>(remoteNEE_getIntValue());
    remoteNEE_getIntValue();  // the parameter is not used
    diag_logmsg(LOG_REMOTE | LOG_DEBUG, "External function change request: %d step: %d", reported.function,
                reported.step);
}

const T_FUNCTION_DATA* remote_functionGetState() { return &reported; }

namespace {

T_REMOTE_SERVICE_DATA functionsData;
T_REMOTE_SERVICE_DATA setFunctionData;
const T_REMOTE_SERVICE* const functionsChildren[] = {&setFunctionService, nullptr};

}  // namespace

const T_REMOTE_SERVICE remote_functionsService = {nullptr, &functionsData, functionsChildren};
const T_REMOTE_SERVICE setFunctionService = {nullptr, &setFunctionData, nullptr};
