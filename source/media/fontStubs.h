#pragma once
// The text renderer calls of the resources (the red placeholder and the
// list of missing bundles). Their weak stand-ins in fontStubs.cpp draw a
// small built-in hex face until the font module provides the real ones;
// its header then takes the place of this one.
#include <cstdint>

struct T_BITMAP;

enum T_FONT_ALIGNMENT : uint8_t {
    FONT_ALIGN_LEFT = 0,
    FONT_ALIGN_CENTRE = 1,
    FONT_ALIGN_RIGHT = 2,
};

bool font_renderString(T_BITMAP** ref, const char* utf8, uint32_t colour, uint16_t size);
bool font_addToRenderedString(T_BITMAP** ref, const char* utf8, uint16_t size, T_FONT_ALIGNMENT alignment);
