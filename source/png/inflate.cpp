// Inflater: zlib header check and DEFLATE decoding, one block per call.
//
// Huffman codes are decoded through lookup tables: a first-level table
// indexed by the next LITLEN_ROOT (or DIST_ROOT) input bits, whose entries
// either give the symbol directly or point to a sub-table for the longer
// codes of that prefix. Input is read through a 64-bit bit buffer that is
// refilled a word at a time while at least 8 input bytes are left and byte
// by byte near the end, so no byte at or past the stream's length is read.
#include "png/inflate.h"

#include <bit>
#include <cstring>

namespace {

constexpr int LITLEN_ROOT = 10;
constexpr int DIST_ROOT = 8;
constexpr int CODELEN_ROOT = 7;
constexpr int MAX_BITS = 15;

// Table entry: bits 0..4 bits to consume (for a sub-table pointer: the root
// bits), bits 8..11 extra bits (for a pointer: the sub-table's index bits),
// bits 12..14 kind, bits 16..31 value (literal, base, or sub-table offset).
enum : uint32_t {
    K_LITERAL = 0,  // literal byte, or code-length symbol
    K_LENGTH = 1,   // length or distance base with extra bits
    K_EOB = 2,      // end of block
    K_SUB = 3,      // pointer to a sub-table
    K_INVALID = 4,  // no code ends here
    K_IGNORED = 5,  // literal/length symbols 286 and 287
    K_BAD_DIST = 6, // distance symbols 30 and 31
};

constexpr uint32_t makeEntry(uint32_t bits, uint32_t extra, uint32_t kind, uint32_t value)
{
    return bits | (extra << 8) | (kind << 12) | (value << 16);
}
inline uint32_t entryBits(uint32_t e) { return e & 31u; }
inline uint32_t entryExtra(uint32_t e) { return (e >> 8) & 15u; }
inline uint32_t entryKind(uint32_t e) { return (e >> 12) & 7u; }
inline uint32_t entryValue(uint32_t e) { return e >> 16; }

constexpr uint32_t INVALID_ENTRY = makeEntry(0, 0, K_INVALID, 0);

// Room: the root table plus at most one sub-table of 2^(15 - root) entries
// per symbol with a code longer than the root (incomplete codes included).
constexpr int LITLEN_SYMBOLS = 288;
constexpr int DIST_SYMBOLS = 32;
constexpr int CODELEN_SYMBOLS = 19;
constexpr int LITLEN_TABLE_SIZE = (1 << LITLEN_ROOT) + LITLEN_SYMBOLS * (1 << (MAX_BITS - LITLEN_ROOT));
constexpr int DIST_TABLE_SIZE = (1 << DIST_ROOT) + DIST_SYMBOLS * (1 << (MAX_BITS - DIST_ROOT));

const uint16_t lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t distBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t distExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const uint8_t codeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Inflater state.
uint32_t bitPosition;    // bits of the stream consumed, header included
uint32_t outputPosition; // bytes produced
bool finalBlockSeen;
int errorCode;

uint32_t litlenTable[LITLEN_TABLE_SIZE];
uint32_t distTable[DIST_TABLE_SIZE];
uint32_t codeLengthTable[1 << CODELEN_ROOT];
uint32_t fixedLitlenTable[LITLEN_TABLE_SIZE];
uint32_t fixedDistTable[DIST_TABLE_SIZE];
bool fixedTablesBuilt;

enum T_ALPHABET { ALPHABET_LITLEN, ALPHABET_DIST, ALPHABET_CODELEN };

uint32_t symbolEntry(T_ALPHABET alphabet, uint32_t symbol, uint32_t bits)
{
    switch (alphabet) {
    case ALPHABET_LITLEN:
        if (symbol < 256) {
            return makeEntry(bits, 0, K_LITERAL, symbol);
        }
        if (symbol == 256) {
            return makeEntry(bits, 0, K_EOB, 0);
        }
        if (symbol < 286) {
            return makeEntry(bits, lengthExtra[symbol - 257], K_LENGTH, lengthBase[symbol - 257]);
        }
        return makeEntry(bits, 0, K_IGNORED, 0);
    case ALPHABET_DIST:
        if (symbol < 30) {
            return makeEntry(bits, distExtra[symbol], K_LENGTH, distBase[symbol]);
        }
        return makeEntry(bits, 0, K_BAD_DIST, 0);
    case ALPHABET_CODELEN:
    default:
        return makeEntry(bits, 0, K_LITERAL, symbol);
    }
}

inline uint32_t reverseBits(uint32_t code, uint32_t length)
{
    uint32_t r = 0;
    for (uint32_t i = 0; i < length; i++) {
        r = (r << 1) | (code & 1u);
        code >>= 1;
    }
    return r;
}

// Builds a decoding table for n code lengths. False when the lengths
// over-subscribe the code space; incomplete codes are accepted (their
// unused bit patterns decode as invalid).
bool buildTable(uint32_t* table, int root, const uint8_t* lengths, int n, T_ALPHABET alphabet)
{
    uint16_t count[MAX_BITS + 1] = {};
    for (int s = 0; s < n; s++) {
        count[lengths[s]]++;
    }
    count[0] = 0;
    int left = 1;
    for (int len = 1; len <= MAX_BITS; len++) {
        left <<= 1;
        left -= count[len];
        if (left < 0) {
            return false;
        }
    }
    uint32_t nextCode[MAX_BITS + 2];
    uint32_t code = 0;
    for (int len = 1; len <= MAX_BITS; len++) {
        code = (code + count[len - 1]) << 1;
        nextCode[len] = code;
    }

    const uint32_t rootSize = 1u << root;
    for (uint32_t i = 0; i < rootSize; i++) {
        table[i] = INVALID_ENTRY;
    }

    // Longest code per root prefix, to size the sub-tables.
    uint8_t longest[1 << LITLEN_ROOT];
    bool anyLong = false;
    uint32_t codes[LITLEN_SYMBOLS];
    for (int s = 0; s < n; s++) {
        const uint32_t len = lengths[s];
        if (len == 0) {
            continue;
        }
        codes[s] = reverseBits(nextCode[len]++, len);
        if (static_cast<int>(len) > root) {
            if (!anyLong) {
                std::memset(longest, 0, rootSize);
                anyLong = true;
            }
            const uint32_t prefix = codes[s] & (rootSize - 1);
            if (longest[prefix] < len) {
                longest[prefix] = static_cast<uint8_t>(len);
            }
        }
    }

    uint32_t nextFree = rootSize;
    if (anyLong) {
        for (uint32_t prefix = 0; prefix < rootSize; prefix++) {
            if (longest[prefix] != 0) {
                const uint32_t subBits = longest[prefix] - static_cast<uint32_t>(root);
                table[prefix] = makeEntry(static_cast<uint32_t>(root), subBits, K_SUB, nextFree);
                for (uint32_t i = 0; i < (1u << subBits); i++) {
                    table[nextFree + i] = INVALID_ENTRY;
                }
                nextFree += 1u << subBits;
            }
        }
    }

    for (int s = 0; s < n; s++) {
        const uint32_t len = lengths[s];
        if (len == 0) {
            continue;
        }
        const uint32_t c = codes[s];
        if (static_cast<int>(len) <= root) {
            const uint32_t e = symbolEntry(alphabet, static_cast<uint32_t>(s), len);
            for (uint32_t i = c; i < rootSize; i += 1u << len) {
                table[i] = e;
            }
        } else {
            const uint32_t ptr = table[c & (rootSize - 1)];
            const uint32_t subBits = entryExtra(ptr);
            uint32_t* sub = table + entryValue(ptr);
            const uint32_t rest = len - static_cast<uint32_t>(root);
            const uint32_t e = symbolEntry(alphabet, static_cast<uint32_t>(s), rest);
            for (uint32_t i = c >> root; i < (1u << subBits); i += 1u << rest) {
                sub[i] = e;
            }
        }
    }
    return true;
}

void buildFixedTables()
{
    uint8_t lengths[LITLEN_SYMBOLS];
    for (int i = 0; i < 144; i++) lengths[i] = 8;
    for (int i = 144; i < 256; i++) lengths[i] = 9;
    for (int i = 256; i < 280; i++) lengths[i] = 7;
    for (int i = 280; i < 288; i++) lengths[i] = 8;
    buildTable(fixedLitlenTable, LITLEN_ROOT, lengths, LITLEN_SYMBOLS, ALPHABET_LITLEN);
    uint8_t dlengths[DIST_SYMBOLS];
    for (int i = 0; i < DIST_SYMBOLS; i++) dlengths[i] = 5;
    buildTable(fixedDistTable, DIST_ROOT, dlengths, DIST_SYMBOLS, ALPHABET_DIST);
    fixedTablesBuilt = true;
}

// The bit reader over [0, length) of the stream.
struct BitReader {
    const uint8_t* in;
    uint32_t length;
    uint32_t pos;     // next byte to load
    uint64_t buf;     // loaded bits, lowest first
    uint32_t count;   // valid bits in buf

