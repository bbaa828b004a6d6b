#pragma once
// The view pager: a row of pages (one view list each) swiped horizontally.
#include "views/views.h"

#include <cstdint>

enum viewpager_state_t : uint8_t {
    VIEWPAGER_IDLE = 0,
    VIEWPAGER_IN_USE = 1,     // following the finger
    VIEWPAGER_RETURNING = 2,  // gliding back to xoffset 0
};

// Child data of a pager view. The view's width and height (viewData) are
// the page size.
struct T_PAGER_VIEW {
    int16_t xoffset;  // horizontal shift of the pages while swiping
    uint8_t noOfPages;
    uint8_t currentPage;
    viewpager_state_t state;
    void (*onPageChange)(T_VIEW* view, uint8_t previousPage, bool isFirst, bool isLast);
    const T_VIEW* const* const* pages;  // one view list per page
};

// Swipe thresholds in pixels of finger travel.
constexpr int16_t VIEWPAGER_DRAG_LEFT = -8;    // a drag starts below this
constexpr int16_t VIEWPAGER_DRAG_RIGHT = 9;    // or at this and above
constexpr int16_t VIEWPAGER_PAGE_CHANGE = 120; // beyond this a page changes on release
constexpr int16_t VIEWPAGER_OVERDRAG = 89;     // half-speed follow at the ends up to this
constexpr int16_t VIEWPAGER_GLIDE_STEP = 90;   // largest glide step per frame
constexpr int16_t VIEWPAGER_TURN_START = 599;  // xoffset a turned page glides in from

void viewpagerInit(T_VIEW* view);
uint8_t viewpagerGetCurrentPage(T_VIEW* view);
// Turns one page (when it exists); the new page glides in.
void viewpagerToPageLeft(T_VIEW* view);
void viewpagerToPageRight(T_VIEW* view);
bool viewpagerIdle(T_VIEW* view);
