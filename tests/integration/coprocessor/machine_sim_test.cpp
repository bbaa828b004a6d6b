// touchui's coprocessor channels, message transport and peripheral proxies
// over real pseudo-terminals against machine-sim (the coprocessor firmware
// with its EEPROM and the controller model), on a fresh data root.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bsp/sysTick.h"
#include "drv/peripherals.h"
#include "drv/spiCommunicator.h"
#include "support/machine_sim.h"
#include "support/tick_thread.h"
#include "src/coprocessor.h"
#include "src/paths.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The real time base: one tick per millisecond, as the timer thread does it.
using sim_test::TickThread;

struct Reply {
    bool none;
    std::string bytes;
};
std::vector<Reply> replies;
int timeouts = 0;

void onReply(const uint8_t* bytes, uint16_t length) {
    replies.push_back({bytes == nullptr, bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : ""});
}
void onTimeout() { timeouts++; }

class SimChannels : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sim_test::exists(sim_test::simPath())) GTEST_SKIP() << "machine-sim is not built: " << sim_test::simPath();
        paths_setRoot(root.path().c_str());
        replies.clear();
        timeouts = 0;
        ASSERT_TRUE(sim.start({"--boot-delay", "300"})) << "machine-sim made no devices";
        coprocessor_init();
        ASSERT_TRUE(coprocessor_isOpen());
        spi_initCommunications(onReply, onTimeout);
    }
    void TearDown() override {
        sim.stop();
        coprocessor_setIo(nullptr);
    }

    // Reads the event register until one of the bits came (or 5 s passed);
    // the bits collected on the way.
    uint32_t waitForEvent(uint32_t bits) {
        uint32_t events = 0;
        auto end = Clock::now() + 5s;
        while (!(events & bits) && Clock::now() < end) {
            events |= coprocessor_read0(COPRO_REG_EVENTS);
            if (!(events & bits)) std::this_thread::sleep_for(20ms);
        }
        return events;
    }
    bool send(const std::string& message) {
        T_MESSAGE_ENTRY entry{};
        entry.length = static_cast<uint16_t>(message.size());
        std::copy(message.begin(), message.end(), entry.message);
        return spi_sendRequest(&entry);
    }
    // Runs the transport until no reply is awaited any more.
    void collect(std::chrono::milliseconds limit = 3s) {
        auto end = Clock::now() + limit;
        while (spi_commTask() && Clock::now() < end) std::this_thread::sleep_for(1ms);
    }
    // The register writes machine-sim traced, as "0xADDR=VALUE".
    std::vector<std::string> registerWrites() const {
        std::vector<std::string> writes;
        std::string t = sim.trace();
        std::regex re(" reg (0x[0-9a-f]{4}=\\d+)");
        for (std::sregex_iterator it(t.begin(), t.end(), re), end; it != end; ++it) writes.push_back((*it)[1]);
        return writes;
    }

    tavro_test::TempRoot root;
    sim_test::MachineSim sim{root.path()};
    TickThread tick;
};

std::string regWrite(uint16_t address, uint32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%04x=%u", static_cast<unsigned>(address), static_cast<unsigned>(value));
    return text;
}

TEST_F(SimChannels, HandshakeEventOnceThenTheBootloaderAnswersAlive) {
    // The controller starts in its bootloader: the coprocessor's own alive
    // request is answered by it.
    uint32_t events = waitForEvent(COPRO_EVENT_BOOTLOADER_ACTIVE);
    EXPECT_NE(events & COPRO_EVENT_BOOTLOADER_ACTIVE, 0u) << events;
    EXPECT_EQ(events & COPRO_EVENT_APPLICATION_ACTIVE, 0u) << events;
    EXPECT_EQ(coprocessor_read0(COPRO_REG_EVENTS), 0u);

    ASSERT_TRUE(send("\x13"));
    collect();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].none);
    EXPECT_EQ(replies[0].bytes, "\x13"
                                "5");
    EXPECT_EQ(timeouts, 0);
}

TEST_F(SimChannels, MessagesAreRefusedWhileTheControllerDoesNotPoll) {
    waitForEvent(COPRO_EVENT_BOOTLOADER_ACTIVE);
    // The coprocessor notices missing polls after its own time-out (5 s
    // unless set; 2 s is the shortest a whole-second clock measures safely).
    ASSERT_TRUE(coprocessor_write0(COPRO_REG_POLL_TIMEOUT, 2));
    ASSERT_EQ(sim.control("pause 4").rfind("ok", 0), 0u);
    uint32_t events = waitForEvent(COPRO_EVENT_POLL_LOST);
    ASSERT_NE(events & COPRO_EVENT_POLL_LOST, 0u) << events;
    for (const char* message : {"\x13", "\x15" "0", "\xC8" "0"}) {
        EXPECT_FALSE(send(message)) << int(static_cast<uint8_t>(message[0]));
    }
    collect(100ms);
    EXPECT_TRUE(replies.empty());
    // Polling again: the next message goes through.
    events = waitForEvent(COPRO_EVENT_POLL_RECOVERED);
    ASSERT_NE(events & COPRO_EVENT_POLL_RECOVERED, 0u) << events;
    bool accepted = false;
    for (int i = 0; i < 50 && !accepted; i++) {
        accepted = send("\x13");
        if (!accepted) std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(accepted);
    collect();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, "\x13"
                                "5");
}

