// Register exchanges, opening, message sending and reply collection over the
// descriptor seam against the scripted fake coprocessor.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "bsp/sysTick.h"
#include "drv/spiCommunicator.h"
#include "fakeCopro.h"
#include "src/coprocessor.h"
#include "src/paths.h"
#include "support/temp_root.h"

namespace {

// One call of the reply handler. none tells a null pointer, the module's way of reporting that no
// usable reply came, from a reply with bytes.
struct Reply {
    bool none;
    std::vector<uint8_t> bytes;
};
std::vector<Reply> replies;
int timeouts = 0;

void onReply(const uint8_t* bytes, uint16_t length) {
    Reply r{bytes == nullptr, {}};
    if (bytes != nullptr) r.bytes.assign(bytes, bytes + length);
    EXPECT_LE(length, COPRO_REPLY_BUFFER_SIZE);
    if (bytes == nullptr) {
        EXPECT_EQ(length, 0);
    }
    replies.push_back(r);
}

void onTimeout() { timeouts++; }

class Channel : public ::testing::Test {
protected:
    void SetUp() override {
        paths_setRoot(root.path().c_str());
        msTicker = 1000;
        secondsTicker = 100;
        replies.clear();
        timeouts = 0;
    }
    // Separate from SetUp so that a test can script open failures before install opens the
    // channels.
    void start() {
        copro.install();
        coprocessor_setCallback1(onReply, onTimeout);
    }
    // Sends a message and expects it to be acknowledged.
    void sendAcknowledged(const std::vector<uint8_t>& message) {
        // send1 reports the acknowledge; receive1 returning true means the reply is still awaited.
        // A failed ASSERT leaves only this helper, and the calling test continues.
        ASSERT_TRUE(coprocessor_send1(message.data(), static_cast<uint16_t>(message.size())));
        ASSERT_TRUE(coprocessor_receive1());
    }
    tavro_test::TempRoot root;
    fake::Copro copro;
    fake::LogCapture log;
};

// --- register exchanges ---------------------------------------------------------

struct ExchangeCase {
    const char* name;
    // A retry is a request of its own and takes the next entry, which is why a complete failure
    // needs ANSWER_NEVER twice.
    std::vector<fake::AnswerMode> script;
    uint32_t expected;
    int retries;
    int fails;
    bool reopened;
};

void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }

class Exchange : public Channel, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(Exchange, ReadsAsScripted) {
    const ExchangeCase& c = GetParam();
    start();
    copro.registers[0x0123] = 0xA1B2C3D4;
    // Matters for ANSWER_DELAYED only: 250 ms has to outlast the first attempt, otherwise the
    // answer would arrive without the one retry that case expects.
    copro.delayMs = 250;
    copro.registerScript.assign(c.script.begin(), c.script.end());
    int opensBefore = copro.opens;
    log.start();
    uint16_t before = msTicker;
    uint32_t value = coprocessor_read0(0x0123);
    uint16_t took = static_cast<uint16_t>(msTicker - before);
    std::string text = log.text();
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(fake::LogCapture::count(text, "Retry"), c.retries);
    EXPECT_EQ(fake::LogCapture::count(text, "Fail"), c.fails);
    EXPECT_EQ(copro.opens > opensBefore, c.reopened);
    EXPECT_LT(took, 500);
    EXPECT_TRUE(coprocessor_isOpen());
    // Whatever happened, the next exchange gets its own answer, even when it
    // takes a while.
    copro.registers[0x0124] = 77;
    // The 60 ms gap gives a leftover answer the chance to be taken first: a stale 0xA1B2C3D4 would
    // then show up in place of 77.
    copro.registerScript.assign({fake::ANSWER_AFTER_60MS});
    EXPECT_EQ(coprocessor_read0(0x0124), 77u);
}

