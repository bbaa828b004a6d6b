#pragma once
// The two channels to the coprocessor and its register map.
//
// Register channel: 3-byte read requests answered with 4 bytes, 7-byte write
// requests answered with 1 byte. Message channel: one controller message per
// write, acknowledged with one byte; the controller's reply follows later as
// a length byte and that many bytes.
//
// All exchanges are serialised by one lock; the message handler is always
// called without it.
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// ---------------------------------------------------------------------------
// Register map. No other file spells a register number.
enum : uint16_t {
    COPRO_REG_NV_FIRST = 0x0000,          // NV values 0..1999, read/write
    COPRO_REG_NV_LAST = 0x07CF,
    COPRO_REG_LED_LEFT = 0xFF00,          // left dispense LED level 0..100
    COPRO_REG_LED_RIGHT = 0xFF01,         // right dispense LED level 0..100
    COPRO_REG_LED_LEFT_BLINK = 0xFF02,    // period << 16 | level B << 8 | level A
    COPRO_REG_LED_RIGHT_BLINK = 0xFF03,   // as COPRO_REG_LED_LEFT_BLINK
    COPRO_REG_LED_FADE = 0xFF04,          // fall << 16 | rise (ms)
    COPRO_REG_BACKLIGHT = 0xFF05,         // intensity (%) in bits 0..7
    COPRO_REG_STATUS_LED = 0xFF06,        // 0 off, non-zero on
    COPRO_REG_CUP_COFFEE = 0xFF10,        // cup sensor input 2
    COPRO_REG_CUP_WATER = 0xFF11,         // cup sensor input 1
    COPRO_REG_CUP_SELECT = 0xFF12,        // cup sensor input 0
    COPRO_REG_AUDIO_VOLUME = 0xFF20,      // volume (%) in bits 0..15
    COPRO_REG_AUDIO_PLAY = 0xFF21,        // sample number
    COPRO_REG_VERSION_FIRST = 0xFF30,     // version text, 4 characters per register,
    COPRO_REG_VERSION_LAST = 0xFF33,      // the first in the lowest byte
    COPRO_REG_EVENTS = 0xFF40,            // event bits since the last read (read clears)
    COPRO_REG_POLL_TIMEOUT = 0xFF80,      // coprocessor's own SPI polling time-out (s)
    COPRO_REG_COUNTERS = 0xFF81,          // read: counters valid; write: COPRO_COUNTERS_*
    COPRO_REG_FILL_START = 0xFF88,        // refused for index >= 2000
    COPRO_REG_FILL_QUANTITY = 0xFF89,     // refused when start + count > 2000
    COPRO_REG_FILL_VALUE = 0xFF8A,        // fill and advance the start
};
constexpr uint16_t COPRO_NV_COUNT = 2000;
constexpr int COPRO_VERSION_REGISTERS = 4;

// Values written to COPRO_REG_COUNTERS.
enum : uint32_t {
    COPRO_COUNTERS_REMOVE_MAGIC = 20,
    COPRO_COUNTERS_MARK_VALID = 21,
    COPRO_COUNTERS_START_UPDATE = 22,
};

// Event bits of COPRO_REG_EVENTS.
enum : uint32_t {
    COPRO_EVENT_WATCHDOG_RESET = 0x01,
    COPRO_EVENT_POLL_LOST = 0x02,
    COPRO_EVENT_POLL_RECOVERED = 0x04,
    COPRO_EVENT_NV_CYCLE_STARTED = 0x08,
    COPRO_EVENT_NV_CYCLE_ENDED = 0x10,
    COPRO_EVENT_BOOTLOADER_ACTIVE = 0x20,
    COPRO_EVENT_APPLICATION_ACTIVE = 0x40,
    COPRO_EVENT_POWERING_DOWN = 0x80,
};

// Request formats.
enum : uint8_t {
    COPRO_REQUEST_READ = 0x00,
    COPRO_REQUEST_WRITE = 0x01,
};
constexpr int COPRO_READ_REQUEST_LENGTH = 3;
constexpr int COPRO_READ_RESPONSE_LENGTH = 4;
constexpr int COPRO_WRITE_REQUEST_LENGTH = 7;
constexpr int COPRO_WRITE_RESPONSE_LENGTH = 1;

// The reply buffer of the message channel.
constexpr int COPRO_REPLY_BUFFER_SIZE = 250;

enum T_COPRO_CHANNEL {
    COPRO_CHANNEL_REGISTER = 0,   // ttyRPMSG0
    COPRO_CHANNEL_MESSAGE = 1,    // ttyRPMSG1
};

// ---------------------------------------------------------------------------
// Message handler: (bytes, length) for a reply, (nullptr, 0) for no answer.
typedef void (*T_COPRO_MESSAGE_HANDLER)(const uint8_t* bytes, uint16_t length);
typedef void (*T_COPRO_TIMEOUT_HANDLER)(void);

// Opens both channels.
void coprocessor_init();
// One register read; 0 when the exchange failed.
uint32_t coprocessor_read0(uint16_t address);
// One register write; true when the coprocessor answered non-zero.
bool coprocessor_write0(uint16_t address, uint32_t value);
// A register write from the timer thread (power-down): waits for the lock
// only for a bounded time and measures its time-outs on the process clock,
// since msTicker does not move while the tick runs. False when skipped.
bool coprocessor_write0FromTick(uint16_t address, uint32_t value);

void coprocessor_setCallback1(T_COPRO_MESSAGE_HANDLER messageHandler,
                              T_COPRO_TIMEOUT_HANDLER timeoutHandler);
// The time-out handler registered last (the transport calls it).
T_COPRO_TIMEOUT_HANDLER coprocessor_getTimeoutHandler();
// Sends one message; true when acknowledged (busy until its reply).
bool coprocessor_send1(const uint8_t* message, uint16_t length);
// Collects reply bytes; never waits. Returns busy.
bool coprocessor_receive1();

// One raw exchange on a channel: writes the request and waits for exactly
// responseLength (1..4) bytes. Returns the answer little-endian, 0 on failure.
uint32_t coprocessor_receive(T_COPRO_CHANNEL channel, const uint8_t* request,
                             uint16_t requestLength, uint16_t responseLength);

// Closes and opens both channels again (as after a failed exchange).
void coprocessor_reopen();
// Both channels are open.
bool coprocessor_isOpen();

// ---------------------------------------------------------------------------
// Descriptor operations. The product uses the tty implementation; tests put
// in their own (for example over a socketpair).
struct T_COPRO_IO {
    // Opens a channel device read-write, non-blocking, never as the
    // controlling terminal; -1 on failure.
    int (*open)(const char* path);
    // Raw mode at once (no translation, no line editing, no echo, VMIN 0,
    // VTIME 0). False on failure.
    bool (*makeRaw)(int fd);
    // As read(2)/write(2): -1 with errno on failure, EAGAIN when empty.
    ssize_t (*read)(int fd, void* buffer, size_t length);
    ssize_t (*write)(int fd, const void* buffer, size_t length);
    // Discards whatever is queued for reading.
    void (*flushInput)(int fd);
    void (*close)(int fd);
};
// nullptr restores the tty implementation. Closes open channels first.
void coprocessor_setIo(const T_COPRO_IO* io);
const T_COPRO_IO* coprocessor_ttyIo();

// Called on every pass of an exchange's wait (default: sleep 100 us). Tests
// advance the tick from here.
typedef void (*T_COPRO_WAIT_HOOK)(void);
void coprocessor_setWaitHook(T_COPRO_WAIT_HOOK hook);
