/*
 * Runs touchui as a child process on a throwaway data root and virtual display, with a simulated
 * machine beside it if asked for, and lets tests press, look and listen. Changes to the flash
 * image come before start(), which then brings up the simulator, the display and touchui in that
 * order and checks the window. A reader thread turns the output of touchui into lines_, guarded by
 * mutex_, and the waiting and searching functions work on that list. Presses go through xdotool,
 * pictures come back as raw RGB in an Image, and simulator commands travel over a Unix socket. The
 * destructor ends the processes and deletes the root unless the test failed or the root is to be
 * kept.
 */
#include "guiHarness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <map>
#include <poll.h>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_root.h"

namespace tavro_e2e {
namespace {

using Clock = std::chrono::steady_clock;

// stat follows symbolic links, so a link whose target is gone counts as missing.
bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Builds an absolute path one part at a time: "/a/b" makes "/a", then "/a/b". Parts that exist
// already just make mkdir fail, which is ignored.
void makeDirs(const std::string& path) {
    std::string p;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        if (part.empty()) continue;
        p += "/" + part;
        ::mkdir(p.c_str(), 0755);
    }
}

// The stream state after the copy is the result. An empty source also gives false, because
// inserting a buffer without any characters sets the fail bit.
bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    out << in.rdbuf();
    return static_cast<bool>(out);
}

// Callback for nftw; a value other than 0, as remove returns on failure, ends the walk.
int removeEntry(const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }

// Starts a program with the given environment changes (NAME=VALUE sets,
// "-NAME" removes); its standard output and error go to outFd (or /dev/null).
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int outFd, int keepFd = -1) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    for (const std::string& e : env) {
        if (!e.empty() && e[0] == '-') {
            ::unsetenv(e.c_str() + 1);
        } else {
            // The split is at the first '=', so a value may contain further ones.
            size_t eq = e.find('=');
            ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
    }
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(outFd >= 0 ? outFd : null, 1);
    ::dup2(outFd >= 0 ? outFd : null, 2);
    // Descriptors 0 to 2 are in place by now. A stray copy of a pipe's write end in a long-running
    // child would keep the reader of that pipe from seeing end of file.
    for (int fd = 3; fd < 1024; fd++) {
        if (fd != keepFd) ::close(fd);
    }
    // Die with the test.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// Runs a program to its end; returns its standard output.
std::string run(const std::vector<std::string>& args, const std::vector<std::string>& env, int* status = nullptr) {
    // spawn points both output streams at the pipe, so the program's error text is part of the
    // result too.
    int fds[2];
    if (::pipe(fds) != 0) return "";
    pid_t pid = spawn(args, env, fds[1]);
    ::close(fds[1]);
    std::string out;
    // The pipe is emptied before waitpid. A child with more output than the pipe holds would
    // otherwise block in its write and never end.
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (status != nullptr) *status = st;
    return out;
}

// TERM, a grace period, then KILL; returns the wait status.
int stopProcess(pid_t pid, int graceMs) {
    // The check matters: kill with 0 or -1 would signal the whole process group or every process
    // it may reach.
    if (pid <= 0) return -1;
    ::kill(pid, SIGTERM);
    int st = 0;
    auto end = Clock::now() + std::chrono::milliseconds(graceMs);
    while (Clock::now() < end) {
        // Polling with WNOHANG returns as soon as the child has ended, so the grace period is an
        // upper limit and not a fixed delay.
        if (::waitpid(pid, &st, WNOHANG) == pid) return st;
        sleepMs(20);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &st, 0);
    return st;
}

// Folds a wait status into one number as the shell does: exit code 3 stays 3, death by SIGTERM
// (15) becomes 143.
int statusOf(int st) {
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
    return -1;
}

}  // namespace

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Works on its own copy of the options. A Machine built from the result does not start in its
// constructor, which leaves time to change the image.
MachineOptions startLater(MachineOptions options) {
    options.startNow = false;
    return options;
}

// ---- Flash image ----

bool installSampleImage(const std::string& root, const MachineOptions& options) {
    // factoryImage wins when duoImage is set as well.
    const std::string image = tavro_test::buildDir() + "/sample/" +
                              (options.factoryImage ? "QMT-factory.rom"
                               : options.duoImage   ? "duo/QMT.rom"
                                                    : "QMT.rom");
    makeDirs(root + "/home/tavro/QMT/data");
    return copyFile(image, root + "/home/tavro/QMT/data/QMT.rom");
}

