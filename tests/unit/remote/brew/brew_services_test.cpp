// The brew and payment services with the message queue replaced: every
// command the services queue is recorded (and encoded, as the handler
// would), the test answers it by filling its record and calling its
// completion, and can make the queue refuse entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bsp/sysTick.h"
#include "config/recipes.h"
#include "remote/remoteCmd_brew.h"
#include "remote/remoteCmd_pay.h"
#include "remote/remoteMessageHandler.h"
#include "remote/remoteServiceHandler.h"
#include "remote/remoteService_brew.h"
#include "remote/remoteService_pay.h"
#include "remote/remoteService_recipeParameters.h"
#include "support/log_capture.h"

namespace {

// One accepted command. data is the pointer the service passed in, not a copy, so a test that
// writes through it changes the record the service handed over.
struct Queued {
    const T_CMD_CALLBACK* callback;
    void* data;
    // May be null; answer() then treats the command as answered without calling anything.
    T_MESSAGE_RESPONSE response;
};

std::vector<Queued> queued;
bool refuse = false;
int refused = 0;
uint8_t message[MESSAGE_ENTRY_SIZE];

}  // namespace

// The name is __wrap_ plus the mangled name of remote_sendCommand, the form the GNU linker's
// --wrap option redirects calls to. extern "C" keeps it from being mangled again. If the parameter
// types of remote_sendCommand change, the mangled part must change with them.
extern "C" bool __wrap__Z18remote_sendCommandPK14T_CMD_CALLBACKPvPFvvES4_(const T_CMD_CALLBACK* callback, void* data,
                                                                          T_MESSAGE_RESPONSE response,
                                                                          T_MESSAGE_FAILURE failure);
extern "C" bool __wrap__Z18remote_sendCommandPK14T_CMD_CALLBACKPvPFvvES4_(const T_CMD_CALLBACK* callback, void* data,
                                                                          T_MESSAGE_RESPONSE response,
                                                                          T_MESSAGE_FAILURE) {
    // A refused command is neither encoded nor recorded, so refused counts the attempts and queued
    // stays as it was.
    if (refuse) {
        refused++;
        return false;
    }
    // The encoder needs its buffer before send adds fields to it. One buffer serves all commands,
    // each overwriting the last.
    remoteNEE_setMessage(message);
    callback->send(data);
    queued.push_back({callback, data, response});
    return true;
}

