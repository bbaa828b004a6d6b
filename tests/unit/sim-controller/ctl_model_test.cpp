// Every command in each controller state: exact answer bytes.
#include "ctlModel.h"
#include "ctlTestUtil.h"

#include <gtest/gtest.h>

#include <string>

using namespace ctltest;

namespace {

// One exchange with its complete expected answer, compared for equality and not by prefix. The
// bootloader and application tables are both built from these rows.
struct Case {
    int code;
    // A plain pointer, so text that is not a literal has to outlive the table that refers to it.
    const char* fields;
    std::string answer;
};

// Appends 19 filler pairs to the given one, which makes 20 pairs or 40 fields. The argument must
// itself be a full pair such as "3;-250", or the field count is wrong.
std::string twentyPairs(const char* first)
{
    std::string s = first;
    for (int i = 1; i < 20; ++i) {
        s += ";-1;-1";
    }
    return s;
}

class CtlModelStates : public ::testing::Test {
protected:
    // A fixed clock keeps answers that contain the time exact. The model is left in the
    // bootloader, so tests that need the application start it themselves.
    void SetUp() override
    {
        m.settings().clockFixed = true;
        m.settings().fixed = {2024, 3, 5, 14, 30, 0};
    }
    ctl::Model m;
    Master master {m};
};

}  // namespace

TEST_F(CtlModelStates, BootloaderAnswers)
{
    // Code 21 is refused with an extra 1, while the other refusals are a bare 2; the extra field
    // tells the bootloader apart from an ordinary refusal. Code 19 with an unexpected field and
    // code 200 with a 2 show that known codes are refused too when their fields do not fit.
    const Case cases[] = {
        {19, "", B(19, "5")},
        {21, "0", B(2, "1")},
        {21, "1", B(2, "1")},
        {200, "1", B(200, "1;7.2.1")},
        {201, "", B(201, "1;0")},
        {202, "9", B(2)},
        {202, "4", B(202)},        // verifying straight away is allowed, it fails for want of an image
        {203, "-;-;-;-;-", B(2)},  // not flashing
        {65, "0", B(2)},
        {23, "", B(2)},
        {28, "1;2;3;4;5;6;7;1", B(2)},
        {99, "", B(2)},
        {19, "1", B(2)},
        {200, "2", B(2)},
    };
    for (const Case& c : cases) {
        // A new model per row keeps one request from affecting the next, for example through the
        // failed verification that 202 with 4 sets off.
        ctl::Model fresh;
        Master mm(fresh);
        EXPECT_EQ(mm.ask(c.code, c.fields), c.answer) << c.code << " " << c.fields;
        EXPECT_EQ(fresh.state(), ctl::CTL_BOOTLOADER);
    }
}

