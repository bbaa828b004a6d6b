#pragma once
// The firmware's log: one line per call on the diagnostic UART
// ("<module>: <text>" then LF CR). Separate from touchui's log.
#include <cstdint>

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
    LOG_OPENAMP = 16,
};

// Type bits: they filter nothing in the firmware.
constexpr uint16_t LOG_DEBUG = 0x0100;
constexpr uint16_t LOG_NOTICE = 0x0200;
constexpr uint16_t LOG_WARNING = 0x0400;
constexpr uint16_t LOG_ERROR = 0x0800;
constexpr uint16_t LOG_FATAL = 0x1000;

// Longest line without LF CR.
constexpr unsigned DIAG_LINE_MAX = 86;

// Safe from the loop and from interrupts; a full ring drops the line.
void diag_logmsg(uint16_t moduleAndType, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats one line into `line` (DIAG_LINE_MAX + 1 bytes) without LF CR;
// returns its length, 0 for an unknown module.
unsigned diag_formatLine(char* line, uint16_t moduleAndType, const char* format, __builtin_va_list args)
    __attribute__((format(printf, 3, 0)));
