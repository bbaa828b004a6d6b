// The service framework with the tick driven by the test, and the fixed
// tree of the controller protocol.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bsp/sysTick.h"
#include "remote/remoteServiceHandler.h"
#include "remote/remoteService_boot.h"
#include "remote/remoteService_brew.h"
#include "remote/remoteService_counters.h"
#include "remote/remoteService_data.h"
#include "remote/remoteService_flash.h"
#include "remote/remoteService_functions.h"
#include "remote/remoteService_initApp.h"
#include "remote/remoteService_json.h"
#include "remote/remoteService_main.h"
#include "remote/remoteService_modelParameters.h"
#include "remote/remoteService_pay.h"
#include "remote/remoteService_ready.h"
#include "remote/remoteService_rtc.h"

namespace {

std::vector<std::string> trace;
int runs = 0;
int finishes = 0;

void note(const char* what) { trace.emplace_back(what); }

// --- a small tree: top -> parent -> (childA -> grand, childB)
T_REMOTE_SERVICE_DATA topData, parentData, childAData, childBData, grandData;
void parentStart(const T_REMOTE_SERVICE*) { note("parent start"); }
void childBStart(const T_REMOTE_SERVICE*) { note("childB start"); }
extern const T_REMOTE_SERVICE grand;
extern const T_REMOTE_SERVICE childA;
extern const T_REMOTE_SERVICE childB;
extern const T_REMOTE_SERVICE parent;
const T_REMOTE_SERVICE grand = {nullptr, &grandData, nullptr};
const T_REMOTE_SERVICE* const childAKids[] = {&grand, nullptr};
const T_REMOTE_SERVICE childA = {nullptr, &childAData, childAKids};
const T_REMOTE_SERVICE childB = {childBStart, &childBData, nullptr};
const T_REMOTE_SERVICE* const parentKids[] = {&childA, &childB, nullptr};
const T_REMOTE_SERVICE parent = {parentStart, &parentData, parentKids};
const T_REMOTE_SERVICE* const topKids[] = {&parent, nullptr};
void topStart(const T_REMOTE_SERVICE* s);
const T_REMOTE_SERVICE top = {topStart, &topData, topKids};

void idle(const T_REMOTE_SERVICE*) {}
// Without a handler top would be inactive after its start, and the services below it would not be
// walked.
void topStart(const T_REMOTE_SERVICE* s) { remoteServicesSetHandler(s, idle); }
void count(const T_REMOTE_SERVICE*) { runs++; }
// Pausing from within the handler ends further calls, so a second run in the delay test would be
// an error.
void countAndPause(const T_REMOTE_SERVICE* s) {
    runs++;
    remoteServicesPause(s);
}
void grandRuns(const T_REMOTE_SERVICE*) { note("grand"); }
void childARuns(const T_REMOTE_SERVICE*) { note("childA"); }
void childBRuns(const T_REMOTE_SERVICE*) { note("childB"); }
void finishSelf(const T_REMOTE_SERVICE* s) {
    note("childA finishes");
    remoteServicesFinish(s);
}
void onFinish() { finishes++; }

class Services : public ::testing::Test {
protected:
    // The tree's data is static and outlives a test, so handlers left by the previous one are
    // wiped before the tree is initialised again. The clock base of 5000 gives the 5300 and 5400
    // in the catch-up test.
    void SetUp() override {
        trace.clear();
        runs = 0;
        finishes = 0;
        for (T_REMOTE_SERVICE_DATA* d : {&topData, &parentData, &childAData, &childBData, &grandData}) *d = {};
        msTicker = 5000;
        remoteServicesInit(&top, nullptr);
        remoteServicesTask();  // top starts; its handler keeps it active
    }
    // n walks, ms apart.
    void walk(int n, uint16_t ms = 0) {
        // The clock moves before the walk, so the walk sees the new time; with ms at 0 only the
        // number of walks counts.
        for (int i = 0; i < n; i++) {
            msTicker.fetch_add(ms);
            remoteServicesTask();
        }
    }
};

// The request to start childB is kept while its parent has no handler: five walks over 500 ms do
// nothing, then one walk under an active parent runs the start function.
TEST_F(Services, StartedUnderAnInactiveParentItWaits) {
    remoteServicesStart(&childB, onFinish);
    walk(5, 100);
    EXPECT_TRUE(trace.empty());
    remoteServicesSetHandler(&parent, idle);
    walk(1);
    EXPECT_EQ(trace, std::vector<std::string>{"childB start"});
}

// A pass runs a service before its children, and grand has a handler of its own, so its absence
// from the trace shows that finishing childA cuts off the subtree at once.
TEST_F(Services, FinishingInItsHandlerSkipsItsChildrenInThatPass) {
    remoteServicesSetHandler(&parent, idle);
    remoteServicesSetHandler(&grand, grandRuns);
    remoteServicesSetHandler(&childA, finishSelf);
    remoteServicesSetOnFinish(&childA, onFinish);
    walk(1);
    EXPECT_EQ(trace, std::vector<std::string>{"childA finishes"});
    EXPECT_EQ(finishes, 1);
    walk(3);
    EXPECT_EQ(trace.size(), 1u);  // the subtree stays inactive
    EXPECT_EQ(childAData.handler, nullptr);
}

// The period counts ticks of 100 ms: 100 walks of 10 ms make 1000 ms, so ten runs. The second
// round checks that the rate holds after the first second.
TEST_F(Services, PeriodOneRunsTenTimesASecond) {
    remoteServicesSetHandler(&parent, idle);
    remoteServicesSetHandlerPeriodic(&childB, count, 1, 0);
    walk(100, 10);
    EXPECT_EQ(runs, 10);
    runs = 0;
    walk(100, 10);
    EXPECT_EQ(runs, 10);
}

// The first walk also shows that the order is depth first: grand runs between childA and childB.
// parentStart sets no handler, so the second trace holds the start alone.
TEST_F(Services, StartingAServiceStopsItsRunningChildren) {
    remoteServicesSetHandler(&parent, idle);
    remoteServicesSetHandler(&childA, childARuns);
    remoteServicesSetHandler(&childB, childBRuns);
    remoteServicesSetHandler(&grand, grandRuns);
    walk(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"childA", "grand", "childB"}));
    trace.clear();
    remoteServicesStart(&parent, nullptr);
    walk(1);
    EXPECT_EQ(trace, std::vector<std::string>{"parent start"});
    EXPECT_EQ(childAData.handler, nullptr);
    EXPECT_EQ(childBData.handler, nullptr);
    // The grandchild is not a direct child: untouched, but not walked now.
    EXPECT_NE(grandData.handler, nullptr);
}

