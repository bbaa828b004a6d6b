// Start-up, tick, power-down, watchdog and the diagnostic log in the world.
#include "coproWorld.h"

namespace copro_test {
namespace {

using simw::MS;
using simw::SEC;
using simw::US;

class System : public CoproWorld {};

TEST_F(System, StartUpLogsTheBootModeAndTheClockFromRcc) {
    bootInit();
    w().runFor(20 * MS);
    EXPECT_TRUE(logHas("OpenAmp: Linux boot mode\n\r"));
    EXPECT_TRUE(logHas("System: APB1 clock: 104500000 Hz\n\r"));
    EXPECT_FALSE(logHas("Reset by wwdg"));
    EXPECT_TRUE(w().watchdogRunning());

}

TEST_F(System, EngineeringBootHasNoHostChannelsAndStopsInTheErrorHandler) {
    // As on the board: without Linux there is no rpmsg device, the first
    // virtual UART fails and the firmware waits in the error handler, before
    // the watchdog runs.
    simw::T_WORLD_CONFIG engineering;
    engineering.bootPins = 4;
    start(engineering);
    w().runFor(500 * MS);
    EXPECT_TRUE(logHas("OpenAmp: VIRT_UART_Init UART0 failed\n\r"));
    EXPECT_FALSE(logHas("UART1"));
    EXPECT_FALSE(w().watchdogRunning());
    EXPECT_EQ(w().apb1Hz(), 100000000u);  // the clocks were set up first
    EXPECT_EQ(w().passes(), 0u);
}

TEST_F(System, PowerDownNeedsFourConsecutiveHighMilliseconds) {
    bootInit();
    readRegister(0xFF40);
    w().setPowerFail(true);
    w().runFor(3 * MS - 100 * US);
    w().setPowerFail(false);
    w().runFor(50 * MS);
    EXPECT_FALSE(logHas("Powering down"));
    EXPECT_EQ(readRegister(0xFF40), 0u);

    w().setPowerFail(true);
    w().runFor(5 * MS);
    w().setPowerFail(false);
    w().runFor(10 * MS);
    w().setPowerFail(true);
    w().runFor(20 * MS);
    w().runFor(50 * MS);
    EXPECT_EQ(logCount("OtherIO: Powering down\n\r"), 1u);  // disarmed after the first
    EXPECT_EQ(readRegister(0xFF40), 0x80u);
}

TEST_F(System, APassBeyondTheWatchdogPeriodResetsTheCore) {
    // (120 - 63) x 4096 x 128 / 104.5 MHz = 286 ms.
    bootInit();
    w().injectStall(w().now() + MS, 250 * MS);
    w().runFor(400 * MS);
    EXPECT_EQ(w().resets(), 0u);

    w().injectStall(w().now() + MS, 300 * MS);
    w().runFor(400 * MS);
    ASSERT_EQ(w().resets(), 1u) << w().lastError();
    EXPECT_TRUE(w().lastError().empty()) << w().lastError();
    bootInit();
    w().runFor(50 * MS);
    EXPECT_EQ(logCount("System: Reset by wwdg\n\r"), 1u);
    EXPECT_EQ(readRegister(0xFF40), 0x19u);  // with the EEPROM cycle of the start
    EXPECT_FALSE(w().watchdogResetFlag());  // cleared by the start
    // A fresh start: the link begins again with sequence 1 after 3 s.
    controller.setOtherReply(simw::ScriptedSource::OTHER_REPLY_ECHO);
    bootToRelay();
    EXPECT_EQ(controller.sequences().back(), 1);
}

TEST_F(System, TheLogRingStaysIntactUnderTickLogging) {
    // The loop logs heavily (refused messages) while the tick interrupt logs
    // "Powering down": every line arrives whole, none mixed into another.
    bootInit();
    for (int i = 0; i < 300; ++i) {  // 300 lines fill most of the ring, never all
        w().channel(1).hostSend(Bytes(247, 1));
        w().runFor(20 * US);
        if (i == 150) {
            w().setPowerFail(true);
        }
    }
    w().runFor(2 * SEC);
    const std::string& log = w().uartOutput();
    size_t lines = 0;
    size_t start = 0;
    for (size_t at = log.find("\n\r"); at != std::string::npos; at = log.find("\n\r", start)) {
        const std::string line = log.substr(start, at - start);
        EXPECT_TRUE(line.rfind("OpenAmp: ", 0) == 0 || line.rfind("System: ", 0) == 0 ||
                    line.rfind("NV: ", 0) == 0 || line.rfind("OtherIO: cup sensor ", 0) == 0 ||
                    line == "SPI: Message too long" || line == "OtherIO: Powering down")
            << "[" << line << "]";
        EXPECT_LE(line.size(), 86u);
        ++lines;
        start = at + 2;
    }
    EXPECT_EQ(start, log.size());
    EXPECT_EQ(logCount("OtherIO: Powering down\n\r"), 1u);
    EXPECT_GT(lines, 100u);
}

TEST_F(System, LongestLoopPass) {
    // Not a limit: the figure goes into the closing note. A relayed exchange
    // every 20 ms with logging, for 5 s.
    controller.setOtherReply(simw::ScriptedSource::OTHER_REPLY_ECHO);
    bootToRelay();
    for (int i = 0; i < 200; ++i) {
        w().channel(0).hostSend(readRequest(0xFF30));
        w().channel(1).hostSend(Bytes(100, static_cast<uint8_t>(i)));
        w().runFor(20 * MS);
    }
    RecordProperty("longest_pass_ns", std::to_string(w().longestPass()));
    RecordProperty("passes", std::to_string(w().passes()));
    printf("longest loop pass %llu ns over %llu passes\n", static_cast<unsigned long long>(w().longestPass()),
           static_cast<unsigned long long>(w().passes()));
    EXPECT_LT(w().longestPass(), 286 * MS);
}

}  // namespace
}  // namespace copro_test