    inline void refill()
    {
        if (length - pos >= 8) {
            uint64_t w;
            std::memcpy(&w, in + pos, 8);
            if constexpr (std::endian::native == std::endian::big) {
                w = __builtin_bswap64(w);
            }
            buf |= w << count;
            pos += (63 - count) >> 3;
            count |= 56;
        } else {
            while (count <= 56 && pos < length) {
                buf |= static_cast<uint64_t>(in[pos++]) << count;
                count += 8;
            }
        }
    }
    inline uint32_t peek(uint32_t n) const { return static_cast<uint32_t>(buf & ((uint64_t{1} << n) - 1)); }
    inline void drop(uint32_t n)
    {
        buf >>= n;
        count -= n;
    }
    // Bits consumed from the stream start.
    uint32_t consumed() const { return pos * 8 - count; }
    bool exhausted() const { return pos >= length; }
};

void startReader(BitReader& br, const uint8_t* zdata, uint32_t length)
{
    br.in = zdata;
    br.length = length;
    br.pos = bitPosition >> 3;
    br.buf = 0;
    br.count = 0;
    const uint32_t skip = bitPosition & 7u;
    if (skip != 0) {
        br.refill();
        br.drop(skip);
    }
}

// Decodes one symbol: the table entry, its code consumed, or an error
// (10: input ended inside the code, 11: no code of this table).
inline int decodeSymbol(BitReader& br, const uint32_t* table, uint32_t root, uint32_t& entry)
{
    uint32_t e = table[br.peek(root)];
    if (entryKind(e) == K_SUB) {
        if (br.count < root) {
            return ZLIB_ERR_END_IN_CODE;
        }
        const uint32_t subBits = entryExtra(e);
        e = table[entryValue(e) + static_cast<uint32_t>((br.buf >> root) & ((1u << subBits) - 1))];
        if (entryKind(e) == K_INVALID) {
            return (br.exhausted() && br.count < root + subBits) ? ZLIB_ERR_END_IN_CODE : ZLIB_ERR_OUTSIDE_TREE;
        }
        if (br.count < root + entryBits(e)) {
            return ZLIB_ERR_END_IN_CODE;
        }
        br.drop(root + entryBits(e));
        entry = e;
        return 0;
    }
    if (entryKind(e) == K_INVALID) {
        return (br.exhausted() && br.count < root) ? ZLIB_ERR_END_IN_CODE : ZLIB_ERR_OUTSIDE_TREE;
    }
    if (br.count < entryBits(e)) {
        return ZLIB_ERR_END_IN_CODE;
    }
    br.drop(entryBits(e));
    entry = e;
    return 0;
}

// Copies a match of len bytes from dist bytes back; room for len bytes is
// checked by the caller, slack is the room behind them.
inline void copyMatch(uint8_t* d, uint32_t dist, uint32_t len, uint32_t slack)
{
    const uint8_t* s = d - dist;
    uint8_t* const end = d + len;
    if (slack >= 8) {
        if (dist >= 8) {
            do {
                uint64_t w;
                std::memcpy(&w, s, 8);
                std::memcpy(d, &w, 8);
                s += 8;
                d += 8;
            } while (d < end);
            return;
        }
        if (dist == 1) {
            std::memset(d, *s, len);
            return;
        }
        do {
            uint64_t w;
            std::memcpy(&w, s, 8);
            std::memcpy(d, &w, 8);
            s += dist;
            d += dist;
        } while (d < end);
        return;
    }
    while (d < end) {
        *d++ = *s++;
    }
}

// Decodes the Huffman-coded data of a block up to its end-of-block code.
int inflateCodes(BitReader& br, uint8_t* out, uint32_t outSize, const uint32_t* lit, const uint32_t* dist)
{
    uint32_t op = outputPosition;
    int result = 0;
    for (;;) {
        br.refill();
        if (br.count == 0) {
            result = ZLIB_ERR_END_BEFORE_EOB;
            break;
        }
        uint32_t e;
        int err = decodeSymbol(br, lit, LITLEN_ROOT, e);
        if (err != 0) {
            result = err;
            break;
        }
        uint32_t kind = entryKind(e);
        if (kind == K_LITERAL) {
            if (op >= outSize) {
                result = ZLIB_ERR_LITERAL_ROOM;
                break;
            }
            out[op++] = static_cast<uint8_t>(entryValue(e));
            // A second literal from the same refill when the bits are there.
            if (br.count >= MAX_BITS) {
                uint32_t e2 = lit[br.peek(LITLEN_ROOT)];
                if (entryKind(e2) == K_LITERAL && op < outSize) {
                    br.drop(entryBits(e2));
                    out[op++] = static_cast<uint8_t>(entryValue(e2));
                }
            }
            continue;
        }
        if (kind == K_EOB) {
            break;
        }
        if (kind == K_IGNORED) {
            continue;
        }
        // A length: its extra bits, then the distance code and its extra bits.
        uint32_t extra = entryExtra(e);
        if (br.count < extra) {
            br.refill();
            if (br.count < extra) {
                result = ZLIB_ERR_END_IN_CODE;
                break;
            }
        }
        const uint32_t len = entryValue(e) + br.peek(extra);
        br.drop(extra);
        if (br.count < 28) {
            br.refill();
        }
        uint32_t de;
        err = decodeSymbol(br, dist, DIST_ROOT, de);
        if (err != 0) {
            result = err;
            break;
        }
        if (entryKind(de) == K_BAD_DIST) {
            result = ZLIB_ERR_DISTANCE_SYMBOL;
            break;
        }
        extra = entryExtra(de);
        if (br.count < extra) {
            result = ZLIB_ERR_END_IN_CODE;
            break;
        }
        const uint32_t distance = entryValue(de) + br.peek(extra);
        br.drop(extra);
        if (distance > op) {
            result = ZLIB_ERR_DISTANCE_TOO_FAR;
            break;
        }
        if (len > outSize - op) {
            result = ZLIB_ERR_COPY_ROOM;
            break;
        }
        copyMatch(out + op, distance, len, outSize - op - len);
        op += len;
    }
    outputPosition = op;
    return result;
}

// Reads the code lengths of a dynamic block and builds its tables.
int readDynamicTables(BitReader& br)
{
    br.refill();
    if (br.count < 14) {
        return ZLIB_ERR_DYNAMIC_HEADER;
    }
    const uint32_t hlit = br.peek(5) + 257;
    br.drop(5);
    const uint32_t hdist = br.peek(5) + 1;
    br.drop(5);
    const uint32_t hclen = br.peek(4) + 4;
    br.drop(4);

    uint8_t codeLengthLengths[CODELEN_SYMBOLS] = {};
    for (uint32_t i = 0; i < hclen; i++) {
        if (br.count < 3) {
            br.refill();
            if (br.count < 3) {
                return ZLIB_ERR_END_IN_LENGTHS;
            }
        }
        codeLengthLengths[codeLengthOrder[i]] = static_cast<uint8_t>(br.peek(3));
        br.drop(3);
    }
    if (!buildTable(codeLengthTable, CODELEN_ROOT, codeLengthLengths, CODELEN_SYMBOLS, ALPHABET_CODELEN)) {
        return ZLIB_ERR_BAD_TREE;
    }

    uint8_t lengths[LITLEN_SYMBOLS + DIST_SYMBOLS];
    const uint32_t total = hlit + hdist;
    uint32_t n = 0;
    while (n < total) {
        br.refill();
        uint32_t e;
        const int err = decodeSymbol(br, codeLengthTable, CODELEN_ROOT, e);
        if (err == ZLIB_ERR_END_IN_CODE || (err != 0 && br.count == 0)) {
            return ZLIB_ERR_END_IN_LENGTHS;
        }
        if (err != 0) {
            return err;
        }
        const uint32_t sym = entryValue(e);
        if (sym < 16) {
            lengths[n++] = static_cast<uint8_t>(sym);
            continue;
        }
        if (sym > 18) {
            return ZLIB_ERR_CODE_LENGTH_SYMBOL;
        }
        const uint32_t extraBits = sym == 16 ? 2 : (sym == 17 ? 3 : 7);
        if (br.count < extraBits) {
            return ZLIB_ERR_END_IN_LENGTHS;
        }
        uint32_t repeat = br.peek(extraBits) + (sym == 18 ? 11 : 3);
        br.drop(extraBits);
        uint8_t value = 0;
        if (sym == 16) {
            if (n == 0) {
                return ZLIB_ERR_REPEAT16_FIRST;
            }
            value = lengths[n - 1];
        }
        if (n + repeat > total) {
            return sym == 16 ? ZLIB_ERR_REPEAT16 : (sym == 17 ? ZLIB_ERR_REPEAT17 : ZLIB_ERR_REPEAT18);
        }
        std::memset(lengths + n, value, repeat);
        n += repeat;
    }
    if (lengths[256] == 0) {
        return ZLIB_ERR_NO_END_OF_BLOCK;
    }
    if (!buildTable(litlenTable, LITLEN_ROOT, lengths, static_cast<int>(hlit), ALPHABET_LITLEN)) {
        return ZLIB_ERR_BAD_TREE;
    }
    if (!buildTable(distTable, DIST_ROOT, lengths + hlit, static_cast<int>(hdist), ALPHABET_DIST)) {
        return ZLIB_ERR_BAD_TREE;
    }
    return 0;
}

} // namespace

