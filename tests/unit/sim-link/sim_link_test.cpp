// The coprocessor's controller link against the controller model, as
// machine-sim wires them, in virtual time: handshake and event bits,
// retransmissions answered from the repeat cache, the payload limit, and a
// controller that stops polling.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "simMachine.h"
#include "support/temp_root.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t EVENT_POLLING_LOST = 0x02;
constexpr uint32_t EVENT_POLLING_RESTORED = 0x04;
constexpr uint32_t EVENT_BOOTLOADER = 0x20;
constexpr uint32_t EVENT_APPLICATION = 0x40;

std::string firmwareDir() { return tavro_test::buildDir() + "/firmware"; }

bool fileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

Bytes text(uint8_t code, const std::string& fields)
{
    Bytes b;
    b.reserve(fields.size() + 1);
    b.push_back(code);
    for (char c : fields) {
        b.push_back(static_cast<uint8_t>(c));
    }
    return b;
}

// A reply on the message channel: the length byte, then the payload.
Bytes reply(uint8_t code, const std::string& fields)
{
    Bytes b;
    b.push_back(static_cast<uint8_t>(fields.size() + 1));
    for (uint8_t c : text(code, fields)) {
        b.push_back(c);
    }
    return b;
}

class MasterLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine.setTraceSink([this](const std::string& line) { trace += line + "\n"; });
        machine.setUartSink([this](const char* data, std::size_t size) { uart.append(data, size); });
    }

    void startRun()
    {
        msim::T_SIM_CONFIG config;
        config.firmwareDir = firmwareDir();
        config.useBootFirmware = false;
        std::string error;
        ASSERT_TRUE(machine.start(config, &error)) << error;
    }

    // Until the coprocessor has had its answer to the boot-alive request.
    void handshake(const char* line)
    {
        ASSERT_TRUE(machine.runUntil([&] { return uart.find(line) != std::string::npos; }, 6000)) << uart;
        machine.runFor(10);
    }

    bool uartHas(const std::string& s) const { return uart.find(s) != std::string::npos; }

    uint32_t readRegister(uint16_t address)
    {
        auto& rx = simw::world().channel(0).received();
        rx.clear();
        machine.hostSend(0, {0x00, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)});
        machine.runUntil([&] { return !rx.empty(); }, 50);
        if (rx.size() != 1 || rx[0].size() != 4) {
            ADD_FAILURE() << "no register answer";
            return 0xDEADBEEF;
        }
        const Bytes& b = rx[0];
        return static_cast<uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16)) | (static_cast<uint32_t>(b[3]) << 24);
    }

    // Sends a controller message; the acknowledge byte, then the reply
    // (length byte and payload) when it was taken.
    Bytes message(const Bytes& m, uint8_t* ack = nullptr)
    {
        auto& rx = simw::world().channel(1).received();
        rx.clear();
        machine.hostSend(1, m);
        machine.runUntil([&] { return !rx.empty(); }, 50);
        EXPECT_FALSE(rx.empty()) << "no acknowledge";
        if (rx.empty()) {
            return {};
        }
        EXPECT_EQ(rx[0].size(), 1u);
        if (ack != nullptr) {
            *ack = rx[0][0];
        } else {
            EXPECT_EQ(rx[0], Bytes{1}) << "not taken";
        }
        if (rx[0] != Bytes{1}) {
            return {};
        }
        machine.runUntil([&] { return rx.size() >= 2; }, 3000);
        return rx.size() >= 2 ? rx[1] : Bytes{};
    }

    msim::SimMachine machine;
    std::string trace;
    std::string uart;
};

