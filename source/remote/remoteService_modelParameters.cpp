// The model parameter transfer.
//
// Placeholder: the service node is here. Missing: its start and steps
// (the blocks of command 20, the acceptance check, resending).
#include "remote/remoteService_modelParameters.h"

namespace {

void modelParametersStart(const T_REMOTE_SERVICE*) {}

T_REMOTE_SERVICE_DATA modelParametersData;

}  // namespace

const T_REMOTE_SERVICE remote_modelParametersService = {modelParametersStart, &modelParametersData, nullptr};
