// copro-start's host build in the world: the boot handshake against the
// scripted controller, the LED indication and the polling time-out.
#include "peripheralWorld.h"

namespace copro_test {
namespace {

constexpr auto OUTPUT0 = simw::SIM_PWM_TIM12_CH1;  // copro-start: output 0 on channel 1
constexpr auto OUTPUT1 = simw::SIM_PWM_TIM12_CH2;

// These tests run a minute of virtual time and more: the loop's tasks cost
// 30 us each, so that a pass takes about 0.1 ms instead of 5 us.
simw::T_WORLD_CONFIG slowPasses() {
    simw::T_WORLD_CONFIG config;
    config.costs.taskBoundary = 30 * US;
    return config;
}

class Start : public PeripheralWorld {
protected:
    void SetUp() override {
        eepromPath = root.path() + "/eeprom.bin";
        boot(slowPasses(), startFirmwarePath());
    }
    size_t bootAliveRequests() {
        size_t count = 0;
        for (const auto& r : controller.requests()) {
            count += r == Bytes{19} ? 1 : 0;
        }
        return count;
    }
    std::vector<simw::T_NS> pinChanges(const simw::T_OUTPUT_PIN& pin, simw::T_NS from, simw::T_NS to) {
        std::vector<simw::T_NS> out;
        for (const auto& e : pin.history) {
            if (e.at > from && e.at <= to) {
                out.push_back(e.at);
            }
        }
        return out;
    }
    std::vector<simw::T_PWM_SAMPLE> changes(simw::T_SIM_PWM_CHANNEL channel, simw::T_NS from, simw::T_NS to) {
        std::vector<simw::T_PWM_SAMPLE> out;
        for (const auto& s : p().pwm().channel(channel).history) {
            if (s.at > from && s.at <= to) {
                out.push_back(s);
            }
        }
        return out;
    }
};

struct T_HANDSHAKE_CASE {
    const char* name;
    simw::ScriptedSource::T_BOOT_REPLY reply;
    bool ends;
};

TEST_F(Start, OnlyTheBootloaderAnswerEndsTheHandshake) {
    const T_HANDSHAKE_CASE cases[] = {
        {"bootloader {19, 53}", simw::ScriptedSource::BOOT_REPLY_BOOTLOADER, true},
        {"application {1}", simw::ScriptedSource::BOOT_REPLY_APPLICATION, false},
        {"no answer", simw::ScriptedSource::BOOT_REPLY_NONE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller = simw::ScriptedSource();
        controller.setBootReply(c.reply);
        boot(slowPasses(), startFirmwarePath());
        w().runFor(2900 * MS);
        EXPECT_EQ(bootAliveRequests(), 0u);  // not in the first 3 s
        w().runFor(2 * SEC);
        const size_t after5s = bootAliveRequests();
        ASSERT_GT(after5s, 0u);
        w().runFor(2 * SEC);
        w().runUntil([&] { return !w().uartBusy(); }, SEC, MS);
        const size_t bad = logCount("Remote: Bad response\n\r");
        EXPECT_FALSE(logHas("Application active"));
        if (c.ends) {
            EXPECT_EQ(logCount("Remote: Bootloader alive\n\r"), 1u);
            EXPECT_EQ(bootAliveRequests(), after5s);
            EXPECT_EQ(bad, 0u);
        } else {
            EXPECT_FALSE(logHas("Bootloader alive"));
            EXPECT_GT(bootAliveRequests(), after5s + 2);  // the request repeats
            // A line per refused answer: one per request (answered), one per
            // four transmissions (no answer).
            const size_t expected =
                c.reply == simw::ScriptedSource::BOOT_REPLY_NONE ? bootAliveRequests() / 4 : bootAliveRequests();
            EXPECT_NEAR(static_cast<double>(bad), static_cast<double>(expected), 2.0);
        }
        for (const auto& r : controller.requests()) {
            EXPECT_EQ(r, Bytes{19});
        }
    }
}

TEST_F(Start, LedIndicationAndTheBootTimeOut) {
    controller.setBootReply(simw::ScriptedSource::BOOT_REPLY_BOOTLOADER);
    w().runFor(62 * SEC);
    // Status LED at 2 Hz, on = PI0 high.
    const auto status = pinChanges(p().statusLedPin(), 10 * SEC, 12 * SEC);
    ASSERT_EQ(status.size(), 8u);
    for (size_t i = 1; i < status.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(status[i] - status[i - 1]), 250.0 * MS, 0.25 * MS);
    }
    // Dispense LEDs: one at 100 %, the other at 0, swapping every 500 ms,
    // then every 200 ms after 60 s.
    const auto slow = changes(OUTPUT0, 10 * SEC, 12 * SEC);
    ASSERT_EQ(slow.size(), 4u);
    EXPECT_NEAR(static_cast<double>(slow[1].at - slow[0].at), 500.0 * MS, 0.25 * MS);
    for (const auto& s : slow) {
        const uint32_t other = p().pwm().compareAt(OUTPUT1, s.at + 10 * US);  // written right after
        EXPECT_TRUE((s.compare == 9000 && other == 0) || (s.compare == 0 && other == 9000)) << s.compare << " " << other;
    }
    const auto fast = changes(OUTPUT0, 60500 * MS, 61500 * MS);
    ASSERT_EQ(fast.size(), 5u);
    EXPECT_NEAR(static_cast<double>(fast[1].at - fast[0].at), 200.0 * MS, 0.25 * MS);
    EXPECT_EQ(logCount("OtherIO: Boot time out\n\r"), 1u);
    // The status LED keeps 2 Hz.
    EXPECT_EQ(pinChanges(p().statusLedPin(), 60 * SEC, 61 * SEC).size(), 4u);
    // Set-up: TIM12 without reset pulse, no backlight PWM, PD13 low.
    EXPECT_EQ(p().resetPulses("TIM12"), 0u);
    EXPECT_EQ(p().resetPulses("SPI3"), 0u);
    EXPECT_EQ(p().resetPulses("UART8"), 0u);
    EXPECT_EQ(p().pwm().timer(simw::SIM_PWM_TIM12).period, 9000);
    EXPECT_FALSE(p().pwm().timer(simw::SIM_PWM_TIM4).clocked);
    EXPECT_TRUE(p().backlightPin().output);
    EXPECT_FALSE(p().backlightPin().high);
    EXPECT_FALSE(p().dac().enabled());
    EXPECT_EQ(w().resets(), 0u);
}

TEST_F(Start, SeventyFiveSecondsOfSilenceOnlyLog) {
    w().master().setPaused(true);
    w().runFor(74 * SEC);
    EXPECT_FALSE(logHas("Master polling timeout"));
    w().runFor(2 * SEC);
    EXPECT_EQ(logCount("SPI: Master polling timeout (75s)\n\r"), 1u);
    EXPECT_EQ(bootAliveRequests(), 0u);
    // The LEDs go on; when polling resumes the handshake goes on where it was.
    EXPECT_FALSE(changes(OUTPUT0, 75 * SEC, 76 * SEC).empty());
    controller.setBootReply(simw::ScriptedSource::BOOT_REPLY_BOOTLOADER);
    w().master().setPaused(false);
    ASSERT_TRUE(w().runUntil([&] { return logHas("Remote: Bootloader alive"); }, 2 * SEC, MS));
    EXPECT_TRUE(logHas("SPI: Master polling restored"));
    EXPECT_EQ(w().resets(), 0u);
}

TEST_F(Start, TheBootModeLineReadsEngineeringInEitherMode) {
    for (const uint8_t pins : {0, 4}) {
        SCOPED_TRACE("boot pins " + std::to_string(pins));
        simw::T_WORLD_CONFIG config = slowPasses();
        config.bootPins = pins;
        boot(config, startFirmwarePath());
        w().runFor(100 * MS);
        EXPECT_EQ(logCount("OpenAmp: Engineering boot mode\n\r"), 1u);
        EXPECT_FALSE(logHas("Linux boot mode"));
        EXPECT_TRUE(logHas(pins == 4 ? "System: APB1 clock: 100000000 Hz\n\r" : "System: APB1 clock: 104500000 Hz\n\r"));
        EXPECT_TRUE(w().watchdogRunning());
    }
}

TEST_F(Start, AWatchdogResetIsLoggedAtTheNextStart) {
    w().runFor(100 * MS);
    w().injectStall(w().now() + MS, 300 * MS);
    w().runFor(400 * MS);
    ASSERT_EQ(w().resets(), 1u) << w().lastError();
    w().runFor(100 * MS);
    EXPECT_EQ(logCount("System: Reset by wwdg\n\r"), 1u);
    EXPECT_FALSE(w().watchdogResetFlag());
}

}  // namespace
}  // namespace copro_test
