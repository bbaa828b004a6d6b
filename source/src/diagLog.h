#pragma once
// The diagnostic log: console, RAM buffer and the ring of log files.
#include <cstdint>

// Module numbers (bits 0..7 of the first argument of diag_logmsg). Plain
// constants, so that a module and a type combine with '|' without casts.
constexpr uint16_t LOG_SYSTEM = 0;
constexpr uint16_t LOG_UTEST = 1;
constexpr uint16_t LOG_ROMFS = 2;
constexpr uint16_t LOG_TLF = 3;
constexpr uint16_t LOG_UPDATE = 4;
constexpr uint16_t LOG_CHAR = 5;
constexpr uint16_t LOG_OTHERIO = 6;
constexpr uint16_t LOG_NV = 7;
constexpr uint16_t LOG_VIEWS = 8;
constexpr uint16_t LOG_REPORT = 9;
constexpr uint16_t LOG_SPI = 10;
constexpr uint16_t LOG_MENU = 11;
constexpr uint16_t LOG_POPUPS = 12;
constexpr uint16_t LOG_CONFIG = 13;
constexpr uint16_t LOG_REMOTE = 14;
constexpr uint16_t LOG_PNG = 15;

// Type bits; exactly one per call. LOG_FRONT puts the entry at the front.
constexpr uint16_t LOG_DEBUG = 0x0100;
constexpr uint16_t LOG_NOTICE = 0x0200;
constexpr uint16_t LOG_WARNING = 0x0400;
constexpr uint16_t LOG_ERROR = 0x0800;
constexpr uint16_t LOG_FATAL = 0x1000;
constexpr uint16_t LOG_FRONT = 0x8000;

constexpr int LOG_MODULE_COUNT = 18;        // slots 16 and 17 have no name
constexpr uint16_t LOG_ALL_TYPES = 0x1F00;
constexpr uint32_t LOG_RAM_SIZE = 70000;
constexpr uint32_t LOG_RAM_LIMIT = 69978;   // 22 bytes stay free for the full marker
constexpr uint32_t LOG_WRITE_CHUNK = 8192;

struct T_MODULE_LOG_CONFIG {
    uint16_t enabledTypes;
    const char* name;
};

// Writes length bytes from buffer; sets *rotate to ask for the next file.
// Returns the number of bytes written.
typedef uint32_t (*T_LOG_WRITER)(const char* buffer, uint32_t length, bool* rotate);
typedef void (*T_LOG_ROTATE)();

// printf-style; never fails. Outside text must only ever be an argument.
void diag_logmsg(uint16_t moduleAndMsgType, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Turns logging to RAM on and attaches the writer and the rotation.
void diag_startLoggingToRam(T_LOG_WRITER writer, T_LOG_ROTATE rotate);
// Writes the whole RAM buffer now.
void diag_flushLog();
// Power down: no more writes except explicit flushes; flushes now.
void diag_powerDown();
// For the exit helper: flushes when the log lock can be had within a short
// time and no write is running; never blocks for long.
void diag_flushBeforeExit();

void diag_storeLogSettings();
void diag_restoreLogSettings();
// Reads the settings records of "diagLogSettings" (bounded by length).
void diag_applyLogSettings(const uint8_t* data, uint32_t length);
int diag_getLogLevel(uint16_t module);
void diag_setLogLevel(uint16_t module, int level);
// The module's name, nullptr above 17 (and for the unnamed slots).
const char* diag_getModuleName(uint16_t module);
uint16_t diag_getEnabledTypes(uint16_t module);

// The RAM buffer as it stands (for tests and diagnostics; not a copy).
const char* diag_getRamLog(uint32_t* sizeOfLogInRam);
