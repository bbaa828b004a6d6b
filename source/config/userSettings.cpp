// User settings. The installation's codes (the "provisioning" file) are
// read here; loading the user settings from the non-volatile values is not
// written yet.
#include "config/userSettings.h"

#include "config/provisioning.h"

void userSettings_init() {
    prov_load();
}

// Placeholder: the machine number is kept in memory only; storing it in
// the non-volatile values 1997 and 1998 is not written yet.
namespace {
char machineNumber[9] = "";
}  // namespace

void userSettings_getMachineNumber(char* text) {
    if (text == nullptr) return;
    for (int i = 0; i < 9; i++) text[i] = machineNumber[i];
}

void userSettings_setMachineNumber(const char* text, bool) {
    int i = 0;
    for (; text != nullptr && i < 8 && text[i] != '\0'; i++) machineNumber[i] = text[i];
    machineNumber[i] = '\0';
}
