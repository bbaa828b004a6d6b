// The ready phase of the controller protocol.
//
// Placeholder: only the handling of the information-message request is
// here; the ready service itself (status and start-up status polling, the
// completion of the status request, the machine-state getters, menu state
// and input polling) is not written yet.
#include "remote/remoteService_ready.h"

#include "src/diagLog.h"

namespace {

const char* const infoMessageNames[] = {
    "MIN", "MOMENT PLEASE", "CLOSE DOOR", "CLOSE DOOR LOCK", "NOT POSSIBLE", "PLACE CUP", "PLACE JUG", "RESET", "MAX",
};
constexpr int32_t INFO_MESSAGE_COUNT = sizeof infoMessageNames / sizeof infoMessageNames[0];

}  // namespace

void remote_showInfoMessage(int32_t message, bool remove) {
    const char* action = remove ? "remove" : "show";
    if (message >= 0 && message < INFO_MESSAGE_COUNT) {
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "External request to show info message: %s -> %s",
                    infoMessageNames[message], action);
    } else {
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "External request to show unknown message: %d -> %s",
                    static_cast<int>(message), action);
    }
}
