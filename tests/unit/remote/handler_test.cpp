// The message handler through touchui's real layers: handler, transport and
// coprocessor module over the socketpair seam, with a scripted coprocessor
// and the time base moved by the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bsp/sysTick.h"
#include "fakeCopro.h"
#include "remote/remoteCmd_brew.h"
#include "remote/remoteCmd_counters.h"
#include "remote/remoteCmd_flash.h"
#include "remote/remoteMessageHandler.h"
#include "remote/remoteServiceHandler.h"
#include "screens/internalErrorScreen.h"
#include "src/diagLog.h"
#include "src/paths.h"
#include "src/sysinfo.h"
#include "support/temp_root.h"
#include "support/touchui_stack.h"

namespace {

// The callbacks take no arguments, so they report through these globals. SetUp zeroes both for
// each test.
int completions = 0;
int failures = 0;

// The handler alone: a top service without children in place of the
// protocol's tree, whose phases send commands of their own.
T_REMOTE_SERVICE_DATA quietData;
const T_REMOTE_SERVICE quietTop = {nullptr, &quietData, nullptr};
void onDone() { completions++; }
void onFailure() { failures++; }

// Copies the log by its reported size, so the caller holds a snapshot that later log lines do not
// change.
std::string ramLog() {
    uint32_t size = 0;
    const char* text = diag_getRamLog(&size);
    return std::string(text, size);
}

int count(const std::string& haystack, const std::string& needle) { return fake::LogCapture::count(haystack, needle); }

class Handler : public ::testing::Test {
protected:
    // The tests below move only secondsTicker, so every time-out counts from second 100. The
    // scripted coprocessor is installed here so that it is in place before start() runs the init
    // calls.
    void SetUp() override {
        paths_setRoot(root.path().c_str());
        touchui_test::setLogFile(root.file("qmt.log"));
        msTicker = 1000;
        secondsTicker = 100;
        completions = 0;
        failures = 0;
        copro.install();
    }
    // The attempt number has to be set before the init calls, because attempt 5 already gives up
    // inside them. logStart is taken last, so log() leaves out whatever the init calls wrote; a
    // test that needs those lines reads ramLog() instead.
    void start(int attempt = 0) {
        sys_setStartAttempt(attempt);
        remote_init();
        remoteServicesInit(&quietTop, nullptr);
        logStart = ramLog().size();
    }
    // Log lines since start().
    std::string log() { return ramLog().substr(logStart); }
    // Keeps the requests on channel 1 only, so other coprocessor traffic does not disturb the
    // counts. The strings start with the command code and carry no length byte.
    std::vector<std::string> messages() {
        std::vector<std::string> m;
        for (const auto& r : copro.requests) {
            if (r.channel == 1) m.emplace_back(r.bytes.begin(), r.bytes.end());
        }
        return m;
    }
    // The controller's reply (length byte and bytes), or no answer for "".
    void reply(const std::string& bytes) {
        // For "N1" the coprocessor sends 02 4E 31. For "" it sends a single 00, which the handler
        // takes as no response.
        std::vector<uint8_t> v{static_cast<uint8_t>(bytes.size())};
        v.insert(v.end(), bytes.begin(), bytes.end());
        copro.send(1, v);
    }
    // Byte 29 alone is the reply that completes cmdSetEmbBrewStop; ReplyCases shows that 30 is
    // refused.
    static std::string stop() { return std::string(1, 29); }
    bool queueStop(T_MESSAGE_RESPONSE response = onDone, T_MESSAGE_FAILURE failure = onFailure) {
        return remote_sendCommand(&cmdSetEmbBrewStop, nullptr, response, failure);
    }
    T_MSG_STATE state(uint8_t i) { return remote_getQueueEntry(i)->state; }

