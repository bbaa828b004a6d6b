#pragma once
// Frames of the controller link: sequence, check byte, retries, the answer
// time-out and the detection of a controller that stops polling.
//
// Frame (both directions): 0x80 | sequence, length n, n payload bytes, XOR
// of the payload. Request and answer share one transfer of at most 250
// bytes: the answer starts right behind the n + 3 request bytes.
#include <cstdint>

#include "Core/Src/messageEntry.h"

constexpr uint16_t COMM_REMOTE_MAX_PAYLOAD = 246;
constexpr uint8_t COMM_REMOTE_ATTEMPTS = 4;
constexpr uint16_t COMM_REMOTE_ANSWER_TIMEOUT_MS = 500;

// Answer handler: (length byte + payload, n + 1) or (single 0, 1).
typedef void (*T_ANSWER_HANDLER)(const uint8_t* bytes, uint16_t count);
typedef void (*T_TIMEOUT_CALLBACK)();

void commRemoteDrv_init();
bool commRemoteDrv_sendRequest(const T_MESSAGE_ENTRY& entry);
// One pass; true when a transfer was seen and no request is outstanding.
bool commRemoteDrv_commTask();
void commRemoteDrv_setCallbacks(T_ANSWER_HANDLER answerHandler, T_TIMEOUT_CALLBACK timeoutCallback);
void commRemoteDrv_setAnswerHandler(T_ANSWER_HANDLER answerHandler);
void commRemoteDrv_setMasterPollingTimeOut(uint32_t seconds);
// The same without the log line (set-up).
void commRemoteDrv_presetMasterPollingTimeOut(uint32_t seconds);
// Events the link reports (bits of sysInfo_setLog); 0 disables them.
void commRemoteDrv_setEventSink(void (*sink)(uint32_t bits));
// Ends an outstanding request at once: a prepared frame is withdrawn and,
// with notify, the answer handler gets the single 0 byte.
void commRemoteDrv_abortRequest(bool notify);
bool commRemoteDrv_requestOutstanding();
uint8_t commRemoteDrv_expectedSequence();
