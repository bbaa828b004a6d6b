// The machine controller message handler.
#include "remote/remoteMessageHandler.h"

#include <cassert>

#include "bsp/rcc.h"
#include "bsp/sysTick.h"
#include "drv/spiCommunicator.h"
#include "remote/remoteCmd_table.h"
#include "remote/remoteServiceHandler.h"
#include "remote/remoteService_boot.h"
#include "remote/remoteService_main.h"
#include "screens/internalErrorScreen.h"
#include "src/diagLog.h"
#include "src/exitHelper.h"
#include "src/sysinfo.h"

namespace {

// The always-OK value: a function that is never called.
void alwaysOk() {}

// From this start attempt on communication is halted.
constexpr int32_t LAST_START_ATTEMPT = 4;
// Never retried by a restart: the controller has no application.
constexpr int16_t CODE_NO_APPLICATION = 922;
constexpr int16_t CODE_COMMUNICATION_TIMEOUT = 907;
constexpr int16_t CODE_MESSAGE_TIMEOUT = 917;
// Reported in the message time-out warning.
constexpr int MESSAGE_TIMEOUT_LOGGED = 10;

T_MESSAGE_QUEUE_ENTRY queue[MESSAGE_QUEUE_SIZE];
// A command too long to encode: accepted, dropped on the next pass.
bool overflowed[MESSAGE_QUEUE_SIZE];
// Owners to tell on the next pass, with the code of the dropped command.
T_MESSAGE_FAILURE pendingFailure[MESSAGE_QUEUE_SIZE];
uint8_t messageInIndex = 0;
uint8_t messageOutIndex = 0;
bool monitoring = false;
uint32_t monitoringStamp = 0;
bool communicationIdle = false;
bool enterScreenAllowed = false;
T_COMMAND_RESULT cmdResult = CMD_RECEIVED_OK;
bool inTask = false;

uint8_t next(uint8_t index) { return static_cast<uint8_t>((index + 1) % MESSAGE_QUEUE_SIZE); }

// The command byte is written even when the rest of the message overflowed.
uint8_t commandOf(const T_MESSAGE_QUEUE_ENTRY& e) { return e.message.message[0]; }

// The entry leaves the queue without its completion: its owner is told on
// the next pass.
void dropEntry(uint8_t index, const char* why) {
    T_MESSAGE_QUEUE_ENTRY& e = queue[index];
    uint8_t code = commandOf(e);
    diag_logmsg(LOG_REMOTE | LOG_ERROR, "Command %d (%s) %s", code, remoteCmd_getName(code), why);
    if (e.response != messageReponseAlwaysOk && e.failure != nullptr) pendingFailure[index] = e.failure;
    e.state = MSG_IDLE;
    overflowed[index] = false;
}

void resetCommunication() {
    spi_resetCommunication();
    monitoring = false;
    for (uint8_t i = 0; i < MESSAGE_QUEUE_SIZE; i++) {
        if (queue[i].state != MSG_IDLE) dropEntry(i, "cleared by a communication reset");
        queue[i].state = MSG_IDLE;
    }
}

// Tells the owners of dropped commands; drops the overflowed ones.
void tellDroppedOwners() {
    for (uint8_t i = 0; i < MESSAGE_QUEUE_SIZE; i++) {
        if (overflowed[i] && queue[i].state == MSG_WAITING_TRANSMISSION) dropEntry(i, "not sent: message too long");
    }
    for (T_MESSAGE_FAILURE& f : pendingFailure) {
        T_MESSAGE_FAILURE call = f;
        f = nullptr;
        if (call != nullptr) call();
    }
}

void receiveResult(const uint8_t* bytes, uint16_t length) {
    T_MESSAGE_QUEUE_ENTRY& e = queue[messageOutIndex];
    if (e.state != MSG_WAITING_RESPONSE) {
        // A late reply (after a reset): it belongs to no queued command.
        diag_logmsg(LOG_REMOTE | LOG_DEBUG, "Reply without a waiting command ignored");
        return;
    }
    if (e.response == messageReponseAlwaysOk) {
        e.state = MSG_IDLE;
        monitoring = false;
    } else if (bytes == nullptr) {
        e.state = MSG_WAITING_TRANSMISSION;
        diag_logmsg(LOG_REMOTE | LOG_DEBUG, "Command no response");
    } else {
        uint16_t count = remoteNEE_getNrValues(bytes, length);
        cmdResult = e.callback->receive(count, e.data);
        if (cmdResult == CMD_RECEIVED_OK) {
            if (e.response != nullptr) e.response();
            e.state = MSG_IDLE;
            monitoring = false;
        } else {
            e.state = MSG_WAITING_TRANSMISSION;
            e.nrRetries++;
            if (e.nrRetries == 1) {
                diag_logmsg(LOG_REMOTE | LOG_WARNING, "Command bad response");
                remoteNEE_showLastCommunication(LOG_ERROR);
            }
            if (e.nrRetries > MESSAGE_MAX_RETRIES) {
                diag_logmsg(LOG_REMOTE | LOG_WARNING, "Maximum nr. of retries %d -> message removed from queue",
                            MESSAGE_MAX_RETRIES);
                dropEntry(messageOutIndex, "removed after bad replies");
            }
        }
    }
    messageOutIndex = next(messageOutIndex);
}

void communicationTimeout() {
    if (communicationIdle) {
        resetCommunication();
        return;
    }
    diag_logmsg(LOG_REMOTE | LOG_WARNING, "Communication timeout");
    remote_retryInitialization(CODE_COMMUNICATION_TIMEOUT);
}

void logHalted() {
    diag_logmsg(LOG_REMOTE | LOG_FATAL, "Retried %d times -> halting communication",
                static_cast<int>(sys_getStartAttempt()));
}

}  // namespace

