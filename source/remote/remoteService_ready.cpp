// The ready phase of the controller protocol.
//
// The ready service itself polls the status every tick; its children poll
// the start-up status every second until the controller reports its
// application synchronised, send the menu state (inMenuService), and send
// mode requests or poll the inputs (extraService, one at a time: a mode
// request replaces the polling).
#include "remote/remoteService_ready.h"

#include "bsp/sysTick.h"
#include "remote/remoteMessageHandler.h"
#include "remote/remoteService_brew.h"
#include "remote/remoteService_counters.h"
#include "remote/remoteService_data.h"
#include "remote/remoteService_functions.h"
#include "remote/remoteService_json.h"
#include "remote/remoteService_modelParameters.h"
#include "remote/remoteService_pay.h"
#include "remote/remoteService_rtc.h"
#include "remote/remoteTables.h"
#include "screens/paymentInfoScreen.h"
#include "src/diagLog.h"
#include "src/translations.h"

namespace {

constexpr uint16_t STATUS_PERIOD_TICKS = 1;
constexpr uint16_t STARTUP_STATUS_PERIOD_TICKS = 10;
constexpr uint16_t INPUTS_PERIOD_TICKS = 1;
constexpr int16_t CODE_NO_SYNCHRONISATION = 912;
constexpr int16_t CODE_BOOTLOADER_ACTIVE = 932;
constexpr uint32_t DETAIL_MS = 100;  // request 160: detail in tenths of seconds
// Bits of the input word.
constexpr uint32_t INPUT_TEMPERATURE_MASK = 0xFF;
constexpr uint32_t INPUT_LEVEL_LOW = 1u << 8;
constexpr uint32_t INPUT_LEVEL_HIGH = 1u << 9;
constexpr uint32_t INPUT_DRIP_TRAY_FULL = 1u << 10;
constexpr uint32_t INPUT_DOOR_OPEN = 1u << 12;

// Start value of the record that the failure and mode getters read directly, so it must make sense
// before the first reply.
T_CMD_DATA_GET_EMB_STATUS initialStatus() {
    T_CMD_DATA_GET_EMB_STATUS s{};
    // The record's zero, FAIL_MIN, would count as an error.
    s.failureCurrent = FAIL_NONE;
    s.failureValue = FAIL_NONE;
    s.embRequest = ASNC_NO_REQUEST;
    return s;
}

T_CMD_DATA_GET_EMB_STATUS statusData = initialStatus();
T_CMD_DATA_GET_EMB_STARTUP_STATUS startupData;
// One record for both directions: input selects what is read, value brings back the input word.
T_CMD_DATA_GET_EMB_HARDWARE hardwareData = {READY_INPUTS, 0};
T_CMD_DATA_SET_EMB_MODE modeData;
T_CMD_DATA_SET_EMB_INMENU menuData;
T_INPUT_STATES inputStates;

// Nothing logged yet: the first reply logs both.
bool failureLogged = false;
int32_t lastLoggedFailure = 0;
bool modeLogged = false;
int32_t lastLoggedMode = 0;
// The failure value that remote_setFailure noted last; remote_isFailureNew compares against it.
int32_t seenFailure = FAIL_NONE;
// Value of secondsTicker at the start of the phase, from which the synchronisation time-out is
// measured.
uint32_t syncStamp = 0;
bool inMenu = false;
bool modeEnter = false;          // the pending mode request enters (else leaves)
uint8_t menuResends = 0;         // resends of a dropped menu state
uint8_t modeResends = 0;         // resends of a dropped mode request
T_REMOTE_VEND_HANDLER remoteVendHandler = nullptr;

// Warning flags are numbered from FAIL_START_OF_WARNINGS: a code 3 above it is bit 3 of
// failureFlags. Codes below it or 64 and more above it give false, which also keeps the shift
// count in range.
bool flagActive(int32_t failure) {
    int32_t bit = failure - FAIL_START_OF_WARNINGS;
    return bit >= 0 && bit < 64 && ((statusData.failureFlags >> bit) & 1u) != 0;
}

// --- status (every tick)
void sendGetStatusDone() {
    const T_CMD_DATA_GET_EMB_STATUS& s = statusData;
    // Checked first: in boot mode the phases start over, so the request, failure and mode in this
    // reply are not used.
    if (s.bootloaderActive) {
        diag_logmsg(LOG_REMOTE | LOG_WARNING, "Remote in boot mode -> initiate boot sequence");
        remote_retryInitialization(CODE_BOOTLOADER_ACTIVE);
        return;
    }
    if (s.embRequest == ASNC_SHOW_MDB_MESSAGE) {
        // The detail is the display time in tenths of a second: 50 becomes 50 * 100 = 5000 ms.
        enter_paymentInfoScreen(s.paymentMsg, static_cast<uint32_t>(s.embRequestDetail) * DETAIL_MS);
    } else if (s.embRequest == ASNC_SELECT_GUI_RECIPE) {
        bool started = false;
        // A missing handler, a recipe number of 0 and a handler that returns false all end in the
        // same refusal to the controller.
        if (remoteVendHandler != nullptr && s.embRequestDetail != 0) started = remoteVendHandler(s.embRequestDetail);
        if (!started) remote_sendCommand(&cmdSetEmbRemoteVendNack, nullptr, nullptr);
    }
    // The status arrives up to once per tick, so a failure is logged only when it differs from the
    // last one logged.
    if (!failureLogged || s.failureValue != lastLoggedFailure) {
        const T_ERROR_TEXT_INFO* info = remote_getFailureTextInfo(s.failureValue);
        // tlfIndex is the first of a group of translated texts, and the item number is added to
        // it. 0 means there is no translation, and only the fixed text is logged.
        if (info->tlfIndex != 0) {
            diag_logmsg(LOG_REMOTE | LOG_NOTICE, "New error/warning: %s, %s", info->text,
                        tlf_translate(static_cast<int16_t>(info->tlfIndex + T_ERROR_TLF_DESCRIPTION)));
        } else {
            diag_logmsg(LOG_REMOTE | LOG_NOTICE, "New error/warning: %s", info->text);
        }
        failureLogged = true;
        lastLoggedFailure = s.failureValue;
    }
    if (!modeLogged || s.machineModeValue != lastLoggedMode) {
        // A null name marks a mode the table does not know; its number is logged instead.
        const char* name = remote_getMachineModeName(s.machineModeValue);
        if (name != nullptr) {
            diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Machine mode: %s", name);
        } else {
            diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Unknown machine mode: %d", static_cast<int>(s.machineModeValue));
        }
        modeLogged = true;
        lastLoggedMode = s.machineModeValue;
    }
}

// The command works on statusData itself, so the getters follow each reply without a copy step.
void pollStatus(const T_REMOTE_SERVICE*) {
    // A full queue skips this poll.
    remote_sendCommand(&cmdGetEmbStatus, &statusData, sendGetStatusDone);
}

// --- start-up status (every second until synchronised)
void startupStatusDone() {
    // A reply can still arrive after the time-out or remote_readyFinish has removed the handler.
    // Finishing the service then would report a synchronisation for a phase that has already been
    // given up.
    if (!startupData.embStatusMachineSync || getStartupStatusService.data->handler == nullptr) return;
    remoteServicesFinish(&getStartupStatusService);
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Application synched");
}

void pollStartupStatus(const T_REMOTE_SERVICE* service) {
    // The time-out is checked before each poll, so it also takes effect when the controller does
    // not answer or the queue is full.
    if (secondsTicker.load() - syncStamp >= READY_SYNC_SECONDS) {
        diag_logmsg(LOG_REMOTE | LOG_WARNING, "Synchronization time-out");
        // Removed before the retry, so that a later walk does not report the same time-out again.
        remoteServicesSetHandler(service, nullptr);
        remote_retryInitialization(CODE_NO_SYNCHRONISATION);
        return;
    }
    remote_sendCommand(&cmdGetEmbStartupStatus, &startupData, startupStatusDone);
}

// --- menu state
void sendInMenu(const T_REMOTE_SERVICE* service);

// Runs when the queued command was dropped. sendInMenu has paused the service by then, so the
// handler must be set again for the one resend. A second drop is logged and the request given up.
void inMenuDropped() {
    if (menuResends == 0) {
        menuResends++;
        remoteServicesSetHandler(&inMenuService, sendInMenu);
        return;
    }
    diag_logmsg(LOG_REMOTE | LOG_ERROR, "Menu state %d not sent", menuData.inMenu ? 1 : 0);
    remoteServicesSetHandler(&inMenuService, nullptr);
}

void sendInMenu(const T_REMOTE_SERVICE* service) {
    // Copied at the moment of sending, so a resend or a delayed first send carries the latest menu
    // state, not the one at the time of the request.
    menuData.inMenu = inMenu;
    // Not queued: the handler stays and the next walk tries again. This does not count as a
    // resend.
    if (!remote_sendCommand(&cmdSetEmbInMenu, &menuData, nullptr, inMenuDropped)) return;
    remoteServicesPause(service);
}

// Each request gets its own resend. If enter and exit follow each other before a walk, only the
// last state is sent.
void requestMenuState(bool flag) {
    inMenu = flag;
    menuResends = 0;
    remoteServicesSetHandler(&inMenuService, sendInMenu);
}

// --- mode requests
void sendModeRequest(const T_REMOTE_SERVICE* service);

// Same scheme as inMenuDropped: one resend, then an error line. The resend takes extraService
// back, even from input polling started in the meantime.
void modeDropped() {
    if (modeResends == 0) {
        modeResends++;
        remoteServicesSetHandler(&extraService, sendModeRequest);
        return;
    }
    diag_logmsg(LOG_REMOTE | LOG_ERROR, "Machine mode request %s %d not sent", modeEnter ? "enter" : "leave",
                modeData.machineMode);
    remoteServicesSetHandler(&extraService, nullptr);
}

void sendModeRequest(const T_REMOTE_SERVICE* service) {
    // Enter and leave share modeData; modeEnter alone picks the command, and must therefore stay
    // unchanged until a possible resend.
    const T_CMD_CALLBACK* command = modeEnter ? &cmdSetEmbEnterMode : &cmdSetEmbLeaveMode;
    if (!remote_sendCommand(command, &modeData, nullptr, modeDropped)) return;
    remoteServicesPause(service);
}

// Takes extraService over from input polling. The polling does not return by itself after the
// request; remote_startPollingInputs has to be called again.
void requestMode(bool enter, T_MACHINE_MODE mode) {
    modeEnter = enter;
    modeData.machineMode = mode;
    modeResends = 0;
    remoteServicesSetHandler(&extraService, sendModeRequest);
}

// --- input polling
void inputsDone() {
    // Example: 0x11FE has the low byte 0xFE and bits 8 and 12 set, which gives temperature -2,
    // levelLow and doorOpen true, levelHigh and dripTrayFull false.
    uint32_t v = hardwareData.value;
    // The low byte is signed: the cast to int8_t turns 0xFE into -2 instead of 254.
    inputStates.boilerTemperature = static_cast<int8_t>(v & INPUT_TEMPERATURE_MASK);
    inputStates.levelLow = (v & INPUT_LEVEL_LOW) != 0;
    inputStates.levelHigh = (v & INPUT_LEVEL_HIGH) != 0;
    inputStates.dripTrayFull = (v & INPUT_DRIP_TRAY_FULL) != 0;
    inputStates.doorOpen = (v & INPUT_DOOR_OPEN) != 0;
    diag_logmsg(LOG_REMOTE | LOG_DEBUG, "%d %d %d %d %d", inputStates.boilerTemperature, inputStates.levelLow,
                inputStates.levelHigh, inputStates.dripTrayFull, inputStates.doorOpen);
}

void pollInputs(const T_REMOTE_SERVICE*) {
    hardwareData.input = READY_INPUTS;
    remote_sendCommand(&cmdGetEmbHardware, &hardwareData, inputsDone);
}

// --- start
void readyStart(const T_REMOTE_SERVICE* service) {
    remoteServicesSetHandlerPeriodic(service, pollStatus, STATUS_PERIOD_TICKS, 0);
    remoteServicesSetHandlerPeriodic(&getStartupStatusService, pollStartupStatus, STARTUP_STATUS_PERIOD_TICKS, 0);
    remoteServicesStart(&remote_rtcService, nullptr);
    remoteServicesStart(&remote_payService, nullptr);
    remote_resetCounterUpdateCycle();
    remote_clearModelParametersBusy();
    syncStamp = secondsTicker.load();
    // Otherwise remote_getMachineSync would go on reporting the synchronisation of the previous
    // round.
    startupData.embStatusMachineSync = false;
    inMenu = false;
    // The mode of the earlier round is forgotten until the first status reply. The failure fields
    // are not touched and keep their last values.
    statusData.machineModeCurrent = MACHINE_MODE_MIN;
    statusData.machineModeValue = MACHINE_MODE_MIN;
}

T_REMOTE_SERVICE_DATA readyData;
T_REMOTE_SERVICE_DATA startupStatusData;
T_REMOTE_SERVICE_DATA inMenuData;
T_REMOTE_SERVICE_DATA extraData;
// The null ends the list. The model parameter and counter services are also children of the
// initialisation phase, so both phases must not be walked in the same walk.
const T_REMOTE_SERVICE* const readyChildren[] = {
    &getStartupStatusService, &remote_rtcService,      &remote_jsonService,            &remote_brewService,
    &remote_payService,       &remote_functionsService, &remote_modelParametersService, &remote_countersService,
    &remote_dataService,      &inMenuService,           &extraService,                  nullptr,
};

}  // namespace

