#pragma once
// The ready phase of the controller protocol: status polling, the machine
// state for the screens, menu state, mode requests and input polling.
#include <cstdint>

#include "remote/remoteCmd_ready.h"
#include "remote/remoteCmd_status.h"
#include "remote/remoteServiceHandler.h"
#include "remote/remoteTypes.h"

extern const T_REMOTE_SERVICE remote_readyService;
extern const T_REMOTE_SERVICE getStartupStatusService;
extern const T_REMOTE_SERVICE inMenuService;
extern const T_REMOTE_SERVICE extraService;

// Seconds after the ready phase's start by which the controller must have
// reported its application synchronised.
constexpr uint32_t READY_SYNC_SECONDS = 11;
// The input polled by remote_startPollingInputs.
constexpr uint8_t READY_INPUTS = 100;

// Receives a remote-vend recipe number; true when it started the vend.
typedef bool (*T_REMOTE_VEND_HANDLER)(uint8_t recipe);

struct T_INPUT_STATES {
    int8_t boilerTemperature;  // °C
    bool levelLow;
    bool levelHigh;
    bool dripTrayFull;
    bool doorOpen;
};

// Request 151 of the status reply: show (remove false) or remove an
// information message.
void remote_showInfoMessage(int32_t message, bool remove);
// Ends the ready phase's own activities (menu state, mode requests, input
// polling) before a reboot.
void remote_readyFinish();

// --- machine state (all read the last status reply)
bool remote_getMachineSync();
bool remote_isStandbyActive();
bool remote_isEcoActive();
bool remote_isBlockingActive();
// The mode as the controller reported it (0 before the first reply).
int32_t remote_getMachineMode();

// --- requests
void remote_enterStandbyMode();
void remote_leaveStandbyMode();
void remote_leaveEcoMode();
void remote_enterMenu();
void remote_exitMenu();
bool remote_inMenu();
void remote_sendBeep();
void remote_startPollingInputs();
void remote_stopPollingInputs();
const T_INPUT_STATES* remote_inputStates();
// Sent with the next status request.
void remote_setUserInteraction();
// null removes the handler.
void remote_setRemoteVendRequestHandler(T_REMOTE_VEND_HANDLER handler);

// --- failures
// Marks the current failure as seen.
void remote_setFailure();
bool remote_isFailureNew();
bool remote_isFailureDoorOpen();
bool remote_isFailureInfo();
bool remote_isFailureBoilerHeating();
bool remote_isFailureDripTrayFull();
bool remote_hasFailureWarningLevel();
bool remote_hasFailureErrorLevel();
// The translation of the current failure's text item (T_ERROR_TLF_ITEM);
// "" for a failure without texts or an item outside 0..4.
const char* remote_getFailureText(uint8_t item);
// The current failure as the controller reported it (FAIL_NONE before the
// first reply).
int32_t remote_getFailure();

// --- flags
bool remote_warningDoorOpenActive();
bool remote_warningCleanActive();
bool remote_warningRinseActive();
bool remote_attentionServiceActive();
bool remote_attentionCleanActive();
bool remote_attentionRinseActive();
bool remote_warningNoPaymentSystem();
bool remote_satelliteFailure();

// For tests and the fuzzer: the status record and its completion.
T_CMD_DATA_GET_EMB_STATUS* remote_statusRecord();
void remote_statusCompletion();
