// Frames of the screen manager, headless: screen_ondraw of a busy screen
// and of a popup over it into a 600 x 1024 image surface, and one screen
// change; each against a memcpy of one frame measured in the same run.
#include "bsp/sysTick.h"
#include "font/font.h"
#include "graphics/bitmap.h"
#include "graphics/draw.h"
#include "main_application.h"
#include "screens/popupBase.h"
#include "screens/screens.h"
#include "src/diagLog.h"
#include "views/viewFrame.h"
#include "views/viewImage.h"
#include "views/viewProgressCircle.h"
#include "views/viewRecipeButton.h"
#include "views/viewRectButton.h"
#include "views/viewText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Runs the screen manager on images made in memory and an off-screen cairo surface, and times
// drawing a busy screen, drawing a popup, capturing the shown frame and changing screens. setUp
// has to run before the benchmarks: it fills media, installs lookup as the image source and starts
// the manager. bringUp then switches to a screen and steps the manager by hand, moving msTicker
// itself, before frames are timed. The benchmarks share the target surface, the views and the
// manager's current screen. RatioReporter keeps the medians and p99 values, which main divides by
// those of BM_memcpyFrame.
constexpr size_t FRAME_BYTES = 600 * 1024 * 4;  // 2,457,600

// ---- Synthetic media ---------------------------------------------------------

constexpr uint16_t BACKGROUND = 0x3001;
constexpr uint16_t ICON = 0x2001;  // .. + 7
constexpr uint16_t RING = 0x5001;
constexpr uint16_t POINT = 0x5002;

// Owns the bytes that lookup hands out. Adding another id leaves existing entries where they are,
// but replacing an id frees its old bytes, so entries must not change once they are in use.
std::map<uint16_t, std::vector<uint8_t>> media;

// A raw mode-0 entry; soft round shapes unless opaque.
void addImage(uint16_t id, int w, int h, bool opaque, uint32_t seed) {
    std::vector<uint8_t> entry(IMAGE_HEADER_SIZE + 4u * static_cast<size_t>(w * h), 0);
    T_IMAGE_HEADER header{};
    header.type = 4;
    // Visible and actual size are equal, so rows have no padding and pixel (x, y) lies at index y
    // * w + x.
    header.widthVisible = header.widthActual = static_cast<uint16_t>(w);
    header.heightVisible = header.heightActual = static_cast<uint16_t>(h);
    header.colorMode = COLOR_MODE_ARGB32;
    // Copies just the part of the header in front of the pixels, which begin at IMAGE_DATA_OFFSET.
    std::memcpy(entry.data(), &header, IMAGE_DATA_OFFSET);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            uint32_t a = 255;
            if (!opaque) {
                const int dx = x - w / 2, dy = y - h / 2;
                // Half the shorter side is the radius, so the circle fits a non-square image too.
                // At 130 x 130 edge is 4225, and a point with r2 = 3600 gets alpha 625 * 255 /
                // 1057 = 150.
                const int r2 = dx * dx + dy * dy, edge = (std::min(w, h) / 2) * (std::min(w, h) / 2);
                a = r2 >= edge ? 0 : static_cast<uint32_t>(std::min(255, (edge - r2) * 255 / (edge / 4 + 1)));
            }
            // Premultiplied like cairo's ARGB32: x = 100 with seed 17 is 117, stored as 68 at
            // alpha 150.
            const uint32_t r = ((static_cast<uint32_t>(x) + seed) & 0xFF) * a / 255;
            const uint32_t g = ((static_cast<uint32_t>(y) + seed * 3) & 0xFF) * a / 255;
            const uint32_t b = (static_cast<uint32_t>(x ^ y) & 0xFF) * a / 255;
            const uint32_t v = a << 24 | r << 16 | g << 8 | b;
            std::memcpy(entry.data() + IMAGE_DATA_OFFSET + 4u * static_cast<size_t>(y * w + x), &v, 4);
        }
    }
    media[id] = std::move(entry);
}

// Finds an entry by id. An unknown id gives a null pointer and length 0; otherwise the pointer
// goes to bytes that media keeps.
const uint8_t* lookup(uint16_t id, uint32_t* length) {
    auto it = media.find(id);
    if (it == media.end()) {
        *length = 0;
        return nullptr;
    }
    *length = static_cast<uint32_t>(it->second.size());
    return it->second.data();
}

// ---- The busy screen ---------------------------------------------------------

