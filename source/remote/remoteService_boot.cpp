// The boot phase.
//
// Steps: (reset) -> wait for the bootloader -> alive answer -> wait for the
// decision -> start the application -> application alive. The transport
// time-out is set at each step: 75 s at the reset and the bootloader wait,
// 5 s after each alive answer, 10 s after the start answer.
#include "remote/remoteService_boot.h"

#include "remote/remoteCmd_boot.h"
#include "remote/remoteMessageHandler.h"
#include "remote/remoteService_flash.h"
#include "remote/remoteService_initApp.h"
#include "remote/remoteService_main.h"
#include "remote/remoteService_ready.h"
#include "src/diagLog.h"

namespace {

constexpr uint32_t TIMEOUT_BOOTLOADER_SECONDS = 75;
constexpr uint32_t TIMEOUT_ALIVE_SECONDS = 5;
constexpr uint32_t TIMEOUT_START_SECONDS = 10;
// Ticks of 100 ms.
constexpr uint16_t BOOTLOADER_WAIT_TICKS = 20;
constexpr uint16_t APPLICATION_WAIT_TICKS = 20;
constexpr uint16_t START_DELAY_TICKS = 1;
// The bootloader's alive value when it is ready.
constexpr uint8_t BOOTLOADER_READY = 5;
constexpr int16_t CODE_MESSAGE_TIMEOUT = 917;
constexpr int16_t CODE_NO_APPLICATION = 922;

bool noResetAfterPowerOn = false;
T_REMOTE_FLASH remoteFlash = REMOTE_FLASH_NONE;
// Entries into the bootloader wait since the application last started.
uint8_t bootReturns = 0;

T_CMD_DATA_GET_EMB_ALIVE aliveData;
T_CMD_DATA_GET_EMB_BL_ALIVE blAliveData;

const T_REMOTE_SERVICE* const boot = &remote_bootService;

void startBootloader(const T_REMOTE_SERVICE* service);

// A command of the boot phase left the queue unanswered: waiting longer
// would only end in the message time-out.
// (The handler has logged the dropped command.)
void bootMessageDropped() { remote_retryInitialization(CODE_MESSAGE_TIMEOUT); }

// --- step 2
void sendReset(const T_REMOTE_SERVICE* service) {
    remote_setCommunicationTimeOut(TIMEOUT_BOOTLOADER_SECONDS);
    if (!remote_sendCommand(&cmdSendReset, nullptr, messageReponseAlwaysOk)) return;
    remoteServicesSetHandler(service, startBootloader);
}

// --- step 7
void appAliveDone() {
    remote_setCommunicationTimeOut(TIMEOUT_ALIVE_SECONDS);
    if (aliveData.bootloaderActive) {
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Still in bootloader mode -> reboot");
        remoteServicesSetHandler(boot, startBootloader);
        return;
    }
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "App started");
    bootReturns = 0;
    remoteServicesFinish(boot);
}

void getAppAlive(const T_REMOTE_SERVICE* service) {
    if (!remote_sendCommand(&cmdGetEmbAlive, &aliveData, appAliveDone, bootMessageDropped)) return;
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Get app alive sign");
    remoteServicesPause(service);
}

// --- step 6
void startApplicationDone() {
    remote_setCommunicationTimeOut(TIMEOUT_START_SECONDS);
    bool found = blAliveData.applicationFound != 0;
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "App found: %s. Bootloader version: %s", found ? "Yes" : "No",
                blAliveData.bootloaderVersion);
    if (!found) {
        diag_logmsg(LOG_REMOTE | LOG_WARNING, "No application found");
        remote_retryInitialization(CODE_NO_APPLICATION);
        return;  // stays paused
    }
    remoteServicesSetHandlerDelay(boot, getAppAlive, APPLICATION_WAIT_TICKS);
}

void startApplication(const T_REMOTE_SERVICE* service) {
    blAliveData.getEmbBlAliveFlashUpdate = true;  // start the application
    if (!remote_sendCommand(&cmdGetEmbBlAlive, &blAliveData, startApplicationDone, bootMessageDropped)) return;
    remoteServicesPause(service);
}

// --- step 5, decision 2: the firmware update service takes over once the
// bootloader has been asked to stay.
void flashAliveDone() { remoteServicesPause(boot); }

void stayInBootloader(const T_REMOTE_SERVICE* service) {
    blAliveData.getEmbBlAliveFlashUpdate = false;  // stay for the update
    if (!remote_sendCommand(&cmdGetEmbBlAlive, &blAliveData, flashAliveDone, bootMessageDropped)) return;
    remoteServicesPause(service);
}

