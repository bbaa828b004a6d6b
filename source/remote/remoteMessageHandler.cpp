// Placeholder: the controller message handler (queue, sending, replies,
// start-up of the controller) is not written yet.
#include "remote/remoteMessageHandler.h"

void remote_init() {}
void remote_task() {}
