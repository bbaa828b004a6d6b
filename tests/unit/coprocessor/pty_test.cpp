// The tty implementation over this test's own pseudo-terminal pairs: the
// peer answers with bytes that a cooked tty would swallow or translate.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bsp/sysTick.h"
#include "src/coprocessor.h"
#include "src/paths.h"
#include "support/temp_root.h"

namespace {

using namespace std::chrono_literals;

// A cooked tty would take 0x03 as an interrupt, turn 0x0D into 0x0A on input and swallow 0x11 and
// 0x13 as flow control, so input processing left on changes or loses bytes.
const uint8_t NASTY[5] = {0x03, 0x0A, 0x0D, 0x11, 0x13};

std::vector<uint8_t> received;

// The peer sends 05 and then NASTY; the test expects just the five bytes in received, so the
// leading count must not be passed on to this callback.
void onReply(const uint8_t* bytes, uint16_t length) {
    if (bytes != nullptr) received.assign(bytes, bytes + length);
}
void onTimeout() {}

// The module reaches the slave ends through links under a temporary root, while the peer thread
// answers on the masters and the ticker thread advances msTicker. SetUp has to finish before a
// test calls coprocessor_init.
class Pty : public ::testing::Test {
protected:
    void SetUp() override {
        root.makeDirs("dev");
        paths_setRoot(root.path().c_str());
        for (int c = 0; c < 2; c++) {
            char name[128];
            ASSERT_EQ(openpty(&master[c], &slave[c], name, nullptr, nullptr), 0);
            // The peer end stays as the pty comes: cooked. Only the module's
            // raw mode can make the bytes pass.
            ASSERT_EQ(symlink(name, paths_get(c == 0 ? PATH_TTY_RPMSG0 : PATH_TTY_RPMSG1)), 0);
        }
        peer = std::thread([this] { serve(); });
        ticker = std::thread([this] {
            while (!stop) {
                msTicker.fetch_add(1);
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    void TearDown() override {
        // Both threads end before the descriptors are closed, so serve doesn't poll a closed one.
        // The joinable checks cover a SetUp that failed before the threads started and a test that
        // joined peer itself.
        stop = true;
        if (peer.joinable()) peer.join();
        if (ticker.joinable()) ticker.join();
        coprocessor_setIo(nullptr);
        for (int c = 0; c < 2; c++) {
            if (master[c] >= 0) close(master[c]);
            if (slave[c] >= 0) close(slave[c]);
        }
    }
    // A minimal coprocessor: register reads answer 0x130A0D03 (bytes 03 0D 0A
    // 13), writes 1; messages are acknowledged and answered with the bytes
    // of NASTY.
    void serve() {
        while (!stop) {
            struct pollfd p[2] = {{master[0], POLLIN, 0}, {master[1], POLLIN, 0}};
            if (poll(p, 2, 10) <= 0) continue;
            uint8_t b[600];
            if (p[0].revents & POLLIN) {
                ssize_t n = read(master[0], b, sizeof b);
                requests.emplace_back(b, b + (n > 0 ? n : 0));
                // Requests are told apart by the length of one read: 3 bytes are 0 and an address,
                // 7 bytes are 1, an address and a 32-bit value. Others get no answer.
                if (n == 3 && b[0] == 0) {
                    const uint8_t answer[4] = {0x03, 0x0D, 0x0A, 0x13};
                    EXPECT_EQ(write(master[0], answer, 4), 4);
                } else if (n == 7 && b[0] == 1) {
                    const uint8_t one = 1;
                    EXPECT_EQ(write(master[0], &one, 1), 1);
                }
            }
            if (p[1].revents & POLLIN) {
                ssize_t n = read(master[1], b, sizeof b);
                messages.emplace_back(b, b + (n > 0 ? n : 0));
                const uint8_t one = 1;
                EXPECT_EQ(write(master[1], &one, 1), 1);
                // The pause separates the acknowledgement from the reply; without it both could be
                // read as one run of seven bytes.
                std::this_thread::sleep_for(5ms);
                uint8_t reply[6] = {5};
                std::copy(NASTY, NASTY + 5, reply + 1);
                EXPECT_EQ(write(master[1], reply, sizeof reply), 6);
            }
        }
    }
    tavro_test::TempRoot root;
    int master[2] = {-1, -1};
    int slave[2] = {-1, -1};
    std::atomic<bool> stop{false};
    std::thread peer;
    std::thread ticker;
    std::vector<std::vector<uint8_t>> requests;
    std::vector<std::vector<uint8_t>> messages;
};

TEST_F(Pty, RawBytesPassBothWays) {
    coprocessor_init();
    ASSERT_TRUE(coprocessor_isOpen());
    EXPECT_EQ(coprocessor_read0(0x1103), 0x130A0D03u);
    EXPECT_TRUE(coprocessor_write0(0x0A03, 0x1311030D));
    coprocessor_setCallback1(onReply, onTimeout);
    ASSERT_TRUE(coprocessor_send1(NASTY, sizeof NASTY));
    auto end = std::chrono::steady_clock::now() + 2s;
    while (coprocessor_receive1() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(received, std::vector<uint8_t>(NASTY, NASTY + 5));
    // requests and messages have no lock, so the peer thread must be joined before they are read.
    stop = true;
    peer.join();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], (std::vector<uint8_t>{0, 0x03, 0x11}));
    // Low bytes go first: address 0x0A03 travels as 03 0A and value 0x1311030D as 0D 03 11 13.
    EXPECT_EQ(requests[1], (std::vector<uint8_t>{1, 0x03, 0x0A, 0x0D, 0x03, 0x11, 0x13}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::vector<uint8_t>(NASTY, NASTY + 5));
}

TEST_F(Pty, ChannelsAreRawAndNotControllingTerminals) {
    coprocessor_init();
    ASSERT_TRUE(coprocessor_isOpen());
    for (int c = 0; c < 2; c++) {
        struct termios t;
        // Terminal settings belong to the device, not to a descriptor, so the test's own slave
        // descriptor shows what the module set.
        ASSERT_EQ(tcgetattr(slave[c], &t), 0);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 0);
    }
    // Opened by a session leader without a terminal, a channel must not
    // become its controlling terminal.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child now leads a session without a controlling terminal, so /dev/tty can be opened
        // below only if opening a channel has given it one.
        setsid();
        coprocessor_setIo(nullptr);
        coprocessor_init();
        int tty = ::open("/dev/tty", O_RDWR);
        // _exit keeps the child from going on in the test framework and running the fixture's
        // cleanup, which belongs to the parent.
        _exit(coprocessor_isOpen() && tty < 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
