#pragma once
// Every cairo image surface of the graphics path is made and destroyed here,
// so that creations and destructions can be counted.
#include <cairo.h>

#include <cstdint>

cairo_surface_t* gfxSurface_createForData(uint8_t* data, cairo_format_t format, int width, int height);
cairo_surface_t* gfxSurface_createSimilarImage(cairo_surface_t* other, cairo_format_t format, int width,
                                               int height);
// Null is ignored.
void gfxSurface_destroy(cairo_surface_t* surface);
// Surfaces made through this module and not yet destroyed.
int32_t gfxSurface_liveCount();
uint32_t gfxSurface_createdCount();
