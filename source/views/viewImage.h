#pragma once
// The image view: a picture from a resource, a PNG file, a QR code or a
// blank bitmap, centred in the view's box, optionally pulsing (glow).
#include "views/views.h"

#include <cstdint>

struct T_BITMAP;

struct T_IMAGE_GLOW_DATA {
    uint16_t period;        // ms between steps
    uint16_t previousTime;  // ms of the last step
    uint8_t fadingIn;       // bool
    uint8_t alphaStep;
    uint8_t minAlpha;
    uint8_t maxAlpha;
    int16_t alpha;          // current
};

struct T_IMAGE_VIEW {
    uint16_t resourceIndex;          // 0 = none
    uint16_t resourceIndexSelected;  // shown while VIEW_SELECTED; 0 = none
    uint16_t resourceIndexDisabled;  // shown while not enabled; 0 = none
    T_BITMAP* bitmap;
    T_IMAGE_GLOW_DATA* glowData;     // may be null
    int16_t alpha;
};

// Property bits of the image view.
constexpr uint16_t IMAGE_FILL_MARGINS = 0x2000;
constexpr uint16_t IMAGE_KEEP_SIZE = 0x4000;
constexpr uint16_t IMAGE_FILL_BACKGROUND = 0x8000;

// Installs the methods (with the glow update when there is glow data),
// loads the image for the view's state unless it has a bitmap, starts the
// glow at maxAlpha fading out; alpha 255.
void viewImageInit(T_VIEW* view);
// The resource for the view's state: 0 when invisible, the selected one
// while selected, the disabled one while not enabled (each only when
// given), else resourceIndex.
uint16_t viewImageIndexForState(const T_VIEW* view);
// Loads a resource (0 releases the bitmap). The non-blocking form returns
// false until the decode is finished. True when done.
bool viewImageSelectAnotherImage(T_VIEW* view, uint16_t resourceIndex, bool nonBlocking);
// The same from a PNG file of fileLength bytes (null releases the bitmap);
// scalePercent applies to the non-blocking form only.
bool viewImageSelectAnotherImageFromFile(T_VIEW* view, const uint8_t* pngFile, uint32_t fileLength,
                                         bool nonBlocking, uint8_t scalePercent);
// As viewSetEnabled / viewSetVisible, then the image for the new state.
void viewImageSetEnabled(T_VIEW* view, bool enabled);
void viewImageSetVisible(T_VIEW* view, bool visible);
void viewImageSetTransparency(T_VIEW* view, uint8_t alpha);
// The QR code of a non-empty text; the view takes its size.
void viewImageFillImageWithQR(T_VIEW* view, const char* text);
// A blank bitmap; the view takes its size.
void viewImageCreateBitmap(T_VIEW* view, uint16_t width, uint16_t height, uint8_t colorMode, uint8_t nrColors,
                           uint32_t colour);
