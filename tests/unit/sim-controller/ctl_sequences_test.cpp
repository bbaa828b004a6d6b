// Sequences over time: the request FIFO, the repeat cache, brew, payment,
// flash, JSON, counters, clock, error log, start-up sync and the functions.
#include "ctlCodec.h"
#include "ctlModel.h"
#include "ctlTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ctltest;

namespace {

// Starts the application on a fixed clock before each test, so the tests begin past the bootloader
// and after the first protocol frame. Time is the model's own and moves when a test advances it,
// which makes the millisecond limits below exact.
class CtlApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        m.settings().clockFixed = true;
        m.settings().fixed = {2024, 3, 5, 14, 30, 0};
        startApplication(m, master);
    }
    void after(uint64_t ms) { m.advanceTo(m.now() + ms); }
    // Sends a real request with a new sequence, so it takes one entry from the request queue. Two
    // calls in a row can give different answers.
    std::string status() { return master.ask(21, "0"); }
    ctl::Model m;
    Master master {m};
};

// The five leading status fields of an undisturbed controller: mode, failure, failure parameter,
// flags and satellite. It ends in a semicolon so that a test can append the request code and its
// details.
const std::string healthy = "1;116;0;0;0;";

}  // namespace

TEST_F(CtlApp, QueuedRequestsGoOutOnceEachInOrder)
{
    std::string err;
    ASSERT_TRUE(m.queueRequest(151, {"3", "0"}, &err));
    ASSERT_TRUE(m.queueRequest(159, {"7"}, &err));
    ASSERT_TRUE(m.queueRequest(160, {"50", "Insert coins"}, &err));
    EXPECT_EQ(status(), B(21, healthy + "151;3;0"));
    EXPECT_EQ(status(), B(21, healthy + "159;7"));
    EXPECT_EQ(status(), B(21, healthy + "160;50;Insert coins"));
    // Request 150 without details is what the status carries once the queue is empty.
    EXPECT_EQ(status(), B(21, healthy + "150"));
    // Wrong requests are refused when they are queued: 159 lacks its detail, and a semicolon
    // inside a text would split it into two fields.
    EXPECT_FALSE(m.queueRequest(159, {}, &err));
    EXPECT_FALSE(m.queueRequest(160, {"5", "a;b"}, &err));
}

TEST_F(CtlApp, StatusReplyCountsFitTheirRequest)
{
    struct Case {
        int code;
        std::vector<std::string> details;
        int count;
    };
    // The count is 7 plus the number of details: the message code, five status fields and the
    // request code come first. Request 152 with three details therefore gives 10.
    const Case cases[] = {
        {150, {}, 7},
        {151, {"1", "0"}, 9},
        {152, {"1", "2", "3"}, 10},
        {153, {"22", "7", "0"}, 10},
        {154, {"12", "34"}, 9},
        {158, {"4"}, 8},
        {159, {"4"}, 8},
        {160, {"30", "text"}, 9},
        {161, {"1", "70"}, 9},
        {162, {"00012345"}, 8},
    };
    for (const Case& c : cases) {
        std::string err;
        ASSERT_TRUE(m.queueRequest(c.code, c.details, &err)) << c.code << err;
        const std::string p = ctltest::msg(21, "0");
        std::string a;
        // The frame goes straight to the model, so the test picks the sequence itself. The payload
        // is the same in each round, and a repeated sequence would bring the cached answer;
        // masking to six bits gives 22 for 150 up to 34 for 162, all different.
        ASSERT_TRUE(m.onRequest(static_cast<uint8_t>(c.code & 63), reinterpret_cast<const uint8_t*>(p.data()),
                                p.size(), &a));
        const ctl::Request r(reinterpret_cast<const uint8_t*>(a.data()), a.size());
        EXPECT_EQ(r.count(), c.count) << c.code;
        // Fields are numbered from 0 after the message code, so 5 is the request code behind the
        // five status values.
        EXPECT_EQ(r.field(5), std::to_string(c.code));
    }
}