const T_REMOTE_SERVICE remote_readyService = {readyStart, &readyData, readyChildren};
// This node and the two below have no start function: they do nothing until some function here
// sets their handler.
const T_REMOTE_SERVICE getStartupStatusService = {nullptr, &startupStatusData, nullptr};
const T_REMOTE_SERVICE inMenuService = {nullptr, &inMenuData, nullptr};
const T_REMOTE_SERVICE extraService = {nullptr, &extraData, nullptr};

// Only writes a log line; a message without a known name is logged by number.
void remote_showInfoMessage(int32_t message, bool remove) {
    const char* action = remove ? "remove" : "show";
    const char* name = remote_getInfoMessageName(message);
    if (name != nullptr) {
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "External request to show info message: %s -> %s", name, action);
    } else {
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "External request to show unknown message: %d -> %s",
                    static_cast<int>(message), action);
    }
}

// Removes the handlers of the three services defined here, so no start-up poll, menu state or mode
// request is sent later. The null handler also makes startupStatusDone ignore a reply still on its
// way.
void remote_readyFinish() {
    remoteServicesSetHandler(&getStartupStatusService, nullptr);
    remoteServicesSetHandler(&inMenuService, nullptr);
    remoteServicesSetHandler(&extraService, nullptr);
}

bool remote_getMachineSync() { return startupData.embStatusMachineSync; }
bool remote_isStandbyActive() { return statusData.machineModeValue == MACHINE_MODE_POWER_DOWN; }
bool remote_isEcoActive() { return statusData.machineModeValue == MACHINE_MODE_ECO; }
bool remote_isBlockingActive() { return statusData.machineModeValue == MACHINE_MODE_BLOCK; }
int32_t remote_getMachineMode() { return statusData.machineModeValue; }