// Success means a normal exit with status 0; death by a signal counts as failure.
bool romfs(const std::vector<std::string>& args) {
    std::vector<std::string> all = {tavro_test::buildDir() + "/tools/romfs"};
    all.insert(all.end(), args.begin(), args.end());
    int status = 0;
    run(all, {}, &status);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

constexpr const char* LOG_SETTINGS = "diagLogSettings";
constexpr uint8_t LOG_TYPE_NOTICE = 0x02;

// Looks a file up in the image's listing ("romfs ls"): false when the image
// could not be listed; *found and *attributes tell the rest.
bool romListing(const std::string& image, const std::string& name, bool* found, std::string* attributes) {
    int status = 0;
    std::stringstream listing(run({tavro_test::buildDir() + "/tools/romfs", "ls", image}, {}, &status));
    *found = false;
    *attributes = "0";
    std::string line;
    while (std::getline(listing, line)) {
        // A row counts when its first field is the name and its second begins with "0x"; other
        // text in the listing is skipped.
        std::stringstream fields(line);
        std::string file, bits;
        fields >> file >> bits;
        if (file == name && bits.rfind("0x", 0) == 0) {
            *found = true;
            *attributes = bits;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Sample leaves the image as it is, Everything removes the settings file, and the remaining choice
// adds the notice bit to the "Remote" record. True means the image is in the wanted state, even if
// nothing had to change.
bool applyLogSettings(const std::string& image, LogSettings settings) {
    if (settings == LogSettings::Sample) return true;
    bool found = false;
    std::string attributes;
    if (!romListing(image, LOG_SETTINGS, &found, &attributes)) return false;
    // Without settings in the image every module logs everything already.
    if (!found) return true;
    // Removing the file leads to the same state as the case above, an image without settings.
    if (settings == LogSettings::Everything) return romfs({"rm", image, LOG_SETTINGS});
    // The settings pass through a file beside the image (in the same data root).
    const std::string copy = image + ".logSettings";
    bool ok = romfs({"get", image, LOG_SETTINGS, copy});
    if (ok) {
        // Records of a name, its 0 and the type bits; a 0 ends the list.
        std::ifstream in(copy, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        bool changed = false;
        size_t pos = 0;
        // Takes one record per round. For "RomFS", 0, 0x1F the name ends at 5, the type bits are
        // at 6 and the next record starts at 5 + 2 = 7. A record cut off before its type bits ends
        // the walk.
        while (pos < data.size() && data[pos] != 0) {
            const size_t nameEnd = data.find('\0', pos);
            if (nameEnd == std::string::npos || nameEnd + 1 >= data.size()) break;
            if (data.compare(pos, nameEnd - pos, "Remote") == 0) {
                // The other type bits stay as they are: 0x1D becomes 0x1F.
                data[nameEnd + 1] = static_cast<char>(static_cast<uint8_t>(data[nameEnd + 1]) | LOG_TYPE_NOTICE);
                changed = true;
            }
            pos = nameEnd + 2;
        }
        // Without a "Remote" record nothing is written back and the image stays untouched.
        if (changed) {
            std::ofstream out(copy, std::ios::binary | std::ios::trunc);
            out << data;
            // Closing first flushes the data, so a failed write shows in the stream state before
            // the file goes back into the image with its old attributes.
            out.close();
            ok = static_cast<bool>(out) && romfs({"put", image, LOG_SETTINGS, copy, attributes});
        }
    }
    ::remove(copy.c_str());
    return ok;
}

// ---- Image ----

uint32_t Image::pixel(int x, int y) const {
    // Points outside the picture read as black instead of running past the buffer, so an area that
    // reaches over the edge gains black pixels in the counts below.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Three bytes per pixel, row by row: at width 600 the point (10, 2) starts at (2 * 600 + 10) *
    // 3 = 3630. The result is packed as 0xRRGGBB.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return (static_cast<uint32_t>(rgb[i]) << 16) | (static_cast<uint32_t>(rgb[i + 1]) << 8) | rgb[i + 2];
}

// The largest difference of a single channel, not the sum: 0x102030 and 0x122A30 differ by 2 in
// red, 10 in green and 0 in blue, which gives 10.
int Image::distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8) {
        int c = std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF));
        d = std::max(d, c);
    }
    return d;
}

// The tolerance is inclusive; each comparison adds 0 or 1.
int Image::countNear(int x, int y, int w, int h, uint32_t colour, int tolerance) const {
    int n = 0;
    for (int j = y; j < y + h; j++) {
        for (int i = x; i < x + w; i++) n += distance(pixel(i, j), colour) <= tolerance;
    }
    return n;
}

uint32_t Image::dominant(int x, int y, int w, int h) const {
    std::map<uint32_t, int> counts;
    for (int j = y; j < y + h; j++) {
        for (int i = x; i < x + w; i++) counts[pixel(i, j)]++;
    }
    uint32_t best = 0;
    int bestCount = -1;
    for (const auto& [c, n] : counts) {
        // The map runs through the colours in rising order and a later one must have more pixels
        // to win, so a tie goes to the lowest value.
        if (n > bestCount) {
            best = c;
            bestCount = n;
        }
    }
    return best;
}

// The share of pixels that stand out from the area's most frequent colour: if 75 of 100 are near
// it, the result is 0.25. An empty area gives 0, which also avoids dividing by zero.
double Image::notBlank(int x, int y, int w, int h, int tolerance) const {
    if (w <= 0 || h <= 0) return 0;
    uint32_t d = dominant(x, y, w, h);
    int near = countNear(x, y, w, h, d, tolerance);
    return 1.0 - static_cast<double>(near) / (static_cast<double>(w) * h);
}

int Image::differingPixels(const Image& other, int tolerance, const std::vector<Rect>& masks) const {
    // Pictures of different sizes have no matching pixels to compare, so the whole area of this
    // one counts as different.
    if (other.width != width || other.height != height) return width * height;
    int n = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            bool masked = false;
            // The right and bottom edges are exclusive: a mask with x 10 and w 5 covers columns 10
            // to 14.
            for (const Rect& m : masks) masked = masked || (x >= m.x && x < m.x + m.w && y >= m.y && y < m.y + m.h);
            if (!masked && distance(pixel(x, y), other.pixel(x, y)) > tolerance) n++;
        }
    }
    return n;
}