const T_MESSAGE_RESPONSE messageReponseAlwaysOk = alwaysOk;

void remote_init() {
    spi_initCommunications(receiveResult, communicationTimeout);
    remote_setCommunicationTimeOut(COMMUNICATION_TIMEOUT_SECONDS);
    resetCommunication();
    remoteServicesInit(&remote_mainService, nullptr);
    bool powerOn = rcc_resetDueToPowerOn();
    if (powerOn) sys_initInternalError();
    remote_noResetAfterPowerUp(powerOn);
    // From the fifth attempt on nothing is sent, so no give-up could ever
    // report the failure: report it now.
    if (sys_getStartAttempt() > LAST_START_ATTEMPT) {
        sys_setInternalError(CODE_MESSAGE_TIMEOUT);
        logHalted();
    }
}

void remote_task() {
    if (sys_getStartAttempt() > LAST_START_ATTEMPT) return;
    // Screens call remote_task too, but never from its own callbacks.
    assert(!inTask);
    if (inTask) return;
    inTask = true;

    tellDroppedOwners();
    remoteServicesTask();
    bool busy = spi_commTask();
    if (!busy) {
        for (uint8_t k = 0; k < MESSAGE_QUEUE_SIZE; k++) {
            uint8_t i = static_cast<uint8_t>((messageOutIndex + k) % MESSAGE_QUEUE_SIZE);
            if (queue[i].state != MSG_WAITING_TRANSMISSION || overflowed[i]) continue;
            // Watched from the first offer, accepted or not: a coprocessor
            // that refuses everything must end in the time-out too.
            if (!monitoring) {
                monitoring = true;
                monitoringStamp = secondsTicker.load();
            }
            remoteNEE_rememberSent(queue[i].message.message, queue[i].message.length);
            if (spi_sendRequest(&queue[i].message)) {
                messageOutIndex = i;
                queue[i].state = MSG_WAITING_RESPONSE;
            }
            break;
        }
    }
    if (monitoring && secondsTicker.load() - monitoringStamp >= MESSAGE_MONITOR_SECONDS) {
        diag_logmsg(LOG_REMOTE | LOG_WARNING, "Message timeout %ds", MESSAGE_TIMEOUT_LOGGED);
        monitoring = false;
        remote_retryInitialization(CODE_MESSAGE_TIMEOUT);
    }
    inTask = false;
}

bool remote_sendCommand(const T_CMD_CALLBACK* callback, void* data, T_MESSAGE_RESPONSE response,
                        T_MESSAGE_FAILURE failure) {
    if (callback == nullptr) return false;
    uint8_t index = messageInIndex;
    T_MESSAGE_QUEUE_ENTRY& e = queue[index];
    if (e.state != MSG_IDLE) return false;
    e.state = MSG_WAITING_TRANSMISSION;
    messageInIndex = next(messageInIndex);
    remoteNEE_setMessage(e.message.message);
    callback->send(data);
    e.message.length = remoteNEE_getMessageLength();
    overflowed[index] = e.message.length == 0;
    e.callback = callback;
    e.response = response;
    e.data = data;
    e.failure = response == messageReponseAlwaysOk ? nullptr : failure;
    e.nrRetries = 0;
    return true;
}

void remote_setCommunicationTimeOut(uint32_t seconds) { spi_setMasterPollingTimeOut(seconds); }

void remote_setCommunicationIdle(bool flag) { communicationIdle = flag; }

void remote_retryInitialization(int16_t code) {
    if (sys_getStartAttempt() <= LAST_START_ATTEMPT && code != CODE_NO_APPLICATION) sys_exit(1);
    sys_setInternalError(code);
    if (enterScreenAllowed) enter_internal_error_screen(code);
    logHalted();
}

void remote_enterScreenAllowed() { enterScreenAllowed = true; }

const T_MESSAGE_QUEUE_ENTRY* remote_getQueueEntry(uint8_t index) {
    return index < MESSAGE_QUEUE_SIZE ? &queue[index] : nullptr;
}

uint8_t remote_getMessageInIndex() { return messageInIndex; }
uint8_t remote_getMessageOutIndex() { return messageOutIndex; }
T_COMMAND_RESULT remote_getLastCommandResult() { return cmdResult; }
bool remote_isMonitoring() { return monitoring; }
