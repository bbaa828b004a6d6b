#pragma once
// The cairo surface view: the screen paints it with cairo itself
// (drawOnSurface). The painting is kept and drawn again on every frame
// until viewTriggerCairoSurface asks for a new one.
#include "graphics/bitmapMemory.h"
#include "views/views.h"

#include <cairo.h>

struct T_CAIROSURFACE_VIEW {
    // A record of its own, outside the bitmap pool; its surface is the
    // painting (null until painted).
    T_BITMAP bitmap;
    void (*drawOnSurface)(T_VIEW* view, cairo_t* context);
};

// Installs the methods, sets the offsets to 0 and destroys a painting left
// from before.
void viewInitCairoSurface(T_VIEW* view);
// The next draw paints the surface anew.
void viewTriggerCairoSurface(T_VIEW* view);
