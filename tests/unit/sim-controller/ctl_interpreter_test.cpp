// Control commands, the status line and scenarios.
#include "ctlInterpreter.h"
#include "ctlTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ctltest;

namespace {

// The interpreter and the master work on one model, so a text command sent to the first shows up
// in the protocol answers of the second. The model is declared first because both others take it
// in their initialisers, and members are built in declaration order. The test framework builds a
// new fixture for each test, so settings do not carry over between tests.
class CtlControl : public ::testing::Test {
protected:
    ctl::Model m;
    ctl::Interpreter in {m};
    Master master {m};
};

// Searching backwards from position 0 can match at index 0 alone, so this is a prefix test that
// does not scan the rest of the string.
bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

}  // namespace

TEST_F(CtlControl, CommandsAnswerOkOrError)
{
    struct Case {
        const char* line;
        const char* answer;  // prefix
    };
    // The rows share one interpreter and depend on their order. Accepted async commands are
    // numbered 1, 2, 3, while the rejected one in between uses no number. Flags are hexadecimal
    // and take numbers less 64 as bits: from 60, setting 99 adds bit 35 and gives 800000060, then
    // clearing 69 drops bit 5 and gives 800000040. Coins add up to 75, whereas credit replaces the
    // amount with 10. With temp=85 the inputs value is 85 + 256 + 512, and the door adds 4096,
    // giving 4949.
    const Case cases[] = {
        {"mode 4", "ok mode=4"},
        {"mode x", "error usage"},
        {"failure 69", "ok failure=69"},
        {"failure 3 77", "ok failure=3"},
        {"flags 60", "ok flags=60"},
        {"flags set 99", "ok flags=800000060"},
        {"flags clear 69", "ok flags=800000040"},
        {"flags zz", "error usage"},
        {"sat 256", "ok sat=256"},
        {"async 151 3 0", "ok queued 1"},
        {"async 151 3", "error request 151 needs 2 details"},
        {"async 160 50 Insert coins please", "ok queued 2"},
        {"async 155", "ok queued 3"},
        {"coins 50", "ok credit=50"},
        {"coins 25", "ok credit=75"},
        {"credit 10", "ok credit=10"},
        {"price 120", "ok credit=10 tokens=0 price=120"},
        {"pay impossible", "ok pay impossible"},
        {"pay maybe", "error usage"},
        {"pay cancel flag", "ok pay cancel flag"},
        {"pay cancel command", "ok pay cancel command"},
        {"brew-time 3000", "ok brew-time=3000"},
        {"brew-cancel", "error no brew running"},
        {"sync never", "ok sync never"},
        {"sync 500", "ok sync 500"},
        {"params-ready 0", "ok params-ready 0"},
        {"alive 4", "ok alive=4"},
        {"stay-in-bootloader", "ok stay-in-bootloader on"},
        {"stay-in-bootloader off", "ok stay-in-bootloader off"},
        {"no-app", "ok app=0"},
        {"app", "ok app=1"},
        {"inputs temp=85 door=1", "ok inputs=4949"},
        {"inputs 860", "ok inputs=860"},
        {"inputs lid=1", "error bad input"},
        {"errlog add E 17 05/03/24 14:30", "ok errlog=1"},
        {"errlog add W 3", "ok errlog=2"},
        {"errlog add X 3", "error usage"},
        {"errlog separator on", "ok errlog separator on"},
        {"errlog clear", "ok errlog=0"},
        {"json {\"id\":1}", "ok json id=1 length=8"},
        {"json a;b", "error"},
        {"json-busy 3", "ok json-busy=3"},
        {"flash-fail verify", "ok flash-fail verify"},
        {"clock fixed 2024-03-05 14:30", "ok clock=2024-03-05 14:30:00"},
        {"clock fixed 2024-13-05 14:30", "error usage"},
        {"clock set 2025-01-02 03:04:05", "ok clock=2025-01-02 03:04:05"},
        {"enter-mode refuse", "ok enter-mode refuse"},
        {"counters valid", "ok counters valid"},
        {"machine-counters invalid", "ok machine-counters invalid"},
        {"machine-nr 00012345", "ok machine-nr=00012345"},
        {"machine-nr 123456789", "error usage"},
        {"nack 21 3", "ok nack 21 x3"},
        {"bad-count 50", "ok bad-count 50 x1"},
        {"function 22 clear", "ok function 22 cleared"},
        {"function 22 enter after 100 -> step3 set 5", "ok function 22 rules=1"},
        {"function 22 enter later -> step3", "error"},
        {"function 22 default", "ok function 22 default"},
        {"bl-version 8.0.0", "ok bl-version=8.0.0"},
        {"app-version 2.3.4", "ok app-version=2.3.4"},
        {"drop 4", "error not available here: drop"},
        {"quit", "error not available here: quit"},
        {"frobnicate", "error unknown command: frobnicate"},
        {"", "error empty command"},
    };
    for (const Case& c : cases) {
        // Comparing prefixes lets a row with just "error" accept any error text, so the wording of
        // those messages is not pinned down.
        const std::string a = in.execute(c.line);
        EXPECT_TRUE(startsWith(a, c.answer)) << c.line << " -> " << a;
    }
    // The parameter comes from "failure 3 77". Mode is still 4 because the rejected "mode x" must
    // leave the earlier value alone.
    EXPECT_EQ(m.settings().failureParam, 77u);
    EXPECT_EQ(m.settings().mode, 4);
}

