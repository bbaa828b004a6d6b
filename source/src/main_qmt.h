#pragma once
// The application thread: initialisation in its fixed order, then the
// cooperative task loop for ever; the timer thread; the rotating log files.
#include <cstdint>

// Timer thread: sysTick_init, then tick, sleep 1 ms, watchdog check, for ever.
void create_timerTask();
// Application thread: qmt_main, then the task loop.
void create_m4thread();

// Initialisation, steps 1..16.
void qmt_main();
// One pass of the task loop, steps 1..9 (the loop itself sleeps 200 us).
void m4_taskLoopPass();
// Step 12 of the initialisation.
void qmt_logStartCause();

// ---- Rotating log ----------------------------------------------------------
constexpr int LOG_FILE_COUNT = 25;
constexpr long LOG_FILE_MAX_SIZE = 1500000;

// Number of the log file in use; -1 while none is.
extern int8_t logRotationIndex;

// Picks the newest "qmtlog%d.log" of the data directory, attaches the
// writer and rotates to the next number (file 0 when there is none).
void prepareRotatingLog();
// Path of log file number (negative numbers count back from 25). Static
// buffer, overwritten by the next call.
const char* getLogFileName(int number);
// The writer attached to the log.
uint32_t writeToLog(const char* buffer, uint32_t length, bool* rotate);
void rotateNow();
void rotateToLog(int number);
