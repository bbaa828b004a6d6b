// The message codec: encoder layout, overflow and ';' rules; decoder field
// counts, numbers, strings and bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "remote/remoteNEE.h"
#include "remoteTestLog.h"
#include "remoteTestUtil.h"
#include "src/diagLog.h"

using namespace remote_test;

namespace {

constexpr uint16_t REMOTE_ERROR = LOG_REMOTE | LOG_ERROR;
constexpr uint16_t REMOTE_WARNING = LOG_REMOTE | LOG_WARNING;

// Builds a message into a 250-byte buffer whose tail is watched.
struct Built {
    // Holds exactly length bytes, so it is empty when the encoder reports an overflow as length 0.
    std::string bytes;
    uint16_t length;
    bool tailUntouched;
};

// Encodes command 40 followed by the given fields. The order is fixed: buffer first, then command,
// then fields, then the length. The 16 bytes behind the entry are filled with 0xA5, and any other
// value found there afterwards means the encoder wrote past its entry.
Built build(const std::function<void()>& fields) {
    uint8_t buffer[MESSAGE_ENTRY_SIZE + 16];
    std::memset(buffer, 0xA5, sizeof buffer);
    remoteNEE_setMessage(buffer);
    remoteNEE_addCommand(40);
    fields();
    uint16_t length = remoteNEE_getMessageLength();
    bool untouched = true;
    for (size_t i = MESSAGE_ENTRY_SIZE; i < sizeof buffer; i++) untouched = untouched && buffer[i] == 0xA5;
    return {std::string(reinterpret_cast<char*>(buffer), length), length, untouched};
}

// fields adds what follows the command byte; expected is the whole message, command byte included.
struct EncodeCase {
    const char* name;
    std::function<void()> fields;
    std::string expected;
};

TEST(Encoder, FieldsAsBytes) {
    // addInteger takes an unsigned value but prints the same 32 bits as signed, so values from
    // 2^31 up come out 2^32 lower: 4294967295 - 4294967296 = -1.
    const std::vector<EncodeCase> cases = {
        {"bare command is one byte", [] {}, msg(40)},
        {"integer", [] { remoteNEE_addInteger(5); }, msg(40, "5")},
        {"zero", [] { remoteNEE_addInteger(0); }, msg(40, "0")},
        {"2^31 goes out negative", [] { remoteNEE_addInteger(2147483648u); }, msg(40, "-2147483648")},
        {"2^32-1 goes out as -1", [] { remoteNEE_addInteger(4294967295u); }, msg(40, "-1")},
        {"signed", [] { remoteNEE_addSignedInteger(-17); }, msg(40, "-17")},
        {"signed minimum", [] { remoteNEE_addSignedInteger(INT32_MIN); }, msg(40, "-2147483648")},
        {"string", [] { remoteNEE_addString("SORVANTA TOUCH "); }, msg(40, "SORVANTA TOUCH ")},
        {"empty string", [] { remoteNEE_addString(""); }, msg(40, "")},
        {"last ';' dropped only",
         [] {
             // Each field is added with a separator behind it, giving 1;ab;-1; and only the last
             // one is removed.
             remoteNEE_addInteger(1);
             remoteNEE_addString("ab");
             remoteNEE_addSignedInteger(-1);
         },
         msg(40, "1;ab;-1")},
        {"empty fields keep their separators",
         [] {
             // Two empty fields give two separators; one is dropped at the end and one stays, so
             // the reader still sees two fields.
             remoteNEE_addString("");
             remoteNEE_addString("");
         },
         msg(40, ";")},
    };
    for (const auto& c : cases) {
        Built b = build(c.fields);
        EXPECT_EQ(b.bytes, c.expected) << c.name;
        EXPECT_TRUE(b.tailUntouched) << c.name;
    }
}

TEST(Encoder, ExactlyTheLongestMessageIsAccepted) {
    clearLog();
    std::string s60(60, 'y');
    // 1 + 60+1 + 60+1 + 60+1 + 60 = 244, then ";ab" = 247 would be too long; ";a" = 246.
    Built ok = build([&] {
        // The limit is 246 bytes, command byte included, although the entry itself has room for
        // 250.
        for (int i = 0; i < 4; i++) remoteNEE_addString(s60.c_str());
        remoteNEE_addString("a");
    });
    EXPECT_EQ(ok.length, 246);
    EXPECT_EQ(ok.bytes, msg(40, s60 + ";" + s60 + ";" + s60 + ";" + s60 + ";a"));
    EXPECT_EQ(countPrefix(REMOTE_ERROR, ""), 0) << logText();
}

TEST(Encoder, OverflowIsReportedAsLengthZero) {
    std::string s60(60, 'y');
    struct Case {
        const char* name;
        std::function<void()> fields;
        std::string error;
    };
    // Two separate limits are tested. The whole message may not pass 246 bytes, and one string may
    // not pass 63 characters: the 64-character string makes only 1 + 64 = 65 bytes and is still
    // refused.
    const std::vector<Case> cases = {
        {"247 bytes",
         [&] {
             // 1 + 4 * 61 + 2 = 247, one byte over the limit.
             for (int i = 0; i < 4; i++) remoteNEE_addString(s60.c_str());
             remoteNEE_addString("ab");
         },
         "Message of CMD_SET_EMB_MACHINE_INFO (40) too long: 247 bytes"},
        {"a 64-character string", [] { remoteNEE_addString(std::string(64, 'z').c_str()); },
         "Message of CMD_SET_EMB_MACHINE_INFO (40) too long: 65 bytes"},
        {"fields after the overflow count on",
         [&] {
             // 1 + 5 * 61 + 5 = 311. The length counts on after the limit is passed, so the log
             // shows the full size that was asked for.
             for (int i = 0; i < 5; i++) remoteNEE_addString(s60.c_str());
             remoteNEE_addInteger(12345);
         },
         "Message of CMD_SET_EMB_MACHINE_INFO (40) too long: 311 bytes"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a count of 1 means one report per message.
        clearLog();
        Built b = build(c.fields);
        EXPECT_EQ(b.length, 0) << c.name;
        EXPECT_TRUE(b.tailUntouched) << c.name;
        EXPECT_EQ(countLogged(REMOTE_ERROR, c.error), 1) << c.name << "\n" << logText();
    }
    // A 63-character string is still fine.
    Built fine = build([] { remoteNEE_addString(std::string(63, 'z').c_str()); });
    EXPECT_EQ(fine.length, 64);
}

TEST(Encoder, SemicolonsInStringsBecomeCommasWithOneWarning) {
    clearLog();
    Built b = build([] {
        remoteNEE_addString("a;b;c");
        remoteNEE_addString(";");
        remoteNEE_addInteger(3);
    });
    // Four semicolons are replaced in two strings, but the warning appears once per message. The
    // two that remain are real separators.
    EXPECT_EQ(b.bytes, msg(40, "a,b,c;,;3"));
    EXPECT_EQ(countLogged(REMOTE_WARNING, "';' replaced by ',' in a string of command 40"), 1) << logText();
    clearLog();
    // A new message warns again, so the once-only rule starts afresh with each message. Only the
    // log matters here, not the bytes.
    build([] { remoteNEE_addString("a;b"); });
    EXPECT_EQ(countPrefix(REMOTE_WARNING, "';' replaced"), 1);
}

// --- decoder

TEST(Decoder, FieldCounts) {
    struct Case {
        std::string reply;
        uint16_t count;
    };
    // The command byte counts as one, and each separator adds a field even when it is empty: byte
    // 19 with ';' gives 1 + 2 = 3. In "19;5" the digits are characters, so '1' is taken as the
    // command and 9 and 5 are two fields, again 3.
    const std::vector<Case> cases = {
        {"", 0},
        {msg(1), 1},
        {"19;5", 3},
        {msg(19, "5"), 2},
        {msg(19, ";"), 3},
        // The Part's status examples: with the field 96, and without it.
        {msg(21, "1;0;0;0;96;0;150"), 8},
        {msg(21, "1;0;0;0;0;150"), 7},
    };
    for (const auto& c : cases) {
        Reply r(c.reply);
        EXPECT_EQ(r.count, c.count) << c.reply;
    }
}

TEST(Decoder, Integers) {
    struct Case {
        std::string fields;
        std::vector<int32_t> values;
    };
    // A minus sign counts wherever it stands in the field. Any other character that is not a digit
    // makes that field 0, and the next read still starts at the next field: "1x;5" gives 0, then
    // 5. Digits add up modulo 2^32 and the result is read as signed, so 2147483648 becomes
    // INT32_MIN.
    const std::vector<Case> cases = {
        {"-5", {-5}},
        {"5-", {-5}},
        {"1x", {0}},
        {"1x;5", {0, 5}},
        {"x1;;7", {0, 0, 7}},
        {"2147483648", {INT32_MIN}},
        {"-2147483648", {INT32_MIN}},
        {"4294967295", {-1}},
        {"4294967296", {0}},  // accumulates as u32
        {"12;34;56", {12, 34, 56}},
        {"7", {7, 0, 0}},  // past the end: 0
    };
    for (const auto& c : cases) {
        Reply r(msg(39, c.fields));
        for (size_t i = 0; i < c.values.size(); i++) EXPECT_EQ(remoteNEE_getIntValue(), c.values[i]) << c.fields << " #" << i;
    }
}

TEST(Decoder, Hexadecimal) {
    struct Case {
        std::string fields;
        std::vector<uint64_t> values;
    };
    // Hexadecimal fields hold up to 64 bits, in either case. A bad digit gives UINT64_MAX, and
    // here '-' is a bad digit too. A caller cannot tell that from a valid field of sixteen f's. An
    // empty field is 0.
    const std::vector<Case> cases = {
        {"ff", {255}},
        {"FF", {255}},
        {"fFfFfFfFfFfFfFfF", {UINT64_MAX}},
        {"100000000", {0x100000000ull}},
        {"fg;12", {UINT64_MAX, 0x12}},
        {"-1;a", {UINT64_MAX, 10}},
        {";", {0, 0}},
    };
    for (const auto& c : cases) {
        Reply r(msg(21, c.fields));
        for (size_t i = 0; i < c.values.size(); i++) EXPECT_EQ(remoteNEE_getHexValue(), c.values[i]) << c.fields << " #" << i;
    }
}

TEST(Decoder, Strings) {
    std::string s40 = "0123456789abcdefghijABCDEFGHIJ0123456789";
    std::string s32 = s40.substr(0, 32);
    {
        Reply r(msg(80, s40 + ";7"));
        char out[REMOTE_STRING_BUFFER];
        // At most 32 characters are kept. The other 8 are skipped up to the separator, which is
        // why the next read finds 7.
        EXPECT_EQ(remoteNEE_getStringValue(out, sizeof out), 32);
        EXPECT_EQ(std::string(out), s32);
        EXPECT_EQ(remoteNEE_getIntValue(), 7);
    }
    {
        Reply r(msg(80, s32));
        char out[REMOTE_STRING_BUFFER];
        // The filler would show up in the comparison if the terminator at index 32 were not
        // written.
        std::memset(out, 'q', sizeof out);
        EXPECT_EQ(remoteNEE_getStringValue(out, sizeof out), 32);
        EXPECT_EQ(out[32], '\0');
        EXPECT_EQ(std::string(out), s32);
    }
    {
        // A short destination: size - 1 characters, terminated, the rest skipped.
        Reply r(msg(40, "1;ABCDEFGHIJ;x"));
        remoteNEE_getIntValue();
        char out[9];
        EXPECT_EQ(remoteNEE_getStringValue(out, sizeof out), 8);
        EXPECT_STREQ(out, "ABCDEFGH");
        char next[4];
        EXPECT_EQ(remoteNEE_getStringValue(next, sizeof next), 1);
        EXPECT_STREQ(next, "x");
        // Past the end: empty.
        EXPECT_EQ(remoteNEE_getStringValue(next, sizeof next), 0);
        // The x from the read before is gone: the buffer is terminated even when no field is left.
        EXPECT_STREQ(next, "");
    }
}

TEST(Decoder, ReadsStayInsideAnExactBuffer) {
    // Each reply sits at the very end of its heap buffer; reading more
    // fields than it holds must not touch the byte behind it.
    const std::vector<std::string> replies = {"", msg(1), msg(19, "5"), msg(19, "5-"), msg(80, "abc"), msg(21, ";;;"),
                                              msg(21, "ff"), msg(21, "1x")};
    for (const auto& text : replies) {
        Reply r(text);
        char out[REMOTE_STRING_BUFFER];
        // Twelve reads per reply, more than the four fields of ";;;". Nothing is compared; a read
        // past the end is what a memory checker such as AddressSanitizer reports.
        for (int i = 0; i < 4; i++) {
            remoteNEE_getIntValue();
            remoteNEE_getHexValue();
            remoteNEE_getStringValue(out, sizeof out);
        }
        remoteNEE_getCmd();
    }
}

TEST(Decoder, LastCommunicationShowsTheMessageHandedToTheTransport) {
    const std::string sent = msg(36, "5;1;100;200;0;CAPPUCCINO");
    remoteNEE_rememberSent(reinterpret_cast<const uint8_t*>(sent.data()), static_cast<uint16_t>(sent.size()));
    // A later message is encoded (queued) but not handed over.
    uint8_t other[MESSAGE_ENTRY_SIZE];
    // Encoding into another buffer must not change what the log shows as sent; only
    // remoteNEE_rememberSent sets that.
    remoteNEE_setMessage(other);
    remoteNEE_addCommand(21);
    remoteNEE_addInteger(0);
    Reply r(msg(2));
    clearLog();
    remoteNEE_showLastCommunication(LOG_ERROR);
    EXPECT_EQ(countLogged(LOG_REMOTE | LOG_ERROR, "CMD: 36, 5;1;100;200;0;CAPPUCCINO"), 1) << logText();
    EXPECT_EQ(countLogged(LOG_REMOTE | LOG_ERROR, "RCV: 2, "), 1) << logText();
}

}  // namespace
