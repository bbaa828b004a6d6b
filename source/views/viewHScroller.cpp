// The horizontal scroller.
//
// Placeholder: the children are drawn through the window at offset 0 and
// get the touches that fall inside it, so the first canisters of the
// refill screen show unscrolled and can be marked. Missing: dragging,
// gliding, the offset limits and the edge gradients (32793, 32794) tinted
// with backgroundColor.
#include "views/viewHScroller.h"

#include "src/diagLog.h"

namespace {

T_HORIZONTAL_SCROLL_VIEW* scrollerOf(const T_VIEW* view) {
    if (view == nullptr || view->viewData == nullptr || view->childData == nullptr) return nullptr;
    return static_cast<T_HORIZONTAL_SCROLL_VIEW*>(view->childData);
}

T_CLIPPING windowOf(const T_VIEW* view, const T_CLIPPING* clipping) {
    T_CLIPPING window;
    window.clipLeft = static_cast<int16_t>(clipping->clipLeft + view->marginX);
    window.clipTop = static_cast<int16_t>(clipping->clipTop + view->marginY);
    window.clipRight = static_cast<int16_t>(window.clipLeft + view->viewData->width - 1);
    window.clipBottom = static_cast<int16_t>(window.clipTop + view->viewData->height - 1);
    return window;
}

void scrollerDraw(T_VIEW* view, const T_CLIPPING* clipping, int16_t, int16_t) {
    T_HORIZONTAL_SCROLL_VIEW* scroller = scrollerOf(view);
    if (scroller == nullptr || clipping == nullptr || scroller->childViews == nullptr) return;
    T_CLIPPING window = windowOf(view, clipping);
    viewsDraw(scroller->childViews, &window, 0, 0);
}

bool scrollerTouch(T_VIEW* view, const T_CLIPPING* clipping, const T_TOUCH_DATA* touch) {
    T_HORIZONTAL_SCROLL_VIEW* scroller = scrollerOf(view);
    if (scroller == nullptr || clipping == nullptr || touch == nullptr || scroller->childViews == nullptr) return false;
    T_CLIPPING window = windowOf(view, clipping);
    return updateViews(scroller->childViews, &window, touch);
}

const T_CHILD_METHODS scrollerMethods = {scrollerDraw, nullptr, scrollerTouch, nullptr, nullptr};

}  // namespace

void viewHorizontalScrollInit(T_VIEW* view) {
    T_HORIZONTAL_SCROLL_VIEW* scroller = scrollerOf(view);
    if (scroller == nullptr) {
        if (view != nullptr && view->viewData != nullptr) view->viewData->properties = 0;
        return;
    }
    diag_logmsg(LOG_VIEWS | LOG_DEBUG, "horizontal scroller without scrolling (not built yet)");
    view->viewData->methods = &scrollerMethods;
    view->viewData->properties |= VIEW_TOUCH_UPDATES;
    if (scroller->childViews == nullptr || scroller->childViews[0] == nullptr || scroller->onScrolled == nullptr) {
        view->viewData->properties = 0;
        return;
    }
    scroller->scrollState = SCROLL_IDLE;
    scroller->scrollStart = 0;
    scroller->scrollOffset = 0;
    scroller->previousOffset = 0;
    scroller->onScrolled(0);
    viewsInit(scroller->childViews);
}
