/*
 * Parks the core for good, leaving recovery to the watchdog.
 */
#include "Core/Src/errorHandler.h"

#include "Core/Hal/hal.h"

void Error_Handler() { hal_haltForever(); }
