// Placeholder: loading the user settings from the non-volatile values is
// not written yet.
#include "config/userSettings.h"

void userSettings_init() {}
