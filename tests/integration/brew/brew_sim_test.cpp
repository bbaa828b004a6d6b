// The brew and payment services through touchui's real stack (protocol
// task, message handler, transport, coprocessor channels over real
// pseudo-terminals) against machine-sim: each case drives a drink from the
// recipe parameters to the finished brew and checks what the controller
// received.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "config/recipeExternals.h"
#include "config/recipes.h"
#include "remote/remoteMessageHandler.h"
#include "remote/remoteService_brew.h"
#include "remote/remoteService_pay.h"
#include "remote/remoteService_ready.h"
#include "support/touchui_stack.h"

namespace {

using namespace std::chrono_literals;

std::string log() { return touchui_test::loggedText(); }

bool inLog(const std::string& text) { return touchui_test::logged(text); }

// One request or answer of machine-sim's trace (repeats from its cache
// left out).
struct TraceLine {
    bool request;
    int code;
    std::string fields;
};

std::vector<TraceLine> traceLines(const sim_test::MachineSim& sim) {
    std::vector<TraceLine> lines;
    std::string t = sim.trace();
    std::regex re(" (req|ans) seq=\\d+ (\\d+)(?: \"([^\"]*)\")?( cached)?\n");
    for (std::sregex_iterator it(t.begin(), t.end(), re), end; it != end; ++it) {
        if ((*it)[4].matched) continue;
        lines.push_back({(*it)[1] == "req", std::stoi((*it)[2]), (*it)[3]});
    }
    return lines;
}

// The requests with code, in order.
std::vector<std::string> requests(const sim_test::MachineSim& sim, int code) {
    std::vector<std::string> out;
    for (const TraceLine& l : traceLines(sim))
        if (l.request && l.code == code) out.push_back(l.fields);
    return out;
}

int requestCount(const sim_test::MachineSim& sim, int code) { return static_cast<int>(requests(sim, code).size()); }

// The drink-related requests (status, credit and start-up traffic left
// out), in order.
std::vector<int> drinkRequests(const sim_test::MachineSim& sim) {
    std::vector<int> out;
    for (const TraceLine& l : traceLines(sim)) {
        bool drink = (l.code >= 26 && l.code <= 30) || l.code == 35 || l.code == 52 || l.code == 53 || l.code == 77;
        if (l.request && drink && (out.empty() || out.back() != l.code || l.code == 26 || l.code == 77)) {
            out.push_back(l.code);
        }
    }
    return out;
}

bool paidDrink = false;
bool mustPay() { return paidDrink; }

recipe_t makeRecipe(uint8_t jugCups) {
    recipe_t r{};
    r.Id[0] = 100;
    r.Multicup = jugCups;
    r.Active = 1;
    return r;
}

// The protocol stack alone (no screens), synchronised with the simulated
// machine.
class BrewSim : public touchui_test::SimTest {
protected:
    void SetUp() override {
        touchui_test::SimTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(sim.control("brew-time 1500").rfind("ok", 0), 0u);
        ASSERT_EQ(sim.control("sync 100").rfind("ok", 0), 0u);
        ASSERT_EQ(sim.control("price 150").rfind("ok", 0), 0u);
        paidDrink = false;
        remote_setBrewMustPayFunction(mustPay);
        stack.start();
        ASSERT_TRUE(stack.runUntilLogged("Application synched")) << log();
        recipe_setCupSize(1);
        recipe_clearFinetuneValues();
        recipe_getFinetuneValues()[6] = 1;
        recipe = makeRecipe(0);
    }
    void TearDown() override {
        if (HasFailure()) std::printf("machine-sim trace:\n%s\n", sim.trace().c_str());
    }
    // Runs until the brew service reports the brew finished.
    bool runToFinished(std::chrono::milliseconds limit = 10s) {
        return stack.runUntil([] { return remote_brewReady() && remote_brewFinished(); }, limit);
    }