// The case none uses up both attempts, returns 0 and reopens the channel. A read error also
// returns 0 and reopens, but without a Retry or a Fail line. In shortReadDiscarded the two early
// bytes must not be joined with the four that follow 5 ms later.
INSTANTIATE_TEST_SUITE_P(
    Cases, Exchange,
    ::testing::Values(
        ExchangeCase{"immediate", {fake::ANSWER_NOW}, 0xA1B2C3D4, 0, 0, false},
        // The first answer comes after the retry, behind the retry's own answer:
        // it must not reach the next exchange.
        ExchangeCase{"afterRetry", {fake::ANSWER_DELAYED}, 0xA1B2C3D4, 1, 0, false},
        ExchangeCase{"lostOnce", {fake::ANSWER_NEVER}, 0xA1B2C3D4, 1, 0, false},
        ExchangeCase{"none", {fake::ANSWER_NEVER, fake::ANSWER_NEVER}, 0, 1, 1, true},
        ExchangeCase{"shortReadDiscarded", {fake::ANSWER_SHORT_FIRST}, 0xA1B2C3D4, 0, 0, false},
        ExchangeCase{"readError", {fake::ANSWER_READ_ERROR}, 0, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Channel, RequestFormatsAndWriteAnswer) {
    start();
    copro.writeAnswers[COPRO_REG_FILL_QUANTITY] = 0;
    EXPECT_TRUE(coprocessor_write0(0x1234, 0x0A0D1113));
    EXPECT_FALSE(coprocessor_write0(COPRO_REG_FILL_QUANTITY, 2));
    coprocessor_read0(0xFF40);
    ASSERT_EQ(copro.requests.size(), 3u);
    // Command 1, then the address and the value, both low byte first: 0x1234 becomes 0x34, 0x12. A
    // read is command 0 with the address alone, three bytes in all.
    EXPECT_EQ(copro.requests[0].bytes, (std::vector<uint8_t>{1, 0x34, 0x12, 0x13, 0x11, 0x0D, 0x0A}));
    EXPECT_EQ(copro.requests[2].bytes, (std::vector<uint8_t>{0, 0x40, 0xFF}));
}

TEST_F(Channel, StrayBytesNeverPassForAnAnswer) {
    start();
    copro.registers[5] = 42;
    // These bytes wait in the socket before the request is written. Taken as the answer, four of
    // them would read as 0x09090909 rather than 42.
    copro.send(0, {9, 9, 9, 9, 9});
    EXPECT_EQ(coprocessor_read0(5), 42u);
}

TEST_F(Channel, FiveByteRequestGetsNoAnswerAndTheNextExchangeWorks) {
    start();
    // On this channel the fake answers requests of three bytes starting with 0 and of seven
    // starting with 1, so five bytes get silence on both attempts.
    const uint8_t request[5] = {0, 1, 2, 3, 4};
    log.start();
    EXPECT_EQ(coprocessor_receive(COPRO_CHANNEL_REGISTER, request, 5, 4), 0u);
    std::string text = log.text();
    EXPECT_EQ(fake::LogCapture::count(text, "Retry"), 1);
    EXPECT_EQ(fake::LogCapture::count(text, "Fail"), 1);
    copro.registers[7] = 3;
    EXPECT_EQ(coprocessor_read0(7), 3u);
}

// --- opening ---------------------------------------------------------------------

TEST_F(Channel, OpenFailureWarnsOnceAndRecoveryIsNoticed) {
    copro.openFailures = 1000;
    log.start();
    copro.install();
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(coprocessor_read0(5), 0u);
        EXPECT_FALSE(coprocessor_write0(5, 1));
        EXPECT_FALSE(coprocessor_send1(reinterpret_cast<const uint8_t*>("\x13"), 1));
    }
    int opensWhileFailed = copro.opens;
    copro.openFailures = 0;
    copro.registers[5] = 8;
    EXPECT_EQ(coprocessor_read0(5), 8u);
    std::string text = log.text();
    EXPECT_EQ(fake::LogCapture::count(text, "Couldn't establish connection with coprocessor"), 1);
    EXPECT_EQ(fake::LogCapture::count(text, "Established connection with coprocessor"), 1);
    // Every exchange tried again; nothing was written while closed.
    EXPECT_GE(opensWhileFailed, 11);
    EXPECT_TRUE(copro.requests.size() == 1);
    // Both channels were switched to raw mode.
    EXPECT_EQ(copro.rawCalls, 2);
}

TEST_F(Channel, SecondChannelFailingClosesTheFirst) {
    // The register channel opens and the message channel then fails, giving two opens and one
    // close; neither stays open alone.
    copro.messageOpenFailures = 1;
    log.start();
    copro.install();
    std::string text = log.text();
    EXPECT_EQ(copro.opens, 2);
    EXPECT_EQ(copro.closes, 1);
    EXPECT_FALSE(coprocessor_isOpen());
    EXPECT_EQ(fake::LogCapture::count(text, "Couldn't establish connection with coprocessor"), 1);
    copro.registers[5] = 8;
    EXPECT_EQ(coprocessor_read0(5), 8u);
}

// --- messages ----------------------------------------------------------------------

TEST_F(Channel, MessageAcknowledgeSetsBusy) {
    start();
    copro.messageAck = 0;
    // "\x13" is the single byte 19, the same message as {19} elsewhere. An acknowledge of 0
    // refuses it, so no reply is awaited and receive1 returns false.
    EXPECT_FALSE(coprocessor_send1(reinterpret_cast<const uint8_t*>("\x13"), 1));
    EXPECT_FALSE(coprocessor_receive1());
    copro.messageAck = 1;
    sendAcknowledged({19});
    ASSERT_EQ(copro.requests.size(), 2u);
    EXPECT_EQ(copro.requests[1].bytes, std::vector<uint8_t>{19});
    // A reply is a length byte followed by that many bytes; the handler gets the bytes without the
    // length.
    copro.send(1, {4, '1', '9', ';', '5'});
    EXPECT_FALSE(coprocessor_receive1());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, (std::vector<uint8_t>{'1', '9', ';', '5'}));
}

