#pragma once
// The eco screen ("eco screen"): shown while the controller is in eco
// mode; a new touch after the finger was off for more than 300 ms asks the
// controller to leave it.
#include "screens/screens.h"

extern const screen_callback_s screen_eco_callback;

// The finger must be off this long before a touch counts.
constexpr int32_t IDLESCREEN_READY_MS = 300;
