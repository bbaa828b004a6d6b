// The error-log service.
//
// Placeholder: the service node is here (it has no start of its own).
// Missing: retrieving and erasing the error log.
#include "remote/remoteService_data.h"

namespace {

T_REMOTE_SERVICE_DATA dataData;

}  // namespace

const T_REMOTE_SERVICE remote_dataService = {nullptr, &dataData, nullptr};
