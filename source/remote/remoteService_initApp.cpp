// The initialisation phase.
//
// Steps: recipe information (every walk until finished) -> model
// parameters (a second later when drinks must be paid for) -> machine
// identification -> counter synchronisation -> finished.
#include "remote/remoteService_initApp.h"

#include <cstdio>

#include "config/release.h"
#include "remote/remoteCmd_boot.h"
#include "remote/remoteMessageHandler.h"
#include "remote/remoteService_counters.h"
#include "remote/remoteService_modelParameters.h"
#include "remote/remoteService_recipeInfo.h"
#include "src/diagLog.h"

namespace {

constexpr uint16_t PAYMENT_WAIT_TICKS = 10;
constexpr int16_t CODE_MESSAGE_TIMEOUT = 917;

T_CMD_DATA_GET_EMB_MACHINE_ID machineIdData;
char versionText[REMOTE_VERSION_TEXT_SIZE];

const T_REMOTE_SERVICE* const initApp = &remote_initAppService;

// A command of the phase left the queue unanswered (the handler has logged
// it): waiting longer would only end in the message time-out.
void initMessageDropped() { remote_retryInitialization(CODE_MESSAGE_TIMEOUT); }

// --- step 5
void finishInitApp(const T_REMOTE_SERVICE* service) { remoteServicesFinish(service); }

// The phase finishes on the next walk: finishing it now, from inside a walk
// of its children, would start the ready phase in this walk, and the ready
// phase's children (the counter and parameter services among them) would
// be walked a second time.
void countersDone() { remoteServicesSetHandler(initApp, finishInitApp); }

// --- step 4
void machineIdDone() {
    // Three texts of 32 characters make it longer than the buffer: cut.
    int n = std::snprintf(versionText, sizeof versionText, "Bootloader: %s.%s.%s App: %d.%d.%d",
                          machineIdData.versionBootloader, machineIdData.revisionBootloader,
                          machineIdData.svnRevisionBootloader, machineIdData.versionApplication,
                          machineIdData.revisionApplication, machineIdData.svnRevisionApplication);
    if (n < 0) versionText[0] = '\0';
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "%s", versionText);
    remote_synchronizeCounters(countersDone);
}

void getMachineId(const T_REMOTE_SERVICE* service) {
    if (!remote_sendCommand(&cmdGetEmbMachineId, &machineIdData, machineIdDone, initMessageDropped)) return;
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Retrieving software versions");
    remoteServicesPause(service);
}

// --- step 3
void modelParametersDone() { remoteServicesSetHandler(initApp, getMachineId); }

void startModelParameters(const T_REMOTE_SERVICE* service) {
    remoteServicesPause(service);
    remoteServicesStart(&remote_modelParametersService, modelParametersDone);
}

// --- step 2
void recipeInfo(const T_REMOTE_SERVICE* service) {
    if (!remote_recipeInfoStep()) return;
    if (release_mustPay()) {
        remoteServicesSetHandlerDelay(service, startModelParameters, PAYMENT_WAIT_TICKS);
    } else {
        startModelParameters(service);
    }
}

// --- step 1
void initAppStart(const T_REMOTE_SERVICE* service) {
    remote_startRecipeInfo();
    versionText[0] = '\0';
    remoteServicesSetHandler(service, recipeInfo);
}

T_REMOTE_SERVICE_DATA initAppData;
const T_REMOTE_SERVICE* const initAppChildren[] = {&remote_modelParametersService, &remote_countersService, nullptr};

}  // namespace

const T_REMOTE_SERVICE remote_initAppService = {initAppStart, &initAppData, initAppChildren};

const char* remote_getBootloaderVersion() {
    std::snprintf(versionText, sizeof versionText, "v%s.%s.%s", machineIdData.versionBootloader,
                  machineIdData.revisionBootloader, machineIdData.svnRevisionBootloader);
    return versionText;
}

const char* remote_getApplicationVersion() {
    std::snprintf(versionText, sizeof versionText, "v%d.%d.%d", machineIdData.versionApplication,
                  machineIdData.revisionApplication, machineIdData.svnRevisionApplication);
    return versionText;
}
