#pragma once
// The blocked screen ("blocked screen"): "OUT OF USE" while the controller
// blocks the machine; touches do nothing.
#include "screens/screens.h"

extern const screen_callback_s screen_blocked_callback;
