#pragma once
// The diagnostic log: console, RAM buffer and the ring of log files.
#include <cstdint>

// Module numbers (bits 0..7 of the first argument of diag_logmsg).
enum : uint16_t {
    LOG_SYSTEM = 0,
    LOG_UTEST = 1,
    LOG_ROMFS = 2,
    LOG_TLF = 3,
    LOG_UPDATE = 4,
    LOG_CHAR = 5,
    LOG_OTHERIO = 6,
    LOG_NV = 7,
    LOG_VIEWS = 8,
    LOG_REPORT = 9,
    LOG_SPI = 10,
    LOG_MENU = 11,
    LOG_POPUPS = 12,
    LOG_CONFIG = 13,
    LOG_REMOTE = 14,
    LOG_PNG = 15,
};

// Type bits; exactly one per call. LOG_FRONT puts the entry at the front.
enum : uint16_t {
    LOG_DEBUG = 0x0100,
    LOG_NOTICE = 0x0200,
    LOG_WARNING = 0x0400,
    LOG_ERROR = 0x0800,
    LOG_FATAL = 0x1000,
    LOG_FRONT = 0x8000,
};

// printf-style; never fails. Outside text must only ever be an argument.
void diag_logmsg(uint16_t moduleAndMsgType, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
