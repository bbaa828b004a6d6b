#pragma once
// The GUI end-to-end harness: a whole simulated machine for one test.
//
// It starts machine-sim on a fresh data root holding the sample flash image,
// its own Xvfb (a free display, so tests run in parallel), then touchui
// (directly or under the launcher). Touches are injected with xdotool, the
// screen is read back through screenshots and touchui's standard output is
// collected line by line. Everything is stopped again at the end; on failure
// the root, the logs and the screenshots are kept and their place printed.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace tavro_e2e {

constexpr int SCREEN_W = 600;
constexpr int SCREEN_H = 1024;

// A screenshot as 8-bit RGB.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    bool valid() const { return width > 0 && height > 0; }
    // 0x00RRGGBB; 0 outside the picture.
    uint32_t pixel(int x, int y) const;
    // Largest difference of one channel.
    static int distance(uint32_t a, uint32_t b);
    // Pixels in the rectangle within tolerance of colour.
    int countNear(int x, int y, int w, int h, uint32_t colour, int tolerance = 16) const;
    // The most frequent colour of the rectangle.
    uint32_t dominant(int x, int y, int w, int h) const;
    // Share (0..1) of the rectangle's pixels that differ from its dominant colour.
    double notBlank(int x, int y, int w, int h, int tolerance = 16) const;
    // Pixels differing by more than tolerance, outside the masks.
    struct Rect {
        int x, y, w, h;
    };
    int differingPixels(const Image& other, int tolerance = 8, const std::vector<Rect>& masks = {}) const;
};

// An Xvfb of its own (600 x 1024 x 24, a free display chosen by the server
// through -displayfd), for tests that open GTK windows in process.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // ":N", empty when the server did not start.
    const std::string& name() const { return name_; }
    // Points DISPLAY at it and sets up GDK as the machine's window does
    // (x11, scale 1, no accessibility bus, no session bus).
    void useInProcess() const;

private:
    pid_t pid_ = -1;
    std::string name_;
};

struct LogLine {
    std::chrono::steady_clock::time_point when;
    std::string text;
};

// What touchui writes to its standard output: the log settings
// ("diagLogSettings") of the flash image.
enum class LogSettings {
    Sample,         // the image's own
    RemoteNotices,  // the image's own with the Remote module's notices on (the
                    // start-up, brew and payment steps)
    Everything,     // none: every type of every module, debug included
};

struct MachineOptions {
    bool sampleImage = true;    // the sample flash image; else an empty root
    bool factoryImage = false;  // the image without user files
    bool duoImage = false;      // the duo model's image (sample/duo/QMT.rom)
    bool withSim = true;        // machine-sim before touchui
    bool underLauncher = false; // touchui restarted by sim/launcher
    std::string osVersion = "e2e-os";
    int attempt = 1;            // below 0: not given
    bool startNow = true;       // false: call start() after changing the root
    LogSettings log = LogSettings::Sample;  // applied to the image by start()
};

// The options with startNow off (the root is changed before start()).
MachineOptions startLater(MachineOptions options = MachineOptions());

void sleepMs(int ms);

// The sample flash image that options choose, copied to the image place of
// a data root (home/tavro/QMT/data/QMT.rom).
bool installSampleImage(const std::string& root, const MachineOptions& options = MachineOptions());
// The romfs data tool on a flash image ("ls", "get", "put", "rm" and their
// arguments); whether it succeeded.
bool romfs(const std::vector<std::string>& args);
// Changes the log settings of a flash image before touchui starts on it.
bool applyLogSettings(const std::string& image, LogSettings settings);

class Machine {
public:
    explicit Machine(const MachineOptions& options = MachineOptions());
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The data root (before start() a test may change files under it).
    const std::string& root() const { return root_; }
    std::string file(const std::string& relative) const { return root_ + "/" + relative; }
    // The flash image of the root.
    std::string image() const { return file("home/tavro/QMT/data/QMT.rom"); }
    // Changes the flash image before start() with the romfs data tool:
    // removes the files matching pattern, or stores a file under name.
    bool dropRomFile(const std::string& pattern);
    bool putRomFile(const std::string& name, const std::string& hostFile, int attributes = 0);
    // Sets a field of the user settings ("user.mdu") by its field name
    // before start(), with the qmt-settings data tool (value as the tool
    // takes it: a number, a text, a PIN or ON,OFF minutes).
    bool setUserSetting(const std::string& name, const std::string& value);
    // The image's log settings with the Remote module's notices on, before
    // start() (as options.log = LogSettings::RemoteNotices does).
    bool showRemoteNotices();
    void start();
    // start(), then the recipe screen awaited until it has finished its
    // first pass, and a short pause for its first frame.
    void startAtRecipeScreen(int timeoutMs = 40000);

    // Standard output of touchui.
    bool waitForLine(const std::string& regex, int timeoutMs, std::string* matched = nullptr);
    // The same among the lines after mark.
    bool waitForLineSince(size_t mark, const std::string& regex, int timeoutMs, std::string* matched = nullptr);
    // Whether a line after mark matches (no waiting).
    bool seenSince(size_t mark, const std::string& regex) const;
    // Waits for "OnCreate <name>".
    bool waitForScreen(const std::string& name, int timeoutMs);
    size_t mark() const;
    std::vector<std::string> linesSince(size_t mark) const;
    std::vector<std::string> screensSince(size_t mark) const;
    // True when lines matching the regexes appear in this order after mark.
    bool expectOrder(const std::vector<std::string>& regexes, size_t mark = 0) const;

    // Touch input (mouse through xdotool, as the board's touch arrives as pointer events too).
    void tap(int x, int y);
    void hold(int x, int y, int ms);
    void longPress(int x, int y) { hold(x, y, 1900); }
    void drag(int x0, int y0, int x1, int y1);

    Image screenshot(const std::string& name = "");
    // Polls screenshots until pred holds or the time is up; returns the last one.
    template <typename Pred>
    Image waitForPicture(Pred pred, int timeoutMs) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        Image img;
        do {
            img = screenshot();
            if (img.valid() && pred(img)) return img;
        } while (std::chrono::steady_clock::now() < end);
        return img;
    }

    // One line to machine-sim's control socket; its answer ("ok ..."/"error ...").
    std::string sim(const std::string& line);
    // The same for a line that must be answered "ok" (for ASSERT_TRUE/EXPECT_TRUE).
    ::testing::AssertionResult control(const std::string& line);
    // machine-sim's count of the requests with a command code; -1 without an answer.
    int simCount(int code);
    // Waits until machine-sim has counted n requests of code; the count then.
    int waitSimCount(int code, int n, int timeoutMs);

    bool touchuiAlive();
    // Waits for touchui (or the launcher) to end: its exit status, 128 + signal, or -1 on time-out.
    int exitStatus(int timeoutMs);
    // touchui may end by itself: no "alive" check at the end.
    void expectExit() { exitExpected_ = true; }

    std::string display() const { return display_; }

private:
    void startSim();
    void startDisplay();
    void startTouchui();
    void findWindow();
    void readOutput(int fd);
    void xdo(const std::vector<std::string>& args);
    void spacePresses();
    void stopAll();

    MachineOptions options_;
    std::string root_;
    std::string outDir_;
    std::string display_;
    pid_t simPid_ = -1;
    pid_t xvfbPid_ = -1;
    pid_t uiPid_ = -1;
    int uiStatus_ = -1;
    bool exitExpected_ = false;
    bool started_ = false;
    int shots_ = 0;
    std::chrono::steady_clock::time_point lastRelease_{};

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<LogLine> lines_;
    std::thread reader_;
};

}  // namespace tavro_e2e
