// Dispense LEDs, backlight and status LED of copro-run: register commands
// -> waveform checkpoints from the PWM and pin recorders.
#include "peripheralWorld.h"

namespace copro_test {
namespace {

constexpr auto LEFT = simw::SIM_PWM_TIM12_CH1;   // PWM_LED_PA3 in copro-run
constexpr auto RIGHT = simw::SIM_PWM_TIM12_CH2;  // PWM_LED_PA2
constexpr auto BACKLIGHT = simw::SIM_PWM_TIM4_CH2;

// Packs a blink command: level a in bits 0 to 7, level b in bits 8 to 15, the period in ms from
// bit 16. blinkData(0, 100, 1000) is 0x03E86400. Nothing is masked, so a level above 255 would
// spill into the next field.
uint32_t blinkData(uint32_t a, uint32_t b, uint32_t period) { return a | (b << 8) | (period << 16); }

// Tests note a time before a command, let the world run, and then query the recorded history for
// moments after it. Each test calls bootInit itself, since one of them boots a fresh board per
// case.
class Leds : public PeripheralWorld {
protected:
    // Duty cycle in whole percent, rounded down: 3600 of 9000 is 40. A timer without a period
    // gives -1, which cannot be mistaken for a duty cycle of 0.
    int percentAt(simw::T_SIM_PWM_CHANNEL channel, simw::T_NS at) {
        const uint32_t period = p().pwm().period(channel);
        return period == 0 ? -1 : static_cast<int>(p().pwm().compareAt(channel, at) * 100 / period);
    }
    // Compare changes after `from`.
    std::vector<simw::T_PWM_SAMPLE> changesSince(simw::T_SIM_PWM_CHANNEL channel, simw::T_NS from) {
        std::vector<simw::T_PWM_SAMPLE> out;
        for (const auto& s : p().pwm().channel(channel).history) {
            // Strictly later, so a change recorded exactly at the start time is left out.
            if (s.at > from) {
                out.push_back(s);
            }
        }
        return out;
    }
    bool statusOn() { return !p().statusLedPin().high; }  // copro-run: on when PI0 is low
    size_t statusToggles(simw::T_NS from) {
        size_t count = 0;
        for (const auto& e : p().statusLedPin().history) {
            count += e.at > from ? 1 : 0;
        }
        return count;
    }
};

TEST_F(Leds, StartUpSetsTheTimersAsGiven) {
    bootInit();
    const auto& tim12 = p().pwm().timer(simw::SIM_PWM_TIM12);
    const auto& tim4 = p().pwm().timer(simw::SIM_PWM_TIM4);
    EXPECT_TRUE(tim12.started);
    EXPECT_EQ(tim12.prescaler, 0);
    EXPECT_EQ(tim12.period, 9000);
    EXPECT_TRUE(tim12.updateInterruptEnabled);
    EXPECT_EQ(tim12.updateEvents, 1u);
    EXPECT_TRUE(tim4.started);
    EXPECT_EQ(tim4.prescaler, 12);  // register value: the clock divided by 13
    EXPECT_EQ(tim4.period, 65500);
    EXPECT_EQ(p().pwm().compare(LEFT), 0u);
    EXPECT_EQ(p().pwm().compare(RIGHT), 0u);
    // Half of the period 65500: the backlight starts at 50 %.
    EXPECT_EQ(p().pwm().compare(BACKLIGHT), 32750u);
    EXPECT_TRUE(p().pwm().channel(LEFT).configured && p().pwm().channel(RIGHT).configured &&
                p().pwm().channel(BACKLIGHT).configured);
    EXPECT_TRUE(p().statusLedPin().output);
    EXPECT_FALSE(statusOn());
    for (const char* peripheral : {"TIM12", "TIM4", "SPI3", "UART8"}) {
        EXPECT_EQ(p().resetPulses(peripheral), 1u) << peripheral;
    }
}

TEST_F(Leds, BlinkBetween0And100WithPeriod1000) {
    bootInit();
    // The low half is the rise time and the high half the fall time. It is written before the
    // blink so that the first rise already uses it.
    ASSERT_EQ(writeRegister(0xFF04, 100 | (200u << 16)), 1);  // rise 100 ms, fall 200 ms
    const simw::T_NS t0 = w().now();
    ASSERT_EQ(writeRegister(0xFF02, blinkData(0, 100, 1000)), 1);
    w().runFor(2200 * MS);
    // Rise over the rise time, hold until 500 ms, fall over the fall time,
    // hold until 1000 ms, again.
    const struct {
        unsigned ms;
        int percent;
    } checkpoints[] = {{50, 50}, {150, 100}, {450, 100}, {550, 75}, {600, 50}, {650, 25}, {750, 0},
                       {950, 0}, {1050, 50}, {1200, 100}, {1550, 75}, {1750, 0}, {2050, 50}};
    // The history is read after the run, so one run serves all checkpoints. For example, 550 ms is
    // 50 ms into the 200 ms fall: 100 - 100 x 50 / 200 = 75.
    for (const auto& c : checkpoints) {
        EXPECT_NEAR(percentAt(LEFT, t0 + c.ms * MS), c.percent, 3) << c.ms << " ms";
    }
    EXPECT_EQ(percentAt(RIGHT, w().now()), 0);
    // In 2200 ms the maximum is reached near 100, 1100 and 2100 ms, and the minimum near 700 and
    // 1700 ms. The dark start is not reported as a minimum.
    EXPECT_EQ(logCount("OtherIO: left dispense LED at max: 100\n\r"), 3u);
    EXPECT_EQ(logCount("OtherIO: left dispense LED at min: 0\n\r"), 2u);
    EXPECT_GE(logCount("OtherIO: reducing left dispense LED @"), 2u);
    EXPECT_GE(logCount("OtherIO: increasing left dispense LED @"), 2u);
    EXPECT_TRUE(logHas("OtherIO: Blinking left dispense LED between 0 and 100 @"));
    EXPECT_FALSE(logHas("dispense LED idle"));
}

// One command and its expected outcome. A steady level of n percent ends at n x 90, as the period
// is 9000; finalCompare is not checked for the row that keeps blinking.
struct T_LED_CASE {
    const char* name;
    uint16_t address;
    uint32_t value;
    simw::T_SIM_PWM_CHANNEL channel;
    uint32_t finalCompare;
    const char* log;
};

TEST_F(Leds, LevelsAreLimitedAndEqualBlinkLevelsAreSteady) {
    const T_LED_CASE cases[] = {
        {"equal blink levels: steady B", 0xFF03, blinkData(40, 40, 1000), RIGHT, 3600,
         "OtherIO: right dispense LED idle @"},
        {"blink level above 100 acts as 100", 0xFF02, blinkData(150, 0, 1000), LEFT, 0, "left dispense LED at max: 100"},
        {"steady level above 100 is 100", 0xFF01, 150, RIGHT, 9000, "OtherIO: Setting right dispense LED to 100 @"},
        {"steady left level", 0xFF00, 60, LEFT, 5400, "OtherIO: Setting left dispense LED to 60 @"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh board for each case keeps log lines and LED levels of the previous case out of
        // the checks.
        boot(simw::T_WORLD_CONFIG());
        bootInit();
        ASSERT_EQ(writeRegister(0xFF04, 50 | (50u << 16)), 1);
        const simw::T_NS t0 = w().now();
        ASSERT_EQ(writeRegister(c.address, c.value), 1);
        // Longer than one full blink period of 1000 ms, so both blink levels are visited.
        w().runFor(1200 * MS);
        // The peak over all changes shows a brief overshoot that the final compare would hide.
        // Unlimited, level 150 would give 13500, beyond the period of 9000.
        uint32_t highest = 0;
        for (const auto& s : changesSince(c.channel, t0)) {
            highest = std::max(highest, s.compare);
        }
        EXPECT_LE(highest, 9000u);
        // A blinking LED has no final value, so its peak is checked instead: level 150 must reach
        // exactly 100 %.
        if (c.channel == LEFT && c.address == 0xFF02) {
            EXPECT_EQ(highest, 9000u);
        } else {
            EXPECT_EQ(p().pwm().compare(c.channel), c.finalCompare);
        }
        EXPECT_TRUE(logHas(c.log));
    }
}

TEST_F(Leds, BeforeTheFadeTimesEachCommandDrivesItsOwnLed) {
    bootInit();
    ASSERT_EQ(writeRegister(0xFF00, 60), 1);
    // No fade times have been written, so the target must be reached within 20 ms: 60 x 90 = 5400,
    // with the other LED still dark.
    w().runFor(20 * MS);
    EXPECT_EQ(p().pwm().compare(LEFT), 5400u);
    EXPECT_EQ(p().pwm().compare(RIGHT), 0u);
    EXPECT_TRUE(logSoon("OtherIO: Setting left dispense LED to 60 @"));
    ASSERT_EQ(writeRegister(0xFF01, 20), 1);
    w().runFor(20 * MS);
    EXPECT_EQ(p().pwm().compare(RIGHT), 1800u);
    EXPECT_TRUE(logSoon("OtherIO: Setting right dispense LED to 20 @"));
}

TEST_F(Leds, ASteadyCommandDuringABlinkStartsFromThePresentDutyCycle) {
    bootInit();
    ASSERT_EQ(writeRegister(0xFF04, 100 | (200u << 16)), 1);
    ASSERT_EQ(writeRegister(0xFF02, blinkData(0, 100, 1000)), 1);
    w().runFor(300 * MS);  // holding at 100
    ASSERT_EQ(p().pwm().compare(LEFT), 9000u);
    const simw::T_NS t0 = w().now();
    ASSERT_EQ(writeRegister(0xFF00, 30), 1);
    // Long enough to expose a blink that was not cancelled: its own fall would begin 200 ms after
    // the steady command and reach 0 after 400 ms, below the target of 30.
    w().runFor(600 * MS);
    // Falls from 100 over the fall time (not from the blink's minimum):
    // 100 - 70 x t / 200.
    EXPECT_GE(percentAt(LEFT, t0 + 3 * MS), 97);
    EXPECT_NEAR(percentAt(LEFT, t0 + 100 * MS), 65, 3);
    EXPECT_EQ(percentAt(LEFT, t0 + 250 * MS), 30);
    EXPECT_EQ(p().pwm().compare(LEFT), 2700u);
    EXPECT_TRUE(logHas("OtherIO: left dispense LED idle @"));
    for (const auto& s : changesSince(LEFT, t0)) {
        EXPECT_GE(s.compare, 2700u);  // never below the target while falling
    }
}

TEST_F(Leds, BacklightFrom8To100In31StepsOf55MsOrMore) {
    bootInit();
    ASSERT_EQ(writeRegister(0xFF05, 8), 1);
    w().runFor(300 * MS);
    EXPECT_EQ(p().pwm().compare(BACKLIGHT), 32750u);  // 50 % until a set point other than 8
    EXPECT_FALSE(logHas("Backlight setpoint"));
    const simw::T_NS t0 = w().now();
    ASSERT_EQ(writeRegister(0xFF05, 100), 1);
    // 31 steps of at least 55 ms take about 1.7 s, which leaves room for longer steps.
    w().runFor(2500 * MS);
    const auto steps = changesSince(BACKLIGHT, t0);
    // Steps are 3 points and the last is cut to the target: 11, 14 and so on to 98, then 100.
    ASSERT_EQ(steps.size(), 31u);
    // One percent is 655 counts. The ramp starts from the set point 8, not from the 50 % on the
    // pin, so the first change drops from 32750 to 7205.
    EXPECT_EQ(steps.front().compare, 11u * 655u);
    EXPECT_EQ(steps.back().compare, 65500u);
    // 55 ticks of msTicker or more (a pass lands anywhere within a tick).
    for (size_t i = 1; i < steps.size(); ++i) {
        EXPECT_GE(steps[i].at - steps[i - 1].at, 55 * MS - 50 * US) << i;
    }
    EXPECT_EQ(logCount("OtherIO: Backlight setpoint: 100\n\r"), 1u);
    // The shorter text matches a report of any level, so together with the next check it rules out
    // reports at intermediate steps.
    EXPECT_EQ(logCount("OtherIO: Backlight reached"), 1u);
    EXPECT_EQ(logCount("OtherIO: Backlight reached 100\n\r"), 1u);
    // Above 100 acts as 100; the compare stays within the period.
    ASSERT_EQ(writeRegister(0xFF05, 255), 1);
    w().runFor(500 * MS);
    EXPECT_EQ(p().pwm().compare(BACKLIGHT), 65500u);
    ASSERT_EQ(writeRegister(0xFF05, 97), 1);
    w().runFor(100 * MS);
    // One step of 3 down from 100, which fits in the 100 ms. From an intensity stored as 255 the
    // ramp could not get there in time.
    EXPECT_EQ(p().pwm().compare(BACKLIGHT), 97u * 655u);
}

TEST_F(Leds, StatusLedBlinksUntilTheHostWritesAStateOtherThanTheOneShown) {
    bootInit();
    const simw::T_NS t0 = w().now();
    w().runFor(2600 * MS);
    // Toggles every 500 ms: a 1 s period.
    std::vector<simw::T_NS> toggles;
    for (const auto& e : p().statusLedPin().history) {
        if (e.at > t0) {
            toggles.push_back(e.at);
        }
    }
    // About five toggles fit in 2600 ms. The check also keeps the loop below from passing with
    // nothing to compare.
    ASSERT_GE(toggles.size(), 4u);
    for (size_t i = 1; i < toggles.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(toggles[i] - toggles[i - 1]), 500.0 * MS, 1.1 * MS);
    }
    // Off while shown off: the blinking goes on.
    ASSERT_TRUE(w().runUntil([&] { return !statusOn(); }, SEC, 100 * US));
    ASSERT_EQ(writeRegister(0xFF06, 0), 1);
    const simw::T_NS t1 = w().now();
    w().runFor(1200 * MS);
    EXPECT_GE(statusToggles(t1), 2u);
    // On while shown off: the host takes it over for good.
    ASSERT_TRUE(w().runUntil([&] { return !statusOn(); }, SEC, 100 * US));
    ASSERT_EQ(writeRegister(0xFF06, 1), 1);
    // Checked without running the world further: the pin has to follow by the time the write is
    // answered.
    EXPECT_TRUE(statusOn());
    // Taken after the host's own change, so that this edge is not counted as a blink toggle.
    const simw::T_NS t2 = w().now();
    w().runFor(2 * SEC);
    EXPECT_EQ(statusToggles(t2), 0u);
    ASSERT_EQ(writeRegister(0xFF06, 0), 1);
    EXPECT_FALSE(statusOn());
    w().runFor(2 * SEC);
    EXPECT_FALSE(statusOn());
}

TEST_F(Leds, PowerDownStaysOffAndLaterHostCommandsWork) {
    bootInit();
    ASSERT_EQ(writeRegister(0xFF04, 100 | (200u << 16)), 1);
    ASSERT_EQ(writeRegister(0xFF02, blinkData(0, 100, 1000)), 1);
    ASSERT_EQ(writeRegister(0xFF03, blinkData(20, 80, 600)), 1);
    ASSERT_EQ(writeRegister(0xFF05, 100), 1);
    w().runFor(700 * MS);
    w().setPowerFail(true);
    w().runFor(5 * MS);
    // Power fail is released again, so the checks below show that the outputs stay off without the
    // signal being held.
    w().setPowerFail(false);
    // Changes made by the power-down itself lie before this time; whatever is recorded later comes
    // from the main loop or the host.
    const simw::T_NS down = w().now();
    EXPECT_EQ(p().pwm().compare(LEFT), 0u);
    EXPECT_EQ(p().pwm().compare(RIGHT), 0u);
    EXPECT_EQ(p().pwm().compare(BACKLIGHT), 0u);
    EXPECT_FALSE(statusOn());
    // Covers several periods of both blinks, 1000 and 600 ms, and of the status LED's 500 ms
    // toggling.
    w().runFor(2 * SEC);
    // The loop undoes nothing: no fade, no blink, no status toggle.
    EXPECT_TRUE(changesSince(LEFT, down).empty());
    EXPECT_TRUE(changesSince(RIGHT, down).empty());
    EXPECT_TRUE(changesSince(BACKLIGHT, down).empty());
    EXPECT_EQ(statusToggles(down), 0u);
    EXPECT_TRUE(logHas("OtherIO: Powering down"));
    // The host's own backlight 0 changes nothing; later commands work.
    ASSERT_EQ(writeRegister(0xFF05, 0), 1);
    w().runFor(300 * MS);
    EXPECT_TRUE(changesSince(BACKLIGHT, down).empty());
    const simw::T_NS t1 = w().now();
    ASSERT_EQ(writeRegister(0xFF05, 50), 1);
    ASSERT_EQ(writeRegister(0xFF01, 70), 1);
    ASSERT_EQ(writeRegister(0xFF06, 1), 1);
    w().runFor(1500 * MS);
    const auto steps = changesSince(BACKLIGHT, t1);
    // Has to stop the test when it fails, since front() on an empty vector is undefined.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().compare, 3u * 655u);  // from 0, not from the old intensity
    // From 0 this takes 17 steps, sixteen of 3 and a last one of 2, so about 0.94 s of the 1.5 s
    // at the shortest step time.
    EXPECT_EQ(p().pwm().compare(BACKLIGHT), 50u * 655u);
    EXPECT_EQ(p().pwm().compare(RIGHT), 6300u);
    EXPECT_TRUE(statusOn());
}

}  // namespace
}  // namespace copro_test
