// The internal error screen.
//
// Placeholder: the request is only kept. Missing: the screen record and
// its creation (frame, instruction text, blinking LEDs, QR image) and the
// screen change.
#include "screens/internalErrorScreen.h"

namespace {

int16_t lastRequest = 0;

}  // namespace

void enter_internal_error_screen(int16_t textIndex) { lastRequest = textIndex; }

int16_t internalErrorScreen_lastRequest() { return lastRequest; }
