// The whole touchui under its own Xvfb against machine-sim on a fresh data
// root holding the sample flash image (without its log settings, so that
// every notice is logged), with touchui's log and machine-sim's trace as the
// oracle: from the controller's bootloader to a polled, synchronised
// machine, and every way the start-up gives up. The update screen starts the
// controller's application once it has loaded the configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "guiHarness.h"
#include "support/machine_sim.h"
#include "support/temp_root.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Forks and runs args[0] with env laid over the inherited environment. Both output streams go to
// outPath, or to /dev/null when it is empty. The parent gets the pid back at once, before the
// child has opened its file or reached exec, and -1 when fork fails. The caller has to reap the
// child.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& outPath,
            int keepFd = -1) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // putenv keeps the pointer instead of copying the text. That holds here because env lives in
    // the child's own memory until exec replaces it.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    int out = open(outPath.empty() ? "/dev/null" : outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    // Descriptors inherited from the test process would otherwise stay open across exec. The loop
    // also closes out itself; the file stays open through 1 and 2.
    for (int fd = 3; fd < 256; fd++) {
        if (fd != keepFd) close(fd);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when exec failed. _exit skips the exit handlers and the buffered output that
    // the child copied from the test process.
    _exit(127);
}

const char* const SYNCHRONISED = "Remote: Application synched";

// Each test gets its own data root, display and simulator. A test starts the simulator first, then
// touchui, and judges the run by polling the output file and by the simulator's request counts.
class StartupE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sim_test::exists(sim_test::simPath())) GTEST_SKIP() << "machine-sim is not built";
        ASSERT_FALSE(xvfb.name().empty()) << "Xvfb did not start";
        // Stored as a complete assignment, for example "DISPLAY=:5", because spawn hands it to
        // putenv as it stands.
        display = "DISPLAY=" + xvfb.name();
        installSampleImage();
    }
    // The sample flash image, its log settings removed.
    void installSampleImage() {
        ASSERT_TRUE(tavro_e2e::installSampleImage(root.path())) << "no sample image";
        ASSERT_TRUE(tavro_e2e::applyLogSettings(root.file("home/tavro/QMT/data/QMT.rom"),
                                                tavro_e2e::LogSettings::Everything))
            << "the log settings were not removed";
    }
    // Ends whatever a test left running, also after a failed assertion. Helpers that reap a
    // process set its pid back to -1, so only pids still owned by the fixture are signalled here.
    void TearDown() override {
        for (pid_t* p : {&touchui, &launcher}) {
            if (*p > 0) {
                kill(*p, SIGKILL);
                waitpid(*p, nullptr, 0);
            }
        }
        sim.stop();
    }
    std::vector<std::string> env() { return {display, "NO_AT_BRIDGE=1", "GDK_BACKEND=x11"}; }
    std::string touchuiPath() { return tavro_test::buildDir() + "/source/touchui"; }

    // Starts machine-sim (a scenario of lines when given) and waits for its devices.
    void startSim(const std::string& scenario = "") {
        std::vector<std::string> extra;
        if (!scenario.empty()) {
            root.writeFile("scenario.txt", scenario);
            extra = {"--scenario", root.file("scenario.txt")};
        }
        ASSERT_TRUE(sim.start(extra)) << "machine-sim made no devices";
    }
    // attempt < 0: started without an attempt.
    void startTouchui(int attempt, const std::string& out = "out.txt") {
        // out(), has() and waitFor() read the file named here, so a second start under another
        // name cannot be satisfied by lines of the first run.
        outFile = out;
        std::vector<std::string> args = {touchuiPath(), "e2e-os"};
        if (attempt >= 0) args.push_back(std::to_string(attempt));
        args.insert(args.end(), {"--root", root.path()});
        touchui = spawn(args, env(), root.file(out));
    }
    // The child creates the file some time after the fork, so a missing file counts as no output
    // yet.
    std::string out() { return root.exists(outFile) ? root.readFile(outFile) : std::string(); }
    bool waitFor(const std::string& text, std::chrono::seconds limit) {
        auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (out().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        // One last look, for text that arrived during the final sleep.
        return out().find(text) != std::string::npos;
    }
    // The exit status, or -1 while it still runs after the limit.
    int waitExit(std::chrono::seconds limit) {
        // Polls without blocking. An exit with status 1 gives 1, an end by SIGSEGV (11) gives 139.
        // After a time-out the pid is kept, so that TearDown can still end the process.
        auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(touchui, &status, WNOHANG) == touchui) {
                touchui = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }
    void stopTouchui() {
        kill(touchui, SIGTERM);
        waitpid(touchui, nullptr, 0);
        touchui = -1;
    }
    std::string logFile() {
        const char* name = "home/tavro/QMT/data/qmtlog0.log";
        return root.exists(name) ? root.readFile(name) : std::string();
    }
    bool has(const std::string& text) { return out().find(text) != std::string::npos; }
    // Each search begins behind the previous match, so other lines may lie between, but a text
    // listed twice must occur twice. In "A B A" the list {B, A} is found, while {B, B} fails with
    // missing set to the second B.
    static bool inOrder(const std::string& text, const std::vector<std::string>& lines, std::string* missing) {
        size_t at = 0;
        for (const std::string& l : lines) {
            size_t found = text.find(l, at);
            if (found == std::string::npos) {
                *missing = l;
                return false;
            }
            at = found + l.size();
        }
        return true;
    }
    // Runs to the synchronised ready phase.
    void toSynchronised(int attempt = 1) {
        startTouchui(attempt);
        ASSERT_TRUE(waitFor(SYNCHRONISED, 20s)) << out();
    }

    tavro_test::TempRoot root;
    // Built from root.path(), so root has to be declared before it; destruction then runs the
    // other way round, simulator first.
    sim_test::MachineSim sim{root.path()};
    tavro_e2e::VirtualDisplay xvfb;
    pid_t touchui = -1;
    pid_t launcher = -1;
    std::string display;
    std::string outFile = "out.txt";
};

