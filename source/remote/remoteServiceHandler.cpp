// The service framework.
#include "remote/remoteServiceHandler.h"

#include <cassert>

#include "bsp/sysTick.h"

namespace {

// The paused mark's value: a function that is never called.
void pausedMark(const T_REMOTE_SERVICE*) {}

constexpr uint16_t TICK_MS = 100;

const T_REMOTE_SERVICE* topService = nullptr;
// Low 16 bits of msTicker up to which time has been turned into ticks.
uint16_t tickStamp = 0;
uint32_t walkNumber = 0;

void visit(const T_REMOTE_SERVICE* service, bool tick) {
    T_REMOTE_SERVICE_DATA* d = service->data;
    // A record last visited in an older walk resets its count here, so no separate pass over the
    // tree is needed.
    if (d->walk != walkNumber) {
        d->walk = walkNumber;
        d->visits = 0;
    }
    if (d->visits < 255) d->visits++;
    // Init and ready, the two parents of the shared services, are never
    // active together.
    assert(d->visits == 1);

    // Children are cleared before onStart runs, so a child that onStart starts keeps its request
    // and runs in this same walk.
    if (d->start) {
        if (service->services != nullptr) {
            for (const T_REMOTE_SERVICE* const* c = service->services; *c != nullptr; c++) {
                (*c)->data->handler = nullptr;
                (*c)->data->start = false;
            }
        }
        d->start = false;
        d->handler = nullptr;
        d->delayCounter = 0;
        if (service->onStart != nullptr) service->onStart(service);
    }
    // An inactive service hides its whole subtree: a start request on a child stays pending until
    // this service is active.
    if (d->handler == nullptr) return;
    if (d->handler != servicePaused) {
        if (d->delayCounter == 0) {
            // Loaded before the call, so a delay set by the handler itself replaces the period.
            d->delayCounter = d->period;
            d->handler(service);
            if (d->handler == nullptr) return;
        }
        // The walk that runs the handler can also count: period 5 loaded on a tick walk leaves 4.
        if (tick && d->delayCounter != 0) d->delayCounter--;
    }
    if (service->services == nullptr) return;
    for (const T_REMOTE_SERVICE* const* c = service->services; *c != nullptr; c++) visit(*c, tick);
}

}  // namespace

const T_SERVICE_HANDLER servicePaused = pausedMark;

void remoteServicesInit(const T_REMOTE_SERVICE* service, T_SERVICE_ON_FINISH onFinish) {
    topService = service;
    tickStamp = msTicker.load();
    remoteServicesStart(service, onFinish);
}

void remoteServicesStart(const T_REMOTE_SERVICE* service, T_SERVICE_ON_FINISH onFinish) {
    if (service == nullptr) return;
    service->data->onFinish = onFinish;
    service->data->start = true;
}

void remoteServicesSetOnFinish(const T_REMOTE_SERVICE* service, T_SERVICE_ON_FINISH onFinish) {
    if (service != nullptr) service->data->onFinish = onFinish;
}

void remoteServicesSetHandler(const T_REMOTE_SERVICE* service, T_SERVICE_HANDLER handler) {
    // With period 0 the counter stays 0, so the handler runs on every walk until it is replaced.
    remoteServicesSetHandlerPeriodic(service, handler, 0, 0);
}

void remoteServicesSetHandlerDelay(const T_REMOTE_SERVICE* service, T_SERVICE_HANDLER handler, uint16_t delay) {
    remoteServicesSetHandlerPeriodic(service, handler, 0, delay);
}

void remoteServicesSetHandlerPeriodic(const T_REMOTE_SERVICE* service, T_SERVICE_HANDLER handler, uint16_t period,
                                      uint16_t delay) {
    if (service == nullptr) return;
    service->data->handler = handler;
    service->data->period = period;
    service->data->delayCounter = delay;
}

void remoteServicesPause(const T_REMOTE_SERVICE* service) { remoteServicesSetHandlerPeriodic(service, servicePaused, 0, 0); }

void remoteServicesFinish(const T_REMOTE_SERVICE* service) {
    if (service == nullptr) return;
    // Cleared first, so onFinish may give this same service a new handler or start it again.
    service->data->handler = nullptr;
    if (service->data->onFinish != nullptr) service->data->onFinish();
}

void remoteServicesTask() {
    bool tick = false;
    // The 16-bit difference survives wrap-around: stamp 65500 and ticker 64 give 100, a tick.
    if (static_cast<uint16_t>(msTicker.load() - tickStamp) > TICK_MS - 1) {
        tick = true;
        // Advances by one tick, not to the current time, so a late pass loses nothing: 250 ms
        // behind gives ticks on two successive walks.
        tickStamp = static_cast<uint16_t>(tickStamp + TICK_MS);
    }
    walkNumber++;
    if (topService != nullptr) visit(topService, tick);
}

uint32_t remoteServicesWalkNumber() { return walkNumber; }
