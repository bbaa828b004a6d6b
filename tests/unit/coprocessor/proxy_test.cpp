// Peripheral proxies against the register requests the fake coprocessor sees,
// the status LED pattern, the cup sensor poll and the touch driver.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <ostream>
#include <vector>

#include "bsp/sysTick.h"
#include "drv/peripherals.h"
#include "drv/touchDriver.h"
#include "fakeCopro.h"
#include "main_application.h"
#include "src/coprocessor.h"
#include "src/paths.h"
#include "src/sysinfo.h"
#include "support/temp_root.h"

namespace {

class Proxy : public ::testing::Test {
protected:
    void SetUp() override {
        paths_setRoot(root.path().c_str());
        msTicker = 5000;
        copro.install();
    }
    // Filters everything recorded since install, so a register write during set-up would turn up
    // in the comparison too.
    std::vector<fake::Register> writes() const {
        std::vector<fake::Register> w;
        for (const auto& r : copro.registerRequests) {
            if (r.write) w.push_back(r);
        }
        return w;
    }
    tavro_test::TempRoot root;
    fake::Copro copro;
    fake::LogCapture log;
};

struct ProxyCase {
    const char* name;
    std::function<void()> call;
    std::vector<std::pair<uint16_t, uint32_t>> expected;
};

void PrintTo(const ProxyCase& c, std::ostream* os) { *os << c.name; }

class ProxyCall : public Proxy, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(ProxyCall, WritesTheRegisters) {
    // Gives the backlight a known start value, against which led_backlightIntensity decides
    // whether to send. It writes nothing itself, or its write would appear in seen.
    led_initBacklight();
    GetParam().call();
    std::vector<std::pair<uint16_t, uint32_t>> seen;
    for (const auto& w : writes()) seen.emplace_back(w.address, w.value);
    EXPECT_EQ(seen, GetParam().expected);
}

// Packed values: a blink carries the third argument in the upper 16 bits, the second in bits 8 to
// 15 and the first in bits 0 to 7, so (0, 100, 1000) gives 1000 * 65536 + 100 * 256 + 0 =
// 65561600. The fade times are packed as second * 65536 + first. A volume keeps its low 16 bits:
// 0x12345 is sent as 0x2345.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyCall,
    ::testing::Values(
        ProxyCase{"blinkLeft", [] { dispense_blinkLeftLed(0, 100, 1000); }, {{0xFF02, 65561600u}}},
        ProxyCase{"blinkRight", [] { dispense_blinkRightLed(20, 80, 500); }, {{0xFF03, 500u * 65536 + 80 * 256 + 20}}},
        ProxyCase{"leftLevel", [] { dispense_setLeftLed(100); }, {{0xFF00, 100u}}},
        ProxyCase{"rightLevel", [] { dispense_setRightLed(30); }, {{0xFF01, 30u}}},
        ProxyCase{"fadeTimes", [] { dispense_init(300, 700); }, {{0xFF04, 700u * 65536 + 300}}},
        ProxyCase{"play", [] { audio_play(4); }, {{0xFF21, 4u}}},
        ProxyCase{"volumeLow16Bits", [] { audio_setVolume(0x12345); }, {{0xFF20, 0x2345u}}},
        ProxyCase{"backlightStartValueSendsNothing", [] { led_backlightIntensity(8); }, {}},
        ProxyCase{"backlightTwiceOneWrite",
                  [] {
                      led_backlightIntensity(50);
                      led_backlightIntensity(50);
                  },
                  {{0xFF05, 50u}}},
        ProxyCase{"statusLedOnlyOnChange",
                  [] {
                      // The return value tells whether the state changed, and a register write
                      // goes out in just those cases. The sequence needs the LED to be off at the
                      // start.
                      EXPECT_FALSE(led_setState(false));
                      EXPECT_TRUE(led_setState(true));
                      EXPECT_FALSE(led_setState(true));
                      EXPECT_TRUE(led_setState(false));
                  },
                  {{0xFF06, 1u}, {0xFF06, 0u}}},
        ProxyCase{"powerDown",
                  [] {
                      // Both are on before the power-down. The routine then writes 0 to the
                      // backlight, the left and right dispense LEDs and the status LED, in this
                      // order, although this case never lit the dispense LEDs.
                      led_backlightIntensity(60);
                      led_setState(true);
                      led_powerDownOutputs();
                  },
                  {{0xFF05, 60u}, {0xFF06, 1u}, {0xFF05, 0u}, {0xFF00, 0u}, {0xFF01, 0u}, {0xFF06, 0u}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The power-down routine runs inside the tick. An exchange of the application
// thread that holds the channel waits for the tick to move: the power-down
// writes must give up instead of waiting for it.
std::atomic<bool> exchangeWaiting{false};
// Atomic because the hook reads it on the application thread while the test clears it.
std::atomic<bool> tickFrozen{true};

// Reports that the exchange has reached its wait, then holds it there without stepping, so the
// tick stands still. Once released, each call steps the fake as the usual hook does.
void frozenTickHook() {
    exchangeWaiting = true;
    while (tickFrozen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fake::Copro::instance().step();
}

TEST_F(Proxy, PowerDownSkipsWritesWhileAnExchangeHoldsTheChannel) {
    copro.registerScript.assign({fake::ANSWER_NEVER});
    coprocessor_setWaitHook(frozenTickHook);
    std::thread application([] { coprocessor_read0(COPRO_REG_EVENTS); });
    while (!exchangeWaiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    size_t before = copro.requests.size();
    auto start = std::chrono::steady_clock::now();
    led_powerDownOutputs();
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(copro.requests.size(), before);
    // The exchange can finish only after this, so it has to come before join. The checks above
    // must stay EXPECT: an early return by ASSERT would destroy a thread that is still joinable,
    // which terminates the process.
    tickFrozen = false;
    application.join();
}

TEST_F(Proxy, NoticesOfThePart) {
    led_initBacklight();
    log.start();
    led_backlightIntensity(50);
    audio_setVolume(70);
    led_setDebugPattern("X.X.X.X.X.X.X.X.XXXX");
    std::string text = log.text();
    EXPECT_NE(text.find("Backlight setpoint: 50"), std::string::npos);
    EXPECT_NE(text.find("Volume: 70"), std::string::npos);
    // At most 16 characters are kept.
    EXPECT_NE(text.find("Use blink pattern \"X.X.X.X.X.X.X.X.\""), std::string::npos);
    EXPECT_STREQ(led_getDebugPattern(), "X.X.X.X.X.X.X.X.");
}

// Runs the LED task once per millisecond for ms and records the LED state
// the coprocessor was told after each millisecond.
std::vector<bool> ledTimeline(fake::Copro& copro, int ms) {
    std::vector<bool> states;
    // The LED counts as off until the first write to its register; a pass without a write keeps
    // the last state.
    bool on = false;
    for (int i = 0; i < ms; i++) {
        size_t before = copro.registerRequests.size();
        led_debugLedTask();
        for (size_t r = before; r < copro.registerRequests.size(); r++) {
            if (copro.registerRequests[r].address == COPRO_REG_STATUS_LED) on = copro.registerRequests[r].value != 0;
        }
        states.push_back(on);
        // A pass that writes a register costs more than one tick, since the exchange's own wait
        // steps the tick too. The indices in the result are passes, not exact milliseconds.
        msTicker.fetch_add(1);
    }
    return states;
}

TEST_F(Proxy, StartUpPatternIs800OnAnd800Off) {
    // Four characters, two on and two off: at 800 ms per pair each stands for 400 ms and the
    // pattern repeats every 1600 ms, so 5000 passes cover about three rounds.
    led_initDebugLed("XX..");
    std::vector<bool> t = ledTimeline(copro, 5000);
    // Find the switching points after the first switch-on.
    std::vector<int> edges;
    for (size_t i = 1; i < t.size(); i++) {
        if (t[i] != t[i - 1]) edges.push_back(static_cast<int>(i));
    }
    ASSERT_GE(edges.size(), 4u);
    for (size_t e = 1; e < edges.size(); e++) {
        // The task runs once per ms in this test; each step adds at most that.
        EXPECT_NEAR(edges[e] - edges[e - 1], 800, 2) << "edge " << e;
    }
    EXPECT_TRUE(t[edges[0]]);
}

TEST_F(Proxy, NoPatternBlinksEvenly) {
    std::vector<bool> t = ledTimeline(copro, 2000);
    EXPECT_STREQ(led_getDebugPattern(), "X.");
    int switches = 0;
    for (size_t i = 1; i < t.size(); i++) switches += t[i] != t[i - 1];
    EXPECT_GE(switches, 3);
}

TEST_F(Proxy, CupSensorsPolledInOrderWithChangeNotices) {
    // The argument is the poll period in ms: a pass at once and one after 249 ms send nothing, the
    // one at 250 ms reads all three sensors.
    cup_initSensors(250);
    copro.registers[COPRO_REG_CUP_WATER] = 1;
    cup_sensorPollTask();
    EXPECT_TRUE(copro.registerRequests.empty());
    msTicker.fetch_add(249);
    cup_sensorPollTask();
    EXPECT_TRUE(copro.registerRequests.empty());
    msTicker.fetch_add(1);
    log.start();
    cup_sensorPollTask();
    std::string first = log.text();
    ASSERT_EQ(copro.registerRequests.size(), 3u);
    EXPECT_EQ(copro.registerRequests[0].address, 0xFF12);
    EXPECT_EQ(copro.registerRequests[1].address, 0xFF11);
    EXPECT_EQ(copro.registerRequests[2].address, 0xFF10);
    EXPECT_NE(first.find("cup sensor 1 ON"), std::string::npos);
    EXPECT_EQ(fake::LogCapture::count(first, "cup sensor"), 1);
    EXPECT_TRUE(cup_isSensorActivated(CUP_SENSOR_WATER));
    EXPECT_FALSE(cup_isSensorActivated(CUP_SENSORS_SELECT));

    copro.registers[COPRO_REG_CUP_WATER] = 0;
    copro.registers[COPRO_REG_CUP_SELECT] = 1;
    msTicker.fetch_add(250);
    log.start();
    cup_sensorPollTask();
    std::string second = log.text();
    EXPECT_NE(second.find("cup sensor 0 ON"), std::string::npos);
    EXPECT_NE(second.find("cup sensor 1 OFF"), std::string::npos);
    EXPECT_EQ(fake::LogCapture::count(second, "cup sensor"), 2);
    // 3 and -1 lie just outside the three sensors and read as not active.
    EXPECT_FALSE(cup_getInputState(3));
    EXPECT_FALSE(cup_getInputState(-1));
}

TEST_F(Proxy, VersionTextFromFourRegisters) {
    // Packs up to four characters, the first in the lowest byte, and leaves the rest zero: "741"
    // becomes 0x00313437.
    auto word = [](const char* s) {
        uint32_t w = 0;
        for (int i = 0; i < 4 && s[i]; i++) w |= static_cast<uint32_t>(static_cast<uint8_t>(s[i])) << (8 * i);
        return w;
    };
    copro.registers[0xFF30] = word("v1.0");
    copro.registers[0xFF31] = word(".1.1");
    copro.registers[0xFF32] = word("741");
    // Register 0xFF33 was never set and reads as 0; the text ends at the zero byte in 0xFF32.
    EXPECT_STREQ(sys_getCoprocessorVersion(), "v1.0.1.1741");
    // All sixteen characters used: still terminated.
    copro.registers[0xFF33] = word("abcd");
    // No zero byte is left in the four registers, so the terminator has to come from the reading
    // side. The changed text also shows that the registers are read again for the second call.
    copro.registers[0xFF32] = word("7412");
    EXPECT_STREQ(sys_getCoprocessorVersion(), "v1.0.1.17412abcd");
}

// --- touch ---------------------------------------------------------------------------

struct Sample {
    int down;
    int x, y;
};
struct Expect {
    T_FINGER_STATE state;
    bool changed;
    // Distance from the point of contact, not from the previous pass: x going 100, 105, 109 gives
    // 5, then 9.
    int dx, dy;
};
struct TouchCase {
    const char* name;
    std::vector<Sample> samples;
    std::vector<Expect> expected;
};

void PrintTo(const TouchCase& c, std::ostream* os) { *os << c.name; }

class Touch : public ::testing::TestWithParam<TouchCase> {};

TEST_P(Touch, Sequence) {
    const TouchCase& c = GetParam();
    touch.fingerDown = 0;
    touch_drv_init();
    ASSERT_EQ(c.samples.size(), c.expected.size());
    for (size_t i = 0; i < c.samples.size(); i++) {
        touch.fingerDown = c.samples[i].down;
        touch.x = c.samples[i].x;
        touch.y = c.samples[i].y;
        const T_TOUCH_DATA* d = touch_read();
        EXPECT_EQ(d->state, c.expected[i].state) << "pass " << i;
        EXPECT_EQ(d->stateChanged, c.expected[i].changed) << "pass " << i;
        EXPECT_EQ(d->t1xDelta, c.expected[i].dx) << "pass " << i;
        EXPECT_EQ(d->t1yDelta, c.expected[i].dy) << "pass " << i;
        EXPECT_EQ(d->t1Weight, 0);
        EXPECT_EQ(d->t1Area, 0);
    }
}

// TOUCH_DOWN and TOUCH_RELEASE last one pass. The threshold of 10 only starts a move: in
// negativeVerticalMove -10 starts it, and the way back to -5 is still reported as a change. In
// liftAndNewContactNextPass the finger returns right after the release pass; the state goes
// straight to TOUCH_PRESSED and the distance still counts from the old contact, 30 - 10 = 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, Touch,
    ::testing::Values(
        TouchCase{"heldStill",
                  {{0, 0, 0}, {1, 100, 200}, {1, 100, 200}, {1, 100, 200}, {0, 100, 200}, {0, 100, 200}},
                  {{TOUCH_IDLE, false, 0, 0},
                   {TOUCH_DOWN, true, 0, 0},
                   {TOUCH_PRESSED, true, 0, 0},
                   {TOUCH_PRESSED, false, 0, 0},
                   {TOUCH_RELEASE, true, 0, 0},
                   {TOUCH_IDLE, true, 0, 0}}},
        TouchCase{"moveStartsAtTen",
                  {{1, 100, 200}, {1, 105, 203}, {1, 109, 209}, {1, 110, 209}, {1, 111, 209}, {1, 111, 208}},
                  {{TOUCH_DOWN, true, 0, 0},
                   {TOUCH_PRESSED, true, 5, 3},
                   {TOUCH_PRESSED, false, 9, 9},
                   // x reaches 10: horizontal move, x changed
                   {TOUCH_PRESSED, true, 10, 9},
                   {TOUCH_PRESSED, true, 11, 9},
                   // only y changed, and no vertical move has started
                   {TOUCH_PRESSED, false, 11, 8}}},
        TouchCase{"negativeVerticalMove",
                  {{1, 50, 50}, {1, 50, 40}, {1, 50, 45}, {1, 51, 45}},
                  {{TOUCH_DOWN, true, 0, 0},
                   {TOUCH_PRESSED, true, 0, -10},
                   {TOUCH_PRESSED, true, 0, -5},
                   {TOUCH_PRESSED, false, 1, -5}}},
        TouchCase{"liftAndNewContactNextPass",
                  {{1, 10, 10}, {1, 10, 10}, {0, 10, 10}, {1, 30, 10}},
                  {{TOUCH_DOWN, true, 0, 0},
                   {TOUCH_PRESSED, true, 0, 0},
                   {TOUCH_RELEASE, true, 0, 0},
                   {TOUCH_PRESSED, true, 20, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TouchIdle, CountsWithoutContactAndResetsWithIt) {
    msTicker = 65000;
    touch.fingerDown = 0;
    touch_drv_init();
    EXPECT_TRUE(touch_drv_initialised());
    msTicker = 65500;
    touch_read();
    EXPECT_EQ(touch_drv_idleTime(), 500);
    // Across the wrap of the 16-bit tick.
    msTicker = 464;
    // 464 + 65536 - 65000 = 1000, so the 16-bit difference gives the true idle time.
    touch_read();
    EXPECT_EQ(touch_drv_idleTime(), 1000);
    // A second read at the same tick must not add to the idle time.
    touch_read();
    EXPECT_EQ(touch_drv_idleTime(), 1000);
    touch.fingerDown = 1;
    msTicker = 600;
    touch_read();
    EXPECT_EQ(touch_drv_idleTime(), 0);
    touch.fingerDown = 0;
    // Idle time runs from the last read with contact, at 600, not from the start.
    msTicker = 700;
    touch_read();
    EXPECT_EQ(touch_drv_idleTime(), 100);
    touch_drv_resetIdleTime();
    EXPECT_EQ(touch_drv_idleTime(), 0);
}

}  // namespace
