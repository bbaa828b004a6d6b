// touchui's coprocessor channels over real pseudo-terminals against the
// host-built coprocessor firmware (its runner), on a fresh data root.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bsp/sysTick.h"
#include "src/coprocessor.h"
#include "src/paths.h"
#include "src/sysinfo.h"
#include "support/machine_sim.h"
#include "support/tick_thread.h"
#include "support/temp_root.h"

// Runs touchui's coprocessor calls against a spawned copro-runner process, over the
// pseudo-terminals it creates. Each test calls startRunner, which returns once the channel paths
// exist, and then coprocessor_init, because there is nothing to open earlier. Register calls
// return their result directly, while message replies arrive through onReply during polling and
// collect in a file-wide vector. TearDown ends the child process, so the next test starts with a
// new runner and a new root.
extern char** environ;

namespace {

using namespace std::chrono_literals;

std::string runnerPath() { return tavro_test::buildDir() + "/sim/runner/copro-runner"; }

// stat follows symbolic links, so a link whose target is gone counts as missing.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The real time base: one tick per millisecond, as the timer thread does it.
using sim_test::TickThread;

// none keeps a callback with a null pointer apart from a real reply of length 0; both leave bytes
// empty.
struct Reply {
    bool none;
    std::string bytes;
};
// The callbacks take no context argument, so replies collect in a global, and SetUp must clear it
// or they would carry over into the next test.
std::vector<Reply> replies;

void onReply(const uint8_t* bytes, uint16_t length) {
    replies.push_back({bytes == nullptr, bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : ""});
}
// A timeout is not recorded here; it shows as a missing entry when a test checks replies.size().
void onTimeout() {}

class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp and the test body is not run, but TearDown still is; pid is -1
        // then, so stopRunner does nothing.
        if (!exists(runnerPath())) GTEST_SKIP() << "the coprocessor runner is not built: " << runnerPath();
        root.makeDirs("dev");
        paths_setRoot(root.path().c_str());
        replies.clear();
    }
    void TearDown() override {
        stopRunner();
        coprocessor_setIo(nullptr);
    }
    // Starts the runner and waits until both channels exist.
    void startRunner() {
        std::vector<std::string> args = {runnerPath(), "--register", paths_get(PATH_TTY_RPMSG0), "--message",
                                         paths_get(PATH_TTY_RPMSG1), "--uart", root.file("uart.log"), "--echo"};
        // argv only points into the strings of args, so args must stay unchanged until the spawn.
        // posix_spawn needs the closing null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        // 500 rounds of 10 ms give the runner about 5 s to create both paths.
        for (int i = 0; i < 500 && !(exists(paths_get(PATH_TTY_RPMSG0)) && exists(paths_get(PATH_TTY_RPMSG1))); i++) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(exists(paths_get(PATH_TTY_RPMSG1))) << "the runner made no channels";
    }
    void stopRunner() {
        // kill with pid -1 would signal every process this user may signal, and 0 the whole
        // process group. waitpid blocks until the child is gone, and resetting pid makes the later
        // call from TearDown harmless after a test has stopped the runner itself.
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
    // Polls the message channel until a reply came or the time is up.
    void collect(std::chrono::milliseconds limit) {
        // The channel is polled before the clock is checked, so even a limit of 0 polls once.
        auto end = std::chrono::steady_clock::now() + limit;
        while (coprocessor_receive1() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    }
    std::string captured() {
        // Moves text still held in the stdio buffer into the capture before it is read. Each call
        // needs a CaptureStdout before it.
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        // The search goes on one character after each hit, so overlapping hits count too: "aa" is
        // found twice in "aaa".
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
        return n;
    }
    // Waits until the coprocessor has seen the controller's handshake and
    // returns the event bits collected so far.
    uint32_t waitForHandshake() {
        uint32_t events = 0;
        // Reading the register clears its bits, so they are gathered with |=. After 100 rounds of
        // 100 ms, about 10 s, it returns without the bits and leaves the failure to the caller.
        for (int i = 0; i < 100 && !(events & (COPRO_EVENT_BOOTLOADER_ACTIVE | COPRO_EVENT_APPLICATION_ACTIVE)); i++) {
            events |= coprocessor_read0(COPRO_REG_EVENTS);
            std::this_thread::sleep_for(100ms);
        }
        return events;
    }

    tavro_test::TempRoot root;
    pid_t pid = -1;
    TickThread tick;
};

TEST_F(Runner, RegistersOverRawChannels) {
    startRunner();
    coprocessor_init();
    ASSERT_TRUE(coprocessor_isOpen());
    EXPECT_EQ(coprocessor_read0(0xFF50), 0u);
    EXPECT_TRUE(coprocessor_write0(0xFF50, 1));
    // Address and value made of the bytes a cooked tty would turn into
    // signals, flow control or line ends.
    EXPECT_TRUE(coprocessor_write0(0x0A03, 0x0A13110D));
    // The write to this address was acknowledged, yet it reads back 0: an acknowledgement alone
    // does not prove that a value was stored.
    EXPECT_EQ(coprocessor_read0(0x0A03), 0u);
    EXPECT_STREQ(sys_getCoprocessorVersion(), "v1.0.1.1741");
}

TEST_F(Runner, HandshakeEventIsReadOnce) {
    startRunner();
    coprocessor_init();
    uint32_t events = waitForHandshake();
    EXPECT_NE(events & (COPRO_EVENT_BOOTLOADER_ACTIVE | COPRO_EVENT_APPLICATION_ACTIVE), 0u) << events;
    EXPECT_EQ(coprocessor_read0(COPRO_REG_EVENTS) & (COPRO_EVENT_BOOTLOADER_ACTIVE | COPRO_EVENT_APPLICATION_ACTIVE),
              0u);
}

TEST_F(Runner, InvalidRequestGetsNoAnswerAndTheNextWorks) {
    startRunner();
    coprocessor_init();
    // A read request is the code and a two-byte address, low byte first (0xFF30 here). The two
    // extra bytes make it invalid; 4 is the length of the answer waited for.
    const uint8_t request[5] = {COPRO_REQUEST_READ, 0x30, 0xFF, 0, 0};
    testing::internal::CaptureStdout();
    EXPECT_EQ(coprocessor_receive(COPRO_CHANNEL_REGISTER, request, sizeof request, 4), 0u);
    std::string text = captured();
    EXPECT_EQ(count(text, "Retry"), 1);
    EXPECT_EQ(count(text, "Fail"), 1);
    // A normal read after the failure shows that the channel is still in step.
    EXPECT_NE(coprocessor_read0(COPRO_REG_VERSION_FIRST), 0u);
}

TEST_F(Runner, StoppedCoprocessorReadsZeroWarnsOnceAndRecovers) {
    startRunner();
    coprocessor_init();
    ASSERT_NE(coprocessor_read0(COPRO_REG_VERSION_FIRST), 0u);
    stopRunner();
    testing::internal::CaptureStdout();
    // Four failing reads must print one line: the warning marks the change of state, not each
    // failure.
    for (int i = 0; i < 4; i++) EXPECT_EQ(coprocessor_read0(COPRO_REG_VERSION_FIRST), 0u);
    std::string down = captured();
    EXPECT_EQ(count(down, "Couldn't establish connection with coprocessor"), 1) << down;
    startRunner();
    testing::internal::CaptureStdout();
    // There is no second coprocessor_init, so this read has to reach the new runner by itself.
    EXPECT_NE(coprocessor_read0(COPRO_REG_VERSION_FIRST), 0u);
    std::string up = captured();
    EXPECT_EQ(count(up, "Established connection with coprocessor"), 1) << up;
}

TEST_F(Runner, MessagesBeforeAndAfterTheHandshake) {
    startRunner();
    coprocessor_init();
    coprocessor_setCallback1(onReply, onTimeout);
    const uint8_t message[2] = {'1', '9'};
    // Until the controller has answered the coprocessor's handshake, every
    // message is refused.
    EXPECT_FALSE(coprocessor_send1(message, sizeof message));
    waitForHandshake();
    ASSERT_TRUE(coprocessor_send1(message, sizeof message));
    collect(5000ms);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].none);
    // The runner was started with --echo, so the two text bytes come back unchanged.
    EXPECT_EQ(replies[0].bytes, "19");
}