TEST_F(CtlControl, SettingsReachTheAnswers)
{
    in.execute("clock fixed 2024-03-05 14:30");
    in.execute("bl-version 8.1.0");
    // Besides reporting the version set above, this request starts the application, which the
    // status query further down needs.
    EXPECT_EQ(master.ask(200, "0"), B(200, "1;8.1.0"));
    m.advanceTo(1000);
    in.execute("failure 69");
    in.execute("async 159 4");
    // Failure 69 and the queued request 159 with its detail 4 travel in the same answer, the
    // request at the end.
    EXPECT_EQ(master.ask(21, "0"), B(21, "1;69;0;0;0;159;4"));
    in.execute("errlog add E 17 05/03/24 14:30");
    EXPECT_EQ(master.ask(70, "1;1"), B(70, "E17/05/03/24/14/30"));
    in.execute("bootloader");
    // Back in the bootloader the same status query is answered by code 2 with a 1, not by a status
    // record.
    EXPECT_EQ(master.ask(21, "0"), B(2, "1"));
}

TEST_F(CtlControl, StatusLineAndGet)
{
    // This exchange gives the status line its last=19 and counts=19:1; the json command after it
    // accounts for queue=1.
    master.ask(19);
    in.execute("json {\"a\": 1}");
    const std::string st = in.execute("status");
    ASSERT_TRUE(startsWith(st, "ok state=bootloader "));
    // The leading blank ties each key to the start of a word, so a longer key that merely ends in
    // the same letters cannot satisfy the check.
    for (const char* key : {" mode=1", " failure=116", " flags=0", " credit=0", " brew=idle", " payment=idle",
                            " flash=idle", " last=19", " counts=19:1", " queue=1"}) {
        EXPECT_NE(st.find(key), std::string::npos) << key << " in " << st;
    }
    // The reply has to stay on one line, however many keys it carries.
    EXPECT_EQ(st.find('\n'), std::string::npos);
    EXPECT_EQ(in.execute("get state"), "ok bootloader");
    // The text comes back exactly as entered, including the blank after the colon.
    EXPECT_EQ(in.execute("get json-request"), "ok {\"a\": 1}");
    EXPECT_EQ(in.execute("get count.19"), "ok 1");
    EXPECT_TRUE(startsWith(in.execute("get nothing"), "error no such key"));
}