    tavro_test::TempRoot root;
    fake::Copro copro;
    size_t logStart = 0;
};

TEST_F(Handler, RefusesWhenTheInputEntryIsBusyEvenWithFreeEntries) {
    start();
    // Filling all five entries brings the input index back round to entry 0, which is why the next
    // command is refused.
    for (int i = 0; i < MESSAGE_QUEUE_SIZE; i++) ASSERT_TRUE(queueStop());
    EXPECT_FALSE(queueStop());
    // Entry 0 gets no answer and waits again; 1..4 are answered.
    remote_task();
    ASSERT_EQ(messages().size(), 1u);
    reply("");
    // This pass takes the empty answer for entry 0 and also sends entry 1, so the loop below can
    // answer at once.
    remote_task();
    EXPECT_EQ(count(log(), "Command no response"), 1);
    for (int i = 1; i < MESSAGE_QUEUE_SIZE; i++) {
        reply(stop());
        remote_task();
    }
    EXPECT_EQ(completions, 4);
    for (uint8_t i = 1; i < MESSAGE_QUEUE_SIZE; i++) EXPECT_EQ(state(i), MSG_IDLE) << int(i);
    EXPECT_EQ(remote_getMessageInIndex(), 0);
    // Entry 0 is still waiting for its repeat while the input index points at it, so the queue
    // counts as full although four entries are idle. A command is only ever put in the entry at
    // the input index; no search for a free one is made.
    EXPECT_NE(state(0), MSG_IDLE);
    std::string before = log();
    EXPECT_FALSE(queueStop());
    EXPECT_EQ(log(), before);  // nothing is logged
}

TEST_F(Handler, OffersInRingOrderOnePerPass) {
    start();
    // Two answered commands leave both indexes at 2.
    for (int i = 0; i < 2; i++) {
        // Each round takes two passes: the first sends the command, the second takes its reply and
        // moves the output index on.
        ASSERT_TRUE(queueStop());
        remote_task();
        reply(stop());
        remote_task();
    }
    ASSERT_EQ(remote_getMessageOutIndex(), 2);
    copro.requests.clear();
    // Four commands in entries 2, 3, 4 and 0, each with its own value.
    T_CMD_DATA_RESET_EMB_INGREDIENTS records[4] = {{RESET_INGREDIENT_BUSY_CAN1}, {RESET_INGREDIENT_BUSY_CAN2},
                                                    {RESET_INGREDIENT_BUSY_CAN3}, {RESET_INGREDIENT_BUSY_CAN4}};
    // Taken by reference because the queue works on the caller's record: a reply is written into
    // it, so its address has to stay valid until the completion.
    for (auto& r : records) ASSERT_TRUE(remote_sendCommand(&cmdResetEmbIngredients, &r, onDone));
    // A refusing coprocessor: each pass offers exactly the first waiting entry.
    copro.messageAck = 0;
    for (int pass = 1; pass <= 3; pass++) {
        // A refused message stays in its entry and the output index does not move, so "1" from
        // entry 2 is offered three times and "2" never gets ahead of it.
        remote_task();
        ASSERT_EQ(messages().size(), static_cast<size_t>(pass));
        EXPECT_EQ(messages().back(), std::string("\x4E") + "1");
    }
    copro.messageAck = 1;
    copro.requests.clear();
    // Each pass takes the previous reply and sends the next command, so four commands need a fifth
    // pass to take the last reply.
    for (int i = 0; i < 4; i++) {
        remote_task();
        reply(std::string(1, 78) + "1");
    }
    remote_task();
    // The literals are split because a hex escape takes in every hex digit that follows: "\x4E1"
    // would be read as one character.
    std::vector<std::string> expected = {"\x4E" "1", "\x4E" "2", "\x4E" "3", "\x4E" "4"};
    EXPECT_EQ(messages(), expected);
    EXPECT_EQ(completions, 2 + 4);
}

// One reply and the state it has to leave behind in the entry, the index and the log.
struct ResultCase {
    const char* name;
    bool alwaysOk;
    bool answered;
    // Sent only when answered is true; otherwise the empty reply goes out.
    std::string reply;
    T_MSG_STATE state;
    // Zero for the always-OK rows, because there messageReponseAlwaysOk takes the place of the
    // counting onDone.
    int completions;
    bool monitoring;
    // An empty string means that the log is not checked for this case.
    const char* logLine;
};

TEST_F(Handler, ReplyCases) {
    const std::vector<ResultCase> cases = {
        {"always-OK with a reply", true, true, std::string(1, 2), MSG_IDLE, 0, false, ""},
        {"always-OK without a reply", true, false, "", MSG_IDLE, 0, false, ""},
        {"no reply", false, false, "", MSG_WAITING_TRANSMISSION, 0, true, "Command no response"},
        {"accepted", false, true, std::string(1, 29), MSG_IDLE, 1, false, ""},
        {"bad", false, true, std::string(1, 30), MSG_WAITING_TRANSMISSION, 0, true, "Command bad response"},
    };
    start();
    for (const auto& c : cases) {
        completions = 0;
        // Read before queueing, since this is the entry the command will take and the index moves
        // on afterwards.
        uint8_t slot = remote_getMessageInIndex();
        ASSERT_TRUE(remote_sendCommand(&cmdSetEmbBrewStop, nullptr, c.alwaysOk ? messageReponseAlwaysOk : onDone));
        remote_task();
        ASSERT_EQ(state(slot), MSG_WAITING_RESPONSE) << c.name;
        // An offset into log(), so that only lines from this case are counted.
        size_t before = log().size();
        if (c.answered) {
            reply(c.reply);
        } else {
            reply("");
        }
        // Refused, a message waiting to be sent again stays so for this pass.
        copro.messageAck = 0;
        remote_task();
        // Has to be accepting again before the clean-up loop, which could not empty the entry
        // otherwise.
        copro.messageAck = 1;
        EXPECT_EQ(state(slot), c.state) << c.name;
        EXPECT_EQ(completions, c.completions) << c.name;
        EXPECT_EQ(remote_isMonitoring(), c.monitoring) << c.name;
        // The output index moves on even when the message is kept for a repeat, so a failing
        // command does not hold up those behind it. From slot 4 it wraps to 0.
        EXPECT_EQ(remote_getMessageOutIndex(), (slot + 1) % MESSAGE_QUEUE_SIZE) << c.name;
        if (*c.logLine != '\0') {
            EXPECT_EQ(count(log().substr(before), c.logLine), 1) << c.name;
        }
        // Clear what is left for the next case.
        while (state(slot) != MSG_IDLE) {
            // The first pass sends the kept message again and the second takes the good reply,
            // which also ends the monitoring before the next case.
            remote_task();
            reply(std::string(1, 29));
            remote_task();
        }
    }
}

// Six bad replies mean one first transmission and five repeats. Passes 2 to 6 each take a bad
// reply and send again; the seventh takes the last one and frees the entry, and the eighth calls
// onFailure.
TEST_F(Handler, SixBadRepliesDropTheMessageAndTellItsOwner) {
    start();
    T_CMD_DATA_RESET_EMB_INGREDIENTS record{RESET_INGREDIENT_BUSY_CAN5};
    ASSERT_TRUE(remote_sendCommand(&cmdResetEmbIngredients, &record, onDone, onFailure));
    for (int i = 0; i < 6; i++) {
        remote_task();
        reply(std::string(1, 78));  // the value is missing
    }
    // The sixth bad reply is handled in this pass; the owner hears of it on the next.
    remote_task();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(state(0), MSG_IDLE);
    remote_task();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(completions, 0);
    std::string text = log();
    // Six replies were bad, but the response, command and received lines are each logged once, not
    // once per repeat.
    EXPECT_EQ(count(text, "Command bad response"), 1) << text;
    EXPECT_EQ(count(text, "CMD: 78, 5"), 1) << text;
    EXPECT_EQ(count(text, "RCV: 78, "), 1) << text;
    EXPECT_EQ(count(text, "Maximum nr. of retries 5 -> message removed from queue"), 1) << text;
    EXPECT_EQ(count(text, "Command 78 (CMD_RESET_EMB_INGREDIENT) removed after bad replies"), 1) << text;
    EXPECT_EQ(messages().size(), 6u);
}

TEST_F(Handler, AnOverflowedCommandIsAcceptedAndDroppedOnTheNextPass) {
    start();
    // Five HEX lines of 60 characters do not fit in a message.
    const std::string line(60, 'A');
    T_CMD_DATA_SET_EMB_BL_HEX_LINE hex{};
    // All five pointers share one string, which has to outlive the command because the record
    // holds only the addresses.
    for (auto& l : hex.lines) l = line.c_str();
    ASSERT_TRUE(remote_sendCommand(&cmdSetEmbBlHexLine, &hex, onDone, onFailure));
    // Queueing reports success and does not call onFailure itself; the owner hears of the drop
    // from remote_task.
    EXPECT_EQ(failures, 0);
    remote_task();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(state(0), MSG_IDLE);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(count(log(), "Command 203 (CMD_SET_EMB_BL_HEX_LINE) not sent: message too long"), 1) << log();
}

// The program ends by exiting, so the scenario runs in the child process of a death test. Reaching
// std::exit(0) would mean that the handler never gave up, and the expected code 1 makes that a
// failure.
TEST_F(Handler, ControllerThatNeverAnswersEndsTheProgram) {
    EXPECT_EXIT(
        {
            diag_startLoggingToRam(touchui_test::fileLogWriter, nullptr);
            start();
            queueStop();
            for (int second = 0; second < 20; second++) {
                // Every pass gets an empty answer, so the message is repeated several times a
                // second. These repeats do not restart the 10 s limit.
                for (int pass = 0; pass < 3; pass++) {
                    remote_task();
                    reply("");
                }
                secondsTicker.fetch_add(1);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    tavro_test::TempRoot& r = root;
    // The child's RAM log is lost with its process, so the parent reads the file that
    // fileLogWriter wrote.
    std::string text = r.readFile("qmt.log");
    EXPECT_GE(count(text, "Command no response"), 10) << text;
    // First sent at second 100; the time-out comes at 111.
    EXPECT_EQ(count(text, "000000111.0,Remote,Message timeout 10s"), 1) << text;
    // At second 110 exactly 10 seconds have passed, which is not yet over the limit.
    EXPECT_EQ(count(text, "000000110.0,Remote,Message timeout"), 0);
}

// The coprocessor never takes the message, so no reply is scripted. The limit still runs from the
// first offer at second 100 and ends at 111 as above.
TEST_F(Handler, RefusingCoprocessorEndsTheProgramToo) {
    EXPECT_EXIT(
        {
            diag_startLoggingToRam(touchui_test::fileLogWriter, nullptr);
            copro.messageAck = 0;
            start();
            queueStop();
            for (int second = 0; second < 20; second++) {
                remote_task();
                secondsTicker.fetch_add(1);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    std::string text = root.readFile("qmt.log");
    EXPECT_EQ(count(text, "000000111.0,Remote,Message timeout 10s"), 1) << text;
}

TEST_F(Handler, TransportTimeoutWhileIdleOnlyClearsTheQueue) {
    start();
    remote_setCommunicationTimeOut(5);
    // Idle is what separates this test from the next one: the same silence clears the queue here
    // and ends the program there.
    remote_setCommunicationIdle(true);
    T_CMD_DATA_RESET_EMB_INGREDIENTS record{RESET_INGREDIENT_BUSY_CAN1};
    ASSERT_TRUE(remote_sendCommand(&cmdResetEmbIngredients, &record, onDone, onFailure));
    remote_task();
    ASSERT_EQ(state(0), MSG_WAITING_RESPONSE);
    // Six seconds exceed the 5 s transport limit but stay below the 10 s message limit, so only
    // the transport time-out can act.
    secondsTicker.fetch_add(6);
    remote_task();
    EXPECT_EQ(state(0), MSG_IDLE);
    EXPECT_FALSE(remote_isMonitoring());
    // As with bad replies, the entry is freed in one pass and its owner is told in the next.
    remote_task();
    EXPECT_EQ(failures, 1);
    // A new command waits behind the busy transport; the late reply to the
    // cleared one is ignored and does not move the indexes.
    T_CMD_DATA_RESET_EMB_INGREDIENTS second{RESET_INGREDIENT_BUSY_CAN2};
    ASSERT_TRUE(remote_sendCommand(&cmdResetEmbIngredients, &second, onDone, onFailure));
    uint8_t in = remote_getMessageInIndex();
    uint8_t out = remote_getMessageOutIndex();
    // This reply would fit the new command too, since both have code 78. It is ignored because the
    // new command has not been sent yet.
    reply(std::string(1, 78) + "1");
    copro.messageAck = 0;  // the new command is not taken in this pass
    remote_task();
    copro.messageAck = 1;
    // Neither record may change: the first command is already given up and the second is still
    // waiting.
    EXPECT_EQ(second.result, RESET_INGREDIENT_BUSY_CAN2);
    EXPECT_EQ(record.result, RESET_INGREDIENT_BUSY_CAN1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(remote_getMessageInIndex(), in);
    EXPECT_EQ(remote_getMessageOutIndex(), out);
    EXPECT_EQ(count(log(), "Reply without a waiting command ignored"), 1) << log();
    // The new command goes out on the next pass and is answered.
    remote_task();
    reply(std::string(1, 78) + "1");
    remote_task();
    // The digit 1 in the reply is stored in the record as RESET_INGREDIENT_SUCCESS before the test
    // looks at it.
    EXPECT_EQ(second.result, RESET_INGREDIENT_SUCCESS);
    EXPECT_EQ(completions, 1);
}

TEST_F(Handler, TransportTimeoutWhileBusyEndsTheProgram) {
    EXPECT_EXIT(
        {
            diag_startLoggingToRam(touchui_test::fileLogWriter, nullptr);
            start();
            remote_setCommunicationTimeOut(5);
            queueStop();
            remote_task();
            secondsTicker.fetch_add(6);
            remote_task();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    std::string text = root.readFile("qmt.log");
    EXPECT_EQ(count(text, "Communication timeout"), 1) << text;
}

struct GiveUpCase {
    int attempt;
    int16_t code;
    bool exits;
};

// Before attempt 5 the codes 907 and 917 end the program with exit code 1, while 922 halts
// communication at any attempt. At attempt 5 all three halt and the program goes on.
TEST_F(Handler, GiveUp) {
    const std::vector<GiveUpCase> cases = {
        {0, 907, true},  {0, 917, true},  {0, 922, false}, {4, 907, true},  {4, 917, true},
        {4, 922, false}, {5, 907, false}, {5, 917, false}, {5, 922, false},
    };
    for (const auto& c : cases) {
        // Permission to enter a screen does not change the choice between ending and halting; it
        // only decides whether the error screen is requested.
        for (bool allowed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "attempt " << c.attempt << " code " << c.code << " allowed " << allowed);
            if (c.exits) {
                EXPECT_EXIT(
                    {
                        sys_setStartAttempt(c.attempt);
                        if (allowed) remote_enterScreenAllowed();
                        remote_retryInitialization(c.code);
                        std::exit(0);
                    },
                    ::testing::ExitedWithCode(1), "");
                continue;
            }
            // The state to check lives in the child, so the child checks it and answers by exit
            // code: 3 for as expected, 4 for not. Both differ from the 1 used when giving up.
            EXPECT_EXIT(
                {
                    sys_setStartAttempt(c.attempt);
                    sys_initInternalError();
                    if (allowed) remote_enterScreenAllowed();
                    size_t before = ramLog().size();
                    remote_retryInitialization(c.code);
                    bool ok = sys_getInternalError() == c.code &&
                              internalErrorScreen_lastRequest() == (allowed ? c.code : 0) &&
                              count(ramLog().substr(before), "Retried " + std::to_string(c.attempt) +
                                                                 " times -> halting communication") == 1;
                    std::exit(ok ? 3 : 4);
                },
                ::testing::ExitedWithCode(3), "");
        }
    }
}

TEST_F(Handler, FifthAttemptReportsTheErrorAndSendsNothing) {
    // Comes before start(5), which sets the error; clearing it afterwards would wipe out the 917.
    sys_initInternalError();
    start(5);
    EXPECT_EQ(sys_getInternalError(), 917);
    // Reads the whole RAM log because the line is written during start(), before logStart is
    // taken.
    EXPECT_EQ(count(ramLog(), "Retried 5 times -> halting communication"), 1);
    ASSERT_TRUE(queueStop());
    // Twenty seconds go well past the 10 s message limit, so this also shows that a halted handler
    // no longer runs into the time-out.
    for (int i = 0; i < 20; i++) {
        remote_task();
        secondsTicker.fetch_add(1);
    }
    EXPECT_TRUE(messages().empty());
}

// A completion that calls remote_task again (as a screen might).
void reenter() {
    completions++;
    remote_task();
}

// The nested remote_task call in reenter() has no effect when NDEBUG is defined, so the completion
// counts once. In a debug build the same call ends the process, which the death test expects with
// any message.
TEST_F(Handler, IsNeverReenteredFromItsOwnCallbacks) {
    start();
    ASSERT_TRUE(remote_sendCommand(&cmdSetEmbBrewStop, nullptr, reenter));
    remote_task();
#ifdef NDEBUG
    reply(stop());
    remote_task();
    EXPECT_EQ(completions, 1);
#else
    reply(stop());
    EXPECT_DEATH(remote_task(), "");
#endif
}

}  // namespace
