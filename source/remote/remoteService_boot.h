#pragma once
// The boot phase: bootloader contact and the decision between starting the
// controller application and updating its firmware.
#include <cstdint>

#include "remote/remoteServiceHandler.h"

extern const T_REMOTE_SERVICE remote_bootService;

// The decision of the boot phase.
enum T_REMOTE_FLASH : uint8_t {
    REMOTE_FLASH_NONE = 0,         // none yet
    REMOTE_FLASH_START_APP = 1,    // start the controller application
    REMOTE_FLASH_UPDATE = 2,       // update the controller firmware
};

// Returns to the bootloader wait in a row without the application
// starting, after which the boot phase gives up.
constexpr uint8_t BOOT_MAX_RETURNS = 10;

// Decision 1: start the controller application (the update screen, once
// the user interface's own start-up checks are done).
void remote_startApplication();
// Decision 2: keep the bootloader for a firmware update.
void remote_startFlashUpdate();
// Clears the decision and restarts the boot phase with a controller reset.
void remote_restartAfterFlashUpdate();
// From remote_init: a power-on start skips the controller reset at the
// first boot phase.
void remote_noResetAfterPowerUp(bool flag);
// Ends the ready phase, deactivates the boot, initialisation and ready
// services (their finish functions are not called) and starts the boot
// phase again (with a reset).
void remote_reboot();
// Runs one pass of remote_task and returns the bootloader version of the
// last bootloader reply, nullptr when it is empty.
const char* remote_getBootLoaderVersion();
// The same without the pass of remote_task: what the last reply brought.
const char* remote_lastBootLoaderVersion();

// For tests and diagnostics.
T_REMOTE_FLASH remote_getFlashDecision();
uint8_t remote_getBootReturns();