TEST_F(CtlModelStates, ApplicationAnswers)
{
    // Kept in a named string because its row stores just the pointer from c_str().
    const std::string counterBlock6 = "1;6;0;1;2;3;4;5;6;7;-1";
    // Many codes appear with both good and bad fields, to show where the limit lies: 24;0 is no
    // time of day, 2025 has no 29 February, and a counter block with too few values is refused.
    // The 860 answered to code 72 is 92 in the low byte plus bits 8 and 9 (256 + 512).
    const Case cases[] = {
        {19, "", B(1)},
        {200, "0", B(200, "0")},
        {201, "", B(2)},
        {202, "2", B(2)},
        {203, "-;-;-;-;-", B(2)},
        {21, "0", B(21, "1;116;0;0;0;150")},
        {21, "2", B(2)},
        {21, "", B(2)},
        {20, "", B(2)},
        {22, "", B(22, "1")},
        {23, "", B(23, "2024;3;5;14;30;0")},
        {24, "9;15", B(1)},
        {24, "24;0", B(2)},
        {25, "2025;12;31", B(1)},
        {25, "2025;2;29", B(2)},
        {27, "0;5", B(27, "1;0;0;0;1")},
        {28, "1;2;3;4;5;6;7;12", B(28)},
        {28, "1;2;3;4;5;6;7", B(2)},
        {29, "", B(29)},
        {30, "", B(30, "0;0;0;0;0")},
        {31, "5;-1", B(31)},
        {32, "", B(32, "7;2;1;1;8;412")},
        {34, "", B(1)},
        {35, "", B(35)},
        {36, "0;1;100;80;12;Coffee", B(36)},
        {36, "0;1;100;80;12;a name of twenty chars", B(2)},
        {38, "0;3;0", B(38, "0")},
        {38, counterBlock6.c_str(), B(38, "1")},
        {38, "1;6;0;1;2", B(2)},
        {39, "255;0", B(39, "0;0")},
        {39, "6;0", B(39, "0;0;0;0;0;0;0;0")},
        {39, "8;0", B(39, "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0")},
        {39, "2;149", B(39, "0;0;0;0;0;0")},
        {39, "13;0", B(2)},
        {40, "0;        ;SORVANTA TOUCH ", B(40, "0;;")},
        {40, "1;12345678;SORVANTA TOUCH ", B(40, "1;12345678;SORVANTA TOUCH ")},
        {50, "", B(50, "0;0;1;3;0;2")},
        {52, "1", B(52, "52")},
        {53, "0", B(53, "0;1")},  // no payment under way
        {60, "8;1;3", B(60)},
        {60, "8;4;3", B(2)},      // a step for a function that does not run
        {61, "", B(61, "0;0;0")},
        {65, "0", B(65, "0;1;0;0")},
        {66, "250", B(66)},
        {70, "1;0", B(70, "0")},
        {70, "1;1", B(2)},
        {70, "2;0", B(2)},
        {71, "99;2.9.0;0;0;0;0;0;0;0;0;0;0", B(71, "1")},
        {71, "99;2.9.1;0;0;0;0;0;0;0;0;0;0", B(71, "0")},
        {72, "100", B(72, "860")},
        {72, "5", B(2, "0")},
        {73, "4", B(73)},
        {74, "4", B(74)},
        {75, "1", B(75)},
        {76, "", B(76, "1")},
        {77, "", B(77, "77")},
        {78, "3", B(78, "1")},
        {78, "7", B(2)},
        {79, "", B(79)},
        {80, "0;60", B(2)},       // no request text
        {81, "abc;1", B(81)},
        {81, "abc;2", B(2)},
        {99, "", B(2)},
        {0, "", B(2)},
    };
    const std::string model20 = twentyPairs("1;SORVANTA");
    const std::string recipe26 = twentyPairs("3;-250");
    for (const Case& c : cases) {
        ctl::Model fresh;
        // SetUp fixed the clock of the fixture's model alone, so this separate model needs the
        // same settings before code 23 can give an exact answer.
        fresh.settings().clockFixed = true;
        fresh.settings().fixed = {2024, 3, 5, 14, 30, 0};
        Master mm(fresh);
        startApplication(fresh, mm);
        // Stops at once if the start failed; otherwise the row would report a wrong answer for the
        // wrong reason.
        ASSERT_EQ(fresh.state(), ctl::CTL_APPLICATION);
        EXPECT_EQ(mm.ask(c.code, c.fields), c.answer) << c.code << " " << c.fields;
    }
    // From here on the fixture's model is used, because these checks look at what was stored
    // across several requests.
    startApplication(m, master);
    EXPECT_EQ(master.ask(20, model20), B(20));
    // Model parameters keep their value as text. Recipe parameters are numbers, so -250 comes back
    // as an integer and "3;x" is refused below.
    EXPECT_EQ(m.modelParameters().at(1), "SORVANTA");
    EXPECT_EQ(master.ask(26, recipe26), B(26));
    EXPECT_EQ(m.recipeParameters().at(3), -250);
    EXPECT_EQ(master.ask(26, twentyPairs("3;x")), B(2));
    EXPECT_EQ(master.ask(35), B(35));
    // Code 35 drops the recipe parameters that were stored by code 26 above.
    EXPECT_TRUE(m.recipeParameters().empty());
}

TEST_F(CtlModelStates, ResetReboots_WithoutPolling_IntoTheBootloader)
{
    startApplication(m, master);
    const uint64_t t0 = m.now();
    // The reset is acknowledged first and the reboot follows, so the sender gets its answer before
    // the controller goes silent.
    EXPECT_EQ(master.ask(34), B(1));
    EXPECT_EQ(m.state(), ctl::CTL_REBOOTING);
    EXPECT_FALSE(m.polling());
    EXPECT_EQ(master.ask(19), "<none>");
    // The silence lasts exactly 300 ms: at 299 the controller still does not poll, at 300 it does.
    m.advanceTo(t0 + 299);
    EXPECT_FALSE(m.polling());
    m.advanceTo(t0 + 300);
    EXPECT_TRUE(m.polling());
    EXPECT_EQ(master.ask(19), B(19, "5"));
    // The bootloader answers the reset too.
    EXPECT_EQ(master.ask(34), B(1));
    m.advanceTo(m.now() + 300);
    EXPECT_EQ(m.state(), ctl::CTL_BOOTLOADER);
}