constexpr uint16_t VE = VIEW_VISIBLE | VIEW_ENABLED;
const T_VIEW_STYLE textStyle = {0, 0, 0, 0xFFFFFF, 0xFFFF00, 0x808080, 24};
const T_VIEW_STYLE smallStyle = {0, 0, 0, 0xE0E0E0, 0xFFFFFF, 0x808080, 18};
const T_VIEW_STYLE frameStyle = {0, 0, 0x203040, 0, 0, 0xC0C0C0, 18};

T_IMAGE_VIEW backgroundChild = {BACKGROUND, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA backgroundData = {0, 0, nullptr, VE};
T_VIEW backgroundView = {viewImageInit, 0, 0, &backgroundData, nullptr, &backgroundChild, nullptr, "background"};

// Empty until setUpRecipes fills them. busyViews can hold their addresses already, but viewsInit
// must not see them before that.
T_RECIPE_BUTTON_VIEW recipeChild[8];
T_VIEW_DATA recipeData[8];
T_VIEW recipeView[8];

T_IMAGE_GLOW_DATA glow = {20, 0, 0, 10, 100, 250, 0};
T_IMAGE_VIEW glowChild = {ICON + 1, 0, 0, nullptr, &glow, 255};
T_VIEW_DATA glowData = {0, 0, nullptr, VE};
T_VIEW glowView = {viewImageInit, 320, 80, &glowData, nullptr, &glowChild, nullptr, "glow"};

T_TEXT_VIEW brandChild = {nullptr}, clockChild = {nullptr}, instructionChild = {nullptr};
T_VIEW_DATA brandData = {0, 0, nullptr, VE | VIEW_CENTER_X};
T_VIEW_DATA clockData = {0, 0, nullptr, VE};
T_VIEW_DATA instructionData = {0, 0, nullptr, VE | VIEW_CENTER_X};
T_VIEW brandView = {viewTextInit, VIEW_CENTER_OF_CLIPPING - 1, 12, &brandData, &textStyle, &brandChild, nullptr,
                    "brand"};
T_VIEW clockView = {viewTextInit, 480, 12, &clockData, &smallStyle, &clockChild, nullptr, "clock"};
T_VIEW instructionView = {viewTextInit, VIEW_CENTER_OF_CLIPPING - 1, 960, &instructionData, &textStyle,
                          &instructionChild, nullptr, "instruction"};

T_PROGRESS_CIRCLE_VIEW circleChild = {0x40A0FF, 0xFFFFFF, RING, POINT, 90, 90};
T_VIEW_DATA circleData = {0, 0, nullptr, VE};
T_VIEW circleView = {viewProgressCircleInit, 200, 700, &circleData, nullptr, &circleChild, nullptr, "progress"};

T_FRAME_VIEW frameChild = {3, -4, 4, -4, 4, true};
T_VIEW_DATA frameViewData = {560, 60, nullptr, VE};
T_VIEW frameView = {viewFrameInit, 20, 890, &frameViewData, &frameStyle, &frameChild, nullptr, "frame"};

// The closing nullptr ends the list, as viewsInit receives no count.
const T_VIEW* busyViews[] = {&backgroundView, &recipeView[0], &recipeView[1], &recipeView[2], &recipeView[3],
                             &recipeView[4],  &recipeView[5], &recipeView[6], &recipeView[7], &glowView,
                             &frameView,      &circleView,    &brandView,     &clockView,     &instructionView,
                             nullptr};

// Lays the eight buttons out in two rows of four: x is 20, 165, 310 or 455, y is 80 or 380. Button
// 5, for example, lands at (165, 380).
void setUpRecipes() {
    for (int i = 0; i < 8; i++) {
        recipeChild[i] = {static_cast<uint16_t>(ICON + i), 150, static_cast<uint8_t>(i), 0xFFD040,
                          nullptr, nullptr, nullptr};
        // Button 1 starts selected, so that one of the eight is in that state; busyCreate has to
        // set the flag again.
        recipeData[i] = {0, 0, nullptr,
                         static_cast<uint16_t>(VE | RECIPE_SHOW_SHADOW | (i == 1 ? VIEW_SELECTED : 0))};
        recipeView[i] = {viewRecipeButtonInit, static_cast<int16_t>(20 + (i % 4) * 145),
                         static_cast<int16_t>(80 + (i / 4) * 300), &recipeData[i], &smallStyle, &recipeChild[i],
                         nullptr, "recipe"};
    }
}

// Prepares the views each time the screen is created. The texts are set after viewsInit, so that
// they go into initialised views, and the list is returned to the manager.
const T_VIEW* const* busyCreate(const screen_callback_s*, uint16_t*) {
    viewsInit(busyViews);
    for (int i = 0; i < 8; i++) {
        // viewsInit clears the selection.
        if (i == 1) recipeData[i].properties |= VIEW_SELECTED;
        viewRecipeSetTitle(&recipeView[i], "CAFE AU LAIT");
        viewRecipeSetPrice(&recipeView[i], "1,25");
    }
    viewTextSetText(&brandView, "TAVRO COFFEE");
    viewTextSetText(&clockView, "12:34");
    viewTextSetText(&instructionView, "PLEASE MAKE YOUR CHOICE");
    return busyViews;
}

// A rule two rows high across the full width, drawn directly and not through a view.
void busyAfterDraw() { draw_fillRectangle(0, 60, 600, 2, 0x808080); }

const screen_callback_s busyScreen = {"bench busy screen", busyCreate, nullptr, nullptr, nullptr, busyAfterDraw};

// ---- The popup over it -------------------------------------------------------

T_TEXT_VIEW titleChild = {nullptr}, messageChild = {nullptr};
T_VIEW_DATA titleData = {0, 0, nullptr, VE | VIEW_CENTER_X};
T_VIEW_DATA messageData = {0, 0, nullptr, VE | VIEW_CENTER_X};
T_VIEW titleView = {viewTextInit, VIEW_CENTER_OF_CLIPPING - 1, 400, &titleData, &textStyle, &titleChild, nullptr,
                    "title"};
T_VIEW messageView = {viewTextInit, VIEW_CENTER_OF_CLIPPING - 1, 460, &messageData, &smallStyle, &messageChild,
                      nullptr, "message"};
T_FRAME_VIEW popupFrameChild = {4, 0, 0, 0, 0, true};
T_VIEW_DATA popupFrameData = {460, 300, nullptr, VE};
T_VIEW popupFrameView = {viewFrameInit, 70, 370, &popupFrameData, &frameStyle, &popupFrameChild, nullptr, "frame"};
const T_VIEW_STYLE buttonStyle = {0x2E4F63, 0x3E6F83, 0x404040, 0xFFFFFF, 0xFFFFFF, 0x808080, 18};
T_RECTBUTTON_VIEW buttonChild = {nullptr, "OK", 10};
T_VIEW_DATA buttonData = {126, 50, nullptr, VE};
T_VIEW buttonView = {viewRectButtonInit, 237, 590, &buttonData, &buttonStyle, &buttonChild, nullptr, "right"};
const T_VIEW* popupViews[] = {&popupFrameView, &titleView, &messageView, &buttonView, nullptr};

// Captures and fades the shown frame before the popup's own views are set up, and records the
// screen it was opened from.
const T_VIEW* const* popupCreate(const screen_callback_s* previous, uint16_t*) {
    popup_captureAndFadeScreen(80);
    popup_setPreviousScreen(previous);
    viewsInit(popupViews);
    viewTextSetText(&titleView, "NOTIFICATION");
    // The '^' breaks the message into two lines.
    viewTextSetText(&messageView, "THE WATER FILTER^MUST BE REPLACED");
    return popupViews;
}

// Puts the captured screen behind the popup, so a popup frame includes painting a full-screen
// picture.
void popupDraw() { popup_drawCapturedScreen(); }

void popupAfterDraw() { draw_fillRectangle(237, 598, 126, 40, 0x2E4F63); }

// The fifth entry, null in the other two screens, is what brings in the captured picture.
const screen_callback_s popupScreen = {"bench popup", popupCreate, nullptr, nullptr, popupDraw, popupAfterDraw};

// ---- The screen change -------------------------------------------------------

T_IMAGE_VIEW changeBackground = {BACKGROUND, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA changeBackgroundData = {0, 0, nullptr, VE};
T_VIEW changeBackgroundView = {viewImageInit, 0, 0, &changeBackgroundData, nullptr, &changeBackground, nullptr,
                               "background"};
T_IMAGE_VIEW changeIcon[8];
T_VIEW_DATA changeIconData[8];
T_VIEW changeIconView[8];
// One background, eight icons and a last element that stays null as the end mark. More icons need
// a larger array.
const T_VIEW* changeViews[10] = {};

// Returns the list as it is: these views have no texts, so nothing has to be prepared as in
// busyCreate.
const T_VIEW* const* changeCreate(const screen_callback_s*, uint16_t*) { return changeViews; }
const screen_callback_s changeScreen = {"bench change", changeCreate, nullptr, nullptr, nullptr, nullptr};

// Puts the background at index 0 and the icons at 1 to 8, on the same grid as the recipe buttons.
// Index 9 is left null.
void setUpChange() {
    changeViews[0] = &changeBackgroundView;
    for (int i = 0; i < 8; i++) {
        changeIcon[i] = {static_cast<uint16_t>(ICON + i), 0, 0, nullptr, nullptr, 255};
        changeIconData[i] = {0, 0, nullptr, VE};
        changeIconView[i] = {viewImageInit, static_cast<int16_t>(20 + (i % 4) * 145),
                             static_cast<int16_t>(80 + (i / 4) * 300), &changeIconData[i], nullptr, &changeIcon[i],
                             nullptr, "icon"};
        changeViews[i + 1] = &changeIconView[i];
    }
}

// ---- Frames ------------------------------------------------------------------

cairo_surface_t* target = nullptr;
cairo_t* targetContext = nullptr;

// Runs the passes that bring screen up: created, and the circle at 200 degrees.
void bringUp(const screen_callback_s* screen) {
    screens_toNextScreen(screen);
    // One pass of the manager carries out the requested change. The notice after it reports the
    // redraw, as no window does so here.
    screens_task();
    screen_notifyRedrawn();
    viewSetProgressCircleDegrees(200);
    // The circle moves towards its angle over several passes. The limit of 200 passes ends the
    // loop even if the angle is not reached, for instance when the screen has no circle.
    for (int i = 0; i < 200 && viewGetProgressCircleDegrees() != 200; i++) {
        // Moves the clock on by 31 ms a pass instead of waiting. The cast keeps the sum within 16
        // bits: 65520 + 31 becomes 15.
        msTicker.store(static_cast<uint16_t>(msTicker.load() + 31));
        screens_task();
        screen_notifyRedrawn();
    }
}

// Prepares everything the benchmarks share. The images, the lookup, the view tables and the cairo
// context all come before screens_init, which already receives a screen that uses them.
void setUp() {
    diag_setLogLevel(LOG_SYSTEM, 1);  // no debug line per allocation
    diag_setLogLevel(LOG_VIEWS, 1);
    diag_setLogLevel(LOG_POPUPS, 1);
    diag_setLogLevel(LOG_CHAR, 1);
    // Starts at 1, so the first wait passes without a post; the 0 before it limits the semaphore
    // to this process.
    sem_init(&screenSem, 0, 1);
    font_loadBuiltInFonts();
    addImage(BACKGROUND, 600, 1024, true, 1);
    // The eight icons get seeds 17 apart, so their pixels differ.
    for (int i = 0; i < 8; i++) addImage(static_cast<uint16_t>(ICON + i), 130, 130, false, static_cast<uint32_t>(i * 17));
    addImage(RECIPE_GLOW_SMALL, 150, 150, false, 200);
    addImage(RECIPE_SHADOW_SMALL, 150, 150, false, 90);
    addImage(RING, 200, 200, false, 40);
    addImage(POINT, 24, 24, false, 250);
    bitmap_setMediaLookup(lookup);
    setUpRecipes();
    setUpChange();
    target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 1024);
    targetContext = cairo_create(target);
    // From here on drawing goes to target, until BM_popupFrame changes it for a while.
    draw_setCairo(targetContext);
    screen_setBorderColor(0xEC3737);
    screens_init(&changeScreen);
}

void BM_memcpyFrame(benchmark::State& state) {
    static std::vector<uint8_t> src(FRAME_BYTES, 1), dst(FRAME_BYTES);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), FRAME_BYTES);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}

