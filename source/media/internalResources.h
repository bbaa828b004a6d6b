#pragma once
// Category 6, compiled in: a bundle of two PNG entries, the progress ring
// (379 x 361) and its point (33 x 33) of the update and start-up screens.
// internalResources.cpp is written by the bundle tool (tools/bundle).
#include <cstdint>

extern const uint8_t internalResources[];
extern const uint32_t internalResourcesSize;
