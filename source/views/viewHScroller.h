#pragma once
// The horizontal scroller: shows a row of child views through a window and
// reports the scroll offset to the screen, which moves its children.
#include "views/views.h"

#include <cstdint>

enum T_SCROLL_STATE : uint8_t {
    SCROLL_IDLE = 0,
    SCROLL_TOUCHED = 1,
    SCROLL_IN_USE = 2,
    SCROLL_FREEWHEELING = 3,
};

struct T_HORIZONTAL_SCROLL_VIEW {
    const T_VIEW* const* childViews;
    void (*onScrolled)(int16_t offset);
    uint32_t backgroundColor;  // tint of the edge gradients
    int16_t totalElementsWidth;
    int16_t scrollStart;
    int16_t scrollOffset;
    int16_t previousOffset;
    int16_t previousTimeStamp;
    T_SCROLL_STATE scrollState;
};

void viewHorizontalScrollInit(T_VIEW* view);
