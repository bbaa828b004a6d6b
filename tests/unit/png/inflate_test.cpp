// The inflater against zlib: random and text data at every level and
// strategy, hand-made streams zlib accepts, and the error table.
#include "png/inflate.h"
#include "png_reference.h"
#include "streams.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

using streams::Bytes;

namespace {

// What one stream gave: blocks counts the calls to zlib_decompress, and out is cut to the bytes
// written once decompression has run.
struct Result {
    int code = 0;   // 0 = finished, else the error
    int blocks = 0;
    Bytes out;
};

// Checks the zlib header, then calls the inflater until it returns something other than -1. The
// arguments are the same each time: progress is kept inside the inflater, so streams must be run
// one after another and not interleaved.
Result inflateAll(const Bytes& z, size_t room)
{
    Result r;
    r.out.assign(room, 0);
    r.code = zlib_checkValid(z.data(), uint32_t(z.size()));
    // After a header error blocks is 0 and out still has its full zero-filled size, so only the
    // code means anything.
    if (r.code != 0) return r;
    int c;
    do {
        c = zlib_decompress(r.out.data(), uint32_t(room), z.data(), uint32_t(z.size()));
        r.blocks++;
    } while (c == -1);
    r.code = c;
    // Must come before another stream is started, as the position belongs to the inflater. It
    // turns missing or surplus output into a size difference.
    r.out.resize(zlib_getOutputPosition());
    return r;
}

// Repeatable bytes from a linear congruential generator with 32-bit wraparound. A small alphabet
// gives data that Huffman coding can shrink; alphabet must not be 0.
Bytes randomData(size_t n, uint32_t seed, int alphabet)
{
    Bytes d(n);
    for (auto& b : d) {
        seed = seed * 1103515245u + 12345u;
        // Uses the upper bits, since the low bits of such a generator repeat after short periods.
        b = uint8_t((seed >> 16) % uint32_t(alphabet));
    }
    return d;
}

// Text drawn from a few words, so the compressor finds plenty of matches. The last word may be cut
// to reach exactly n bytes.
Bytes textData(size_t n)
{
    static const char* words[] = {"coffee ", "creamer ", "chocolate ", "soup ", "tea ", "sugar ", "water ",
                                  "mixer ", "cup ", "jug\n", "hot ", "cold "};
    Bytes d;
    uint32_t s = 7;
    while (d.size() < n) {
        s = s * 1103515245u + 12345u;
        // The 12 has to follow the number of words in the list.
        const char* w = words[(s >> 16) % 12];
        d.insert(d.end(), w, w + strlen(w));
    }
    d.resize(n);
    return d;
}

TEST(Inflate, EqualsZlibAtEveryLevelAndStrategy)
{
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    // Besides random and text data these cover a single byte, no data at all, and a long run of
    // zeros, which compresses into copies that overlap their own output.
    const Bytes inputs[] = {randomData(70000, 1, 256), randomData(50000, 2, 5), textData(100000), Bytes(1, 'x'),
                            Bytes(), Bytes(40000, 0)};
    for (const Bytes& data : inputs) {
        for (int level = 0; level <= 9; level++) {
            for (int strategy : strategies) {
                SCOPED_TRACE("size " + std::to_string(data.size()) + " level " + std::to_string(level) +
                             " strategy " + std::to_string(strategy));
                const Bytes z = pngref::zlibCompress(data, level, strategy);
                Bytes ref;
                ASSERT_TRUE(pngref::zlibUncompress(z, data.size(), ref));
                // The 16 spare bytes let a surplus byte be written and show up in the comparison,
                // and give the empty input some room.
                const Result r = inflateAll(z, data.size() + 16);
                ASSERT_EQ(r.code, 0);
                EXPECT_TRUE(r.out == ref);
            }
        }
    }
}

// Streams zlib accepts that zlib's own encoder does not write.
TEST(Inflate, OneCodeDistanceAndLiteralOnlyBlocks)
{
    {
        // Distance code of one symbol (distance 1) with length 1.
        streams::BitWriter bw;
        // Four codes of 2 bits fill the code completely: 4 * 1/4 = 1.
        std::vector<int> lit(258, 0);
        lit['A'] = 2;
        lit['B'] = 2;
        lit[256] = 2;
        lit[257] = 2;
        // Symbol 257 copies 3 bytes and distance symbol 0 means distance 1, so the first A is
        // repeated three times: AAAA, then B.
        streams::dynamicBlock(bw, true, lit, {1}, {{'A'}, {257, 0, 0, 0}, {'B'}, {256}});
        const Bytes plain = {'A', 'A', 'A', 'A', 'B'};
        const Bytes z = streams::zlibWrap(bw.bytes(), plain);
        Bytes ref;
        // zlib has to accept the stream first, which shows that the hand-made bits are valid
        // DEFLATE.
        ASSERT_TRUE(pngref::zlibUncompress(z, plain.size(), ref));
        const Result r = inflateAll(z, 64);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, plain);
    }
    {
        // A literals-only block whose distance lengths are all zero.
        streams::BitWriter bw;
        // Lengths 1, 2 and 2 also make a full code: 1/2 + 1/4 + 1/4 = 1.
        std::vector<int> lit(257, 0);
        lit['A'] = 1;
        lit['B'] = 2;
        lit[256] = 2;
        // A single distance length of 0 is how DEFLATE says that a block has no distance codes.
        streams::dynamicBlock(bw, true, lit, {0}, {{'A'}, {'B'}, {'A'}, {256}});
        const Bytes plain = {'A', 'B', 'A'};
        const Bytes z = streams::zlibWrap(bw.bytes(), plain);
        Bytes ref;
        ASSERT_TRUE(pngref::zlibUncompress(z, plain.size(), ref));
        const Result r = inflateAll(z, 64);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, plain);
    }
}

