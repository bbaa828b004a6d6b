// The host bridge: register channel, message channel, host presence.
#include "coproWorld.h"

namespace copro_test {
namespace {

using simw::MS;
using simw::SEC;

// Drives the firmware through its two host channels in simulated time: channel 0 carries register
// reads and writes, channel 1 carries messages for the controller. Each test starts in a fresh
// world, brings the firmware to the stage it needs with bootInit, bootToRelay or a plain run, then
// checks the bytes sent back, the diagnostic log or both.
class Bridge : public CoproWorld {};

// Each word holds four characters, the first in the lowest byte: the three words give "v1.0",
// ".1.1" and "741", and the zero byte left at the top of the third ends the text.
TEST_F(Bridge, VersionWordsReadAsTheVersionText) {
    bootInit();
    EXPECT_EQ(readRegister(0xFF30), uint32_t('v' | '1' << 8 | '.' << 16 | '0' << 24));
    EXPECT_EQ(readRegister(0xFF31), uint32_t('.' | '1' << 8 | '.' << 16 | '1' << 24));
    EXPECT_EQ(readRegister(0xFF32), uint32_t('7' | '4' << 8 | '1' << 16));
    EXPECT_EQ(readRegister(0xFF33), 0u);
}

struct T_REGISTER_CASE {
    const char* name;
    Bytes request;
    bool answered;
    Bytes answer;
};

TEST_F(Bridge, RegisterRequestsAreAnsweredOnlyWhenValid) {
    // Rows share one world and run in order: NV 5 reads 42 only because the row before wrote it. A
    // read is 0x00 and the address, low byte first (0xD0, 0x07 is 2000), 3 bytes in all; a write
    // is 0x01, the address and four value bytes, 7 in all.
    const T_REGISTER_CASE cases[] = {
        {"read version", {0x00, 0x30, 0xFF}, true, {'v', '1', '.', '0'}},
        {"read unknown address", {0x00, 0x34, 0x12}, true, {0, 0, 0, 0}},
        {"read NV 2000", {0x00, 0xD0, 0x07}, true, {0, 0, 0, 0}},
        {"write unknown address", {0x01, 0x34, 0x12, 1, 2, 3, 4}, true, {1}},
        {"write NV 5", {0x01, 0x05, 0x00, 42, 0, 0, 0}, true, {1}},
        {"read NV 5 after the write", {0x00, 0x05, 0x00}, true, {42, 0, 0, 0}},
        {"3 bytes with first byte 1", {0x01, 0x30, 0xFF}, false, {}},
        {"7 bytes with first byte 0", {0x00, 0x05, 0x00, 1, 0, 0, 0}, false, {}},
        {"5 bytes", {0x00, 0x30, 0xFF, 0, 0}, false, {}},
        {"empty", {}, false, {}},
        {"600 bytes, cut to 511", Bytes(600, 0x00), false, {}},
    };
    bootInit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answers = exchange(0, c.request);
        if (c.answered) {
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0], c.answer);
        } else {
            EXPECT_TRUE(answers.empty());
        }
    }
}

TEST_F(Bridge, InvalidRequestsAreNoPresenceAndBootIsNone) {
    w().runFor(4 * SEC);
    exchange(0, {0x01, 0x30, 0xFF});
    exchange(0, {0x00, 0x05, 0x00, 1, 0, 0, 0});
    w().runFor(100 * MS);
    EXPECT_FALSE(logHas("Host communication established"));
    EXPECT_FALSE(logHas("Host communication lost"));
    exchange(0, readRequest(0xFF30));
    w().runFor(100 * MS);
    EXPECT_EQ(logCount("OpenAmp: Host communication established\n\r"), 1u);
}

TEST_F(Bridge, OneRequestPerSecondKeepsTheHostTwoWholeSecondsLoseIt) {
    w().runFor(500 * MS);
    for (int i = 0; i < 6; ++i) {
        exchange(0, readRequest(0xFF40));
        // With the 2 ms spent in exchange the period is exactly 1 s, so the requests go out at
        // 0.5, 1.5 and so on up to 5.5 s.
        w().runFor(SEC - 2 * MS);
    }
    EXPECT_EQ(logCount("Host communication established"), 1u);
    EXPECT_FALSE(logHas("Host communication lost"));
    // This brings the clock to 8 s, when the last request is 2.5 s old.
    w().runFor(1500 * MS);
    EXPECT_EQ(logCount("OpenAmp: Host communication lost\n\r"), 1u);
    exchange(0, readRequest(0xFF40));
    w().runFor(10 * MS);
    EXPECT_EQ(logCount("Host communication established"), 2u);
}

TEST_F(Bridge, ALaterRegisterMessageReplacesOneNotYetTaken) {
    bootInit();
    w().channel(0).received().clear();
    w().channel(0).hostSend(readRequest(0xFF30));
    // No time is run between the two sends, so the firmware cannot take the first before the
    // second arrives.
    w().channel(0).hostSend(readRequest(0xFF31));
    w().runFor(2 * MS);
    ASSERT_EQ(w().channel(0).received().size(), 1u);
    EXPECT_EQ(word(w().channel(0).received()[0]), uint32_t('.' | '1' << 8 | '.' << 16 | '1' << 24));
}

// 0x58 is 0x40 for the application's answer plus 0x18 for the EEPROM cycle; a watchdog reset would
// add 0x01. The first read clears them, hence the 0 from the second.
TEST_F(Bridge, EventBitsReadAndClear) {
    bootToRelay();
    w().runFor(10 * MS);
    // The application answered, the EEPROM cycle of the start ran; no watchdog reset.
    EXPECT_EQ(readRegister(0xFF40), 0x58u);
    EXPECT_EQ(readRegister(0xFF40), 0u);
}

TEST_F(Bridge, MessagesAreRefusedUntilTheControllerAnswered) {
    controller.setOtherReply(simw::ScriptedSource::OTHER_REPLY_ECHO);
    w().runFor(SEC);
    EXPECT_EQ(exchange(1, {21}), std::vector<Bytes>{Bytes{0}});
    bootToRelay();
    w().runFor(10 * MS);
    const auto acknowledge = exchange(1, {21, 7, 9}, 20 * MS);
    ASSERT_GE(acknowledge.size(), 2u);
    EXPECT_EQ(acknowledge[0], Bytes{1});
    EXPECT_EQ(acknowledge[1], (Bytes{3, 21, 7, 9}));  // length byte, then the controller's payload
}

TEST_F(Bridge, MessageLengthLimitAndOneAtATime) {
    // A silent controller keeps the 246-byte request outstanding, which is why the short message
    // sent after it is refused.
    controller.setOtherReply(simw::ScriptedSource::OTHER_REPLY_NONE);
    bootToRelay();
    w().runFor(10 * MS);
    EXPECT_EQ(exchange(1, Bytes(247, 5), MS), std::vector<Bytes>{Bytes{0}});
    EXPECT_TRUE(logSoon("SPI: Message too long"));
    w().channel(1).received().clear();
    EXPECT_EQ(exchange(1, Bytes(246, 5), MS), std::vector<Bytes>{Bytes{1}});
    EXPECT_EQ(exchange(1, Bytes(3, 5), MS), std::vector<Bytes>{Bytes{0}});
    EXPECT_TRUE(logSoon("SPI: Waiting for response"));
    // No answer after four transmissions: the single 0 byte.
    ASSERT_TRUE(w().runUntil([&] { return !w().channel(1).received().empty(); }, 3 * SEC, MS));
    EXPECT_EQ(w().channel(1).received()[0], Bytes{0});
}

}  // namespace
}  // namespace copro_test
