// The initialisation phase.
//
// Placeholder: the service node is here. Missing: its start and steps
// (recipe information, model parameters, machine identification, counter
// synchronisation).
#include "remote/remoteService_initApp.h"

#include "remote/remoteService_counters.h"
#include "remote/remoteService_modelParameters.h"

namespace {

void initAppStart(const T_REMOTE_SERVICE*) {}

T_REMOTE_SERVICE_DATA initAppData;
const T_REMOTE_SERVICE* const initAppChildren[] = {&remote_modelParametersService, &remote_countersService, nullptr};

}  // namespace

const T_REMOTE_SERVICE remote_initAppService = {initAppStart, &initAppData, initAppChildren};
