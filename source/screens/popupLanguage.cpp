// The language popup.
//
// Stub: it remembers the screen below and returns to it at once, so no
// language is chosen. Missing: the flag buttons of the optional languages,
// the temporary-language time and the language change.
#include "screens/popupLanguage.h"

#include "screens/popupBase.h"
#include "src/diagLog.h"

namespace {

const T_VIEW* const* languageCreate(const screen_callback_s* previous, uint16_t*) {
    popup_setPreviousScreen(previous);
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "language popup: no choice yet, back");
    popup_toPreviousScreen();
    return nullptr;
}

}  // namespace

const screen_callback_s popup_language = {"language popup", languageCreate, nullptr, nullptr, nullptr, nullptr};