namespace {

void topStart(const T_REMOTE_SERVICE* service);
void idle(const T_REMOTE_SERVICE*) {}
T_REMOTE_SERVICE_DATA topData;
// The list of children ends with a null pointer.
const T_REMOTE_SERVICE* const topChildren[] = {&remote_brewService, &remote_payService, nullptr};
const T_REMOTE_SERVICE top = {topStart, &topData, topChildren};
void topStart(const T_REMOTE_SERVICE* service) { remoteServicesSetHandler(service, idle); }

// Stays false in these tests, so the brews here start without a payment.
bool paid = false;
bool mustPay() { return paid; }

int finishedCalls = 0;
bool finishedPaid = false;
void onFinish(bool p) {
    finishedCalls++;
    finishedPaid = p;
}

class BrewServices : public ::testing::Test {
protected:
    // The final clear drops whatever the start-up walks queued, so the counts in a test begin at
    // zero. finishedCalls is not reset here; the payment test does that itself.
    void SetUp() override {
        queued.clear();
        refuse = false;
        refused = 0;
        remote_setBrewMustPayFunction(mustPay);
        remoteServicesInit(&top, nullptr);
        walk();
        remoteServicesStart(&remote_payService, nullptr);  // as the ready phase does
        walk();  // the credit polling
        queued.clear();
        recipe = recipe_t{};
        recipe.Id[0] = 100;
    }
    // One walk; with tick, 100 ms pass first.
    void walk(bool tick = false) {
        if (tick) {
            for (int i = 0; i < 100; i++) SysTick_Handler();
        }
        remoteServicesTask();
    }
    // Queued commands of code, in order.
    int count(const T_CMD_CALLBACK* callback) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const Queued& q : queued) n += q.callback == callback;
        return n;
    }
    // Answers the last queued command of callback (its record as given).
    void answer(const T_CMD_CALLBACK* callback) {
        // Searches from the newest entry and leaves it in the list, so a second call runs the same
        // completion again. The tests use this to play late or repeated answers.
        for (auto it = queued.rbegin(); it != queued.rend(); ++it) {
            if (it->callback == callback) {
                if (it->response != nullptr) it->response();
                return;
            }
        }
        ADD_FAILURE() << "not queued";
    }
    // Through the parameters and the check, answering each.
    void sendParameters() {
        // Ten walks at most, so a sequence that never reaches the check fails below instead of
        // looping forever.
        for (int i = 0; i < 10 && count(&cmdRecipeParametersReady) == 0; i++) {
            walk();
            if (!queued.empty() && queued.back().callback == &cmdSetRecipeParameters) answer(&cmdSetRecipeParameters);
        }
        walk();
        ASSERT_EQ(count(&cmdRecipeParametersReady), 1);
        answer(&cmdRecipeParametersReady);
    }
    T_CMD_DATA_GET_EMB_BREW_STATUS* status() {
        // The newest status poll's record, or null when none was queued.
        for (auto it = queued.rbegin(); it != queued.rend(); ++it) {
            if (it->callback == &cmdGetEmbBrewStatus) return static_cast<T_CMD_DATA_GET_EMB_BREW_STATUS*>(it->data);
        }
        return nullptr;
    }
    recipe_t recipe{};
};

TEST_F(BrewServices, ARefusingQueueDelaysEachStepWithoutLosingIt) {
    refuse = true;
    remote_startBrewSequence(&recipe);
    for (int i = 0; i < 3; i++) walk();
    // One attempt in each of the three walks: the refused step is tried again, not skipped.
    EXPECT_EQ(refused, 3);
    EXPECT_TRUE(queued.empty());
    refuse = false;
    walk();
    ASSERT_EQ(count(&cmdSetRecipeParameters), 1);
    walk();
    walk();
    EXPECT_EQ(count(&cmdSetRecipeParameters), 1) << "waits for the answer";
    // The position moves on only in the walk after the answer. Blocks start at 0, 20, 40 and 60,
    // which makes four commands.
    EXPECT_EQ(remote_recipeParametersPosition(), 0);
    answer(&cmdSetRecipeParameters);
    walk();
    EXPECT_EQ(remote_recipeParametersPosition(), 20);
    EXPECT_EQ(count(&cmdSetRecipeParameters), 2);
    answer(&cmdSetRecipeParameters);
    // The third and fourth blocks, at positions 40 and 60.
    for (int i = 0; i < 2; i++) {
        walk();
        answer(&cmdSetRecipeParameters);
    }
    EXPECT_EQ(remote_recipeParametersPosition(), 60);
    // The brew start refused: not initiated, the credit still polled.
    refuse = true;
    walk();
    ASSERT_EQ(count(&cmdRecipeParametersReady), 0);
    refuse = false;
    walk();
    answer(&cmdRecipeParametersReady);
    refuse = true;
    walk();
    walk();
    // Both flags change when the start command is accepted by the queue. No answer to it is
    // needed, as the checks after the next walk show.
    EXPECT_FALSE(remote_brewSequenceInitiated());
    EXPECT_FALSE(remote_creditPollingPaused());
    refuse = false;
    walk();
    EXPECT_EQ(count(&cmdSetEmbBrewStart), 1);
    EXPECT_TRUE(remote_brewSequenceInitiated());
    EXPECT_TRUE(remote_creditPollingPaused());
}

