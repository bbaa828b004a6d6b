#pragma once
// The internal error screen.
#include <cstdint>

// Switches to the internal error screen with the text of textIndex.
void enter_internal_error_screen(int16_t textIndex);
// The text index of the last request, 0 when none came (for tests of the
// callers while the screen is a placeholder).
int16_t internalErrorScreen_lastRequest();
