// The cairo surface view.
#include "views/viewCairoSurface.h"

#include "graphics/draw.h"

namespace {

// Null unless the view has both its viewData and its childData, so callers that get a record may
// use view->viewData without testing it again.
T_CAIROSURFACE_VIEW* surfaceOf(const T_VIEW* view) {
    if (view == nullptr || view->viewData == nullptr || view->childData == nullptr) {
        return nullptr;
    }
    return static_cast<T_CAIROSURFACE_VIEW*>(view->childData);
}

// A null prerenderedSurface is the sign that the view must be painted. Resetting it here therefore
// requests a new painting and also keeps a second call from destroying the same surface twice.
void destroySurface(T_CAIROSURFACE_VIEW* record) {
    if (record->bitmap.prerenderedSurface != nullptr) {
        cairo_surface_destroy(record->bitmap.prerenderedSurface);
        record->bitmap.prerenderedSurface = nullptr;
    }
}

// Paints a new surface of the view's size; false when none could be made.
bool paint(T_VIEW* view, T_CAIROSURFACE_VIEW* record) {
    const int width = view->viewData->width;
    const int height = view->viewData->height;
    if (width == 0 || height == 0) {
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // cairo reports a failed creation through the status of the object it returns, not through a
    // null pointer. The failed object is still handed to the matching destroy call.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* context = cairo_create(surface);
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(context);
        cairo_surface_destroy(surface);
        return false;
    }
    // Called without a null test: surfaceDraw has already returned when drawOnSurface is null.
    record->drawOnSurface(view, context);
    cairo_destroy(context);
    // The pixels are read outside cairo from here on, so pending drawing has to be completed
    // first.
    cairo_surface_flush(surface);
    T_IMAGE_HEADER& image = record->bitmap.imageHeader;
    image.type = 4;
    image.colorMode = COLOR_MODE_ARGB32;
    image.widthVisible = image.widthActual = static_cast<uint16_t>(width);
    image.heightVisible = image.heightActual = static_cast<uint16_t>(height);
    // Stored only after every step has succeeded. A failed paint leaves the pointer null, and the
    // next draw tries again.
    record->bitmap.prerenderedSurface = surface;
    return true;
}

// Painting is put off until the first draw that finds no surface; later draws reuse the bitmap, so
// drawOnSurface does not run on every frame.
void surfaceDraw(T_VIEW* view, const T_CLIPPING* clipping, int16_t x, int16_t y) {
    T_CAIROSURFACE_VIEW* record = surfaceOf(view);
    if (record == nullptr || record->drawOnSurface == nullptr) {
        return;
    }
    if (record->bitmap.prerenderedSurface == nullptr && !paint(view, record)) {
        return;
    }
    draw_image(&record->bitmap, clipping, x, y, 255);
}

const T_CHILD_METHODS surfaceMethods = {
    surfaceDraw, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

void viewInitCairoSurface(T_VIEW* view) {
    T_CAIROSURFACE_VIEW* record = surfaceOf(view);
    if (record == nullptr) {
        return;
    }
    view->viewData->methods = &surfaceMethods;
    record->bitmap.imageHeader.xOffset = 0;
    record->bitmap.imageHeader.yOffset = 0;
    // The pointer is read here, so before init it must be null or a surface this record owns.
    destroySurface(record);
}

void viewTriggerCairoSurface(T_VIEW* view) {
    T_CAIROSURFACE_VIEW* record = surfaceOf(view);
    if (record != nullptr) {
        destroySurface(record);
    }
}