TEST(Inflate, OneCallPerBlock)
{
    const Bytes data = randomData(10000, 3, 256);
    // The room equals the data size, so filling the output to the last byte must still count as
    // success.
    const Result r = inflateAll(streams::storedBlocks(data, 1000), data.size());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.blocks, 10);
    EXPECT_EQ(r.out, data);
}

TEST(Inflate, HeaderErrors)
{
    struct Case {
        Bytes z;
        int code;
    };
    // The two bytes read as a big-endian number must divide by 31. 0x7802 = 30722 leaves 1, while
    // 0x7918, 0x881C and 0x78BB all divide, so those rows get past the checksum and fail on the
    // method, window or dictionary bit itself.
    const Case cases[] = {
        {{0x78}, ZLIB_ERR_SHORT_HEADER},
        {{0x78, 0x02}, ZLIB_ERR_HEADER_CHECK},
        {{0x79, 0x18}, ZLIB_ERR_METHOD},       // method 9
        {{0x88, 0x1C}, ZLIB_ERR_METHOD},       // window 8
        {{0x78, 0xBB}, ZLIB_ERR_DICTIONARY},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zlib_checkValid(c.z.data(), uint32_t(c.z.size())), c.code);
    }
    // The length of 0 must settle this before the pointer is read.
    EXPECT_EQ(zlib_checkValid(nullptr, 0), ZLIB_ERR_SHORT_HEADER);
}

