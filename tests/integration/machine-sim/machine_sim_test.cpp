// machine-sim on a fresh data root, talked to like the board's Linux side
// would: raw bytes on DIR/dev/ttyRPMSG0 and ttyRPMSG1, text lines on the
// control socket.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_root.h"

// Starts machine-sim as a child process on a temporary root and speaks its byte protocols
// directly. One Device carries register requests and their answers, the other carries messages,
// their acknowledgements and length-prefixed replies, and each control command uses its own socket
// connection. Answers on the devices carry no tag, so each one must be taken before the next
// request or the stream falls out of step. The tests also check what the process leaves under the
// root, such as its logs, the EEPROM file and the device links.
extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// lstat looks at the link itself, so a link with a dead target still counts as present. The checks
// after quit therefore prove that the links were removed, not just that their terminals closed.
bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

int64_t nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened to 64 bits before the multiplication. 2 s and 500000000 ns give 2500. The monotonic
    // clock keeps the deadlines right when the wall clock is set.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The fields go out as text after the binary code: bytes(200, "0") is {200, 48}.
Bytes bytes(uint8_t code, const std::string& fields)
{
    Bytes b;
    b.push_back(code);
    for (char c : fields) {
        b.push_back(static_cast<uint8_t>(c));
    }
    return b;
}

// A byte stream on one device: what came and was not yet taken.
class Device {
public:
    ~Device()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    bool open(const std::string& path)
    {
        // openDevices runs again after a core reset, so the old descriptor is closed and unread
        // bytes are dropped; otherwise they would be taken as answers from the new channel.
        if (fd_ >= 0) {
            close(fd_);
        }
        buffer_.clear();
        // O_NONBLOCK keeps a read from hanging past the deadline in take, and O_NOCTTY keeps the
        // device from becoming the controlling terminal of the test.
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) {
            return false;
        }
        termios t;
        // Without raw mode the terminal layer could echo bytes, translate line ends, act on
        // control characters or hold input back until a line is complete.
        if (tcgetattr(fd_, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(fd_, TCSANOW, &t);
        }
        return true;
    }
    // A short write fails the test, since half a request would leave the other side waiting for
    // the rest.
    void send(const Bytes& b) { ASSERT_EQ(write(fd_, b.data(), b.size()), static_cast<ssize_t>(b.size())); }
    // Exactly n bytes within the time, or what came.
    Bytes take(size_t n, int timeoutMs)
    {
        const int64_t end = nowMs() + timeoutMs;
        // The 5 ms poll lets the loop check its deadline often. One read may bring more than n
        // bytes, and the surplus stays in buffer_: if an acknowledgement and its reply arrive
        // together as 1 2 19 '5', take(1) gives {1} and the next call continues with 2.
        while (buffer_.size() < n && nowMs() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 5) > 0) {
                uint8_t chunk[512];
                const ssize_t got = read(fd_, chunk, sizeof chunk);
                if (got > 0) {
                    buffer_.insert(buffer_.end(), chunk, chunk + got);
                }
            }
        }
        const size_t count = buffer_.size() < n ? buffer_.size() : n;
        Bytes out(buffer_.begin(), buffer_.begin() + static_cast<long>(count));
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(count));
        return out;
    }
    // One controller reply: the length byte and that many bytes.
    Bytes reply(int timeoutMs = 3000)
    {
        // The result keeps the length byte, as in {2, 19, '5'}. A length of 0 gives {0}, while
        // silence gives an empty vector, so the two can be told apart.
        Bytes length = take(1, timeoutMs);
        if (length.empty()) {
            return {};
        }
        Bytes rest = take(length[0], 500);
        length.insert(length.end(), rest.begin(), rest.end());
        return length;
    }

private:
    int fd_ = -1;
    Bytes buffer_;
};

class MachineSim : public ::testing::Test {
protected:
    void TearDown() override
    {
        // waitExit sets pid_ to -1 once it has reaped the child, so only a process still running
        // is killed here. SIGKILL cannot be caught, so the wait ends.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void start(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {MACHINE_SIM_PATH, "--root", root.path(), "--boot-delay", "1000"};
        // All arguments must be in place before argv takes pointers to them, because inserting may
        // move the strings.
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        openDevices();
    }

