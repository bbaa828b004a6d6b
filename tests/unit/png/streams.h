#pragma once
// Hand-made zlib streams for the inflater's edge cases and error fixtures.
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace streams {

using Bytes = std::vector<uint8_t>;

class BitWriter {
public:
    void bits(uint32_t value, int n)
    {
        for (int i = 0; i < n; i++) {
            if (count_ == 0) out_.push_back(0);
            out_.back() |= uint8_t(((value >> i) & 1u) << count_);
            count_ = (count_ + 1) & 7;
        }
    }
    // A Huffman code: most significant bit first.
    void code(uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; i--) bits((code >> i) & 1u, 1);
    }
    void alignByte() { count_ = 0; }
    void byte(uint8_t b)
    {
        alignByte();
        out_.push_back(b);
    }
    const Bytes& bytes() const { return out_; }

private:
    Bytes out_;
    int count_ = 0;
};

// Canonical codes for a list of code lengths.
inline std::vector<uint32_t> canonicalCodes(const std::vector<int>& lengths)
{
    int count[16] = {};
    for (int l : lengths) count[l]++;
    count[0] = 0;
    uint32_t next[16] = {};
    uint32_t code = 0;
    for (int b = 1; b < 16; b++) {
        code = (code + uint32_t(count[b - 1])) << 1;
        next[b] = code;
    }
    std::vector<uint32_t> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); s++)
        if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
    return codes;
}

inline Bytes zlibWrap(const Bytes& deflate, const Bytes& plain)
{
    Bytes z = {0x78, 0x01};
    z.insert(z.end(), deflate.begin(), deflate.end());
    const uint32_t a = uint32_t(adler32(1, plain.data(), uInt(plain.size())));
    for (int i = 3; i >= 0; i--) z.push_back(uint8_t(a >> (8 * i)));
    return z;
}

// One symbol of a dynamic block: a literal/length symbol with its extra
// bits, and for a length the distance symbol with its extra bits.
struct Sym {
    int lit;
    uint32_t extra = 0;
    int extraBits = 0;
    int dist = -1;
    uint32_t distExtra = 0;
    int distExtraBits = 0;
};

// Writes a dynamic block whose code lengths are sent as plain symbols 0..15
// through a complete code-length code of 4-bit codes.
inline void dynamicBlock(BitWriter& bw, bool final, const std::vector<int>& lit, const std::vector<int>& dist,
                         const std::vector<Sym>& syms)
{
    bw.bits(final ? 1 : 0, 1);
    bw.bits(2, 2);
    bw.bits(uint32_t(lit.size() - 257), 5);
    bw.bits(uint32_t(dist.size() - 1), 5);
    bw.bits(15, 4); // 19 code-length code lengths
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (int i = 0; i < 19; i++) bw.bits(order[i] < 16 ? 4 : 0, 3);
    for (int l : lit) bw.code(uint32_t(l), 4);
    for (int l : dist) bw.code(uint32_t(l), 4);
    const std::vector<uint32_t> lc = canonicalCodes(lit);
    const std::vector<uint32_t> dc = canonicalCodes(dist);
    for (const Sym& s : syms) {
        bw.code(lc[size_t(s.lit)], lit[size_t(s.lit)]);
        bw.bits(s.extra, s.extraBits);
        if (s.dist >= 0) {
            bw.code(dc[size_t(s.dist)], dist[size_t(s.dist)]);
            bw.bits(s.distExtra, s.distExtraBits);
        }
    }
}

// A fixed-code literal or end of block.
inline void fixedSymbol(BitWriter& bw, int sym)
{
    if (sym < 144) bw.code(uint32_t(0x30 + sym), 8);
    else if (sym < 256) bw.code(uint32_t(0x190 + sym - 144), 9);
    else if (sym < 280) bw.code(uint32_t(sym - 256), 7);
    else bw.code(uint32_t(0xC0 + sym - 280), 8);
}

// Fixed block: literal 'A', then a copy of 3 at distance 2 (too far).
inline Bytes distanceTooFar()
{
    BitWriter bw;
    bw.bits(1, 1);
    bw.bits(1, 2);
    fixedSymbol(bw, 'A');
    fixedSymbol(bw, 257);
    bw.code(1, 5);
    fixedSymbol(bw, 256);
    return zlibWrap(bw.bytes(), {'A', 'A', 'A', 'A'});
}

// Dynamic block whose first code length is repeat code 16.
inline Bytes repeat16First()
{
    BitWriter bw;
    bw.bits(1, 1);
    bw.bits(2, 2);
    bw.bits(0, 5);
    bw.bits(0, 5);
    bw.bits(0, 4);                           // 4 code-length lengths: 16, 17, 18, 0
    bw.bits(1, 3);
    bw.bits(0, 3);
    bw.bits(0, 3);
    bw.bits(1, 3);                           // symbols 0 and 16, 1 bit each
    bw.code(1, 1);                           // symbol 16 first
    bw.bits(0, 2);
    for (int i = 0; i < 8; i++) bw.code(0, 1);
    return zlibWrap(bw.bytes(), {});
}

// Block type 3.
inline Bytes blockType3()
{
    BitWriter bw;
    bw.bits(1, 1);
    bw.bits(3, 2);
    bw.bits(0, 8);
    return zlibWrap(bw.bytes(), {});
}

// A stored block carrying data with a wrong NLEN.
inline Bytes storedBadNlen(const Bytes& data)
{
    BitWriter bw;
    bw.bits(1, 1);
    bw.bits(0, 2);
    const uint16_t len = uint16_t(data.size());
    bw.byte(uint8_t(len));
    bw.byte(uint8_t(len >> 8));
    bw.byte(uint8_t(~len));
    bw.byte(uint8_t((~len >> 8) ^ 0x01));
    Bytes d = bw.bytes();
    d.insert(d.end(), data.begin(), data.end());
    return zlibWrap(d, data);
}

// Stored blocks of at most piece bytes each.
inline Bytes storedBlocks(const Bytes& data, size_t piece)
{
    BitWriter bw;
    size_t p = 0;
    do {
        const size_t n = data.size() - p < piece ? data.size() - p : piece;
        const bool final = p + n == data.size();
        bw.bits(final ? 1 : 0, 1);
        bw.bits(0, 2);
        bw.byte(uint8_t(n));
        bw.byte(uint8_t(n >> 8));
        bw.byte(uint8_t(~n));
        bw.byte(uint8_t(~n >> 8));
        for (size_t i = 0; i < n; i++) bw.byte(data[p + i]);
        p += n;
    } while (p < data.size());
    return zlibWrap(bw.bytes(), data);
}

} // namespace streams