// With SCREENS_BENCH_PNG_DIR set, the frames are written there to be looked at.
void writeFrame(const char* name) {
    const char* dir = std::getenv("SCREENS_BENCH_PNG_DIR");
    // Unset, nothing is written. The callers come here after their loops, so the file is not part
    // of the timing; a later repetition overwrites it.
    if (dir == nullptr) return;
    const std::string path = std::string(dir) + "/" + name;
    cairo_surface_write_to_png(target, path.c_str());
}

void BM_busyFrame(benchmark::State& state) {
    // Creating the screen and turning the circle happen before the loop, so an iteration measures
    // drawing alone.
    bringUp(&busyScreen);
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen_ondraw());
        // Completes pending cairo drawing within the timed iteration.
        cairo_surface_flush(target);
    }
    writeFrame("busy.png");
}

void BM_popupFrame(benchmark::State& state) {
    bringUp(&busyScreen);
    // The busy frame is on the glass; the popup captures and fades it.
    app_createSurfaces();
    draw_setCairo(nullptr);
    // A second surface plays the glass, so that the frame shown there stays apart from target,
    // where the timed frames go.
    cairo_surface_t* glass = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 1024);
    cairo_t* glassContext = cairo_create(glass);
    draw_callback(reinterpret_cast<GtkWidget*>(0x1000), glassContext, nullptr);
    // Must come before the loop, or the popup's frames would not be drawn on target, which is also
    // what writeFrame saves.
    draw_setCairo(targetContext);
    // Comes after the draw callback, because popupCreate captures the frame at this point.
    bringUp(&popupScreen);
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen_ondraw());
        cairo_surface_flush(target);
    }
    writeFrame("popup.png");
    // Can be freed here, since the current context has been targetContext again since before the
    // loop.
    cairo_destroy(glassContext);
    cairo_surface_destroy(glass);
}

