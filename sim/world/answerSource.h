#pragma once
// The answer side of the simulated SPI master (the machine controller's end
// of the coprocessor link).
//
// The master runs one chip-select period at a time: chip select falls, after
// the set-up time it clocks one byte every 8 us. It reads the coprocessor's
// first byte; unless its bits 7..6 are 10 the period ends there (a poll).
// Otherwise it reads the length byte n, the n payload bytes and the check
// byte (sending 0x00 meanwhile), asks its AnswerSource for the answer, clocks
// the answer frame (header 0x80 | sequence of the request, length m, payload,
// XOR check) and raises chip select.
//
// Request n and answer m share the coprocessor's 250-byte receive buffer:
// an answer with n + m > 244 never arrives whole (the link keeps payloads at
// 246 at most on both sides).
#include <cstddef>
#include <cstdint>

namespace simw {

// Faults the master applies to one chip-select period.
enum T_FRAME_FAULT : uint8_t {
    FRAME_FAULT_NONE = 0,
    FRAME_FAULT_BAD_CHECK,       // answer check byte inverted
    FRAME_FAULT_WRONG_SEQUENCE,  // answer header carries sequence + 1
    FRAME_FAULT_HEADER_11,       // answer header 0xC0 | sequence
    FRAME_FAULT_NO_ANSWER,       // chip select rises right after the request
    FRAME_FAULT_TRUNCATED,       // the last two bytes of the answer frame are not clocked
    FRAME_FAULT_TRAILING_BYTES,  // two extra 0x00 bytes clocked behind the answer
    FRAME_FAULT_BEYOND_250,      // the period is padded with 0x00 to 260 bytes in all
    FRAME_FAULT_CS_PULSE,        // chip select falls and rises without any clock
};

struct T_SPI_REQUEST {
    uint8_t sequence;     // 0..63, bits 5..0 of the request header
    uint8_t length;       // payload length n as received
    bool checkOk;         // the request's check byte matched its payload
    const uint8_t* payload;
};

struct T_SPI_ANSWER {
    bool present = false;                   // false: no answer (chip select rises after the request)
    uint8_t length = 0;                     // answer payload length m
    uint8_t payload[250] = {};
    T_FRAME_FAULT fault = FRAME_FAULT_NONE; // applied to this answer's frame
};

// What answers the coprocessor's request frames. Implementations: the
// scripted source of the world (tests, runner) and the machine controller
// model. Called in virtual time, from the world's event processing; must not
// block.
class AnswerSource {
public:
    virtual ~AnswerSource() = default;

    // A request frame arrived in the current chip-select period. Fill
    // `answer` (present = false for no answer).
    virtual void onRequest(const T_SPI_REQUEST& request, T_SPI_ANSWER& answer) = 0;

    // Before every chip-select period (polls included): a period-wide fault
    // (only FRAME_FAULT_CS_PULSE is meaningful here). `nowUs` is the
    // world's virtual time in microseconds.
    virtual T_FRAME_FAULT beforeTransfer(uint64_t nowUs) {
        (void)nowUs;
        return FRAME_FAULT_NONE;
    }
};

}  // namespace simw