TEST_F(MasterLink, HandshakeWithTheBootloaderAndAfterAResetWithTheApplication)
{
    startRun();
    ASSERT_TRUE(machine.runUntil([&] { return machine.channelCreated(0) && machine.channelCreated(1); }, 1000));
    handshake("Remote: Bootloader alive");
    EXPECT_EQ(machine.model().count(19), 1u) << "the coprocessor's own boot-alive request";
    const uint32_t events = readRegister(0xFF40);
    EXPECT_TRUE(events & EVENT_BOOTLOADER) << events;
    EXPECT_FALSE(events & EVENT_APPLICATION) << events;
    EXPECT_EQ(readRegister(0xFF40) & EVENT_BOOTLOADER, 0u) << "the read clears the bits";

    // Start the application; the coprocessor's next start meets it.
    EXPECT_EQ(message(text(200, "0")), reply(200, "1;7.2.1"));
    machine.runFor(1000);
    EXPECT_EQ(machine.model().state(), ctl::CTL_APPLICATION);
    EXPECT_EQ(machine.execute("copro-reset"), "ok copro-reset");
    uart.clear();
    handshake("Remote: Application active");
    EXPECT_EQ(machine.coreStarts(), 2u);
    EXPECT_TRUE(uartHas("Linux boot mode")) << "a fresh start of copro-run";
    const uint32_t after = readRegister(0xFF40);
    EXPECT_TRUE(after & EVENT_APPLICATION) << after;
    EXPECT_FALSE(after & EVENT_BOOTLOADER) << "fresh module state: " << after;
    EXPECT_EQ(message({19}), (Bytes{1, 1}));
}

struct T_RETRY_CASE {
    const char* command;  // the fault for the first answer
};

