// Entry points of the host build's shared object: the world calls them
// from the firmware's own execution context.
#include "Core/Src/mainLoop.h"

extern "C" {
__attribute__((visibility("default"))) void copro_simInit();
__attribute__((visibility("default"))) void copro_simPass();
}

void copro_simInit() { main_init(); }

void copro_simPass() { main_loopPass(); }
