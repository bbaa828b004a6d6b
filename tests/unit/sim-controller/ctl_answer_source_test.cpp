// The model as the SPI master's answer source: link faults, corrupt
// requests and the reboot's polling pause.
#include "ctlAnswerSource.h"
#include "ctlInterpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Presents one request to the source as the link would and returns what it filled in. With checkOk
// false the request counts as damaged in transit. The request only borrows the payload's bytes,
// and its length is a uint8_t, so payloads must stay below 256 bytes.
simw::T_SPI_ANSWER request(ctl::ControllerAnswerSource& src, uint8_t seq, const std::string& payload,
                           bool checkOk = true)
{
    simw::T_SPI_REQUEST r {seq, static_cast<uint8_t>(payload.size()), checkOk,
                           reinterpret_cast<const uint8_t*>(payload.data())};
    simw::T_SPI_ANSWER a;
    src.onRequest(r, a);
    return a;
}

// Leaves out the fault, so tests that care about it compare a.fault separately.
std::string text(const simw::T_SPI_ANSWER& a)
{
    return a.present ? std::string(reinterpret_cast<const char*>(a.payload), a.length) : "<none>";
}

// Lets the interpreter pass link verbs such as "drop" on to the source, which must outlive this
// object.
struct Hooks : ctl::WorldHooks {
    explicit Hooks(ctl::ControllerAnswerSource& s) : src(s) {}
    bool command(const std::string& verb, const std::vector<std::string>& args, std::string* reply) override
    {
        return src.command(verb, args, reply);
    }
    ctl::ControllerAnswerSource& src;
};

}  // namespace

TEST(CtlAnswerSource, LinkFaultsApplyToTheNextAnswersOnly)
{
    ctl::Model m;
    ctl::ControllerAnswerSource src(m);
    Hooks hooks(src);
    ctl::Interpreter in(m, &hooks);
    // Faults queue in the order given: two drops, then one bad check. The refused "header 0"
    // queues nothing, so the fourth answer has no fault.
    EXPECT_EQ(in.execute("drop 2"), "ok drop x2");
    EXPECT_EQ(in.execute("corrupt"), "ok corrupt x1");
    EXPECT_EQ(in.execute("header 0"), "error usage: header [N]");
    const simw::T_FRAME_FAULT expected[] = {simw::FRAME_FAULT_NO_ANSWER, simw::FRAME_FAULT_NO_ANSWER,
                                            simw::FRAME_FAULT_BAD_CHECK, simw::FRAME_FAULT_NONE};
    for (simw::T_FRAME_FAULT f : expected) {
        const simw::T_SPI_ANSWER a = request(src, 1, "\x13");
        // The payload is complete even when a fault is set; the fault only travels beside it. The
        // literal is split because "\x135" would read the 5 as a hex digit.
        EXPECT_EQ(text(a), "\x13" "5");
        EXPECT_EQ(a.fault, f);
    }
    // Executed once: the retries came from the cache.
    EXPECT_EQ(m.count(19), 1u);
    EXPECT_EQ(m.cached(), 3u);
    EXPECT_EQ(in.execute("cs-pulse"), "ok cs-pulse x1");
    // This fault is taken before a transfer, not with an answer, and one pulse is used up by one
    // call.
    EXPECT_EQ(src.beforeTransfer(1000), simw::FRAME_FAULT_CS_PULSE);
    EXPECT_EQ(src.beforeTransfer(2000), simw::FRAME_FAULT_NONE);
}

TEST(CtlAnswerSource, ACorruptRequestIsNotExecuted)
{
    ctl::Model m;
    ctl::ControllerAnswerSource src(m);
    EXPECT_EQ(text(request(src, 1, "\x22", false)), "<none>");
    EXPECT_EQ(m.requests(), 0u);
    // The same sequence now gets a real answer, so the damaged request left nothing behind in the
    // retry cache.
    EXPECT_EQ(text(request(src, 1, "\x22")), "\x01");
}

TEST(CtlAnswerSource, PollingPausesWhileTheControllerReboots)
{
    ctl::Model m;
    ctl::ControllerAnswerSource src(m);
    std::vector<bool> pauses;
    // Records changes only: the tick at 1299000 adds no entry.
    src.setPauseControl([&](bool p) { pauses.push_back(p); });
    src.tick(1000000);
    EXPECT_EQ(text(request(src, 1, "\x22")), "\x01");
    // The pause is reported by the tick after the request, even when time has not moved. It ends
    // 300000 us later, at 1300000.
    src.tick(1000000);
    EXPECT_EQ(pauses, std::vector<bool>{true});
    src.tick(1299000);
    EXPECT_EQ(pauses.size(), 1u);
    src.tick(1300000);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    // The link command "pause" holds the polling for the given time.
    std::string reply;
    ASSERT_TRUE(src.command("pause", {"6"}, &reply));
    EXPECT_EQ(reply, "ok pause 6s");
    // Six seconds count from the last tick: 1300000 + 6000000 = 7300000. One millisecond earlier
    // the pause has begun but not ended.
    src.tick(7299000);
    EXPECT_EQ(pauses.size(), 3u);
    src.tick(7300000);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false, true, false}));
}
