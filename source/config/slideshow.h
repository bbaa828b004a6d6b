#pragma once
// The two slideshow lists: the screensaver's ("slideshow1.lst") and the
// brew screen's ("slideshow2.lst").
#include <cstdint>

enum T_SLIDESHOW_SELECTION : uint8_t {
    SLIDESHOW_SELECTION_SCREENSAVER = 0,
    SLIDESHOW_SELECTION_BREWSCREEN = 1,
};

// The first image of the list (its PNG file and length), null when the list
// has none.
const uint8_t* slideshow_getFirstImage(T_SLIDESHOW_SELECTION selection, uint32_t* length);
// The next image, wrapping at the end; null when none.
const uint8_t* slideshow_getNextImage(T_SLIDESHOW_SELECTION selection, uint32_t* length);