// The capture and fade of the frame on the glass (a popup's onCreate).
void BM_popupCapture(benchmark::State& state) {
    for (auto _ : state) {
        // Repeats the capture alone, with the same argument as popupCreate, so its share of
        // opening a popup can be told apart.
        benchmark::DoNotOptimize(popup_captureAndFadeScreen(80));
    }
}

// onCreate with blocking loads of a background and 8 icons, then viewsInit.
void BM_screenChange(benchmark::State& state) {
    for (auto _ : state) {
        // Request, manager pass and redraw notice are timed together; drawing the new screen is
        // not included.
        screens_toNextScreen(&changeScreen);
        screens_task();
        screen_notifyRedrawn();
    }
}

double p99(const std::vector<double>& v) {
    std::vector<double> s(v);
    std::sort(s.begin(), s.end());
    // Sorting a copy leaves v alone. For 30 values the index is 29, so p99 is the slowest
    // repetition; for 200 it would be 198. v must not be empty.
    return s[std::min(s.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(s.size())))];
}

constexpr int REPETITIONS = 30;

BENCHMARK(BM_memcpyFrame)->Repetitions(REPETITIONS)->ComputeStatistics("p99", p99)->ReportAggregatesOnly();
BENCHMARK(BM_busyFrame)->Repetitions(REPETITIONS)->ComputeStatistics("p99", p99)->ReportAggregatesOnly();
BENCHMARK(BM_popupFrame)->Repetitions(REPETITIONS)->ComputeStatistics("p99", p99)->ReportAggregatesOnly();
// Runs after BM_popupFrame, which creates the surfaces and puts a frame on the glass.
BENCHMARK(BM_popupCapture)->Repetitions(REPETITIONS)->ComputeStatistics("p99", p99)->ReportAggregatesOnly();
BENCHMARK(BM_screenChange)->Repetitions(REPETITIONS)->ComputeStatistics("p99", p99)->ReportAggregatesOnly();

