#pragma once
// The service framework: small cooperative state machines in a fixed tree,
// walked once per pass of the controller protocol's task.
//
// A service has at most one handler (its current state). The handler runs
// when the service's delay has counted down (ticks of 100 ms), issues at
// most one command and then pauses until the command's completion moves it
// on, or sets its next handler.
#include <cstdint>

struct S_REMOTE_SERVICE;
typedef S_REMOTE_SERVICE T_REMOTE_SERVICE;

typedef void (*T_SERVICE_HANDLER)(const T_REMOTE_SERVICE* service);
typedef void (*T_SERVICE_ON_FINISH)();

struct T_REMOTE_SERVICE_DATA {
    T_SERVICE_ON_FINISH onFinish;  // called by remoteServicesFinish
    T_SERVICE_HANDLER handler;     // none = inactive, or servicePaused
    uint16_t delayCounter;         // ticks until the handler runs next
    uint16_t period;               // ticks loaded into delayCounter when it runs
    bool start;                    // start request, honoured on the next walk
    // Visits in the walk numbered walk (each service is visited at most
    // once per walk; two services have two parents).
    uint32_t walk;
    uint8_t visits;
};

struct S_REMOTE_SERVICE {
    void (*onStart)(const T_REMOTE_SERVICE* service);  // or none
    T_REMOTE_SERVICE_DATA* data;
    const T_REMOTE_SERVICE* const* services;           // children ending with none, or none
};

// The paused mark: a paused service does not run its own handler, but its
// children are walked. Distinct from none and from every handler.
extern const T_SERVICE_HANDLER servicePaused;

// Makes service the top of the tree and starts it.
void remoteServicesInit(const T_REMOTE_SERVICE* service, T_SERVICE_ON_FINISH onFinish);
// Start on the next walk that reaches the service (its direct children stop).
void remoteServicesStart(const T_REMOTE_SERVICE* service, T_SERVICE_ON_FINISH onFinish);
void remoteServicesSetOnFinish(const T_REMOTE_SERVICE* service, T_SERVICE_ON_FINISH onFinish);
// Handler, delay 0, period 0: runs when the walk next reaches the service.
void remoteServicesSetHandler(const T_REMOTE_SERVICE* service, T_SERVICE_HANDLER handler);
// Runs once after delay ticks.
void remoteServicesSetHandlerDelay(const T_REMOTE_SERVICE* service, T_SERVICE_HANDLER handler, uint16_t delay);
// Runs after delay ticks, then every period ticks.
void remoteServicesSetHandlerPeriodic(const T_REMOTE_SERVICE* service, T_SERVICE_HANDLER handler, uint16_t period,
                                      uint16_t delay);
// Handler = the paused mark, delay and period 0.
void remoteServicesPause(const T_REMOTE_SERVICE* service);
// Handler = none, then the finish function, if any.
void remoteServicesFinish(const T_REMOTE_SERVICE* service);
// One walk from the top service.
void remoteServicesTask();

// The number of the last walk (counts from 1).
uint32_t remoteServicesWalkNumber();
