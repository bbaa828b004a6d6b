#pragma once
// User settings kept in the non-volatile values.
void userSettings_init();

// Machine number: 8 characters. Gives the terminated number into text (9
// bytes), empty when none is set.
void userSettings_getMachineNumber(char* text);
// Stores the first 8 characters of text (an update cycle is forced when
// forceWrite is set).
void userSettings_setMachineNumber(const char* text, bool forceWrite);

// Whether the guided cleaning shows its detailed steps (default true).
bool userSettings_getShowCleanSteps();
void userSettings_setShowCleanSteps(bool show);
// Whether the machine carries the "tested" mark.
bool userSettings_getMachineIsTested();