// ---- Virtual display ----

namespace {

// One Xvfb on a display it picks itself; its pid and ":N" ("" on failure).
pid_t startXvfbOnce(std::string* name) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    // The server gets the pipe's write end through keepFd and writes the display number it picked
    // there.
    pid_t pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "600x1024x24", "-nolisten", "tcp", "-noreset"},
                      {}, -1, fds[1]);
    ::close(fds[1]);
    // Each byte may take up to 10 s. If the server ends first, the read meets end of file and the
    // name stays empty.
    struct pollfd p = {fds[0], POLLIN, 0};
    std::string number;
    char c;
    while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    *name = number.empty() ? "" : ":" + number;
    return pid;
}

// Starts Xvfb and checks that it takes clients; a server that ends at once
// (seen on heavily loaded machines) is replaced, up to three times.
pid_t startXvfb(std::string* name) {
    for (int attempt = 0; attempt < 3; attempt++) {
        pid_t pid = startXvfbOnce(name);
        if (pid > 0 && !name->empty()) {
            auto end = Clock::now() + std::chrono::seconds(5);
            while (Clock::now() < end) {
                int st = 0;
                if (::waitpid(pid, &st, WNOHANG) == pid) break;  // ended: try again
                // A display number alone does not prove that clients are served, so a small
                // xdotool query is tried until it succeeds, for up to 5 s. It reuses st, which
                // then holds xdotool's status.
                run({"xdotool", "getdisplaygeometry"}, {"DISPLAY=" + *name}, &st);
                if (WIFEXITED(st) && WEXITSTATUS(st) == 0) return pid;
                sleepMs(50);
            }
        }
        if (pid > 0) stopProcess(pid, 1000);
    }
    // An empty name is the sign of failure that the callers check.
    name->clear();
    return -1;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
    pid_ = startXvfb(&name_);
    // EXPECT, because the ASSERT macros return from the function and cannot be used in a
    // constructor. After a failure the object exists with an empty name.
    EXPECT_FALSE(name_.empty()) << "Xvfb did not start";
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ > 0) stopProcess(pid_, 2000);
}

