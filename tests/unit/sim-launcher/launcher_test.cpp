// The launcher restarts its child by exit status; the stand-in child
// records the arguments of every start.
#include "support/temp_root.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs the launcher as a real process and judges it by its exit status and by two files under a
// temporary root: args.log, to which the child adds a line per start, and sim/launcher.log. A test
// writes script before start(), because the child picks its action by counting the lines already
// in args.log. finish() then reaps the launcher within a time limit, so a launcher that hangs
// fails the test instead of blocking the run.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < text.size()) {
        const std::size_t e = text.find('\n', p);
        out.push_back(text.substr(p, e - p));
        // The last piece has no line feed: substr cuts the oversized length, and without the break
        // e + 1 would wrap to 0 and start over.
        if (e == std::string::npos) {
            break;
        }
        p = e + 1;
    }
    return out;
}

pid_t start(std::vector<std::string> args)
{
    args.insert(args.begin(), LAUNCHER_PATH);
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> c;
        for (std::string& a : args) {
            c.push_back(a.data());
        }
        c.push_back(nullptr);
        execv(c[0], c.data());
        // A failed exec must leave through _exit, or the forked copy would go on running the
        // tests.
        _exit(127);
    }
    return pid;
}

int finish(pid_t pid)
{
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // Death by a signal becomes 128 plus its number, so SIGTERM would give 143.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    // No exit status is negative, so -1 can only mean that about 10 seconds ran out.
    return -1;
}

}  // namespace

TEST(Launcher, RestartsByExitStatusWithTheAttempt)
{
    tavro_test::TempRoot root;
    // The attempt counts 1, 2, 3 through two failures and the crash; statuses 0 and 2 both take it
    // back to 0.
    root.writeFile("script", "exit 1\nexit 1\ncrash\nexit 0\nexit 2\nexit 1\nexit 0\n");
    const pid_t pid = start({"--restart-delay", "10", "--max-starts", "7", "--", CHILD_PATH, "--root", root.path()});
    ASSERT_EQ(finish(pid), 0);
    const std::string r = " --root " + root.path();
    EXPECT_EQ(lines(root.readFile("args.log")),
              (std::vector<std::string>{"sim-os 0" + r, "sim-os 1" + r, "sim-os 2" + r, "sim-os 3" + r,
                                        "sim-os 0" + r, "sim-os 0" + r, "sim-os 1" + r}));
    const std::string log = root.readFile("sim/launcher.log");
    for (const char* text : {"start " CHILD_PATH " sim-os 0 --root", "exit status 1 -> attempt 1",
                             "crashed (signal 11) -> attempt 3", "exit status 0 -> restart",
                             "exit status 2 -> software update"}) {
        EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
    }
}

TEST(Launcher, OsVersionAndNoAttempt)
{
    tavro_test::TempRoot root;
    root.writeFile("script", "exit 1\nexit 0\n");
    const pid_t pid = start({"--os", "6.1.0-sim", "--no-attempt", "--restart-delay", "0", "--max-starts", "2", "--",
                             CHILD_PATH, "--root", root.path()});
    ASSERT_EQ(finish(pid), 0);
    EXPECT_EQ(lines(root.readFile("args.log")),
              (std::vector<std::string>{"6.1.0-sim --root " + root.path(), "6.1.0-sim --root " + root.path()}));
}

TEST(Launcher, SigtermEndsChildAndLauncher)
{
    tavro_test::TempRoot root;
    root.writeFile("script", "sleep\n");
    const pid_t pid = start({"--", CHILD_PATH, "--root", root.path()});
    // The child logs its arguments before it sleeps, so args.log proves that it is running when
    // the signal is sent.
    for (int i = 0; i < 500 && !root.exists("args.log"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(root.exists("args.log"));
    kill(pid, SIGTERM);
    EXPECT_EQ(finish(pid), 0);
    EXPECT_NE(root.readFile("sim/launcher.log").find("stopping on signal 15"), std::string::npos);
    EXPECT_EQ(lines(root.readFile("args.log")).size(), 1u);
}

TEST(Launcher, AProgramThatCannotStartEndsTheLauncher)
{
    tavro_test::TempRoot root;
    const pid_t pid = start({"--", root.file("missing"), "--root", root.path()});
    EXPECT_EQ(finish(pid), 1);
    EXPECT_NE(root.readFile("sim/launcher.log").find("cannot start"), std::string::npos);
}
