#pragma once
// The standby screen ("standby screen"): a new touch after the finger was
// off for more than 300 ms opens the PIN entry that leaves standby.
#include "screens/screens.h"

extern const screen_callback_s screen_standby_callback;
