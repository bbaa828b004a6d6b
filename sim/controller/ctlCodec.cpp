/*
 * Packs and unpacks the messages on the controller's SPI link. A received frame goes through
 * frameParse(), whose payload pointer feeds a Request that splits the text into fields on demand.
 * In the other direction an Answer collects fields into a string, and frameBuild() wraps such
 * bytes with header, length and check byte. The reading side works on views into the caller's
 * buffer, while the writing side owns its bytes.
 */
#include "ctlCodec.h"

#include <cstdio>

namespace ctl {

uint8_t frameCheck(const uint8_t* payload, std::size_t n)
{
    // Starting from 0 means an empty payload has check byte 0; the payload 01 02 07 gives 04.
    uint8_t x = 0;
    for (std::size_t i = 0; i < n; ++i) {
        x ^= payload[i];
    }
    return x;
}

T_FRAME_RESULT frameParse(const uint8_t* bytes, std::size_t count, uint8_t* sequence,
                          const uint8_t** payload, std::size_t* length)
{
    if (count < FRAME_OVERHEAD) {
        return FRAME_SHORT;
    }
    // Only the top two bits are tested here: 0x85 passes and carries sequence 5, 0xC5 is refused.
    if ((bytes[0] & 0xC0) != 0x80) {
        return FRAME_BAD_HEADER;
    }
    const std::size_t n = bytes[1];
    // The first size test made bytes[1] readable; this one makes sure the check byte at 2 + n was
    // received before it is read.
    if (count < n + FRAME_OVERHEAD) {
        return FRAME_SHORT;
    }
    if (frameCheck(bytes + 2, n) != bytes[2 + n]) {
        return FRAME_BAD_CHECK;
    }
    *sequence = bytes[0] & 0x3F;
    *payload = bytes + 2;
    *length = n;
    return FRAME_OK;
}

std::size_t frameBuild(uint8_t sequence, const uint8_t* payload, std::size_t n, uint8_t* out)
{
    if (n > MAX_PAYLOAD) {
        n = MAX_PAYLOAD;
    }
    out[0] = static_cast<uint8_t>(0x80 | (sequence & 0x3F));
    out[1] = static_cast<uint8_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[2 + i] = payload[i];
    }
    out[2 + n] = frameCheck(payload, n);
    return n + FRAME_OVERHEAD;
}

// The bytes are not copied, so the buffer must outlive the Request and the views taken from it.
Request::Request(const uint8_t* bytes, std::size_t length) : bytes_(bytes), length_(length), count_(0)
{
    if (length_ == 0) {
        return;
    }
    if (length_ == 1) {
        count_ = 1;
        return;
    }
    // A command byte followed by "7;;9" counts 4, so fields() is 3 and the middle field is present
    // but empty.
    count_ = 2;
    for (std::size_t i = 1; i < length_; ++i) {
        if (bytes_[i] == ';') {
            ++count_;
        }
    }
}

std::string_view Request::text() const
{
    if (length_ <= 1) {
        return {};
    }
    return std::string_view(reinterpret_cast<const char*>(bytes_ + 1), length_ - 1);
}

std::string_view Request::field(int i) const
{
    if (i < 0 || i >= fields()) {
        return {};
    }
    const std::string_view t = text();
    std::size_t start = 0;
    // The range check above guarantees i separators, so find() cannot fail here. In "7;;9" field 1
    // starts and ends at offset 2.
    for (int k = 0; k < i; ++k) {
        start = t.find(';', start) + 1;
    }
    const std::size_t end = t.find(';', start);
    return t.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool Request::integer(int i, int64_t* value) const
{
    if (i < 0 || i >= fields()) {
        return false;
    }
    const std::string_view f = field(i);
    std::size_t p = 0;
    bool negative = false;
    if (p < f.size() && f[p] == '-') {
        negative = true;
        ++p;
    }
    // Ten digits at most keep v far inside int64_t, so the loop cannot overflow; the range check
    // below then refuses values such as 9999999999.
    if (p == f.size() || f.size() - p > 10) {
        return false;
    }
    int64_t v = 0;
    for (; p < f.size(); ++p) {
        if (f[p] < '0' || f[p] > '9') {
            return false;
        }
        v = v * 10 + (f[p] - '0');
    }
    if (negative) {
        v = -v;
    }
    if (v < -2147483648LL || v > 4294967295LL) {
        return false;
    }
    *value = v;
    return true;
}

bool Request::integerRange(int i, int64_t lo, int64_t hi, int64_t* value) const
{
    int64_t v = 0;
    if (!integer(i, &v) || v < lo || v > hi) {
        return false;
    }
    *value = v;
    return true;
}

void Answer::separator()
{
    // The first field follows the command byte directly. An empty field counts too, so the next
    // one still gets its ';'.
    if (hasField_) {
        bytes_.push_back(';');
    }
    hasField_ = true;
}

Answer& Answer::integer(int64_t value)
{
    separator();
    char buf[16];
    // Going through uint32_t keeps the low 32 bits: 4294967295 is sent as "-1".
    std::snprintf(buf, sizeof buf, "%d", static_cast<int32_t>(static_cast<uint32_t>(value)));
    bytes_ += buf;
    return *this;
}

Answer& Answer::hex(uint64_t value)
{
    separator();
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(value));
    bytes_ += buf;
    return *this;
}

Answer& Answer::text(std::string_view value)
{
    separator();
    if (value.size() > MAX_STRING_SENT) {
        value = value.substr(0, MAX_STRING_SENT);
    }
    // A ';' left in the text would be read as the start of another field; raw() does not replace
    // it.
    for (char c : value) {
        bytes_.push_back(c == ';' ? ',' : c);
    }
    return *this;
}

Answer& Answer::raw(std::string_view value)
{
    separator();
    bytes_.append(value.data(), value.size());
    return *this;
}

std::string escape(std::string_view text)
{
    std::string out;
    for (char ch : text) {
        // Where char is signed, a byte from 0x80 up would be widened as a negative number and
        // print as eight hex digits instead of two.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7e || c == '\\' || c == '"') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

std::string describe(const uint8_t* bytes, std::size_t length)
{
    if (length == 0) {
        return "(empty)";
    }
    std::string out = std::to_string(bytes[0]);
    if (length > 1) {
        out += " \"";
        out += escape(std::string_view(reinterpret_cast<const char*>(bytes + 1), length - 1));
        out += '"';
    }
    return out;
}

}  // namespace ctl
