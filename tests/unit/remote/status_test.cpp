// The status reply: its fields, every asynchronous request with its count,
// the failure-flag log and the request handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote/remoteCmd_externals.h"
#include "remote/remoteCmd_status.h"
#include "remoteTestLog.h"
#include "remoteTestUtil.h"
#include "src/diagLog.h"

using namespace remote_test;

namespace {

// Checks how a status reply is decoded into a record and what each asynchronous request sets off.
// The handlers below stand in for the real ones and append one text line per call to this shared
// list, so a test can compare which handler ran, with which values and in what order. The fixture
// installs them, and parse() feeds a reply through the decoder into its record. The list outlives
// a single test, so it has to be emptied before each use.
std::vector<std::string> calls;

void infoMessage(int32_t message, bool remove) { calls.push_back("info " + std::to_string(message) + " " + std::to_string(remove)); }
// Takes no arguments: the handler itself pulls its three fields from the reply being parsed. Each
// read sits in its own statement because the operands of + have no fixed evaluation order, and the
// fields must be consumed from left to right.
void functionStep() {
    int32_t f = remoteNEE_getIntValue();
    int32_t s = remoteNEE_getIntValue();
    int32_t p = remoteNEE_getIntValue();
    calls.push_back("function " + std::to_string(f) + " " + std::to_string(s) + " " + std::to_string(p));
}
void recipeCounters() { calls.push_back("counters " + std::to_string(remoteNEE_getIntValue())); }
void handleJson(uint16_t length, uint16_t identifier) {
    calls.push_back("json " + std::to_string(length) + " " + std::to_string(identifier));
}
void machineNumber(const char* number, bool fromController) {
    calls.push_back(std::string("machine ") + number + " " + std::to_string(fromController));
}

class Status : public ::testing::Test {
protected:
    // Starts from a copy of the default handlers and replaces five, so the entries not named here
    // keep their default behaviour.
    void SetUp() override {
        externals = *remoteCmd_defaultExternals();
        externals.infoMessage = infoMessage;
        externals.functionStepExternal = functionStep;
        externals.recipeCounters = recipeCounters;
        externals.handleJson = handleJson;
        externals.setMachineNumber = machineNumber;
        remoteCmd_setExternals(&externals);
        calls.clear();
        clearLog();
    }
    // Passing nullptr brings the default handlers back, which DefaultHandlersTakeTheirFields
    // relies on too, so these recorders do not carry over into the next test.
    void TearDown() override { remoteCmd_setExternals(nullptr); }
    T_COMMAND_RESULT parse(const std::string& fields) { return decode(cmdGetEmbStatus, msg(21, fields), &record); }
    T_REMOTE_CMD_EXTERNALS externals;
    T_CMD_DATA_GET_EMB_STATUS record{};
};

TEST_F(Status, Fields) {
    record.userInteraction = true;
    record.bootloaderActive = true;
    // The flags are read as hexadecimal, so "60" becomes 0x60, while the parameter "12" is decimal
    // 12. Both booleans were set to true beforehand to prove that an ordinary reply clears them.
    ASSERT_EQ(parse("4;69;12;60;256;150"), CMD_RECEIVED_OK);
    EXPECT_FALSE(record.userInteraction);
    EXPECT_FALSE(record.bootloaderActive);
    EXPECT_EQ(record.machineModeCurrent, MACHINE_MODE_ECO);
    EXPECT_EQ(record.failureCurrent, FAIL_BM6_DOOR_OPEN);
    EXPECT_EQ(record.failureParam, 12u);
    EXPECT_EQ(record.failureFlags, 0x60u);
    EXPECT_TRUE(record.satelliteFailure);
    EXPECT_EQ(record.embRequest, ASNC_NO_REQUEST);
    // Satellite value 255 yields no failure where 256 above did, which pins both sides of that
    // boundary.
    ASSERT_EQ(parse("1;116;0;0;255;150"), CMD_RECEIVED_OK);
    EXPECT_FALSE(record.satelliteFailure);
}

struct RequestCase {
    const char* fields;  // after mode, failure, parameter, flags, satellite
    T_COMMAND_RESULT result;
    std::vector<std::string> calls;
    const char* logLine;  // "" for none to check
};

TEST_F(Status, EveryRequestWithItsCount) {
    // A wrong field count must leave the call list empty, so the count has to be checked before a
    // handler runs. Some values change on the way: the 55 of request 160 is in tenths of a second
    // and is logged as 5.5s, request 161 carries the identifier before the length while its
    // handler takes the length first, and request 162 passes on 00012345 from 0001234599, without
    // the last two digits.
    const std::vector<RequestCase> cases = {
        {"150", CMD_RECEIVED_OK, {}, ""},
        {"150;1", CMD_RECEIVED_NR_VALUES, {}, ""},
        {"151;3;0", CMD_RECEIVED_OK, {"info 3 0"}, ""},
        {"151;7;1", CMD_RECEIVED_OK, {"info 7 1"}, ""},
        {"151;3", CMD_RECEIVED_NR_VALUES, {}, ""},
        {"152;1;2;3", CMD_RECEIVED_OK, {}, ""},
        {"152;1;2", CMD_RECEIVED_NR_VALUES, {}, ""},
        {"153;22;7;5", CMD_RECEIVED_OK, {"function 22 7 5"}, ""},
        {"153;22;7;5;1", CMD_RECEIVED_NR_VALUES, {}, ""},
        {"154;12;34", CMD_RECEIVED_OK, {}, "Recv GET_EMB_STATUS SET_GUI_FUNCTION_STEP 12 34"},
        {"154;12", CMD_RECEIVED_NR_VALUES, {}, ""},
        {"158;17", CMD_RECEIVED_OK, {"counters 17"}, ""},
        {"158;17;1", CMD_RECEIVED_NR_VALUES, {}, ""},
        {"159;12", CMD_RECEIVED_OK, {}, "ASNC_SELECT_GUI_RECIPE 12"},
        {"159", CMD_RECEIVED_NR_VALUES, {}, ""},
        {"160;55;Insert coins", CMD_RECEIVED_OK, {}, "ASNC_SHOW_MDB_MESSAGE for 5.5s: Insert coins"},
        {"160;55", CMD_RECEIVED_NR_VALUES, {}, ""},
        {"161;7;70", CMD_RECEIVED_OK, {"json 70 7"}, "ASNC_HANDLE_JSON_REQUEST of 70b, id = 7"},
        {"161;7;70;1", CMD_RECEIVED_NR_VALUES, {}, ""},
        {"162;0001234599", CMD_RECEIVED_OK, {"machine 00012345 1"}, "ASNC_SET_GUI_MACHINE_NR: 00012345"},
        {"162;1;2", CMD_RECEIVED_NR_VALUES, {}, ""},
        {"155", CMD_RECEIVED_BAD, {}, "Recv GET_EMB_STATUS bad data"},
        {"157;1", CMD_RECEIVED_BAD, {}, "Recv GET_EMB_STATUS bad data"},
        {"0", CMD_RECEIVED_BAD, {}, "Recv GET_EMB_STATUS bad data"},
    };
    for (const auto& c : cases) {
        calls.clear();
        clearLog();
        record = {};
        std::string fields = std::string("1;116;0;0;0;") + c.fields;
        EXPECT_EQ(parse(fields), c.result) << fields;
        EXPECT_EQ(calls, c.calls) << fields;
        if (*c.logLine != '\0') {
            bool found = false;
            // The low byte alone is compared, so a line matches whatever its log type is.
            for (const auto& l : logLines()) found = found || (l.text == c.logLine && (l.moduleAndType & 0xFF) == LOG_REMOTE);
            EXPECT_TRUE(found) << fields << "\n" << logText();
        }
    }
    // The log is cleared at the start of each round, so this sees just the last case, "0", and
    // expects exactly one warning from it.
    EXPECT_EQ(countLogged(LOG_REMOTE | LOG_WARNING, "Recv GET_EMB_STATUS bad data"), 1);
}

TEST_F(Status, RequestDetailsAreStored) {
    ASSERT_EQ(parse("1;116;0;0;0;159;12"), CMD_RECEIVED_OK);
    EXPECT_EQ(record.embRequest, ASNC_SELECT_GUI_RECIPE);
    EXPECT_EQ(record.embRequestDetail, 12);
    ASSERT_EQ(parse("1;116;0;0;0;160;50;Thank you"), CMD_RECEIVED_OK);
    EXPECT_EQ(record.embRequest, ASNC_SHOW_MDB_MESSAGE);
    EXPECT_EQ(record.embRequestDetail, 50);
    EXPECT_STREQ(record.paymentMsg, "Thank you");
}

// The record is not reset between these replies. The flags go 0, 0x20, 0x20, 0x100000020, which
// makes two changes and so two log lines. The last value needs more than 32 bits, so a narrower
// type would lose its top bit.
TEST_F(Status, FailureFlagsAreLoggedOnlyWhenTheyChange) {
    const uint16_t debug = LOG_REMOTE | LOG_DEBUG;
    ASSERT_EQ(parse("1;116;0;0;0;150"), CMD_RECEIVED_OK);
    EXPECT_EQ(countPrefix(debug, "failureFlags"), 0);
    ASSERT_EQ(parse("1;116;0;20;0;150"), CMD_RECEIVED_OK);
    ASSERT_EQ(parse("1;116;0;20;0;150"), CMD_RECEIVED_OK);
    ASSERT_EQ(parse("1;116;0;100000020;0;150"), CMD_RECEIVED_OK);
    EXPECT_EQ(countPrefix(debug, "failureFlags"), 2) << logText();
    EXPECT_EQ(countLogged(debug, "failureFlags: 0x000000020"), 1);
    EXPECT_EQ(countLogged(debug, "failureFlags: 0x100000020"), 1);
    EXPECT_EQ(record.failureFlags, 0x100000020ull);
}

TEST_F(Status, BootloaderAndBadCounts) {
    struct Case {
        std::string reply;
        T_COMMAND_RESULT result;
    };
    // Whole replies are listed here because the number given to msg() varies too: 2 goes with the
    // one-field bootloader reply, 21 with the full status, and 22 is rejected even with valid
    // fields.
    const std::vector<Case> cases = {
        {msg(2, "1"), CMD_RECEIVED_OK},
        {msg(2, "0"), CMD_RECEIVED_NR_VALUES},
        {msg(21, "1"), CMD_RECEIVED_NR_VALUES},
        {msg(2), CMD_RECEIVED_NR_VALUES},
        {"", CMD_RECEIVED_NR_VALUES},
        {msg(21, "1;0;0;0;96"), CMD_RECEIVED_NR_VALUES},
        // The extra field 96 shifts the request field: it reads 0, an unknown request.
        {msg(21, "1;0;0;0;96;0;150"), CMD_RECEIVED_BAD},
        {msg(21, "1;0;0;0;0;150"), CMD_RECEIVED_OK},
        {msg(22, "1;0;0;0;0;150"), CMD_RECEIVED_BAD},
        {msg(21, "1;0;0;0;0;150;1;2;3;4;5"), CMD_RECEIVED_NR_VALUES},
    };
    for (const auto& c : cases) {
        record = {};
        EXPECT_EQ(decode(cmdGetEmbStatus, c.reply, &record), c.result) << c.reply.substr(1);
    }
    // Decoded once more because the loop ends on a different reply and clears the record for every
    // case.
    record = {};
    ASSERT_EQ(decode(cmdGetEmbStatus, msg(2, "1"), &record), CMD_RECEIVED_OK);
    EXPECT_TRUE(record.bootloaderActive);
}

TEST_F(Status, DefaultHandlersTakeTheirFields) {
    // Undoes what SetUp installed, so the results show up in the log and not in the call list.
    remoteCmd_setExternals(nullptr);
    ASSERT_EQ(parse("1;116;0;0;0;158;17"), CMD_RECEIVED_OK);
    EXPECT_EQ(countLogged(LOG_REMOTE | LOG_NOTICE, "Counters for recipe 17 updated"), 1) << logText();
    ASSERT_EQ(parse("1;116;0;0;0;151;3;0"), CMD_RECEIVED_OK);
    EXPECT_EQ(countLogged(LOG_REMOTE | LOG_NOTICE, "External request to show info message: CLOSE DOOR LOCK -> show"), 1)
        << logText();
    // An unknown message number still counts as a well-formed request: the result stays OK and the
    // log shows the bare number. The second field picks the direction, 0 for show and 1 for
    // remove.
    ASSERT_EQ(parse("1;116;0;0;0;151;9;1"), CMD_RECEIVED_OK);
    EXPECT_EQ(countLogged(LOG_REMOTE | LOG_NOTICE, "External request to show unknown message: 9 -> remove"), 1);
}

}  // namespace
