// copro-runner over real pseudo-terminals, in real time.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_root.h"

// Starts copro-runner as a child process for each test and talks to it through the
// pseudo-terminals it links in a temporary directory. SetUp holds the test back until the links
// appear; the tests then write raw request bytes and poll for the answer. TearDown ends the child
// with SIGTERM and expects a normal exit with status 0. The environment declared here is handed on
// to the child.
extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string runner = tavro_test::buildDir() + "/sim/runner/copro-runner";
        registerPath = root.file("ttyRPMSG0");
        messagePath = root.file("ttyRPMSG1");
        uartPath = root.file("uart.log");
        std::vector<std::string> args = {runner, "--register", registerPath, "--message", messagePath,
                                         "--uart", uartPath, "--echo"};
        // These pointers refer into the strings of args, so args must stay unchanged until the
        // spawn has returned.
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid, runner.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        // Waits at most 200 x 10 ms = 2 s for both links.
        for (int i = 0; i < 200 && !(root.exists("ttyRPMSG0") && root.exists("ttyRPMSG1")); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(root.exists("ttyRPMSG1"));
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp. With pid still -1, kill would signal every
        // process this user may signal.
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            struct stat st;
            // lstat looks at the link itself; stat would also fail on a link left behind with its
            // terminal gone.
            EXPECT_NE(lstat(registerPath.c_str(), &st), 0);  // links removed
        }
    }

    static int openRaw(const std::string& path) {
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return fd;
    }
    // Reads one answer of `expected` bytes within `timeoutMs`.
    static Bytes readAnswer(int fd, size_t expected, int timeoutMs) {
        Bytes got;
        // Only an empty read sleeps, so the time-out is approximate. One read can take up to 64
        // bytes, so the result may be longer than expected, or shorter once time runs out.
        for (int waited = 0; waited < timeoutMs && got.size() < expected; waited += 2) {
            uint8_t buffer[64];
            const ssize_t n = read(fd, buffer, sizeof(buffer));
            if (n > 0) {
                got.insert(got.end(), buffer, buffer + n);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        return got;
    }

    tavro_test::TempRoot root;
    std::string registerPath, messagePath, uartPath;
    pid_t pid = -1;
};

TEST_F(Runner, AnswersTheVersionReadOnItsPseudoTerminal) {
    const int fd = openRaw(registerPath);
    ASSERT_GE(fd, 0);
    const uint8_t request[3] = {0x00, 0x30, 0xFF};
    ASSERT_EQ(write(fd, request, 3), 3);
    EXPECT_EQ(readAnswer(fd, 4, 2000), (Bytes{'v', '1', '.', '0'}));
    close(fd);
    // Closing and opening again works: the runner keeps the slave open.
    const int again = openRaw(registerPath);
    ASSERT_GE(again, 0);
    ASSERT_EQ(write(again, request, 3), 3);
    EXPECT_EQ(readAnswer(again, 4, 2000), (Bytes{'v', '1', '.', '0'}));
    close(again);
}

TEST_F(Runner, RelaysMessagesOnceTheControllerAnswered) {
    const int fd = openRaw(messagePath);
    ASSERT_GE(fd, 0);
    // The boot-alive handshake takes about 3 s.
    Bytes reply;
    for (int attempt = 0; attempt < 60 && reply.size() < 2; ++attempt) {
        const uint8_t message[2] = {21, 4};
        ASSERT_EQ(write(fd, message, 2), 2);
        Bytes acknowledge = readAnswer(fd, 1, 500);
        ASSERT_FALSE(acknowledge.empty());
        if (acknowledge[0] == 1) {
            // The terminal is a byte stream without message boundaries: acknowledgement and reply
            // may arrive in one read, and then the reply is what follows the first byte.
            reply = acknowledge.size() > 1 ? Bytes(acknowledge.begin() + 1, acknowledge.end()) : readAnswer(fd, 3, 1000);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(reply, (Bytes{2, 21, 4}));
    close(fd);
}

}  // namespace
