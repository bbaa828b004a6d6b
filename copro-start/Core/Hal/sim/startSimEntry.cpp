// Entry points of copro-start's host build: the world calls them from the
// firmware's own execution context.
#include "Core/Src/startMain.h"

extern "C" {
__attribute__((visibility("default"))) void copro_simInit();
__attribute__((visibility("default"))) void copro_simPass();
}

void copro_simInit() { startMain_init(); }

void copro_simPass() { startMain_loopPass(); }