TEST_F(CtlApp, ModeFailureAndFlagsAreIndependent)
{
    m.settings().failure = 69;
    // Setting a failure leaves the flags at 0; they are a separate setting.
    EXPECT_EQ(status(), B(21, "1;69;0;0;0;150"));
    // Bits 5, 6 and 35 are 20, 40 and 800000000 in hexadecimal, which the status shows as
    // 800000060.
    m.settings().flags = (1ull << 5) | (1ull << 6) | (1ull << 35);
    m.settings().mode = 4;
    m.settings().satellite = 256;
    // The largest 32-bit value is sent as -1 in the answer.
    m.settings().failureParam = 4294967295u;
    EXPECT_EQ(status(), B(21, "4;69;-1;800000060;256;150"));
}

TEST_F(CtlApp, ARepeatedFrameIsAnsweredFromTheCacheAndExecutedOnce)
{
    std::string err;
    ASSERT_TRUE(m.queueRequest(159, {"7"}, &err));
    ASSERT_TRUE(m.queueRequest(158, {"2"}, &err));
    const std::string first = status();
    EXPECT_EQ(first, B(21, healthy + "159;7"));
    // The coprocessor retries with the same sequence: the same answer, and
    // the next queued request stays queued.
    EXPECT_EQ(master.again(21, "0"), first);
    EXPECT_EQ(master.again(21, "0"), first);
    // Both repeats were served from the cache. The count of code 21 stays at 1 because it covers
    // executed requests, and the second queued request is still waiting.
    EXPECT_EQ(m.cached(), 2u);
    EXPECT_EQ(m.count(21), 1u);
    EXPECT_EQ(m.queuedRequests(), 1u);
    // Same sequence, other payload: executed.
    EXPECT_EQ(master.again(21, "1"), B(21, healthy + "158;2"));
    // A brew start retried starts one brew.
    EXPECT_EQ(master.ask(28, "1;2;3;4;5;6;7;12"), B(28));
    after(100);
    // If the repeat were executed it would be refused, because a brew is already running, as the
    // last request of this test shows. The plain acknowledgement proves that it came from the
    // cache.
    EXPECT_EQ(master.again(28, "1;2;3;4;5;6;7;12"), B(28));
    EXPECT_EQ(m.count(28), 1u);
    // The next sequence with the same payload is a new request.
    EXPECT_EQ(master.ask(28, "1;2;3;4;5;6;7;12"), B(2));
}

TEST_F(CtlApp, TheCachedAnswerIsTraced)
{
    std::vector<std::string> lines;
    m.setTraceSink([&](const std::string& l) { lines.push_back(l); });
    master.ask(19);
    master.again(19);
    // A repeated frame is traced like a new one, with a line for the request and a line for the
    // answer. The sequence is 2 because starting the application used the first frame.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("req seq=2 19"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("ans seq=2 1"), std::string::npos) << lines[1];
    EXPECT_NE(lines[3].find("cached"), std::string::npos) << lines[3];
}

TEST_F(CtlApp, BrewRunsToFinishedAndStopsWithinASecond)
{
    // Progress is elapsed time as a percentage of this duration: 4000 of 8000 ms gives 50 and 2000
    // gives 25.
    m.settings().brewMs = 8000;
    EXPECT_EQ(master.ask(28, "1;2;3;4;5;6;7;12"), B(28));
    EXPECT_EQ(master.ask(30), B(30, "0;1;0;0;0"));
    after(4000);
    EXPECT_EQ(master.ask(30), B(30, "50;1;0;0;0"));
    // A second start is refused while a brew is running; the identical request is accepted again
    // once the first has finished.
    EXPECT_EQ(master.ask(28, "1;2;3;4;5;6;7;12"), B(2));
    after(4000);
    EXPECT_EQ(master.ask(30), B(30, "100;3;0;1;0"));
    // Stopped halfway: cancelled, finished within a second.
    EXPECT_EQ(master.ask(28, "1;2;3;4;5;6;7;12"), B(28));
    after(2000);
    EXPECT_EQ(master.ask(29), B(29));
    // Progress freezes at the moment of stopping. The state goes to 2 with the cancelled field
    // set, and within a second to 3 with the finished field set as well, still at 25.
    EXPECT_EQ(master.ask(30), B(30, "25;2;1;0;0"));
    after(999);
    EXPECT_EQ(master.ask(30), B(30, "25;3;1;1;0"));
    // The controller cancels by itself.
    EXPECT_EQ(master.ask(28, "0;0;0;0;0;0;0;3"), B(28));
    after(800);
    // Ends in the same way as a stop sent by the master. It comes 800 ms into 8000, so progress
    // stays at 10.
    m.cancelBrewByController();
    after(1000);
    EXPECT_EQ(master.ask(30), B(30, "10;3;1;1;0"));
}