TEST_F(StartupE2e, StartedWithAnAttemptReachesTheReadyPhaseWithoutReset) {
    startSim();
    toSynchronised(1);
    std::string missing;
    EXPECT_TRUE(inOrder(out(), {"Remote: App started", "Remote: Retrieving software versions",
                                "Remote: Bootloader: 7.2.1 App: 1.8.412", "Remote: Machine mode: NORMAL"},
                        &missing))
        << missing << "\n" << out();
    EXPECT_TRUE(has(SYNCHRONISED));
    // 34 is the reset request: a start with an attempt must not send one.
    EXPECT_EQ(sim.count(34), 0);
    int status = sim.count(21);
    std::this_thread::sleep_for(2s);
    // Compares two counts taken 2 s apart: with 37 before, at least 47 are needed, one request per
    // 200 ms on average.
    EXPECT_GE(sim.count(21) - status, 10);  // polling goes on
    stopTouchui();
    EXPECT_NE(logFile().find(",Remote,Machine mode: NORMAL\n"), std::string::npos);
}

TEST_F(StartupE2e, StartedWithoutAnAttemptResetsFirst) {
    startSim();
    toSynchronised(-1);
    std::vector<int> codes = sim.requestCodes();
    auto reset = std::find(codes.begin(), codes.end(), 34);
    ASSERT_NE(reset, codes.end());
    // No request 200 may come before the first reset.
    EXPECT_EQ(std::count(codes.begin(), reset, 200), 0);
    EXPECT_EQ(sim.count(34), 1);
}

TEST_F(StartupE2e, AControllerInItsApplicationAtStartIsResetFirst) {
    startSim();
    startTouchui(1, "first.txt");
    ASSERT_TRUE(waitFor("Remote: App started", 20s)) << out();
    stopTouchui();  // the controller stays in its application
    // The simulator keeps running between the two starts, so the second touchui meets the state
    // the first one left.
    startTouchui(1, "second.txt");
    ASSERT_TRUE(waitFor("Remote: App started", 20s)) << out();
    std::string missing;
    EXPECT_TRUE(inOrder(out(), {"Remote: App mode active -> force boot mode by reset", "Send CMD_SET_EMB_RESET",
                                "Remote: Starting app", "Remote: App started"},
                        &missing))
        << missing << "\n" << out();
}

struct GiveUp {
    const char* name;
    const char* scenario;      // machine-sim scenario (from its start)
    std::vector<const char*> onceReady;  // control commands once synchronised (none: no wait for it)
    std::vector<const char*> lines;  // all of them
    std::vector<const char*> anyOf;  // at least one of them, when given
};

// gtest finds this by its name and prints the case name instead of the bytes of the struct.
void PrintTo(const GiveUp& g, std::ostream* os) { *os << g.name; }

class GiveUps : public StartupE2e, public ::testing::WithParamInterface<GiveUp> {};

