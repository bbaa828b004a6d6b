#pragma once
// The simulated machine controller's own view of the SPI link: the frame
// around a message and the command byte plus ASCII fields inside it.
// Written independently of touchui so that a fault on either side shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ctl {

// Frame: 0x80 | sequence, payload length n, n payload bytes, XOR of the payload.
constexpr std::size_t FRAME_OVERHEAD = 3;
constexpr std::size_t MAX_PAYLOAD = 255;          // what the length byte can say
constexpr std::size_t MAX_FRAME = MAX_PAYLOAD + FRAME_OVERHEAD;
constexpr std::size_t MAX_STRING_SENT = 32;       // strings the controller sends

enum T_FRAME_RESULT {
    FRAME_OK = 0,
    FRAME_SHORT,        // fewer than 3 bytes, or fewer than the length says
    FRAME_BAD_HEADER,   // bits 7..6 not 10
    FRAME_BAD_CHECK,    // XOR of the payload differs from the check byte
};

uint8_t frameCheck(const uint8_t* payload, std::size_t n);

// Reads a frame starting at bytes[0]; bytes past the frame are ignored.
// On FRAME_OK sequence, payload (pointing into bytes) and length are set.
T_FRAME_RESULT frameParse(const uint8_t* bytes, std::size_t count, uint8_t* sequence,
                          const uint8_t** payload, std::size_t* length);

// Builds a frame into out (at least n + 3 bytes); returns its size.
// A payload above MAX_PAYLOAD is cut to MAX_PAYLOAD.
std::size_t frameBuild(uint8_t sequence, const uint8_t* payload, std::size_t n, uint8_t* out);

// A received message: the command byte and its fields.
class Request {
public:
    Request(const uint8_t* bytes, std::size_t length);
    bool empty() const { return length_ == 0; }
    uint8_t code() const { return length_ ? bytes_[0] : 0; }
    // Field count as the protocol counts it: 1 for a bare command byte,
    // otherwise 2 plus the number of ';'.
    int count() const { return count_; }
    // Number of fields after the command byte (count() - 1).
    int fields() const { return count_ > 0 ? count_ - 1 : 0; }
    // Field i (0-based, after the command byte) as raw text; empty when missing.
    std::string_view field(int i) const;
    // Everything after the command byte.
    std::string_view text() const;
    // Strict decimal: optional '-', 1..10 digits, within -2^31 .. 2^32-1;
    // stored as the 32 bits. False for anything else.
    bool integer(int i, int64_t* value) const;
    bool integerRange(int i, int64_t lo, int64_t hi, int64_t* value) const;

private:
    const uint8_t* bytes_;
    std::size_t length_;
    int count_;
};

// Builds an answer: the command byte, then fields separated by ';'.
class Answer {
public:
    explicit Answer(uint8_t code) { bytes_.push_back(static_cast<char>(code)); }
    Answer& integer(int64_t value);          // "%d" of the low 32 bits, signed
    Answer& hex(uint64_t value);             // lowercase, no prefix
    Answer& text(std::string_view value);    // at most 32 characters, ';' becomes ','
    Answer& raw(std::string_view value);     // a field as given (tests, faults)
    const std::string& bytes() const { return bytes_; }

private:
    void separator();
    std::string bytes_;
    bool hasField_ = false;
};

// Printable rendering of a message for the trace: the command byte as a
// number, then the fields with anything outside 0x20..0x7e (and '\\', '"')
// escaped as \xNN.
std::string describe(const uint8_t* bytes, std::size_t length);
std::string escape(std::string_view text);

}  // namespace ctl