void remote_enterStandbyMode() { requestMode(true, MACHINE_MODE_POWER_DOWN); }
void remote_leaveStandbyMode() { requestMode(false, MACHINE_MODE_POWER_DOWN); }
void remote_leaveEcoMode() { requestMode(false, MACHINE_MODE_ECO); }
// remote_inMenu changes with this call at once, before the controller has been told.
void remote_enterMenu() { requestMenuState(true); }
void remote_exitMenu() { requestMenuState(false); }
bool remote_inMenu() { return inMenu; }

// The result is ignored: a beep that finds no room in the queue is not repeated.
void remote_sendBeep() { remote_sendCommand(&cmdSetEmbBeep, nullptr, nullptr); }

void remote_startPollingInputs() {
    // Replaces whatever handler extraService has, including a mode request that is still waiting
    // to be queued.
    remoteServicesSetHandlerPeriodic(&extraService, pollInputs, INPUTS_PERIOD_TICKS, 0);
}

void remote_stopPollingInputs() {
    // A mode request waiting there is left alone.
    if (extraService.data->handler == pollInputs) remoteServicesPause(&extraService);
}

const T_INPUT_STATES* remote_inputStates() { return &inputStates; }
// Stored in the record that pollStatus hands to the status command, so it needs no command of its
// own.
void remote_setUserInteraction() { statusData.userInteraction = true; }
void remote_setRemoteVendRequestHandler(T_REMOTE_VEND_HANDLER handler) { remoteVendHandler = handler; }