// A register exchange is retried, a message is not: the fake must see it exactly once even though
// the whole wait of over 400 ms passes.
TEST_F(Channel, UnacknowledgedMessageIsWrittenOnceAndTheChannelStaysQuiet) {
    start();
    copro.messageAck = -1;
    log.start();
    uint16_t before = msTicker;
    EXPECT_FALSE(coprocessor_send1(reinterpret_cast<const uint8_t*>("\x13"), 1));
    uint16_t took = static_cast<uint16_t>(msTicker - before);
    std::string text = log.text();
    EXPECT_GT(took, 400);
    EXPECT_EQ(fake::LogCapture::count(text, "Retry"), 0);
    EXPECT_EQ(fake::LogCapture::count(text, "Fail"), 1);
    ASSERT_EQ(copro.requests.size(), 1u);

    // A late acknowledge and reply within the quiet time are dropped, and
    // nothing is sent.
    copro.messageAck = 1;
    copro.send(1, {1, 2, 'x', 'y'});
    EXPECT_FALSE(coprocessor_receive1());
    EXPECT_FALSE(coprocessor_send1(reinterpret_cast<const uint8_t*>("\x13"), 1));
    EXPECT_EQ(copro.requests.size(), 1u);
    // At exactly 5 s the channel is still quiet; one second more ends it.
    secondsTicker += 5;
    copro.send(1, {1});
    EXPECT_FALSE(coprocessor_send1(reinterpret_cast<const uint8_t*>("\x13"), 1));
    EXPECT_FALSE(coprocessor_receive1());
    EXPECT_TRUE(replies.empty());

    // Afterwards messages flow again.
    secondsTicker += 1;
    sendAcknowledged({19});
    // Length 1 and the payload byte 1, the same value as an acknowledge: after the acknowledge it
    // has to be read as data.
    copro.send(1, {1, 1});
    EXPECT_FALSE(coprocessor_receive1());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, std::vector<uint8_t>{1});
}

// --- reply collection ----------------------------------------------------------------

TEST_F(Channel, LoneZeroIsNoAnswer) {
    start();
    sendAcknowledged({19});
    copro.send(1, {0});
    EXPECT_FALSE(coprocessor_receive1());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].none);
}

TEST_F(Channel, PartialReplyIsNoAnswerFiveSecondsAfterItsLength) {
    start();
    sendAcknowledged({19});
    copro.send(1, {10, 1, 2, 3});
    EXPECT_TRUE(coprocessor_receive1());
    copro.send(1, {4, 5, 6});
    // The 5 s run from the length byte, not from the latest piece: six of ten bytes are in, three
    // of them collected at second 5, and the wait still ends at second 6.
    secondsTicker += 5;
    EXPECT_TRUE(coprocessor_receive1());
    EXPECT_TRUE(replies.empty());
    secondsTicker += 1;
    EXPECT_FALSE(coprocessor_receive1());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].none);
}

