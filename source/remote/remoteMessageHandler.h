#pragma once
// The machine controller message handler: the only path from the services
// to the controller. It queues commands, sends them one at a time over the
// message channel, lets each command parse its reply, retries bad or
// missing answers and watches two time-outs; when communication fails for
// good it ends the program (or, after the fifth start attempt, halts
// communication and shows the internal error).
#include <cstdint>

#include "common/types.h"
#include "remote/remoteNEE.h"

enum T_MSG_STATE : uint8_t {
    MSG_IDLE = 0,
    MSG_WAITING_TRANSMISSION = 1,
    MSG_WAITING_RESPONSE = 2,
    MSG_RECEIVED = 3,     // not used
    MSG_NO_RECEPTION = 4,  // not used
};

// Called once after a reply was accepted.
typedef void (*T_MESSAGE_RESPONSE)();
// Called on the next pass of remote_task when a command left the queue
// without its completion (dropped after bad replies, too long to encode,
// or cleared by a communication reset).
typedef void (*T_MESSAGE_FAILURE)();

// A completion that marks a message whose reply is not examined.
extern const T_MESSAGE_RESPONSE messageReponseAlwaysOk;

constexpr int MESSAGE_QUEUE_SIZE = 5;
constexpr uint8_t MESSAGE_MAX_RETRIES = 5;
constexpr uint32_t MESSAGE_MONITOR_SECONDS = 11;
constexpr uint32_t COMMUNICATION_TIMEOUT_SECONDS = 75;

struct T_MESSAGE_QUEUE_ENTRY {
    T_MSG_STATE state;
    const T_CMD_CALLBACK* callback;
    T_MESSAGE_RESPONSE response;
    void* data;
    T_MESSAGE_ENTRY message;
    uint8_t nrRetries;
    T_MESSAGE_FAILURE failure;
};

// Initialisation step 10.
void remote_init();
// Task loop step 5 (also called by screens, never from its own callbacks).
void remote_task();
// Queues one command; false when the entry at the queue's input is not
// free. failure (optional) is told when the command leaves the queue
// without its completion.
bool remote_sendCommand(const T_CMD_CALLBACK* callback, void* data, T_MESSAGE_RESPONSE response,
                        T_MESSAGE_FAILURE failure = nullptr);
void remote_setCommunicationTimeOut(uint32_t seconds);
void remote_setCommunicationIdle(bool flag);
// Gives up on the controller with an internal error code.
void remote_retryInitialization(int16_t code);
// Allows the internal error screen from now on.
void remote_enterScreenAllowed();

// For tests and diagnostics.
const T_MESSAGE_QUEUE_ENTRY* remote_getQueueEntry(uint8_t index);
uint8_t remote_getMessageInIndex();
uint8_t remote_getMessageOutIndex();
T_COMMAND_RESULT remote_getLastCommandResult();
bool remote_isMonitoring();
