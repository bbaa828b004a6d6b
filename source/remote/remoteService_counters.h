#pragma once
// Counter synchronisation with the controller.

// Request 158 of the status reply: reads the recipe number from the reply
// being parsed and fetches all counters.
void remote_getRecipeCounters();