TEST_F(CtlControl, WorldCommandsGoToTheHooks)
{
    struct Hooks : ctl::WorldHooks {
        std::vector<std::string> seen;
        // Returning true means the verb was handled and the reply is filled in. Returning false
        // gives the verb back to the interpreter, which then answers "not available here".
        bool command(const std::string& verb, const std::vector<std::string>& args, std::string* reply) override
        {
            if (verb != "drop" && verb != "cups") {
                return false;
            }
            seen.push_back(verb + (args.empty() ? "" : " " + args[0]));
            *reply = "ok " + verb;
            return true;
        }
        // Pairs added here appear in the status line and can also be read one at a time with
        // "get".
        void status(std::vector<std::pair<std::string, std::string>>* out) override
        {
            out->emplace_back("backlight", "80");
        }
    } hooks;
    // The hooks are handed over by address, so the object has to exist for as long as commands are
    // executed; here it lasts to the end of the test body.
    in.setHooks(&hooks);
    EXPECT_EQ(in.execute("drop 4"), "ok drop");
    EXPECT_EQ(in.execute("cups left"), "ok cups");
    EXPECT_EQ(in.execute("power-fail"), "error not available here: power-fail");
    // The refused power-fail is missing from the list because the hook returns before it records
    // anything.
    EXPECT_EQ(hooks.seen, (std::vector<std::string>{"drop 4", "cups left"}));
    EXPECT_NE(in.execute("status").find(" backlight=80"), std::string::npos);
    EXPECT_EQ(in.execute("get backlight"), "ok 80");
}

TEST(CtlScenario, CommandsComeDueAtTheirTimes)
{
    ctl::Scenario sc;
    std::string err;
    // Times are seconds, and a plus sign counts from the previous entry: 2.5 is due at 2500 ms and
    // +0.5 after it at 3000 ms. The comment and the blank line are skipped, which leaves four
    // commands.
    ASSERT_TRUE(sc.load("# start-up\n0 sync 500\n\n2.5 failure 69\n+0.5   async 160 50 Insert coins\n10 quit\n", &err))
        << err;
    EXPECT_EQ(sc.size(), 4u);
    std::string cmd;
    ASSERT_TRUE(sc.next(0, &cmd));
    EXPECT_EQ(cmd, "sync 500");
    EXPECT_FALSE(sc.next(2499, &cmd));
    // Two commands are due by 3000 ms, but a call hands out one, in script order. A caller has to
    // repeat the call until it returns false.
    ASSERT_TRUE(sc.next(3000, &cmd));
    EXPECT_EQ(cmd, "failure 69");
    ASSERT_TRUE(sc.next(3000, &cmd));
    EXPECT_EQ(cmd, "async 160 50 Insert coins");
    EXPECT_FALSE(sc.next(9999, &cmd));
    ASSERT_TRUE(sc.next(10000, &cmd));
    EXPECT_TRUE(sc.finished());

    // The three scripts fail on a time that is no number, a time earlier than the one before, and
    // a time without a command. The error text must mention the line.
    for (const char* bad : {"soon mode 1\n", "5 mode 1\n4 mode 2\n", "3\n"}) {
        EXPECT_FALSE(sc.load(bad, &err)) << bad;
        EXPECT_NE(err.find("line"), std::string::npos);
    }
}

TEST(CtlScenario, AReplacedFunctionScriptRuns)
{
    ctl::Model m;
    ctl::Interpreter in(m);
    Master master(m);
    startApplication(m, master);
    // Clearing first removes the default rules, so the three new ones alone decide what function
    // 22 does. In the protocol a step appears as its number plus 3: step2 is 5, step3 is 6 and
    // step5 is 8.
    for (const char* line : {"function 22 clear", "function 22 enter after 200 -> step2",
                             "function 22 step2 on step3 -> step5 set 0 rise 100 1000",
                             "function 22 step5 done -> exit"}) {
        ASSERT_TRUE(startsWith(in.execute(line), "ok")) << line;
    }
    const uint64_t t0 = m.now();
    master.ask(60, "22;1;0");
    m.advanceTo(t0 + 200);
    EXPECT_EQ(master.ask(61), B(61, "22;5;0"));
    // Sending 6, which is step3, triggers the "on step3" rule. The value then rises from 0 to 100
    // over 1000 ms, so it reads 50 after 500 ms. At 1000 ms "done" leads to the exit phase,
    // reported as 2, and 500 ms later no function is running.
    master.ask(60, "22;6;0");
    m.advanceTo(t0 + 700);
    EXPECT_EQ(master.ask(61), B(61, "22;8;50"));
    m.advanceTo(t0 + 1200);
    EXPECT_EQ(master.ask(61), B(61, "22;2;100"));
    m.advanceTo(t0 + 1700);
    EXPECT_EQ(master.ask(61), B(61, "0;0;0"));
}
