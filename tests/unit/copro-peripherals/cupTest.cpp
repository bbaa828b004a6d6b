// Cup sensors of copro-run: polls of the inputs -> the registers and the log.
#include "peripheralWorld.h"

namespace copro_test {
namespace {

class Cups : public PeripheralWorld {
protected:
    // Runs until `input` has been polled `count` more times.
    void polls(int input, uint64_t count) {
        const uint64_t target = p().cupReads(input) + count;
        ASSERT_TRUE(w().runUntil([&] { return p().cupReads(input) >= target; }, count * 100 * MS + SEC, 200 * US));
    }
    static uint16_t registerOf(int input) { return static_cast<uint16_t>(0xFF12 - input); }
};

struct T_CUP_CASE {
    int input;
    unsigned activePolls;
    bool activated;
};

TEST_F(Cups, ActiveForFivePollsNeverCountsSixDoOnce) {
    const T_CUP_CASE cases[] = {
        {0, 5, false}, {0, 6, true}, {1, 5, false}, {1, 6, true}, {2, 5, false}, {2, 9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("input " + std::to_string(c.input) + ", " + std::to_string(c.activePolls) + " polls");
        boot(simw::T_WORLD_CONFIG());
        bootInit();
        polls(c.input, 8);  // settled inactive ("OFF" after 6)
        const std::string on = "OtherIO: cup sensor " + std::to_string(c.input) + " ON\n\r";
        const std::string off = "OtherIO: cup sensor " + std::to_string(c.input) + " OFF\n\r";
        EXPECT_EQ(logCount(off), 1u);
        EXPECT_EQ(readRegister(registerOf(c.input)), 0u);
        p().setCupActive(c.input, true);
        polls(c.input, c.activePolls);
        w().runFor(5 * MS);
        EXPECT_EQ(readRegister(registerOf(c.input)), c.activated ? 1u : 0u);
        for (int other = 0; other < 3; ++other) {
            if (other != c.input) {
                EXPECT_EQ(readRegister(registerOf(other)), 0u) << other;
            }
        }
        p().setCupActive(c.input, false);
        polls(c.input, 1);
        // Deactivation counts at once; "OFF" only after 6 inactive polls.
        EXPECT_EQ(readRegister(registerOf(c.input)), 0u);
        polls(c.input, 7);
        w().runFor(10 * MS);
        EXPECT_EQ(logCount(on), c.activated ? 1u : 0u);
        // Any active poll resets the inactive count: "OFF" comes again.
        EXPECT_EQ(logCount(off), 2u);
    }
}

TEST_F(Cups, InputsArePolledEvery80Ms) {
    bootInit();
    polls(1, 1);
    const simw::T_NS t0 = w().now();
    polls(1, 10);
    EXPECT_NEAR(static_cast<double>(w().now() - t0), 800.0 * MS, 1.5 * MS);
    EXPECT_TRUE(p().cupInputsConfigured());
}

}  // namespace
}  // namespace copro_test
