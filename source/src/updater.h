#pragma once
// Software update from a removable medium: fonts, resource bundles, model
// and recipe files, translations, media files, the version record and the
// machine controller's firmware.
#include <cstdint>

enum T_UPDATE_RESULT : uint8_t {
    UPDATE_NO_ERROR = 0,
    UPDATE_UNSUITABLE_SW = 1,
    UPDATE_ERASE_FAILED = 2,
    UPDATE_FAILED = 3,
    UPDATE_MAINPRINT_FLASH_FAILED = 4,
    UPDATE_OUT_OF_MEMORY = 5,
};

// Progress: steps done, total steps (0: nothing to update), percentage
// 0..100 within the current step, category text or null.
typedef void (*FP_STEP_NOTIFIER)(uint16_t stepsDone, uint16_t totalSteps, uint8_t percentage,
                                 const char* category);

// Runs the whole update synchronously; returns when it is over.
T_UPDATE_RESULT updater_start(FP_STEP_NOTIFIER notifier, const char* customerSearchPath);
// True once an update has gone through its store phase.
bool updater_isDone();
// The last version line marks an update that was started and not completed.
bool updater_lastUpdateIncomplete();

// ---- Test seam ---------------------------------------------------------------
// A replacement for updater_start (null: the built-in behaviour), and the
// answers of the two queries.
typedef T_UPDATE_RESULT (*FP_UPDATER_START)(FP_STEP_NOTIFIER notifier, const char* customerSearchPath);
void updater_testSetStart(FP_UPDATER_START start);
void updater_testSetDone(bool done);
void updater_testSetLastUpdateIncomplete(bool incomplete);
// How often updater_isDone was asked.
uint32_t updater_testDoneQueries();
