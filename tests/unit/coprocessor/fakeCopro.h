#pragma once
// A scripted coprocessor behind the channel module's descriptor seam. Each
// channel is a socketpair: the module holds one end, the fake the other.
// The fake runs in the exchange's wait hook, which also advances msTicker by
// one millisecond per call, so no test depends on real time.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "src/coprocessor.h"

namespace fake {

struct Request {
    int channel;
    std::vector<uint8_t> bytes;
};

struct Register {
    bool write;
    uint16_t address;
    uint32_t value;
};

enum AnswerMode {
    ANSWER_NOW,           // answer at the next hook call
    ANSWER_DELAYED,       // answer after delayMs
    ANSWER_AFTER_60MS,    // answer 60 ms later (within the time-out)
    ANSWER_NEVER,         // no answer
    ANSWER_SHORT_FIRST,   // two bytes first, the full answer 5 ms later
    ANSWER_READ_ERROR,    // the module's next read fails with EIO
};

class Copro {
public:
    Copro();
    ~Copro();
    static Copro& instance();

    // Installs the seam and the hook and opens the channels.
    void install();

    // --- script
    // Answers for the next register requests, in order; after the list runs
    // out, ANSWER_NOW.
    std::deque<AnswerMode> registerScript;
    uint16_t delayMs = 0;
    // Acknowledge byte for messages; -1: none.
    int messageAck = 1;
    int openFailures = 0;     // next open calls that fail
    int messageOpenFailures = 0;  // next opens of the message channel that fail
    std::map<uint16_t, uint32_t> registers;
    // Answer for writes, per address (default 1).
    std::map<uint16_t, uint8_t> writeAnswers;

    // --- what the fake saw
    std::vector<Request> requests;
    std::vector<Register> registerRequests;   // valid register requests only
    int opens = 0;
    int closes = 0;
    int rawCalls = 0;

    // Bytes towards the module on a channel (as the coprocessor would send).
    void send(int channel, const std::vector<uint8_t>& bytes);
    // One hook step: 1 ms passes, requests are served, due answers go out.
    void step();
    // Runs n steps.
    void advance(int ms);
    // Host end currently open for a channel (-1 when closed).
    int hostFd(int channel) const { return host_[channel]; }
    bool readErrorPending = false;

    // Seam entry points.
    int open(const char* path);
    bool makeRaw(int fd);
    ssize_t read(int fd, void* buffer, size_t length);
    ssize_t write(int fd, const void* buffer, size_t length);
    void flushInput(int fd);
    void close(int fd);

private:
    struct Pending {
        uint16_t due;
        int channel;
        std::vector<uint8_t> bytes;
    };
    void serve(int channel, const std::vector<uint8_t>& bytes);
    int host_[2] = {-1, -1};
    int peer_[2] = {-1, -1};
    std::vector<Pending> pending_;
};

// Captures standard output (the console log) between start and text().
class LogCapture {
public:
    void start();
    std::string text();
    static int count(const std::string& haystack, const std::string& needle);
};

}  // namespace fake