    touchui_test::Stack stack{{.limit = 15s}};
    recipe_t recipe{};
};

TEST_F(BrewSim, FreeBrewSendsTheParametersInBlocksThenStartsAndFollowsTheBrew) {
    remote_startBrewSequence(&recipe);
    EXPECT_FALSE(remote_brewReady());
    ASSERT_TRUE(runToFinished()) << log();
    EXPECT_FALSE(remote_brewCancelled());
    EXPECT_EQ(remote_getBrewProgress(), 100);
    // The table's 78 records in blocks of 20, the check, the start, the
    // status polling; no payment.
    EXPECT_EQ(drinkRequests(sim), (std::vector<int>{26, 26, 26, 26, 27, 28, 30})) << sim.trace().substr(0, 4000);
    std::vector<std::string> start = requests(sim, 28);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0], "0;0;0;0;0;0;1;50");  // 7 fine-tune values, recipe index
    EXPECT_EQ(requests(sim, 27), (std::vector<std::string>{"0;50"}));
    std::string l = log();
    for (const char* line : {"Sending recipe parameters for ", "Starting brew", "Brew finished"}) {
        EXPECT_NE(l.find(line), std::string::npos) << line;
    }
    EXPECT_LT(l.find("Starting brew"), l.find("Brew finished"));
}

// Paid drinks: the payment between the parameters and the brew start.
struct PaymentCase {
    const char* name;
    const char* simSetup;     // control command before the start, or null
    bool coins;               // the customer pays once payment is possible
    bool cancel;              // the customer cancels once payment is possible
    bool brewed;
    int cancelCommands;       // 77 sent
    const char* paymentLine;  // logged at the end of the payment
    T_REMOTE_PAYMENT_STATE state;
};

void PrintTo(const PaymentCase& c, std::ostream* os) { *os << c.name; }

class BrewPayment : public BrewSim, public ::testing::WithParamInterface<PaymentCase> {};

