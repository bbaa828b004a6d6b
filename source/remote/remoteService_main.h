#pragma once
// The top of the service tree: its children are the boot, initialisation
// and ready phases, which run in a ring (boot, then initialisation, then
// ready, then boot again).
#include "remote/remoteServiceHandler.h"

extern const T_REMOTE_SERVICE remote_mainService;

// The phase ring: each starts its phase with the next one as the finish
// function (ready's is startBoot).
void startBoot();
void startInitApp();
void startReady();
