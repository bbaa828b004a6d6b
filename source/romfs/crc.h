#pragma once
// CRC-32 of the file system: polynomial 0x04C11DB7, most significant bit
// first, initial value 0, no final inversion ("123456789" gives 0x89A1897F).
#include <cstddef>
#include <cstdint>

extern const uint32_t crc32_table[256];

// Continues crc over len bytes (start with 0).
uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t len);
inline uint32_t crc32_compute(const uint8_t* data, size_t len) { return crc32_update(0, data, len); }