TEST_F(MasterLink, ARetransmittedRequestIsAnsweredFromTheCacheAndExecutedOnce)
{
    startRun();
    handshake("Remote: Bootloader alive");
    const T_RETRY_CASE cases[] = {{"drop"}, {"corrupt"}, {"wrong-seq"}, {"header"}, {"truncate"}, {"trailing"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(machine.execute(c.command), std::string("ok ") + c.command + " x1");
        const uint32_t executed = machine.model().count(19);
        const uint32_t cached = machine.model().cached();
        EXPECT_EQ(message({19}), reply(19, "5"));
        EXPECT_EQ(machine.model().count(19), executed + 1);
        EXPECT_EQ(machine.model().cached(), cached + 1);
    }
    EXPECT_NE(trace.find(" 19 cached"), std::string::npos) << trace;

    // A request that changes something: 200 with 0 starts the application
    // once, however often its answer is lost.
    EXPECT_EQ(machine.execute("drop 2"), "ok drop x2");
    EXPECT_EQ(message(text(200, "1")), reply(200, "1;7.2.1"));
    EXPECT_EQ(machine.model().count(200), 1u);
}

TEST_F(MasterLink, PayloadLimitIs246AndTheAnswerSharesTheTransfer)
{
    startRun();
    handshake("Remote: Bootloader alive");
    // An unknown code is refused with [2]: 241 + 1 fits the 244 bytes
    // request and answer share.
    Bytes request(241, 'a');
    request[0] = 0xEE;
    EXPECT_EQ(message(request), (Bytes{1, 2}));

    // 246 bytes are taken and reach the controller whole, but its answer
    // never fits behind them: four transmissions, then the single 0 byte.
    request.assign(246, 'a');
    request[0] = 0xEE;
    const uint32_t requests = machine.model().requests();
    const uint32_t cached = machine.model().cached();
    EXPECT_EQ(message(request), Bytes{0});
    EXPECT_EQ(machine.model().lastRequest().size(), 246u);
    EXPECT_EQ(machine.model().cached(), cached + 3) << "executed once, repeated three times";
    EXPECT_EQ(machine.model().requests(), requests + 1);

    // 247 bytes are refused by the coprocessor and never sent.
    request.push_back('a');
    uint8_t ack = 0xFF;
    message(request, &ack);
    EXPECT_EQ(ack, 0);
    machine.runFor(100);
    EXPECT_EQ(machine.model().lastRequest().size(), 246u);
    EXPECT_TRUE(uartHas("SPI: Message too long")) << uart;
}

TEST_F(MasterLink, APollingPauseOfSixSecondsIsLostAndThenRestored)
{
    startRun();
    handshake("Remote: Bootloader alive");
    readRegister(0xFF40);  // clears the handshake's bit
    EXPECT_EQ(machine.execute("pause 6"), "ok pause 6s");
    machine.runFor(5900);
    const uint32_t lost = readRegister(0xFF40);
    EXPECT_EQ(lost & (EVENT_POLLING_LOST | EVENT_POLLING_RESTORED), EVENT_POLLING_LOST) << lost;
    EXPECT_TRUE(uartHas("SPI: Master polling timeout (5s)")) << uart;
    // Messages are refused until the controller answers the boot-alive request again.
    uint8_t ack = 0xFF;
    message({19}, &ack);
    EXPECT_EQ(ack, 0);
    machine.runFor(300);
    const uint32_t restored = readRegister(0xFF40);
    EXPECT_EQ(restored & (EVENT_POLLING_LOST | EVENT_POLLING_RESTORED), EVENT_POLLING_RESTORED) << restored;
    EXPECT_TRUE(uartHas("SPI: Master polling restored")) << uart;
    handshake("Remote: Bootloader alive");
}

TEST_F(MasterLink, WorldCommandsAndRegisterWrites)
{
    startRun();
    // copro-run reads the EEPROM before it creates its channels.
    ASSERT_TRUE(machine.runUntil([&] { return machine.channelCreated(0) && machine.channelCreated(1); }, 1000));
    machine.runFor(10);
    // A register write is traced and shown in the status.
    auto& rx = simw::world().channel(0).received();
    rx.clear();
    machine.hostSend(0, {0x01, 0x05, 0xFF, 80, 0, 0, 0});
    machine.runUntil([&] { return !rx.empty(); }, 50);
    EXPECT_EQ(rx, std::vector<Bytes>{Bytes{1}});
    EXPECT_NE(trace.find(" reg 0xff05=80\n"), std::string::npos) << trace;
    const std::string status = machine.execute("status");
    EXPECT_NE(status.find(" backlight=80 "), std::string::npos) << status;
    EXPECT_NE(status.find(" firmware=copro-run "), std::string::npos) << status;

    EXPECT_EQ(machine.execute("boot"), "error copro-run runs already");
    EXPECT_EQ(machine.execute("power-fail"), "ok power-fail on");
    machine.runFor(100);
    EXPECT_TRUE(uartHas("OtherIO: Powering down")) << uart;
    EXPECT_TRUE(readRegister(0xFF40) & 0x80);
    EXPECT_FALSE(machine.quitRequested());
    EXPECT_EQ(machine.execute("quit"), "ok quit");
    EXPECT_TRUE(machine.quitRequested());
}

TEST_F(MasterLink, TheBootFirmwareRunsFirstThenCoproRun)
{
    if (!fileExists(firmwareDir() + "/copro-start-sim.so")) {
        GTEST_SKIP() << "no host build of the boot firmware yet";
    }
    msim::T_SIM_CONFIG config;
    config.firmwareDir = firmwareDir();
    config.bootDelayMs = 4000;
    std::string error;
    ASSERT_TRUE(machine.start(config, &error)) << error;
    EXPECT_EQ(machine.stage(), msim::STAGE_BOOT);
    machine.runFor(3900);
    EXPECT_FALSE(machine.channelCreated(0)) << "no virtual UARTs before copro-run";
    EXPECT_TRUE(uartHas("Bootloader alive")) << uart;
    machine.runFor(200);
    EXPECT_EQ(machine.stage(), msim::STAGE_RUN);
    ASSERT_TRUE(machine.runUntil([&] { return machine.channelCreated(1); }, 1000));
    EXPECT_EQ(machine.coreStarts(), 2u);
}

}  // namespace
