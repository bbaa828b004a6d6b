#pragma once
// Controller link: the start-up handshake and the gate for host messages.
#include <cstdint>

#include "Core/Drv/commRemoteDrv.h"
#include "Core/Src/messageEntry.h"

// What the link does with a boot-alive answer and on a polling time-out.
struct T_COMM_REMOTE_PROFILE {
    uint32_t pollingTimeoutSeconds;  // 5 in copro-run, 75 in copro-start
    bool acceptApplication;          // the application's answer ends the start-up
    bool restartOnTimeout;           // a polling time-out throws the link back into start-up
};

constexpr uint8_t COMM_REMOTE_BOOT_ALIVE = 19;

void commRemote_init();
void commRemote_initWith(const T_COMM_REMOTE_PROFILE& profile);
void commRemote_task();
bool commRemote_sendRequest(const T_MESSAGE_ENTRY& entry);
void commRemote_setCallback(T_ANSWER_HANDLER handler);
void commRemote_setCommunicationTimeOut(uint32_t seconds);
bool commRemote_startUp();
