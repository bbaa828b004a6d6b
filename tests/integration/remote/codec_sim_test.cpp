// Every command of the command set through touchui's coprocessor channel
// (real pseudo-terminals) to machine-sim: the controller model there is an
// independent implementation of the message formats, so each reply must
// decode as the command set allows for the controller's state.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bsp/sysTick.h"
#include "remote/remoteCmd_boot.h"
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
#include "src/coprocessor.h"
#include "src/paths.h"
#include "support/machine_sim.h"
#include "support/tick_thread.h"
#include "support/temp_root.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

using sim_test::exists;
using sim_test::simPath;
using sim_test::TickThread;

// onReply writes these three and exchange reads them. exchange clears only replied, so reply and
// noAnswer keep the previous exchange's values until the next callback.
bool replied = false;
std::vector<uint8_t> reply;
bool noAnswer = false;

// Null bytes still end the wait in exchange: replied becomes true, noAnswer makes its check fail,
// and reply is emptied whatever length says. The bytes are copied because exchange decodes them
// after this has returned.
void onReply(const uint8_t* bytes, uint16_t length) {
    replied = true;
    noAnswer = bytes == nullptr;
    reply.assign(bytes, bytes + (bytes != nullptr ? length : 0));
}
// Leaves replied false, so exchange goes on polling until its own deadline.
void onTimeout() {}

class SimCodec : public ::testing::Test {
protected:
    // TearDown runs even after a skip or a failure here; sim.stop() then returns at once if no
    // process was started.
    void SetUp() override {
        if (!exists(simPath())) {
            GTEST_SKIP() << "machine-sim is not built yet: " << simPath();
        }
        paths_setRoot(root.path().c_str());
        // start returns true once both device nodes exist under root, so coprocessor_init runs
        // with the channels already in place.
        ASSERT_TRUE(sim.start()) << "machine-sim made no channels";
        coprocessor_init();
        coprocessor_setCallback1(onReply, onTimeout);
    }
    void TearDown() override {
        sim.stop();
        coprocessor_setIo(nullptr);
    }

