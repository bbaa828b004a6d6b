/*
 * Keeps host requests away from the controller until it has answered a start-up handshake. While
 * startUp is set, commRemote_task offers the boot-alive request and commRemote_sendRequest refuses
 * everything; messageHandlerBeforeBootAlive clears the flag on a good answer and passes later
 * answers to the handler stored in afterHandshake. A polling time-out can set the flag again, and
 * the same path is then repeated.
 */
#include "Core/Src/commRemote.h"

#include "Core/Src/diagLog.h"
#include "Core/Src/sysInfo.h"
#include "Core/Src/sysTick.h"

namespace {
T_COMM_REMOTE_PROFILE profile = {5, true, true};
bool startUp = true;
T_ANSWER_HANDLER afterHandshake = nullptr;

void messageHandlerBeforeBootAlive(const uint8_t* bytes, uint16_t count) {
    if (count == 3 && bytes[1] == COMM_REMOTE_BOOT_ALIVE && bytes[2] == 53) {
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Bootloader alive");
        sysInfo_setLog(SYSINFO_BOOTLOADER_ANSWERED);
    } else if (profile.acceptApplication && count == 2 && bytes[1] == 1) {
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Application active");
        sysInfo_setLog(SYSINFO_APPLICATION_ANSWERED);
    } else {
        diag_logmsg(LOG_REMOTE | LOG_WARNING, "Bad response");
        return;
    }
    startUp = false;
    commRemoteDrv_setAnswerHandler(afterHandshake);
}

void communicationTimeout() {
    if (!profile.restartOnTimeout) {
        return;
    }
    // An outstanding host request ends here, answered with "no answer";
    // its frame must not go out once the controller polls again.
    commRemoteDrv_abortRequest(!startUp);
    // Set after the abort, which is passed the old flag to tell whether the handshake was
    // complete.
    startUp = true;
    commRemoteDrv_presetMasterPollingTimeOut(profile.pollingTimeoutSeconds);
    commRemoteDrv_setAnswerHandler(messageHandlerBeforeBootAlive);
}
}  // namespace

void commRemote_initWith(const T_COMM_REMOTE_PROFILE& p) {
    profile = p;
    startUp = true;
    commRemoteDrv_init();
    commRemoteDrv_presetMasterPollingTimeOut(profile.pollingTimeoutSeconds);
    commRemoteDrv_setCallbacks(messageHandlerBeforeBootAlive, communicationTimeout);
}

void commRemote_init() { commRemote_initWith(T_COMM_REMOTE_PROFILE{5, true, true}); }

void commRemote_task() {
    // The driver call stands first so that it runs on every pass; the handshake request follows
    // only when it returns true, once secondsTicker has reached 3.
    if (commRemoteDrv_commTask() && startUp && secondsTicker.load() > 2) {
        T_MESSAGE_ENTRY bootAlive;
        bootAlive.length = 1;
        bootAlive.message[0] = COMM_REMOTE_BOOT_ALIVE;
        commRemoteDrv_sendRequest(bootAlive);
    }
}

bool commRemote_sendRequest(const T_MESSAGE_ENTRY& entry) {
    if (startUp) {
        return false;
    }
    return commRemoteDrv_sendRequest(entry);
}

void commRemote_setCallback(T_ANSWER_HANDLER handler) {
    afterHandshake = handler;
    // During start-up the handler is only stored, or it would replace the one waiting for the
    // handshake.
    if (!startUp) {
        commRemoteDrv_setAnswerHandler(handler);
    }
}

void commRemote_setCommunicationTimeOut(uint32_t seconds) { commRemoteDrv_setMasterPollingTimeOut(seconds); }

bool commRemote_startUp() { return startUp; }
