// The controller SPI link in the world: answers, faults, retries, the
// handshake and polling time-outs, interrupt latency against the master.
#include "coproWorld.h"

namespace copro_test {
namespace {

using simw::MS;
using simw::SEC;
using simw::US;

class Link : public CoproWorld {
protected:
    void SetUp() override {
        CoproWorld::SetUp();
        controller.setOtherReply(simw::ScriptedSource::OTHER_REPLY_ECHO);
        bootToRelay();
        w().runFor(20 * MS);
        handshakeRequests = controller.requests().size();
        w().channel(1).received().clear();
    }

    // Sends a message and waits for the reply on the message channel.
    Bytes request(const Bytes& message, simw::T_NS timeout = 3 * SEC) {
        w().channel(1).received().clear();
        w().channel(1).hostSend(message);
        w().runUntil([&] { return w().channel(1).received().size() >= 2; }, timeout, 100 * US);
        auto& got = w().channel(1).received();
        EXPECT_GE(got.size(), 1u);
        if (got.size() >= 1) {
            EXPECT_EQ(got[0], Bytes{1}) << "not acknowledged";
        }
        return got.size() >= 2 ? got[1] : Bytes{};
    }

    size_t transmissions() const { return controller.requests().size() - handshakeRequests; }

    size_t handshakeRequests = 0;
};

struct T_FAULT_CASE {
    const char* name;
    std::vector<simw::T_FRAME_FAULT> faults;
    const char* logLine;  // nullptr: no invalid-answer line
    size_t transmissions;
    bool answered;
};

TEST_F(Link, InjectedAnswerFaults) {
    using namespace simw;
    const T_FAULT_CASE cases[] = {
        {"clean", {}, nullptr, 1, true},
        {"bad check", {FRAME_FAULT_BAD_CHECK}, "SPI: Invalid message", 2, true},
        {"wrong sequence", {FRAME_FAULT_WRONG_SEQUENCE}, "SPI: Invalid message", 2, true},
        {"header 11", {FRAME_FAULT_HEADER_11}, "SPI: Invalid header", 2, true},
        {"no answer once", {FRAME_FAULT_NO_ANSWER}, "SPI: Invalid message", 2, true},
        {"truncated", {FRAME_FAULT_TRUNCATED}, "SPI: Invalid message", 2, true},
        {"trailing bytes", {FRAME_FAULT_TRAILING_BYTES}, "SPI: Invalid message", 2, true},
        {"beyond 250", {FRAME_FAULT_BEYOND_250}, "SPI: Invalid message", 2, true},
        {"bad check twice", {FRAME_FAULT_BAD_CHECK, FRAME_FAULT_BAD_CHECK}, "SPI: Invalid message", 3, true},
        {"never answered",
         {FRAME_FAULT_NO_ANSWER, FRAME_FAULT_NO_ANSWER, FRAME_FAULT_NO_ANSWER, FRAME_FAULT_NO_ANSWER},
         "SPI: Invalid message",
         4,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w().uartOutput().clear();
        for (auto fault : c.faults) {
            controller.pushFault(fault);
        }
        handshakeRequests = controller.requests().size();
        const Bytes reply = request({21, 3, 4});
        EXPECT_EQ(transmissions(), c.transmissions);
        EXPECT_EQ(reply, c.answered ? (Bytes{3, 21, 3, 4}) : Bytes{0});
        w().runFor(100 * MS);  // the UART catches up
        if (c.logLine != nullptr) {
            EXPECT_EQ(logCount(c.logLine), 1u) << w().uartOutput();  // once until a valid answer
        } else {
            EXPECT_FALSE(logHas("Invalid"));
        }
        // Retransmissions carry the request's sequence.
        const auto& sequences = controller.sequences();
        for (size_t i = sequences.size() - c.transmissions; i < sequences.size(); ++i) {
            EXPECT_EQ(sequences[i], sequences.back());
        }
    }
}

TEST_F(Link, SequenceStartsAtOneAndWrapsAfter63) {
    ASSERT_GE(controller.sequences().size(), 1u);
    EXPECT_EQ(controller.sequences()[0], 1);  // the boot-alive request was the first
    for (int i = 0; i < 64; ++i) {
        request({21, static_cast<uint8_t>(i)});
    }
    const auto& sequences = controller.sequences();
    const size_t n = sequences.size();
    // 1 (boot-alive), then 2..63, 0, 1
    EXPECT_EQ(sequences[n - 4], 62);
    EXPECT_EQ(sequences[n - 3], 63);
    EXPECT_EQ(sequences[n - 2], 0);
    EXPECT_EQ(sequences[n - 1], 1);
}

TEST_F(Link, RequestAndAnswerShare250Bytes) {
    // n + m = 244 fits: 247 + 3 = 250.
    EXPECT_EQ(request(Bytes(122, 9)).size(), 123u);
    // n + m = 246 never arrives whole: four transmissions, then no answer.
    handshakeRequests = controller.requests().size();
    EXPECT_EQ(request(Bytes(123, 9)), Bytes{0});
    EXPECT_EQ(transmissions(), 4u);
    // The longest request (246) is taken and goes out whole, but no answer
    // frame fits behind its 249 bytes.
    controller.setFixedReply({});
    EXPECT_EQ(request(Bytes(246, 9)), Bytes{0});
    EXPECT_EQ(controller.requests().back().size(), 246u);
    EXPECT_EQ(w().master().frames().back().request.size(), 249u);
    // 244 + 3 + 3 = 250: an empty answer fits, first time (its length byte
    // 0 reads like "no answer" at the host).
    handshakeRequests = controller.requests().size();
    EXPECT_EQ(request(Bytes(244, 9)), Bytes{0});
    EXPECT_EQ(transmissions(), 1u);
}

TEST_F(Link, AChipSelectPulseIsRetriedIntactThanksToTheFlush) {
    // Armed, the transmit FIFO prefilled, no clock: the next attempt must
    // not start with the left-overs.
    controller.pushPulse();
    w().master().setPaused(true);
    w().channel(1).received().clear();
    w().channel(1).hostSend({21, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    w().runFor(MS);
    w().master().setPaused(false);
    ASSERT_TRUE(w().runUntil([&] { return w().channel(1).received().size() >= 2; }, 2 * SEC, MS));
    EXPECT_EQ(w().channel(1).received()[1].size(), 22u);
    const auto& frames = w().master().frames();
    ASSERT_GE(frames.size(), 1u);
    EXPECT_TRUE(frames.back().checkOk);
    EXPECT_EQ(frames.back().request.size(), 24u);
    EXPECT_TRUE(logSoon("SPI: Timeout"));
}

TEST_F(Link, TheSameFrameUnflushedWouldSendStaleBytes) {
    // The SPI model itself: arming again without the RCC reset sends the
    // left-overs of the first attempt before the new frame.
    simw::Spi3Model spi;
    uint8_t in[250] = {};
    uint8_t out[250];
    for (int i = 0; i < 250; ++i) {
        out[i] = static_cast<uint8_t>(i);
    }
    auto clock = [&](int count) {
        Bytes got;
        for (int i = 0; i < count; ++i) {
            got.push_back(spi.exchange(0));
        }
        return got;
    };
    Bytes expected(20);
    for (int i = 0; i < 20; ++i) {
        expected[i] = static_cast<uint8_t>(i);
    }
    spi.configure(in, out, 250);
    spi.arm(40);
    spi.disarm();  // chip select rose without clocks
    spi.arm(40);
    const Bytes stale = clock(20);
    EXPECT_EQ(stale[16], 0);  // the frame starts again after 16 left-over bytes
    EXPECT_NE(stale, expected);
    spi.disarm();
    spi.rccReset();
    spi.restoreConfiguration();
    spi.arm(40);
    EXPECT_EQ(clock(20), expected);
    spi.disarm();
    EXPECT_EQ(spi.exchange(0), 0xFF);  // disabled
}

TEST_F(Link, AMaskedSectionLongerThanTheSetupTimeMissesTheFrame) {
    struct {
        simw::T_NS masked;
        bool missed;
    } cases[] = {{5 * US, false}, {50 * US, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.masked);
        w().master().setPaused(true);
        w().runFor(20 * MS);
        w().master().clearLog();
        w().channel(1).received().clear();
        w().channel(1).hostSend({21, 1});
        w().runFor(MS);
        const simw::T_NS resumed = w().now();
        w().master().setPaused(false);  // the next period starts one poll interval (5 ms) from now
        w().injectMaskedSection(resumed + 5 * MS - US, c.masked);
        ASSERT_TRUE(w().runUntil([&] { return w().channel(1).received().size() >= 2; }, SEC, 100 * US));
        EXPECT_EQ(w().channel(1).received()[1], (Bytes{2, 21, 1}));
        ASSERT_EQ(w().master().frames().size(), 1u);
        const simw::T_NS delay = w().master().frames()[0].at - resumed;
        EXPECT_EQ(delay >= 9 * MS, c.missed) << delay;
    }
}

TEST_F(Link, PollingPausedDoesNotTimeTheAnswerOut) {
    // The 500 ms time-out is judged only on passes with a transfer.
    w().master().setPaused(true);
    w().runFor(MS);
    const Bytes sent = {21, 8};
    w().channel(1).hostSend(sent);
    w().runFor(2 * SEC);
    w().master().setPaused(false);
    ASSERT_TRUE(w().runUntil([&] { return w().channel(1).received().size() >= 2; }, SEC, MS));
    EXPECT_EQ(w().channel(1).received()[1], (Bytes{2, 21, 8}));
    EXPECT_EQ(transmissions(), 1u);
    w().runFor(100 * MS);
    EXPECT_FALSE(logHas("SPI: Timeout"));
}

TEST_F(Link, SlowPollingRetriesAtEachTransfer) {
    // Polled every 600 ms and never answered: each transfer is one retry.
    w().master().setPollIntervalUs(600000);
    controller.setOtherReply(simw::ScriptedSource::OTHER_REPLY_NONE);
    w().channel(1).hostSend({21});
    ASSERT_TRUE(w().runUntil([&] { return w().channel(1).received().size() >= 2; }, 5 * SEC, MS));
    EXPECT_EQ(w().channel(1).received()[1], Bytes{0});
    EXPECT_EQ(transmissions(), 4u);
}

TEST_F(Link, PollingTimeoutEndsTheOutstandingRequestAndRestartsTheHandshake) {
    controller.setOtherReply(simw::ScriptedSource::OTHER_REPLY_NONE);
    w().master().setPaused(true);
    w().runFor(MS);
    readRegister(0xFF40);  // clear the event bits
    w().channel(1).received().clear();
    w().channel(1).hostSend({21, 5});
    w().runFor(MS);
    ASSERT_EQ(w().channel(1).received().size(), 1u);  // acknowledged, prepared
    ASSERT_TRUE(w().runUntil([&] { return w().channel(1).received().size() >= 2; }, 7 * SEC, MS));
    EXPECT_EQ(w().channel(1).received()[1], Bytes{0});  // the host hears at once
    EXPECT_TRUE(logSoon("SPI: Master polling timeout (5s)"));
    EXPECT_EQ(readRegister(0xFF40), 0x02u);
    // Host messages are refused until the controller answers again.
    EXPECT_EQ(exchange(1, {21, 6}), std::vector<Bytes>{Bytes{0}});

    const size_t before = controller.requests().size();
    w().uartOutput().clear();
    w().master().setPaused(false);
    ASSERT_TRUE(logSoon("Remote: Application active", 2 * SEC));
    EXPECT_TRUE(logSoon("SPI: Master polling restored"));
    // The stranded request never went out; the handshake came first.
    ASSERT_GT(controller.requests().size(), before);
    EXPECT_EQ(controller.requests()[before], Bytes{19});
    EXPECT_EQ(readRegister(0xFF40), 0x04u | 0x40u);
    EXPECT_EQ(exchange(1, {21, 7}), std::vector<Bytes>{Bytes{1}});
}

TEST_F(Link, PollingLostIsReportedOnce) {
    w().master().setPaused(true);
    readRegister(0xFF40);
    w().runFor(12 * SEC);
    w().runFor(200 * MS);
    EXPECT_EQ(logCount("Master polling timeout"), 1u);
    EXPECT_EQ(readRegister(0xFF40), 0x02u);
}

TEST_F(Link, TransferPinMirrorsEveryTransfer) {
    w().runFor(20 * MS);
    const auto& pin = w().transferPin();
    ASSERT_GE(pin.size(), 6u);
    for (size_t i = 1; i < pin.size(); ++i) {
        EXPECT_NE(pin[i].high, pin[i - 1].high);
    }
    // Low during a transfer: a poll lasts the set-up time and one byte.
    const auto& last = pin.back().high ? pin[pin.size() - 2] : pin[pin.size() - 3];
    const auto& next = pin.back().high ? pin.back() : pin[pin.size() - 2];
    EXPECT_FALSE(last.high);
    EXPECT_GE(next.at - last.at, 20 * US);
    EXPECT_LT(next.at - last.at, 40 * US);
}

class Handshake : public CoproWorld {};

TEST_F(Handshake, BootAliveWaitsThreeSecondsAndRepeatsOnBadResponses) {
    controller.setBootReply(simw::ScriptedSource::BOOT_REPLY_NONE);
    w().runFor(2900 * MS);
    EXPECT_TRUE(controller.requests().empty());
    w().runFor(300 * MS);
    ASSERT_FALSE(controller.requests().empty());
    EXPECT_EQ(controller.requests()[0], Bytes{19});
    EXPECT_GE(w().master().frames()[0].at, 3 * SEC);
    // Four silent transmissions: "Bad response", then the request again.
    ASSERT_TRUE(logSoon("Remote: Bad response", SEC));
    controller.setBootReply(simw::ScriptedSource::BOOT_REPLY_BOOTLOADER);
    ASSERT_TRUE(logSoon("Remote: Bootloader alive", SEC));
    EXPECT_EQ(readRegister(0xFF40) & 0x20u, 0x20u);
}

}  // namespace
}  // namespace copro_test
