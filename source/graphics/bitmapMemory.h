#pragma once
// The bitmap pool: one static array of blocks laid end to end. Every image a
// screen shows lives here; the screen manager empties the pool at every
// screen change.
#include <cairo.h>

#include <cstddef>
#include <cstdint>

// An image, both in memory and as a raw image stored in a resource file.
// 20 bytes of fields, then the data from offset 20. Sizes are counted from a
// 24-byte header (see bitmap_getImageSize), so a mode-0 image has 4 bytes of
// slack behind its pixels.
struct T_IMAGE_HEADER {
    uint32_t type;  // 2 = a complete PNG file follows from offset 4; 4 = ready image
    uint16_t xOffset;
    uint16_t yOffset;
    uint16_t widthVisible;
    uint16_t heightVisible;
    uint16_t widthActual;
    uint16_t heightActual;
    uint8_t colorMode;
    union {
        uint8_t nrColors;      // palette modes: palette entries minus one
        uint8_t prerenderText; // mode 5: keep the coloured surface after the first draw
    };
    uint16_t padding;
    // Offset 20: palette (modes 2, 4), pixels (modes 0, 1, 6) or the
    // foreground colour (mode 5, alpha bytes from offset 24). Reach the data
    // through bitmapMemory_getPixelData; never index beyond this field.
    uint32_t foregroundColor;
};
static_assert(sizeof(T_IMAGE_HEADER) == 24, "image header layout");
static_assert(offsetof(T_IMAGE_HEADER, foregroundColor) == 20, "image header layout");

// Image header size by which image sizes are counted.
constexpr uint32_t IMAGE_HEADER_SIZE = 24;
// Offset of the data of modes 0, 1, 2, 4 and 6.
constexpr uint32_t IMAGE_DATA_OFFSET = 20;

// Colour modes.
constexpr uint8_t COLOR_MODE_ARGB32 = 0;   // premultiplied 0xAARRGGBB
constexpr uint8_t COLOR_MODE_RGB24 = 1;    // B, G, R; not drawable
constexpr uint8_t COLOR_MODE_PALETTE = 2;  // 8-bit index into 0xAARRGGBB entries, not premultiplied
constexpr uint8_t COLOR_MODE_PALETTE4 = 4; // as 2
constexpr uint8_t COLOR_MODE_ALPHA8 = 5;   // coverage in foregroundColor
constexpr uint8_t COLOR_MODE_16BIT = 6;    // space reserved only

// One block of the pool as the rest of the system sees it.
struct T_BITMAP {
    T_BITMAP* addressNext;      // next block, or the end-of-pool marker
    T_BITMAP* addressPrevious;  // previous block; null for the first
    T_BITMAP** owner;           // reference that holds this bitmap; null = free
    cairo_surface_t* prerenderedSurface;  // destroyed with the block
    T_IMAGE_HEADER imageHeader; // the image; its data follows directly
};

// Size of a block header: the payload (image header and data) starts here.
constexpr uint32_t BITMAP_BLOCK_HEADER_SIZE = offsetof(T_BITMAP, imageHeader);
// Every block starts at a multiple of this.
constexpr uint32_t BITMAP_BLOCK_ALIGN = alignof(T_BITMAP);
constexpr uint32_t BITMAP_MEMORY_SIZE = 10000000;

extern uint8_t bitmapMemory[BITMAP_MEMORY_SIZE];

// Zeroes the pool and makes it one free block.
void bitmapMemory_InitMemory();
// First fit; binds the block to *owner. Null when the pool is exhausted.
T_BITMAP* bitmapMemory_Allocate(T_BITMAP** owner, uint32_t size);
// Releases the bitmap *ref holds (if any); *ref becomes null.
void bitmapMemory_Release(T_BITMAP** ref);
// Releases every bitmap; every owner reference becomes null.
void bitmapMemory_ClearMemory();
// Exchanges the bitmaps of two owners; no effect unless both hold one.
void bitmapMemory_swapImages(T_BITMAP** a, T_BITMAP** b);
// The data of an image: pixels, alpha bytes or palette indices by mode.
uint8_t* bitmapMemory_getPixelData(const T_IMAGE_HEADER* image);

// Payload capacity of a block (addressNext - block - block header).
uint32_t bitmapMemory_capacity(const T_BITMAP* block);
// The first block of the chain and the end-of-pool marker.
T_BITMAP* bitmapMemory_first();
const T_BITMAP* bitmapMemory_end();