TEST_F(Channel, ReplyInPieces) {
    start();
    sendAcknowledged({19});
    copro.send(1, {5, 'a'});
    EXPECT_TRUE(coprocessor_receive1());
    copro.send(1, {'b', 'c'});
    EXPECT_TRUE(coprocessor_receive1());
    copro.send(1, {'d', 'e', 'X'});
    EXPECT_FALSE(coprocessor_receive1());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e'}));
    // The byte behind it is not a new length byte.
    EXPECT_FALSE(coprocessor_receive1());
    EXPECT_EQ(replies.size(), 1u);
}

TEST_F(Channel, LongestReplyAndOneBeyond) {
    start();
    sendAcknowledged({19});
    std::vector<uint8_t> full(251, 0x5A);
    full[0] = 250;
    copro.send(1, full);
    EXPECT_FALSE(coprocessor_receive1());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes.size(), 250u);

    sendAcknowledged({19});
    // Leftovers of 0x01 could pass for an acknowledge or for a reply of length 1, so the later
    // check on replies would catch them.
    std::vector<uint8_t> over(252, 0x01);
    over[0] = 251;
    copro.send(1, over);
    EXPECT_FALSE(coprocessor_receive1());
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_TRUE(replies[1].none);
    // The rest of that stream is gone, not read as further replies.
    sendAcknowledged({19});
    EXPECT_TRUE(coprocessor_receive1());
    EXPECT_EQ(replies.size(), 2u);
}

// Without an outstanding message nothing starts a reply. Were the four bytes left in the channel,
// the next send would find them ahead of its acknowledge.
TEST_F(Channel, BytesWhileNotBusyAreDiscarded) {
    start();
    copro.send(1, {3, 'a', 'b', 'c'});
    EXPECT_FALSE(coprocessor_receive1());
    EXPECT_TRUE(replies.empty());
    sendAcknowledged({19});
    copro.send(1, {1, 'z'});
    EXPECT_FALSE(coprocessor_receive1());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, std::vector<uint8_t>{'z'});
}

TEST_F(Channel, HandlerMayMakeRegisterExchanges) {
    start();
    static uint32_t seen;
    seen = 0;
    copro.registers[9] = 99;
    coprocessor_setCallback1([](const uint8_t*, uint16_t) { seen = coprocessor_read0(9); }, onTimeout);
    sendAcknowledged({19});
    copro.send(1, {0});
    EXPECT_FALSE(coprocessor_receive1());
    EXPECT_EQ(seen, 99u);
}

// --- transport -----------------------------------------------------------------------

TEST_F(Channel, CommTaskCallsTimeoutOnlyWhenBusyAndLate) {
    start();
    spi_initCommunications(onReply, onTimeout);
    log.start();
    spi_setMasterPollingTimeOut(10);
    EXPECT_NE(log.text().find("Time-out set to: 10s"), std::string::npos);
    spi_resetCommunication();
    secondsTicker += 20;
    EXPECT_FALSE(spi_commTask());
    EXPECT_EQ(timeouts, 0);

    T_MESSAGE_ENTRY entry{1, {19}};
    ASSERT_TRUE(spi_sendRequest(&entry));
    // Exactly 10 s is not late yet; the eleventh second is. The time-out leaves the message
    // outstanding, so commTask keeps returning true.
    secondsTicker += 10;
    EXPECT_TRUE(spi_commTask());
    EXPECT_EQ(timeouts, 0);
    secondsTicker += 1;
    EXPECT_TRUE(spi_commTask());
    EXPECT_EQ(timeouts, 1);
    // A refused send does not renew the stamp.
    copro.messageAck = 0;
    EXPECT_FALSE(spi_sendRequest(&entry));
    // The stamp is still that of the accepted send, so this pass is late again and calls onTimeout
    // a second time.
    EXPECT_TRUE(spi_commTask());
    EXPECT_EQ(timeouts, 2);
    // The reset renews the stamp but does not drop the outstanding message: still busy, no longer
    // late.
    spi_resetCommunication();
    EXPECT_TRUE(spi_commTask());
    EXPECT_EQ(timeouts, 2);
}

TEST_F(Channel, TransportTimeoutStartsAt75Seconds) {
    EXPECT_EQ(spi_getMasterPollingTimeOut(), 75u);
}

}  // namespace
