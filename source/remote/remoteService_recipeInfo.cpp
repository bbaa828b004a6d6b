// The recipe information transfer, a user of the recipe parameter step
// machine.
//
// Placeholder: the transfer logs its start and reports finished on the
// next step. Missing: the steps that queue CMD_SEND_RECIPE_INFO for the
// 170 indexes (recipes per cup size, then the copies), one after the
// other, each set by the previous answer.
#include "remote/remoteService_recipeInfo.h"

#include "remote/remoteService_recipeParameters.h"
#include "src/diagLog.h"

namespace {

void recipeInfoDone() {
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Sending recipe info done");
    remote_setRecipeParametersStep(remote_recipeParametersFinished);
}

}  // namespace

void remote_startRecipeInfo() {
    remote_setRecipeParametersStep(recipeInfoDone);
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Sending recipe info");
}

bool remote_recipeInfoStep() { return remote_recipeParametersHandler(); }
