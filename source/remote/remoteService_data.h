#pragma once
// The error-log service.
#include "remote/remoteServiceHandler.h"

extern const T_REMOTE_SERVICE remote_dataService;