TEST_F(Services, TheTickCatchesUpAfterAStall) {
    remoteServicesSetHandler(&parent, idle);
    remoteServicesSetHandlerPeriodic(&childB, count, 1, 0);
    // No time has passed since SetUp, yet the handler runs: with 0 as the last argument it is due
    // at once.
    walk(1);
    EXPECT_EQ(runs, 1);
    runs = 0;
    // 350 ms without a walk: three ticks follow at once, then none until
    // the stamp (5300) is 100 ms behind again.
    msTicker.fetch_add(350);
    // Ten walks leave room for more than three runs, so the count proves that 350 ms gives three
    // whole ticks; the other 50 ms still count towards the next.
    walk(10);
    EXPECT_EQ(runs, 3);
    runs = 0;
    // From 5350 this gives 5399, 99 ms past the stamp and one short of a tick.
    walk(1, 49);  // 5399
    walk(3);
    EXPECT_EQ(runs, 0);
    walk(1, 1);   // 5400: a tick
    walk(3);
    EXPECT_EQ(runs, 1);
}

// The delay counts ticks of 100 ms, so 6000 of them are 600 s. The 16-bit millisecond clock wraps
// nine times on the way, so a single difference of two clock values could not measure this delay.
TEST_F(Services, DelayOf6000IsTenMinutes) {
    remoteServicesSetHandler(&parent, idle);
    remoteServicesSetHandlerDelay(&childB, countAndPause, 6000);
    // One walk every 100 ms: the handler runs once, after 10 minutes.
    int walks = 0;
    // The limit of 7000 walks ends the loop if the handler does not run; the checks below then
    // fail instead of the test hanging.
    while (runs == 0 && walks < 7000) {
        walk(1, 100);
        walks++;
    }
    EXPECT_EQ(runs, 1);
    EXPECT_GE(walks, 6000);
    EXPECT_LE(walks, 6001);
    walk(100, 100);
    EXPECT_EQ(runs, 1);
}

// Pausing stores servicePaused as the handler, and because that is not null the parent still
// counts as active. The last check matters for this: a null servicePaused would look the same as
// an inactive service.
TEST_F(Services, APausedParentStillWalksItsChildren) {
    remoteServicesPause(&parent);
    remoteServicesSetHandler(&childB, childBRuns);
    walk(1);
    EXPECT_EQ(trace, std::vector<std::string>{"childB"});
    EXPECT_EQ(parentData.handler, servicePaused);
    EXPECT_NE(servicePaused, nullptr);
}