// Changes the environment of the test process itself, so it has to run before GTK is initialised
// there, which reads these variables. Both scales are held at 1 to keep one logical pixel equal to
// one screen pixel.
void VirtualDisplay::useInProcess() const {
    ::setenv("DISPLAY", name_.c_str(), 1);
    ::setenv("GDK_BACKEND", "x11", 1);
    ::setenv("GDK_SCALE", "1", 1);
    ::setenv("GDK_DPI_SCALE", "1", 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// ---- Machine ----

Machine::Machine(const MachineOptions& options) : options_(options) {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tavro-e2e-XXXXXX";
    // mkdtemp replaces the X characters in place, hence the writable string. On failure root_
    // stays empty, which makes start() do nothing and the destructor delete nothing.
    if (::mkdtemp(tmpl.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    root_ = tmpl;
    outDir_ = root_ + "/e2e-out";
    makeDirs(outDir_);
    makeDirs(root_ + "/home/tavro/QMT/data");
    makeDirs(root_ + "/mnt/QMTmedium");
    if (options_.sampleImage) {
        EXPECT_TRUE(installSampleImage(root_, options_)) << "no sample image in " << tavro_test::buildDir() << "/sample";
    }
    if (options_.startNow) start();
}

Machine::~Machine() {
    // This must come before stopAll(), which ends touchui itself. If the process is gone,
    // touchuiAlive() has stored its status by the time the message is put together.
    if (started_ && !exitExpected_) {
        EXPECT_TRUE(touchuiAlive()) << "touchui ended unexpectedly (status " << uiStatus_ << ")";
    }
    stopAll();
    bool failed = testing::Test::HasFailure();
    // The root is deleted after the processes have ended, so none of them still writes into it.
    // The walk takes the contents before their directory, since remove needs an empty one, and
    // does not follow symbolic links.
    if (failed || std::getenv("TAVRO_KEEP_ROOT") != nullptr) {
        std::fprintf(stderr, "e2e: root, logs and screenshots kept in %s (output in %s)\n", root_.c_str(),
                     outDir_.c_str());
    } else if (!root_.empty()) {
        ::nftw(root_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
}

void Machine::start() {
    // A second call changes nothing, nor does a call without a root.
    if (started_ || root_.empty()) return;
    // The settings go into the image before touchui is running.
    if (options_.log != LogSettings::Sample) {
        EXPECT_TRUE(applyLogSettings(image(), options_.log)) << "the image's log settings were not changed";
    }
    started_ = true;
    // The simulator comes first so that its device files exist when touchui starts.
    if (options_.withSim) startSim();
    startDisplay();
    startTouchui();
    findWindow();
}

void Machine::startSim() {
    int out = ::open((outDir_ + "/machine-sim.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    simPid_ = spawn({tavro_test::buildDir() + "/sim/machine-sim/machine-sim", "--root", root_, "--control",
                     root_ + "/sim/control.sock", "--boot-delay", "300"},
                    {}, out);
    ::close(out);
    auto end = Clock::now() + std::chrono::seconds(15);
    // Waits for both device files and the control socket, looking every 20 ms for up to 15 s.
    while (Clock::now() < end &&
           !(exists(root_ + "/dev/ttyRPMSG0") && exists(root_ + "/dev/ttyRPMSG1") && exists(root_ + "/sim/control.sock"))) {
        sleepMs(20);
    }
    ASSERT_TRUE(exists(root_ + "/dev/ttyRPMSG1")) << "machine-sim did not create its devices";
}

void Machine::startDisplay() {
    xvfbPid_ = startXvfb(&display_);
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
}

void Machine::startTouchui() {
    const std::string touchui = tavro_test::buildDir() + "/source/touchui";
    std::vector<std::string> args;
    // What stands before "--" belongs to the launcher, what follows is the touchui command. In
    // this case uiPid_ is the launcher's pid, so the alive and exit checks watch the launcher.
    if (options_.underLauncher) {
        args = {tavro_test::buildDir() + "/sim/launcher/launcher", "--os", options_.osVersion, "--", touchui,
                "--root", root_};
    } else {
        args = {touchui, options_.osVersion};
        // A negative attempt leaves the argument out altogether.
        if (options_.attempt >= 0) args.push_back(std::to_string(options_.attempt));
        args.push_back("--root");
        args.push_back(root_);
    }
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    uiPid_ = spawn(args,
                   {"DISPLAY=" + display_, "GDK_BACKEND=x11", "GDK_SCALE=1", "GDK_DPI_SCALE=1", "NO_AT_BRIDGE=1",
                    "-DBUS_SESSION_BUS_ADDRESS"},
                   fds[1]);
    ::close(fds[1]);
    // The thread gets its own copy of the descriptor and closes it at the end of readOutput.
    int fd = fds[0];
    reader_ = std::thread([this, fd] { readOutput(fd); });
}

// Runs on reader_ until the last holder of the pipe's write end has closed it. The copy in
// touchui.out keeps the bytes as they came; the lines in lines_ are cleaned.
void Machine::readOutput(int fd) {
    std::ofstream copy(outDir_ + "/touchui.out");
    // Carries an unfinished line from one read to the next. Text without a newline at the end does
    // not reach lines_.
    std::string pending;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        copy.write(buffer, n);
        copy.flush();
        // The lock is taken after the blocking read, so waiting for output does not hold up the
        // test thread.
        std::lock_guard<std::mutex> lock(mutex_);
        for (ssize_t i = 0; i < n; i++) {
            char c = buffer[i];
            // Dropping every '\r' makes "\r\n" and "\n\r" endings alike: "done\n\r" is stored as
            // "done".
            if (c == '\r') continue;
            if (c == '\n') {
                lines_.push_back({Clock::now(), pending});
                pending.clear();
            } else {
                pending += c;
            }
        }
        changed_.notify_all();
    }
    ::close(fd);
}

void Machine::findWindow() {
    std::vector<std::string> env = {"DISPLAY=" + display_};
    std::string id;
    auto end = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < end) {
        id = run({"xdotool", "search", "--onlyvisible", "--name", "^TAVRO$"}, env);
        if (!id.empty()) break;
        sleepMs(50);
    }
    ASSERT_FALSE(id.empty()) << "no visible window titled TAVRO";
    id = id.substr(0, id.find('\n'));
    std::string shell = run({"xdotool", "getwindowgeometry", "--shell", id}, env);
    auto value = [&](const std::string& key) {
        size_t p = shell.find(key + "=");
        return p == std::string::npos ? -1 : std::atoi(shell.c_str() + p + key.size() + 1);
    };
    // The window must fill the virtual screen from its top left corner, so window and screen
    // coordinates are the same for presses and pictures.
    EXPECT_EQ(value("WIDTH"), SCREEN_W);
    EXPECT_EQ(value("HEIGHT"), SCREEN_H);
    EXPECT_EQ(value("X"), 0);
    EXPECT_EQ(value("Y"), 0);
}

// Searches from the very first line, so a match printed before the call returns at once. Use
// waitForLineSince with a mark to wait for something new.
bool Machine::waitForLine(const std::string& regex, int timeoutMs, std::string* matched) {
    std::regex re(regex);
    std::unique_lock<std::mutex> lock(mutex_);
    size_t next = 0;
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (; next < lines_.size(); next++) {
            if (std::regex_search(lines_[next].text, re)) {
                if (matched != nullptr) *matched = lines_[next].text;
                return true;
            }
        }
        // The wait releases the lock, which lets the reader add lines. next keeps its place so
        // that no line is tested twice, and after a timeout the lines that came in meanwhile get a
        // last look.
        if (changed_.wait_until(lock, end) == std::cv_status::timeout) {
            for (; next < lines_.size(); next++) {
                if (std::regex_search(lines_[next].text, re)) {
                    if (matched != nullptr) *matched = lines_[next].text;
                    return true;
                }
            }
            return false;
        }
    }
}

bool Machine::waitForLineSince(size_t mark, const std::string& regex, int timeoutMs, std::string* matched) {
    std::regex re(regex);
    std::unique_lock<std::mutex> lock(mutex_);
    size_t next = mark;
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (; next < lines_.size(); next++) {
            if (std::regex_search(lines_[next].text, re)) {
                if (matched != nullptr) *matched = lines_[next].text;
                return true;
            }
        }
        // The time is checked after the search, so even a timeout of 0 looks once at the lines
        // already there.
        if (Clock::now() >= end) return false;
        changed_.wait_until(lock, end);
    }
}

// Does not wait; it judges the lines present at the moment of the call.
bool Machine::seenSince(size_t mark, const std::string& regex) const {
    std::regex re(regex);
    for (const std::string& l : linesSince(mark)) {
        if (std::regex_search(l, re)) return true;
    }
    return false;
}

bool Machine::dropRomFile(const std::string& pattern) {
    EXPECT_FALSE(started_) << "change the image before start()";
    return romfs({"rm", image(), pattern});
}

// The image may be changed until start() is called; a later call is recorded as a test failure.
bool Machine::putRomFile(const std::string& name, const std::string& hostFile, int attributes) {
    EXPECT_FALSE(started_) << "change the image before start()";
    return romfs({"put", image(), name, hostFile, std::to_string(attributes)});
}

bool Machine::showRemoteNotices() {
    EXPECT_FALSE(started_) << "change the image before start()";
    return applyLogSettings(image(), LogSettings::RemoteNotices);
}

void Machine::startAtRecipeScreen(int timeoutMs) {
    start();
    ASSERT_TRUE(waitForScreen("recipe screen", timeoutMs));
    ASSERT_TRUE(waitForLine("OnCreate recipe screen finished", 5000));
    // A fixed pause after both log lines, before the test may go on. If either wait fails, the
    // function returns early.
    sleepMs(700);
}

// Unlike the other image changes, this one refuses to touch the image of a started machine.
bool Machine::setUserSetting(const std::string& name, const std::string& value) {
    EXPECT_FALSE(started_) << "change the image before start()";
    if (started_) return false;
    int status = 0;
    run({tavro_test::buildDir() + "/tools/qmt-settings", image(), "set", name, value}, {}, &status);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The name is taken literally, so characters special to a regex get a backslash: "a (b)" becomes
// "a \(b\)". The closing $ keeps "recipe" from matching "OnCreate recipe screen".
bool Machine::waitForScreen(const std::string& name, int timeoutMs) {
    std::string escaped;
    for (char c : name) {
        if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) escaped += '\\';
        escaped += c;
    }
    return waitForLine("OnCreate " + escaped + "$", timeoutMs);
}

// The index the next line will get. Take it before an action and pass it on to see just what the
// action caused.
size_t Machine::mark() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_.size();
}

// Hands out copies made under the lock, so callers can search them while the reader goes on
// adding.
std::vector<std::string> Machine::linesSince(size_t mark) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (size_t i = mark; i < lines_.size(); i++) out.push_back(lines_[i].text);
    return out;
}

