// Placeholder: the screen manager (creating, handling and drawing screens,
// screen changes, the update screen as the first screen) is not written
// yet. No screen ever becomes active, so every frame is black.
#include "screens/screens.h"

#include <atomic>

#include "screens/updateScreen.h"

namespace {
// A new frame is wanted.
std::atomic<bool> invalidated{false};
void* updateCreate(const screen_callback_s*, uint16_t*) { return nullptr; }
}  // namespace

const screen_callback_s screen_update_callback = {
    "update screen", updateCreate, nullptr, nullptr, nullptr, nullptr,
};

void screens_init(const screen_callback_s*) {}
bool screens_task() {
    // Until the update screen runs: its protocol part on the first pass.
    updateScreen_startControllerOnce();
    return false;
}
const screen_callback_s* screens_activeScreen() { return nullptr; }
bool screen_ondraw() { return false; }
void screen_notifyRedrawn() {}
void screen_invalidate() { invalidated.store(true); }
bool screen_takeInvalidated() { return invalidated.exchange(false); }
