#pragma once
// The controller firmware update (child of the boot service).
#include "remote/remoteServiceHandler.h"

extern const T_REMOTE_SERVICE remote_flashService;
