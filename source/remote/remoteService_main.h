#pragma once
// The top of the service tree: its children are the boot, initialisation
// and ready phases.
#include "remote/remoteServiceHandler.h"

extern const T_REMOTE_SERVICE remote_mainService;