TEST(Inflate, StreamErrors)
{
    const Bytes data = textData(3000);
    const Bytes good = pngref::zlibCompress(data, 9, Z_DEFAULT_STRATEGY);
    Bytes truncatedInBlock(good.begin(), good.begin() + long(good.size() / 2));
    Bytes storedShort = streams::storedBlocks(data, 5000);
    // The 3000 bytes fit in one stored block, whose header promises all of them. After 2 bytes of
    // zlib header and 5 of block header only 93 remain.
    storedShort.resize(100);

    struct Case {
        const char* what;
        Bytes z;
        size_t room;
        int code;
    };
    // A room of 2999 is one byte short of the data, and the way the last bytes are written decides
    // the code: a stored block, a copy, or a literal, since Z_HUFFMAN_ONLY produces no matches.
    const Case cases[] = {
        {"block type 3", streams::blockType3(), 100, ZLIB_ERR_BLOCK_TYPE},
        {"bad NLEN", streams::storedBadNlen({1, 2, 3}), 100, ZLIB_ERR_NLEN},
        {"stored past input", storedShort, 5000, ZLIB_ERR_STORED_PAST_INPUT},
        {"stored room", streams::storedBlocks(data, 5000), 2999, ZLIB_ERR_STORED_ROOM},
        {"no block header", {0x78, 0x01}, 100, ZLIB_ERR_NO_BLOCK_HEADER},
        {"distance too far", streams::distanceTooFar(), 100, ZLIB_ERR_DISTANCE_TOO_FAR},
        {"repeat 16 first", streams::repeat16First(), 100, ZLIB_ERR_REPEAT16_FIRST},
        {"copy room", good, 2999, ZLIB_ERR_COPY_ROOM},
        {"literal room", pngref::zlibCompress(data, 9, Z_HUFFMAN_ONLY), 2999, ZLIB_ERR_LITERAL_ROOM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(inflateAll(c.z, c.room).code, c.code);
    }
    // Input ending inside the Huffman data.
    const int cut = inflateAll(truncatedInBlock, 5000).code;
    // Where the halfway cut falls relative to a code depends on the compressed bytes, so either
    // code is right.
    EXPECT_TRUE(cut == ZLIB_ERR_END_IN_CODE || cut == ZLIB_ERR_END_BEFORE_EOB) << cut;
}

TEST(Inflate, CodeLengthErrors)
{
    // Dynamic headers written by hand: 14 header bits and code-length code
    // lengths, then the code lengths.
    auto header = [](streams::BitWriter& bw, int hlit, int hdist, const std::vector<int>& clens) {
        bw.bits(1, 1);
        bw.bits(2, 2);
        bw.bits(uint32_t(hlit - 257), 5);
        bw.bits(uint32_t(hdist - 1), 5);
        bw.bits(uint32_t(clens.size() - 4), 4);
        for (int l : clens) bw.bits(uint32_t(l), 3);
    };
    struct Case {
        const char* what;
        Bytes z;
        int code;
    };
    std::vector<Case> cases;
    {
        // 18 and 0 with 1 bit each; 18 repeats 138 zeros twice: 276 > 258.
        streams::BitWriter bw;
        // Codes of equal length are given out in symbol order, so 0 gets bit 0 and 18 gets bit 1;
        // hence code(1, 1) below writes an 18.
        header(bw, 257, 1, {0, 0, 1, 1});
        for (int i = 0; i < 3; i++) {
            bw.code(1, 1);
            // Symbol 18 repeats 11 plus its 7 extra bits: 11 + 127 = 138. The second round already
            // passes 258.
            bw.bits(127, 7);
        }
        cases.push_back({"repeat 18 too long", streams::zlibWrap(bw.bytes(), {}), ZLIB_ERR_REPEAT18});
    }
    {
        // 17 and 0: 17 repeats 10 zeros, 26 times: 260 > 258.
        streams::BitWriter bw;
        header(bw, 257, 1, {0, 1, 0, 1});
        for (int i = 0; i < 26; i++) {
            bw.code(1, 1);
            // 7 + 3 = 10 zeros each time; 25 rounds reach 250, and the 26th goes over.
            bw.bits(7, 3);
        }
        cases.push_back({"repeat 17 too long", streams::zlibWrap(bw.bytes(), {}), ZLIB_ERR_REPEAT17});
    }
    {
        // 16 and 1: one 1, then 16 repeats 6 times, 43 times: past 258.
        streams::BitWriter bw;
        // The 18 places run from symbol 16 at the front to symbol 1 at the end, so 1 gets bit 0
        // and 16 gets bit 1.
        header(bw, 257, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
        // Symbol 16 repeats the previous length, so one has to be there first. Then 1 + 42 * 6 =
        // 253 still fits and the 43rd repeat makes 259.
        bw.code(0, 1);
        for (int i = 0; i < 43; i++) {
            bw.code(1, 1);
            bw.bits(3, 2);
        }
        cases.push_back({"repeat 16 too long", streams::zlibWrap(bw.bytes(), {}), ZLIB_ERR_REPEAT16});
    }
    {
        // Over-subscribed code-length code: three codes of 1 bit.
        streams::BitWriter bw;
        header(bw, 257, 1, {1, 1, 1, 0});
        // Padding, so that the code itself is the error and not a lack of input.
        bw.bits(0, 16);
        cases.push_back({"bad tree", streams::zlibWrap(bw.bytes(), {}), ZLIB_ERR_BAD_TREE});
    }
    {
        // All literal/length lengths zero: no end-of-block code.
        streams::BitWriter bw;
        header(bw, 257, 1, {0, 0, 1, 1});
        bw.code(1, 1);
        bw.bits(127, 7);
        bw.code(1, 1);
        // 138 + (11 + 108) = 257 zeros cover each literal/length code, the end-of-block symbol 256
        // among them.
        bw.bits(108, 7);
        cases.push_back({"no end of block", streams::zlibWrap(bw.bytes(), {}), ZLIB_ERR_NO_END_OF_BLOCK});
    }
    {
        streams::BitWriter bw;
        bw.bits(1, 1);
        bw.bits(2, 2);
        // 1 + 2 + 5 bits fill exactly one byte, so the input stops before the distance count.
        bw.bits(3, 5);
        cases.push_back({"dynamic header beyond input", Bytes{0x78, 0x01, bw.bytes()[0]}, ZLIB_ERR_DYNAMIC_HEADER});
    }
    {
        streams::BitWriter bw;
        header(bw, 257, 1, {0, 0, 1, 1});
        bw.code(1, 1);
        // Joined by hand without a trailer, because the four Adler-32 bytes would be read as
        // further code lengths. The lone 18 lacks its 7 extra bits.
        Bytes z = {0x78, 0x01};
        z.insert(z.end(), bw.bytes().begin(), bw.bytes().end());
        cases.push_back({"end inside code lengths", z, ZLIB_ERR_END_IN_LENGTHS});
    }
    {
        // Distance symbol 30 used.
        streams::BitWriter bw;
        std::vector<int> lit(258, 0);
        lit['A'] = 2;
        lit[256] = 2;
        lit[257] = 1;
        // DEFLATE defines distances for symbols 0 to 29. Giving 30 a valid 1-bit code lets it
        // decode properly, so it is the symbol that gets refused.
        std::vector<int> dist(31, 0);
        dist[0] = 1;
        dist[30] = 1;
        streams::dynamicBlock(bw, true, lit, dist, {{'A'}, {257, 0, 0, 30}, {256}});
        cases.push_back({"distance symbol 30", streams::zlibWrap(bw.bytes(), {}), ZLIB_ERR_DISTANCE_SYMBOL});
    }
    {
        // An incomplete literal code: the unused pattern walks outside it.
        streams::BitWriter bw;
        std::vector<int> lit(257, 0);
        lit['A'] = 2;
        lit[256] = 2;
        streams::dynamicBlock(bw, true, lit, {0}, {{'A'}});
        // A has 00 and the end of block 01, which leaves 10 and 11 unassigned. The block above was
        // left without its 256, so this 11 is read as its next symbol.
        bw.code(3, 2);
        bw.bits(0, 16);
        cases.push_back({"outside the tree", streams::zlibWrap(bw.bytes(), {}), ZLIB_ERR_OUTSIDE_TREE});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 1000 bytes are ample for these streams, so a room error cannot come first.
        EXPECT_EQ(inflateAll(c.z, 1000).code, c.code);
    }
}

// Lengths 0 to 19 take in multiples of four and every remainder. The regions lie 3 bytes apart,
// closer than a 32-bit word.
TEST(Inflate, MemCopy32)
{
    for (uint32_t n = 0; n < 20; n++) {
        uint8_t buf[64];
        for (int i = 0; i < 64; i++) buf[i] = uint8_t(i);
        // Overlapping, destination before source.
        zlib_memCopy32(buf + 2, buf + 5, n);
        for (uint32_t i = 0; i < n; i++) EXPECT_EQ(buf[2 + i], uint8_t(5 + i)) << n;
        // The byte just behind the copy must keep its old value; for n = 0 this checks that buf[2]
        // is still 2.
        EXPECT_EQ(buf[2 + n], uint8_t(2 + n)) << n;
    }
}

} // namespace
