// The coprocessor's controller link against the controller model, as
// machine-sim wires them, in virtual time: handshake and event bits,
// retransmissions answered from the repeat cache, the payload limit, and a
// controller that stops polling.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "simMachine.h"
#include "support/temp_root.h"
#include "world/peripherals.h"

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

    // Until copro-run has its channels (it reads the EEPROM first).
    void waitForChannels()
    {
        ASSERT_TRUE(machine.runUntil([&] { return machine.channelCreated(0) && machine.channelCreated(1); }, 1000));
        machine.runFor(10);
    }

    // One status value.
    std::string get(const std::string& key)
    {
        const std::string answer = machine.execute("get " + key);
        EXPECT_EQ(answer.rfind("ok ", 0), 0u) << key << ": " << answer;
        return answer.size() > 3 ? answer.substr(3) : answer;
    }
    int getNumber(const std::string& key)
    {
        const std::string v = get(key);
        return v.empty() || v == "-" ? -1 : std::atoi(v.c_str());
    }

    void writeRegister(uint16_t address, uint32_t value)
    {
        auto& rx = simw::world().channel(0).received();
        rx.clear();
        machine.hostSend(0, {0x01, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                             static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                             static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)});
        machine.runUntil([&] { return !rx.empty(); }, 50);
        EXPECT_EQ(rx, std::vector<Bytes>{Bytes{1}}) << "write of " << address;
    }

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
    waitForChannels();
    // A register write is traced; the status counts it.
    writeRegister(0xFF05, 80);
    EXPECT_NE(trace.find(" reg 0xff05=80\n"), std::string::npos) << trace;
    const std::string status = machine.execute("status");
    EXPECT_NE(status.find(" reg_writes=1"), std::string::npos) << status;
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

// The status shows the board's outputs as the firmware drives them: a
// register write starts a fade, it does not set the level.
TEST_F(MasterLink, TheStatusShowsTheBoardsOutputsNotTheRegisterWrites)
{
    startRun();
    waitForChannels();
    EXPECT_EQ(get("backlight"), "50") << "the start value";
    EXPECT_EQ(get("led_left"), "0");
    EXPECT_EQ(get("led_right"), "0");
    EXPECT_EQ(get("audio"), "idle");
    EXPECT_EQ(get("volume"), "0");
    EXPECT_EQ(get("sample"), "-");

    writeRegister(0xFF04, 200 | (100u << 16));  // rise 200 ms, fall 100 ms
    writeRegister(0xFF00, 60);                   // left LED to 60 %
    writeRegister(0xFF05, 100);                  // backlight to 100 %
    writeRegister(0xFF06, 1);                    // the host takes the status LED: on
    machine.runFor(100);
    const int rising = getNumber("led_left");
    EXPECT_GT(rising, 0);
    EXPECT_LT(rising, 60) << "still rising";
    EXPECT_LT(getNumber("backlight"), 50) << "the fade starts from 8 %";
    EXPECT_EQ(get("status_led"), "1");
    machine.runFor(150);
    EXPECT_EQ(get("led_left"), "60");
    EXPECT_EQ(get("led_right"), "0");

    writeRegister(0xFF01, 30);
    machine.runFor(250);
    EXPECT_EQ(get("led_right"), "30");
    writeRegister(0xFF06, 0);
    EXPECT_EQ(get("status_led"), "0");

    // 31 steps of at least 55 ms from 8 % to 100 %.
    EXPECT_LT(getNumber("backlight"), 100);
    EXPECT_TRUE(machine.runUntil([&] { return get("backlight") == "100"; }, 2000)) << get("backlight");

    // A sample plays with the volume given; the status shows it while it lasts.
    writeRegister(0xFF20, 50);
    writeRegister(0xFF21, 2);
    machine.runFor(5);
    EXPECT_EQ(get("audio"), "playing");
    EXPECT_EQ(get("volume"), "50");
    EXPECT_EQ(get("sample"), "2");
    EXPECT_NE(get("dac"), "-");
    EXPECT_TRUE(machine.runUntil([&] { return get("audio") == "idle"; }, 200)) << "1420 samples at 24 kHz";
    EXPECT_EQ(get("reg_writes"), "8");
}