std::vector<std::string> Machine::screensSince(size_t mark) const {
    std::vector<std::string> out;
    const std::string key = "OnCreate ";
    for (const std::string& l : linesSince(mark)) {
        size_t p = l.find(key);
        // Keeps the rest of the line after the key. A line such as "OnCreate recipe screen
        // finished" therefore gives an entry of its own, "recipe screen finished".
        if (p != std::string::npos) out.push_back(l.substr(p + key.size()));
    }
    return out;
}

// Each regex needs a line after the one matched before it; other lines may lie between. With lines
// A, B, C the order {A, C} holds, while {C, A} and {A, A} do not.
bool Machine::expectOrder(const std::vector<std::string>& regexes, size_t mark) const {
    std::vector<std::string> lines = linesSince(mark);
    size_t at = 0;
    for (const std::string& r : regexes) {
        std::regex re(r);
        while (at < lines.size() && !std::regex_search(lines[at], re)) at++;
        if (at == lines.size()) return false;
        at++;
    }
    return true;
}

// Returns when xdotool has ended, so the pointer events of one gesture are sent in order.
void Machine::xdo(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    run(all, {"DISPLAY=" + display_});
}

// A contact right after a lift is taken as a continued press: keep 150 ms.
void Machine::spacePresses() {
    auto since = Clock::now() - lastRelease_;
    // If 40 ms have passed since the last release, it sleeps for the other 110.
    if (since < std::chrono::milliseconds(150)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150) - since);
    }
}

