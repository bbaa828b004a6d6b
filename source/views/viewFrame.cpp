// The frame view.
#include "views/viewFrame.h"

#include "views/viewFill.h"

namespace {

// x and y count from the clipping's top left corner. Only that corner is used: the boxes are cut
// at the screen edges, not at the clipping.
void frameDraw(T_VIEW* view, const T_CLIPPING* clipping, int16_t x, int16_t y) {
    if (view->childData == nullptr || view->viewStyle == nullptr) {
        return;
    }
    const T_FRAME_VIEW* frame = static_cast<const T_FRAME_VIEW*>(view->childData);
    const T_VIEW_STYLE* style = view->viewStyle;
    const int X = clipping->clipLeft + x;
    const int Y = clipping->clipTop + y;
    const int width = view->viewData->width;
    const int height = view->viewData->height;
    if (frame->fillBackground) {
        // Each offset moves its own edge, positive to the right or down. With width 100, left 2
        // and right -2 the fill starts at X + 2 and is 96 wide. It comes first so that the border
        // is painted over it.
        view_fillRectangle(X + frame->leftBackgroundOffset, Y + frame->topBackgroundOffset,
                           width + frame->rightBackgroundOffset - frame->leftBackgroundOffset,
                           height + frame->bottomBackgroundOffset - frame->topBackgroundOffset,
                           style->disabledBgColor);
    }
    const int b = frame->borderWidth;
    if (b == 0) {
        return;
    }
    view_fillRectangle(X, Y, width, b, style->disabledFgColor);
    // With height 50 and b = 2 the top bar takes rows 0 and 1, the bottom bar rows 49 and 50, and
    // the sides the 47 rows from 2 to 48. The + 1 here and in the side heights belong together;
    // changing one alone leaves a gap or an overlap.
    view_fillRectangle(X, Y + height - b + 1, width, b, style->disabledFgColor);
    view_fillRectangle(X, Y + b, b, height - 2 * b + 1, style->disabledFgColor);
    view_fillRectangle(X + width - b, Y + b, b, height - 2 * b + 1, style->disabledFgColor);
}

const T_CHILD_METHODS frameMethods = {
    frameDraw, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

void viewFrameInit(T_VIEW* view) {
    if (view == nullptr || view->viewData == nullptr) {
        return;
    }
    view->viewData->methods = &frameMethods;
}
