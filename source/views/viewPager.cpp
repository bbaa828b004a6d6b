// The view pager.
#include "views/viewPager.h"

#include "screens/screens.h"
#include "src/diagLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The clipping that no touch lies in: a pressed view on a page that was
// swiped away sees its stray release.
constexpr T_CLIPPING NOWHERE = {-1, -1, -1, -1};

T_PAGER_VIEW* pagerOf(const T_VIEW* view) {
    if (view == nullptr || view->childData == nullptr) {
        return nullptr;
    }
    return static_cast<T_PAGER_VIEW*>(view->childData);
}

// Gives null for a page outside 0..noOfPages-1 or a pager without pages, so callers may pass a
// neighbour's number without reading past the table.
const T_VIEW* const* pageList(const T_PAGER_VIEW* pager, int page) {
    if (pager->pages == nullptr || page < 0 || page >= pager->noOfPages) {
        return nullptr;
    }
    return pager->pages[page];
}

// The sum is done as int, so page 255 does not wrap to 0, and with no pages 0 + 1 < 0 is false.
bool hasNext(const T_PAGER_VIEW* pager) { return pager->currentPage + 1 < pager->noOfPages; }
bool hasPrevious(const T_PAGER_VIEW* pager) { return pager->currentPage > 0; }

int16_t viewWidth(const T_VIEW* view) { return static_cast<int16_t>(view->viewData->width); }

// The text lives in one static buffer shared by all pagers and is overwritten by the next call.
// Only the last digit of each number is shown: page 12 of 15 reads "pager 2/5".
const char* pagerAsString(T_VIEW* view) {
    static char text[16];
    const T_PAGER_VIEW* pager = pagerOf(view);
    if (pager == nullptr) {
        return nullptr;
    }
    std::snprintf(text, sizeof text, "pager %u/%u", static_cast<unsigned>((pager->currentPage + 1) % 10),
                  static_cast<unsigned>(pager->noOfPages % 10));
    return text;
}

// Call it after currentPage has changed, since the first and last flags are taken from the new
// page. With equal pages, as from viewpagerInit, nothing is logged but the callback still runs. A
// single page is both first and last.
void notifyPageChange(T_VIEW* view, uint8_t previousPage) {
    T_PAGER_VIEW* pager = pagerOf(view);
    if (previousPage != pager->currentPage) {
        diag_logmsg(LOG_VIEWS | LOG_DEBUG, "swiped %s", pagerAsString(view));
    }
    if (pager->onPageChange != nullptr) {
        pager->onPageChange(view, previousPage, pager->currentPage == 0,
                            pager->currentPage == pager->noOfPages - 1);
    }
}

void pagerDraw(T_VIEW* view, const T_CLIPPING* clipping, int16_t x, int16_t y) {
    T_PAGER_VIEW* pager = pagerOf(view);
    if (pager == nullptr || clipping == nullptr) {
        return;
    }
    // The glide runs here, one step per drawn frame: half of the remaining shift, at most 90
    // pixels. From 599 it goes 509, 419, 329, 239, 149, 75, 38, 19 and so on. At a shift of 1 the
    // half is 0, which ends the glide and makes the pager idle.
    if (pager->state == VIEWPAGER_RETURNING) {
        const int16_t step = static_cast<int16_t>(std::clamp(pager->xoffset / 2, -static_cast<int>(VIEWPAGER_GLIDE_STEP),
                                                             static_cast<int>(VIEWPAGER_GLIDE_STEP)));
        if (step != 0) {
            pager->xoffset = static_cast<int16_t>(pager->xoffset - step);
            // Asks for the next frame, as the glide moves on only when the pager is drawn.
            screen_invalidate();
        } else {
            pager->xoffset = 0;
            pager->state = VIEWPAGER_IDLE;
        }
    }
    const int16_t width = viewWidth(view);
    const T_CLIPPING pageClipping = {clipping->clipLeft, y, clipping->clipRight,
                                     static_cast<int16_t>(y + view->viewData->height)};
    viewsDraw(pageList(pager, pager->currentPage), &pageClipping, static_cast<int16_t>(x + pager->xoffset), y);
    // A shift to the right uncovers the previous page at the left edge. With a width of 600 and a
    // shift of 200 it is drawn at x - 400, directly beside the current page. The next page mirrors
    // this for a shift to the left.
    if (pager->xoffset > 0 && hasPrevious(pager)) {
        viewsDraw(pageList(pager, pager->currentPage - 1), &pageClipping,
                  static_cast<int16_t>(x + pager->xoffset - width), y);
    }
    if (pager->xoffset < 0 && hasNext(pager)) {
        viewsDraw(pageList(pager, pager->currentPage + 1), &pageClipping,
                  static_cast<int16_t>(x + pager->xoffset + width), y);
    }
}