TEST_F(CtlApp, PaymentWaitsForCreditThenTakesIt)
{
    m.settings().price = 150;
    m.settings().credit = 100;
    EXPECT_EQ(master.ask(50), B(50, "100;0;1;3;0;2"));
    EXPECT_EQ(master.ask(52, "1"), B(52, "52"));
    // The first field tells whether the payment succeeded, the second whether it is over. With a
    // credit of 100 against a price of 150 neither is true and the payment keeps waiting.
    EXPECT_EQ(master.ask(53, "0"), B(53, "0;0"));
    m.settings().credit += 100;
    EXPECT_EQ(master.ask(53, "0"), B(53, "1;1"));
    // The credit grew to 200 and the price of 150 was taken. Asking again repeats the result but
    // must not take the price a second time.
    EXPECT_EQ(m.settings().credit, 50u);
    EXPECT_EQ(master.ask(53, "0"), B(53, "1;1"));
    EXPECT_EQ(m.settings().credit, 50u);
}

TEST_F(CtlApp, PaymentCancelledOrImpossible)
{
    m.settings().price = 150;
    EXPECT_EQ(master.ask(52, "1"), B(52, "52"));
    // The cancel flag is noted; 77 ends the payment (or the flag itself
    // after "pay cancel flag").
    EXPECT_EQ(master.ask(53, "1"), B(53, "0;0"));
    EXPECT_EQ(master.ask(77), B(77, "77"));
    EXPECT_EQ(master.ask(53, "1"), B(53, "0;1"));
    // With this setting the flag in request 53 ends the payment by itself, without a 77.
    m.settings().payCancelOnFlag = true;
    EXPECT_EQ(master.ask(52, "1"), B(52, "52"));
    EXPECT_EQ(master.ask(53, "1"), B(53, "0;1"));
    m.settings().payCancelOnFlag = false;
    EXPECT_EQ(master.ask(52, "1"), B(52, "52"));
    // Without a flag the payment is still open; the 77 that follows is enough to end it, whether
    // or not a flag was sent before.
    EXPECT_EQ(master.ask(53, "0"), B(53, "0;0"));
    EXPECT_EQ(master.ask(77), B(77, "77"));
    EXPECT_EQ(master.ask(53, "0"), B(53, "0;1"));
    m.settings().payImpossible = true;
    // The refusal still answers with code 52 but leaves out the field 52, which is how the master
    // tells it from a payment that has begun.
    EXPECT_EQ(master.ask(52, "1"), B(52));
    EXPECT_EQ(m.payState(), ctl::PAY_REFUSED);
}

TEST_F(CtlApp, StartupSyncFollowsTheFirstQuery)
{
    after(5000);  // time before the first query does not count
    EXPECT_EQ(master.ask(65, "0"), B(65, "0;1;0;0"));
    // The delay is 2000 ms from the first query above: 1999 is still too early, and one more
    // millisecond completes it.
    after(1999);
    EXPECT_EQ(master.ask(65, "0"), B(65, "0;1;0;0"));
    after(1);
    EXPECT_EQ(master.ask(65, "0"), B(65, "1;1;0;0"));
    // A restarted application starts the delay again; "never" never syncs.
    m.settings().syncDelayMs = -1;
    master.ask(34);
    // The reboot takes 300 ms without answers, so the application cannot be started before that.
    after(300);
    startApplication(m, master);
    master.ask(65, "0");
    after(20000);
    EXPECT_EQ(master.ask(65, "0"), B(65, "0;1;0;0"));
}

TEST_F(CtlApp, ParametersReadyCanBeRefusedOnce)
{
    // The value is the number of refusals still to give, so the first query gets 0 and the next
    // one 1.
    m.settings().paramsReadyZero = 1;
    EXPECT_EQ(master.ask(22), B(22, "0"));
    EXPECT_EQ(master.ask(22), B(22, "1"));
}

