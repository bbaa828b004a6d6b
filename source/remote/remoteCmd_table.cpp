// The command table and the request table of the status reply.
#include "remote/remoteCmd_table.h"

#include "remote/remoteCmd_boot.h"
#include "remote/remoteCmd_brew.h"
#include "remote/remoteCmd_counters.h"
#include "remote/remoteCmd_data.h"
#include "remote/remoteCmd_flash.h"
#include "remote/remoteCmd_functions.h"
#include "remote/remoteCmd_json.h"
#include "remote/remoteCmd_parameters.h"
#include "remote/remoteCmd_pay.h"
#include "remote/remoteCmd_ready.h"
#include "remote/remoteCmd_rtc.h"
#include "remote/remoteCmd_status.h"

namespace {

// Judges a controller reply by the field count and code it may have, and translates codes into
// table rows and log names. The reply check looks up the row of the command that was sent, then
// compares the received count and the reply's own code with that row's forms. The reply's code
// comes from the decoder in remoteNEE, so remoteNEE_getNrValues must have run on the same reply
// first. The request table is searched separately and plays no part in the check.
constexpr uint8_t ANY = REPLY_ANY_COUNT;
// Both markers sit in maxCount, so a row cannot use 254 or 255 as a real upper bound.
constexpr uint8_t BY_RECORD = REPLY_COUNT_BY_RECORD;

}  // namespace

