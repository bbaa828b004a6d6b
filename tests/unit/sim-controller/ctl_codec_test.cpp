// The controller model's own frame and field handling.
#include "ctlCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ctl;

namespace {

// Takes ints so that numbers, characters and expressions can be mixed; each must lie in 0..255 to
// survive the cast.
std::vector<uint8_t> bytes(std::initializer_list<int> l)
{
    std::vector<uint8_t> v;
    for (int x : l) {
        v.push_back(static_cast<uint8_t>(x));
    }
    return v;
}

}  // namespace

TEST(CtlFrame, BuildsHeaderLengthPayloadAndXor)
{
    const uint8_t payload[] = {19, '5'};
    uint8_t out[8] = {};
    // The header is 0x80 plus the sequence, so 63 gives 0xBF. The check is the XOR of the payload
    // alone, 0x13 ^ 0x35 = 0x26; header and length do not enter it. The result is the payload size
    // plus 3.
    ASSERT_EQ(frameBuild(63, payload, 2, out), 5u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), bytes({0xBF, 2, 19, '5', 19 ^ '5'}));
    // An XOR over no bytes is 0, so an empty payload still makes a full three-byte frame.
    ASSERT_EQ(frameBuild(0, payload, 0, out), 3u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), bytes({0x80, 0, 0}));
}

TEST(CtlFrame, ParseChecksHeaderLengthAndCheck)
{
    struct Case {
        std::vector<uint8_t> frame;
        T_FRAME_RESULT result;
    };
    // The two top header bits must be 10: 0xC1 has bit 6 set and 0x01 lacks bit 7. A length of 2
    // needs five bytes, so four are too short.
    const Case cases[] = {
        {bytes({0x81, 1, 19, 19}), FRAME_OK},
        {bytes({0x81, 1, 19, 19, 0, 0}), FRAME_OK},   // bytes behind the frame are not its business
        {bytes({0xC1, 1, 19, 19}), FRAME_BAD_HEADER},
        {bytes({0x01, 1, 19, 19}), FRAME_BAD_HEADER},
        {bytes({0x81, 1, 19, 18}), FRAME_BAD_CHECK},
        {bytes({0x81, 2, 19, 19}), FRAME_SHORT},
        {bytes({0x81, 0}), FRAME_SHORT},
    };
    for (const Case& c : cases) {
        // 99 is outside the 0..63 sequences, so an output that was never written shows up.
        uint8_t seq = 99;
        const uint8_t* p = nullptr;
        std::size_t n = 0;
        EXPECT_EQ(frameParse(c.frame.data(), c.frame.size(), &seq, &p, &n), c.result);
        if (c.result == FRAME_OK) {
            EXPECT_EQ(seq, 1);
            EXPECT_EQ(n, 1u);
            EXPECT_EQ(p[0], 19);
        }
    }
}

TEST(CtlRequest, FieldCountAsTheProtocolCountsIt)
{
    struct Case {
        std::string msg;
        int count;
    };
    // The command byte counts as one, and whatever follows it adds its separators plus one. A lone
    // ";" thus holds two empty fields and gives 3, while nothing after the command gives 1.
    const Case cases[] = {
        {std::string(1, '\x13'), 1},
        {"\x15" "0", 2},
        {"\x15" "1;116;0;0;96;0;150", 8},
        {"\x15" ";", 3},
        {"\x15" "", 1},
    };
    for (const Case& c : cases) {
        const Request r(reinterpret_cast<const uint8_t*>(c.msg.data()), c.msg.size());
        EXPECT_EQ(r.count(), c.count) << c.msg;
    }
}

TEST(CtlRequest, FieldsAndStrictIntegers)
{
    const std::string m = "\x26" "-5;5-;1x;;4294967295;-2147483648;4294967296;12345678901;ab";
    const Request r(reinterpret_cast<const uint8_t*>(m.data()), m.size());
    ASSERT_EQ(r.fields(), 9);
    EXPECT_EQ(r.field(1), "5-");
    EXPECT_EQ(r.field(3), "");
    EXPECT_EQ(r.field(8), "ab");
    // An index past the end reads as empty, just like the empty field 3; only fields() tells them
    // apart.
    EXPECT_EQ(r.field(9), "");
    int64_t v = 0;
    EXPECT_TRUE(r.integer(0, &v));
    EXPECT_EQ(v, -5);
    // Trailing characters (1, 2), an empty field (3), values above 4294967295 (6, 7) and letters
    // (8) are refused.
    for (int bad : {1, 2, 3, 6, 7, 8}) {
        EXPECT_FALSE(r.integer(bad, &v)) << bad;
    }
    EXPECT_TRUE(r.integer(4, &v));
    EXPECT_EQ(v, 4294967295LL);
    // Fields 4 and 5 are the accepted limits, from the signed 32-bit minimum to the unsigned
    // maximum, hence the int64_t.
    EXPECT_TRUE(r.integer(5, &v));
    EXPECT_EQ(v, -2147483648LL);
    // -5 is a valid integer but lies outside 0..10.
    EXPECT_FALSE(r.integerRange(0, 0, 10, &v));
}

TEST(CtlAnswer, IntegersHexAndStringsAsSent)
{
    const std::string a = Answer(21)
                              .integer(1)
                              .integer(4294967295LL)
                              .integer(2147483648LL)
                              .hex(0xABCDEF0123ULL)
                              .text("a;b")
                              .text(std::string(40, 'x'))
                              .bytes();
    // Integers go out as signed 32-bit values, so 4294967295 becomes -1, while hex keeps all 40
    // bits. In text a ";" becomes "," so that it cannot split the field, and 40 characters are cut
    // to 32.
    EXPECT_EQ(a, "\x15" "1;-1;-2147483648;abcdef0123;a,b;" + std::string(32, 'x'));
    EXPECT_EQ(Answer(1).bytes(), "\x01");
}

TEST(CtlDescribe, EscapesNonPrintables)
{
    const std::string m = "\x46" "a\x01\"\\b";
    // The code prints in decimal, 0x46 as 70. Quote and backslash are escaped too, so the closing
    // quote stays unambiguous.
    EXPECT_EQ(describe(reinterpret_cast<const uint8_t*>(m.data()), m.size()), "70 \"a\\x01\\x22\\x5cb\"");
}
