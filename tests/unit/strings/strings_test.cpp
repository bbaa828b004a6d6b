// The byte-string helpers, case by case.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "romfs/stringUtils.h"

TEST(Strings, InsertAndRemove) {
    // The size is the capacity of the whole buffer and the position counts from 0. Inserting at
    // the end (3 for "xyz") is allowed, one further is refused. A text that doesn't fit is refused
    // whole, never cut, and leaves the buffer as it was.
    struct Case {
        const char* buffer;
        const char* text;
        uint8_t position, size;
        uint8_t inserted;
        const char* result;  // bytes of the buffer afterwards (size bytes compared up to the NUL or size)
    } cases[] = {
        {"xyz", "ab", 3, 8, 2, "xyzab"},
        {"xyz", "ab", 4, 8, 0, "xyz"},
        {"xyz", "ab", 0, 8, 2, "abxyz"},
        {"xyz", "ab", 1, 8, 2, "xabyz"},
        {"xyz", "ab", 3, 5, 2, "xyzab"},    // fills the buffer exactly: no terminator
        {"xyz", "abc", 3, 5, 0, "xyz"},     // does not fit
        {"", "", 0, 4, 0, ""},
    };
    for (const Case& c : cases) {
        char buffer[16];
        // The filler makes a write behind the given size visible.
        std::memset(buffer, '#', sizeof buffer);
        std::strcpy(buffer, c.buffer);
        EXPECT_EQ(str_insert(buffer, c.text, c.position, c.size), c.inserted) << c.buffer << "+" << c.text;
        // The length is limited by the size, because a buffer filled exactly has no terminator to
        // stop at.
        EXPECT_EQ(std::string(buffer, str_length(buffer, c.size)), c.result);
        if (std::strlen(c.result) == c.size) {
            EXPECT_EQ(buffer[c.size], '#') << "nothing written behind the buffer";
        }
    }
    char five[8];
    std::memset(five, '#', sizeof five);
    // Four bytes, so the terminator goes along; the insertion then overwrites it with 'a'.
    std::memcpy(five, "xyz", 4);
    ASSERT_EQ(str_insert(five, "ab", 3, 5), 2);
    EXPECT_EQ(std::memcmp(five, "xyzab", 5), 0);
    EXPECT_EQ(five[5], '#');  // no NUL at position 5

    char r[8] = "abcdef";
    EXPECT_TRUE(str_remove(r, 1, 2, 8));
    EXPECT_STREQ(r, "adef");
    // Only four characters are left, so removing two from position 3 would reach past the end. The
    // call is refused and changes nothing.
    EXPECT_FALSE(str_remove(r, 3, 2, 8));
    EXPECT_STREQ(r, "adef");
    char full[4] = {'a', 'b', 'c', 'd'};  // no terminator
    // Removing nothing succeeds, even in a full buffer without a terminator.
    EXPECT_TRUE(str_remove(full, 0, 0, 4));
    // Taking one character from a full buffer makes room, and a terminator is put at position 3.
    EXPECT_TRUE(str_remove(full, 3, 1, 4));
    EXPECT_EQ(std::string(full, 3), "abc");
    EXPECT_EQ(full[3], '\0');
}

TEST(Strings, Comparisons) {
    EXPECT_TRUE(str_compareCaseInsensitive("chr", "CHR", 4));
    EXPECT_FALSE(str_compareCaseInsensitive("chr", "CHRX", 4));  // the NUL counts
    // Only the first two characters are compared, so the difference in the third doesn't matter.
    EXPECT_TRUE(str_compareCaseInsensitive("abc", "ABD", 2));
    EXPECT_FALSE(str_compareCaseInsensitive("\xe4", "\xc4", 1));  // only a..z fold
    // These two differ by 0x20 just as upper and lower case letters do, so folding by that bit
    // alone would wrongly make them equal.
    EXPECT_FALSE(str_compareCaseInsensitive("[", "{", 1));
    EXPECT_TRUE(str_endsWith("picture.PNG", ".png", false));
    EXPECT_FALSE(str_endsWith("picture.PNG", ".png", true));
    EXPECT_TRUE(str_endsWith("picture.PNG", ".PNG", true));
    // The ending is longer than the text, which must give false without reading in front of it.
    EXPECT_FALSE(str_endsWith("png", ".png", false));
    EXPECT_FALSE(str_endsWith(nullptr, "x", false));
    EXPECT_TRUE(str_startsWith("42SxS00101.mdu", "42SxS001"));
    EXPECT_FALSE(str_startsWith("42sxS00101.mdu", "42SxS001"));
    EXPECT_FALSE(str_startsWith(nullptr, "a"));
    EXPECT_FALSE(str_startsWith("a", nullptr));
    EXPECT_EQ(str_length("abcdef", 4), 4);
    EXPECT_EQ(str_length("ab", 4), 2);
}

