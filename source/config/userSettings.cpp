// User settings. The installation's codes (the "provisioning" file) are
// read here; loading the user settings from the non-volatile values is not
// written yet.
#include "config/userSettings.h"

#include "config/provisioning.h"
#include "src/diagLog.h"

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

// Placeholder: the clean-steps choice is kept in memory only and the
// tested mark is never set; keeping both in the bits of the non-volatile
// value 1999 is not written yet.
namespace {
bool showCleanSteps = true;
}  // namespace

bool userSettings_getShowCleanSteps() { return showCleanSteps; }

void userSettings_setShowCleanSteps(bool show) {
    diag_logmsg(LOG_CONFIG | LOG_DEBUG, "userSettings_setShowCleanSteps %d (in memory only)", show ? 1 : 0);
    showCleanSteps = show;
}

bool userSettings_getMachineIsTested() {
    static bool logged = false;
    if (!logged) diag_logmsg(LOG_CONFIG | LOG_DEBUG, "userSettings_getMachineIsTested (not stored yet)");
    logged = true;
    return false;
}
