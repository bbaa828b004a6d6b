// UTF-8 decoding, lengths and encoding.
#include "font/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Step {
    int codePoint;
    // Byte index at which the code point starts; for UTF8_END it is the length of the text.
    int position;
};

// The decoder keeps its place between calls, so one text has to be read to the end before the next
// init. The closing UTF8_END is part of the result.
std::vector<Step> decodeAll(const std::string& text)
{
    utf8_decodeInit(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    std::vector<Step> steps;
    // Bounds the loop in case the decoder never reports the end; the longest case needs far fewer
    // steps.
    for (int guard = 0; guard < 40; guard++) {
        Step s{};
        s.codePoint = utf8_decodeNext(&s.position);
        steps.push_back(s);
        if (s.codePoint == UTF8_END) break;
    }
    return steps;
}

TEST(Utf8, DecodeTable)
{
    constexpr int E = UTF8_END;
    constexpr int I = UTF8_INVALID;
    // A broken sequence yields a single UTF8_INVALID and is skipped with the continuation bytes
    // that belong to it: E0 80 80 x gives invalid at 0 and x at 3. A byte that is no continuation
    // is not swallowed, so E2 82 x resumes with x at 2.
    const struct {
        const char* what;
        // A std::string because one case contains a NUL, which needs an explicit length; a plain
        // literal would end there.
        std::string text;
        std::vector<Step> steps;
    } cases[] = {
        {"ascii", "Ab", {{'A', 0}, {'b', 1}, {E, 2}}},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         {{0xE9, 0}, {0x20AC, 2}, {0x1F600, 5}, {E, 9}}},
        {"largest values", "\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", {{0x7FF, 0}, {0xFFFF, 2}, {0x10FFFF, 5}, {E, 9}}},
        {"overlong 2-byte NUL", "\xC0\x80x", {{I, 0}, {'x', 2}, {E, 3}}},
        {"overlong 3-byte", "\xE0\x80\x80x", {{I, 0}, {'x', 3}, {E, 4}}},
        {"overlong 4-byte", "\xF0\x80\x80\x80x", {{I, 0}, {'x', 4}, {E, 5}}},
        {"surrogate", "\xED\xA0\x80x", {{I, 0}, {'x', 3}, {E, 4}}},
        {"above U+10FFFF", "\xF4\x90\x80\x80x", {{I, 0}, {'x', 4}, {E, 5}}},
        {"stray continuation", "\x80x", {{I, 0}, {'x', 1}, {E, 2}}},
        {"lead F8", "\xF8x", {{I, 0}, {'x', 1}, {E, 2}}},
        {"truncated at the end", "a\xE2\x82", {{'a', 0}, {I, 1}, {E, 3}}},
        {"continuation missing mid-text", "\xE2\x82x", {{I, 0}, {'x', 2}, {E, 3}}},
        {"NUL decodes as 0", std::string("a\0b", 3), {{'a', 0}, {0, 1}, {'b', 2}, {E, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Step> got = decodeAll(c.text);
        ASSERT_EQ(got.size(), c.steps.size());
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].codePoint, c.steps[i].codePoint) << i;
            EXPECT_EQ(got[i].position, c.steps[i].position) << i;
        }
    }
}

TEST(Utf8, Lengths)
{
    const uint8_t text[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // 1 + 2 + 3 + 4 bytes
    EXPECT_EQ(utf8_getNextLength(text), 1);
    EXPECT_EQ(utf8_getNextLength(text + 1), 2);
    EXPECT_EQ(utf8_getNextLength(text + 3), 3);
    EXPECT_EQ(utf8_getNextLength(text + 6), 4);
    EXPECT_EQ(utf8_getNextLength(text + 10), 0);  // NUL
    // Neither a continuation byte nor F8 can start a character, so both have length 0, just like
    // the NUL above.
    const uint8_t bad[] = {0x80, 0xF8, 0};
    EXPECT_EQ(utf8_getNextLength(bad), 0);
    EXPECT_EQ(utf8_getNextLength(bad + 1), 0);

    EXPECT_EQ(utf8_getPreviousLength(text, text + 10), 4);
    EXPECT_EQ(utf8_getPreviousLength(text, text + 6), 3);
    EXPECT_EQ(utf8_getPreviousLength(text, text + 3), 2);
    EXPECT_EQ(utf8_getPreviousLength(text, text + 1), 1);
    EXPECT_EQ(utf8_getPreviousLength(text, text), 0);
    // Continuation bytes at the very start: nothing before the start is read.
    const uint8_t tail[] = {0x82, 0xAC, 'x'};
    // Walking back from the end meets two continuation bytes and then the start. With no lead byte
    // found the answer is 0.
    EXPECT_EQ(utf8_getPreviousLength(tail, tail + 2), 0);
    EXPECT_EQ(utf8_getPreviousLength(tail, tail + 3), 1);
    // A lead byte that announces another length.
    const uint8_t wrong[] = {0xE2, 0x82, 'y'};
    // E2 announces three bytes but only two lie before the end, so they do not form a character.
    EXPECT_EQ(utf8_getPreviousLength(wrong, wrong + 2), 0);
}

TEST(Utf8, EncodeRoundTrips)
{
    // The values sit on both sides of each length limit, such as 0x7F and 0x80 or 0xFFFD and
    // 0x10000.
    for (int cp : {0x41, 0x7F, 0x80, 0xE9, 0x7FF, 0x800, 0x20AC, 0xFFFD, 0x10000, 0x1F600, 0x10FFFF}) {
        // Prefilled with ones so that the terminating 0 checked below must have been written by
        // the encoder. Five bytes hold the longest form plus that 0.
        uint8_t out[5] = {1, 1, 1, 1, 1};
        const int n = utf8_encodeSingle(cp, out);
        EXPECT_EQ(n, cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4) << cp;
        EXPECT_EQ(out[n], 0) << cp;
        EXPECT_EQ(utf8_getNextLength(out), n) << cp;
        utf8_decodeInit(out, n);
        int position = -1;
        EXPECT_EQ(utf8_decodeNext(&position), cp);
        EXPECT_EQ(utf8_decodeNext(&position), UTF8_END);
        // After the end the position is the number of bytes written, which ties the decoder to the
        // encoder's length.
        EXPECT_EQ(position, n);
    }
    uint8_t euro[5];
    utf8_encodeSingle(0x20AC, euro);
    EXPECT_STREQ(reinterpret_cast<const char*>(euro), "\xE2\x82\xAC");
    // Not encodable: a negative number, both ends of the surrogate range and the first value past
    // U+10FFFF. The result is 0 bytes and an empty string.
    for (int cp : {-1, 0xD800, 0xDFFF, 0x110000}) {
        uint8_t out[5] = {1, 1, 1, 1, 1};
        EXPECT_EQ(utf8_encodeSingle(cp, out), 0) << cp;
        EXPECT_EQ(out[0], 0);
    }
}

} // namespace
