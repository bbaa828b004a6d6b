#pragma once
// The language popup ("language popup"), opened by the flag button of the
// recipe screen.
#include "screens/screens.h"

extern const screen_callback_s popup_language;
