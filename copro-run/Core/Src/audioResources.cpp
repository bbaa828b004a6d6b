/*
 * Looks up sounds in a read-only bundle and checks count, offset and length against the bundle
 * size before returning a pointer into it; the sample data itself is not copied.
 */
#include "Core/Src/audioResources.h"

#include <cstring>

namespace {
uint32_t wordAt(uint32_t offset) {
    uint32_t value;
    // Copied because the offset need not be aligned.
    memcpy(&value, audioResources_bundle + offset, sizeof(value));
    return value;
}
}  // namespace

const uint8_t* audioResources_getMediaAddress(uint32_t id) {
    if (id == 0 || audioResources_bundleSize < 4) {
        return nullptr;
    }
    const uint32_t count = wordAt(0);
    // Three samples need 4 + 12 = 16 bytes; 64-bit arithmetic keeps a huge count from wrapping
    // past the check.
    if (count == 0 || 4 + 4 * static_cast<uint64_t>(count) > audioResources_bundleSize) {
        return nullptr;
    }
    if (id > count) {
        id = count;
    }
    // Word 0 is the count, so ids start at 1: id 2 reads the offset at byte 8.
    const uint32_t offset = wordAt(4 * id);
    if (static_cast<uint64_t>(offset) + sizeof(T_AUDIO_HEADER) > audioResources_bundleSize) {
        return nullptr;
    }
    return audioResources_bundle + offset;
}

bool audioResources_getSample(uint32_t id, T_AUDIO_HEADER& header, const uint8_t*& data) {
    const uint8_t* at = audioResources_getMediaAddress(id);
    if (at == nullptr) {
        return false;
    }
    memcpy(&header, at, sizeof(header));
    if (header.bytesPerSample != 1 && header.bytesPerSample != 2) {
        return false;
    }
    const uint64_t end = static_cast<uint64_t>(at - audioResources_bundle) + sizeof(header) +
                         static_cast<uint64_t>(header.length) * header.bytesPerSample;
    if (end > audioResources_bundleSize) {
        return false;
    }
    data = at + sizeof(header);
    return true;
}
