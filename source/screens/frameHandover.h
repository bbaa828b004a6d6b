#pragma once
// The window code's side of the frame hand-over, as the screen manager and
// the popups use it (defined with the window in main_application.cpp).
#include <cairo.h>

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWidget GtkWidget;

// The surface holding the frame on the glass; null before the window's
// surfaces exist. Read it under screenSem: the draw callback swaps the
// frames under it.
cairo_surface_t* app_frontSurface();
// Whether a redraw handed to the GTK thread has not been taken up yet.
bool app_redrawQueued();
// Builds the window of the GTK activation (without starting the
// application thread) and returns its drawing area.
GtkWidget* app_buildWindow(GtkApplication* application);
