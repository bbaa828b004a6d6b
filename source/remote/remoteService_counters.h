#pragma once
// Counter synchronisation with the controller.
#include "remote/remoteServiceHandler.h"

// Request 158 of the status reply: reads the recipe number from the reply
// being parsed and fetches all counters.
void remote_getRecipeCounters();


// Child of the initialisation and of the ready service; no start of its own.
extern const T_REMOTE_SERVICE remote_countersService;
