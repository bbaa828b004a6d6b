// The ready phase of the controller protocol.
//
// Placeholder: the information-message request and the service nodes are
// here. Missing: the ready service's start and steps (status and start-up
// status polling, the completion of the status request, the machine-state
// getters, menu state and input polling).
#include "remote/remoteService_ready.h"

#include "remote/remoteService_brew.h"
#include "remote/remoteService_counters.h"
#include "remote/remoteService_data.h"
#include "remote/remoteService_functions.h"
#include "remote/remoteService_json.h"
#include "remote/remoteService_modelParameters.h"
#include "remote/remoteService_pay.h"
#include "remote/remoteService_rtc.h"
#include "src/diagLog.h"

namespace {

const char* const infoMessageNames[] = {
    "MIN", "MOMENT PLEASE", "CLOSE DOOR", "CLOSE DOOR LOCK", "NOT POSSIBLE", "PLACE CUP", "PLACE JUG", "RESET", "MAX",
};
constexpr int32_t INFO_MESSAGE_COUNT = sizeof infoMessageNames / sizeof infoMessageNames[0];

}  // namespace

void remote_showInfoMessage(int32_t message, bool remove) {
    const char* action = remove ? "remove" : "show";
    if (message >= 0 && message < INFO_MESSAGE_COUNT) {
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "External request to show info message: %s -> %s",
                    infoMessageNames[message], action);
    } else {
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "External request to show unknown message: %d -> %s",
                    static_cast<int>(message), action);
    }
}

namespace {

void readyStart(const T_REMOTE_SERVICE*) {}

T_REMOTE_SERVICE_DATA readyData;
T_REMOTE_SERVICE_DATA startupStatusData;
T_REMOTE_SERVICE_DATA inMenuData;
T_REMOTE_SERVICE_DATA extraData;
const T_REMOTE_SERVICE* const readyChildren[] = {
    &getStartupStatusService, &remote_rtcService,      &remote_jsonService,            &remote_brewService,
    &remote_payService,       &remote_functionsService, &remote_modelParametersService, &remote_countersService,
    &remote_dataService,      &inMenuService,           &extraService,                  nullptr,
};

}  // namespace

const T_REMOTE_SERVICE remote_readyService = {readyStart, &readyData, readyChildren};
const T_REMOTE_SERVICE getStartupStatusService = {nullptr, &startupStatusData, nullptr};
const T_REMOTE_SERVICE inMenuService = {nullptr, &inMenuData, nullptr};
const T_REMOTE_SERVICE extraService = {nullptr, &extraData, nullptr};
