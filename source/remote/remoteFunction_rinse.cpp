// The rinse programme.
//
// Placeholder: the requests are logged and recorded, and the state and the
// progress are whatever the tests set. Missing: polling RFU_RINSE_QM through
// the functions service, the step requests (begin RFS_STEP_04, pause
// RFS_STEP_16, resume RFS_STEP_18, skip heating RFS_STEP_06, stop RFS_EXIT),
// the finished flag, the mapping of the reported step to the rinse state and
// the machine counter fetch at the end.
#include "remote/remoteFunction_rinse.h"

#include "src/diagLog.h"

namespace {

T_RINSE_STATE state = RINSE_UNDEFINED;
uint32_t progress = 0;
uint32_t startParameter = 0;
uint16_t requestCounts[RINSE_REQUEST_COUNT] = {};
T_RINSE_REQUEST lastRequest = RINSE_REQUEST_NONE;

void record(T_RINSE_REQUEST request, const char* name) {
    diag_logmsg(LOG_REMOTE | LOG_DEBUG, "rinse %s (not sent to the controller)", name);
    if (requestCounts[request] < UINT16_MAX) requestCounts[request]++;
    lastRequest = request;
}

}  // namespace

void remoteFunction_rinseStart(uint32_t parameter) {
    startParameter = parameter & 0xFF;
    record(RINSE_REQUEST_START, "start");
}
void remoteFunction_rinseStop() { record(RINSE_REQUEST_STOP, "stop"); }
void remoteFunction_rinseBegin() { record(RINSE_REQUEST_BEGIN, "begin"); }
void remoteFunction_rinsePause() { record(RINSE_REQUEST_PAUSE, "pause"); }
void remoteFunction_rinseResume() { record(RINSE_REQUEST_RESUME, "resume"); }
void remoteFunction_rinseSkipHeating() { record(RINSE_REQUEST_SKIP_HEATING, "skip heating"); }
T_RINSE_STATE remoteFunction_rinseGetState() { return state; }
uint32_t remoteFunction_rinseGetProgress() { return progress; }

void remoteFunction_rinseTestReset() {
    state = RINSE_UNDEFINED;
    progress = 0;
    startParameter = 0;
    for (uint16_t& count : requestCounts) count = 0;
    lastRequest = RINSE_REQUEST_NONE;
}
void remoteFunction_rinseTestSetState(T_RINSE_STATE newState) { state = newState; }
void remoteFunction_rinseTestSetProgress(uint32_t newProgress) { progress = newProgress; }
uint16_t remoteFunction_rinseTestRequestCount(T_RINSE_REQUEST request) {
    return request < RINSE_REQUEST_COUNT ? requestCounts[request] : 0;
}
T_RINSE_REQUEST remoteFunction_rinseTestLastRequest() { return lastRequest; }
uint32_t remoteFunction_rinseTestStartParameter() { return startParameter; }