    // The devices appear once copro-run has created its virtual UARTs.
    void openDevices()
    {
        const int64_t end = nowMs() + 5000;
        while (!(exists(dev(0)) && exists(dev(1))) && nowMs() < end) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(exists(dev(0)) && exists(dev(1))) << root.readFile("sim/copro-uart.log");
        ASSERT_TRUE(reg.open(dev(0)));
        ASSERT_TRUE(msg.open(dev(1)));
    }

    std::string dev(int i) const { return root.file("dev/ttyRPMSG" + std::to_string(i)); }

    // One control command, its answer line.
    std::string control(const std::string& line)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = root.file("sim/control.sock");
        // The address was zeroed and one byte is left out of the copy, so the path always ends in
        // a null byte.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // Before the socket is listening this text is returned instead of failing the test, so
        // loops that poll a command simply try again.
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return "(no connection)";
        }
        const std::string out = line + "\n";
        EXPECT_EQ(write(fd, out.data(), out.size()), static_cast<ssize_t>(out.size()));
        std::string answer;
        const int64_t end = nowMs() + 2000;
        while (answer.find('\n') == std::string::npos && nowMs() < end) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                char chunk[4096];
                const ssize_t got = read(fd, chunk, sizeof chunk);
                // 0 means that the other side closed the connection; whatever came until then is
                // returned.
                if (got <= 0) {
                    break;
                }
                answer.append(chunk, static_cast<size_t>(got));
            }
        }
        close(fd);
        // Without a newline find gives npos, and substr then returns the whole text.
        return answer.substr(0, answer.find('\n'));
    }

    void writeRegister(uint16_t address, uint32_t value)
    {
        // Seven bytes: the code 1, the address and the value, both low byte first. Writing 123456
        // (0x0001E240) to address 7 sends 01 07 00 40 E2 01 00.
        reg.send({0x01, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(value),
                  static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                  static_cast<uint8_t>(value >> 24)});
        EXPECT_EQ(reg.take(1, 1000), Bytes{1}) << "write of " << address;
    }

    // Polls a control command until it answers `expected`.
    bool waitFor(const std::string& command, const std::string& expected, int timeoutMs)
    {
        const int64_t end = nowMs() + timeoutMs;
        // The command is asked before the clock is checked, so it runs at least once whatever the
        // time-out.
        while (control(command) != expected) {
            if (nowMs() >= end) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    uint32_t readRegister(uint16_t address)
    {
        reg.send({0x00, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)});
        const Bytes b = reg.take(4, 1000);
        EXPECT_EQ(b.size(), 4u);
        // A short answer has already failed the check above; the 0 only avoids reading past the
        // end of b.
        return b.size() != 4 ? 0 : static_cast<uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24));
    }

    // Sends a message; true when acknowledged 1.
    bool sendMessage(const Bytes& m)
    {
        msg.send(m);
        // Only the acknowledgement is taken here. The reply to an accepted message stays on the
        // channel, and the caller must fetch it with msg.reply().
        const Bytes ack = msg.take(1, 1000);
        EXPECT_EQ(ack.size(), 1u);
        return ack == Bytes{1};
    }

    int waitExit(int timeoutMs)
    {
        const int64_t end = nowMs() + timeoutMs;
        int status = 0;
        while (nowMs() < end) {
            // WNOHANG keeps the deadline in force. A normal exit gives its code and a signal gives
            // 128 plus its number, so SIGTERM (15) would show as 143. On a time-out pid_ is kept,
            // and TearDown kills the process.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    tavro_test::TempRoot root;
    pid_t pid_ = -1;
    Device reg;
    Device msg;
};

TEST_F(MachineSim, TalksLikeTheBoardOverItsDevices)
{
    start();
    const std::string uart = root.readFile("sim/copro-uart.log");
    EXPECT_NE(uart.find("OpenAmp: Virtual UART0 OpenAMP-rpmsg channel creation\n\r"), std::string::npos) << uart;
    // The boot firmware is optional in the build, so its log line is expected only when its
    // library exists.
    if (exists(tavro_test::buildDir() + "/firmware/copro-start-sim.so")) {
        EXPECT_NE(uart.find("Engineering boot mode"), std::string::npos) << "the boot firmware ran first";
    }

    // The register packs four characters with the first in the lowest byte: "v1.0" reads as
    // 0x302E3176.
    EXPECT_EQ(readRegister(0xFF30), static_cast<uint32_t>('v' | ('1' << 8) | ('.' << 16) | ('0' << 24)));

    // Refused until the coprocessor has seen the controller alive (~3 s).
    bool taken = false;
    const int64_t end = nowMs() + 6000;
    // A refused attempt brings just its acknowledgement, so after the loop there is one reply to
    // read, that of the accepted message.
    while (!(taken = sendMessage({19})) && nowMs() < end) {
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(taken);
    EXPECT_EQ(msg.reply(), (Bytes{2, 19, '5'}));

    // Start the application; touchui asks again after 2 s.
    ASSERT_TRUE(sendMessage(bytes(200, "0")));
    // 8 is the code byte plus the seven characters of "1;7.2.1".
    Bytes started{8};
    for (uint8_t b : bytes(200, "1;7.2.1")) {
        started.push_back(b);
    }
    EXPECT_EQ(msg.reply(), started);
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(sendMessage({19}));
    // The application answers 19 with the single byte 1, where the bootloader sent 19 and '5'.
    EXPECT_EQ(msg.reply(), (Bytes{1, 1}));

    // Four lost answers: the coprocessor gives up with the single 0 byte.
    EXPECT_EQ(control("drop 4"), "ok drop x4");
    ASSERT_TRUE(sendMessage({19}));
    // A zero length with nothing after it. Plain silence would give an empty vector and fail this
    // check.
    EXPECT_EQ(msg.reply(), Bytes{0});

    const std::string status = control("status");
    EXPECT_EQ(status.rfind("ok ", 0), 0u) << status;
    // The spaces around the items rule out partial matches, such as last=190 for last=19. The
    // three accepted 19 messages and the coprocessor's own alive request make 19:4. The four
    // dropped answers belong to one message and its three repeats, which show as cached=3 and not
    // in counts.
    for (const char* item : {" state=application ", " last=19 ", "counts=19:4,200:1 ", " cached=3 ", " firmware=copro-run ",
                             " ttys=1 "}) {
        EXPECT_NE(status.find(item), std::string::npos) << item << " in " << status;
    }

    const std::string trace = root.readFile("sim/trace.log");
    for (const char* item : {" 19\n", " ans seq=", " 19 \"5\"\n", " 200 \"0\"\n", " 200 \"1;7.2.1\"\n",
                             "note application started", " 19 cached\n"}) {
        EXPECT_NE(trace.find(item), std::string::npos) << item << " in\n" << trace;
    }

    EXPECT_EQ(control("quit"), "ok quit");
    // The exit has to come first, since the links and the socket are removed while the process
    // shuts down.
    EXPECT_EQ(waitExit(3000), 0);
    EXPECT_FALSE(exists(dev(0)));
    EXPECT_FALSE(exists(dev(1)));
    EXPECT_FALSE(exists(root.file("sim/control.sock")));
    EXPECT_EQ(root.readFile("sim/eeprom.bin"), std::string(8192, '\xff')) << "created erased, nothing written";
}

uint32_t wordAt(const std::string& bytes, size_t at)
{
    // Returns 0 for a file that is too short, so the comparison fails without reading past the
    // end.
    if (bytes.size() < at + 4) {
        return 0;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    // The top byte is widened to unsigned before the shift: 0x95 in 0x953EB172 would not fit a
    // signed int after moving up 24 bits.
    return static_cast<uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16)) | (static_cast<uint32_t>(b[3]) << 24);
}

TEST_F(MachineSim, TheEepromFileKeepsAValueAcrossACoreResetAndARestart)
{
    start();
    // NV value 7 and the counters' magic word, stored by a forced update cycle.
    writeRegister(7, 123456);
    writeRegister(0xFF81, 21);
    writeRegister(0xFF81, 22);
    // The writes are acknowledged before the cycle has finished, so the file may be read only
    // after nv_valid turns 1.
    ASSERT_TRUE(waitFor("get nv_valid", "ok 1", 3000)) << control("status");
    const std::string stored = root.readFile("sim/eeprom.bin");
    EXPECT_EQ(stored.size(), 8192u);
    // Each value takes four bytes, so value 7 starts at offset 28.
    EXPECT_EQ(wordAt(stored, 4 * 7), 123456u);
    EXPECT_EQ(wordAt(stored, 8160), 0x953EB172u);

    // A fresh copro-run reads them back from the chip.
    EXPECT_EQ(control("copro-reset"), "ok copro-reset");
    // The reset replaces the terminals, so both devices have to be opened again.
    openDevices();
    EXPECT_EQ(readRegister(7), 123456u);
    EXPECT_EQ(readRegister(0xFF81), 1u) << "counters available";

    // So does the next machine-sim.
    EXPECT_EQ(control("quit"), "ok quit");
    ASSERT_EQ(waitExit(3000), 0);
    // The root is the same as before, so this process finds the EEPROM file of the first one.
    start();
    EXPECT_EQ(readRegister(7), 123456u);
    EXPECT_EQ(readRegister(8), 0u) << "an erased cell";
    EXPECT_EQ(control("get nv_valid"), "ok 1");
    // Starting and reading must leave the file byte for byte as it was.
    EXPECT_EQ(root.readFile("sim/eeprom.bin"), stored);
}

TEST_F(MachineSim, RunsAScenarioAndStopsCleanlyOnSigterm)
{
    root.writeFile("scenario.txt", "# a failure shortly after the start\n0 mode 4\n0 cups left\n+0.2 failure 69\n");
    start({"--scenario", root.file("scenario.txt")});
    const int64_t end = nowMs() + 3000;
    // The failure is the last scenario step, so once it shows, the mode and cup steps have run and
    // can be checked without waiting.
    while (control("get failure") != "ok 69" && nowMs() < end) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(control("get failure"), "ok 69");
    EXPECT_EQ(control("get mode"), "ok 4");
    EXPECT_EQ(control("get flags"), "ok 0") << "failure and flags are independent";
    EXPECT_EQ(control("get cup_left"), "ok 1");
    EXPECT_EQ(control("cups"), "ok cups jumper=0 left=1 right=0");
    EXPECT_NE(root.readFile("sim/trace.log").find("note scenario: failure 69 -> ok"), std::string::npos);

    kill(pid_, SIGTERM);
    // Exit code 0 shows that the signal was handled; dying from it would give 143.
    EXPECT_EQ(waitExit(3000), 0);
    EXPECT_FALSE(exists(dev(0)));
    EXPECT_FALSE(exists(dev(1)));
    EXPECT_FALSE(exists(root.file("sim/control.sock")));
}

TEST_F(MachineSim, NeverReplacesAFileThatIsNotItsLink)
{
    root.makeDirs("dev");
    // The plain file takes the place of the first device link before the process starts. start()
    // is not used, because openDevices would open this file as if it were the register channel.
    root.writeFile("dev/ttyRPMSG0", "keep me");
    std::vector<std::string> args = {MACHINE_SIM_PATH, "--root", root.path(), "--boot-delay", "300"};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    const int64_t end = nowMs() + 3000;
    // Only the second link can show that the devices are up, since the first path exists from the
    // beginning.
    while (!exists(dev(1)) && nowMs() < end) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(exists(dev(1)));
    EXPECT_EQ(root.readFile("dev/ttyRPMSG0"), "keep me");
    EXPECT_EQ(control("quit"), "ok quit");
    EXPECT_EQ(waitExit(3000), 0);
    // Checked again after quit, because the clean-up at exit removes links and must spare this
    // file too.
    EXPECT_EQ(root.readFile("dev/ttyRPMSG0"), "keep me");
}

}  // namespace
