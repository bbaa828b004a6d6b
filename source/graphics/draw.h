#pragma once
// Drawing into the frame being prepared: rectangles and bitmaps over cairo.
#include "graphics/bitmapMemory.h"

#include <cairo.h>

#include <cstdint>

// Right and bottom edges are inside (0, 0, 599, 1023 is the whole screen).
struct T_CLIPPING {
    int16_t clipLeft;
    int16_t clipTop;
    int16_t clipRight;
    int16_t clipBottom;
};

constexpr int SCREEN_WIDTH = 600;
constexpr int SCREEN_HEIGHT = 1024;

// Set when a bitmap of a mode that cannot be drawn was asked for.
extern uint8_t errorTookPlace;
// round(10000 * sin(d degrees)), d = 0..90.
extern const uint16_t sinLookup[91];

// Drawing context for everything that follows (null: draw nothing).
void draw_setCairo(cairo_t* context);
cairo_t* draw_getCairo();

// Colours are 0x00RRGGBB; fills are opaque.
void draw_fillRectangle(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint32_t color);
void draw_fillScreen(uint32_t color);
// Only rectangles that reach strictly into the clipping are drawn.
void draw_rectangleWithinClipping(int16_t x, int16_t y, uint16_t width, uint16_t height,
                                  const T_CLIPPING* clipping, uint32_t color);
void draw_image(T_BITMAP* bitmap, const T_CLIPPING* clipping, int16_t x, int16_t y, uint8_t alpha);
void draw_imageVerticallyCentered(T_BITMAP* bitmap, const T_CLIPPING* clipping, int16_t x, int16_t yCentre);
// Paints the region from (sourceX, sourceY), clipped to (x, y)..(x + width, y + height) inclusive.
void draw_croppedImage(T_BITMAP* bitmap, int16_t x, int16_t y, uint16_t sourceX, uint16_t sourceY, uint16_t width,
                       uint16_t height, uint8_t alpha);
// Copies the frame being drawn, darkened by brightness / 256, into a mode-0 image.
bool draw_screenDump(T_IMAGE_HEADER* image, uint8_t brightness);
// The same from a given ARGB32 frame surface (for example the one on display).
bool draw_screenDumpFrom(cairo_surface_t* frame, T_IMAGE_HEADER* image, uint8_t brightness);
// Sine and cosine x 10000; above 360 degrees the outputs are left as they are.
void draw_getSinAndCos(int16_t degrees, int32_t* sine, int32_t* cosine);
// Whether errorTookPlace was set since the last call; clears it.
bool draw_someElementsNotDrawn();