TEST(Strings, BreaksAndLineEnds) {
    EXPECT_STREQ(str_removeBreaks("ONE^TWO"), "ONE TWO");
    std::string fifty(50, 'a');
    // The result holds at most 39 characters; the rest of a longer text is cut off.
    EXPECT_EQ(std::string(str_removeBreaks(fifty.c_str())), std::string(39, 'a'));
    char line[16] = "abc\r\ndef";
    // The text ends at the first line end, not just at one in last place: "def" is lost too.
    EXPECT_EQ(str_stripTrailingCrLf(line, 16), 3);
    EXPECT_STREQ(line, "abc");
    char none[8] = "abc";
    // Without a line end the result is the size passed in, 8, and not the text length 3.
    EXPECT_EQ(str_stripTrailingCrLf(none, 8), 8);
}

TEST(Strings, Base64) {
    // Refused are a length that is no multiple of four, a foreign character, padding in the wrong
    // place or followed by more data, and three padding characters. Capacity counts decoded bytes:
    // "QUJD" needs 3, so 3 is enough and 2 is refused.
    struct Case {
        const char* text;
        uint16_t capacity;
        const char* decoded;  // nullptr: nothing decoded
    } cases[] = {
        {"QUJD", 8, "ABC"},      {"QUI=", 8, "AB"},     {"QQ==", 8, "A"},       {"QUJDRA==", 8, "ABCD"},
        {"", 8, ""},             {"QUJ", 8, nullptr},   {"QU*D", 8, nullptr},   {"Q=JD", 8, nullptr},
        {"QQ==QUJD", 8, nullptr}, {"Q===", 8, nullptr}, {"QUJD", 2, nullptr},   {"QUJD", 3, "ABC"},
    };
    for (const Case& c : cases) {
        uint8_t out[8];
        std::memset(out, '#', sizeof out);
        uint16_t n = str_decodeBase64(c.text, static_cast<uint16_t>(std::strlen(c.text)), out, c.capacity);
        if (c.decoded == nullptr) {
            EXPECT_EQ(n, 0) << c.text;
            // A refused text must leave the start of the output untouched. The count alone can't
            // tell a refusal from an empty text, as both give 0.
            EXPECT_EQ(out[0], '#') << c.text;
        } else {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.decoded) << c.text;
        }
    }
}

TEST(Strings, Hex) {
    EXPECT_EQ(hexCharToInt('0'), 0);
    EXPECT_EQ(hexCharToInt('f'), 15);
    EXPECT_EQ(hexCharToInt('F'), 15);
    EXPECT_EQ(hexCharToInt('g'), -1);
    EXPECT_EQ(hexCharToInt('\0'), -1);
    uint8_t out[8] = {};
    // The number counts bytes of output, not digits: 1 stands for two characters.
    EXPECT_FALSE(hexStringToBytes("AX", 1, out));
    ASSERT_TRUE(hexStringToBytes("0055AAFFaaff", 6, out));
    const uint8_t expected[] = {0x00, 0x55, 0xAA, 0xFF, 0xAA, 0xFF};
    EXPECT_EQ(std::memcmp(out, expected, 6), 0);
    uint8_t part[3] = {0, 0, 0};
    // The first pair is already stored when the 'G' is met, so after a failure the output may be
    // partly changed.
    EXPECT_FALSE(hexStringToBytes("12G4", 2, part));
    EXPECT_EQ(part[0], 0x12);  // converted before the invalid character
    EXPECT_FALSE(hexStringToBytes("A", 1, part));  // the NUL stops it
}