TEST_F(CtlApp, CountersAreStoredOnlyWhenValidAndControlBlocksMarkThem)
{
    EXPECT_EQ(master.ask(38, "0;3;0;0;0;0;0;0;0"), B(38, "0"));
    // The block sent above was marked not valid with a leading 0, so nothing was stored under it.
    // A block that is not stored reads as zeros.
    EXPECT_EQ(master.ask(39, "3;0"), B(39, "0;0;0;0;0;0"));
    EXPECT_EQ(master.ask(38, "1;2;149;1;2;3;4;5;-1"), B(38, "1"));
    EXPECT_EQ(master.ask(39, "2;149"), B(39, "1;2;3;4;5;-1"));
    // Blocks are kept by both numbers, so 148 stays empty although 149 holds data.
    EXPECT_EQ(master.ask(39, "2;148"), B(39, "0;0;0;0;0;0"));
    ASSERT_NE(m.counterBlock(2, 149), nullptr);
    // A counter of -1 is held as the largest unsigned 32-bit value and turned back into -1 when
    // read.
    EXPECT_EQ((*m.counterBlock(2, 149))[5], 4294967295u);
    EXPECT_EQ(master.ask(39, "255;0"), B(39, "0;0"));
    // Block 100 is a control block: the value 10 changes the second field of the 255 query from 0
    // to 1, and the value 20 below makes the stored block 2;149 read as zeros again.
    EXPECT_EQ(master.ask(38, "1;100;0;10"), B(38, "1"));
    EXPECT_EQ(master.ask(39, "255;0"), B(39, "0;1"));
    EXPECT_EQ(master.ask(38, "0;100;0;20"), B(38, "1"));
    EXPECT_EQ(master.ask(39, "2;149"), B(39, "0;0;0;0;0;0"));
    EXPECT_EQ(master.ask(76), B(76, "1"));
}

TEST_F(CtlApp, MachineNumberIsAdoptedWhenValid)
{
    EXPECT_EQ(master.ask(40, "0;        ;SORVANTA TOUCH "), B(40, "0;;"));
    EXPECT_EQ(master.ask(40, "1;A1234567;SORVANTA TOUCH "), B(40, "1;A1234567;SORVANTA TOUCH "));
    // The request carries no valid number of its own, yet the answer now holds the one adopted
    // before. A number of nine characters is refused.
    EXPECT_EQ(master.ask(40, "0;        ;SORVANTA TOUCH "), B(40, "1;A1234567;SORVANTA TOUCH "));
    EXPECT_EQ(master.ask(40, "1;123456789;SORVANTA TOUCH "), B(2));
}

TEST_F(CtlApp, ClockIsSetByTimeAndDate)
{
    EXPECT_EQ(master.ask(24, "9;5"), B(1));
    EXPECT_EQ(master.ask(25, "2025;12;31"), B(1));
    // The time set first survives the change of date, and the seconds start at 0.
    EXPECT_EQ(master.ask(23), B(23, "2025;12;31;9;5;0"));
    // Host time: the set value holds as an offset to the host clock.
    m.settings().clockFixed = false;
    EXPECT_EQ(master.ask(25, "2031;1;2"), B(1));
    const ctl::DateTime t = m.clock();
    EXPECT_EQ(t.year, 2031);
    EXPECT_EQ(t.month, 1);
    // The time of day now runs with the host clock, so midnight may pass between setting the date
    // and reading it back.
    EXPECT_TRUE(t.day == 2 || t.day == 3);
}

TEST_F(CtlApp, ErrorLogEntriesNewestFirst)
{
    for (int i = 0; i < 35; ++i) {
        ctl::ErrorLogEntry e;
        // Odd codes get W and even ones E, so the letters checked below also prove which entry was
        // read.
        e.letter = i % 2 ? 'W' : 'E';
        e.code = i;
        m.addErrorLog(e);
    }
    ctl::ErrorLogEntry e;
    // The letter is left at its default, which the answer shows as E.
    e.code = 17;
    e.day = 5;
    e.month = 3;
    e.year = 24;
    e.hours = 14;
    e.minutes = 30;
    m.addErrorLog(e);
    // Index 0 asks for the number of entries, here 35 from the loop and one more. Entries count
    // from 1 with the newest first, so 37 is past the end.
    EXPECT_EQ(master.ask(70, "1;0"), B(70, "36"));
    EXPECT_EQ(master.ask(70, "1;1"), B(70, "E17/05/03/24/14/30"));
    EXPECT_EQ(master.ask(70, "1;2"), B(70, "E34/01/01/24/00/00"));
    EXPECT_EQ(master.ask(70, "1;3"), B(70, "W33/01/01/24/00/00"));
    EXPECT_EQ(master.ask(70, "1;37"), B(2));
    EXPECT_EQ(master.ask(70, "1;x"), B(2));
    m.settings().errorLogSeparator = true;
    EXPECT_EQ(master.ask(70, "1;1"), B(70, "E/17/05/03/24/14/30"));
    EXPECT_EQ(master.ask(71, "99;2.9.0;0;0;0;0;0;0;0;0;0;0"), B(71, "1"));
    // Request 71 just above emptied the log.
    EXPECT_EQ(master.ask(70, "1;0"), B(70, "0"));
}

