// The top of the service tree and the phase ring.
#include "remote/remoteService_main.h"

#include "remote/remoteService_boot.h"
#include "remote/remoteService_initApp.h"
#include "remote/remoteService_ready.h"

namespace {

// Keeps the main service active so that its children are walked for ever.
void emptyHandler(const T_REMOTE_SERVICE*) {}

void mainStart(const T_REMOTE_SERVICE* service) {
    startBoot();
    remoteServicesSetHandler(service, emptyHandler);
}

T_REMOTE_SERVICE_DATA mainData;
const T_REMOTE_SERVICE* const mainChildren[] = {&remote_bootService, &remote_initAppService, &remote_readyService,
                                                nullptr};

}  // namespace

const T_REMOTE_SERVICE remote_mainService = {mainStart, &mainData, mainChildren};

void startBoot() { remoteServicesStart(&remote_bootService, startInitApp); }

void startInitApp() { remoteServicesStart(&remote_initAppService, startReady); }

void startReady() { remoteServicesStart(&remote_readyService, startBoot); }
