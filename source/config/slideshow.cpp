// The slideshow lists.
//
// Stub: no list is read yet, so there is never an image and the screens
// fall back to their default pictures. Missing: reading the list files,
// the image walk, iterating and storing a list.
#include "config/slideshow.h"

#include "src/diagLog.h"

const uint8_t* slideshow_getFirstImage(T_SLIDESHOW_SELECTION selection, uint32_t* length) {
    diag_logmsg(LOG_CONFIG | LOG_DEBUG, "slideshow %d: no images (lists not read yet)", static_cast<int>(selection));
    if (length != nullptr) *length = 0;
    return nullptr;
}

const uint8_t* slideshow_getNextImage(T_SLIDESHOW_SELECTION, uint32_t* length) {
    if (length != nullptr) *length = 0;
    return nullptr;
}