TEST_F(CtlApp, InputsModesAndMenu)
{
    m.settings().temperature = -5;
    m.settings().levelLow = false;
    m.settings().levelHigh = true;
    m.settings().dripTray = true;
    m.settings().door = true;
    // A temperature of -5 is sent as the low byte 0xFB in two's complement. Turning levelLow off
    // leaves bit 8 clear, while bits 9, 10 and 12 are set.
    EXPECT_EQ(master.ask(72, "100"), B(72, std::to_string(0xFB | (1 << 9) | (1 << 10) | (1 << 12))));
    EXPECT_EQ(master.ask(74, "2"), B(74));
    EXPECT_EQ(m.settings().mode, 2);
    // Leaving a mode that is not active is accepted but changes nothing. Leaving the active mode 2
    // brings the controller back to mode 1.
    EXPECT_EQ(master.ask(73, "4"), B(73));
    EXPECT_EQ(m.settings().mode, 2);
    EXPECT_EQ(master.ask(73, "2"), B(73));
    EXPECT_EQ(m.settings().mode, 1);
    m.settings().refuseEnterMode = true;
    EXPECT_EQ(master.ask(74, "4"), B(2));
    EXPECT_EQ(master.ask(75, "1"), B(75));
    EXPECT_TRUE(m.inMenu());
    // The 1 in the status request reports a user interaction, which the model remembers and
    // counts; the answer itself is the usual one.
    EXPECT_EQ(master.ask(21, "1"), B(21, healthy + "150"));
    EXPECT_TRUE(m.lastUserInteraction());
    EXPECT_EQ(m.userInteractions(), 1u);
}

TEST_F(CtlApp, JsonRequestIsFetchedInPartsAndTheResponseAssembled)
{
    const std::string request = std::string("{\"jsonrpc\":\"2.0\",\"method\":\"get\",\"params\":[\"M101\"],\"id\":7}");
    const int id = m.queueJson(request);
    // The status announces the identifier and the length, which the master needs to know when it
    // has fetched everything.
    EXPECT_EQ(status(), B(21, healthy + "161;" + std::to_string(id) + ";" + std::to_string(request.size())));
    std::string fetched;
    // An answer holds at most 32 characters even when more are asked for, so the next offset comes
    // from what has arrived. This request has 57 characters and needs at least two rounds.
    while (fetched.size() < request.size()) {
        const std::string a = master.ask(80, std::to_string(fetched.size()) + ";" +
                                                 std::to_string(std::min<std::size_t>(60, request.size() - fetched.size())));
        ASSERT_EQ(a.substr(0, 4), "[80]");
        ASSERT_LE(a.size() - 4, 32u);
        fetched += a.substr(4);
    }
    EXPECT_EQ(fetched, request);
    // The next two parts are refused. The master has to send the same part again, and the
    // assembled text shows that refused parts are not added to it.
    m.settings().jsonBusy = 2;
    EXPECT_EQ(master.ask(81, "{\"result\":1;0"), B(2));
    EXPECT_EQ(master.ask(81, "{\"result\":1;0"), B(2));
    EXPECT_EQ(master.ask(81, "{\"result\":1;0"), B(81));
    // The 1 marks the last part; with it the response is complete and counted.
    EXPECT_EQ(master.ask(81, ",\"id\":7};1"), B(81));
    EXPECT_EQ(m.jsonResponse(), "{\"result\":1,\"id\":7}");
    EXPECT_EQ(m.jsonResponses(), 1);
}

