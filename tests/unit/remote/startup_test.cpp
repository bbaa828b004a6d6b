// The boot and initialisation phases against a scripted controller.
#include <regex>

#include "remote/remoteService_initApp.h"
#include "remote/remoteServiceHandler.h"
#include "remote/remoteService_flash.h"
#include "screens/internalErrorScreen.h"
#include "startupHarness.h"

using namespace startup_test;

// The test decides whether drinks must be paid for (the linker sends the
// product's call here).
bool mustPay = false;
// The name after __wrap_ is the mangled form of release_mustPay() without arguments. C linkage
// keeps the compiler from mangling the whole name again, which the linker's wrap option would then
// not find.
extern "C" bool __wrap__Z15release_mustPayv();
extern "C" bool __wrap__Z15release_mustPayv() { return mustPay; }

namespace {

constexpr const char* APP_STARTED = "App started";

// Codes (with the start field for 200: 2000 = stay, 2001 = start) in order.
std::vector<int> sequence(const Controller& c, size_t n) {
    // Stops after n messages, so a case fixes only how the exchange begins. If fewer arrived the
    // result is shorter than expected and the comparison fails.
    std::vector<int> s;
    for (const auto& r : c.received) {
        if (s.size() == n) break;
        s.push_back(r.code == 200 ? 2000 + (r.fields == "0" ? 1 : 0) : r.code);
    }
    return s;
}

struct BootCase {
    const char* name;
    int attempt;  // -1: none
    void (*setup)(Controller&);
    bool flashUpdate;
    std::vector<int> firstCodes;
    std::vector<std::string> lines;  // in this order
    std::vector<std::string> absent;
};

void nothing(Controller&) {}

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const BootCase& c, std::ostream* os) { *os << c.name; }

// The codes follow from the controller's answers. With aliveValues {4} only the first 19 gets a 4
// and later ones get 5, hence 19, 34, 19, 2001, 19. With stayInBootloader the 200 leaves the
// application off, so the next 19 is again answered by the bootloader and the round repeats: 19,
// 2001, 19, 19, 2001, 19.
const BootCase bootCases[] = {
    {"PowerOnStartWithoutReset", 1, nothing, false, {19, 2001, 19, 32},
     {"Communication starting", "Get bootloader alive sign", "Communication idle",
      "Waiting decision to start flash update or app", "Communication resuming", "Starting app",
      "App found: Yes. Bootloader version: 7.2.1", "Get app alive sign", APP_STARTED, "Sending recipe info",
      "Sending recipe info done", "Retrieving software versions", "Bootloader: 7.2.1 App: 1.8.412"},
     {"App mode active", "Send CMD_SET_EMB_RESET"}},
    {"StartWithoutAttemptResetsFirst", -1, nothing, false, {34, 19, 2001, 19, 32},
     {"Communication starting", "Send CMD_SET_EMB_RESET", "Get bootloader alive sign", APP_STARTED},
     {"App mode active"}},
    {"AliveValue4ForcesAReset", 1, [](Controller& c) { c.aliveValues = {4}; }, false, {19, 34, 19, 2001, 19},
     {"Get bootloader alive sign", "App mode active -> force boot mode by reset", "Communication starting",
      "Send CMD_SET_EMB_RESET", "Get bootloader alive sign", "Waiting decision", APP_STARTED},
     {}},
    {"ApplicationFoundAtStartIsReset", 1, [](Controller& c) { c.application = true; }, false, {19, 34, 19, 2001, 19},
     {"App mode active -> force boot mode by reset", "Send CMD_SET_EMB_RESET", APP_STARTED},
     {}},
    {"FlashDecisionKeepsTheBootloader", 1, nothing, true, {19, 2000},
     {"Waiting decision to start flash update or app", "Communication resuming", "Starting flash update"},
     {"Starting app", APP_STARTED}},
    {"NoApplication", 1, [](Controller& c) { c.applicationPresent = false; }, false, {19, 2001},
     {"App found: No. Bootloader version: 7.2.1", "No application found", "Retried 1 times -> halting communication"},
     {"Get app alive sign", APP_STARTED}},
    {"StillInBootloaderRepeatsTheStart", 1, [](Controller& c) { c.stayInBootloader = true; }, false,
     {19, 2001, 19, 19, 2001, 19},
     {"Starting app", "Get app alive sign", "Still in bootloader mode -> reboot", "Get bootloader alive sign",
      "Waiting decision to start flash update or app", "Starting app"},
     {APP_STARTED}},
};

