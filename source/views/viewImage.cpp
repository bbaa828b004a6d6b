// The image view.
#include "views/viewImage.h"

#include "graphics/bitmap.h"
#include "src/diagLog.h"

#include <algorithm>

namespace {

// Black and white as the style's text colour mean "no tint": takeLoadedBitmap then leaves the
// loaded picture in its own colours.
constexpr uint32_t NO_TINT_BLACK = 0x000000;
constexpr uint32_t NO_TINT_WHITE = 0xFFFFFF;

T_IMAGE_VIEW* imageOf(const T_VIEW* view) {
    // Both viewData and childData are checked, so a caller with a non-null result may use
    // view->viewData without a test of its own.
    if (view == nullptr || view->viewData == nullptr || view->childData == nullptr) {
        return nullptr;
    }
    return static_cast<T_IMAGE_VIEW*>(view->childData);
}

// With this bit the box stays as laid out and the picture is centred in it; without it the box
// follows each load. The caller must have checked viewData, which imageOf does.
bool keepsSize(const T_VIEW* view) { return (view->viewData->properties & IMAGE_KEEP_SIZE) != 0; }

void setSize(T_VIEW* view, uint16_t width, uint16_t height) {
    view->viewData->width = width;
    view->viewData->height = height;
}

// After a load: the view's size and the tint of its state.
bool takeLoadedBitmap(T_VIEW* view, T_IMAGE_VIEW* image) {
    T_BITMAP* bitmap = image->bitmap;
    if (bitmap == nullptr) {
        if (!keepsSize(view)) {
            setSize(view, 0, 0);
        }
        return false;
    }
    if (!keepsSize(view)) {
        setSize(view, bitmap->imageHeader.widthActual, bitmap->imageHeader.heightActual);
    }
    // The tint goes into the loaded bitmap and not into the draw call, so a new state shows its
    // colour once the picture has been loaded again.
    if (view->viewStyle != nullptr) {
        const uint32_t colour = viewPropertiesToTextColor(view->viewData->properties, view->viewStyle);
        if (colour != NO_TINT_BLACK && colour != NO_TINT_WHITE) {
            bitmap_applyRgbFactor(bitmap, colour);
        }
    }
    return true;
}

void fillBox(int x, int y, int width, int height, const T_CLIPPING* clipping, uint32_t colour) {
    // The test must come before the casts: a width of -5 would turn into 65531 as a uint16_t.
    if (width <= 0 || height <= 0) {
        return;
    }
    draw_rectangleWithinClipping(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(width),
                                 static_cast<uint16_t>(height), clipping, colour);
}

void imageDraw(T_VIEW* view, const T_CLIPPING* clipping, int16_t x, int16_t y) {
    T_IMAGE_VIEW* image = imageOf(view);
    if (image == nullptr) {
        return;
    }
    const T_VIEW_DATA* data = view->viewData;
    const bool styled = view->viewStyle != nullptr;
    const uint32_t background = viewPropertiesToBackGroundColor(data->properties, view->viewStyle);
    // Filled before the bitmap is looked at, so the box has its background even when there is no
    // picture.
    if ((data->properties & IMAGE_FILL_BACKGROUND) != 0 && styled) {
        fillBox(clipping->clipLeft + x, clipping->clipTop + y, data->width, data->height, clipping, background);
    }
    T_BITMAP* bitmap = image->bitmap;
    if (bitmap == nullptr) {
        return;
    }
    // Glow data takes precedence over the view's own alpha, so a glowing image ignores
    // viewImageSetTransparency. The clamp keeps the int16_t value within range for the uint8_t
    // cast below.
    const int alpha = std::clamp<int>(image->glowData != nullptr ? image->glowData->alpha : image->alpha, 0, 255);
    const int imageWidth = bitmap->imageHeader.widthActual;
    const int imageHeight = bitmap->imageHeader.heightActual;
    // Centres the picture: a box of 100 and an image of 60 give an offset of 20. A larger image
    // gets a negative offset, 120 in 100 gives -10, and sticks out equally on both sides.
    const int imageX = x + (data->width - imageWidth) / 2;
    const int imageY = y + (data->height - imageHeight) / 2;
    draw_image(bitmap, clipping, static_cast<int16_t>(imageX), static_cast<int16_t>(imageY),
               static_cast<uint8_t>(alpha));
    if ((data->properties & IMAGE_FILL_MARGINS) == 0 || !styled) {
        return;
    }
    // The side bands are as high as the picture, while the top and bottom bands below take the
    // full box width and so cover the corners. For a 60x40 picture in a 100x80 box that is two
    // bands of 20x40 and two of 100x20.
    if (imageWidth < data->width) {
        const int band = (data->width - imageWidth) / 2;
        fillBox(x, imageY, band, imageHeight, clipping, background);
        fillBox(imageX + imageWidth, imageY, band, imageHeight, clipping, background);
    }
    if (imageHeight < data->height) {
        const int band = (data->height - imageHeight) / 2;
        fillBox(x, y, data->width, band, clipping, background);
        fillBox(x, imageY + imageHeight, data->width, band, clipping, background);
    }
}

// Moves the alpha one step between minAlpha and maxAlpha, turning round at each end. True means
// that the alpha was stepped and the picture needs drawing again; imageDraw reads the new value.
bool glowUpdate(T_VIEW* view, const T_CLIPPING*, uint16_t nowMs) {
    T_IMAGE_VIEW* image = imageOf(view);
    if (image == nullptr || image->glowData == nullptr) {
        return false;
    }
    T_IMAGE_GLOW_DATA* glow = image->glowData;
    // The cast keeps the difference right when the 16-bit clock wraps: from 65530 to 5 is 11 ms. A
    // step needs more than period ms, not exactly period.
    if (static_cast<uint16_t>(nowMs - glow->previousTime) <= glow->period) {
        return false;
    }
    glow->previousTime = nowMs;
    if (glow->fadingIn != 0) {
        // The sum is kept in an int16_t because it may pass the uint8_t range before it is
        // limited: 250 plus a step of 10 is 260, which is then cut to maxAlpha.
        glow->alpha = static_cast<int16_t>(glow->alpha + glow->alphaStep);
        if (glow->alpha > glow->maxAlpha) {
            glow->alpha = glow->maxAlpha;
            glow->fadingIn = 0;
        }
    } else {
        // The same going down: 5 minus a step of 10 is -5, which a signed alpha can hold until it
        // is raised to minAlpha.
        glow->alpha = static_cast<int16_t>(glow->alpha - glow->alphaStep);
        if (glow->alpha < glow->minAlpha) {
            glow->alpha = glow->minAlpha;
            glow->fadingIn = 1;
        }
    }
    return true;
}

bool imagePressChange(T_VIEW* view, T_PRESS_CLICKED_EVENT event) {
    T_IMAGE_VIEW* image = imageOf(view);
    if (image == nullptr) {
        return true;
    }
    // Only a view with a selected picture has to swap images on a press. Repeats are left out, as
    // each swap is a blocking load.
    if (image->resourceIndexSelected != 0 && event != REPEATED_PRESS) {
        viewImageSelectAnotherImage(view, viewImageIndexForState(view), false);
    }
    // The image is swapped before the callback runs, so onChosen finds the view with the picture
    // of its present state. The second argument is a plain 0 here, as an image has no number to
    // report.
    if ((event == PRESSED_DOWN_AND_RELEASED || event == PRESSED_LONG) && view->onChosen != nullptr) {
        view->onChosen(view, 0);
    }
    return true;
}

const T_CHILD_METHODS imageMethods = {
    imageDraw, nullptr, nullptr, imagePressChange, nullptr,
};
const T_CHILD_METHODS glowingImageMethods = {
    imageDraw, glowUpdate, nullptr, imagePressChange, nullptr,
};

}  // namespace

