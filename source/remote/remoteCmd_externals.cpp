// The default externals of the command set: the modules themselves.
#include "remote/remoteCmd_externals.h"

#include "config/mddParameters.h"
#include "config/userSettings.h"
#include "remote/remoteService_counters.h"
#include "remote/remoteService_functions.h"
#include "remote/remoteService_json.h"
#include "remote/remoteService_ready.h"

namespace {

void setMachineNumber(const char* number, bool fromController) {
    // The controller's number is stored at once (an update cycle is forced).
    userSettings_setMachineNumber(number, fromController);
}

const T_REMOTE_CMD_EXTERNALS defaults = {
    model_getParameterBlock,
    recipe_getParameterBlock,
    recipe_getRecipeByOrderInRCU,
    recipe_getCopiedRecipeIndex,
    recipe_getRecipeByCopyIndex,
    recipe_getName,
    remote_showInfoMessage,
    remote_functionSetStepExternal,
    remote_getRecipeCounters,
    remote_handleJson,
    setMachineNumber,
};

const T_REMOTE_CMD_EXTERNALS* current = &defaults;

}  // namespace

void remoteCmd_setExternals(const T_REMOTE_CMD_EXTERNALS* externals) {
    current = externals != nullptr ? externals : &defaults;
}

const T_REMOTE_CMD_EXTERNALS* remoteCmd_getExternals() { return current; }

const T_REMOTE_CMD_EXTERNALS* remoteCmd_defaultExternals() { return &defaults; }