class Boot : public Startup, public ::testing::WithParamInterface<BootCase> {};

// The controller is set up before the start because its first answer already depends on it. The
// decision is also given before the first pass, so the boot service finds it waiting when it gets
// that far.
TEST_P(Boot, Sequence) {
    const BootCase& c = GetParam();
    c.setup(controller);
    start(c.attempt);
    remote_enterScreenAllowed();
    if (c.flashUpdate) {
        remote_startFlashUpdate();
    } else {
        remote_startApplication();
    }
    run(14000);
    EXPECT_EQ(sequence(controller, c.firstCodes.size()), c.firstCodes);
    std::string l = log();
    EXPECT_TRUE(inOrder(l, c.lines));
    for (const std::string& a : c.absent) EXPECT_EQ(l.find(a), std::string::npos) << a << "\n" << l;
}

// GoogleTest needs names that are unique and hold only letters and digits, which a new case must
// keep to.
INSTANTIATE_TEST_SUITE_P(Cases, Boot, ::testing::ValuesIn(bootCases),
                         [](const ::testing::TestParamInfo<BootCase>& i) { return std::string(i.param.name); });

TEST_F(Startup, ResetThenTwoSecondsToTheAliveRequest) {
    start(-1);
    remote_startApplication();
    run(4000);
    ASSERT_GE(controller.received.size(), 2u);
    ASSERT_EQ(controller.received[0].code, 34);
    ASSERT_EQ(controller.received[1].code, 19);
    // The stamps are 16 bits wide; the cast keeps the difference right even if the clock wraps
    // between them.
    int waited = static_cast<uint16_t>(controller.received[1].ms - controller.received[0].ms);
    EXPECT_GE(waited, 1900);
    EXPECT_LE(waited, 2200);
}

// Attempt 0 appears in the log as "Retried 0 times". The exact list of codes shows that after the
// 200 reply without an application nothing more is sent, and the halt is logged once, not on every
// pass.
TEST_F(Startup, NoApplicationStaysUpWithTheInternalError) {
    controller.applicationPresent = false;
    start(0);
    remote_enterScreenAllowed();
    remote_startApplication();
    run(15000);  // far beyond every time-out: no exit
    EXPECT_EQ(sys_getInternalError(), 922);
    EXPECT_EQ(internalErrorScreen_lastRequest(), 922);
    EXPECT_EQ(controller.codes(), (std::vector<int>{19, 200}));
    EXPECT_EQ(occurrences(log(), "Retried 0 times -> halting communication"), 1);
}

// Field "1" asks the bootloader to stay, so the controller does not switch to the application. The
// boot service ends up paused rather than finished, which keeps it active as the parent of the
// flash service.
TEST_F(Startup, FlashDecisionPausesTheBootService) {
    start();
    run(2500);
    EXPECT_EQ(controller.codes(), std::vector<int>{19});  // idle until a decision
    remote_startFlashUpdate();
    run(3000);
    EXPECT_EQ(controller.codes(), (std::vector<int>{19, 200}));
    EXPECT_EQ(controller.last(200)->fields, "1");
    EXPECT_EQ(remote_bootService.data->handler, servicePaused);
    EXPECT_EQ(remote_flashService.data->handler, nullptr);  // the updater starts it
    EXPECT_STREQ(remote_getBootLoaderVersion(), "7.2.1");
}

// Two functions differ only in the case of one letter: getBootLoaderVersion gives the bare number,
// or null before the controller has reported it, while getBootloaderVersion puts a "v" in front.
TEST_F(Startup, BootloaderAndApplicationVersions) {
    EXPECT_EQ(remote_getBootLoaderVersion(), nullptr);
    toReady();
    EXPECT_STREQ(remote_getBootLoaderVersion(), "7.2.1");
    std::string bootloader = remote_getBootloaderVersion();
    EXPECT_EQ(bootloader, "v7.2.1");
    EXPECT_STREQ(remote_getApplicationVersion(), "v1.8.412");
    EXPECT_EQ(bootloader, "v7.2.1");  // copied: the buffer is shared
}

// "Time-out set to: %ds" values from the start to "App started".
std::vector<int> timeOuts(const std::string& log) {
    // If the application did not start, find returns npos and substr takes the whole log, so every
    // time-out is listed.
    std::vector<int> v;
    std::string upTo = log.substr(0, log.find(APP_STARTED));
    std::regex re("Time-out set to: (\\d+)s");
    for (std::sregex_iterator it(upTo.begin(), upTo.end(), re), end; it != end; ++it) v.push_back(std::stoi((*it)[1]));
    return v;
}