uint16_t viewImageIndexForState(const T_VIEW* view) {
    const T_IMAGE_VIEW* image = imageOf(view);
    if (image == nullptr) {
        return 0;
    }
    const uint16_t properties = view->viewData->properties;
    if ((properties & VIEW_VISIBLE) == 0) {
        return 0;
    }
    // Selected is tested before disabled, so a view that is both shows the selected picture. Where
    // the special picture is 0, the search goes on and ends at resourceIndex.
    if ((properties & VIEW_SELECTED) != 0 && image->resourceIndexSelected != 0) {
        return image->resourceIndexSelected;
    }
    if ((properties & VIEW_ENABLED) == 0 && image->resourceIndexDisabled != 0) {
        return image->resourceIndexDisabled;
    }
    return image->resourceIndex;
}

void viewImageInit(T_VIEW* view) {
    T_IMAGE_VIEW* image = imageOf(view);
    if (image == nullptr) {
        return;
    }
    // The glow table differs only in having glowUpdate, so glowData must be set before this call
    // for the image to pulse.
    view->viewData->methods = image->glowData != nullptr ? &glowingImageMethods : &imageMethods;
    // A bitmap that is already there, such as a QR code, is kept with its size. An invisible view
    // gets index 0 here, which loads nothing.
    if (image->bitmap == nullptr) {
        viewImageSelectAnotherImage(view, viewImageIndexForState(view), false);
    }
    if (image->glowData != nullptr) {
        image->glowData->alpha = image->glowData->maxAlpha;
        image->glowData->fadingIn = 0;
        image->glowData->previousTime = 0;
    }
    image->alpha = 255;
}