void remote_setFailure() { seenFailure = statusData.failureValue; }
// Tests only for a difference, so a failure that has gone away since remote_setFailure counts as
// new too.
bool remote_isFailureNew() { return statusData.failureValue != seenFailure; }
bool remote_isFailureDoorOpen() { return statusData.failureValue == FAIL_BM6_DOOR_OPEN; }
bool remote_isFailureInfo() {
    return statusData.failureValue == FAIL_BM1_BOILER_FILLING || statusData.failureValue == FAIL_BM2_BOILER_HEATING;
}
bool remote_isFailureBoilerHeating() { return statusData.failureValue == FAIL_BM2_BOILER_HEATING; }
bool remote_isFailureDripTrayFull() { return statusData.failureValue == FAIL_BM3_WASTE_BUCKET_FULL; }
// The upper limit is exclusive here and in remote_hasFailureErrorLevel. Both ranges begin at
// FAIL_MIN, which is 0, so FAIL_NONE must lie outside them.
bool remote_hasFailureWarningLevel() {
    return statusData.failureValue >= FAIL_MIN && statusData.failureValue < FAIL_BMX_MAX_BM;
}
bool remote_hasFailureErrorLevel() {
    return statusData.failureValue >= FAIL_MIN && statusData.failureValue < FAIL_EXX_MAX_FAILURES;
}

