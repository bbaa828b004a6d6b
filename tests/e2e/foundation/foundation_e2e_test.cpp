// Starts touchui with a fresh data root under its own Xvfb, looks at the
// window through a screenshot and checks the start-up lines on standard
// output and in the first log file.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/temp_root.h"

namespace {

using Clock = std::chrono::steady_clock;

// Starts a program; its standard output goes to outPath (or /dev/null).
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& outPath,
            int keepFd = -1) {
    // The parent returns here with the child's pid, or -1 when fork failed. Everything below runs
    // in the child, which ends in execvp or _exit and so never falls back into the test code.
    pid_t pid = fork();
    if (pid != 0) return pid;
    // putenv keeps the pointer it is given, so the strings must stay alive until execvp; they do,
    // as env belongs to the caller's frame that the child copied.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    int out = open(outPath.empty() ? "/dev/null" : outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) dup2(out, 1);
    int err = open("/dev/null", O_WRONLY);
    // Standard error is silenced just when no outPath is given. With a path, the child's error
    // text still reaches the test's own standard error.
    if (err >= 0 && outPath.empty()) dup2(err, 2);
    // Inherited descriptors are closed, except keepFd: Xvfb needs that one open after execvp to
    // report its display number.
    for (int fd = 3; fd < 256; fd++) {
        if (fd != keepFd) close(fd);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached when execvp failed. _exit skips the exit handlers and buffered output copied from
    // the test process; 127 is the shell's status for a command not found.
    _exit(127);
}

// Runs a program to its end and returns its standard output.
std::string capture(const std::vector<std::string>& args, const std::vector<std::string>& env, int* status) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        dup2(fds[1], 1);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        for (int fd = 3; fd < 256; fd++) close(fd);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The read loop ends when the last writer closes the pipe, so the parent has to give up its
    // own write end first.
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    // This is the raw wait status; callers take it apart with WIFEXITED and WEXITSTATUS.
    if (status != nullptr) *status = st;
    return out;
}

// A width of 0 stands for "no window yet", which is what findWindow and the test check.
struct Geometry {
    int x = -1, y = -1, width = 0, height = 0;
};

// Reads one number from KEY=value lines. In "X=100\nY=88\nWIDTH=600", the key "WIDTH" gives 600,
// as atoi stops at the first non-digit. A missing key gives -1.
int shellValue(const std::string& text, const std::string& key) {
    size_t p = text.find(key + "=");
    return p == std::string::npos ? -1 : std::atoi(text.c_str() + p + key.size() + 1);
}

// Gives each test its own data root and X server. touchui is started by the test itself, which
// stores the pid so that TearDown can end a process left over from a failed assertion.
class Foundation : public testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "800x1200x24", "-noreset", "-nolisten",
                      "tcp", "-wr"},
                     {}, "", fds[1]);
        // With the parent's copy closed, an Xvfb that dies early shows up as end of file in the
        // loop below instead of a full wait.
        close(fds[1]);
        // Xvfb picks a free display and writes its number and a newline. It is read byte by byte
        // with up to 10 s for each; a timeout or end of file before the first digit leaves number
        // empty.
        struct pollfd p = {fds[0], POLLIN, 0};
        std::string number;
        char c;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display = "DISPLAY=:" + number;
    }
    void TearDown() override {
        // touchui goes first, while its display still exists. The tests set touchui back to -1
        // once they have waited for it, so a pid already reaped is not signalled here.
        if (touchui > 0) {
            kill(touchui, SIGKILL);
            waitpid(touchui, nullptr, 0);
        }
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
    }
    std::vector<std::string> env() { return {display, "NO_AT_BRIDGE=1", "GDK_BACKEND=x11"}; }

    bool findWindow(Geometry* g) {
        std::string id = capture({"xdotool", "search", "--name", "^TAVRO$"}, env(), nullptr);
        if (id.empty()) return false;
        // The search prints one id per line; the first one is used.
        id = id.substr(0, id.find('\n'));
        std::string shell = capture({"xdotool", "getwindowgeometry", "--shell", id}, env(), nullptr);
        g->x = shellValue(shell, "X");
        g->y = shellValue(shell, "Y");
        g->width = shellValue(shell, "WIDTH");
        g->height = shellValue(shell, "HEIGHT");
        return g->width > 0;
    }

    // Screenshot of the whole screen as 8-bit RGB.
    std::string screenshot() {
        // Two steps: import writes a PNG into the data root, then convert sends it to standard
        // output as bare bytes, three per pixel and without a header.
        std::string png = root.file("shot.png");
        capture({"import", "-window", "root", png}, env(), nullptr);
        return capture({"convert", png, "-depth", "8", "rgb:-"}, env(), nullptr);
    }

    tavro_test::TempRoot root;
    pid_t xvfb = -1;
    pid_t touchui = -1;
    std::string display;
};

// The window shows the black frame (the first screen's few text pixels aside).
bool blackInside(const std::string& rgb, const Geometry& g) {
    // A full picture has 800 * 1200 * 3 = 2880000 bytes. A failed screenshot is rejected here,
    // before its bytes are indexed, and counts as not black.
    if (rgb.size() != 800u * 1200u * 3u) return false;
    long other = 0;
    for (int y = g.y; y < g.y + g.height; y++) {
        for (int x = g.x; x < g.x + g.width; x++) {
            // Rows are 800 pixels wide: the window corner at x 100, y 88 starts at byte (88 * 800
            // + 100) * 3 = 211500.
            size_t i = (static_cast<size_t>(y) * 800 + static_cast<size_t>(x)) * 3;
            other += rgb[i] != 0 || rgb[i + 1] != 0 || rgb[i + 2] != 0;
        }
    }
    // Up to 2 % of the pixels may differ from pure black: for 600 x 1024 = 614400 pixels that is
    // 12288.
    return other * 100 <= static_cast<long>(g.width) * g.height * 2;
}

}  // namespace

