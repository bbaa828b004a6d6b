#pragma once
// Bitmaps in the pool: creation, loading from PNG files and resources, QR
// codes, tinting and pixel access.
#include "graphics/bitmapMemory.h"

#include <cstdint>

// State word of the non-blocking decoder; 0 = no decode under way. One for
// the whole system, so one non-blocking decode at a time.
extern uint16_t decodeState;
// Header produced by the last decode.
extern T_IMAGE_HEADER* headerOfDecodedPng;

// 24 + data size for modes 0, 1, 2, 4, 5; 0 for any other mode and for an
// image larger than the pool.
uint32_t bitmap_getImageSize(const T_IMAGE_HEADER* image);
// New blank bitmap bound to ref (the old one is released first).
void bitmap_create(T_BITMAP** ref, uint16_t width, uint16_t height, uint8_t colorMode, uint8_t nrColors,
                   uint32_t color);
// Copies an image into the pool, palette images expanded to mode 0.
void bitmap_addImageFromHeader(T_BITMAP** ref, const T_IMAGE_HEADER* image);

// Loaders. Files are bounded by their length; a resource by its entry.
void bitmap_renderFromResource(T_BITMAP** ref, uint16_t resourceIndex);
// One step; true when finished (also when nothing could be loaded).
bool bitmap_renderFromResourceNonBlocking(T_BITMAP** ref, uint16_t resourceIndex);
bool bitmap_renderFromPngFile(T_BITMAP** ref, const uint8_t* pngFile, uint32_t fileLength);
// One step; true when finished. scalePercent 21..25 stores a mode-0 image at 1/4.
bool bitmap_renderFromFileNonBlocking(T_BITMAP** ref, const uint8_t* pngFile, uint32_t fileLength,
                                      uint8_t scalePercent);
// Size of the image last decoded by any loader (outputs unchanged if none).
void bitmap_getDecodedPngDimensions(uint16_t* width, uint16_t* height);

uint8_t* bitmap_getPixelData(const T_BITMAP* bitmap);
// 1 byte per pixel in modes 2, 4, 5, 4 bytes in mode 0; outside gives (0, 0).
uint8_t* bitmap_getPixel(const T_BITMAP* bitmap, uint16_t x, uint16_t y);
// Mode-5 QR code of text; modules per side, 0 on failure (ref untouched).
uint8_t bitmap_createQR(T_BITMAP** ref, const char* text);
// Multiplies every colour channel by the factor's byte / 255; alpha untouched.
void bitmap_applyRgbFactor(T_BITMAP* bitmap, uint32_t factor);

// Gives a mode-0 bitmap its surface over its own pixels (no copy).
void bitmap_prerender(T_BITMAP* bitmap);

// The decoder and the resource lookup the loaders use. Tests replace them.
typedef T_IMAGE_HEADER* (*T_PNG_CONVERTER)(const uint8_t* pngFile, uint32_t fileLength, uint16_t* state);
typedef const uint8_t* (*T_MEDIA_LOOKUP)(uint16_t mediaId, uint32_t* entryLength);
// Null restores the product's own.
void bitmap_setPngConverter(T_PNG_CONVERTER converter);
void bitmap_setMediaLookup(T_MEDIA_LOOKUP lookup);