void Machine::tap(int x, int y) { hold(x, y, 80); }

void Machine::hold(int x, int y, int ms) {
    spacePresses();
    // With --sync xdotool waits until the pointer has moved, so the button goes down at the new
    // place.
    xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    xdo({"mousedown", "1"});
    // A press lasts at least 60 ms, however short a time was asked for.
    sleepMs(std::max(ms, 60));
    xdo({"mouseup", "1"});
    lastRelease_ = Clock::now();
}

void Machine::drag(int x0, int y0, int x1, int y1) {
    spacePresses();
    xdo({"mousemove", "--sync", std::to_string(x0), std::to_string(y0)});
    xdo({"mousedown", "1"});
    sleepMs(60);
    int dx = x1 - x0, dy = y1 - y0;
    // About 15 pixels a step along the longer axis: 150 across and 30 down gives 10 steps of 15
    // and 3. A drag under 15 pixels still gets one step.
    int steps = std::max(1, std::max(std::abs(dx), std::abs(dy)) / 15);
    for (int i = 1; i <= steps; i++) {
        // Multiplying before dividing keeps rounding errors from adding up; at i == steps the
        // pointer is exactly at the end point.
        xdo({"mousemove", std::to_string(x0 + dx * i / steps), std::to_string(y0 + dy * i / steps)});
        sleepMs(25);
    }
    xdo({"mouseup", "1"});
    lastRelease_ = Clock::now();
}