// Looked at on every walk until a decision is there.
void waitDecision(const T_REMOTE_SERVICE* service) {
    if (remoteFlash == REMOTE_FLASH_UPDATE) {
        remote_setCommunicationIdle(false);
        diag_logmsg(LOG_REMOTE | LOG_DEBUG, "Communication resuming");
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Starting flash update");
        blAliveData.bootloaderVersion[0] = '\0';
        remoteServicesSetHandler(service, stayInBootloader);
    } else if (remoteFlash == REMOTE_FLASH_START_APP) {
        remote_setCommunicationIdle(false);
        diag_logmsg(LOG_REMOTE | LOG_DEBUG, "Communication resuming");
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Starting app");
        remoteServicesSetHandlerDelay(service, startApplication, START_DELAY_TICKS);
    }
}

// --- step 4
void getAliveDone() {
    remote_setCommunicationTimeOut(TIMEOUT_ALIVE_SECONDS);
    if (aliveData.bootloaderActive && aliveData.embBootAlive == BOOTLOADER_READY) {
        remote_setCommunicationIdle(true);
        diag_logmsg(LOG_REMOTE | LOG_DEBUG, "Communication idle");
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Waiting decision to start flash update or app");
        remoteServicesSetHandler(boot, waitDecision);
        return;
    }
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "App mode active -> force boot mode by reset");
    remote_reboot();
}

// --- step 3
void getBootloaderAlive(const T_REMOTE_SERVICE* service) {
    if (!remote_sendCommand(&cmdGetEmbAlive, &aliveData, getAliveDone, bootMessageDropped)) return;
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Get bootloader alive sign");
    remoteServicesPause(service);
}

void startBootloader(const T_REMOTE_SERVICE* service) {
    // A bootloader that never answers 5, or an application that never
    // starts, would bring the phase back here for ever with accepted
    // replies only.
    if (bootReturns > BOOT_MAX_RETURNS - 1) {
        diag_logmsg(LOG_REMOTE | LOG_WARNING, "Controller application not started after %d attempts",
                    BOOT_MAX_RETURNS);
        bootReturns = 0;
        remoteServicesPause(service);
        remote_retryInitialization(CODE_MESSAGE_TIMEOUT);
        return;
    }
    bootReturns++;
    remote_setCommunicationTimeOut(TIMEOUT_BOOTLOADER_SECONDS);
    remoteServicesSetHandlerDelay(service, getBootloaderAlive, BOOTLOADER_WAIT_TICKS);
}

// --- step 1
void bootStart(const T_REMOTE_SERVICE* service) {
    remote_setCommunicationIdle(false);
    diag_logmsg(LOG_REMOTE | LOG_DEBUG, "Communication starting");
    if (noResetAfterPowerOn) {
        startBootloader(service);
    } else {
        remoteServicesSetHandler(service, sendReset);
    }
    noResetAfterPowerOn = false;
}

T_REMOTE_SERVICE_DATA bootData;
const T_REMOTE_SERVICE* const bootChildren[] = {&remote_flashService, nullptr};

}  // namespace

const T_REMOTE_SERVICE remote_bootService = {bootStart, &bootData, bootChildren};

void remote_startApplication() { remoteFlash = REMOTE_FLASH_START_APP; }

void remote_startFlashUpdate() { remoteFlash = REMOTE_FLASH_UPDATE; }

void remote_restartAfterFlashUpdate() {
    remoteFlash = REMOTE_FLASH_NONE;
    noResetAfterPowerOn = false;
    bootReturns = 0;
    remote_reboot();
}

void remote_noResetAfterPowerUp(bool flag) { noResetAfterPowerOn = flag; }

void remote_reboot() {
    remote_readyFinish();
    remoteServicesSetHandler(&remote_bootService, nullptr);
    remoteServicesSetHandler(&remote_initAppService, nullptr);
    remoteServicesSetHandler(&remote_readyService, nullptr);
    startBoot();
}

const char* remote_getBootLoaderVersion() {
    remote_task();
    return blAliveData.bootloaderVersion[0] != '\0' ? blAliveData.bootloaderVersion : nullptr;
}

const char* remote_lastBootLoaderVersion() {
    return blAliveData.bootloaderVersion[0] != '\0' ? blAliveData.bootloaderVersion : nullptr;
}

T_REMOTE_FLASH remote_getFlashDecision() { return remoteFlash; }

uint8_t remote_getBootReturns() { return bootReturns; }