TEST_F(BrewServices, ARepeatedFinishedStatusEndsTheBrewOnce) {
    remote_startBrewSequence(&recipe);
    sendParameters();
    walk();
    walk();
    ASSERT_EQ(count(&cmdSetEmbBrewStart), 1);
    answer(&cmdSetEmbBrewStart);
    walk();
    ASSERT_EQ(count(&cmdGetEmbBrewStatus), 1);
    T_CMD_DATA_GET_EMB_BREW_STATUS* s = status();
    // Stands in for the decoder: the record must be filled before the completion reads it.
    s->brewPercentage = 100;
    s->brewFinished = 1;
    answer(&cmdGetEmbBrewStatus);
    answer(&cmdGetEmbBrewStatus);  // a second poll's answer arrives late
    EXPECT_TRUE(remote_brewReady());
    int finishedLines = 0;
    for (const tavro_test::LogLine& l : tavro_test::capturedLog()) finishedLines += l.text == "Brew finished";
    EXPECT_EQ(finishedLines, 1);
    EXPECT_FALSE(remote_creditPollingPaused());
    // No more status polls.
    size_t before = queued.size();
    // Twenty walks of 100 ms, two seconds in all. The credit polls show that the services still
    // run, so the missing status polls are not just a stall.
    for (int i = 0; i < 20; i++) walk(true);
    EXPECT_EQ(count(&cmdGetEmbBrewStatus), 1);
    EXPECT_GT(queued.size(), before);  // only credit polls
    for (size_t i = before; i < queued.size(); i++) EXPECT_EQ(queued[i].callback, &cmdGetEmbCredit);
}

TEST_F(BrewServices, LateStatusAnswersOfAFinishedPaymentAreIgnored) {
    remote_initPayment();
    remote_startPay(onFinish, 2);
    // A file-level counter, zeroed so that the single call expected below is this payment's.
    finishedCalls = 0;
    walk();
    ASSERT_EQ(count(&cmdSetEmbPayForDrink), 1);
    // The cast holds only while the pay command is the last one queued.
    auto* pay = static_cast<T_CMD_DATA_SET_EMB_PAY_FOR_DRINK*>(queued.back().data);
    EXPECT_EQ(pay->nrCups, 2);
    pay->paymentPossible = true;
    answer(&cmdSetEmbPayForDrink);
    walk();
    ASSERT_EQ(count(&cmdGetEmbPayForDrinkStatus), 1);
    auto* st = static_cast<T_CMD_DATA_GET_EMB_PAY_FOR_DRINK_STATUS*>(queued.back().data);
    st->finished = false;
    answer(&cmdGetEmbPayForDrinkStatus);
    EXPECT_EQ(remote_paymentState(), REMOTE_PAYMENT_PENDING);
    // A cancel: 77 once, even with more unfinished answers before its own.
    remote_cancelPayment();
    for (int i = 0; i < 4; i++) walk(true);
    answer(&cmdGetEmbPayForDrinkStatus);
    walk();
    answer(&cmdGetEmbPayForDrinkStatus);
    walk();
    EXPECT_EQ(count(&cmdSetEmbCancelPayment), 1);
    answer(&cmdSetEmbCancelPayment);
    for (int i = 0; i < 4; i++) walk(true);
    // st was taken from the first poll, yet it shows the cancel flag set later: the polls share
    // one record, so the writes below reach the newest one too.
    EXPECT_TRUE(st->cancelOperation);
    st->finished = true;
    st->productIsPayed = false;
    answer(&cmdGetEmbPayForDrinkStatus);
    answer(&cmdGetEmbPayForDrinkStatus);
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_FALSE(finishedPaid);
    EXPECT_EQ(remote_paymentState(), REMOTE_PAYMENT_FAILED);
    EXPECT_EQ(count(&cmdSetEmbCancelPayment), 1);
    // The cancel's late answer does not start the polling again.
    int polls = count(&cmdGetEmbPayForDrinkStatus);
    answer(&cmdSetEmbCancelPayment);
    for (int i = 0; i < 10; i++) walk(true);
    EXPECT_EQ(count(&cmdGetEmbPayForDrinkStatus), polls);
}

}  // namespace