// item is the offset within the failure's text group: with tlfIndex 200, item 1 gives text 201. An
// item beyond the group would fetch a text of another failure, so it returns an empty string, as
// does a failure without translation.
const char* remote_getFailureText(uint8_t item) {
    const T_ERROR_TEXT_INFO* info = remote_getFailureTextInfo(statusData.failureValue);
    if (info->tlfIndex == 0 || item >= T_ERROR_TLF_ITEMS) return "";
    return tlf_translate(static_cast<int16_t>(info->tlfIndex + item));
}

int32_t remote_getFailure() { return statusData.failureValue; }

bool remote_warningDoorOpenActive() { return flagActive(FAIL_BM6_DOOR_OPEN); }
bool remote_warningCleanActive() { return flagActive(FAIL_BM7_CLEAN); }
// A due cleaning hides the rinse warning, so the two are not reported together. The mixer pair
// below follows the same rule.
bool remote_warningRinseActive() { return flagActive(FAIL_BM8_RINSE) && !flagActive(FAIL_BM7_CLEAN); }
bool remote_attentionServiceActive() { return flagActive(FAIL_AT3_SERVICE); }
bool remote_attentionCleanActive() { return flagActive(FAIL_AT17_CLEAN_MIXER); }
bool remote_attentionRinseActive() { return flagActive(FAIL_AT18_RINSE_MIXER) && !flagActive(FAIL_AT17_CLEAN_MIXER); }
bool remote_warningNoPaymentSystem() { return flagActive(FAIL_AT20_NO_PAYMENT_SYSTEM); }
bool remote_satelliteFailure() { return statusData.satelliteFailure; }

// Gives write access to the live record. After filling it, remote_statusCompletion handles the
// contents as if a reply had just arrived, including log lines, requests and a possible restart.
T_CMD_DATA_GET_EMB_STATUS* remote_statusRecord() { return &statusData; }
void remote_statusCompletion() { sendGetStatusDone(); }
