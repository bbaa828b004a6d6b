// The ready phase against a scripted controller, and the machine state the
// screens read from the status record.
#include <cstring>

#include "remote/remoteCmd_ready.h"
#include "remote/remoteCmd_table.h"
#include "remote/remoteService_ready.h"
#include "remote/remoteTables.h"
#include "screens/paymentInfoScreen.h"
#include "startupHarness.h"

using namespace startup_test;

namespace {

TEST_F(Startup, StatusEveryTickStartupStatusEverySecond) {
    // -1 keeps the controller from ever reporting synchronisation, so the start-up polls go on.
    // The 3 seconds stay below the synchronisation time-out.
    controller.syncAfter = -1;
    toReady();
    int status = controller.count(21);
    int startup = controller.count(65);
    run(3000);
    // 30 polls in 3000 ms are one per 100 ms tick. The tolerance of 1 covers where the window
    // starts between two ticks.
    EXPECT_NEAR(controller.count(21) - status, 30, 1);
    EXPECT_NEAR(controller.count(65) - startup, 3, 1);
}

TEST_F(Startup, SynchronisedAnswerEndsTheStartupPolls) {
    // Two answers without synchronisation come first and the third reports it, hence three polls
    // of code 65 in total.
    controller.syncAfter = 2;
    toReady();
    EXPECT_FALSE(remote_getMachineSync());
    run(3500);
    EXPECT_TRUE(remote_getMachineSync());
    EXPECT_EQ(controller.count(65), 3);
    // Three more seconds would bring about three more polls if the service were still running.
    run(3000);
    EXPECT_EQ(controller.count(65), 3);
    EXPECT_EQ(occurrences(log(), "Application synched"), 1);
    // A null handler marks the service as inactive.
    EXPECT_EQ(getStartupStatusService.data->handler, nullptr);
}

// Seconds.tenths of the first log line holding text.
double stampOf(const std::string& log, const std::string& text) {
    // Returns -1 for a missing text, which the caller has to rule out before subtracting two
    // stamps.
    size_t at = log.find(text);
    if (at == std::string::npos) return -1;
    size_t begin = log.rfind('\n', at);
    // Steps back to the start of the line. Without an earlier newline the match is on the first
    // line, which starts at 0.
    begin = begin == std::string::npos ? 0 : begin + 1;
    // atof stops at the first character that is not part of a number, so "000000111.0,Remote,..."
    // gives 111.0.
    return std::atof(log.c_str() + begin);
}

// The child runs 15 s, beyond the latest accepted moment, so a missing time-out would end in exit
// code 0 and fail the test.
TEST_F(Startup, NoSynchronisationGivesUpWith912At11Seconds) {
    EXPECT_EXIT(
        {
            controller.syncAfter = -1;
            toReady();
            run(15000);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    std::string l = log();
    // The version line serves as the start of the wait, and the distance to the time-out line is
    // what gets checked.
    double ready = stampOf(l, "Bootloader: 7.2.1 App: 1.8.412");
    double gaveUp = stampOf(l, "Synchronization time-out");
    ASSERT_GT(ready, 0) << l;
    ASSERT_GT(gaveUp, 0) << l;
    // The 0.05 absorbs rounding, as the stamps are decimal fractions. The upper bound allows the
    // time-out to be noticed up to a second late.
    EXPECT_GE(gaveUp - ready, 11.0 - 0.05);
    EXPECT_LE(gaveUp - ready, 12.05);
}

TEST_F(Startup, BootloaderReplyInTheReadyPhaseEndsTheProgram) {
    EXPECT_EXIT(
        {
            toReady();
            run(500);
            controller.application = false;  // fell back into its bootloader
            run(500);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_NE(log().find("Remote in boot mode -> initiate boot sequence"), std::string::npos);
}

TEST_F(Startup, ModesAreLoggedByName) {
    // The first field is the mode and the second the failure, where 116 is NONE. These replies are
    // used up one per poll; after that the controller keeps answering with status, so -1 repeats.
    controller.nextStatus = {"2;116;0;0;0;150", "4;116;0;0;0;150", "9;116;0;0;0;150", "-1;116;0;0;0;150"};
    controller.status = "-1;116;0;0;0;150";
    start();
    remote_startApplication();
    std::vector<bool> standby, eco;
    ASSERT_TRUE(runUntil("Machine mode: POWER_DOWN"));
    EXPECT_TRUE(remote_isStandbyActive());
    // A short limit is enough because ECO arrives with the very next status poll.
    ASSERT_TRUE(runUntil("Machine mode: ECO", 300));
    EXPECT_TRUE(remote_isEcoActive());
    // Standby and eco follow the latest reply only, so the change to mode 4 ends the standby
    // state.
    EXPECT_FALSE(remote_isStandbyActive());
    // About five polls: one brings 9, the others -1.
    run(500);
    EXPECT_TRUE(inOrder(log(), {"Machine mode: POWER_DOWN", "Machine mode: ECO", "Unknown machine mode: 9",
                                "Unknown machine mode: -1"}));
    EXPECT_EQ(occurrences(log(), "Unknown machine mode: -1"), 1);  // logged on a change only
    // An unknown mode is still stored as received, but it matches neither standby nor eco.
    EXPECT_EQ(remote_getMachineMode(), -1);
    EXPECT_FALSE(remote_isEcoActive());
}

TEST_F(Startup, FirstReplyLogsFailureAndModeThenOnlyChanges) {
    // The second reply equals the first and must add no log line. The third changes only the
    // failure to 69, so the mode is not logged again. Its fourth field, 20 in hex, is bit 5, the
    // flag of failure 69.
    controller.nextStatus = {"1;116;0;0;0;150", "1;116;0;0;0;150", "1;69;0;20;0;150"};
    controller.status = "1;69;0;20;0;150";
    start();
    remote_startApplication();
    ASSERT_TRUE(runUntil("Machine mode: NORMAL"));
    EXPECT_FALSE(remote_hasFailureErrorLevel());  // FAIL_NONE before and after the first reply
    run(1000);
    std::string l = log();
    // NONE is logged once even though the failure was already NONE before the reply: the first
    // reply is always reported.
    EXPECT_EQ(occurrences(l, "New error/warning: NONE"), 1);
    EXPECT_EQ(occurrences(l, "New error/warning: BM6, CLOSE DOOR LOCK"), 1) << l;
    EXPECT_EQ(occurrences(l, "Machine mode: NORMAL"), 1);
    // The two door checks have different sources: this one compares the failure number, the next
    // one tests the flag bits.
    EXPECT_TRUE(remote_isFailureDoorOpen());
    EXPECT_TRUE(remote_warningDoorOpenActive());
}

// One request function with the command code and field text it has to put on the wire.
struct Message {
    const char* name;
    void (*call)();
    int code;
    const char* fields;
};

// Entering a mode uses code 74 and leaving it 73, with the mode number as field. The menu uses 75
// for both, with 1 for enter and 0 for exit.
TEST_F(Startup, EachRequestQueuesItsMessage) {
    const Message messages[] = {
        {"beep", remote_sendBeep, 66, "250"},
        {"enter standby", remote_enterStandbyMode, 74, "2"},
        {"leave standby", remote_leaveStandbyMode, 73, "2"},
        {"leave eco", remote_leaveEcoMode, 73, "4"},
        {"enter menu", remote_enterMenu, 75, "1"},
        {"exit menu", remote_exitMenu, 75, "0"},
        {"poll inputs", remote_startPollingInputs, 72, "100"},
    };
    toReady();
    for (const Message& m : messages) {
        int before = controller.count(m.code);
        m.call();
        // 150 ms hold at least one 100 ms tick, so the request is sent before the count is
        // checked.
        run(150);
        // At least one more, not exactly one, because input polling repeats its message each tick.
        EXPECT_GE(controller.count(m.code), before + 1) << m.name;
        // Stops the test here, because the next line dereferences the pointer.
        ASSERT_NE(controller.last(m.code), nullptr) << m.name;
        EXPECT_EQ(controller.last(m.code)->fields, m.fields) << m.name;
    }
    // The last menu request in the table was the exit. The flag follows the request at once,
    // without waiting for the controller, as the lines below show.
    EXPECT_FALSE(remote_inMenu());
    remote_enterMenu();
    EXPECT_TRUE(remote_inMenu());
}

TEST_F(Startup, InputPollingEveryTickUntilStoppedOrReplacedByAModeRequest) {
    toReady();
    remote_startPollingInputs();
    run(1000);
    EXPECT_NEAR(controller.count(72), 10, 1);
    remote_stopPollingInputs();
    // Taken right after stopping, so not even one further poll is allowed.
    int polled = controller.count(72);
    run(500);
    EXPECT_EQ(controller.count(72), polled);
    remote_startPollingInputs();
    run(300);
    // The mode request takes the place of the polling, which does not come back once the request
    // is done.
    remote_leaveEcoMode();
    // Leaves one tick for the change-over before the polls are counted again.
    run(100);
    polled = controller.count(72);
    run(500);
    EXPECT_EQ(controller.count(72), polled);
    EXPECT_EQ(controller.count(73), 1);
}

// The low byte is the boiler temperature as a signed number; bits 8, 9, 10 and 12 are level low,
// level high, drip tray full and door open. 860 is 0x35C: 0x5C gives 92 and 0x300 sets both level
// bits. In 0x15FB, 0xFB gives -5 and 0x1500 sets bits 8, 10 and 12.
TEST_F(Startup, InputDecoding) {
    struct Case {
        uint32_t word;
        T_INPUT_STATES expected;
    };
    const Case cases[] = {
        {860, {92, true, true, false, false}},                    // 0x35C
        {0x15FB, {-5, true, false, true, true}},                  // -5 °C, low, drip tray, door
        {0x0200 | 0x0800 | 0x7F, {127, false, true, false, false}},  // bit 11 means nothing
    };
    toReady();
    remote_startPollingInputs();
    for (const Case& c : cases) {
        controller.inputs = c.word;
        // About three polls, so the states read next come from the new word and not from the
        // previous case.
        run(300);
        const T_INPUT_STATES* s = remote_inputStates();
        EXPECT_EQ(s->boilerTemperature, c.expected.boilerTemperature) << c.word;
        EXPECT_EQ(s->levelLow, c.expected.levelLow) << c.word;
        EXPECT_EQ(s->levelHigh, c.expected.levelHigh) << c.word;
        EXPECT_EQ(s->dripTrayFull, c.expected.dripTrayFull) << c.word;
        EXPECT_EQ(s->doorOpen, c.expected.doorOpen) << c.word;
    }
    // The log line holds the temperature followed by the four flags in the order of the checks
    // above.
    EXPECT_NE(log().find("-5 1 0 1 1"), std::string::npos);
}

TEST_F(Startup, DroppedMenuStateIsSentOnceMore) {
    toReady();
    // Six bad replies use up the first message with its five repeats. The service then queues the
    // state once more, and that seventh transmission is accepted.
    controller.badReplies[75] = 6;  // the first one is dropped
    remote_enterMenu();
    run(1500);
    EXPECT_EQ(controller.count(75), 7);
    EXPECT_EQ(controller.last(75)->fields, "1");
    // After success the service is paused and not inactive, unlike after the double failure below.
    EXPECT_EQ(inMenuService.data->handler, servicePaused);
    EXPECT_EQ(log().find("Menu state 1 not sent"), std::string::npos);

    controller.badReplies[75] = 12;  // both dropped: logged, inactive until the next request
    remote_exitMenu();
    run(3000);
    // Twelve bad replies drop two messages of six transmissions each, and there is no third
    // attempt.
    EXPECT_EQ(controller.count(75), 7 + 12);
    EXPECT_NE(log().find("Menu state 0 not sent"), std::string::npos);
    EXPECT_EQ(inMenuService.data->handler, nullptr);
    // A failed exit does not block the service: a new request starts it again and needs a single
    // transmission.
    remote_enterMenu();
    run(200);
    EXPECT_EQ(controller.count(75), 7 + 12 + 1);
}

// The same rule as for the menu state: one message, one more after the drop, then a log line and
// an inactive service. In the log line, 2 is the number of the requested mode.
TEST_F(Startup, DroppedModeRequestIsSentOnceMore) {
    toReady();
    controller.badReplies[74] = 12;
    remote_enterStandbyMode();
    run(3000);
    EXPECT_EQ(controller.count(74), 12);
    EXPECT_NE(log().find("Machine mode request enter 2 not sent"), std::string::npos);
    EXPECT_EQ(extraService.data->handler, nullptr);
}

// --- the status completion on the record

bool vendResult = false;
// Never cleared, as each case runs in its own child process and so starts with an empty list.
std::vector<int> vendCalls;
// Records the recipe before answering, so a refused call can be told from one that was never made.
bool vend(uint8_t recipe) {
    vendCalls.push_back(recipe);
    return vendResult;
}

// One status record, the vend handler in place and the effects the completion must have.
struct CompletionCase {
    const char* name;
    bool bootloader;
    uint8_t request;
    // Its meaning depends on the request: the recipe number for a vend, the display time for a
    // payment message.
    uint8_t detail;
    int handler;  // 0 none, 1 returns false, 2 returns true
    int32_t failure;
    int32_t mode;
    // Both lists are matched against captured stdout: lines must appear in this order, absent must
    // not appear at all.
    std::vector<std::string> lines;  // in order
    std::vector<std::string> absent;
    const char* paymentText;
    // A detail of 50 becomes 5000 ms, so the detail counts tenths of a second.
    uint32_t paymentMs;
    std::vector<int> vends;
    bool nack;
};

// Finds the refusals by the address of their command. Idle entries are skipped, so an entry that
// is no longer in use does not count.
int nacksQueued() {
    int n = 0;
    for (uint8_t i = 0; i < MESSAGE_QUEUE_SIZE; i++) {
        const T_MESSAGE_QUEUE_ENTRY* e = remote_getQueueEntry(i);
        n += e->state != MSG_IDLE && e->callback == &cmdSetEmbRemoteVendNack;
    }
    return n;
}

TEST(StatusCompletion, OrderAndRemoteVend) {
    // An active bootloader ends the completion early: no failure, mode or payment text is handled,
    // although all are set. A refusal is queued for recipe 0, for a missing handler and for a
    // handler that returns false. Failure 99 has no texts, so its code is logged without a comma.
    const CompletionCase cases[] = {
        {"(a) bootloader active", true, ASNC_SHOW_MDB_MESSAGE, 50, 0, 11, 2,
         {"Remote in boot mode -> initiate boot sequence"}, {"New error/warning", "Machine mode"}, "", 0, {}, false},
        {"(b) payment message", false, ASNC_SHOW_MDB_MESSAGE, 50, 2, 11, 2,
         {"New error/warning: E11, ", "Machine mode: POWER_DOWN"}, {}, "Insert coins", 5000, {}, false},
        {"(c) vend recipe 0", false, ASNC_SELECT_GUI_RECIPE, 0, 2, 116, 1, {}, {}, "", 0, {}, true},
        {"(c) vend without handler", false, ASNC_SELECT_GUI_RECIPE, 3, 0, 116, 1, {}, {}, "", 0, {}, true},
        {"(c) vend refused", false, ASNC_SELECT_GUI_RECIPE, 3, 1, 116, 1, {}, {}, "", 0, {3}, true},
        {"(c) vend started", false, ASNC_SELECT_GUI_RECIPE, 3, 2, 116, 1, {}, {}, "", 0, {3}, false},
        {"(d)(e) failure without texts, unknown mode", false, ASNC_NO_REQUEST, 0, 0, 99, 12,
         {"New error/warning: AT3", "Unknown machine mode: 12"}, {"AT3,"}, "", 0, {}, false},
    };
    for (const CompletionCase& c : cases) {
        // The completion changes global state: queue, internal error, payment screen and vend
        // list. A child process per case gives each a fresh start. Exit code 3 reports a mismatch,
        // after the captured output has gone to stderr.
        EXPECT_EXIT(
            {
                // Attempt 5: giving up halts without ending the program.
                sys_setStartAttempt(5);
                testing::internal::CaptureStdout();
                T_CMD_DATA_GET_EMB_STATUS* s = remote_statusRecord();
                s->bootloaderActive = c.bootloader;
                s->embRequest = static_cast<T_EMB_REQUEST>(c.request);
                s->embRequestDetail = c.detail;
                std::strcpy(s->paymentMsg, "Insert coins");
                s->failureValue = c.failure;
                s->machineModeValue = c.mode;
                vendResult = c.handler == 2;
                remote_setRemoteVendRequestHandler(c.handler == 0 ? nullptr : vend);
                remote_statusCompletion();
                std::string out = testing::internal::GetCapturedStdout();
                bool ok = inOrder(out, c.lines);
                for (const std::string& a : c.absent) ok = ok && out.find(a) == std::string::npos;
                ok = ok && std::string(paymentInfoScreen_lastText()) == c.paymentText;
                ok = ok && paymentInfoScreen_lastMs() == c.paymentMs;
                ok = ok && vendCalls == c.vends && (nacksQueued() == 1) == c.nack;
                ok = ok && (sys_getInternalError() == 932) == c.bootloader;
                if (!ok) std::fprintf(stderr, "%s", out.c_str());
                std::exit(ok ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "")
            << c.name;
    }
}

// Bit n stands for failure 64 + n, so bit 35 is 99 and bit 46 is 110.
TEST(StatusRecord, FlagsOfThePartsEdgeCase) {
    struct Case {
        uint64_t flags;
        bool door, clean, rinse, service, attentionClean, attentionRinse, noPayment;
    };
    // Clean hides rinse: with 70 and 71 both set only clean is active, and 71 alone gives rinse.
    // The attentions work the same way, 108 hiding 109. The last row leaves out only bit 6, so
    // rinse shows although nearly everything else is set.
    const Case cases[] = {
        {0xE0, true, true, false, false, false, false, false},  // bits 5, 6, 7: 69, 70, 71
        {0x80, false, false, true, false, false, false, false},
        {uint64_t{1} << 35, false, false, false, true, false, false, false},            // 99
        {uint64_t{3} << 44, false, false, false, false, true, false, false},            // 108, 109
        {uint64_t{1} << 45, false, false, false, false, false, true, false},            // 109 alone
        {uint64_t{1} << 46, false, false, false, false, false, false, true},            // 110
        {~uint64_t{0} ^ (uint64_t{1} << 6), true, false, true, true, true, false, true},  // all but 70
    };
    for (const Case& c : cases) {
        // The record is shared by the whole process; each case replaces all flags, so nothing
        // carries over from the one before.
        remote_statusRecord()->failureFlags = c.flags;
        EXPECT_EQ(remote_warningDoorOpenActive(), c.door) << std::hex << c.flags;
        EXPECT_EQ(remote_warningCleanActive(), c.clean) << std::hex << c.flags;
        EXPECT_EQ(remote_warningRinseActive(), c.rinse) << std::hex << c.flags;
        EXPECT_EQ(remote_attentionServiceActive(), c.service) << std::hex << c.flags;
        EXPECT_EQ(remote_attentionCleanActive(), c.attentionClean) << std::hex << c.flags;
        EXPECT_EQ(remote_attentionRinseActive(), c.attentionRinse) << std::hex << c.flags;
        EXPECT_EQ(remote_warningNoPaymentSystem(), c.noPayment) << std::hex << c.flags;
    }
}

TEST(StatusRecord, FailurePredicates) {
    // Before any reply: no failure at all.
    EXPECT_EQ(remote_getFailure(), FAIL_NONE);
    EXPECT_FALSE(remote_hasFailureErrorLevel());
    EXPECT_FALSE(remote_hasFailureWarningLevel());
    EXPECT_FALSE(remote_isFailureNew());
    EXPECT_STREQ(remote_getFailureText(T_ERROR_TLF_DESCRIPTION), "");
    struct Case {
        int32_t failure;
        bool error, warning, info, heating, dripTray, door;
    };
    // The rows sit on the borders: error level ends at 28 and warning level at 72. An error also
    // counts as a warning, and 64 and 65 are information as well. Negative numbers and 372, which
    // does not fit in a byte, have no level.
    const Case cases[] = {
        {0, true, true, false, false, false, false},      {28, true, true, false, false, false, false},
        {29, false, true, false, false, false, false},    {64, false, true, true, false, false, false},
        {65, false, true, true, true, false, false},      {66, false, true, false, false, true, false},
        {69, false, true, false, false, false, true},     {72, false, true, false, false, false, false},
        {73, false, false, false, false, false, false},   {-1, false, false, false, false, false, false},
        {116 + 256, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        remote_statusRecord()->failureValue = c.failure;
        EXPECT_EQ(remote_hasFailureErrorLevel(), c.error) << c.failure;
        EXPECT_EQ(remote_hasFailureWarningLevel(), c.warning) << c.failure;
        EXPECT_EQ(remote_isFailureInfo(), c.info) << c.failure;
        EXPECT_EQ(remote_isFailureBoilerHeating(), c.heating) << c.failure;
        EXPECT_EQ(remote_isFailureDripTrayFull(), c.dripTray) << c.failure;
        EXPECT_EQ(remote_isFailureDoorOpen(), c.door) << c.failure;
    }
    remote_statusRecord()->failureValue = FAIL_BM3_WASTE_BUCKET_FULL;
    // A failure stays new until remote_setFailure() takes over the current value.
    EXPECT_TRUE(remote_isFailureNew());
    remote_setFailure();
    EXPECT_FALSE(remote_isFailureNew());
    // The text holds a title and an instruction, separated by '^'.
    EXPECT_STREQ(remote_getFailureText(T_ERROR_TLF_DESCRIPTION), "DRIP TRAY FULL^EMPTY DRIP TRAY AND PUT IT BACK");
    // An unknown text index gives an empty string, not null, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(remote_getFailureText(5), "");
}

TEST(Tables, SpotChecks) {
    struct Case {
        int32_t failure;
        int16_t tlfIndex;
        const char* code;
    };
    // The end markers 29, 73 and 117 have entries of their own. The gaps 30 to 63 and 74 to 95,
    // and numbers outside the table, give the "UNKNOWN!" entry, so the lookup result can be used
    // without a null check.
    const Case cases[] = {
        {0, 0, "MIN"},       {11, 837, "E11"},     {29, 0, "EXX_MAX_FAILURES"}, {30, 0, "UNKNOWN!"},
        {63, 0, "UNKNOWN!"}, {64, 728, "BM1"},     {72, 725, "BM9"},            {73, 0, "BM_MAX"},
        {74, 0, "UNKNOWN!"}, {95, 0, "UNKNOWN!"},  {96, 0, "AT4"},              {106, 0, "AT8"},
        {116, 0, "NONE"},    {117, 0, "MAX"},      {118, 0, "UNKNOWN!"},        {-1, 0, "UNKNOWN!"},
        {INT32_MIN, 0, "UNKNOWN!"},
    };
    for (const Case& c : cases) {
        const T_ERROR_TEXT_INFO* info = remote_getFailureTextInfo(c.failure);
        EXPECT_EQ(info->tlfIndex, c.tlfIndex) << c.failure;
        EXPECT_STREQ(info->text, c.code) << c.failure;
    }
    EXPECT_EQ(FAIL_START_OF_WARNINGS, FAIL_BM1_BOILER_FILLING);
    EXPECT_EQ(FAIL_START_OF_ATTENTIONS, FAIL_AT4_TRASH_BIN_ALMOST_FULL);
    // Both spellings name the same value, 106.
    EXPECT_EQ(FAIL_AT8_REPLACE_BREWER_FILTER, AIL_AT8_REPLACE_BREWER_FILTER);
    EXPECT_EQ(FAIL_AT8_REPLACE_BREWER_FILTER, 106);

    EXPECT_STREQ(remote_getMachineModeName(0), "MIN");
    EXPECT_STREQ(remote_getMachineModeName(8), "MAX");
    // Mode and info message names are null when out of range, so callers have to check. The
    // function and step names below give "unknown" instead.
    EXPECT_EQ(remote_getMachineModeName(9), nullptr);
    EXPECT_EQ(remote_getMachineModeName(-1), nullptr);
    EXPECT_STREQ(remote_getInfoMessageName(3), "CLOSE DOOR LOCK");
    EXPECT_EQ(remote_getInfoMessageName(-1), nullptr);
    EXPECT_STREQ(remote_getFunctionName(22), "RFU_RINSE_QM");
    EXPECT_STREQ(remote_getFunctionName(23), "RFU_MAX");
    EXPECT_STREQ(remote_getFunctionName(24), "unknown");
    EXPECT_STREQ(remote_getFunctionName(-3), "unknown");
    EXPECT_STREQ(remote_getFunctionStepName(4), "RFS_STEP_01");
    // 24 is the last step entry, one more than for the functions, whose list ends at 23.
    EXPECT_STREQ(remote_getFunctionStepName(24), "RFS_MAX");
    EXPECT_STREQ(remote_getFunctionStepName(25), "unknown");
}

TEST(InfoMessage, KnownAndUnknown) {
    testing::internal::CaptureStdout();
    // The second argument means remove: false is logged as "show" and true as "remove".
    remote_showInfoMessage(2, false);
    remote_showInfoMessage(7, true);
    // Numbers without a name, negative ones included, are still logged, with the number in place
    // of the text.
    remote_showInfoMessage(9, false);
    remote_showInfoMessage(-1, true);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(inOrder(out, {"External request to show info message: CLOSE DOOR -> show",
                                       "External request to show info message: RESET -> remove",
                                       "External request to show unknown message: 9 -> show",
                                       "External request to show unknown message: -1 -> remove"}));
}

}  // namespace
