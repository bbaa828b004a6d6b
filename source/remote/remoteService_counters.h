#pragma once
// Counter synchronisation with the controller.
#include "remote/remoteServiceHandler.h"

// Request 158 of the status reply: reads the recipe number from the reply
// being parsed and fetches all counters.
void remote_getRecipeCounters();
// Full synchronisation (initialisation phase); onDone when it has finished.
void remote_synchronizeCounters(T_SERVICE_ON_FINISH onDone);
// (Re)starts the 10-minute periodic fetch.
void remote_resetCounterUpdateCycle();

// Child of the initialisation and of the ready service; no start of its own.
extern const T_REMOTE_SERVICE remote_countersService;