bool viewImageSelectAnotherImage(T_VIEW* view, uint16_t resourceIndex, bool nonBlocking) {
    T_IMAGE_VIEW* image = imageOf(view);
    if (image == nullptr) {
        return true;
    }
    // Index 0 is a valid request for "no picture", so it counts as done and is not logged as a
    // missing image.
    if (resourceIndex == 0) {
        bitmapMemory_Release(&image->bitmap);
        if (!keepsSize(view)) {
            setSize(view, 0, 0);
        }
        return true;
    }
    if (nonBlocking) {
        // A missing resource leaves the reference as it was: start empty.
        if (decodeState == 0) {
            bitmapMemory_Release(&image->bitmap);
        }
        // False means the decode is still going on; the caller calls again with the same index
        // until it gets true. Size and tint are set after the last of these calls, when the bitmap
        // is complete.
        if (!bitmap_renderFromResourceNonBlocking(&image->bitmap, resourceIndex)) {
            return false;
        }
    } else {
        // Released first so that a failed load leaves a null reference, which takeLoadedBitmap
        // reports, and not the previous picture.
        bitmapMemory_Release(&image->bitmap);
        bitmap_renderFromResource(&image->bitmap, resourceIndex);
    }
    if (!takeLoadedBitmap(view, image)) {
        diag_logmsg(LOG_VIEWS | LOG_WARNING, "couldn't find image %d", resourceIndex);
    }
    return true;
}

bool viewImageSelectAnotherImageFromFile(T_VIEW* view, const uint8_t* pngFile, uint32_t fileLength,
                                         bool nonBlocking, uint8_t scalePercent) {
    T_IMAGE_VIEW* image = imageOf(view);
    if (image == nullptr) {
        return true;
    }
    if (pngFile == nullptr) {
        bitmapMemory_Release(&image->bitmap);
        return true;
    }
    if (nonBlocking) {
        if (decodeState == 0) {
            bitmapMemory_Release(&image->bitmap);
        }
        // Works like the resource form: each call carries the decode on, and pngFile must stay
        // readable until true is returned.
        if (!bitmap_renderFromFileNonBlocking(&image->bitmap, pngFile, fileLength, scalePercent)) {
            return false;
        }
    } else {
        bitmapMemory_Release(&image->bitmap);
        bitmap_renderFromPngFile(&image->bitmap, pngFile, fileLength);
    }
    if (!takeLoadedBitmap(view, image)) {
        diag_logmsg(LOG_VIEWS | LOG_FATAL, "couldn't find image from file");
    }
    return true;
}

void viewImageSetEnabled(T_VIEW* view, bool enabled) {
    if (imageOf(view) == nullptr) {
        return;
    }
    // The state has to change first, because viewImageIndexForState reads it from the properties.
    viewSetEnabled(view, enabled);
    viewImageSelectAnotherImage(view, viewImageIndexForState(view), false);
}

void viewImageSetVisible(T_VIEW* view, bool visible) {
    if (imageOf(view) == nullptr) {
        return;
    }
    viewSetVisible(view, visible);
    // Hiding leaves the bitmap in place; showing loads the picture again, since the state may have
    // changed in the meantime.
    if (visible) {
        viewImageSelectAnotherImage(view, viewImageIndexForState(view), false);
    }
}

void viewImageSetTransparency(T_VIEW* view, uint8_t alpha) {
    T_IMAGE_VIEW* image = imageOf(view);
    if (image != nullptr) {
        // Takes effect at the next draw. viewImageInit sets alpha back to 255, so a transparency
        // must be set after it.
        image->alpha = alpha;
    }
}

void viewImageFillImageWithQR(T_VIEW* view, const char* text) {
    T_IMAGE_VIEW* image = imageOf(view);
    if (image == nullptr || text == nullptr || text[0] == '\0') {
        return;
    }
    if (bitmap_createQR(&image->bitmap, text) != 0 && image->bitmap != nullptr) {
        // The box takes the visible size, even with IMAGE_KEEP_SIZE set. imageDraw centres by the
        // actual size, so any padding is spread over both sides.
        setSize(view, image->bitmap->imageHeader.widthVisible, image->bitmap->imageHeader.heightVisible);
        // The code replaces the resource picture, so the old index must not bring that picture
        // back at a later change of state.
        image->resourceIndex = 0;
        return;
    }
    // No stale code of an earlier text stays on show.
    bitmapMemory_Release(&image->bitmap);
    setSize(view, 0, 0);
}

void viewImageCreateBitmap(T_VIEW* view, uint16_t width, uint16_t height, uint8_t colorMode, uint8_t nrColors,
                           uint32_t colour) {
    T_IMAGE_VIEW* image = imageOf(view);
    if (image == nullptr) {
        return;
    }
    bitmapMemory_Release(&image->bitmap);
    bitmap_create(&image->bitmap, width, height, colorMode, nrColors, colour);
    // When no bitmap could be made, the view keeps the size it had and imageDraw finds nothing to
    // draw.
    if (image->bitmap != nullptr) {
        setSize(view, width, height);
    }
}