TEST_F(MasterLink, CupsDriveTheInputsAndStayAcrossACoreReset)
{
    startRun();
    waitForChannels();
    struct T_CUP_CASE {
        const char* command;
        const char* answer;
        uint32_t jumper, left, right;  // registers 0xFF12, 0xFF10, 0xFF11
    };
    const T_CUP_CASE cases[] = {
        {"cups left", "ok cups jumper=0 left=1 right=0", 0, 1, 0},
        {"cups jumper on", "ok cups jumper=1 left=1 right=0", 1, 1, 0},
        {"cups both", "ok cups jumper=1 left=1 right=1", 1, 1, 1},
        {"cups right", "ok cups jumper=1 left=0 right=1", 1, 0, 1},
        {"cups none", "ok cups jumper=1 left=0 right=0", 1, 0, 0},
        {"cups jumper off", "ok cups jumper=0 left=0 right=0", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(machine.execute(c.command), c.answer);
        EXPECT_EQ(get("cup_jumper"), std::to_string(c.jumper));
        EXPECT_EQ(get("cup_left"), std::to_string(c.left));
        EXPECT_EQ(get("cup_right"), std::to_string(c.right));
        machine.runFor(600);  // six stable polls of 80 ms
        EXPECT_EQ(readRegister(0xFF12), c.jumper);
        EXPECT_EQ(readRegister(0xFF10), c.left);
        EXPECT_EQ(readRegister(0xFF11), c.right);
    }
    for (const char* bad : {"cups middle", "cups jumper", "cups left right"}) {
        EXPECT_EQ(machine.execute(bad).rfind("error usage: cups", 0), 0u) << bad;
    }

    // The cups are outside the board: a fresh copro-run finds them.
    EXPECT_EQ(machine.execute("cups left"), "ok cups jumper=0 left=1 right=0");
    EXPECT_EQ(machine.execute("copro-reset"), "ok copro-reset");
    EXPECT_EQ(get("cup_left"), "1");
    waitForChannels();
    machine.runFor(600);
    EXPECT_EQ(readRegister(0xFF10), 1u);
    EXPECT_EQ(machine.execute("cups"), "ok cups jumper=0 left=1 right=0");
}

TEST_F(MasterLink, StoredCounterValidityAndTheDiagnosticUart)
{
    startRun();
    waitForChannels();
    EXPECT_EQ(get("nv_valid"), "0") << "an erased chip";
    writeRegister(0xFF81, 21);  // counters valid at the end of the next cycle
    writeRegister(0xFF81, 22);  // a cycle now
    EXPECT_TRUE(machine.runUntil([&] { return get("nv_valid") == "1"; }, 500));
    EXPECT_EQ(simw::peripherals().eeprom().word(8160), 0x953EB172u);
    writeRegister(0xFF81, 20);  // removed at once
    machine.runFor(20);
    EXPECT_EQ(get("nv_valid"), "0");

    // A command frame reaches the firmware's receiver; a valid one is taken
    // and reception starts again, a bad one waits for the 500 ms restart.
    simw::UartRxModel& rx = simw::peripherals().uartRx();
    EXPECT_EQ(machine.execute("uart 02 03 05 08 03"), "ok uart 5 bytes");
    machine.runFor(5);
    EXPECT_EQ(get("uart_rx"), "5");
    EXPECT_EQ(rx.remaining(), 64u);
    EXPECT_EQ(machine.execute("uart 0203050903"), "ok uart 5 bytes");
    machine.runFor(5);
    EXPECT_EQ(rx.remaining(), 59u) << "the bad frame stays in the buffer";
    machine.runFor(600);
    EXPECT_EQ(rx.remaining(), 64u);
    for (const char* bad : {"uart", "uart 0", "uart 0g", "uart 02 x3"}) {
        EXPECT_EQ(machine.execute(bad).rfind("error", 0), 0u) << bad;
    }
    EXPECT_EQ(get("uart_rx"), "10");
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
    machine.runFor(3300);
    // The boot firmware's indication: the dispense LEDs take turns, the
    // backlight pin is held low, the status LED (on = high here) blinks.
    const std::string leds = get("led_left") + "/" + get("led_right");
    EXPECT_TRUE(leds == "100/0" || leds == "0/100") << leds;
    EXPECT_EQ(get("backlight"), "0");
    std::string seen;
    for (int i = 0; i < 12; ++i) {
        seen += get("status_led");
        machine.runFor(50);
    }
    EXPECT_NE(seen.find('1'), std::string::npos) << seen;
    EXPECT_NE(seen.find('0'), std::string::npos) << seen;
    EXPECT_FALSE(machine.channelCreated(0)) << "no virtual UARTs before copro-run";
    EXPECT_TRUE(uartHas("Bootloader alive")) << uart;
    machine.runFor(200);
    EXPECT_EQ(machine.stage(), msim::STAGE_RUN);
    ASSERT_TRUE(machine.runUntil([&] { return machine.channelCreated(1); }, 1000));
    EXPECT_EQ(machine.coreStarts(), 2u);
}

}  // namespace
