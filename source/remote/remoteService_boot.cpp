// The boot phase.
//
// Placeholder: the service node is here, its steps are not. Missing: the
// boot service's start and steps (reset, alive requests, the decision,
// starting the application) and the chaining of the phases (boot, then
// initialisation, then ready); remote_startBootPhase only starts the boot
// service without a finish function.
#include "remote/remoteService_boot.h"

#include "remote/remoteService_flash.h"

namespace {

bool noResetAfterPowerOn = false;

void bootStart(const T_REMOTE_SERVICE*) {}

T_REMOTE_SERVICE_DATA bootData;
const T_REMOTE_SERVICE* const bootChildren[] = {&remote_flashService, nullptr};

}  // namespace

const T_REMOTE_SERVICE remote_bootService = {bootStart, &bootData, bootChildren};

void remote_startBootPhase() { remoteServicesStart(&remote_bootService, nullptr); }

void remote_noResetAfterPowerUp(bool flag) { noResetAfterPowerOn = flag; }