TEST_F(CtlModelStates, StartCommandRunsTheApplicationWithinASecond)
{
    EXPECT_EQ(master.ask(200, "0"), B(200, "1;7.2.1"));
    // The start takes 500 ms. One millisecond earlier code 19 still gets the bootloader's answer,
    // and at 500 it gets the application's plain 1.
    m.advanceTo(m.now() + 499);
    EXPECT_EQ(master.ask(19), B(19, "5"));
    m.advanceTo(m.now() + 1);
    EXPECT_EQ(master.ask(19), B(1));
}

TEST_F(CtlModelStates, StayingBootloaderAndMissingApplication)
{
    struct Variant {
        bool present;
        bool stay;
        const char* request;
        std::string answer;
        ctl::T_CTL_STATE after;
    };
    // The first field of the answer says whether an application is present, not whether it will
    // start: the third row answers 1 and stays. The application runs when it is present, staying
    // is off and the request is 0, as in the last row.
    const Variant variants[] = {
        {true, false, "1", B(200, "1;7.2.1"), ctl::CTL_BOOTLOADER},
        {false, false, "0", B(200, "0;7.2.1"), ctl::CTL_BOOTLOADER},
        {true, true, "0", B(200, "1;7.2.1"), ctl::CTL_BOOTLOADER},
        {true, false, "0", B(200, "1;7.2.1"), ctl::CTL_APPLICATION},
    };
    for (const Variant& v : variants) {
        ctl::Model fresh;
        fresh.settings().applicationPresent = v.present;
        fresh.settings().stayInBootloader = v.stay;
        Master mm(fresh);
        EXPECT_EQ(mm.ask(200, v.request), v.answer);
        // Far beyond the start delay of 500 ms, so a model still in the bootloader has really
        // stayed there.
        fresh.advanceTo(5000);
        EXPECT_EQ(fresh.state(), v.after);
    }
}

TEST_F(CtlModelStates, AliveValueAndFallBack)
{
    m.settings().aliveValue = 4;
    EXPECT_EQ(master.ask(19), B(19, "4"));
    startApplication(m, master);
    // The fall-back takes effect at once; unlike a reset it needs no time to pass before the
    // bootloader answers.
    m.fallBackToBootloader();
    EXPECT_EQ(master.ask(21, "0"), B(2, "1"));
}

TEST_F(CtlModelStates, NackAndBadCountAffectTheNextAnswers)
{
    startApplication(m, master);
    // The number is how many requests of that code are refused. After two refusals the third gets
    // the normal status, without anything being reset.
    m.nack(21, 2);
    EXPECT_EQ(master.ask(21, "0"), B(2));
    EXPECT_EQ(master.ask(21, "0"), B(2));
    EXPECT_EQ(master.ask(21, "0"), B(21, "1;116;0;0;0;150"));
    // A bad count appends one surplus field holding 0 to the next answer for that code: the empty
    // answer becomes "0", and the status gains ";0" at its end.
    m.badCount(19, 1);
    EXPECT_EQ(master.ask(19), B(1, "0"));
    EXPECT_EQ(master.ask(19), B(1));
    m.badCount(21, 1);
    EXPECT_EQ(master.ask(21, "0"), B(21, "1;116;0;0;0;150;0"));
}

TEST_F(CtlModelStates, UnknownCodesAreCountedAndLogged)
{
    std::string trace;
    // The start-up exchange is collected as well, so the test searches the trace and does not
    // compare it as a whole.
    m.setTraceSink([&](const std::string& l) { trace += l + "\n"; });
    startApplication(m, master);
    EXPECT_EQ(master.ask(37), B(2));
    // A count of exactly 1 also shows that the codes used to start the application are not taken
    // for unknown ones.
    EXPECT_EQ(m.unknown(), 1u);
    EXPECT_NE(trace.find("unknown command 37"), std::string::npos);
}