int zlib_checkValid(const uint8_t* zdata, uint32_t length)
{
    if (zdata == nullptr || length < 2) {
        errorCode = ZLIB_ERR_SHORT_HEADER;
        return errorCode;
    }
    const uint32_t cmf = zdata[0];
    const uint32_t flg = zdata[1];
    errorCode = 0;
    if ((cmf * 256 + flg) % 31 != 0) {
        errorCode = ZLIB_ERR_HEADER_CHECK;
    } else if ((cmf & 15u) != 8 || (cmf >> 4) > 7) {
        errorCode = ZLIB_ERR_METHOD;
    } else if ((flg & 0x20u) != 0) {
        errorCode = ZLIB_ERR_DICTIONARY;
    }
    if (errorCode == 0) {
        bitPosition = 16;
        outputPosition = 0;
        finalBlockSeen = false;
    }
    return errorCode;
}

int zlib_decompress(uint8_t* out, uint32_t outSize, const uint8_t* zdata, uint32_t length)
{
    if (outputPosition > outSize) {
        errorCode = ZLIB_ERR_OUTPUT_POSITION;
        return errorCode;
    }
    BitReader br;
    startReader(br, zdata, length);
    br.refill();
    if (br.count < 3) {
        errorCode = ZLIB_ERR_NO_BLOCK_HEADER;
        return errorCode;
    }
    finalBlockSeen = br.peek(1) != 0;
    const uint32_t type = (br.buf >> 1) & 3u;
    br.drop(3);

    int result = 0;
    if (type == 0) {
        // Stored: to the byte boundary, LEN and NLEN, then LEN bytes.
        br.drop(br.count & 7u);
        // Hand back the whole bytes still in the buffer.
        const uint32_t bytePos = br.consumed() >> 3;
        if (length - bytePos < 4) {
            result = ZLIB_ERR_STORED_PAST_INPUT;
        } else {
            const uint32_t len = zdata[bytePos] | (static_cast<uint32_t>(zdata[bytePos + 1]) << 8);
            const uint32_t nlen = zdata[bytePos + 2] | (static_cast<uint32_t>(zdata[bytePos + 3]) << 8);
            if ((len ^ 0xFFFFu) != nlen) {
                result = ZLIB_ERR_NLEN;
            } else if (length - bytePos - 4 < len) {
                result = ZLIB_ERR_STORED_PAST_INPUT;
            } else if (len > outSize - outputPosition) {
                result = ZLIB_ERR_STORED_ROOM;
            } else {
                std::memcpy(out + outputPosition, zdata + bytePos + 4, len);
                outputPosition += len;
                bitPosition = (bytePos + 4 + len) * 8;
            }
        }
    } else if (type == 1) {
        if (!fixedTablesBuilt) {
            buildFixedTables();
        }
        result = inflateCodes(br, out, outSize, fixedLitlenTable, fixedDistTable);
        bitPosition = br.consumed();
    } else if (type == 2) {
        result = readDynamicTables(br);
        if (result == 0) {
            result = inflateCodes(br, out, outSize, litlenTable, distTable);
        }
        bitPosition = br.consumed();
    } else {
        result = ZLIB_ERR_BLOCK_TYPE;
    }
    if (result != 0) {
        errorCode = result;
        return result;
    }
    errorCode = 0;
    return finalBlockSeen ? 0 : -1;
}

uint32_t zlib_getOutputPosition() { return outputPosition; }

void zlib_memCopy32(uint8_t* dst, const uint8_t* src, uint32_t n)
{
    if (n == 0) {
        return;
    }
    uint32_t single = ((n - 1) & 3u) + 1;
    n -= single;
    while (single-- > 0) {
        *dst++ = *src++;
    }
    while (n >= 4) {
        uint32_t w;
        std::memcpy(&w, src, 4);
        std::memcpy(dst, &w, 4);
        dst += 4;
        src += 4;
        n -= 4;
    }
}