// A form reads {fewest, most, reply code}, and the counts include the command byte: {1, 1, 20} is
// the bare code 20 without fields. Rows 76 and 78 share one callback and each accepts both codes.
// A new row needs REMOTE_COMMAND_COUNT raised with it; a count above the number of rows would
// leave zero-filled rows that match code 0 and have no name.
const T_REMOTE_COMMAND remoteCmd_table[REMOTE_COMMAND_COUNT] = {
    {19, "CMD_GET_EMB_ALIVE", &cmdGetEmbAlive, REPLY_FORMS, 2, {{2, 2, 19}, {1, 1, CMD_REPLY_ACK}}},
    {20, "CMD_SET_EMB_MODELPARAMETERS", &cmdSetModelParameters, REPLY_FORMS, 1, {{1, 1, 20}}},
    {21, "CMD_GET_EMB_STATUS", &cmdGetEmbStatus, REPLY_FORMS, 2, {{7, 10, 21}, {2, 2, CMD_REPLY_NACK}}},
    {22, "CMD_GET_EMB_MODELPARAMETERS_READY", &cmdModelParametersReady, REPLY_FORMS, 1, {{2, 2, 22}}},
    {23, "CMD_GET_EMB_RTC_TIME", &cmdGetEmbRtcTime, REPLY_FORMS, 1, {{7, 7, 23}}},
    {24, "CMD_SET_EMB_RTC_TIME", &cmdSetEmbRtcTime, REPLY_FORMS, 1, {{1, 1, CMD_REPLY_ACK}}},
    {25, "CMD_SET_EMB_RTC_DATE", &cmdSetEmbRtcDate, REPLY_FORMS, 1, {{1, 1, CMD_REPLY_ACK}}},
    {26, "CMD_SET_EMB_RECIPEPARAMETERS", &cmdSetRecipeParameters, REPLY_FORMS, 1, {{1, 1, 26}}},
    {27, "CMD_GET_EMB_RECIPEPARAMETERS_READY", &cmdRecipeParametersReady, REPLY_FORMS, 1, {{6, 6, 27}}},
    {28, "CMD_SET_EMB_BREW_START", &cmdSetEmbBrewStart, REPLY_FORMS, 1, {{1, 1, 28}}},
    {29, "CMD_SET_EMB_BREW_STOP", &cmdSetEmbBrewStop, REPLY_FORMS, 1, {{1, 1, 29}}},
    {30, "CMD_GET_EMB_BREW_STATUS", &cmdGetEmbBrewStatus, REPLY_FORMS, 1, {{6, 6, 30}}},
    {31, "CMD_SET_SINGLE_MODELPARAMETER", &cmdSetSingleModelParameter, REPLY_FORMS, 1, {{0, ANY, 31}}},
    {32, "CMD_GET_EMB_MACHINE_ID", &cmdGetEmbMachineId, REPLY_FORMS, 1, {{7, 7, 32}}},
    {34, "CMD_SET_EMB_RESET", &cmdSendReset, REPLY_NOT_EXAMINED, 0, {}},
    {35, "CMD_SET_EMB_RECIPEPARAMETERS_CLEAR", &cmdSetEmbRecipeParametersClear, REPLY_FORMS, 1, {{1, 1, 35}}},
    {36, "CMD_SEND_RECIPE_INFO", &cmdSetRecipeInfo, REPLY_FORMS, 1, {{1, 1, 36}}},
    {38, "CMD_SET_EMB_COUNTERS", &cmdSetEmbCounters, REPLY_FORMS, 1, {{2, 2, 38}}},
    {39, "CMD_GET_EMB_COUNTERS", &cmdGetEmbCounters, REPLY_FORMS, 1, {{0, BY_RECORD, 39}}},
    {40, "CMD_SET_EMB_MACHINE_INFO", &cmdSetEmbMachineInfo, REPLY_FORMS, 1, {{4, 4, 40}}},
    {50, "CMD_GET_EMB_CREDIT", &cmdGetEmbCredit, REPLY_FORMS, 1, {{7, 7, 50}}},
    {52, "CMD_SET_EMB_PAY_FOR_DRINK", &cmdSetEmbPayForDrink, REPLY_FORMS, 2, {{2, 2, 52}, {1, 1, 52}}},
    {53, "CMD_GET_EMB_PAY_FOR_DRINK_STATUS", &cmdGetEmbPayForDrinkStatus, REPLY_FORMS, 1, {{3, 3, 53}}},
    {60, "CMD_SET_EMB_FUNCTION", &cmdSetEmbFunction, REPLY_FORMS, 2, {{1, 1, 60}, {1, 1, CMD_REPLY_NACK}}},
    {61, "CMD_GET_EMB_FUNCTION", &cmdGetEmbFunction, REPLY_FORMS, 1, {{4, 4, 61}}},
    {65, "CMD_GET_EMB_STARTUP_STATUS", &cmdGetEmbStartupStatus, REPLY_FORMS, 1, {{5, 5, 65}}},
    {66, "CMD_SET_EMB_BEEP", &cmdSetEmbBeep, REPLY_ANYTHING, 0, {}},
    {70, "CMD_GET_EMB_DATA", &cmdGetEmbData, REPLY_FORMS, 2, {{2, 2, 70}, {1, 1, CMD_REPLY_NACK}}},
    {71, "CMD_SET_EMB_DATA", &cmdSetEmbData, REPLY_FORMS, 1, {{2, 2, 71}}},
    {72, "CMD_GET_EMB_HARDWARE", &cmdGetEmbHardware, REPLY_FORMS, 2, {{2, 2, 72}, {2, 2, CMD_REPLY_NACK}}},
    {73, "CMD_SET_EMB_LEAVE_MODE", &cmdSetEmbLeaveMode, REPLY_FORMS, 1, {{1, 1, 73}}},
    {74, "CMD_SET_EMB_ENTER_MODE", &cmdSetEmbEnterMode, REPLY_FORMS, 2, {{1, 1, 74}, {1, 1, CMD_REPLY_NACK}}},
    {75, "CMD_SET_EMB_INMENU", &cmdSetEmbInMenu, REPLY_FORMS, 1, {{1, 1, 75}}},
    {76, "CMD_RESET_EMB_INGREDIENTS_ALL", &cmdResetEmbIngredients, REPLY_FORMS, 2, {{2, 2, 76}, {2, 2, 78}}},
    {77, "CMD_SET_EMB_PAY_CANCELED", &cmdSetEmbCancelPayment, REPLY_FORMS, 1, {{2, 2, 77}}},
    {78, "CMD_RESET_EMB_INGREDIENT", &cmdResetEmbIngredients, REPLY_FORMS, 2, {{2, 2, 76}, {2, 2, 78}}},
    {79, "CMD_SET_EMB_REMOTE_VEND_NACK", &cmdSetEmbRemoteVendNack, REPLY_FORMS, 1, {{1, ANY, 79}}},
    {80, "CMD_GET_EMB_JSON", &cmdGetEmbJson, REPLY_FORMS, 1, {{2, 2, 80}}},
    {81, "CMD_SET_EMB_JSON", &cmdSetEmbJson, REPLY_ANYTHING, 0, {}},
    {200, "CMD_GET_EMB_BL_ALIVE", &cmdGetEmbBlAlive, REPLY_FORMS, 2, {{3, 3, 200}, {2, 2, 200}}},
    {201, "CMD_GET_EMB_BL_STATUS", &cmdGetEmbBlStatus, REPLY_FORMS, 1, {{3, 3, 201}}},
    {202, "CMD_SET_EMB_BL_STATUS", &cmdSetEmbBlStatus, REPLY_FORMS, 2, {{1, 1, 202}, {1, 1, CMD_REPLY_NACK}}},
    {203, "CMD_SET_EMB_BL_HEX_LINE", &cmdSetEmbBlHexLine, REPLY_FORMS, 2, {{1, 1, 203}, {1, 1, CMD_REPLY_NACK}}},
};