// --- the fixed tree

void mark(const T_REMOTE_SERVICE* s) {
    // Compares addresses, so one handler can serve the whole tree and the trace names the service
    // the walk reached. A service not listed here leaves no mark.
    if (s == &getStartupStatusService) note("startupStatus");
    if (s == &remote_rtcService) note("rtc");
    if (s == &setTimeService) note("setTime");
    if (s == &setDateService) note("setDate");
    if (s == &remote_jsonService) note("json");
    if (s == &remote_brewService) note("brew");
    if (s == &brewStopService) note("brewStop");
    if (s == &remote_payService) note("pay");
    if (s == &payForDrinkService) note("payForDrink");
    if (s == &remote_functionsService) note("functions");
    if (s == &setFunctionService) note("setFunction");
    if (s == &remote_modelParametersService) note("modelParameters");
    if (s == &remote_countersService) note("counters");
    if (s == &remote_dataService) note("data");
    if (s == &inMenuService) note("inMenu");
    if (s == &extraService) note("extra");
    if (s == &remote_flashService) note("flash");
}

TEST(ServiceTree, BootInitReadyWithTheSharedServicesOncePerWalk) {
    msTicker = 0;
    remoteServicesInit(&remote_mainService, nullptr);
    remoteServicesTask();
    // Main is active for ever; the boot phase was started (its steps come later).
    ASSERT_NE(remote_mainService.data->handler, nullptr);

    // Boot with the flash service below it.
    remoteServicesPause(&remote_bootService);
    remoteServicesSetHandler(&remote_flashService, mark);
    trace.clear();
    remoteServicesTask();
    EXPECT_EQ(trace, std::vector<std::string>{"flash"});

    // Initialisation: both shared services run under it, once each.
    remote_bootService.data->handler = nullptr;
    // The boot handler is null now, so that branch is inactive. The flash service still has its
    // handler, and its absence from the next trace shows that it was reached through boot.
    remoteServicesPause(&remote_initAppService);
    remoteServicesSetHandlerPeriodic(&remote_modelParametersService, mark, 0, 0);
    remoteServicesSetHandlerPeriodic(&remote_countersService, mark, 0, 0);
    trace.clear();
    remoteServicesTask();
    EXPECT_EQ(trace, (std::vector<std::string>{"modelParameters", "counters"}));
    EXPECT_EQ(remote_modelParametersService.data->visits, 1);
    EXPECT_EQ(remote_countersService.data->visits, 1);

    // Ready: every child in the listed order, the shared ones once.
    remote_initAppService.data->handler = nullptr;
    remoteServicesPause(&remote_readyService);
    // This loop sets the handlers in the order of the expected trace, but the calls follow the
    // order in which the walk meets the services.
    for (const T_REMOTE_SERVICE* s :
         {&getStartupStatusService, &remote_rtcService, &setTimeService, &setDateService, &remote_jsonService,
          &remote_brewService, &brewStopService, &remote_payService, &payForDrinkService, &remote_functionsService,
          &setFunctionService, &remote_modelParametersService, &remote_countersService, &remote_dataService,
          &inMenuService, &extraService}) {
        remoteServicesSetHandler(s, mark);
    }
    trace.clear();
    remoteServicesTask();
    EXPECT_EQ(trace, (std::vector<std::string>{"startupStatus", "rtc", "setTime", "setDate", "json", "brew",
                                               "brewStop", "pay", "payForDrink", "functions", "setFunction",
                                               "modelParameters", "counters", "data", "inMenu", "extra"}));
    // Still 1 after another walk under the other parent, so visits does not add up from walk to
    // walk.
    EXPECT_EQ(remote_modelParametersService.data->visits, 1);
    EXPECT_EQ(remote_countersService.data->visits, 1);
}

// The counters service is a child of both the initialisation and the ready service, so only one of
// these may be active at a time. With both active one walk reaches it twice: with NDEBUG the walk
// completes and visits is 2, otherwise the walk must die with a message naming visits.
TEST(ServiceTree, BothParentsActiveIsCaught) {
    msTicker = 0;
    remoteServicesInit(&remote_mainService, nullptr);
    remoteServicesTask();
    remoteServicesPause(&remote_initAppService);
    remoteServicesPause(&remote_readyService);
    remoteServicesPause(&remote_countersService);
#ifdef NDEBUG
    remoteServicesTask();
    EXPECT_EQ(remote_countersService.data->visits, 2);
#else
    EXPECT_DEATH(remoteServicesTask(), "visits");
#endif
}

}  // namespace
