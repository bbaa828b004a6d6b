#pragma once
// The rinse programme run by the machine controller.
#include <cstdint>

enum T_RINSE_STATE : uint8_t {
    RINSE_UNDEFINED = 0,
    RINSE_IDLE = 1,
    RINSE_INIT = 2,
    RINSE_START = 3,
    RINSE_DOOR_OPEN = 4,
    RINSE_HEATING = 5,
    RINSE_READY = 6,
    RINSE_BUSY = 7,
    RINSE_PAUSED = 8,
    RINSE_FINISHED = 9,
};

// parameter: 1 when cleaning came first (its low byte is sent).
void remoteFunction_rinseStart(uint32_t parameter);
void remoteFunction_rinseStop();
void remoteFunction_rinseBegin();
void remoteFunction_rinsePause();
void remoteFunction_rinseResume();
void remoteFunction_rinseSkipHeating();
T_RINSE_STATE remoteFunction_rinseGetState();
// The reported parameter: percentage while busy, 2 for a user pause.
uint32_t remoteFunction_rinseGetProgress();

// ---- Test access (the steps are not exchanged with the controller yet) ------

enum T_RINSE_REQUEST : uint8_t {
    RINSE_REQUEST_NONE = 0,
    RINSE_REQUEST_START,
    RINSE_REQUEST_STOP,
    RINSE_REQUEST_BEGIN,
    RINSE_REQUEST_PAUSE,
    RINSE_REQUEST_RESUME,
    RINSE_REQUEST_SKIP_HEATING,
    RINSE_REQUEST_COUNT,
};

// Back to RINSE_UNDEFINED, progress 0, no requests.
void remoteFunction_rinseTestReset();
void remoteFunction_rinseTestSetState(T_RINSE_STATE state);
void remoteFunction_rinseTestSetProgress(uint32_t progress);
uint16_t remoteFunction_rinseTestRequestCount(T_RINSE_REQUEST request);
T_RINSE_REQUEST remoteFunction_rinseTestLastRequest();
uint32_t remoteFunction_rinseTestStartParameter();