TEST_F(Runner, NvValues) {
    startRunner();
    coprocessor_init();
    EXPECT_TRUE(coprocessor_write0(5, 42));
    EXPECT_EQ(coprocessor_read0(5), 42u);
    // 2000 lies just past the last NV value; NvFillSequence stores to 1999.
    EXPECT_EQ(coprocessor_read0(2000), 0u);
    // A value made of the bytes a cooked tty would mangle comes back unchanged.
    EXPECT_TRUE(coprocessor_write0(6, 0x0A13110D));
    EXPECT_EQ(coprocessor_read0(6), 0x0A13110Du);
    EXPECT_TRUE(coprocessor_write0(7, 0x03030303));
    EXPECT_EQ(coprocessor_read0(7), 0x03030303u);
}

TEST_F(Runner, NvFillSequence) {
    startRunner();
    coprocessor_init();
    EXPECT_TRUE(coprocessor_write0(COPRO_REG_FILL_START, 1999));
    // Two values from 1999 would run past the end, so the quantity is refused. The start address
    // stays in force, because quantity 1 is then accepted without setting it again.
    EXPECT_FALSE(coprocessor_write0(COPRO_REG_FILL_QUANTITY, 2));
    EXPECT_TRUE(coprocessor_write0(COPRO_REG_FILL_QUANTITY, 1));
    EXPECT_TRUE(coprocessor_write0(COPRO_REG_FILL_VALUE, 7));
    EXPECT_EQ(coprocessor_read0(1999), 7u);
}

}  // namespace