// The counts span 7 to 10, the same range as the first form of command 21. A request with more
// fields needs that form widened too, or the reply check refuses the reply.
const T_REMOTE_REQUEST remoteCmd_requestTable[REMOTE_REQUEST_COUNT] = {
    {150, "ASNC_NO_REQUEST", 7},
    {151, "ASNC_SET_GUI_INFO_MSG", 9},
    {152, "ASNC_SET_GUI_PWM", 10},
    {153, "ASNC_SET_GUI_FUNCTION_STEP", 10},
    {154, "ASNC_SET_GUI_MODEL_PARAMETER", 9},
    {158, "ASNC_SET_GUI_COUNTER", 8},
    {159, "ASNC_SELECT_GUI_RECIPE", 8},
    {160, "ASNC_SHOW_MDB_MESSAGE", 9},
    {161, "ASNC_HANDLE_JSON_REQUEST", 9},
    {162, "ASNC_SET_GUI_MACHINE_NR", 8},
};

// Returns a pointer into the constant table, so it stays valid for the whole run. The first match
// wins, which is why a code may have only one row.
const T_REMOTE_COMMAND* remoteCmd_find(uint8_t code) {
    for (const T_REMOTE_COMMAND& c : remoteCmd_table) {
        if (c.code == code) return &c;
    }
    return nullptr;
}

const char* remoteCmd_getName(uint8_t code) {
    const T_REMOTE_COMMAND* c = remoteCmd_find(code);
    // The fallback text lets callers pass the result straight to a %s without a null check.
    return c != nullptr ? c->name : "unknown";
}

// Example for command 21: 8 fields with code 21 give OK and form 0; 2 fields with CMD_REPLY_NACK
// give OK and form 1; 2 fields with code 21 give BAD, because the count fits but the code does
// not; 5 fields fit neither form and give NR_VALUES.
T_COMMAND_RESULT remoteCmd_checkReply(uint8_t code, uint16_t nrValues, uint8_t* form, uint16_t expectedByRecord) {
    if (form != nullptr) *form = 0;
    const T_REMOTE_COMMAND* c = remoteCmd_find(code);
    if (c == nullptr) return CMD_RECEIVED_BAD;
    // Neither count nor code is looked at for these kinds, and *form stays 0.
    if (c->kind != REPLY_FORMS) return CMD_RECEIVED_OK;
    bool countFits = false;
    uint8_t received = remoteNEE_getCmd();
    for (uint8_t i = 0; i < c->nrForms && i < 2; i++) {
        const T_REPLY_FORM& f = c->forms[i];
        bool fits;
        if (f.maxCount == REPLY_COUNT_BY_RECORD) {
            // minCount is ignored here. A caller that leaves expectedByRecord at its default 0
            // gets every non-empty reply refused.
            fits = nrValues == expectedByRecord;
        } else {
            fits = nrValues >= f.minCount && (f.maxCount == REPLY_ANY_COUNT || nrValues <= f.maxCount);
        }
        // Count and code must match in the same form, so a failed count moves on before the code
        // is compared.
        if (!fits) continue;
        countFits = true;
        if (received == f.code) {
            if (form != nullptr) *form = i;
            return CMD_RECEIVED_OK;
        }
    }
    // A fitting count without a fitting code is remembered across all forms, so the result does
    // not depend on their order.
    return countFits ? CMD_RECEIVED_BAD : CMD_RECEIVED_NR_VALUES;
}

const T_REMOTE_REQUEST* remoteCmd_findRequest(uint8_t code) {
    for (const T_REMOTE_REQUEST& r : remoteCmd_requestTable) {
        if (r.code == code) return &r;
    }
    return nullptr;
}
