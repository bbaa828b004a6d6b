/*
 * Computes a CRC-32 byte by byte with a table of 256 remainders. The table is built at compile
 * time and copied into the exported array, which crc32_update reads, so no set-up call is needed.
 */
#include "romfs/crc.h"

namespace {

constexpr uint32_t CRC32_POLYNOMIAL = 0x04C11DB7u;

struct CrcTable {
    uint32_t v[256];
};

constexpr CrcTable makeTable() {
    CrcTable t{};
    for (uint32_t i = 0; i < 256; i++) {
        // The byte starts in the top bits because the CRC is taken most significant bit first.
        uint32_t c = i << 24;
        for (int bit = 0; bit < 8; bit++) {
            c = (c & 0x80000000u) ? (c << 1) ^ CRC32_POLYNOMIAL : (c << 1);
        }
        t.v[i] = c;
    }
    return t;
}

constexpr CrcTable table = makeTable();
// For 1, seven shifts bring the bit to the top and the eighth replaces it by the polynomial.
static_assert(table.v[1] == CRC32_POLYNOMIAL);

}  // namespace

const uint32_t crc32_table[256] = {
#define CRC_ROW(i) table.v[i], table.v[i + 1], table.v[i + 2], table.v[i + 3], \
                   table.v[i + 4], table.v[i + 5], table.v[i + 6], table.v[i + 7]
    CRC_ROW(0),   CRC_ROW(8),   CRC_ROW(16),  CRC_ROW(24),  CRC_ROW(32),  CRC_ROW(40),
    CRC_ROW(48),  CRC_ROW(56),  CRC_ROW(64),  CRC_ROW(72),  CRC_ROW(80),  CRC_ROW(88),
    CRC_ROW(96),  CRC_ROW(104), CRC_ROW(112), CRC_ROW(120), CRC_ROW(128), CRC_ROW(136),
    CRC_ROW(144), CRC_ROW(152), CRC_ROW(160), CRC_ROW(168), CRC_ROW(176), CRC_ROW(184),
    CRC_ROW(192), CRC_ROW(200), CRC_ROW(208), CRC_ROW(216), CRC_ROW(224), CRC_ROW(232),
    CRC_ROW(240), CRC_ROW(248),
#undef CRC_ROW
};

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t len) {
    // Null data leaves the CRC unchanged, whatever len says.
    if (data == nullptr) return crc;
    for (size_t i = 0; i < len; i++) {
        crc = (crc << 8) ^ crc32_table[((crc >> 24) ^ data[i]) & 0xFFu];
    }
    return crc;
}