TEST_P(BrewPayment, PaysOrRefusesBeforeTheBrewStart) {
    const PaymentCase& c = GetParam();
    paidDrink = true;
    if (c.simSetup != nullptr) {
        ASSERT_EQ(sim.control(c.simSetup).rfind("ok", 0), 0u);
    }
    remote_initPayment();
    remote_startBrewSequence(&recipe);
    if (c.coins || c.cancel) {
        ASSERT_TRUE(stack.runUntilLogged("Payment possible -> check status", 5s)) << log();
        // Pending while the credit does not cover the price.
        ASSERT_TRUE(stack.runUntil([] { return remote_paymentState() == REMOTE_PAYMENT_PENDING; }, 3s));
        stack.runFor(400ms);
        EXPECT_EQ(requestCount(sim, 28), 0);
        if (c.coins) {
            EXPECT_EQ(sim.control("coins 200").rfind("ok", 0), 0u);
        }
        if (c.cancel) remote_cancelPayment();
    }
    ASSERT_TRUE(runToFinished()) << log();
    stack.runFor(700ms);  // nothing follows
    EXPECT_EQ(remote_paymentState(), c.state);
    EXPECT_EQ(remote_brewCancelled(), !c.brewed);
    EXPECT_EQ(requestCount(sim, 28), c.brewed ? 1 : 0) << sim.trace().substr(0, 6000);
    EXPECT_EQ(requestCount(sim, 29), 0);
    EXPECT_EQ(requestCount(sim, 77), c.cancelCommands);
    EXPECT_EQ(requests(sim, 52), (std::vector<std::string>{"1"}));  // the fine-tuned cups
    std::string l = log();
    EXPECT_NE(l.find("Start payment"), std::string::npos);
    EXPECT_NE(l.find(c.paymentLine), std::string::npos) << c.paymentLine << "\n" << l;
    if (!c.brewed) {
        EXPECT_NE(l.find("Brew sequence initiation aborted"), std::string::npos);
    }
    std::vector<int> drink = drinkRequests(sim);
    if (c.brewed) {
        EXPECT_EQ(drink, (std::vector<int>{26, 26, 26, 26, 27, 52, 53, 28, 30}));
        EXPECT_EQ(sim.control("get credit"), "ok 50");
    } else if (c.cancel) {
        // The status carries the cancel flag; 77 once; the status polled
        // until the controller reports the end.
        EXPECT_EQ(drink, (std::vector<int>{26, 26, 26, 26, 27, 52, 53, 77, 53}));
        std::vector<std::string> status = requests(sim, 53);
        EXPECT_EQ(status.front(), "0");
        EXPECT_EQ(status.back(), "1");
    } else {
        EXPECT_EQ(drink, (std::vector<int>{26, 26, 26, 26, 27, 52}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrewPayment,
    ::testing::Values(
        PaymentCase{"Paid", nullptr, true, false, true, 0, "Payment successful", REMOTE_PAYMENT_SUCCESSFUL},
        PaymentCase{"Refused", "pay impossible", false, false, false, 0, "Payment not possible",
                    REMOTE_PAYMENT_FAILED},
        PaymentCase{"Cancelled", nullptr, false, true, false, 1, "Payment not successful", REMOTE_PAYMENT_FAILED}),
    [](const ::testing::TestParamInfo<PaymentCase>& info) { return std::string(info.param.name); });

// A stop while the parameters are still being sent: no brew start, and a
// drink that had to be paid is not offered for payment.
class BrewEarlyStop : public BrewSim, public ::testing::WithParamInterface<bool> {};

TEST_P(BrewEarlyStop, StopWhileTheParametersAreSentStartsNoBrew) {
    paidDrink = GetParam();
    remote_startBrewSequence(&recipe);
    remote_task();
    remote_stopBrew();
    ASSERT_TRUE(runToFinished()) << log();
    stack.runFor(700ms);
    EXPECT_TRUE(remote_brewCancelled());
    EXPECT_TRUE(remote_brewStopRequested());
    EXPECT_EQ(requestCount(sim, 28), 0);
    EXPECT_EQ(requestCount(sim, 29), 0);
    EXPECT_EQ(drinkRequests(sim), (std::vector<int>{26, 26, 26, 26, 27}));
    std::string l = log();
    EXPECT_NE(l.find("Brew sequence initiation aborted"), std::string::npos);
    EXPECT_EQ(l.find("Starting brew"), std::string::npos);
    EXPECT_EQ(l.find("Start payment"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrewEarlyStop, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Paid" : "Free");
                         });

// Stops of a running brew: by touchui or by the controller.
class BrewStop : public BrewSim, public ::testing::WithParamInterface<bool> {};

TEST_P(BrewStop, ARunningBrewEndsCancelled) {
    bool byController = GetParam();
    remote_startBrewSequence(&recipe);
    ASSERT_TRUE(stack.runUntilLogged("Starting brew", 5s)) << log();
    ASSERT_TRUE(stack.runUntil([] { return remote_getBrewProgress() > 0; }, 3s));
    if (byController) {
        EXPECT_EQ(sim.control("brew-cancel").rfind("ok", 0), 0u);
    } else {
        remote_stopBrew();
    }
    ASSERT_TRUE(runToFinished()) << log();
    EXPECT_TRUE(remote_brewCancelled());
    EXPECT_LT(remote_getBrewProgress(), 100);
    EXPECT_EQ(requestCount(sim, 28), 1);
    EXPECT_EQ(requestCount(sim, 29), byController ? 0 : 1);
    EXPECT_EQ(inLog("Stop brew"), !byController);
    // The status is polled on to the end.
    std::vector<std::string> status = requests(sim, 30);
    EXPECT_GE(status.size(), 2u);
    EXPECT_NE(log().find("Brew finished"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrewStop, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ByTheController" : "ByTouchui");
                         });

// The key switch of the parameters-ready check: 1 from 3 jug cups on.
class BrewKeySwitch : public BrewSim, public ::testing::WithParamInterface<std::pair<int, const char*>> {};

TEST_P(BrewKeySwitch, FollowsTheJugCups) {
    recipe = makeRecipe(static_cast<uint8_t>(GetParam().first));
    remote_startBrewSequence(&recipe);
    ASSERT_TRUE(stack.runUntilLogged("Starting brew", 5s)) << log();
    EXPECT_EQ(requests(sim, 27), (std::vector<std::string>{GetParam().second}));
    EXPECT_EQ(remote_recipeParametersReadyRecord()->keySwitch, GetParam().second[0] - '0');
}

INSTANTIATE_TEST_SUITE_P(Cases, BrewKeySwitch,
                         ::testing::Values(std::make_pair(4, "1;50"), std::make_pair(3, "1;50"),
                                           std::make_pair(2, "0;50")),
                         [](const ::testing::TestParamInfo<std::pair<int, const char*>>& info) {
                             return std::to_string(info.param.first) + "JugCups";
                         });

// The position of the first brew status answer reporting finished (the
// size when there is none).
size_t finishedStatus(const std::vector<TraceLine>& lines) {
    std::regex finished("\\d+;\\d+;\\d+;1;\\d+");
    for (size_t i = 0; i < lines.size(); i++) {
        if (!lines[i].request && lines[i].code == 30 && std::regex_match(lines[i].fields, finished)) return i;
    }
    return lines.size();
}

TEST_F(BrewSim, NoCreditPollBetweenTheBrewStartAndTheFinishedStatus) {
    stack.runFor(700ms);
    ASSERT_GE(requestCount(sim, 50), 1);  // polled before the brew
    remote_startBrewSequence(&recipe);
    ASSERT_TRUE(runToFinished()) << log();
    EXPECT_FALSE(remote_creditPollingPaused());
    stack.runFor(700ms);
    std::vector<TraceLine> lines = traceLines(sim);
    size_t start = 0;
    while (start < lines.size() && !(lines[start].request && lines[start].code == 28)) start++;
    size_t finished = finishedStatus(lines);
    ASSERT_LT(start, finished);
    ASSERT_LT(finished, lines.size());
    for (size_t i = start; i < finished; i++) {
        EXPECT_FALSE(lines[i].request && lines[i].code == 50) << i;
    }
    bool resumed = false;
    for (size_t i = finished; i < lines.size(); i++) resumed = resumed || (lines[i].request && lines[i].code == 50);
    EXPECT_TRUE(resumed);  // after the brew
}

TEST_F(BrewSim, TheCreditIsPolledAndPausingItLeavesThePaymentRunning) {
    for (const char* c : {"credit 120", "tokens 3", "payment-type 4", "price-policy 1", "change 1"}) {
        ASSERT_EQ(sim.control(c).rfind("ok", 0), 0u) << c;
    }
    int before = requestCount(sim, 50);
    stack.runFor(1500ms);
    EXPECT_GE(requestCount(sim, 50) - before, 4);  // every 300 ms
    EXPECT_LE(requestCount(sim, 50) - before, 6);
    EXPECT_EQ(remote_getCredit(), 120);
    EXPECT_EQ(remote_getTokens(), 3);
    EXPECT_TRUE(remote_cashlessPayment());
    EXPECT_TRUE(remote_pricePolicyLow());
    EXPECT_FALSE(remote_pricePolicyNormal());
    EXPECT_FALSE(remote_pricePolicyFree());
    EXPECT_EQ(remote_getChangeLevel(), EC_ALMOST_OUT_OF_CHANGE);
    // The recipe logic reads the same values.
    EXPECT_EQ(recipe_getExternals()->credit(), 120);
    EXPECT_EQ(recipe_getExternals()->tokens(), 3);
    EXPECT_EQ(recipe_getExternals()->pricePolicy(), 1);

    remote_pausePollCredit();
    stack.runFor(400ms);
    size_t paused = traceLines(sim).size();
    paidDrink = true;
    remote_startBrewSequence(&recipe);
    ASSERT_TRUE(stack.runUntilLogged("Payment possible -> check status", 5s)) << log();
    EXPECT_EQ(sim.control("coins 100").rfind("ok", 0), 0u);
    ASSERT_TRUE(stack.runUntilLogged("Payment successful", 5s)) << log();
    ASSERT_TRUE(runToFinished()) << log();
    EXPECT_EQ(requestCount(sim, 28), 1);
    stack.runFor(700ms);
    // Paused throughout, resumed by the finished brew.
    std::vector<TraceLine> lines = traceLines(sim);
    size_t finished = finishedStatus(lines);
    ASSERT_LT(finished, lines.size());
    for (size_t i = paused; i < finished; i++) {
        EXPECT_FALSE(lines[i].request && lines[i].code == 50) << i;
    }
    bool resumed = false;
    for (size_t i = finished; i < lines.size(); i++) resumed = resumed || (lines[i].request && lines[i].code == 50);
    EXPECT_TRUE(resumed);
}

// The remote vend: the controller asks for a recipe; the recipe screen's
// handler starts its sequence, which asks for payment of a priced drink.
recipe_t* vendRecipe = nullptr;
int vendedPosition = 0;
bool vendHandler(uint8_t position) {
    vendedPosition = position;
    remote_startBrewSequence(vendRecipe);
    return true;
}

TEST_F(BrewSim, ARemoteVendOfAPricedRecipeIsPaidBeforeItBrews) {
    paidDrink = true;  // what the customer screens report for a priced recipe
    vendRecipe = &recipe;
    remote_setRemoteVendRequestHandler(vendHandler);
    ASSERT_EQ(sim.control("credit 150").rfind("ok", 0), 0u);
    ASSERT_EQ(sim.control("async 159 3").rfind("ok", 0), 0u);
    ASSERT_TRUE(runToFinished()) << log();
    EXPECT_EQ(vendedPosition, 3);
    EXPECT_FALSE(remote_brewCancelled());
    EXPECT_EQ(remote_paymentState(), REMOTE_PAYMENT_SUCCESSFUL);
    EXPECT_EQ(drinkRequests(sim), (std::vector<int>{26, 26, 26, 26, 27, 52, 53, 28, 30}));
    // The controller that asked for the vend answers the payment: paid at
    // once, the customer's credit untouched.
    EXPECT_EQ(sim.control("get credit"), "ok 150");
    EXPECT_EQ(sim.control("get vend-nacks"), "ok 0");
}

// A remote vend of a free drink does not pay the next customer's drink.
TEST_F(BrewSim, AFreeRemoteVendLeavesTheNextPaymentToTheCustomer) {
    vendRecipe = &recipe;
    remote_setRemoteVendRequestHandler(vendHandler);
    ASSERT_EQ(sim.control("async 159 3").rfind("ok", 0), 0u);
    ASSERT_TRUE(stack.runUntil([] { return vendedPosition == 3; }, 5s)) << log();
    ASSERT_TRUE(runToFinished()) << log();
    EXPECT_EQ(requestCount(sim, 52), 0);
    paidDrink = true;
    remote_initPayment();
    remote_startBrewSequence(&recipe);
    ASSERT_TRUE(stack.runUntilLogged("Payment possible -> check status", 5s)) << log();
    stack.runFor(700ms);
    EXPECT_EQ(remote_paymentState(), REMOTE_PAYMENT_PENDING) << "no credit, price 150";
    EXPECT_EQ(requestCount(sim, 28), 1);
}

// A controller without a price of its own asks the price the recipe
// parameters gave it (here the normal price of the normal size).
TEST_F(BrewSim, APaymentAsksTheRecipesPriceFromItsParameters) {
    paidDrink = true;
    ASSERT_EQ(sim.control("price 0").rfind("ok", 0), 0u);
    rec_set16(recipe.PriceHighNormal, 120);
    remote_initPayment();
    remote_startBrewSequence(&recipe);
    ASSERT_TRUE(stack.runUntilLogged("Payment possible -> check status", 5s)) << log();
    EXPECT_EQ(sim.control("get pay_price"), "ok 120");
    EXPECT_EQ(sim.control("coins 100").rfind("ok", 0), 0u);
    stack.runFor(700ms);
    EXPECT_EQ(remote_paymentState(), REMOTE_PAYMENT_PENDING) << "100 does not pay 120";
    EXPECT_EQ(requestCount(sim, 28), 0);
    EXPECT_EQ(sim.control("coins 30").rfind("ok", 0), 0u);
    ASSERT_TRUE(runToFinished()) << log();
    EXPECT_EQ(remote_paymentState(), REMOTE_PAYMENT_SUCCESSFUL);
    EXPECT_EQ(requestCount(sim, 28), 1);
    EXPECT_EQ(sim.control("get credit"), "ok 10");
}

TEST_F(BrewSim, AClearDuringABrewResumesTheCreditPolling) {
    remote_startBrewSequence(&recipe);
    ASSERT_TRUE(stack.runUntilLogged("Starting brew", 5s)) << log();
    EXPECT_TRUE(remote_creditPollingPaused());
    remote_clearRecipeParameters();
    ASSERT_TRUE(stack.runUntil([&] { return requestCount(sim, 35) == 1; }, 3s));
    EXPECT_FALSE(remote_creditPollingPaused());
    int credit = requestCount(sim, 50);
    stack.runFor(700ms);
    EXPECT_GT(requestCount(sim, 50), credit);
    EXPECT_TRUE(remote_brewReady());
}

TEST_F(BrewSim, ClearForgetsTheParametersAndLeavesTheBrewReady) {
    remote_clearRecipeParameters();
    EXPECT_TRUE(remote_brewReady());
    ASSERT_TRUE(stack.runUntil([&] { return requestCount(sim, 35) == 1; }, 3s));
    stack.runFor(500ms);
    EXPECT_EQ(drinkRequests(sim), (std::vector<int>{35}));
    EXPECT_TRUE(inLog("Clear recipe parameters"));
    EXPECT_FALSE(remote_brewFinished());
}

}  // namespace
