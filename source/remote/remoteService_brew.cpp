// The brew service: the recipe parameters of the active recipe, the
// payment when the drink must be paid, the brew start and the brew status
// polling; its child sends the stop.
#include "remote/remoteService_brew.h"

#include "config/recipes.h"
#include "config/release.h"
#include "remote/remoteMessageHandler.h"
#include "remote/remoteService_counters.h"
#include "remote/remoteService_pay.h"
#include "remote/remoteService_recipeParameters.h"
#include "screens/userscreen.h"
#include "src/diagLog.h"

namespace {

constexpr uint16_t BREW_STATUS_PERIOD_TICKS = 5;  // 500 ms

const T_REMOTE_SERVICE* const brew = &remote_brewService;

T_REMOTE_SERVICE_DATA brewData;
T_REMOTE_SERVICE_DATA brewStopData;
const T_REMOTE_SERVICE* const brewChildren[] = {&brewStopService, nullptr};

bool brewReady = true;
bool sequenceInitiated = false;  // the brew start was queued
bool stopRequest = false;        // stop asked before the brew start was queued
bool statusPolling = false;      // waiting for the finished brew status
bool creditPaused = false;       // the credit polling paused by the brew start
uint8_t parametersState = 0;     // reset by remote_initRecipeParametersState
T_CMD_DATA_GET_EMB_BREW_STATUS brewStatus;
T_CMD_DATA_GET_EMB_BREW_STATUS statusReceived;  // taken over while the brew is followed
T_CMD_SET_EMB_BREW_START brewStart;

bool (*mustPay)() = userscreen_mustPay;

// The credit polling paused by a brew start resumes once that brew is
// finished or abandoned.
void resumeCredit() {
    if (!creditPaused) return;
    creditPaused = false;
    remote_resumePollCredit();
}

// --- brew status
void brewStatusDone() {
    if (!statusPolling) return;
    brewStatus = statusReceived;
    if (brewStatus.brewFinished != 1) return;
    statusPolling = false;
    brewReady = true;
    remoteServicesPause(brew);
    resumeCredit();
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Brew finished");
}

void pollBrewStatus(const T_REMOTE_SERVICE*) {
    remote_sendCommand(&cmdGetEmbBrewStatus, &statusReceived, brewStatusDone);
}

// --- start brew
void brewStartDone() {
    release_cupDispensed();
    statusPolling = true;
    remoteServicesSetHandlerPeriodic(brew, pollBrewStatus, BREW_STATUS_PERIOD_TICKS, 0);
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Starting brew");
}

void startBrew(const T_REMOTE_SERVICE* service) {
    remote_resetCounterUpdateCycle();
    if (stopRequest) {
        brewStatus.brewFinished = 1;
        brewStatus.brewCancelled = 1;
        brewReady = true;
        remoteServicesPause(service);
        return;
    }
    if (!remote_sendCommand(&cmdSetEmbBrewStart, &brewStart, brewStartDone)) return;
    sequenceInitiated = true;
    remoteServicesPause(service);
    creditPaused = true;
    remote_pausePollCredit();
}

void fillBrewStart() {
    brewStart.finetuneValues = recipe_getFinetuneValues();
    brewStart.recipeIndex = recipe_getRecipeIndex();
}

void onFinishPay(bool paid) {
    if (!paid) remote_stopBrew();
    fillBrewStart();
    remoteServicesSetHandler(brew, startBrew);
}

// --- recipe parameters
void recipeParameters(const T_REMOTE_SERVICE* service) {
    if (!remote_recipeParametersHandler()) return;
    // A drink stopped before its payment is not offered for payment: the
    // start-brew step only marks it cancelled.
    if (!stopRequest && mustPay()) {
        remoteServicesPause(service);
        remote_startPay(onFinishPay, recipe_getFinetuneNrCups());
        return;
    }
    fillBrewStart();
    remoteServicesSetHandler(service, startBrew);
}

void clearParameters(const T_REMOTE_SERVICE* service) {
    if (remote_recipeParametersHandler()) remoteServicesPause(service);
}

// --- stop
void sendStop(const T_REMOTE_SERVICE* service) {
    if (remote_sendCommand(&cmdSetEmbBrewStop, nullptr, nullptr)) remoteServicesPause(service);
}

}  // namespace

const T_REMOTE_SERVICE remote_brewService = {nullptr, &brewData, brewChildren};
const T_REMOTE_SERVICE brewStopService = {nullptr, &brewStopData, nullptr};

void remote_startBrewSequence(const recipe_t* recipe) {
    sequenceInitiated = false;
    stopRequest = false;
    statusPolling = false;
    resumeCredit();
    recipe_setActiveRecipe(recipe);
    brewStatus.brewPercentage = 0;
    brewStatus.brewCancelled = 0;
    brewStatus.brewFinished = 0;
    brewReady = false;
    remote_startRecipeParametersTransfer();
    remoteServicesSetHandler(brew, recipeParameters);
    const recipe_t* active = recipe_getActiveRecipe();
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Sending recipe parameters for %s (%dml)", recipe_getName(active),
                recipe_predictVolume(active));
}

void remote_stopBrew() {
    if (sequenceInitiated) {
        remoteServicesSetHandler(&brewStopService, sendStop);
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Stop brew");
    } else {
        stopRequest = true;
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Brew sequence initiation aborted");
    }
}

void remote_clearRecipeParameters() {
    remote_startRecipeParametersClear();
    remoteServicesSetHandler(brew, clearParameters);
    statusPolling = false;
    resumeCredit();
    brewStatus.brewPercentage = 0;
    brewStatus.brewCancelled = 0;
    brewStatus.brewFinished = 0;
    brewReady = true;
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Clear recipe parameters");
}

void remote_initRecipeParametersState() { parametersState = 0; }

bool remote_brewReady() { return brewReady; }
bool remote_brewFinished() { return brewStatus.brewFinished == 1; }
bool remote_brewCancelled() { return brewStatus.brewCancelled == 1; }
uint8_t remote_getBrewProgress() { return brewStatus.brewPercentage; }

bool remote_brewSequenceInitiated() { return sequenceInitiated; }
bool remote_brewStopRequested() { return stopRequest; }
const T_CMD_DATA_GET_EMB_BREW_STATUS* remote_brewStatusRecord() { return &brewStatus; }
const T_CMD_DATA_GET_EMB_RECIPEPARAMETERS_READY* remote_recipeParametersReadyRecord() {
    return remote_recipeParametersReady();
}
const T_CMD_SET_EMB_BREW_START* remote_brewStartRecord() { return &brewStart; }
void remote_setBrewMustPayFunction(bool (*function)()) { mustPay = function != nullptr ? function : userscreen_mustPay; }