TEST_F(SimChannels, ProxyWritesReachTheMachine) {
    struct Case {
        const char* call;
        std::function<void()> run;
        std::vector<std::string> writes;
    };
    const std::vector<Case> cases = {
        {"backlight 40", [] { led_backlightIntensity(40); }, {regWrite(COPRO_REG_BACKLIGHT, 40)}},
        {"backlight 40 again", [] { led_backlightIntensity(40); }, {}},
        {"volume", [] { audio_setVolume(0x12345); }, {regWrite(COPRO_REG_AUDIO_VOLUME, 0x2345)}},
        {"play", [] { audio_play(3); }, {regWrite(COPRO_REG_AUDIO_PLAY, 3)}},
        {"fades", [] { dispense_init(250, 500); }, {regWrite(COPRO_REG_LED_FADE, 500 * 65536 + 250)}},
        {"left", [] { dispense_setLeftLed(70); }, {regWrite(COPRO_REG_LED_LEFT, 70)}},
        {"right", [] { dispense_setRightLed(30); }, {regWrite(COPRO_REG_LED_RIGHT, 30)}},
        {"blink left", [] { dispense_blinkLeftLed(0, 100, 1000); }, {regWrite(COPRO_REG_LED_LEFT_BLINK, 65561600)}},
        {"blink right", [] { dispense_blinkRightLed(10, 20, 400); },
         {regWrite(COPRO_REG_LED_RIGHT_BLINK, 400 * 65536 + 20 * 256 + 10)}},
        {"status on", [] { led_setState(true); }, {regWrite(COPRO_REG_STATUS_LED, 1)}},
        {"power-down", [] { led_powerDownOutputs(); },
         {regWrite(COPRO_REG_BACKLIGHT, 0), regWrite(COPRO_REG_LED_LEFT, 0), regWrite(COPRO_REG_LED_RIGHT, 0),
          regWrite(COPRO_REG_STATUS_LED, 0)}},
    };
    led_initBacklight();
    size_t seen = registerWrites().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        c.run();
        std::vector<std::string> all = registerWrites();
        ASSERT_GE(all.size(), seen);
        std::vector<std::string> got(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        // The power-down writes may come in any order of the outputs.
        std::sort(got.begin(), got.end());
        std::vector<std::string> want = c.writes;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

TEST_F(SimChannels, NvValues) {
    EXPECT_TRUE(coprocessor_write0(5, 42));
    EXPECT_EQ(coprocessor_read0(5), 42u);
    EXPECT_EQ(coprocessor_read0(COPRO_NV_COUNT), 0u);
    // Values made of the bytes a cooked tty would turn into signals, flow
    // control or line ends come back unchanged.
    for (uint32_t value : {0x0A13110Du, 0x03030303u, 0x0D0A1103u}) {
        EXPECT_TRUE(coprocessor_write0(6, value));
        EXPECT_EQ(coprocessor_read0(6), value);
    }
    // An update cycle stores them in the EEPROM: a new start of the machine
    // reads them.
    coprocessor_read0(COPRO_REG_EVENTS);
    ASSERT_TRUE(coprocessor_write0(COPRO_REG_COUNTERS, COPRO_COUNTERS_START_UPDATE));
    uint32_t events = waitForEvent(COPRO_EVENT_NV_CYCLE_ENDED);
    ASSERT_NE(events & COPRO_EVENT_NV_CYCLE_ENDED, 0u) << events;
    sim.stop();
    // The exchange on the hung-up channel fails and closes it.
    EXPECT_EQ(coprocessor_read0(5), 0u);
    ASSERT_TRUE(sim.start({"--boot-delay", "300"}));
    EXPECT_EQ(coprocessor_read0(5), 42u);
    EXPECT_EQ(coprocessor_read0(6), 0x0D0A1103u);
}

TEST_F(SimChannels, NvFillSequence) {
    EXPECT_TRUE(coprocessor_write0(COPRO_REG_FILL_START, 1999));
    EXPECT_FALSE(coprocessor_write0(COPRO_REG_FILL_QUANTITY, 2));
    EXPECT_TRUE(coprocessor_write0(COPRO_REG_FILL_QUANTITY, 1));
    EXPECT_TRUE(coprocessor_write0(COPRO_REG_FILL_VALUE, 7));
    EXPECT_EQ(coprocessor_read0(1999), 7u);
    EXPECT_EQ(coprocessor_read0(1998), 0u);
}

}  // namespace
