// The brew service.
//
// Placeholder: the service nodes are here (neither has a start of its
// own). Missing: the brew sequence, the recipe parameter steps, the brew
// status polling and the stop.
#include "remote/remoteService_brew.h"

namespace {

T_REMOTE_SERVICE_DATA brewData;
T_REMOTE_SERVICE_DATA brewStopData;
const T_REMOTE_SERVICE* const brewChildren[] = {&brewStopService, nullptr};

}  // namespace

const T_REMOTE_SERVICE remote_brewService = {nullptr, &brewData, brewChildren};
const T_REMOTE_SERVICE brewStopService = {nullptr, &brewStopData, nullptr};