const GiveUp giveUps[] = {
    // The coprocessor repeats a request 4 times: 4000 dropped answers last
    // well beyond the 11 s.
    {"StopsAnsweringOnceReady", "", {"drop 1000", "drop 1000", "drop 1000", "drop 1000"}, {"Remote: Command no response", "Remote: Message timeout 10s"}, {}},
    {"NeverCompletesTheHandshake", "0 pause 120\n", {}, {"Remote: Message timeout 10s"}, {}},
    {"NoSynchronisation", "0 sync never\n", {}, {"Remote: Synchronization time-out"}, {}},
    {"FallsBackIntoTheBootloader", "", {"bootloader"}, {"Remote: Remote in boot mode -> initiate boot sequence"}, {}},
    {"PollingPausedWhileAReplyIsAwaited", "", {"pause 30"},
     {}, {"Remote: Communication timeout", "Remote: Message timeout 10s"}},
};

TEST_P(GiveUps, ExitStatus1) {
    const GiveUp& g = GetParam();
    startSim(g.scenario);
    if (!g.onceReady.empty()) {
        toSynchronised(1);
        // rfind at position 0 is a prefix test: only an answer beginning with "ok" gives 0.
        for (const char* command : g.onceReady) EXPECT_EQ(sim.control(command).rfind("ok", 0), 0u) << command;
    } else {
        startTouchui(1);
    }
    int status = waitExit(30s);
    EXPECT_EQ(status, 1) << out();
    std::string o = out();
    for (const char* l : g.lines) EXPECT_NE(o.find(l), std::string::npos) << l << "\n" << o;
    // Without alternatives the check counts as met from the start.
    bool found = g.anyOf.empty();
    for (const char* l : g.anyOf) found = found || o.find(l) != std::string::npos;
    EXPECT_TRUE(found) << o;
    // Giving up with an exit and halting while staying up exclude each other.
    EXPECT_EQ(o.find("halting communication"), std::string::npos);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GiveUps, ::testing::ValuesIn(giveUps),
                         [](const ::testing::TestParamInfo<GiveUp>& i) { return std::string(i.param.name); });

TEST_F(StartupE2e, NoApplicationStaysUpWithTheInternalError) {
    startSim("0 no-app\n");
    startTouchui(1);
    ASSERT_TRUE(waitFor("Remote: Retried 1 times -> halting communication", 20s)) << out();
    EXPECT_TRUE(has("Remote: No application found"));
    // Here -1 is the wanted result: the process still runs when the limit is over, and TearDown
    // ends it.
    EXPECT_EQ(waitExit(3s), -1);  // no exit
}

TEST_F(StartupE2e, FifthAttemptHaltsCommunication) {
    startSim();
    startTouchui(5);
    ASSERT_TRUE(waitFor("Remote: Retried 5 times -> halting communication", 10s)) << out();
    // Longer than the 10 s message time-out, so a touchui still waiting for a reply would have
    // exited by now.
    EXPECT_EQ(waitExit(15s), -1);
    // Nothing but the coprocessor's own alive request of its link handshake.
    std::vector<int> codes = sim.requestCodes();
    EXPECT_TRUE(codes.empty() || codes == std::vector<int>{19}) << sim.trace();
}

TEST_F(StartupE2e, LauncherRestartsASilentControllerUntilTheFifthAttempt) {
    startSim("0 pause 600\n");
    std::string launcherPath = tavro_test::buildDir() + "/sim/launcher/launcher";
    // Five failed runs lead to attempts 1 to 5, which makes six starts with the first one, just
    // what --max-starts allows.
    launcher = spawn({launcherPath, "--os", "e2e-os", "--restart-delay", "100", "--max-starts", "6", "--",
                      touchuiPath(), "--root", root.path()},
                     env(), root.file("launcher.txt"));
    // touchui is started by the launcher here, not by startTouchui, so its lines are looked for in
    // the launcher's output.
    outFile = "launcher.txt";
    ASSERT_TRUE(waitFor("Remote: Retried 5 times -> halting communication", 90s)) << out();
    // Far longer than the restart delay of 100, so that a sixth attempt would have reached the log
    // before it is read.
    std::this_thread::sleep_for(2s);
    std::string l = root.readFile("sim/launcher.log");
    for (int attempt = 1; attempt <= 5; attempt++) {
        EXPECT_NE(l.find("exit status 1 -> attempt " + std::to_string(attempt)), std::string::npos) << l;
    }
    EXPECT_EQ(l.find("-> attempt 6"), std::string::npos) << l;
    int status = 0;
    EXPECT_EQ(waitpid(launcher, &status, WNOHANG), 0);  // the fifth attempt stays up
    kill(launcher, SIGTERM);
    waitpid(launcher, &status, 0);
    // Already reaped, so TearDown must not signal this pid again.
    launcher = -1;
}

}  // namespace
