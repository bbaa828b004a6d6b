#pragma once
// The command set: every command code with its name for the log, its
// callback object and the replies it accepts, and the asynchronous requests
// of the status reply.
#include <cstdint>

#include "remote/remoteNEE.h"

enum : uint8_t {
    CMD_GET_EMB_ALIVE = 19,
    CMD_SET_EMB_MODELPARAMETERS = 20,
    CMD_GET_EMB_STATUS = 21,
    CMD_GET_EMB_MODELPARAMETERS_READY = 22,
    CMD_GET_EMB_RTC_TIME = 23,
    CMD_SET_EMB_RTC_TIME = 24,
    CMD_SET_EMB_RTC_DATE = 25,
    CMD_SET_EMB_RECIPEPARAMETERS = 26,
    CMD_GET_EMB_RECIPEPARAMETERS_READY = 27,
    CMD_SET_EMB_BREW_START = 28,
    CMD_SET_EMB_BREW_STOP = 29,
    CMD_GET_EMB_BREW_STATUS = 30,
    CMD_SET_SINGLE_MODELPARAMETER = 31,
    CMD_GET_EMB_MACHINE_ID = 32,
    CMD_SET_EMB_RESET = 34,
    CMD_SET_EMB_RECIPEPARAMETERS_CLEAR = 35,
    CMD_SEND_RECIPE_INFO = 36,
    CMD_SET_EMB_COUNTERS = 38,
    CMD_GET_EMB_COUNTERS = 39,
    CMD_SET_EMB_MACHINE_INFO = 40,
    CMD_GET_EMB_CREDIT = 50,
    CMD_SET_EMB_PAY_FOR_DRINK = 52,
    CMD_GET_EMB_PAY_FOR_DRINK_STATUS = 53,
    CMD_SET_EMB_FUNCTION = 60,
    CMD_GET_EMB_FUNCTION = 61,
    CMD_GET_EMB_STARTUP_STATUS = 65,
    CMD_SET_EMB_BEEP = 66,
    CMD_GET_EMB_DATA = 70,
    CMD_SET_EMB_DATA = 71,
    CMD_GET_EMB_HARDWARE = 72,
    CMD_SET_EMB_LEAVE_MODE = 73,
    CMD_SET_EMB_ENTER_MODE = 74,
    CMD_SET_EMB_INMENU = 75,
    CMD_RESET_EMB_INGREDIENTS_ALL = 76,
    CMD_SET_EMB_PAY_CANCELED = 77,
    CMD_RESET_EMB_INGREDIENT = 78,
    CMD_SET_EMB_REMOTE_VEND_NACK = 79,
    CMD_GET_EMB_JSON = 80,
    CMD_SET_EMB_JSON = 81,
    CMD_GET_EMB_BL_ALIVE = 200,
    CMD_GET_EMB_BL_STATUS = 201,
    CMD_SET_EMB_BL_STATUS = 202,
    CMD_SET_EMB_BL_HEX_LINE = 203,
};

// How a command's reply is judged.
enum T_REPLY_KIND : uint8_t {
    REPLY_FORMS,         // one of the forms below
    REPLY_NOT_EXAMINED,  // taken as done whatever it holds
    REPLY_ANYTHING,      // read, but every reply is accepted
};

constexpr uint8_t REPLY_ANY_COUNT = 0xFF;
// maxCount of a form whose count the record fixes (1 + the values asked for).
constexpr uint8_t REPLY_COUNT_BY_RECORD = 0xFE;

// One accepted reply: a field count in minCount..maxCount and a code.
struct T_REPLY_FORM {
    uint8_t minCount;
    uint8_t maxCount;  // REPLY_ANY_COUNT: any count from minCount on
    uint8_t code;
};

struct T_REMOTE_COMMAND {
    uint8_t code;
    const char* name;
    const T_CMD_CALLBACK* object;
    T_REPLY_KIND kind;
    uint8_t nrForms;
    T_REPLY_FORM forms[2];
};

constexpr int REMOTE_COMMAND_COUNT = 43;
extern const T_REMOTE_COMMAND remoteCmd_table[REMOTE_COMMAND_COUNT];

// The row of a code; nullptr for a code outside the command set.
const T_REMOTE_COMMAND* remoteCmd_find(uint8_t code);
// "CMD_..." of a code, "unknown" outside the command set.
const char* remoteCmd_getName(uint8_t code);

// The check every receive function starts with: CMD_RECEIVED_NR_VALUES when
// no form has this count, CMD_RECEIVED_BAD when none of the forms with this
// count has the reply's code, else CMD_RECEIVED_OK and *form (may be
// nullptr) the index of the matching form. expectedByRecord is the count
// of a REPLY_COUNT_BY_RECORD form.
T_COMMAND_RESULT remoteCmd_checkReply(uint8_t code, uint16_t nrValues, uint8_t* form = nullptr,
                                      uint16_t expectedByRecord = 0);

// The asynchronous requests of the status reply and the field count of the
// whole reply that carries each.
struct T_REMOTE_REQUEST {
    uint8_t code;
    const char* name;
    uint8_t count;
};
constexpr int REMOTE_REQUEST_COUNT = 10;
extern const T_REMOTE_REQUEST remoteCmd_requestTable[REMOTE_REQUEST_COUNT];
// nullptr for a request outside the table.
const T_REMOTE_REQUEST* remoteCmd_findRequest(uint8_t code);
