// Counted creation and destruction of cairo image surfaces.
#include "graphics/surfaces.h"

#include <atomic>

namespace {
std::atomic<int32_t> liveSurfaces{0};
std::atomic<uint32_t> createdSurfaces{0};

cairo_surface_t* counted(cairo_surface_t* surface) {
    // A failed cairo creation returns an error surface, not null. It is destroyed here and turned
    // into null, so callers test for null alone.
    if (surface != nullptr && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    if (surface != nullptr) {
        // Reached on success only, so a null result needs no matching gfxSurface_destroy.
        liveSurfaces++;
        createdSurfaces++;
    }
    return surface;
}
}  // namespace

cairo_surface_t* gfxSurface_createForData(uint8_t* data, cairo_format_t format, int width, int height) {
    if (data == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    // Cairo answers -1 for an invalid format or too great a width. The caller's data must hold
    // stride x height bytes and outlive the surface.
    int stride = cairo_format_stride_for_width(format, width);
    if (stride <= 0) {
        return nullptr;
    }
    return counted(cairo_image_surface_create_for_data(data, format, width, height, stride));
}

cairo_surface_t* gfxSurface_createSimilarImage(cairo_surface_t* other, cairo_format_t format, int width,
                                               int height) {
    if (other == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    return counted(cairo_surface_create_similar_image(other, format, width, height));
}

void gfxSurface_destroy(cairo_surface_t* surface) {
    if (surface == nullptr) {
        return;
    }
    // Drops by one per call, even if cairo keeps the surface for another reference holder.
    liveSurfaces--;
    cairo_surface_destroy(surface);
}

int32_t gfxSurface_liveCount() { return liveSurfaces.load(); }

uint32_t gfxSurface_createdCount() { return createdSurfaces.load(); }
