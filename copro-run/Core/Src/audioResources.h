#pragma once
// The built-in sound bundle: a sample count N, N offsets, then per sample a
// 12-byte header and its data (unsigned 8-bit, or unsigned 16-bit
// little-endian).
#include <cstdint>

struct T_AUDIO_HEADER {
    uint32_t type;       // 1
    uint32_t length;     // samples
    uint16_t sampleRate; // Hz
    uint8_t stereo;      // 0, not used
    uint8_t bytesPerSample;  // 1 or 2
};
static_assert(sizeof(T_AUDIO_HEADER) == 12, "sample header is 12 bytes");

// Generated at build time (its own translation unit).
extern const uint8_t audioResources_bundle[];
extern const uint32_t audioResources_bundleSize;

// Address of the header of sample `id` (ids above N are taken as N); null
// for id 0 or an entry outside the bundle.
const uint8_t* audioResources_getMediaAddress(uint32_t id);
// Header and data of sample `id`; false when there is none or it does not
// fit the bundle.
bool audioResources_getSample(uint32_t id, T_AUDIO_HEADER& header, const uint8_t*& data);
