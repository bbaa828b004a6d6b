/*
 * Lets view code run without a display and makes its effects readable. A test sets msTicker,
 * produces touch records through the real driver with TouchBuilder, and hands them to Pass, which
 * runs updateViews over a list. RecordingView logs the calls that come back, and HeadlessFrame
 * holds the pixels that were drawn. The ticker, touch driver, drawing context, media lookup and
 * pool are global, so their helpers affect whatever else runs in the process, and those with
 * destructors undo their setup there.
 */
#include "viewTestSupport.h"

#include "bsp/sysTick.h"
#include "graphics/bitmap.h"
#include "main_application.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

namespace view_test {

// ---- Time --------------------------------------------------------------------

void SetTicker(uint16_t ms) { msTicker.store(ms); }
// The sum is cut to 16 bits, so 65,530 + 10 = 65,540 becomes 4.
void Tick(uint16_t ms) { msTicker.store(static_cast<uint16_t>(msTicker.load() + ms)); }
uint16_t Now() { return msTicker.load(); }

// ---- Touch -------------------------------------------------------------------

TouchBuilder::TouchBuilder() {
    touch_event(TOUCH_RECORD_END, 0, 0);
    // Release pass (if a finger was down), then idle.
    for (int i = 0; i < 3; i++) {
        read();
    }
}

const T_TOUCH_DATA& TouchBuilder::read() {
    // The record is copied into the builder. The returned reference therefore stays valid, but its
    // content changes with the next pass; copy it to compare two passes.
    record = *touch_read();
    return record;
}

const T_TOUCH_DATA& TouchBuilder::Down(int16_t px, int16_t py) {
    x = px;
    y = py;
    touch_event(TOUCH_RECORD_BEGIN, x, y);
    return read();
}

const T_TOUCH_DATA& TouchBuilder::Move(int16_t dx, int16_t dy) {
    // Steps add up from the last position: Down(100, 200) and two Move(10, 0) calls send x = 110,
    // then x = 120.
    x = static_cast<int16_t>(x + dx);
    y = static_cast<int16_t>(y + dy);
    touch_event(TOUCH_RECORD_UPDATE, x, y);
    return read();
}

const T_TOUCH_DATA& TouchBuilder::Up() {
    touch_event(TOUCH_RECORD_END, x, y);
    return read();
}

const T_TOUCH_DATA& TouchBuilder::Idle() {
    // Sends the same event as Up(). Whether the pass reads as release or idle depends on the
    // driver's state from the pass before.
    touch_event(TOUCH_RECORD_END, x, y);
    return read();
}

bool Pass(const T_VIEW* const* list, const T_TOUCH_DATA& touch, const T_CLIPPING& clipping) {
    return updateViews(list, &clipping, &touch);
}

// ---- Recording view ----------------------------------------------------------

namespace {

// Valid only for views built by RecordingView, whose constructor stores its own address in
// childData.
RecordingView* recorderOf(T_VIEW* view) { return static_cast<RecordingView*>(view->childData); }

void recordDraw(T_VIEW* view, const T_CLIPPING* clipping, int16_t x, int16_t y) {
    Call c{CallKind::Draw, Now()};
    c.x = x;
    c.y = y;
    // Copied by value, so the record keeps what this call saw even if the caller reuses its
    // rectangle.
    c.clipping = *clipping;
    recorderOf(view)->calls.push_back(c);
}

bool recordHandler(T_VIEW* view, const T_CLIPPING* clipping, uint16_t nowMs) {
    // Stores the time passed in by the caller, while the other recorders read msTicker themselves.
    Call c{CallKind::Handler, nowMs};
    c.clipping = *clipping;
    recorderOf(view)->calls.push_back(c);
    return recorderOf(view)->handlerResult;
}

bool recordTouch(T_VIEW* view, const T_CLIPPING* clipping, const T_TOUCH_DATA* touch) {
    Call c{CallKind::TouchChange, Now()};
    c.clipping = *clipping;
    c.touch = *touch;
    recorderOf(view)->calls.push_back(c);
    return recorderOf(view)->touchResult;
}

bool recordPress(T_VIEW* view, T_PRESS_CLICKED_EVENT event) {
    Call c{CallKind::PressChange, Now()};
    c.event = event;
    recorderOf(view)->calls.push_back(c);
    return recorderOf(view)->pressResult;
}

const char* recordAsString(T_VIEW*) { return "recording view"; }

// Initialised by position, so the order has to follow the fields of T_CHILD_METHODS.
const T_CHILD_METHODS recordingMethods = {recordDraw, recordHandler, recordTouch, recordPress, recordAsString};

void recordInit(T_VIEW* view) {
    RecordingView* r = recorderOf(view);
    r->calls.push_back(Call{CallKind::Init, Now()});
    // Init is recorded in both cases. Without the methods, viewData->methods keeps the null from
    // the constructor, and later calls through it cannot be recorded.
    if (r->installMethods) {
        view->viewData->methods = &recordingMethods;
    }
}

void recordChosen(T_VIEW* view, uint8_t detail) {
    Call c{CallKind::Chosen, Now()};
    c.detail = detail;
    recorderOf(view)->calls.push_back(c);
}

}  // namespace

RecordingView::RecordingView(const char* name, int16_t marginX, int16_t marginY, uint16_t width, uint16_t height,
                             uint16_t properties) {
    data.width = width;
    data.height = height;
    data.methods = nullptr;
    data.properties = properties;
    view.init = recordInit;
    view.marginX = marginX;
    view.marginY = marginY;
    view.viewData = &data;
    view.viewStyle = nullptr;
    // The recorders find their way back through this pointer, and viewData points into the same
    // object, so a copy would still refer to the original.
    view.childData = this;
    view.onChosen = recordChosen;
    view.name = name;
}

std::vector<T_PRESS_CLICKED_EVENT> RecordingView::Presses() const {
    std::vector<T_PRESS_CLICKED_EVENT> out;
    for (const Call& c : calls) {
        if (c.kind == CallKind::PressChange) out.push_back(c.event);
    }
    return out;
}

std::vector<uint16_t> RecordingView::PressTimes(T_PRESS_CLICKED_EVENT event) const {
    std::vector<uint16_t> out;
    for (const Call& c : calls) {
        if (c.kind == CallKind::PressChange && c.event == event) out.push_back(c.now);
    }
    return out;
}

int RecordingView::Count(CallKind kind) const {
    int n = 0;
    for (const Call& c : calls) n += c.kind == kind;
    return n;
}

// The raw pointer from get() carries no length, so the null entry marks the end. The list stores
// pointers only, and the views must outlive it.
ViewList::ViewList(std::initializer_list<const T_VIEW*> views) : items(views) { items.push_back(nullptr); }

// ---- Headless drawing --------------------------------------------------------

HeadlessFrame::HeadlessFrame(uint32_t argb) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SCREEN_WIDTH, SCREEN_HEIGHT);
    cr = cairo_create(surface);
    draw_setCairo(cr);
    Clear(argb);
}

