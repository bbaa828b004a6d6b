#pragma once
// Why the program was (re)started, as the launcher's arguments tell it.

// A start attempt was given on the command line: the launcher restarted
// the program on purpose.
void rcc_setResetBySoftware();
// No start attempt: the previous run ended unexpectedly.
void rcc_setResetDueToWatchdog();

// True whenever the reset-due-to-watchdog flag is not set.
bool rcc_resetDueToPowerOn();
bool rcc_resetDueToWatchdog();
bool rcc_resetDueToSoftwareReset();