// Stores the aggregates while the usual console output continues. Single runs are passed on but
// not kept, so a benchmark without repetitions would be missing from times.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::map<std::string, double>> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate) {
                // The time is in the benchmark's display unit. The quotients in main hold because
                // all five use the same one.
                times[r.run_name.function_name][r.aggregate_name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // After Initialize, which takes the library's options out of argv, and before the first
    // benchmark, which needs the screen manager running.
    setUp();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Creates an empty entry when a filter excluded the memcpy benchmark; the check below then
    // leaves out the whole table.
    const auto& ref = reporter.times["BM_memcpyFrame"];
    if (ref.count("median") && ref.count("p99")) {
        std::printf("\nratio to memcpy of one 2,457,600-byte frame (median, p99):\n");
        for (const char* name : {"BM_busyFrame", "BM_popupFrame", "BM_popupCapture", "BM_screenChange"}) {
            auto it = reporter.times.find(name);
            // A benchmark that was filtered out or gave no aggregates is passed over, which also
            // keeps the at() calls below from throwing.
            if (it == reporter.times.end() || !it->second.count("median")) continue;
            std::printf("  %-16s %6.2f %6.2f\n", name, it->second.at("median") / ref.at("median"),
                        it->second.at("p99") / ref.at("p99"));
        }
    }
    benchmark::Shutdown();
    return 0;
}