    // One exchange: offered until the coprocessor accepts it (it refuses
    // until it has seen the controller), then the reply decoded.
    T_COMMAND_RESULT exchange(const T_CMD_CALLBACK& cb, void* record) {
        T_MESSAGE_ENTRY entry{};
        // send is given only the record, so the encoder needs its buffer beforehand; the length is
        // read after send has written the message.
        remoteNEE_setMessage(entry.message);
        cb.send(record);
        entry.length = remoteNEE_getMessageLength();
        EXPECT_GT(entry.length, 0);
        // One deadline covers both loops: if acceptance takes 4 s, 6 s remain for the reply.
        auto end = std::chrono::steady_clock::now() + 10s;
        bool accepted = false;
        while (!accepted && std::chrono::steady_clock::now() < end) {
            accepted = coprocessor_send1(entry.message, entry.length);
            if (!accepted) std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(accepted) << "message " << int(entry.message[0]) << " never accepted";
        // Must be cleared before polling: a true left by the previous exchange would end the loop
        // at once and the old reply would be decoded.
        replied = false;
        while (!replied && std::chrono::steady_clock::now() < end) {
            coprocessor_receive1();
            std::this_thread::sleep_for(1ms);
        }
        // EXPECT is used because gtest's ASSERT macros need a function that returns void. Decoding
        // therefore still runs after a failure, on an empty reply when the callback brought null.
        EXPECT_TRUE(replied && !noAnswer) << "no answer to " << int(entry.message[0]);
        // receive gets just the count and the record, so it depends on this call having taken in
        // the reply first; reply must stay unchanged between the two.
        uint16_t count = remoteNEE_getNrValues(reply.data(), static_cast<uint16_t>(reply.size()));
        return cb.receive(count, record);
    }

    std::string control(const std::string& command) { return sim.control(command); }

    // Declaration order matters: sim's initialiser reads root.path(), and destruction in reverse
    // ends tick first, then the simulator, then the root it runs on.
    tavro_test::TempRoot root;
    sim_test::MachineSim sim{root.path()};
    TickThread tick;
};

// All steps share one simulator run, so their order is part of the test. ASSERT guards the replies
// whose fields are checked next, since a record that failed to decode would make those checks
// meaningless.
TEST_F(SimCodec, EveryCommandInItsControllerState) {
    // --- the bootloader
    T_CMD_DATA_GET_EMB_ALIVE alive{};
    ASSERT_EQ(exchange(cmdGetEmbAlive, &alive), CMD_RECEIVED_OK);
    EXPECT_TRUE(alive.bootloaderActive);
    EXPECT_EQ(alive.embBootAlive, 5);
    T_CMD_DATA_GET_EMB_STATUS status{};
    ASSERT_EQ(exchange(cmdGetEmbStatus, &status), CMD_RECEIVED_OK);
    EXPECT_TRUE(status.bootloaderActive);
    T_CMD_DATA_GET_EMB_BL_ALIVE blAlive{};
    blAlive.getEmbBlAliveFlashUpdate = false;  // stay in the bootloader
    ASSERT_EQ(exchange(cmdGetEmbBlAlive, &blAlive), CMD_RECEIVED_OK);
    EXPECT_TRUE(blAlive.bootloaderActive);
    EXPECT_EQ(blAlive.applicationFound, 1);
    T_CMD_DATA_GET_EMB_BL_STATUS blStatus{};
    ASSERT_EQ(exchange(cmdGetEmbBlStatus, &blStatus), CMD_RECEIVED_OK);
    EXPECT_EQ(blStatus.state, BLS_IDLE);
    T_CMD_DATA_SET_EMB_BL_STATUS setBl{BLS_IDLE, false};
    EXPECT_EQ(exchange(cmdSetEmbBlStatus, &setBl), CMD_RECEIVED_OK);
    T_CMD_DATA_SET_EMB_BL_HEX_LINE hex{};
    // The Intel HEX end-of-file record: no data bytes, address 0000, type 01, checksum FF. The
    // bytes add up to 100 hex, whose low byte is zero as the format requires.
    hex.lines[0] = ":00000001FF";
    EXPECT_EQ(exchange(cmdSetEmbBlHexLine, &hex), CMD_RECEIVED_OK);

    // --- start the application
    blAlive = {};
    blAlive.getEmbBlAliveFlashUpdate = true;
    ASSERT_EQ(exchange(cmdGetEmbBlAlive, &blAlive), CMD_RECEIVED_OK);
    // Up to 50 polls with 100 ms between them, so the application gets about 5 s. If no round
    // breaks out, alive still holds the last bootloader answer and the assertion after the loop
    // fails.
    for (int i = 0; i < 50; i++) {
        alive = {};
        ASSERT_EQ(exchange(cmdGetEmbAlive, &alive), CMD_RECEIVED_OK);
        if (!alive.bootloaderActive) break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(alive.bootloaderActive) << "the application did not start";
    // Cleared so that the values checked next come from this reply and not from the bootloader's.
    status = {};
    ASSERT_EQ(exchange(cmdGetEmbStatus, &status), CMD_RECEIVED_OK);
    EXPECT_FALSE(status.bootloaderActive);
    EXPECT_EQ(status.failureCurrent, FAIL_NONE);
    blAlive = {};
    blAlive.getEmbBlAliveFlashUpdate = true;
    // The running application answers this command too; bootloaderActive being false tells its
    // reply from the bootloader's.
    ASSERT_EQ(exchange(cmdGetEmbBlAlive, &blAlive), CMD_RECEIVED_OK);
    EXPECT_FALSE(blAlive.bootloaderActive);

    // --- everything else in the application
    struct Step {
        // A label for failure messages and for the check on 81; cb decides what is sent. 76 and 78
        // share a callback and differ in their record.
        const char* name;
        const T_CMD_CALLBACK* cb;
        // A factory, so the record is made when its step runs. shared_ptr<void> lets one list hold
        // different record types while each pointer keeps the deleter it was made with.
        std::function<std::shared_ptr<void>()> record;
    };
    // For commands without data: exchange passes the null pointer on to both send and receive.
    auto none = [] { return std::shared_ptr<void>(); };
    // The outer call fixes the size, the inner one allocates. calloc runs no constructor, so this
    // suits plain records for which zero bytes are a valid start; its memory has to go back
    // through std::free.
    auto zero = [](size_t n) { return [n] { return std::shared_ptr<void>(std::calloc(1, n), std::free); }; };
    // static lets the lambda for 28 use it without a capture and keeps the pointer stored in the
    // record valid.
    static const uint8_t finetune[7] = {3, 3, 3, 3, 3, 3, 1};
    // The order carries state: 28 starts a brew, 30 polls it and 29 stops it; 74 enters eco mode
    // before 73 leaves it; the reset 34 comes last, so no other step follows it.
    const std::vector<Step> steps = {
        {"20", &cmdSetModelParameters, zero(sizeof(T_CMD_DATA_SET_EMB_MODELPARAMETERS))},
        {"22", &cmdModelParametersReady, zero(sizeof(T_CMD_DATA_GET_EMB_MODELPARAMETERS_READY))},
        {"23", &cmdGetEmbRtcTime, zero(sizeof(T_CMD_DATA_GET_EMB_RTC_TIME))},
        {"24", &cmdSetEmbRtcTime, [] { auto r = std::make_shared<T_CMD_DATA_SET_EMB_RTC_TIME>(); *r = {14, 30}; return std::static_pointer_cast<void>(r); }},
        {"25", &cmdSetEmbRtcDate, [] { auto r = std::make_shared<T_CMD_DATA_SET_EMB_RTC_DATE>(); *r = {2025, 12, 31}; return std::static_pointer_cast<void>(r); }},
        {"26", &cmdSetRecipeParameters, zero(sizeof(T_CMD_DATA_SET_EMB_RECIPEPARAMETERS))},
        {"27", &cmdRecipeParametersReady, zero(sizeof(T_CMD_DATA_GET_EMB_RECIPEPARAMETERS_READY))},
        {"28", &cmdSetEmbBrewStart, [] { auto r = std::make_shared<T_CMD_SET_EMB_BREW_START>(); r->finetuneValues = finetune; r->recipeIndex = 50; return std::static_pointer_cast<void>(r); }},
        {"30", &cmdGetEmbBrewStatus, zero(sizeof(T_CMD_DATA_GET_EMB_BREW_STATUS))},
        {"29", &cmdSetEmbBrewStop, none},
        {"31", &cmdSetSingleModelParameter, [] { auto r = std::make_shared<T_CMD_DATA_SET_SINGLE_MODELPARAMETER>(); *r = {11, 95}; return std::static_pointer_cast<void>(r); }},
        {"32", &cmdGetEmbMachineId, zero(sizeof(T_CMD_DATA_GET_EMB_MACHINE_ID))},
        {"35", &cmdSetEmbRecipeParametersClear, none},
        {"36", &cmdSetRecipeInfo, zero(sizeof(T_CMD_DATA_SEND_RECIPE_INFO))},
        {"38", &cmdSetEmbCounters, [] { auto r = std::make_shared<T_CMD_DATA_SET_EMB_COUNTERS>(); *r = {}; r->countersAvailableAtGui = 1; r->type = 6; r->nrCountersToWrite = 8; return std::static_pointer_cast<void>(r); }},
        {"39", &cmdGetEmbCounters, [] { auto r = std::make_shared<T_CMD_DATA_GET_EMB_COUNTERS>(); *r = {}; r->type = 6; r->nrCountersToRead = 8; return std::static_pointer_cast<void>(r); }},
        {"40", &cmdSetEmbMachineInfo, [] { auto r = std::make_shared<T_CMD_DATA_SET_EMB_MACHINE_INFO>(); *r = {}; r->localMachineInfoValid = true; std::strcpy(r->machineNumber, "00012345"); std::strcpy(r->machineType, "SORVANTA TOUCH "); return std::static_pointer_cast<void>(r); }},
        {"50", &cmdGetEmbCredit, zero(sizeof(T_CMD_DATA_GET_EMB_CREDIT))},
        {"52", &cmdSetEmbPayForDrink, [] { auto r = std::make_shared<T_CMD_DATA_SET_EMB_PAY_FOR_DRINK>(); *r = {1, false}; return std::static_pointer_cast<void>(r); }},
        {"53", &cmdGetEmbPayForDrinkStatus, zero(sizeof(T_CMD_DATA_GET_EMB_PAY_FOR_DRINK_STATUS))},
        {"77", &cmdSetEmbCancelPayment, none},
        {"60", &cmdSetEmbFunction, [] { auto r = std::make_shared<T_FUNCTION_DATA>(); *r = {RFU_RINSE_QM, RFS_ENTER, 0}; return std::static_pointer_cast<void>(r); }},
        {"61", &cmdGetEmbFunction, zero(sizeof(T_FUNCTION_DATA))},
        {"65", &cmdGetEmbStartupStatus, zero(sizeof(T_CMD_DATA_GET_EMB_STARTUP_STATUS))},
        {"66", &cmdSetEmbBeep, none},
        {"70", &cmdGetEmbData, [] { auto r = std::make_shared<T_CMD_DATA_GET_EMB_DATA>(); *r = {}; r->type = 1; std::strcpy(r->element, "0"); return std::static_pointer_cast<void>(r); }},
        {"71", &cmdSetEmbData, [] { auto r = std::make_shared<T_CMD_DATA_SET_EMB_DATA>(); *r = {}; r->type = 99; std::strcpy(r->element, "2.9.0"); return std::static_pointer_cast<void>(r); }},
        {"72", &cmdGetEmbHardware, [] { auto r = std::make_shared<T_CMD_DATA_GET_EMB_HARDWARE>(); *r = {100, 0}; return std::static_pointer_cast<void>(r); }},
        {"74", &cmdSetEmbEnterMode, [] { auto r = std::make_shared<T_CMD_DATA_SET_EMB_MODE>(); r->machineMode = MACHINE_MODE_ECO; return std::static_pointer_cast<void>(r); }},
        {"73", &cmdSetEmbLeaveMode, [] { auto r = std::make_shared<T_CMD_DATA_SET_EMB_MODE>(); r->machineMode = MACHINE_MODE_ECO; return std::static_pointer_cast<void>(r); }},
        {"75", &cmdSetEmbInMenu, [] { auto r = std::make_shared<T_CMD_DATA_SET_EMB_INMENU>(); r->inMenu = true; return std::static_pointer_cast<void>(r); }},
        {"76", &cmdResetEmbIngredients, zero(sizeof(T_CMD_DATA_RESET_EMB_INGREDIENTS))},
        {"78", &cmdResetEmbIngredients, [] { auto r = std::make_shared<T_CMD_DATA_RESET_EMB_INGREDIENTS>(); r->result = RESET_INGREDIENT_BUSY_CAN2; return std::static_pointer_cast<void>(r); }},
        {"79", &cmdSetEmbRemoteVendNack, none},
        {"81", &cmdSetEmbJson, [] { auto r = std::make_shared<T_CMD_EMB_DATA_JSON_INFO>(); *r = {}; std::strcpy(r->data, "{\"result\":1}"); r->lastPart = true; return std::static_pointer_cast<void>(r); }},
        {"34", &cmdSendReset, none},
    };
    for (const Step& s : steps) {
        auto record = s.record();
        EXPECT_EQ(exchange(*s.cb, record.get()), CMD_RECEIVED_OK) << "command " << s.name;
        if (std::string(s.name) == "81") {
            // A JSON request announced on the simulator's control socket is
            // then fetched with 80.
            control("json {\"jsonrpc\":\"2.0\",\"method\":\"read\",\"id\":1}");
            T_CMD_EMB_DATA_JSON_INFO part{};
            part.start = 0;
            part.length = 60;
            EXPECT_EQ(exchange(cmdGetEmbJson, &part), CMD_RECEIVED_OK) << "command 80";
            // The announced request has 40 characters and 60 are asked for, yet this part is
            // expected to end after 32, at the closing quote of read. The remaining eight, from
            // the comma before id, are not in it.
            EXPECT_STREQ(part.data, "{\"jsonrpc\":\"2.0\",\"method\":\"read\"");
        }
    }
}

}  // namespace
