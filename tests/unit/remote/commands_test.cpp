// The command set: the command table against the command list, and every
// command's request bytes and reply handling.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/mddParameters.h"
#include "remote/remoteCmd_boot.h"
#include "remote/remoteCmd_externals.h"
#include "remote/remoteCmd_brew.h"
#include "remote/remoteCmd_counters.h"
#include "remote/remoteCmd_data.h"
#include "remote/remoteCmd_flash.h"
#include "remote/remoteCmd_functions.h"
#include "remote/remoteCmd_json.h"
#include "remote/remoteCmd_parameters.h"
#include "remote/remoteCmd_pay.h"
#include "remote/remoteCmd_ready.h"
#include "remote/remoteCmd_rtc.h"
#include "remote/remoteCmd_status.h"
#include "remote/remoteCmd_table.h"
#include "remoteTestUtil.h"

using namespace remote_test;

namespace {

// --- the command list: code, name for the log, object

struct ListedCommand {
    uint8_t code;
    // The text shown in the log. It cannot be derived from the object: 77 logs as
    // CMD_SET_EMB_PAY_CANCELED, but its object is cmdSetEmbCancelPayment.
    const char* name;
    const T_CMD_CALLBACK* object;
};

// The rows stand in the same order as remoteCmd_table, because the test compares the two index by
// index. The codes rise with gaps such as 33 and 37. A new command needs a row here at the
// matching place.
const ListedCommand commandList[] = {
    {19, "CMD_GET_EMB_ALIVE", &cmdGetEmbAlive},
    {20, "CMD_SET_EMB_MODELPARAMETERS", &cmdSetModelParameters},
    {21, "CMD_GET_EMB_STATUS", &cmdGetEmbStatus},
    {22, "CMD_GET_EMB_MODELPARAMETERS_READY", &cmdModelParametersReady},
    {23, "CMD_GET_EMB_RTC_TIME", &cmdGetEmbRtcTime},
    {24, "CMD_SET_EMB_RTC_TIME", &cmdSetEmbRtcTime},
    {25, "CMD_SET_EMB_RTC_DATE", &cmdSetEmbRtcDate},
    {26, "CMD_SET_EMB_RECIPEPARAMETERS", &cmdSetRecipeParameters},
    {27, "CMD_GET_EMB_RECIPEPARAMETERS_READY", &cmdRecipeParametersReady},
    {28, "CMD_SET_EMB_BREW_START", &cmdSetEmbBrewStart},
    {29, "CMD_SET_EMB_BREW_STOP", &cmdSetEmbBrewStop},
    {30, "CMD_GET_EMB_BREW_STATUS", &cmdGetEmbBrewStatus},
    {31, "CMD_SET_SINGLE_MODELPARAMETER", &cmdSetSingleModelParameter},
    {32, "CMD_GET_EMB_MACHINE_ID", &cmdGetEmbMachineId},
    {34, "CMD_SET_EMB_RESET", &cmdSendReset},
    {35, "CMD_SET_EMB_RECIPEPARAMETERS_CLEAR", &cmdSetEmbRecipeParametersClear},
    {36, "CMD_SEND_RECIPE_INFO", &cmdSetRecipeInfo},
    {38, "CMD_SET_EMB_COUNTERS", &cmdSetEmbCounters},
    {39, "CMD_GET_EMB_COUNTERS", &cmdGetEmbCounters},
    {40, "CMD_SET_EMB_MACHINE_INFO", &cmdSetEmbMachineInfo},
    {50, "CMD_GET_EMB_CREDIT", &cmdGetEmbCredit},
    {52, "CMD_SET_EMB_PAY_FOR_DRINK", &cmdSetEmbPayForDrink},
    {53, "CMD_GET_EMB_PAY_FOR_DRINK_STATUS", &cmdGetEmbPayForDrinkStatus},
    {60, "CMD_SET_EMB_FUNCTION", &cmdSetEmbFunction},
    {61, "CMD_GET_EMB_FUNCTION", &cmdGetEmbFunction},
    {65, "CMD_GET_EMB_STARTUP_STATUS", &cmdGetEmbStartupStatus},
    {66, "CMD_SET_EMB_BEEP", &cmdSetEmbBeep},
    {70, "CMD_GET_EMB_DATA", &cmdGetEmbData},
    {71, "CMD_SET_EMB_DATA", &cmdSetEmbData},
    {72, "CMD_GET_EMB_HARDWARE", &cmdGetEmbHardware},
    {73, "CMD_SET_EMB_LEAVE_MODE", &cmdSetEmbLeaveMode},
    {74, "CMD_SET_EMB_ENTER_MODE", &cmdSetEmbEnterMode},
    {75, "CMD_SET_EMB_INMENU", &cmdSetEmbInMenu},
    {76, "CMD_RESET_EMB_INGREDIENTS_ALL", &cmdResetEmbIngredients},
    {77, "CMD_SET_EMB_PAY_CANCELED", &cmdSetEmbCancelPayment},
    {78, "CMD_RESET_EMB_INGREDIENT", &cmdResetEmbIngredients},
    {79, "CMD_SET_EMB_REMOTE_VEND_NACK", &cmdSetEmbRemoteVendNack},
    {80, "CMD_GET_EMB_JSON", &cmdGetEmbJson},
    {81, "CMD_SET_EMB_JSON", &cmdSetEmbJson},
    {200, "CMD_GET_EMB_BL_ALIVE", &cmdGetEmbBlAlive},
    {201, "CMD_GET_EMB_BL_STATUS", &cmdGetEmbBlStatus},
    {202, "CMD_SET_EMB_BL_STATUS", &cmdSetEmbBlStatus},
    {203, "CMD_SET_EMB_BL_HEX_LINE", &cmdSetEmbBlHexLine},
};

TEST(CommandTable, MatchesTheCommandList) {
    // A fatal check, because the loop below runs to REMOTE_COMMAND_COUNT and would read past the
    // end of a shorter list.
    ASSERT_EQ(sizeof commandList / sizeof commandList[0], static_cast<size_t>(REMOTE_COMMAND_COUNT));
    for (int i = 0; i < REMOTE_COMMAND_COUNT; i++) {
        const ListedCommand& l = commandList[i];
        const T_REMOTE_COMMAND& t = remoteCmd_table[i];
        EXPECT_EQ(t.code, l.code) << i;
        EXPECT_STREQ(t.name, l.name) << l.code;
        EXPECT_EQ(t.object, l.object) << l.code;
        // Compares addresses: the lookup must return the table's own row, not a copy of it.
        EXPECT_EQ(remoteCmd_find(l.code), &t) << l.code;
        EXPECT_STREQ(remoteCmd_getName(l.code), l.name);
    }
    // 33 lies in a gap of the list. The lookup then gives null, while the name lookup still gives
    // a printable text.
    EXPECT_EQ(remoteCmd_find(33), nullptr);
    EXPECT_STREQ(remoteCmd_getName(33), "unknown");
    // 42 objects: 76 and 78 share one.
    int distinct = 0;
    for (int i = 0; i < REMOTE_COMMAND_COUNT; i++) {
        bool seen = false;
        // A row counts as distinct when no earlier row has the same object. With 43 rows and one
        // shared object that gives 42.
        for (int j = 0; j < i; j++) seen = seen || remoteCmd_table[j].object == remoteCmd_table[i].object;
        distinct += !seen;
    }
    EXPECT_EQ(distinct, 42);
}

TEST(CommandTable, RequestTableMatchesTheRequestList) {
    // The third number fits the size of a status reply with the command byte counted in: the reply
    // 1;116;0;0;0;150 to command 21 ends in 150 and has 1 + 6 = 7 parts, as the row for 150 says.
    const T_REMOTE_REQUEST expected[] = {
        {150, "ASNC_NO_REQUEST", 7},           {151, "ASNC_SET_GUI_INFO_MSG", 9},
        {152, "ASNC_SET_GUI_PWM", 10},         {153, "ASNC_SET_GUI_FUNCTION_STEP", 10},
        {154, "ASNC_SET_GUI_MODEL_PARAMETER", 9}, {158, "ASNC_SET_GUI_COUNTER", 8},
        {159, "ASNC_SELECT_GUI_RECIPE", 8},    {160, "ASNC_SHOW_MDB_MESSAGE", 9},
        {161, "ASNC_HANDLE_JSON_REQUEST", 9},  {162, "ASNC_SET_GUI_MACHINE_NR", 8},
    };
    // The loop runs to REMOTE_REQUEST_COUNT, so expected needs a row for each entry of the request
    // table, in the same order.
    for (int i = 0; i < REMOTE_REQUEST_COUNT; i++) {
        EXPECT_EQ(remoteCmd_requestTable[i].code, expected[i].code);
        EXPECT_STREQ(remoteCmd_requestTable[i].name, expected[i].name);
        EXPECT_EQ(remoteCmd_requestTable[i].count, expected[i].count) << expected[i].name;
    }
    // The gap from 155 to 157 and the codes just outside both ends of the table must all give
    // null.
    for (uint8_t code : {155, 156, 157, 149, 163}) EXPECT_EQ(remoteCmd_findRequest(code), nullptr) << int(code);
}

// --- every command: request bytes, replies and the record fields

using Check = std::function<bool(const void*)>;

// Turns a check on a typed record into one on an untyped pointer, so records of different types
// fit in one table. The cast is not verified: T must be the type the same row passes to rec.
template <typename T>
Check is(std::function<bool(const T&)> f) {
    return [f](const void* p) { return f(*static_cast<const T*>(p)); };
}

// Returns a factory, not a record. Each call makes a new zeroed record and applies init to it, so
// the request and each reply start from the same state and no result carries over to the next
// case.
template <typename T>
std::function<std::shared_ptr<void>()> rec(std::function<void(T&)> init = nullptr) {
    return [init]() {
        auto r = std::make_shared<T>();
        // Clears the raw bytes, so T must be plain data without members that manage memory of
        // their own.
        std::memset(static_cast<void*>(r.get()), 0, sizeof(T));
        if (init) init(*r);
        // The untyped pointer still destroys the record as a T, because shared_ptr keeps the
        // deleter it was made with.
        return std::static_pointer_cast<void>(r);
    };
}

// For rows whose command takes nothing from a record and returns nothing in one. The functions
// still get a valid pointer, to a single zero byte.
struct NoRecord {
    uint8_t unused;
};

struct ReplyCase {
    std::string reply;
    T_COMMAND_RESULT result;
    // Optional, and run only when the expected result is OK. It tells apart replies that are all
    // OK: for 52 the replies "52", "0" and one without a field give the same result, but only "52"
    // sets paymentPossible.
    Check check = nullptr;
};

// One command with the full bytes of its request and a list of replies. The list may be empty: the
// second row for 200 has none, as it only tests the request with the flag the other way round.
struct CommandCase {
    uint8_t code;
    std::function<std::shared_ptr<void>()> record;
    std::string request;
    std::vector<ReplyCase> replies;
};

// The usual split is BAD for a wrong command byte and NRV for a wrong number of values, but the
// commands differ in what they check and in which order. An empty reply is NRV for 19, BAD for 31
// and OK for 34, and a bare 19 in answer to 19 is BAD, not NRV. So the expected result has to be
// worked out for each command.
constexpr T_COMMAND_RESULT OK = CMD_RECEIVED_OK;
constexpr T_COMMAND_RESULT BAD = CMD_RECEIVED_BAD;
constexpr T_COMMAND_RESULT NRV = CMD_RECEIVED_NR_VALUES;

// A parameter block has 20 places of two numbers each, and an unused place is sent as -1;-1. With
// one real parameter, 19 fillers complete the block.
std::string fillerPairs(int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += ";-1;-1";
    return s;
}

// One-record parameter tables for commands 20 and 26.
const uint8_t three = 3;
// Each table has one real record and ends with a record whose first number is -1. The value 3 is
// sent multiplied by the third number: 3 * 1 = 3 for the model record, hence 5;3, and 3 * 10 = 30
// for the recipe record, hence 7;30.
const T_MDD_CONVERT oneModelRecord[] = {{5, 1, 1, &three}, {-1, 0, 0, nullptr}};
const T_RCD_CONVERT oneRecipeRecord[] = {{7, 1, 10, &three}, {-1, 0, 0, nullptr}};
// Gives model_getBlock the small table in the form the externals expect. The 2 counts both rows,
// the closing one included.
void modelBlock(uint16_t position, T_PARAM_BLOCK* out) { model_getBlock(oneModelRecord, 2, position, out); }
void recipeBlock(uint16_t position, T_PARAM_BLOCK* out) { recipe_getBlock(oneRecipeRecord, 2, position, out); }

// Seven different values, so a swapped order shows in the request 1;2;3;4;5;6;7;55. The record
// keeps only a pointer to them, so they must outlive it.
const uint8_t finetune[7] = {1, 2, 3, 4, 5, 6, 7};

// Some requests are not a plain copy of the record. For 200 the flag is inverted:
// getEmbBlAliveFlashUpdate true sends 0, false sends 1. For 203 the lines left null are sent as
// '-', so five fields always go out. For 81 the ';' inside the JSON text becomes ',', because the
// encoder keeps ';' for separators.
std::vector<CommandCase> commandCases() {
    using A = T_CMD_DATA_GET_EMB_ALIVE;
    using BL = T_CMD_DATA_GET_EMB_BL_ALIVE;
    // A reply need not start with the command's own byte. Byte 1 is the good answer to 24 and 25,
    // and for 19 it means the application is answering, not the bootloader. Byte 2 can be OK as
    // well and then often reports a refusal in the record: badResponse for 70, mainBusy for 81, ok
    // left false for 202 and 203. For 72 it carries a normal value.
    return {
        {19, rec<A>(), msg(19),
         {{msg(19, "5"), OK, is<A>([](const A& r) { return r.bootloaderActive && r.embBootAlive == 5 && std::string(r.getEmbAliveEntity) == "bootloader"; })},
          {msg(1), OK, is<A>([](const A& r) { return !r.bootloaderActive && std::string(r.getEmbAliveEntity) == "application"; })},
          {msg(19), BAD}, {msg(1, "5"), BAD}, {msg(19, "5;1"), NRV}, {"", NRV}}},
        {20, rec<T_CMD_DATA_SET_EMB_MODELPARAMETERS>(), msg(20, "5;3" + fillerPairs(19)),
         {{msg(20), OK}, {msg(1), BAD}, {msg(20, "1"), NRV}}},
        {21, rec<T_CMD_DATA_GET_EMB_STATUS>([](auto& r) { r.userInteraction = true; }), msg(21, "1"),
         {{msg(21, "1;116;0;0;0;150"), OK, is<T_CMD_DATA_GET_EMB_STATUS>([](const auto& r) { return !r.userInteraction && r.failureCurrent == FAIL_NONE; })},
          {msg(2, "1"), OK, is<T_CMD_DATA_GET_EMB_STATUS>([](const auto& r) { return r.bootloaderActive; })},
          {msg(2, "0"), NRV}, {msg(19, "1"), NRV}, {msg(22, "1;116;0;0;0;150"), BAD}, {msg(21, "1"), NRV},
          {msg(21, "1;116;0;0;0;150;1;2;3;4"), NRV}}},
        {22, rec<T_CMD_DATA_GET_EMB_MODELPARAMETERS_READY>(), msg(22),
         {{msg(22, "1"), OK, is<T_CMD_DATA_GET_EMB_MODELPARAMETERS_READY>([](const auto& r) { return r.accepted == 1; })},
          {msg(22), NRV}, {msg(23, "1"), BAD}}},
        {23, rec<T_CMD_DATA_GET_EMB_RTC_TIME>(), msg(23),
         {{msg(23, "2024;3;5;14;30;7"), OK, is<T_CMD_DATA_GET_EMB_RTC_TIME>([](const auto& r) {
               // The six numbers all differ, so two fields decoded in the wrong order would fail
               // the check.
               return r.year == 2024 && r.month == 3 && r.day == 5 && r.hours == 14 && r.minutes == 30 && r.seconds == 7;
           })},
          {msg(23, "2024;3;5;14;30"), NRV}, {msg(24, "2024;3;5;14;30;7"), BAD}}},
        {24, rec<T_CMD_DATA_SET_EMB_RTC_TIME>([](auto& r) { r.hours = 14; r.minutes = 30; }), msg(24, "14;30"),
         {{msg(1), OK}, {msg(24), BAD}, {msg(1, "1"), NRV}}},
        {25, rec<T_CMD_DATA_SET_EMB_RTC_DATE>([](auto& r) { r.year = 2025; r.month = 12; r.day = 31; }), msg(25, "2025;12;31"),
         {{msg(1), OK}, {msg(25), BAD}, {msg(1, ";"), NRV}}},
        {26, rec<T_CMD_DATA_SET_EMB_RECIPEPARAMETERS>(), msg(26, "7;30" + fillerPairs(19)),
         {{msg(26), OK}, {msg(1), BAD}, {msg(26, "0"), NRV}}},
        {27, rec<T_CMD_DATA_GET_EMB_RECIPEPARAMETERS_READY>([](auto& r) { r.keySwitch = 1; r.recipeIndex = 0x8003; }), msg(27, "1;32771"),
         {{msg(27, "1;0;1;0;3"), OK, is<T_CMD_DATA_GET_EMB_RECIPEPARAMETERS_READY>([](const auto& r) {
               // The index in the request is 0x8003 = 32768 + 3 = 32771. It goes out as a positive
               // number although its top bit is set. In the reply the flags alternate between 1
               // and 0, so a shift by one place is noticed.
               return r.Complete && !r.CombiPossible && r.Multicup && !r.FreeDispense && r.DispensePossible == DPE_NOT_POSSIBLE_FUNDS;
           })},
          {msg(27, "1;0;1;0"), NRV}, {msg(28, "1;0;1;0;3"), BAD}}},
        {28, rec<T_CMD_SET_EMB_BREW_START>([](auto& r) { r.finetuneValues = finetune; r.recipeIndex = 55; }), msg(28, "1;2;3;4;5;6;7;55"),
         {{msg(28), OK}, {msg(1), BAD}, {msg(28, "0"), NRV}}},
        {29, rec<NoRecord>(), msg(29), {{msg(29), OK}, {msg(2), BAD}, {msg(29, "1"), NRV}}},
        {30, rec<T_CMD_DATA_GET_EMB_BREW_STATUS>(), msg(30),
         {{msg(30, "45;1;0;1;0"), OK, is<T_CMD_DATA_GET_EMB_BREW_STATUS>([](const auto& r) {
               // The reply must carry five values; the next case has four and gives NRV. The brew
               // services test fills this same record by hand to end a brew.
               return r.brewPercentage == 45 && r.brewStatus == 1 && r.brewCancelled == 0 && r.brewFinished == 1;
           })},
          {msg(30, "45;1;0;0"), NRV}, {msg(31, "45;1;0;0;0"), BAD}}},
        {31, rec<T_CMD_DATA_SET_SINGLE_MODELPARAMETER>([](auto& r) { r.parameterNr = -5; r.value = -100000; }), msg(31, "-5;-100000"),
         {{msg(31), OK}, {msg(31, "1;2;3"), OK}, {msg(2), BAD}, {"", BAD}}},
        {32, rec<T_CMD_DATA_GET_EMB_MACHINE_ID>(), msg(32),
         {{msg(32, "7;2;1;1;8;412"), OK, is<T_CMD_DATA_GET_EMB_MACHINE_ID>([](const auto& r) {
               // The three bootloader fields are kept as text and the three application fields as
               // numbers, so they are compared in different ways.
               return std::string(r.versionBootloader) == "7" && std::string(r.revisionBootloader) == "2" &&
                      std::string(r.svnRevisionBootloader) == "1" && r.versionApplication == 1 && r.revisionApplication == 8 &&
                      r.svnRevisionApplication == 412;
           })},
          {msg(32, "7;2;1;1;8"), NRV}, {msg(33, "7;2;1;1;8;412"), BAD}}},
        {34, rec<NoRecord>(), msg(34), {{msg(1), OK}, {"", OK}, {msg(2, "x;y"), OK}}},
        {35, rec<NoRecord>(), msg(35), {{msg(35), OK}, {msg(1), BAD}, {msg(35, "1"), NRV}}},
        {36, rec<T_CMD_DATA_SEND_RECIPE_INFO>([](auto& r) { r.recipeInfoIndex = 3; }), msg(36, "3;0;0;0;0;-"),
         {{msg(36), OK}, {msg(1), BAD}, {msg(36, "1"), NRV}}},
        {38, rec<T_CMD_DATA_SET_EMB_COUNTERS>([](auto& r) {
             // The request starts with these three settings and then carries as many counters as
             // nrCountersToWrite says, here 3. The array itself is not sent to its end.
             r.countersAvailableAtGui = 1; r.type = 6; r.recipeIndex = 0; r.nrCountersToWrite = 3;
             // The middle counter is 2^31 and goes out as -2147483648: the encoder prints the same
             // 32 bits as signed.
             r.counter[0] = 1; r.counter[1] = 2147483648u; r.counter[2] = 7; }),
         msg(38, "1;6;0;1;-2147483648;7"),
         {{msg(38, "1"), OK, is<T_CMD_DATA_SET_EMB_COUNTERS>([](const auto& r) { return r.countersAvailableAtRemote; })},
          {msg(38), NRV}, {msg(39, "1"), BAD}}},
        {39, rec<T_CMD_DATA_GET_EMB_COUNTERS>([](auto& r) { r.type = 5; r.recipeIndex = 0x8013; r.nrCountersToRead = 3; }), msg(39, "5;32787"),
         {{msg(39, "1;2;4294967295"), OK, is<T_CMD_DATA_GET_EMB_COUNTERS>([](const auto& r) {
               // The expected number of values comes from the record: nrCountersToRead is 3, so
               // replies with two or four values are NRV. 4294967295 passes through the signed
               // decoder as -1 and is stored again as 0xFFFFFFFF. The fourth counter must keep the
               // 0 from rec, which shows that nothing is written behind the last one read.
               return r.counter[0] == 1 && r.counter[1] == 2 && r.counter[2] == 0xFFFFFFFFu && r.counter[3] == 0;
           })},
          {msg(39, "1;2"), NRV}, {msg(39, "1;2;3;4"), NRV}, {msg(38, "1;2;3"), BAD}}},
        {40, rec<T_CMD_DATA_SET_EMB_MACHINE_INFO>([](auto& r) {
             // The number is text, so its leading zeros are sent, and so is the blank at the end
             // of the type.
             r.localMachineInfoValid = true; std::strcpy(r.machineNumber, "00012345"); std::strcpy(r.machineType, "SORVANTA TOUCH "); }),
         msg(40, "1;00012345;SORVANTA TOUCH "),
         {{msg(40, "1;ABCDEFGHIJ;0123456789ABCDEFGHIJ"), OK, is<T_CMD_DATA_SET_EMB_MACHINE_INFO>([](const auto& r) {
               // Both texts are longer than the record keeps: 10 characters are cut to 8 and 20 to
               // 15. The type is still read from its own start, so the rest of the number was
               // skipped first.
               return r.remoteMachineInfoValid && std::string(r.machineNumber) == "ABCDEFGH" &&
                      std::string(r.machineType) == "0123456789ABCDE";
           })},
          {msg(40, "1;ABC"), NRV}, {msg(41, "1;A;B"), BAD}}},
        {50, rec<T_CMD_DATA_GET_EMB_CREDIT>(), msg(50),
         {{msg(50, "150;2;1;4;1;2"), OK, is<T_CMD_DATA_GET_EMB_CREDIT>([](const auto& r) {
               // The last four values arrive as plain numbers and are compared as enumerators, so
               // a renumbered enumerator would fail here. Five values instead of six give NRV.
               return r.customerCredit == 150 && r.customerCreditTokens == 2 && r.dispensePossible == DPE_POSSIBLE &&
                      r.paymentType == PTE_MDB_CASHLESS && r.productPricePolicyID == PPI_LOW_RECIPE_PRICE &&
                      r.enoughChangeLevel == EC_ENOUGH_CHANGE;
           })},
          {msg(50, "150;2;1;4;1"), NRV}, {msg(51, "150;2;1;4;1;2"), BAD}}},
        {52, rec<T_CMD_DATA_SET_EMB_PAY_FOR_DRINK>([](auto& r) { r.nrCups = 2; }), msg(52, "2"),
         {{msg(52, "52"), OK, is<T_CMD_DATA_SET_EMB_PAY_FOR_DRINK>([](const auto& r) { return r.paymentPossible; })},
          {msg(52), OK, is<T_CMD_DATA_SET_EMB_PAY_FOR_DRINK>([](const auto& r) { return !r.paymentPossible; })},
          {msg(52, "0"), OK, is<T_CMD_DATA_SET_EMB_PAY_FOR_DRINK>([](const auto& r) { return !r.paymentPossible; })},
          {msg(2), BAD}, {msg(52, "52;1"), NRV}}},
        {53, rec<T_CMD_DATA_GET_EMB_PAY_FOR_DRINK_STATUS>([](auto& r) { r.cancelOperation = true; }), msg(53, "1"),
         {{msg(53, "1;1"), OK, is<T_CMD_DATA_GET_EMB_PAY_FOR_DRINK_STATUS>([](const auto& r) { return r.productIsPayed && r.finished; })},
          {msg(53, "1"), NRV}, {msg(54, "1;1"), BAD}}},
        {60, rec<T_FUNCTION_DATA>([](auto& r) { r.function = RFU_RINSE_QM; r.step = RFS_STEP_04; r.parameter = 100; }), msg(60, "22;7;100"),
         {{msg(60), OK}, {msg(2), OK}, {msg(1), BAD}, {msg(60, "1"), NRV}}},
        {61, rec<T_FUNCTION_DATA>(), msg(61),
         {{msg(61, "8;5;1234"), OK, is<T_FUNCTION_DATA>([](const auto& r) {
               // The number sent is not the number in the step's name: 5 is RFS_STEP_02 here, and
               // the request of 60 sends RFS_STEP_04 as 7. In both the difference is 3.
               return r.function == RFU_TEST_OUTPUT && r.step == RFS_STEP_02 && r.parameter == 1234;
           })},
          {msg(61, "8;5"), NRV}, {msg(60, "8;5;1234"), BAD}}},
        {65, rec<T_CMD_DATA_GET_EMB_STARTUP_STATUS>(), msg(65, "0"),
         {{msg(65, "1;1;0;1"), OK, is<T_CMD_DATA_GET_EMB_STARTUP_STATUS>([](const auto& r) {
               // Only the third flag is 0, so this reply fixes the place of
               // embStatusStartedRinsing. The other three could change places unnoticed.
               return r.embStatusMachineSync && r.embStatusBoilerFilled && !r.embStatusStartedRinsing && r.embStatusStartedCleaning;
           })},
          {msg(65, "1;1;0"), NRV}, {msg(66, "1;1;0;1"), BAD}}},
        {66, rec<NoRecord>(), msg(66, "250"), {{"", OK}, {msg(2), OK}, {msg(66, "1;2"), OK}}},
        {70, rec<T_CMD_DATA_GET_EMB_DATA>([](auto& r) { r.type = 1; std::strcpy(r.element, "0"); }), msg(70, "1;0"),
         {{msg(70, "E17/05/03/24/14/30"), OK, is<T_CMD_DATA_GET_EMB_DATA>([](const auto& r) {
               // The slashes have no meaning to the decoder and the text arrives whole. A ';'
               // would split it, as the reply "a;b" shows with NRV.
               return !r.badResponse && std::string(r.data) == "E17/05/03/24/14/30";
           })},
          {msg(2), OK, is<T_CMD_DATA_GET_EMB_DATA>([](const auto& r) { return r.badResponse && r.data[0] == '\0'; })},
          {msg(70), BAD}, {msg(70, "a;b"), NRV}, {msg(71, "x"), BAD}}},
        {71, rec<T_CMD_DATA_SET_EMB_DATA>([](auto& r) { r.type = 99; std::strcpy(r.element, "2.9.0"); }), msg(71, "99;2.9.0;0;0;0;0;0;0;0;0;0;0"),
         {{msg(71, "1"), OK, is<T_CMD_DATA_SET_EMB_DATA>([](const auto& r) { return !r.badResponse; })},
          {msg(71, "0"), OK, is<T_CMD_DATA_SET_EMB_DATA>([](const auto& r) { return r.badResponse; })},
          {msg(71), NRV}, {msg(70, "1"), BAD}}},
        {72, rec<T_CMD_DATA_GET_EMB_HARDWARE>([](auto& r) { r.input = 100; }), msg(72, "100"),
         {{msg(72, "4660"), OK, is<T_CMD_DATA_GET_EMB_HARDWARE>([](const auto& r) { return r.value == 4660; })},
          {msg(2, "7"), OK, is<T_CMD_DATA_GET_EMB_HARDWARE>([](const auto& r) { return r.value == 7; })},
          {msg(72), NRV}, {msg(73, "1"), BAD}}},
        {73, rec<T_CMD_DATA_SET_EMB_MODE>([](auto& r) { r.machineMode = MACHINE_MODE_ECO; }), msg(73, "4"),
         {{msg(73), OK}, {msg(2), BAD}, {msg(73, "1"), NRV}}},
        {74, rec<T_CMD_DATA_SET_EMB_MODE>([](auto& r) { r.machineMode = MACHINE_MODE_POWER_DOWN; }), msg(74, "2"),
         {{msg(74), OK}, {msg(2), OK}, {msg(1), BAD}, {msg(74, "1"), NRV}}},
        {75, rec<T_CMD_DATA_SET_EMB_INMENU>([](auto& r) { r.inMenu = true; }), msg(75, "1"),
         {{msg(75), OK}, {msg(1), BAD}, {msg(75, "0"), NRV}}},
        {76, rec<T_CMD_DATA_RESET_EMB_INGREDIENTS>(), msg(76),
         {{msg(76, "1"), OK, is<T_CMD_DATA_RESET_EMB_INGREDIENTS>([](const auto& r) { return r.result == RESET_INGREDIENT_SUCCESS; })},
          {msg(78, "0"), OK, is<T_CMD_DATA_RESET_EMB_INGREDIENTS>([](const auto& r) { return r.result == RESET_INGREDIENT_FAILED; })},
          {msg(76), NRV}, {msg(77, "1"), BAD}}},
        {77, rec<NoRecord>(), msg(77), {{msg(77, "77"), OK}, {msg(77, "76"), BAD}, {msg(77), NRV}, {msg(78, "77"), BAD}}},
        {78, rec<T_CMD_DATA_RESET_EMB_INGREDIENTS>([](auto& r) { r.result = RESET_INGREDIENT_BUSY_CAN3; }), msg(78, "3"),
         {{msg(78, "5"), OK, is<T_CMD_DATA_RESET_EMB_INGREDIENTS>([](const auto& r) { return r.result == RESET_INGREDIENT_SUCCESS; })},
          {msg(76, "0"), OK, is<T_CMD_DATA_RESET_EMB_INGREDIENTS>([](const auto& r) { return r.result == RESET_INGREDIENT_FAILED; })},
          {msg(78), NRV}, {msg(79, "1"), BAD}}},
        {79, rec<NoRecord>(), msg(79), {{msg(79), OK}, {msg(79, "1;2"), OK}, {"", NRV}, {msg(1), BAD}}},
        {80, rec<T_CMD_EMB_DATA_JSON_INFO>([](auto& r) { r.start = 60; r.length = 60; }), msg(80, "60;60"),
         {{msg(80, "{\"jsonrpc\":\"2.0\""), OK, is<T_CMD_EMB_DATA_JSON_INFO>([](const auto& r) { return std::string(r.data) == "{\"jsonrpc\":\"2.0\""; })},
          {msg(80), NRV}, {msg(81, "x"), BAD}}},
        {81, rec<T_CMD_EMB_DATA_JSON_INFO>([](auto& r) { std::strcpy(r.data, "{\"a\";1}"); r.lastPart = true; }), msg(81, "{\"a\",1};1"),
         {{msg(81), OK, is<T_CMD_EMB_DATA_JSON_INFO>([](const auto& r) { return !r.mainBusy; })},
          {msg(2), OK, is<T_CMD_EMB_DATA_JSON_INFO>([](const auto& r) { return r.mainBusy; })},
          {"", OK, is<T_CMD_EMB_DATA_JSON_INFO>([](const auto& r) { return !r.mainBusy; })}}},
        {200, rec<BL>([](auto& r) { r.getEmbBlAliveFlashUpdate = true; }), msg(200, "0"),
         {{msg(200, "1;7.2.1"), OK, is<BL>([](const BL& r) { return r.bootloaderActive && r.applicationFound == 1 && std::string(r.bootloaderVersion) == "7.2.1"; })},
          {msg(200, "0"), OK, is<BL>([](const BL& r) { return !r.bootloaderActive && r.applicationFound == 1; })},
          {msg(200), NRV}, {msg(201, "1;x"), BAD}}},
        {200, rec<BL>([](auto& r) { r.getEmbBlAliveFlashUpdate = false; }), msg(200, "1"), {}},
        {201, rec<T_CMD_DATA_GET_EMB_BL_STATUS>(), msg(201),
         {{msg(201, "2;77"), OK, is<T_CMD_DATA_GET_EMB_BL_STATUS>([](const auto& r) { return r.state == BLS_ERASING && r.extraParm == 77; })},
          {msg(201, "2"), NRV}, {msg(202, "2;77"), BAD}}},
        {202, rec<T_CMD_DATA_SET_EMB_BL_STATUS>([](auto& r) { r.state = BLS_ERASING; }), msg(202, "2"),
         {{msg(202), OK, is<T_CMD_DATA_SET_EMB_BL_STATUS>([](const auto& r) { return r.ok; })},
          {msg(2), OK, is<T_CMD_DATA_SET_EMB_BL_STATUS>([](const auto& r) { return !r.ok; })},
          {msg(1), BAD}, {msg(202, "1"), NRV}}},
        {203, rec<T_CMD_DATA_SET_EMB_BL_HEX_LINE>([](auto& r) { r.lines[0] = ":10000000"; r.lines[1] = ":00000001FF"; }),
         msg(203, ":10000000;:00000001FF;-;-;-"),
         {{msg(203), OK, is<T_CMD_DATA_SET_EMB_BL_HEX_LINE>([](const auto& r) { return r.ok; })},
          {msg(2), OK, is<T_CMD_DATA_SET_EMB_BL_HEX_LINE>([](const auto& r) { return !r.ok; })},
          {msg(1), BAD}, {msg(203, "x"), NRV}}},
    };
}

// Runs each row in two steps: the request is encoded from the record and compared byte for byte,
// then each reply is decoded into a record of its own and its result and fields are checked.
TEST(Commands, RequestsAndReplies) {
    // Starts from a copy of the defaults, so only the two block functions are replaced and the
    // other externals work as usual.
    T_REMOTE_CMD_EXTERNALS externals = *remoteCmd_defaultExternals();
    // Commands 20 and 26 fetch their parameters through these two functions. The one-record tables
    // make their requests short enough to write out in the list.
    externals.modelBlock = modelBlock;
    externals.recipeBlock = recipeBlock;
    remoteCmd_setExternals(&externals);
    std::vector<CommandCase> cases = commandCases();
    // One flag for each possible value of an 8-bit code, so the code itself is the index.
    std::vector<bool> covered(256, false);
    for (const CommandCase& c : cases) {
        const T_REMOTE_COMMAND* row = remoteCmd_find(c.code);
        ASSERT_NE(row, nullptr) << int(c.code);
        covered[c.code] = true;
        auto record = c.record();
        // The row only leads to the object. 76 and 78 share theirs, and the record decides which
        // code is sent: a zeroed one gives a bare 76, and RESET_INGREDIENT_BUSY_CAN3 in result
        // gives 78 with 3.
        EXPECT_EQ(encode(*row->object, record.get()), c.request) << row->name;
        for (const ReplyCase& r : c.replies) {
            // Made again for each reply, so a flag set by one reply cannot make the next check
            // pass. The factory also restores inputs the decoder needs, such as nrCountersToRead
            // for 39.
            auto fresh = c.record();
            EXPECT_EQ(decode(*row->object, r.reply, fresh.get()), r.result) << row->name << " reply '" << r.reply.substr(1) << "'";
            // After BAD or NRV the contents of the record are not looked at, so nothing is
            // promised about them here.
            if (r.check && r.result == OK) {
                EXPECT_TRUE(r.check(fresh.get())) << row->name << " reply '" << r.reply.substr(1) << "'";
            }
        }
    }
    // Every row of the command table needs at least one case above; a command added to the table
    // without one fails here by name.
    for (const T_REMOTE_COMMAND& row : remoteCmd_table) EXPECT_TRUE(covered[row.code]) << row.name;
    // Takes the two replaced functions out again, so that tests running later in the same program
    // do not get the one-record tables.
    remoteCmd_setExternals(nullptr);
}

}  // namespace
