#pragma once
// System information: start attempt, internal error, versions, the
// machine information texts, the start-of-file lines of the log and the
// coprocessor's event reports.
#include <cstdint>

constexpr const char* SYS_UI_VERSION = "v2.6.2.2412";

int32_t sys_getStartAttempt();
void sys_setStartAttempt(int32_t attempt);

// Internal error codes in use: 907, 912, 917, 922, 932 (0 = none).
void sys_initInternalError();
void sys_setInternalError(int16_t code);
int16_t sys_getInternalError();

// The coprocessor firmware's version text (registers 0xFF30..0xFF33, four
// characters each), zero-terminated in a 16-byte buffer.
const char* sys_getCoprocessorVersion();
// First character of the controller's bootloader version as 0..9, else 0.
uint8_t sys_getMainBootLoaderVersion();
// 0 model, 1 variant, 2 controller application version, 3 UI version,
// 4 counter 0, 5 counter 2, 6 last version history entry, 7 counter 1952;
// nullptr for any other index.
const char* getMachineInfo(int index);
// Puts "Current RTC: ...", "Build ..." and "QM touch v2.6.2.2412" at the
// front of the RAM log.
void sys_logSysInfo();
// Task loop: every 250 ms reads the coprocessor's event bits and logs them.
void sys_getCoprocessorLog();
// Logs the entries of one event value (used by sys_getCoprocessorLog).
void sys_logCoprocessorEvents(uint32_t events);
