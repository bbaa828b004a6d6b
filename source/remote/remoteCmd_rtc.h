/*
 * Holds one record for reading the whole clock and two for setting it in parts, so a change of
 * both time and date takes two commands. Seconds can be read but not set.
 */
#pragma once
// Clock commands: the controller's time and date.
#include <cstdint>

#include "remote/remoteNEE.h"

struct T_CMD_DATA_GET_EMB_RTC_TIME {
    uint16_t year;  // four digits
    uint8_t month;
    uint8_t day;
    uint8_t hours;
    uint8_t minutes;
    uint8_t seconds;
};

struct T_CMD_DATA_SET_EMB_RTC_TIME {
    uint8_t hours;
    uint8_t minutes;
};

struct T_CMD_DATA_SET_EMB_RTC_DATE {
    uint16_t year;  // four digits
    uint8_t month;
    uint8_t day;
};

extern const T_CMD_CALLBACK cmdGetEmbRtcTime;  // 23
extern const T_CMD_CALLBACK cmdSetEmbRtcTime;  // 24
extern const T_CMD_CALLBACK cmdSetEmbRtcDate;  // 25
