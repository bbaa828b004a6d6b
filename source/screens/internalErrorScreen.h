#pragma once
// The internal error screen ("internal error screen"): shown when the
// program cannot bring the controller up; it has no handler and stays
// until the application is restarted.
#include <cstdint>

// Switches to the internal error screen with the text of textIndex (its
// link text, shown as a QR code, is textIndex + 3).
void enter_internal_error_screen(int16_t textIndex);
// The text index of the last request, 0 when none came.
int16_t internalErrorScreen_lastRequest();