// A start without an attempt adds the reset's 75 before the bootloader wait. When the application
// is found running, the first alive request (75, 75, 5) ends in a reset, and the steps follow
// again from there: 75, 75, 5, 10, 5.
TEST_F(Startup, TimeOutAtEachStep) {
    struct Case {
        int attempt;
        bool application;
        std::vector<int> expected;
    };
    // remote_init 75; reset 75; bootloader wait 75; alive 5; start 10; app alive 5.
    const Case cases[] = {
        {1, false, {75, 75, 5, 10, 5}},
        {-1, false, {75, 75, 75, 5, 10, 5}},
        {1, true, {75, 75, 5, 75, 75, 5, 10, 5}},
    };
    int n = 0;
    for (const Case& c : cases) {
        n++;
        // The statement runs in a child process, so each case begins with the state the parent had
        // and changes to the controller do not carry over. Exit code 3 marks a wrong list. The log
        // is opened for appending, so each child needs a file of its own.
        EXPECT_EXIT(
            {
                ownLog("timeouts" + std::to_string(n) + ".log");
                controller.application = c.application;
                start(c.attempt);
                remote_startApplication();
                run(9000);
                std::exit(timeOuts(log()) == c.expected ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "")
            << c.attempt << " " << c.application;
    }
}

// Giving up means that the product ends the process with code 1. The exit with 0 is reached only
// if it is still running after 60 s, and then the test fails.
TEST_F(Startup, TenReturnsToTheBootloaderWaitGiveUp) {
    EXPECT_EXIT(
        {
            controller.stayInBootloader = true;
            start();
            remote_startApplication();
            run(60000);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    // The child wrote to the same log path, so the parent can read its lines from the file.
    std::string l = log();
    // The first wait and ten returns; the tenth gives up instead of waiting.
    EXPECT_EQ(occurrences(l, "Still in bootloader mode -> reboot"), 10) << l;
    // One for the first wait and nine for the returns that wait again.
    EXPECT_EQ(occurrences(l, "Get bootloader alive sign"), 10);
    EXPECT_NE(l.find("Controller application not started after 10 attempts"), std::string::npos);
    EXPECT_EQ(l.find(APP_STARTED), std::string::npos);
}

TEST_F(Startup, TheBoundCountsOnlyReturnsInARow) {
    // Nine returns, then the application starts: the count starts afresh.
    controller.stayInBootloader = true;
    start();
    remote_startApplication();
    // Polls in steps of 100 ms, for 40 s at most, until eight returns are logged, still below the
    // ten that give up. Clearing the flag then lets the next start request switch the controller
    // to the application.
    for (int i = 0; i < 400 && occurrences(log(), "Still in bootloader mode -> reboot") < 8; i++) run(100);
    controller.stayInBootloader = false;
    ASSERT_TRUE(runUntil(APP_STARTED));
    EXPECT_EQ(remote_getBootReturns(), 0);
}

// The six bad replies use up the retries of command 19. Exit code 1 must come within 3 s, long
// before a 75 s time-out could be the cause.
TEST_F(Startup, DroppedBootMessageGivesUpAtOnce) {
    EXPECT_EXIT(
        {
            controller.badReplies[19] = 6;
            start();
            run(3000);  // the 2 s wait, then six bad replies within a second
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_NE(log().find("Command 19 (CMD_GET_EMB_ALIVE) removed after bad replies"), std::string::npos) << log();
}

// Measures from the last alive request to the machine id request: about a second when paying,
// under 200 ms otherwise. mustPay is set in the child, so the parent's value stays false.
TEST_F(Startup, ModelParametersWaitASecondOnlyWhenDrinksMustBePaid) {
    for (bool pay : {false, true}) {
        EXPECT_EXIT(
            {
                ownLog(pay ? "pay.log" : "free.log");
                mustPay = pay;
                toReady();
                const Received* alive = controller.last(19);
                const Received* id = controller.last(32);
                int waited = static_cast<uint16_t>(id->ms - alive->ms);
                bool ok = pay ? waited >= 900 && waited <= 1300 : waited < 200;
                std::exit(ok ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "")
            << "mustPay " << pay;
    }
}

}  // namespace
