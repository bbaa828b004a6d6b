#pragma once
// The boot phase: bootloader contact and the decision between starting the
// controller application and updating its firmware.
#include "remote/remoteServiceHandler.h"

extern const T_REMOTE_SERVICE remote_bootService;

// Starts the boot phase (the main service's start).
void remote_startBootPhase();
// From remote_init: a power-on start skips the controller reset at the
// first boot phase.
void remote_noResetAfterPowerUp(bool flag);
