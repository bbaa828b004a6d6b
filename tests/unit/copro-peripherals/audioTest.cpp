// The sound player of copro-run: the DAC capture and the sample timer.
#include "peripheralWorld.h"

namespace copro_test {
namespace {

// One row of the expected format table. The length is the number of DAC writes, the rate is in Hz,
// and the register also fixes the value range: DAC_DHR8R1 takes 0 to 255 around 128, DAC_DHR12L1
// takes left-aligned 16-bit values around 32768.
struct T_SAMPLE_FORMAT {
    uint32_t id;
    uint32_t length;
    uint32_t rate;
    simw::T_DAC_REGISTER reg;
};

// The bundle's five samples as the host numbers them.
const T_SAMPLE_FORMAT formats[] = {
    {1, 9036, 24000, simw::DAC_DHR8R1},    {2, 1420, 24000, simw::DAC_DHR8R1},
    {3, 5308, 24000, simw::DAC_DHR8R1},    {4, 38755, 22050, simw::DAC_DHR12L1},
    {5, 15858, 24000, simw::DAC_DHR8R1},
};

// Boots the firmware before each test. Tests follow a sample through two recorders: the DAC
// writes, which they clear themselves, and the list of TIM7 runs, which keeps growing and is
// therefore compared with an earlier count.
class Audio : public PeripheralWorld {
protected:
    void SetUp() override {
        PeripheralWorld::SetUp();
        bootInit();
    }