HeadlessFrame::~HeadlessFrame() {
    // The context is withdrawn before it is destroyed, so drawing code is not left with a dangling
    // pointer. With two frames alive, destroying either one clears the setting for both.
    draw_setCairo(nullptr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void HeadlessFrame::Clear(uint32_t argb) {
    // Cairo requires a flush before direct access to the pixels, and mark_dirty after writing so
    // that it drops anything it cached.
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < SCREEN_HEIGHT; row++) {
        for (int col = 0; col < SCREEN_WIDTH; col++) {
            // The stride is in bytes: at 2,400 bytes per row, pixel (2, 1) starts at 2,400 + 8 =
            // 2,408. ARGB32 is stored in native byte order, so the value is copied as it is.
            std::memcpy(data + row * stride + 4 * col, &argb, 4);
        }
    }
    cairo_surface_mark_dirty(surface);
}

uint32_t HeadlessFrame::Pixel(int x, int y) {
    // The 0 returned here looks the same as a fully transparent pixel inside the frame.
    if (x < 0 || y < 0 || x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT) {
        return 0;
    }
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    uint32_t v;
    std::memcpy(&v, data + y * cairo_image_surface_get_stride(surface) + 4 * x, 4);
    return v;
}

int HeadlessFrame::CountPixels(int x0, int y0, int x1, int y1, const std::function<bool(uint32_t)>& predicate) {
    int n = 0;
    // Both corners are included: (0, 0) to (9, 9) tests 100 pixels. Positions outside the frame
    // are passed to the predicate as 0.
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            n += predicate(Pixel(x, y)) ? 1 : 0;
        }
    }
    return n;
}

