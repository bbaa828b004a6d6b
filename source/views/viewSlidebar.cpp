// The slide bar.
//
// Not yet: the knob images and following the finger; the bars are plain
// rectangles and the selection changes only through the operations.
#include "views/viewSlidebar.h"

#include "font/font.h"
#include "graphics/bitmapMemory.h"
#include "graphics/draw.h"
#include "views/viewFill.h"

#include <cstdio>

namespace {

T_SLIDEBAR_VIEW* barOf(const T_VIEW* view) {
    if (view == nullptr || view->viewData == nullptr || view->childData == nullptr) {
        return nullptr;
    }
    return static_cast<T_SLIDEBAR_VIEW*>(view->childData);
}

// Needs a view with viewData; the callers have checked that through barOf.
bool isEnabled(const T_VIEW* view) { return (view->viewData->properties & VIEW_ENABLED) != 0; }

// Only a single bar shows its value, so with several bars this does nothing. It has to run after
// each change of selection, because drawing uses the bitmap as it is.
void renderValue(T_VIEW* view, T_SLIDEBAR_VIEW* bar) {
    if (bar->noOfBars != 1 || view->viewStyle == nullptr) {
        return;
    }
    char text[4];
    // The remainder keeps the text to two digits and the terminator: 42 gives "42", 105 gives "5".
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(bar->selection % 100));
    font_renderString(&bar->valueText, text, view->viewStyle->selectedFgColor, view->viewStyle->fontSize);
}

void slidebarDraw(T_VIEW* view, const T_CLIPPING* clipping, int16_t x, int16_t y) {
    T_SLIDEBAR_VIEW* bar = barOf(view);
    if (bar == nullptr || view->viewStyle == nullptr) {
        return;
    }
    const T_VIEW_STYLE* style = view->viewStyle;
    const int width = view->viewData->width;
    const bool single = bar->noOfBars == 1;
    // A single bar is divided into maxSelection steps, otherwise there is one segment for each
    // bar. Zero segments must leave before the division below.
    const int segments = single ? bar->maxSelection : bar->noOfBars;
    if (segments <= 0) {
        return;
    }
    // Whole pixels only: a width of 200 with 7 bars gives 28 each, and the last 4 pixels on the
    // right stay unused.
    const int segment = width / segments;
    const bool enabled = isEnabled(view);
    const int top = y;
    if (single) {
        view_fillRectangle(x + bar->barSpacing / 2, top, width - bar->barSpacing, bar->barHeight,
                           enabled ? style->normalBgColor : style->selectedBgColor);
        // A disabled single bar is one plain rectangle in selectedBgColor, without filling or
        // value.
        if (!enabled) {
            return;
        }
        // The filling grows by whole segments: width 210 with maxSelection 10 gives 21 a step, so
        // selection 4 fills 84 pixels.
        const int fill = bar->selection * segment;
        view_fillRectangle(x + bar->barSpacing / 2, top, fill, bar->barHeight, style->selectedBgColor);
        if (bar->valueText != nullptr) {
            const T_IMAGE_HEADER& image = bar->valueText->imageHeader;
            const int centreX = x + bar->barSpacing / 2 + fill;
            // The value is centred 32 pixels above the middle of the bar: with top 100 and
            // barHeight 20 its centre is at 100 + 10 - 32 = 78.
            const int centreY = top + (bar->barHeight + 1) / 2 - 32;
            draw_image(bar->valueText, clipping, static_cast<int16_t>(centreX - image.widthActual / 2),
                       static_cast<int16_t>(centreY - image.heightActual / 2), 255);
        }
        return;
    }
    for (int i = 0; i < segments; ++i) {
        // For selection 3 an enabled row lights bars 0, 1 and 2, a disabled one just bar 2.
        // Selection 0 lights none.
        const bool lit = enabled ? i < bar->selection : i == bar->selection - 1;
        // Half of barSpacing is left free on both sides: a segment of 40 with spacing 6 has its
        // bar at 3, 34 wide.
        view_fillRectangle(x + i * segment + bar->barSpacing / 2, top, segment - bar->barSpacing, bar->barHeight,
                           lit ? style->selectedBgColor : style->normalBgColor);
    }
}

const T_CHILD_METHODS slidebarMethods = {
    slidebarDraw, nullptr, nullptr, nullptr, nullptr,
};

// A step past either end is dropped without a callback. The sum is an int, so 0 - 1 is -1 and
// fails the range test instead of wrapping to 255.
void step(T_VIEW* view, int delta) {
    T_SLIDEBAR_VIEW* bar = barOf(view);
    if (bar == nullptr) {
        return;
    }
    const int old = bar->selection;
    const int next = old + delta;
    if (next < bar->minSelection || next > bar->maxSelection) {
        return;
    }
    // Stored before the callback, so that the receiver can read or replace the new selection in
    // the view itself.
    bar->selection = static_cast<uint8_t>(next);
    if (bar->onSelectChanged != nullptr) {
        bar->onSelectChanged(view, bar->selection, static_cast<uint8_t>(old));
    }
    // The callback may have put the selection back.
    renderValue(view, bar);
}

}  // namespace

void viewSlidebarInit(T_VIEW* view) {
    if (view == nullptr || view->viewData == nullptr) {
        return;
    }
    T_SLIDEBAR_VIEW* bar = barOf(view);
    if (bar == nullptr || view->viewStyle == nullptr) {
        view->viewData->properties = 0;
        return;
    }
    if (bar->selection < bar->minSelection) {
        bar->selection = bar->minSelection;
    }
    // Tested last, so maxSelection wins if the two limits contradict each other.
    if (bar->selection > bar->maxSelection) {
        bar->selection = bar->maxSelection;
    }
    // Alignment and the touch area work with this height, so it has to follow barHeight.
    view->viewData->height = bar->barHeight;
    view->viewData->methods = &slidebarMethods;
    // slidebarDraw shows the value only on an enabled bar, so a disabled one needs no bitmap yet.
    if (isEnabled(view)) {
        renderValue(view, bar);
    }
}

void viewSlidebarSelect(T_VIEW* view, uint8_t value) {
    T_SLIDEBAR_VIEW* bar = barOf(view);
    // Only the upper limit is tested; a larger value leaves both the selection and its text as
    // they were.
    if (bar == nullptr || value > bar->maxSelection) {
        return;
    }
    bar->selection = value;
    renderValue(view, bar);
}

void viewSlideBarSelectNext(T_VIEW* view) { step(view, 1); }

void viewSlideBarSelectPrevious(T_VIEW* view) { step(view, -1); }
