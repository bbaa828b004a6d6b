/*
 * Plays the coprocessor for the tests over two socket pairs. The module's descriptor calls go
 * through a table of plain functions to the one live Copro, which opens the pairs and keeps their
 * far ends. While the module waits, its hook runs step: step reads what was written, serve records
 * the request and queues the answer the script asks for, and step writes queued answers once they
 * are due and then moves the tick. A small helper captures standard output so that tests can count
 * log lines.
 */
#include "fakeCopro.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bsp/sysTick.h"
#include "src/paths.h"

namespace fake {
namespace {

// The table and the hook carry no context argument, so they reach the fake through this pointer;
// only one Copro can be live at a time.
Copro* current = nullptr;

int seamOpen(const char* path) { return current->open(path); }
bool seamRaw(int fd) { return current->makeRaw(fd); }
ssize_t seamRead(int fd, void* b, size_t n) { return current->read(fd, b, n); }
ssize_t seamWrite(int fd, const void* b, size_t n) { return current->write(fd, b, n); }
void seamFlush(int fd) { current->flushInput(fd); }
void seamClose(int fd) { current->close(fd); }
void hook() { current->step(); }

const T_COPRO_IO seam = {seamOpen, seamRaw, seamRead, seamWrite, seamFlush, seamClose};

// step and flushInput read sockets that may be empty; a blocking descriptor would hang them.
void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

Copro::Copro() { current = this; }

Copro::~Copro() {
    coprocessor_setIo(nullptr);
    coprocessor_setWaitHook(nullptr);
    for (int& fd : peer_) {
        if (fd >= 0) ::close(fd);
    }
    current = nullptr;
}

Copro& Copro::instance() { return *current; }

void Copro::install() {
    // Table and hook go in first because coprocessor_init opens the channels through them.
    coprocessor_setIo(&seam);
    coprocessor_setWaitHook(hook);
    coprocessor_init();
}

int Copro::open(const char* path) {
    int channel;
    if (std::strcmp(path, paths_get(PATH_TTY_RPMSG0)) == 0) {
        channel = 0;
    } else if (std::strcmp(path, paths_get(PATH_TTY_RPMSG1)) == 0) {
        channel = 1;
    } else {
        ADD_FAILURE() << "unexpected path " << path;
        return -1;
    }
    // Failed attempts count as well, so tests can see how often the module tried.
    opens++;
    if (channel == 1 && messageOpenFailures > 0) {
        messageOpenFailures--;
        errno = ENOENT;
        return -1;
    }
    if (openFailures > 0) {
        openFailures--;
        errno = ENOENT;
        return -1;
    }
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return -1;
    setNonBlocking(sv[0]);
    setNonBlocking(sv[1]);
    if (peer_[channel] >= 0) ::close(peer_[channel]);
    host_[channel] = sv[0];
    peer_[channel] = sv[1];
    return sv[0];
}

bool Copro::makeRaw(int) {
    rawCalls++;
    return true;
}

ssize_t Copro::read(int fd, void* buffer, size_t length) {
    if (readErrorPending) {
        readErrorPending = false;
        errno = EIO;
        return -1;
    }
    return ::read(fd, buffer, length);
}

ssize_t Copro::write(int fd, const void* buffer, size_t length) { return ::write(fd, buffer, length); }

void Copro::flushInput(int fd) {
    // Drops only what has been delivered: answers still queued in pending_ arrive after the flush.
    uint8_t scrap[256];
    while (::read(fd, scrap, sizeof scrap) > 0) {
    }
}

void Copro::close(int fd) {
    closes++;
    for (int c = 0; c < 2; c++) {
        if (host_[c] == fd) {
            host_[c] = -1;
            // The coprocessor side of a closed channel goes away with it:
            // anything still in flight is lost.
            if (peer_[c] >= 0) ::close(peer_[c]);
            peer_[c] = -1;
            std::vector<Pending> keep;
            for (auto& p : pending_) {
                if (p.channel != c) keep.push_back(p);
            }
            pending_ = keep;
        }
    }
    ::close(fd);
}

void Copro::send(int channel, const std::vector<uint8_t>& bytes) {
    ASSERT_GE(peer_[channel], 0);
    ASSERT_EQ(::write(peer_[channel], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void Copro::serve(int channel, const std::vector<uint8_t>& bytes) {
    requests.push_back({channel, bytes});
    std::vector<uint8_t> answer;
    if (channel == 1) {
        if (messageAck >= 0) answer.push_back(static_cast<uint8_t>(messageAck));
    } else if (bytes.size() == 3 && bytes[0] == 0) {
        uint16_t address = static_cast<uint16_t>(bytes[1] | bytes[2] << 8);
        registerRequests.push_back({false, address, 0});
        // A register that was never set reads as 0; count keeps the lookup from creating an entry.
        uint32_t v = registers.count(address) ? registers[address] : 0;
        for (int i = 0; i < 4; i++) answer.push_back(static_cast<uint8_t>(v >> (8 * i)));
    } else if (bytes.size() == 7 && bytes[0] == 1) {
        uint16_t address = static_cast<uint16_t>(bytes[1] | bytes[2] << 8);
        uint32_t v = 0;
        for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(bytes[3 + i]) << (8 * i);
        registerRequests.push_back({true, address, v});
        // The value is stored even when the scripted answer refuses the write.
        registers[address] = v;
        answer.push_back(writeAnswers.count(address) ? writeAnswers[address] : 1);
    }
    // Malformed register requests and unacknowledged messages end here and use up no script entry.
    if (answer.empty()) return;
    AnswerMode mode = ANSWER_NOW;
    if (channel == 0 && !registerScript.empty()) {
        mode = registerScript.front();
        registerScript.pop_front();
    }
    uint16_t now = msTicker.load();
    switch (mode) {
    case ANSWER_NOW: pending_.push_back({now, channel, answer}); break;
    case ANSWER_DELAYED: pending_.push_back({static_cast<uint16_t>(now + delayMs), channel, answer}); break;
    case ANSWER_AFTER_60MS: pending_.push_back({static_cast<uint16_t>(now + 60), channel, answer}); break;
    case ANSWER_NEVER: break;
    case ANSWER_SHORT_FIRST:
        // Takes two bytes from the answer, so the mode fits register reads, whose answer has four.
        pending_.push_back({now, channel, std::vector<uint8_t>(answer.begin(), answer.begin() + 2)});
        pending_.push_back({static_cast<uint16_t>(now + 5), channel, answer});
        break;
    case ANSWER_READ_ERROR: readErrorPending = true; break;
    }
}

// Requests are served before answers go out and the tick moves last, so ANSWER_NOW arrives within
// the same step.
void Copro::step() {
    for (int c = 0; c < 2; c++) {
        if (peer_[c] < 0) continue;
        uint8_t buffer[600];
        ssize_t n = ::read(peer_[c], buffer, sizeof buffer);
        if (n > 0) serve(c, std::vector<uint8_t>(buffer, buffer + n));
    }
    std::vector<Pending> keep;
    uint16_t now = msTicker.load();
    for (auto& p : pending_) {
        // The signed 16-bit difference survives a wrap: queued at 65500 with 60 ms, due is 24, and
        // now - due = -60 stays negative until the tick reaches 24.
        if (static_cast<int16_t>(now - p.due) >= 0) {
            if (peer_[p.channel] >= 0) {
                ssize_t w = ::write(peer_[p.channel], p.bytes.data(), p.bytes.size());
                (void)w;
            }
        } else {
            keep.push_back(p);
        }
    }
    pending_ = keep;
    msTicker.fetch_add(1);
}

void Copro::advance(int ms) {
    for (int i = 0; i < ms; i++) step();
}

void LogCapture::start() {
    // Flushed first, so that output from before the capture stays out of it.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
}

std::string LogCapture::text() {
    std::fflush(stdout);
    // Ends the capture as well: each text needs a start before it.
    return testing::internal::GetCapturedStdout();
}

int LogCapture::count(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) n++;
    return n;
}

}  // namespace fake