Image Machine::screenshot(const std::string& name) {
    Image img;
    std::string png = outDir_ + "/" + (name.empty() ? "shot" + std::to_string(++shots_) : name) + ".png";
    run({"import", "-display", display_, "-window", "root", png}, {});
    std::string raw = run({"convert", png, "-depth", "8", "rgb:-"}, {});
    // The picture is filled in when the size is exactly right; otherwise img is returned as it was
    // constructed.
    if (raw.size() == static_cast<size_t>(SCREEN_W) * SCREEN_H * 3) {
        img.width = SCREEN_W;
        img.height = SCREEN_H;
        img.rgb.assign(raw.begin(), raw.end());
    }
    // A shot without a name gets a numbered file that is removed again; a named one stays in
    // outDir_.
    if (name.empty()) ::remove(png.c_str());
    return img;
}

// One connection per command: a line goes out, and the answer is read up to its newline, with 5 s
// allowed for each byte. Failures on this side come back as text starting with "error", which
// control() reports as a failed assertion.
std::string Machine::sim(const std::string& line) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return "error socket";
    struct sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::string path = root_ + "/sim/control.sock";
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return "error connect";
    }
    std::string out = line + "\n";
    if (::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
        ::close(fd);
        return "error write";
    }
    std::string answer;
    char c;
    struct pollfd p = {fd, POLLIN, 0};
    while (::poll(&p, 1, 5000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n') answer += c;
    ::close(fd);
    return answer;
}

::testing::AssertionResult Machine::control(const std::string& line) {
    const std::string answer = sim(line);
    // Just the start of the answer counts, so "ok" may be followed by more text.
    if (answer.rfind("ok", 0) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "machine-sim answered \"" << answer << "\" to \"" << line << "\"";
}

int Machine::simCount(int code) {
    const std::string answer = sim("get count." + std::to_string(code));
    // The number follows the last space or '=': both "ok 12" and "count.7=12" give 12. An answer
    // with neither gives -1.
    const size_t at = answer.find_last_of(" =");
    return at == std::string::npos ? -1 : std::atoi(answer.c_str() + at + 1);
}

// Ends as soon as the count is n or more and returns the last count read, so the caller can tell
// too few from too many.
int Machine::waitSimCount(int code, int n, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int c = simCount(code);
    while (c < n && Clock::now() < end) {
        sleepMs(100);
        c = simCount(code);
    }
    return c;
}

bool Machine::touchuiAlive() {
    if (uiPid_ <= 0) return false;
    int st = 0;
    // This check also reaps an ended process. uiStatus_ keeps the decoded status, and uiPid_
    // becomes -1 so that no later call waits for or signals a pid that is no longer ours.
    if (::waitpid(uiPid_, &st, WNOHANG) == uiPid_) {
        uiStatus_ = statusOf(st);
        uiPid_ = -1;
        return false;
    }
    return true;
}

// Returns the exit code, or 128 plus the signal number, once touchui has ended; -1 when it is
// still running at the end of the timeout.
int Machine::exitStatus(int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if (!touchuiAlive()) return uiStatus_;
        sleepMs(20);
    }
    return -1;
}

// touchui is ended first, while the simulator and the display it uses still run. Pids are reset to
// -1, so a second call finds nothing left to stop.
void Machine::stopAll() {
    if (uiPid_ > 0) {
        stopProcess(uiPid_, 3000);
        uiPid_ = -1;
    }
    // With touchui gone the pipe reaches end of file and the reader finishes. The join is
    // required, as destroying a thread that is still joinable ends the whole test program.
    if (reader_.joinable()) reader_.join();
    if (simPid_ > 0) {
        stopProcess(simPid_, 3000);
        simPid_ = -1;
    }
    if (xvfbPid_ > 0) {
        stopProcess(xvfbPid_, 2000);
        xvfbPid_ = -1;
    }
}

}  // namespace tavro_e2e
