#pragma once
// User settings kept in the non-volatile values.
void userSettings_init();
