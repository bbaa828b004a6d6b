// The recipe information transfer.
//
// Placeholder: the transfer logs its start and reports finished on the
// next step. Missing: the step machine that queues CMD_SEND_RECIPE_INFO for
// the 170 indexes (recipes per cup size, then the copies) and waits for
// each answer.
#include "remote/remoteService_recipeInfo.h"

#include "src/diagLog.h"

namespace {

bool running = false;

}  // namespace

void remote_startRecipeInfo() {
    running = true;
    diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Sending recipe info");
}

bool remote_recipeInfoStep() {
    if (running) {
        running = false;
        diag_logmsg(LOG_REMOTE | LOG_NOTICE, "Sending recipe info done");
    }
    return true;
}