TEST(CtlFlash, EraseFlashVerifyGivesAnApplication)
{
    ctl::Model m;
    Master master(m);
    EXPECT_EQ(master.ask(200, "1"), B(200, "1;7.2.1"));
    EXPECT_EQ(master.ask(202, "2"), B(202));
    // The first field is the flash state: 2 while erasing, 1 when idle, 3 while receiving lines, 4
    // while verifying and 5 after an error.
    EXPECT_EQ(master.ask(201), B(201, "2;0"));
    EXPECT_EQ(master.ask(202, "3"), B(2));  // busy erasing
    m.advanceTo(1499);
    EXPECT_EQ(master.ask(201), B(201, "2;0"));
    // Erasing takes 1500 ms, and afterwards no application is present until a verification has
    // succeeded.
    m.advanceTo(1500);
    EXPECT_EQ(master.ask(201), B(201, "1;0"));
    EXPECT_FALSE(m.settings().applicationPresent);
    EXPECT_EQ(master.ask(202, "3"), B(202));
    // A request has five slots. Three hold HEX lines, one a dash and the last is empty, so the
    // count becomes 3. Hex digits may be in either case.
    EXPECT_EQ(master.ask(203, ":10010000214601360121470136007EFE09D2190140;:100110002146017e0121470136007EFE09D21901e8;"
                              ":0400000300003800c1;-;"),
              B(203));
    EXPECT_EQ(master.ask(201), B(201, "3;3"));
    EXPECT_EQ(master.ask(203, ":00000001FF;-;-;-;-"), B(203));
    EXPECT_EQ(master.ask(202, "4"), B(202));
    EXPECT_EQ(master.ask(201), B(201, "4;0"));
    // Verification began at 1500 and takes 1000 ms. Only then is the application present and able
    // to start.
    m.advanceTo(2500);
    EXPECT_EQ(master.ask(201), B(201, "1;0"));
    EXPECT_TRUE(m.settings().applicationPresent);
    EXPECT_EQ(master.ask(200, "0"), B(200, "1;7.2.1"));
    m.advanceTo(3500);
    EXPECT_EQ(master.ask(19), B(1));
}

TEST(CtlFlash, BadLinesAndFailuresEndInError)
{
    struct Case {
        const char* lines;
        bool failErase;
        bool failVerify;
        std::string hexAnswer;
        std::string final;
    };
    // The first four rows fail on the line itself: a checksum one too high, fewer data bytes than
    // the length states, no leading colon, and record type 0A, whose checksum is right (0A + F6 =
    // 100). They end in error 2. A missing end record is noticed at verification and gives error
    // 3, as does a forced verify failure; a failed erase gives error 1.
    const Case cases[] = {
        {":10010000214601360121470136007EFE09D2190141;:00000001FF;-;-;-", false, false, B(2), B(201, "5;2")},
        {":1001000021460136012147013600;:00000001FF;-;-;-", false, false, B(2), B(201, "5;2")},
        {"10010000214601360121470136007EFE09D2190140;:00000001FF;-;-;-", false, false, B(2), B(201, "5;2")},
        {":0000000AF6;:00000001FF;-;-;-", false, false, B(2), B(201, "5;2")},
        {":10010000214601360121470136007EFE09D2190140;-;-;-;-", false, false, B(203), B(201, "5;3")},
        {":10010000214601360121470136007EFE09D2190140;:00000001FF;-;-;-", false, true, B(203), B(201, "5;3")},
        {":10010000214601360121470136007EFE09D2190140;:00000001FF;-;-;-", true, false, B(2), B(201, "5;1")},
    };
    for (const Case& c : cases) {
        ctl::Model m;
        m.settings().failErase = c.failErase;
        m.settings().failVerify = c.failVerify;
        Master master(m);
        master.ask(200, "1");
        master.ask(202, "2");
        m.advanceTo(1500);
        // After a failed erase receiving lines is refused, so this row ends here and its line
        // answer is not used.
        if (c.failErase) {
            EXPECT_EQ(master.ask(201), c.final);
            EXPECT_EQ(master.ask(202, "3"), B(2));
            continue;
        }
        master.ask(202, "3");
        EXPECT_EQ(master.ask(203, c.lines), c.hexAnswer) << c.lines;
        // Asking for verification after a refused line must not hide the first error, which is
        // still reported as 2.
        master.ask(202, "4");
        m.advanceTo(2500);
        EXPECT_EQ(master.ask(201), c.final) << c.lines;
        EXPECT_FALSE(m.settings().applicationPresent);
    }
}

