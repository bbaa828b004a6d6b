// Software management.
//
// Not written yet: the model and variant choice menus (selection lists,
// legends, model pictures, the save actions that create the user files)
// and the file clean-up with its PIN popup. Until then the entry points
// only log; the model choice still reports whether a model exists.
#include "screens/softwareManagement.h"

#include "config/configFiles.h"
#include "src/diagLog.h"

bool enterModelSelectionScreen() {
    const uint8_t models = config_getNoOfModels();
    diag_logmsg(LOG_MENU | LOG_DEBUG, "enterModelSelectionScreen: %d models, model choice not available", models);
    return models > 0;
}

void enterVariantSelectionScreen() {
    diag_logmsg(LOG_MENU | LOG_DEBUG, "enterVariantSelectionScreen: variant choice not available");
}

// Asked again on every pass while the ROM file system is full: logged once.
void enterPinForFileCleanupScreen() {
    static bool logged = false;
    if (!logged) {
        logged = true;
        diag_logmsg(LOG_MENU | LOG_DEBUG, "enterPinForFileCleanupScreen: file clean-up not available");
    }
}