    // Plays `id` and returns the DAC writes of the sample.
    std::vector<simw::T_DAC_WRITE> play(uint32_t id, simw::T_NS longest = 3 * SEC) {
        p().dac().clearWrites();
        // Taken before the request, so that a run started by the write itself counts as new.
        const size_t runs = p().tim7().runs().size();
        EXPECT_EQ(writeRegister(0xFF21, id), 1);
        // Both conditions are needed: a stopped timer alone is also the state before the sample
        // starts, and a new run alone is true from its first moment. On a timeout the result is
        // empty, so the caller's size check fails.
        if (!w().runUntil([&] { return p().tim7().runs().size() > runs && !p().tim7().running(); }, longest, MS)) {
            return {};
        }
        return p().dac().writes();
    }
};

TEST_F(Audio, StartsIdleAtMidScale) {
    EXPECT_TRUE(p().dac().enabled());
    ASSERT_EQ(p().dac().writes().size(), 1u);
    EXPECT_EQ(p().dac().writes()[0].reg, simw::DAC_DHR12L1);
    EXPECT_EQ(p().dac().writes()[0].value, 2048);
    EXPECT_FALSE(p().tim7().running());
    EXPECT_FALSE(logHas("APB1 not divided"));
}

TEST_F(Audio, EverySampleInItsFormatAndRate) {
    ASSERT_EQ(writeRegister(0xFF20, 100), 1);
    for (const auto& f : formats) {
        SCOPED_TRACE("sample " + std::to_string(f.id));
        const auto writes = play(f.id);
        ASSERT_EQ(writes.size(), f.length);
        for (const auto& write : writes) {
            ASSERT_EQ(write.reg, f.reg);
        }
        // The timer stops after the last sample (one more interrupt).
        const simw::T_TIMER_RUN& run = p().tim7().runs().back();
        EXPECT_EQ(run.events, f.length + 1u);
        EXPECT_NE(run.stop, ~simw::T_NS(0));
        // The rate from the auto-reload, within 0.1 % of the header's.
        EXPECT_NEAR(p().tim7().rateHz(), f.rate, f.rate * 0.001);
        // n writes span n - 1 intervals: sample 2 has 1420 writes, so 1419 / 24000 = 59.13 ms from
        // first to last, with a tolerance of about 0.12 ms.
        const double seconds = static_cast<double>(writes.back().at - writes.front().at) / SEC;
        EXPECT_NEAR(seconds, (f.length - 1.0) / f.rate, 0.002 * f.length / f.rate);
        // Centred on mid-scale, quiet at both ends.
        const uint16_t mid = f.reg == simw::DAC_DHR8R1 ? 128 : 32768;
        // Both limits are the same share of full scale: 2 of 256 and 512 of 65536.
        const int quiet = f.reg == simw::DAC_DHR8R1 ? 2 : 512;
        EXPECT_NEAR(writes.front().value, mid, quiet);
        EXPECT_NEAR(writes.back().value, mid, quiet);
        EXPECT_TRUE(logHas("OtherIO: playing sample " + std::to_string(f.id) + "\n\r"));
    }
}

TEST_F(Audio, Volume50HalvesEverySampleRoundedAndTheVolumeIsTakenAtStart) {
    ASSERT_EQ(writeRegister(0xFF20, 100), 1);
    const auto full = play(3);
    ASSERT_EQ(writeRegister(0xFF20, 50), 1);
    // The steps of play() are spelled out here because the volume has to change while the sample
    // runs.
    p().dac().clearWrites();
    ASSERT_EQ(writeRegister(0xFF21, 3), 1);
    // Sample 3 lasts 5308 / 24000 = 221 ms, so 50 ms lands well inside it. The timer is running by
    // then, and waiting for it to stop is enough below.
    w().runFor(50 * MS);
    ASSERT_EQ(writeRegister(0xFF20, 90), 1);  // during the sample: no effect on it
    ASSERT_TRUE(w().runUntil([&] { return !p().tim7().running(); }, SEC, MS));
    const auto half = p().dac().writes();
    ASSERT_EQ(full.size(), 5308u);
    ASSERT_EQ(half.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) {
        // Adding 50 before the division rounds halves up: 129 gives 6500 / 100 = 65, where plain
        // truncation would give 64.
        ASSERT_EQ(half[i].value, (full[i].value * 50u + 50u) / 100u) << i;
    }
    EXPECT_TRUE(logHas("OtherIO: Volume: 50\n\r"));
}

TEST_F(Audio, SixteenBitSamplesAt50) {
    ASSERT_EQ(writeRegister(0xFF20, 100), 1);
    const auto full = play(4);
    ASSERT_EQ(writeRegister(0xFF20, 50), 1);
    const auto half = play(4);
    ASSERT_EQ(half.size(), full.size());
    // Every 97th value is enough for the wide format: 400 comparisons spread over the 38755
    // samples.
    for (size_t i = 0; i < full.size(); i += 97) {
        ASSERT_EQ(half[i].value, (full[i].value * 50u + 50u) / 100u) << i;
    }
}

TEST_F(Audio, IdsAndRefusals) {
    ASSERT_EQ(writeRegister(0xFF20, 100), 1);
    // Above the count: the last sample.
    EXPECT_EQ(play(9).size(), 15858u);
    // Id 0 does nothing.
    p().dac().clearWrites();
    // This count serves both checks below: id 0 must leave it unchanged, and the two overlapping
    // requests must raise it by exactly one.
    const size_t runs = p().tim7().runs().size();
    ASSERT_EQ(writeRegister(0xFF21, 0), 1);
    w().runFor(100 * MS);
    EXPECT_EQ(p().tim7().runs().size(), runs);
    // A request while a sample plays is dropped, not queued.
    p().dac().clearWrites();
    ASSERT_EQ(writeRegister(0xFF21, 4), 1);
    w().runFor(100 * MS);
    ASSERT_EQ(writeRegister(0xFF21, 2), 1);
    ASSERT_TRUE(w().runUntil([&] { return !p().tim7().running(); }, 3 * SEC, MS));
    // A queued sample 2 would need only about 59 ms, so it would show up in this time as extra
    // writes and a second run.
    w().runFor(200 * MS);
    EXPECT_EQ(p().dac().writes().size(), 38755u);
    EXPECT_EQ(p().tim7().runs().size(), runs + 1);
    for (const auto& write : p().dac().writes()) {
        // Sample 2 goes to DAC_DHR8R1, so even one of its writes mixed into sample 4 would fail
        // here.
        ASSERT_EQ(write.reg, simw::DAC_DHR12L1);
    }
}

TEST_F(Audio, VolumeZeroIsSilentAndAbove100Is100) {
    ASSERT_EQ(writeRegister(0xFF20, 0), 1);
    const size_t runs = p().tim7().runs().size();
    p().dac().clearWrites();
    ASSERT_EQ(writeRegister(0xFF21, 1), 1);
    // Sample 1 would last about 377 ms, so the wait covers all of it. Volume 0 must not start the
    // timer at all, which is stricter than playing a flat line.
    w().runFor(500 * MS);
    EXPECT_TRUE(p().dac().writes().empty());
    EXPECT_EQ(p().tim7().runs().size(), runs);

    ASSERT_EQ(writeRegister(0xFF20, 100), 1);
    const auto hundred = play(2);
    // The value does not fit in a byte: its low byte alone is 44, so limiting after a cut to 8
    // bits would play at 44 % and differ from the reference.
    ASSERT_EQ(writeRegister(0xFF20, 0x12C), 1);  // 300 %
    const auto above = play(2);
    ASSERT_EQ(above.size(), hundred.size());
    for (size_t i = 0; i < above.size(); ++i) {
        ASSERT_EQ(above[i].value, hundred[i].value) << i;
    }
    EXPECT_TRUE(logHas("OtherIO: Volume: 100\n\r"));
}

// Uses no fixture, because Audio boots with the default clocks before the test body runs and this
// check needs its own configuration at start-up.
TEST(AudioClock, AnUndividedApb1IsLogged) {
    simw::T_WORLD_CONFIG config;
    config.apb1Hz = config.mcuHz;
    simw::world().reset(config);
    ASSERT_TRUE(simw::world().setFirmware(firmwarePath())) << simw::world().lastError();
    simw::world().runFor(400 * MS);
    EXPECT_NE(simw::world().uartOutput().find("OtherIO: APB1 not divided"), std::string::npos);
}

}  // namespace
}  // namespace copro_test
