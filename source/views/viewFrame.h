#pragma once
// The frame view: a border in the style's disabledFgColor, optionally over
// a background in disabledBgColor. It takes no touch.
#include "views/views.h"

#include <cstdint>

struct T_FRAME_VIEW {
    uint8_t borderWidth;
    int8_t leftBackgroundOffset;
    int8_t rightBackgroundOffset;
    int8_t topBackgroundOffset;
    int8_t bottomBackgroundOffset;
    bool fillBackground;
};

void viewFrameInit(T_VIEW* view);
