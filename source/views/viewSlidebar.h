#pragma once
// The slide bar: a row of separate bars (noOfBars > 1) filled up to the
// selection, or one bar with maxSelection steps and its value above the
// selection point.
//
// This version draws its bars as plain rectangles (no knob images) and is
// not dragged: the screen steps it with the next / previous operations.
#include "views/views.h"

#include <cstdint>

struct T_BITMAP;

struct T_SLIDEBAR_VIEW {
    uint8_t barHeight;
    uint8_t barSpacing;
    uint8_t noOfBars;
    uint8_t minSelection;
    uint8_t maxSelection;
    uint8_t selection;
    uint8_t sliderId;
    // Told every step of the next / previous operations.
    void (*onSelectChanged)(T_VIEW* view, uint8_t newSelection, uint8_t oldSelection);
    T_BITMAP* valueText;  // the rendered value of a single bar
};

// Without child data or style the properties become 0. Limits the
// selection to minSelection..maxSelection, sets the height and renders the
// value text of a single bar.
void viewSlidebarInit(T_VIEW* view);
// Sets the selection to value when value <= maxSelection (no callback).
void viewSlidebarSelect(T_VIEW* view, uint8_t value);
// One step up / down within minSelection..maxSelection, with onSelectChanged.
void viewSlideBarSelectNext(T_VIEW* view);
void viewSlideBarSelectPrevious(T_VIEW* view);
