// The register channel and the message channel to the coprocessor.
#include "src/coprocessor.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <atomic>
#include <mutex>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "bsp/sysTick.h"
#include "src/diagLog.h"
#include "src/paths.h"

namespace {

// --- tty implementation of the descriptor operations -----------------------

int ttyOpen(const char* path) {
    return ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
}

bool ttyMakeRaw(int fd) {
    struct termios t;
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

ssize_t ttyRead(int fd, void* buffer, size_t length) { return ::read(fd, buffer, length); }

ssize_t ttyWrite(int fd, const void* buffer, size_t length) { return ::write(fd, buffer, length); }

void ttyFlushInput(int fd) {
    tcflush(fd, TCIFLUSH);
    // Whatever was already on its way behind the flush.
    uint8_t scrap[256];
    for (int i = 0; i < 64; i++) {
        if (::read(fd, scrap, sizeof scrap) <= 0) break;
    }
}

void ttyClose(int fd) { ::close(fd); }

const T_COPRO_IO ttyIo = {ttyOpen, ttyMakeRaw, ttyRead, ttyWrite, ttyFlushInput, ttyClose};

// --- module state -------------------------------------------------------------

// Time-outs of one exchange (ms).
constexpr uint16_t RESPONSE_TIMEOUT_MS = 200;
// The message channel never writes twice; it waits for both periods.
constexpr uint16_t ACKNOWLEDGE_TIMEOUT_MS = 2 * RESPONSE_TIMEOUT_MS;
// After an answer that needed a retry, the answer to the second write may
// still come; it is discarded for this long.
constexpr uint16_t LATE_ANSWER_DRAIN_MS = 50;
// A reply stops arriving: no answer after this many seconds.
constexpr uint32_t REPLY_TIMEOUT_S = 5;
// After an unacknowledged message the message channel stays quiet this long.
constexpr uint32_t MESSAGE_QUIET_S = 5;
// How long the power-down routine waits for the channel lock.
constexpr auto TICK_LOCK_WAIT = std::chrono::milliseconds(20);

const T_COPRO_IO* io = &ttyIo;
int fds[2] = {-1, -1};
bool failedMark = false;
T_COPRO_WAIT_HOOK waitHook = nullptr;
std::timed_mutex channelLock;

T_COPRO_MESSAGE_HANDLER messageHandler = nullptr;
T_COPRO_TIMEOUT_HANDLER timeoutHandler = nullptr;
std::atomic<bool> busy{false};
bool lengthPending = false;
uint8_t pendingLength = 0;
uint16_t receivedLength = 0;
uint32_t lengthStamp = 0;
uint8_t replyBuffer[COPRO_REPLY_BUFFER_SIZE];
bool quiet = false;
uint32_t quietStamp = 0;

// Time base of one exchange: msTicker, or the process clock for an exchange
// that runs inside the tick itself.
uint16_t nowMs(bool tickMode) {
    if (!tickMode) return msTicker.load();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint16_t>(ms.count());
}

uint16_t elapsedMs(uint16_t stamp, bool tickMode) {
    return static_cast<uint16_t>(nowMs(tickMode) - stamp);
}

void waitStep(bool tickMode) {
    if (waitHook != nullptr) waitHook();
    // Inside the tick the time base is the process clock, which moves anyway.
    if (waitHook == nullptr || tickMode) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

bool isOpen() { return fds[0] >= 0 && fds[1] >= 0; }

void closeTty() {
    for (int& fd : fds) {
        if (fd >= 0) io->close(fd);
        fd = -1;
    }
}

void openTty() {
    closeTty();
    fds[0] = io->open(paths_get(PATH_TTY_RPMSG0));
    if (fds[0] >= 0) fds[1] = io->open(paths_get(PATH_TTY_RPMSG1));
    // A channel that cannot be put into raw mode would mangle the bytes.
    bool ok = isOpen() && io->makeRaw(fds[0]) && io->makeRaw(fds[1]);
    if (ok) {
        failedMark = false;
        io->flushInput(fds[0]);
        io->flushInput(fds[1]);
        diag_logmsg(static_cast<uint16_t>(LOG_REMOTE) | LOG_NOTICE, "Established connection with coprocessor");
        return;
    }
    closeTty();
    if (!failedMark) {
        failedMark = true;
        diag_logmsg(static_cast<uint16_t>(LOG_REMOTE) | LOG_WARNING, "Couldn't establish connection with coprocessor");
    }
}

void reopenTty() {
    closeTty();
    openTty();
}

bool isQuiet() {
    if (quiet && secondsTicker.load() - quietStamp > MESSAGE_QUIET_S) quiet = false;
    return quiet;
}

void startQuiet() {
    quiet = true;
    quietStamp = secondsTicker.load();
    busy = false;
    lengthPending = false;
}

// Reads and discards a channel's input for ms.
void drainFor(int fd, uint16_t ms, bool tickMode) {
    uint8_t scrap[64];
    uint16_t start = nowMs(tickMode);
    while (elapsedMs(start, tickMode) < ms) {
        while (io->read(fd, scrap, sizeof scrap) > 0) {
        }
        waitStep(tickMode);
    }
}

// One exchange; the caller holds the lock. ok tells a failure from a 0.
uint32_t exchange(T_COPRO_CHANNEL channel, const uint8_t* request, uint16_t requestLength,
                  uint16_t responseLength, bool tickMode, bool* ok) {
    *ok = false;
    if (responseLength < 1 || responseLength > 4) return 0;
    if (!isOpen()) {
        openTty();
        if (!isOpen()) return 0;
    }
    int fd = fds[channel];
    const bool mayRepeat = channel == COPRO_CHANNEL_REGISTER;
    const uint16_t timeout = mayRepeat ? RESPONSE_TIMEOUT_MS : ACKNOWLEDGE_TIMEOUT_MS;

    // Nothing queued may pass for the answer to this request.
    io->flushInput(fd);
    io->write(fd, request, requestLength);
    uint16_t start = nowMs(tickMode);
    bool retried = false;
    for (;;) {
        uint8_t answer[4] = {0, 0, 0, 0};
        errno = 0;
        ssize_t n = io->read(fd, answer, responseLength);
        if (n == responseLength) {
            uint32_t result = 0;
            for (int i = responseLength - 1; i >= 0; i--) result = (result << 8) | answer[i];
            // The answer to the repeated request may still be on its way.
            if (retried) drainFor(fd, LATE_ANSWER_DRAIN_MS, tickMode);
            *ok = true;
            return result;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            reopenTty();
            return 0;
        }
        // A short read is discarded: each answer arrives as one piece.
        if (elapsedMs(start, tickMode) > timeout) {
            if (retried || !mayRepeat) {
                reopenTty();
                diag_logmsg(static_cast<uint16_t>(LOG_REMOTE) | LOG_WARNING, "Fail");
                return 0;
            }
            retried = true;
            start = nowMs(tickMode);
            io->write(fd, request, requestLength);
            diag_logmsg(static_cast<uint16_t>(LOG_REMOTE) | LOG_WARNING, "Retry");
        }
        waitStep(tickMode);
    }
}

uint32_t registerExchange(const uint8_t* request, uint16_t requestLength, uint16_t responseLength) {
    std::lock_guard<std::timed_mutex> guard(channelLock);
    bool ok;
    return exchange(COPRO_CHANNEL_REGISTER, request, requestLength, responseLength, false, &ok);
}

void buildWrite(uint8_t* request, uint16_t address, uint32_t value) {
    request[0] = COPRO_REQUEST_WRITE;
    request[1] = static_cast<uint8_t>(address);
    request[2] = static_cast<uint8_t>(address >> 8);
    for (int i = 0; i < 4; i++) request[3 + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void coprocessor_init() {
    std::lock_guard<std::timed_mutex> guard(channelLock);
    openTty();
}

uint32_t coprocessor_read0(uint16_t address) {
    uint8_t request[COPRO_READ_REQUEST_LENGTH] = {COPRO_REQUEST_READ, static_cast<uint8_t>(address),
                                                  static_cast<uint8_t>(address >> 8)};
    return registerExchange(request, sizeof request, COPRO_READ_RESPONSE_LENGTH);
}

bool coprocessor_write0(uint16_t address, uint32_t value) {
    uint8_t request[COPRO_WRITE_REQUEST_LENGTH];
    buildWrite(request, address, value);
    return registerExchange(request, sizeof request, COPRO_WRITE_RESPONSE_LENGTH) != 0;
}

bool coprocessor_write0FromTick(uint16_t address, uint32_t value) {
    if (!channelLock.try_lock_for(TICK_LOCK_WAIT)) return false;
    uint8_t request[COPRO_WRITE_REQUEST_LENGTH];
    buildWrite(request, address, value);
    bool ok;
    uint32_t answer = exchange(COPRO_CHANNEL_REGISTER, request, sizeof request,
                               COPRO_WRITE_RESPONSE_LENGTH, true, &ok);
    channelLock.unlock();
    return answer != 0;
}

uint32_t coprocessor_receive(T_COPRO_CHANNEL channel, const uint8_t* request, uint16_t requestLength,
                             uint16_t responseLength) {
    std::lock_guard<std::timed_mutex> guard(channelLock);
    bool ok;
    return exchange(channel, request, requestLength, responseLength, false, &ok);
}

void coprocessor_setCallback1(T_COPRO_MESSAGE_HANDLER handler, T_COPRO_TIMEOUT_HANDLER onTimeout) {
    std::lock_guard<std::timed_mutex> guard(channelLock);
    messageHandler = handler;
    timeoutHandler = onTimeout;
}

T_COPRO_TIMEOUT_HANDLER coprocessor_getTimeoutHandler() { return timeoutHandler; }

bool coprocessor_send1(const uint8_t* message, uint16_t length) {
    std::lock_guard<std::timed_mutex> guard(channelLock);
    lengthPending = false;
    receivedLength = 0;
    if (isQuiet()) {
        if (isOpen()) io->flushInput(fds[COPRO_CHANNEL_MESSAGE]);
        return false;
    }
    bool ok;
    uint32_t acknowledge = exchange(COPRO_CHANNEL_MESSAGE, message, length, 1, false, &ok);
    if (!ok) {
        // Taken or not, the message may still be answered: nothing from the
        // channel may pass for the next one for a while.
        startQuiet();
        return false;
    }
    if (acknowledge == 0) return false;
    busy = true;
    return true;
}

bool coprocessor_receive1() {
    T_COPRO_MESSAGE_HANDLER handler = nullptr;
    const uint8_t* bytes = nullptr;
    uint16_t length = 0;
    bool call = false;
    {
        std::unique_lock<std::timed_mutex> guard(channelLock, std::try_to_lock);
        if (!guard.owns_lock()) return busy;
        int fd = fds[COPRO_CHANNEL_MESSAGE];
        uint8_t scrap[64];
        if (isQuiet()) {
            if (fd >= 0) {
                while (io->read(fd, scrap, sizeof scrap) > 0) {
                }
            }
        } else if (!busy) {
            if (fd >= 0) {
                ssize_t n;
                while ((n = io->read(fd, scrap, sizeof scrap)) > 0) {
                    diag_logmsg(static_cast<uint16_t>(LOG_REMOTE) | LOG_DEBUG, "Discarded %d unexpected bytes", static_cast<int>(n));
                }
            }
        } else {
            if (!lengthPending && fd >= 0) {
                uint8_t lengthByte;
                if (io->read(fd, &lengthByte, 1) == 1) {
                    if (lengthByte == 0) {
                        call = true;
                        busy = false;
                    } else if (lengthByte > COPRO_REPLY_BUFFER_SIZE) {
                        // The stream is out of step: nothing of it can be trusted.
                        diag_logmsg(static_cast<uint16_t>(LOG_REMOTE) | LOG_WARNING, "Reply length %d too long", lengthByte);
                        io->flushInput(fd);
                        call = true;
                        busy = false;
                    } else {
                        lengthPending = true;
                        pendingLength = lengthByte;
                        receivedLength = 0;
                        lengthStamp = secondsTicker.load();
                    }
                }
            }
            if (lengthPending) {
                if (fd >= 0) {
                    ssize_t n = io->read(fd, replyBuffer + receivedLength, pendingLength - receivedLength);
                    if (n > 0) receivedLength = static_cast<uint16_t>(receivedLength + n);
                }
                if (receivedLength >= pendingLength) {
                    call = true;
                    bytes = replyBuffer;
                    length = pendingLength;
                    lengthPending = false;
                    busy = false;
                } else if (secondsTicker.load() - lengthStamp > REPLY_TIMEOUT_S) {
                    call = true;
                    lengthPending = false;
                    busy = false;
                }
            }
        }
        handler = messageHandler;
    }
    if (call && handler != nullptr) handler(bytes, length);
    return busy.load();
}

void coprocessor_reopen() {
    std::lock_guard<std::timed_mutex> guard(channelLock);
    reopenTty();
}

bool coprocessor_isOpen() {
    std::lock_guard<std::timed_mutex> guard(channelLock);
    return isOpen();
}

void coprocessor_setIo(const T_COPRO_IO* newIo) {
    std::lock_guard<std::timed_mutex> guard(channelLock);
    closeTty();
    io = newIo != nullptr ? newIo : &ttyIo;
}

const T_COPRO_IO* coprocessor_ttyIo() { return &ttyIo; }

void coprocessor_setWaitHook(T_COPRO_WAIT_HOOK hook) { waitHook = hook; }