bool HeadlessFrame::BoundingBox(uint32_t argb, int* x0, int* y0, int* x1, int* y1) {
    // The limits start inverted, so the first differing pixel sets all four; one lone pixel at (5,
    // 7) gives 5, 7, 5, 7. If none differs, right stays -1 and the outputs are left unwritten.
    int left = SCREEN_WIDTH, top = SCREEN_HEIGHT, right = -1, bottom = -1;
    for (int y = 0; y < SCREEN_HEIGHT; y++) {
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            if (Pixel(x, y) != argb) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) return false;
    *x0 = left;
    *y0 = top;
    *x1 = right;
    *y1 = bottom;
    return true;
}

bool HeadlessFrame::WritePng(const std::string& path) {
    cairo_surface_flush(surface);
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// ---- Media and pool ----------------------------------------------------------

namespace {

std::map<uint16_t, std::vector<uint8_t>>& images() {
    static std::map<uint16_t, std::vector<uint8_t>> m;
    return m;
}

// The pointer leads into the stored vector. Adding other ids does not move it, but Remove, a new
// image under the same id, or the end of FakeMedia makes it invalid.
const uint8_t* fakeLookup(uint16_t mediaId, uint32_t* entryLength) {
    const auto it = images().find(mediaId);
    if (it == images().end()) {
        if (entryLength != nullptr) *entryLength = 0;
        return nullptr;
    }
    if (entryLength != nullptr) *entryLength = static_cast<uint32_t>(it->second.size());
    return it->second.data();
}

T_BITMAP* fillers[64];

}  // namespace

FakeMedia::FakeMedia() {
    images().clear();
    bitmap_setMediaLookup(fakeLookup);
}

FakeMedia::~FakeMedia() {
    // The lookup is withdrawn before the images are freed, so no new lookup can reach them.
    bitmap_setMediaLookup(nullptr);
    images().clear();
}

void FakeMedia::AddSolid(uint16_t mediaId, uint16_t width, uint16_t height, uint32_t argb) {
    AddPainted(mediaId, width, height, [argb](int, int) { return argb; });
}

void FakeMedia::AddPainted(uint16_t mediaId, uint16_t width, uint16_t height,
                           const std::function<uint32_t(int x, int y)>& paint) {
    std::vector<uint8_t> entry(IMAGE_HEADER_SIZE + 4u * width * height, 0);
    T_IMAGE_HEADER header{};
    header.type = 4;
    header.widthVisible = header.widthActual = width;
    header.heightVisible = header.heightActual = height;
    header.colorMode = COLOR_MODE_ARGB32;
    std::memcpy(entry.data(), &header, IMAGE_DATA_OFFSET);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const uint32_t v = paint(x, y);
            // Rows are packed without padding: in an image 3 pixels wide, pixel (2, 1) has index 1
            // * 3 + 2 = 5 and starts 20 bytes after IMAGE_DATA_OFFSET.
            std::memcpy(entry.data() + IMAGE_DATA_OFFSET + 4u * (y * width + x), &v, 4);
        }
    }
    images()[mediaId] = std::move(entry);
}

void FakeMedia::Remove(uint16_t mediaId) { images().erase(mediaId); }

void FillPool() {
    size_t used = 0;
    // Repeats a size while it fits and halves it when it does not. Starting at 1,024 with 700
    // bytes free, and ignoring overhead, it takes 512, 128, 32, 16, 8 and 4. It ends below 4 bytes
    // or when the filler slots run out.
    for (uint32_t size = BITMAP_MEMORY_SIZE; size >= 4 && used < sizeof fillers / sizeof fillers[0];) {
        // A slot still in use counts as a failed try, so a second call takes nothing while the
        // first slot is set.
        if (fillers[used] == nullptr && bitmapMemory_Allocate(&fillers[used], size) != nullptr) {
            used++;
        } else {
            size /= 2;
        }
    }
}

void UnfillPool() {
    for (T_BITMAP*& f : fillers) {
        bitmapMemory_Release(&f);
    }
}

// ---- Log ---------------------------------------------------------------------

void ClearLog() { viewLog().clear(); }

int CountLogged(const std::string& text, uint16_t moduleAndType) {
    int n = 0;
    for (const LogLine& l : viewLog()) {
        n += l.text == text && (moduleAndType == 0 || l.moduleAndType == moduleAndType);
    }
    return n;
}

std::string LogText() {
    std::string s;
    char head[16];
    for (const LogLine& l : viewLog()) {
        // Four hex digits with leading zeros keep the texts aligned: 0x1A2 is printed as "01a2 ".
        std::snprintf(head, sizeof head, "%04x ", l.moduleAndType);
        s += head + l.text + "\n";
    }
    return s;
}

}  // namespace view_test
