/*
 * Cuts a rectangle to the screen edges in signed arithmetic and passes what remains to
 * draw_fillRectangle.
 */
#include "views/viewFill.h"

#include "graphics/draw.h"

#include <algorithm>

void view_fillRectangle(int x, int y, int width, int height, uint32_t colour) {
    int left = std::max(x, 0);
    int top = std::max(y, 0);
    int right = std::min(x + width, SCREEN_WIDTH);
    int bottom = std::min(y + height, SCREEN_HEIGHT);
    // With x = -5 and width = 20, left is 0 and right is 15, so 15 columns remain. An empty rest
    // must end here, before the unsigned casts.
    if (right <= left || bottom <= top) {
        return;
    }
    draw_fillRectangle(static_cast<uint16_t>(left), static_cast<uint16_t>(top), static_cast<uint16_t>(right - left),
                       static_cast<uint16_t>(bottom - top), colour);
}