TEST_F(Foundation, BlackWindowAndStartUpLog) {
    const std::string stdoutPath = root.path() + "/stdout.txt";
    touchui = spawn({tavro_test::buildDir() + "/source/touchui", "e2e-os", "2", "--root", root.path()}, env(),
                    stdoutPath);

    Geometry g;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!findWindow(&g) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_GT(g.width, 0) << "no window titled TAVRO";
    EXPECT_EQ(g.width, 600);
    EXPECT_EQ(g.height, 1024);
    // (800 - 600) / 2 = 100 across and (1200 - 1024) / 2 = 88 down.
    EXPECT_EQ(g.x, 100);  // centred
    EXPECT_EQ(g.y, 88);

    // The first frames follow the mapping; the screen around stays white.
    std::string rgb;
    deadline = Clock::now() + std::chrono::seconds(5);
    do {
        rgb = screenshot();
    } while (!blackInside(rgb, g) && Clock::now() < deadline);
    EXPECT_TRUE(blackInside(rgb, g)) << "window is not black";
    ASSERT_EQ(rgb.size(), 800u * 1200u * 3u);
    // The top left pixel lies outside the window and shows the root window, which the -wr option
    // of Xvfb makes white.
    EXPECT_EQ(static_cast<unsigned char>(rgb[0]), 255u);

    // Ending it by a signal writes what is waiting in RAM to the log file.
    kill(touchui, SIGTERM);
    int status = 0;
    waitpid(touchui, &status, 0);
    touchui = -1;
    // The process must die of SIGTERM itself; a normal exit after catching the signal would not
    // pass.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);

    std::string out = root.readFile("stdout.txt");
    // The count includes the program name: touchui, e2e-os, 2, --root and the path. This line ends
    // in \r\n, the System lines below in \n\r, and the search is exact about both.
    EXPECT_NE(out.find("Received 5 arguments\r\n"), std::string::npos);
    EXPECT_NE(out.find("System: Initialisation done\n\r"), std::string::npos);
    EXPECT_NE(out.find("System: Power on reset\n\r"), std::string::npos);

    std::string log = root.readFile("home/tavro/QMT/data/qmtlog0.log");
    EXPECT_EQ(log.rfind("000000000.0,System,QM touch v2.6.2.2412\n", 0), 0u) << log;
    // The fragments start at the comma because the time stamp before it varies.
    for (const char* line : {",System,rotating to ", ",System,Initialisation done\n", ",System,CLOCKS_PER_SEC = 1000000\n",
                             ",System,Power on reset\n", ",System,Reset by software\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(log.find("Reset by WDT"), std::string::npos);
}

// The flash image is created on the first start; a settings file put into it
// with the host tool is read back on the next start.
TEST_F(Foundation, FlashImageIsCreatedAndItsFilesReadOnTheNextStart) {
    const std::string touchuiPath = tavro_test::buildDir() + "/source/touchui";
    // One complete run of touchui. It returns the output even when needle did not appear in 10 s,
    // so the checks that follow fail with the text at hand.
    auto runUntilLogged = [&](const std::string& out, const std::string& needle) {
        touchui = spawn({touchuiPath, "e2e-os", "1", "--root", root.path()}, env(), root.file(out));
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (root.readFile(out).find(needle) == std::string::npos && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(touchui, SIGTERM);
        // Waiting for the end means the output is complete when read again, and the image is no
        // longer in use when the romfs tool changes it.
        waitpid(touchui, nullptr, 0);
        touchui = -1;
        return root.readFile(out);
    };

    std::string first = runUntilLogged("first.txt", "Initialisation done");
    EXPECT_NE(first.find("Created a new ROM image"), std::string::npos) << first;
    EXPECT_NE(first.find("Known files: 0"), std::string::npos) << first;
    const std::string image = root.file("home/tavro/QMT/data/QMT.rom");
    struct stat st {};
    ASSERT_EQ(stat(image.c_str(), &st), 0);
    // 32 * 1024 * 1024 bytes.
    EXPECT_EQ(st.st_size, 33554432);

    // The length must be given, since the text holds zero bytes: five letters, a 0, the type bits
    // 0x1F and the closing 0 make 8. The second start has to report the same 0x1F.
    root.writeFile("settings.bin", std::string("RomFS\0\x1f\0", 8));
    int status = 0;
    capture({tavro_test::buildDir() + "/tools/romfs", "put", image, "diagLogSettings", root.file("settings.bin"), "0"},
            env(), &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::string second = runUntilLogged("second.txt", "Initialisation done");
    EXPECT_EQ(second.find("Created a new ROM image"), std::string::npos);
    EXPECT_NE(second.find("Known files: 1"), std::string::npos) << second;
    EXPECT_NE(second.find("reading diagLogSettings:"), std::string::npos) << second;
    EXPECT_NE(second.find("- RomFS: 0x1F"), std::string::npos) << second;
}
