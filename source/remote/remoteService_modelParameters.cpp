// The model parameter transfer.
//
// Placeholder: a started service finishes on its first step, and a resend
// only sets and clears the busy flag around it. Missing: the steps (the
// blocks of command 20, the acceptance check of command 22, preparing the
// table, the update function).
#include "remote/remoteService_modelParameters.h"

namespace {

bool busy = false;

void finishNow(const T_REMOTE_SERVICE* service) { remoteServicesFinish(service); }

void modelParametersStart(const T_REMOTE_SERVICE* service) { remoteServicesSetHandler(service, finishNow); }

void resendDone() { busy = false; }

T_REMOTE_SERVICE_DATA modelParametersData;

}  // namespace

const T_REMOTE_SERVICE remote_modelParametersService = {modelParametersStart, &modelParametersData, nullptr};

void remote_resendModelParameters() {
    busy = true;
    remoteServicesStart(&remote_modelParametersService, resendDone);
}

bool remote_sendModelParametersDone() { return !busy; }

void remote_clearModelParametersBusy() { busy = false; }
