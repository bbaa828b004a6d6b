#pragma once
// An unclipped, opaque rectangle for the views that paint boxes: the part
// on the screen is filled; nothing when the size is not positive.
#include <cstdint>

void view_fillRectangle(int x, int y, int width, int height, uint32_t colour);