// The swipe rules; only with more than one page.
void pagerSwipe(T_VIEW* view, T_PAGER_VIEW* pager, const T_TOUCH_DATA* touch) {
    const bool lifted = touch->state == TOUCH_RELEASE || touch->state == TOUCH_IDLE;
    if (lifted && pager->state == VIEWPAGER_IN_USE) {
        // Set for every lifted drag, so one that was too short for a page change glides back to 0
        // as well.
        pager->state = VIEWPAGER_RETURNING;
        const uint8_t previousPage = pager->currentPage;
        if (pager->xoffset < -VIEWPAGER_PAGE_CHANGE && hasNext(pager)) {
            pager->currentPage++;
            notifyPageChange(view, previousPage);
            // The new page already stood one width to the right, so adding the width keeps it in
            // place while it becomes the current one. With a width of 600 a shift of -200 becomes
            // 400, and the glide starts from there without a jump.
            pager->xoffset = static_cast<int16_t>(pager->xoffset + viewWidth(view));
        } else if (pager->xoffset > VIEWPAGER_PAGE_CHANGE && hasPrevious(pager)) {
            pager->currentPage--;
            notifyPageChange(view, previousPage);
            pager->xoffset = static_cast<int16_t>(pager->xoffset - viewWidth(view));
        }
        // The views of the page left behind may still be pressed; this lets them see the release,
        // outside of their area.
        if (pager->currentPage != previousPage) {
            updateViews(pageList(pager, previousPage), &NOWHERE, touch);
        }
    } else if (touch->state == TOUCH_PRESSED && pager->state != VIEWPAGER_IDLE) {
        const int16_t d = touch->t1xDelta;
        // Towards an existing page the shift equals the finger travel. At an end it is half of
        // that, so -60 gives -30, and beyond 89 pixels it stays where it was, at most 44 pixels
        // out.
        if ((d <= 0 && hasNext(pager)) || (d > 0 && hasPrevious(pager))) {
            pager->xoffset = d;
        } else if (std::abs(d) <= VIEWPAGER_OVERDRAG) {
            pager->xoffset = static_cast<int16_t>(d / 2);
        }
    } else if (touch->state == TOUCH_PRESSED && pager->state == VIEWPAGER_IDLE) {
        const int16_t d = touch->t1xDelta;
        // Small movements stay a tap: -8 to 8 leave the pager idle, -9 or 9 start the drag. The
        // pages begin to move with the next touch update.
        if (d < VIEWPAGER_DRAG_LEFT || d >= VIEWPAGER_DRAG_RIGHT) {
            pager->state = VIEWPAGER_IN_USE;
        }
    }
}

bool pagerTouchChange(T_VIEW* view, const T_CLIPPING* clipping, const T_TOUCH_DATA* touch) {
    T_PAGER_VIEW* pager = pagerOf(view);
    if (pager == nullptr || touch == nullptr) {
        return false;
    }
    bool redraw = false;
    // The swipe is handled before the page gets the touch. A release that ends a drag has then set
    // VIEWPAGER_RETURNING, so the current page does not take it for a tap.
    if (pager->noOfPages > 1) {
        pagerSwipe(view, pager, touch);
    }
    // Every number of pages: a single page must still take taps.
    if (pager->state != VIEWPAGER_RETURNING) {
        redraw |= updateViews(pageList(pager, pager->currentPage), clipping, touch);
    }
    // True while a drag or glide is going on, even if no view on the page changed, because the
    // pages themselves are moving.
    return redraw || pager->state != VIEWPAGER_IDLE;
}

const T_CHILD_METHODS pagerMethods = {
    pagerDraw, nullptr, pagerTouchChange, nullptr, pagerAsString,
};

}  // namespace

void viewpagerInit(T_VIEW* view) {
    T_PAGER_VIEW* pager = pagerOf(view);
    if (pager == nullptr || view->viewData == nullptr) {
        return;
    }
    view->viewData->methods = &pagerMethods;
    view->viewData->properties |= VIEW_TOUCH_UPDATES;
    pager->state = VIEWPAGER_IDLE;
    // A screen left during a glide must not come back shifted.
    pager->xoffset = 0;
    // currentPage is not reset, so the pager comes back on the page it was left on. All pages are
    // initialised, not just the current one, because a swipe draws a neighbour at once.
    for (int page = 0; page < pager->noOfPages; page++) {
        viewsInit(pageList(pager, page));
    }
    // Comes last so that the callback finds the views initialised and can set up whatever depends
    // on the first or last page.
    notifyPageChange(view, pager->currentPage);
}

uint8_t viewpagerGetCurrentPage(T_VIEW* view) {
    const T_PAGER_VIEW* pager = pagerOf(view);
    return pager != nullptr ? pager->currentPage : 0;
}

void viewpagerToPageLeft(T_VIEW* view) {
    T_PAGER_VIEW* pager = pagerOf(view);
    if (pager == nullptr || !hasPrevious(pager)) {
        return;
    }
    const uint8_t previousPage = pager->currentPage;
    pager->currentPage--;
    // The page to the left is now the current one, so it starts at a negative shift and glides in
    // from the left, while the old page follows as its right neighbour. viewpagerToPageRight does
    // the same with the sign turned.
    pager->xoffset = -VIEWPAGER_TURN_START;
    pager->state = VIEWPAGER_RETURNING;
    notifyPageChange(view, previousPage);
}

void viewpagerToPageRight(T_VIEW* view) {
    T_PAGER_VIEW* pager = pagerOf(view);
    if (pager == nullptr || !hasNext(pager)) {
        return;
    }
    const uint8_t previousPage = pager->currentPage;
    pager->currentPage++;
    pager->xoffset = VIEWPAGER_TURN_START;
    pager->state = VIEWPAGER_RETURNING;
    notifyPageChange(view, previousPage);
}

bool viewpagerIdle(T_VIEW* view) {
    const T_PAGER_VIEW* pager = pagerOf(view);
    // A view without pager data counts as idle, so nobody waits for a glide that cannot end.
    return pager == nullptr || pager->state == VIEWPAGER_IDLE;
}