TEST(CtlFlash, EmptySlotsAndDashesAreFillers)
{
    ctl::Model m;
    Master master(m);
    master.ask(202, "2");
    m.advanceTo(1500);
    master.ask(202, "3");
    EXPECT_EQ(master.ask(203, ":00000001FF;;;;"), B(203));
    EXPECT_EQ(master.ask(203, "-;-;;-;"), B(203));
    EXPECT_EQ(master.ask(203, "-;-;-;-"), B(2));  // four slots
    // Dashes and empty slots do not count, and the request with four slots was refused, so the
    // single end record remains.
    EXPECT_EQ(m.hexLines(), 1);
}

TEST_F(CtlApp, RinseFollowsItsDefaultScript)
{
    auto fn = [&]() { return master.ask(61); };
    // Later steps appear as their number plus 3, so 6 stands for step 3 and 22 for step 19. While
    // entering, the function reports 1 and the value it was given.
    EXPECT_EQ(master.ask(60, "22;1;3"), B(60));
    EXPECT_EQ(fn(), B(61, "22;1;3"));
    after(1000);
    EXPECT_EQ(fn(), B(61, "22;6;0"));     // ready
    EXPECT_EQ(master.ask(60, "22;7;0"), B(60));
    EXPECT_EQ(fn(), B(61, "22;7;0"));     // start
    after(500);
    EXPECT_EQ(fn(), B(61, "22;8;0"));     // heating
    EXPECT_EQ(master.ask(60, "22;9;0"), B(60));  // skip heating
    after(4000);
    // Rinsing takes 8000 ms, so 4000 ms gives 50.
    EXPECT_EQ(fn(), B(61, "22;9;50"));    // rinsing, half done
    EXPECT_EQ(master.ask(60, "22;19;0"), B(60));  // pause
    after(3000);
    // The 3000 ms of pause do not count: progress stays at 50, and after resuming another 4000 ms
    // complete it.
    EXPECT_EQ(fn(), B(61, "22;20;50"));
    EXPECT_EQ(master.ask(60, "22;21;0"), B(60));  // resume
    after(4000);
    EXPECT_EQ(fn(), B(61, "22;22;100"));  // step 19: done
    after(1000);
    EXPECT_EQ(fn(), B(61, "0;0;0"));
}

TEST_F(CtlApp, OutputTestAndCalibrations)
{
    auto fn = [&]() { return master.ask(61); };
    // Output test: step 2 once on, the current in step 3, exit on request.
    master.ask(60, "8;1;5");
    after(500);
    EXPECT_EQ(fn(), B(61, "8;5;5"));
    master.ask(60, "8;6;5");
    // The value sent with the request is replaced by the measured one, 420, which stays in place
    // through the exit phase.
    EXPECT_EQ(fn(), B(61, "8;6;420"));
    master.ask(60, "8;2;0");
    EXPECT_EQ(fn(), B(61, "8;2;420"));
    after(500);
    EXPECT_EQ(fn(), B(61, "0;0;0"));
    // Ingredient motor: the calibration time counts down in step 4.
    master.ask(60, "9;1;2");
    master.ask(60, "9;5;3000");
    after(1000);
    // The value sent is the time to run, and the answer shows what is left: 3000 less 1000. At 0
    // the function goes to its exit phase without a request.
    EXPECT_EQ(fn(), B(61, "9;7;2000"));
    after(2000);
    EXPECT_EQ(fn(), B(61, "9;2;0"));
    after(500);
    EXPECT_EQ(fn(), B(61, "0;0;0"));
    // Valve: ready in step 1, 10 s in step 2, back in step 1.
    master.ask(60, "12;1;0");
    after(500);
    EXPECT_EQ(fn(), B(61, "12;4;0"));
    master.ask(60, "12;5;0");
    after(2500);
    // Of the 10000 ms, 2500 have passed. When the rest is over the valve is ready for another run
    // and does not exit until it is asked to.
    EXPECT_EQ(fn(), B(61, "12;5;7500"));
    after(7500);
    EXPECT_EQ(fn(), B(61, "12;4;0"));
    master.ask(60, "12;2;0");
    after(500);
    EXPECT_EQ(fn(), B(61, "0;0;0"));
    // Anything else enters and ends by itself.
    master.ask(60, "3;1;0");
    after(5000);
    EXPECT_EQ(fn(), B(61, "0;0;0"));
}
