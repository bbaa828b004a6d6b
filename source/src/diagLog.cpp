// The diagnostic log: every accepted entry goes to standard output and to
// the RAM buffer, from which the attached writer stores it in bursts.
#include "src/diagLog.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "bsp/sysTick.h"
#include "romfs/romfs.h"
#include "src/mount.h"

namespace {

// Formats each accepted entry into one shared line, prints it at once and puts a timestamped copy
// into the RAM buffer. Adding an entry to RAM is also what starts a write: updateFile hands the
// front of the buffer to the writer and moves the rest down, so without new entries nothing is
// stored until a flush. Writes happen under logLock, and writerRunning keeps entries logged during
// a write from starting another. Masks per module decide what is accepted and are saved as records
// keyed by module name.
constexpr const char* SETTINGS_FILE = "diagLogSettings";
constexpr const char* BUFFER_FULL_MARKER = "\nERROR: BUFFER FULL\n";
constexpr int CONSOLE_LINE_SIZE = 88;
constexpr int CONSOLE_LINE_MAX = 85;
constexpr int CONSOLE_NAME_MAX = 12;
constexpr int CONSOLE_BUFFER_SIZE = 2048;
constexpr uint32_t WRITE_AFTER_CHUNK_SECONDS = 2;
constexpr uint32_t WRITE_AFTER_IDLE_SECONDS = 9;
constexpr auto EXIT_LOCK_WAIT = std::chrono::milliseconds(300);

// The position in this table is the module number, so the order must follow the LOG_ constants.
// The names are also the keys of the stored settings: after a rename the old record matches no
// module.
T_MODULE_LOG_CONFIG moduleLogConfig[LOG_MODULE_COUNT] = {
    {LOG_ALL_TYPES, "System"}, {LOG_ALL_TYPES, "UTest"},   {LOG_ALL_TYPES, "RomFS"},
    {LOG_ALL_TYPES, "TLF"},    {LOG_ALL_TYPES, "Update"},  {LOG_ALL_TYPES, "Char"},
    {LOG_ALL_TYPES, "OtherIO"}, {LOG_ALL_TYPES, "NV"},     {LOG_ALL_TYPES, "Views"},
    {LOG_ALL_TYPES, "Report"}, {LOG_ALL_TYPES, "SPI"},     {LOG_ALL_TYPES, "Menu"},
    {LOG_ALL_TYPES, "Popups"}, {LOG_ALL_TYPES, "Config"},  {LOG_ALL_TYPES, "Remote"},
    {LOG_ALL_TYPES, "PNG"},    {0, nullptr},               {0, nullptr},
};

// Serialises entries and the write decision. Recursive: the writer and the
// rotation log lines of their own from inside a write (the running mark
// keeps those from starting another write).
std::recursive_timed_mutex logLock;

char consoleLine[CONSOLE_LINE_SIZE];
char consoleBuffer[CONSOLE_BUFFER_SIZE];
int consoleFill = 0;

char ramLogBuffer[LOG_RAM_SIZE];
uint32_t sizeOfLogInRam = 0;

bool loggingToRam = true;
T_LOG_WRITER writer = nullptr;
T_LOG_ROTATE rotation = nullptr;
uint32_t lastWriteSeconds = 0;
bool writerRunning = false;
bool poweringDown = false;

// Comparing for equality turns away both 0, when the type is disabled for the module, and a call
// that combines two enabled types.
bool isSingleType(uint16_t enabled) {
    return enabled == LOG_DEBUG || enabled == LOG_NOTICE || enabled == LOG_WARNING ||
           enabled == LOG_ERROR || enabled == LOG_FATAL;
}

void printToConsole(const char* line) {
    int freeBytes = CONSOLE_BUFFER_SIZE - consoleFill;
    if (freeBytes < 7) return;
    int length = static_cast<int>(std::strlen(line));
    if (length > freeBytes - 5) length = freeBytes - 5;
    std::memcpy(consoleBuffer + consoleFill, line, static_cast<size_t>(length));
    consoleFill += length;
    consoleBuffer[consoleFill++] = '\n';
    consoleBuffer[consoleFill++] = '\r';
    std::fwrite(consoleBuffer, 1, static_cast<size_t>(consoleFill), stdout);
    std::fflush(stdout);
    consoleFill = 0;
}

void updateFile(bool force) {
    writerRunning = true;
    uint32_t amount = 0;
    uint32_t sinceWrite = secondsTicker.load() - lastWriteSeconds;
    if (force) {
        amount = sizeOfLogInRam;
    } else if (sizeOfLogInRam >= LOG_WRITE_CHUNK && sinceWrite >= WRITE_AFTER_CHUNK_SECONDS) {
        amount = sizeOfLogInRam;
        // The amount ends after the first newline at or beyond the chunk size, to keep whole lines
        // together. With 9000 bytes held and a newline at offset 8250, 8251 bytes go out and 749
        // stay.
        const void* lf = std::memchr(ramLogBuffer + LOG_WRITE_CHUNK, '\n', sizeOfLogInRam - LOG_WRITE_CHUNK);
        if (lf != nullptr) amount = static_cast<uint32_t>(static_cast<const char*>(lf) - ramLogBuffer) + 1;
    } else if (sinceWrite >= WRITE_AFTER_IDLE_SECONDS) {
        amount = sizeOfLogInRam;
    }

    if (amount != 0 && writer != nullptr) {
        bool rotate = false;
        uint32_t written = writer(ramLogBuffer, amount, &rotate);
        if (written > amount) written = amount;
        // The size must be right before the message below is logged, because that entry is
        // appended at sizeOfLogInRam. If the writer stored nothing, the data stays and a later
        // entry tries again.
        if (written > 0) {
            std::memmove(ramLogBuffer, ramLogBuffer + written, sizeOfLogInRam - written);
            sizeOfLogInRam -= written;
            lastWriteSeconds = secondsTicker.load();
            diag_logmsg(LOG_SYSTEM | LOG_DEBUG, "logged to SD: %d of %d bytes", static_cast<int>(written),
                        static_cast<int>(amount));
            // The stored bytes have already left the buffer, so what the rotation puts at the
            // front becomes the start of the next file.
            if (rotate && rotation != nullptr) rotation();
        }
    }
    writerRunning = false;
}

void decideWrite() {
    if (writer != nullptr && !poweringDown && !writerRunning) updateFile(false);
}

void appendEntry(const char* name, const char* text) {
    // Once the marker is in and the buffer still full, entries are dropped.
    if (sizeOfLogInRam <= LOG_RAM_LIMIT) {
        // With 69950 bytes held, room is 28. An entry of 40 bytes is cut to 28, the size becomes
        // 69978, and the 20 bytes of the marker bring it to 69998, inside the array but above the
        // limit that admits entries.
        uint32_t room = LOG_RAM_LIMIT - sizeOfLogInRam;
        int n = std::snprintf(ramLogBuffer + sizeOfLogInRam, room + 1, "%09d.%d,%s,%s\n",
                              static_cast<int>(secondsTicker.load()), static_cast<int>(tenthsOfSeconds.load()),
                              name, text);
        if (n >= 0 && static_cast<uint32_t>(n) <= room) {
            sizeOfLogInRam += static_cast<uint32_t>(n);
        } else if (n >= 0) {
            sizeOfLogInRam += room;
            size_t markerLength = std::strlen(BUFFER_FULL_MARKER);
            std::memcpy(ramLogBuffer + sizeOfLogInRam, BUFFER_FULL_MARKER, markerLength);
            sizeOfLogInRam += static_cast<uint32_t>(markerLength);
        }
    }
    decideWrite();
}

void putFrontEntry(const char* name, const char* text) {
    // The 14 fixed bytes are the eleven of the zero timestamp, two commas and the newline. An
    // entry that does not fit is dropped without a marker.
    uint32_t needed = static_cast<uint32_t>(14 + std::strlen(name) + std::strlen(text));
    if (sizeOfLogInRam + needed < LOG_RAM_LIMIT) {
        char entry[14 + CONSOLE_NAME_MAX + CONSOLE_LINE_SIZE + 1];
        int n = std::snprintf(entry, sizeof entry, "000000000.0,%s,%s\n", name, text);
        if (n >= 0 && static_cast<uint32_t>(n) == needed) {
            std::memmove(ramLogBuffer + needed, ramLogBuffer, sizeOfLogInRam);
            std::memcpy(ramLogBuffer, entry, needed);
            sizeOfLogInRam += needed;
        }
    }
    decideWrite();
}

}  // namespace

// The type is checked against the module's mask, where LOG_FRONT falls away because no mask holds
// it. The lock is kept to the end, as the console line is shared and the entry may start a write.
void diag_logmsg(uint16_t moduleAndMsgType, const char* format, ...) {
    uint16_t module = moduleAndMsgType & 0xFFu;
    if (module >= LOG_MODULE_COUNT || format == nullptr) return;
    std::lock_guard<std::recursive_timed_mutex> lock(logLock);

    uint16_t enabled = moduleAndMsgType & moduleLogConfig[module].enabledTypes;
    if (!isSingleType(enabled)) return;
    const char* name = moduleLogConfig[module].name != nullptr ? moduleLogConfig[module].name : "";

    int prefix = std::snprintf(consoleLine, sizeof consoleLine, "%.12s: ", name);
    if (prefix < 0) return;
    int nameLength = prefix - 2;
    va_list ap;
    va_start(ap, format);
    // For System the prefix is 8 characters, so the size is 78 and at most 77 characters of text
    // follow, 85 in all. Longer text is cut.
    std::vsnprintf(consoleLine + prefix, static_cast<size_t>(CONSOLE_LINE_MAX - 2 - nameLength) + 1, format, ap);
    va_end(ap);
    printToConsole(consoleLine);

    if (!loggingToRam) return;
    // The line buffer is reused by the entries that a write may log.
    char text[CONSOLE_LINE_SIZE];
    std::memcpy(text, consoleLine + prefix, sizeof consoleLine - static_cast<size_t>(prefix));
    if (moduleAndMsgType & LOG_FRONT) {
        putFrontEntry(name, text);
    } else {
        appendEntry(name, text);
    }
}

void diag_startLoggingToRam(T_LOG_WRITER newWriter, T_LOG_ROTATE rotate) {
    std::lock_guard<std::recursive_timed_mutex> lock(logLock);
    loggingToRam = true;
    lastWriteSeconds = secondsTicker.load();
    writer = newWriter;
    rotation = rotate;
}

// Other threads wait for the lock, so writerRunning can only be true here when the call comes from
// inside a write.
void diag_flushLog() {
    std::lock_guard<std::recursive_timed_mutex> lock(logLock);
    if (writer != nullptr && !writerRunning) updateFile(true);
}

// The mark goes up before the flush, so that no entry logged afterwards starts a write of its own.
// It is never taken down again.
void diag_powerDown() {
    {
        std::lock_guard<std::recursive_timed_mutex> lock(logLock);
        poweringDown = true;
    }
    diag_flushLog();
}

void diag_flushBeforeExit() {
    std::unique_lock<std::recursive_timed_mutex> lock(logLock, std::defer_lock);
    if (!lock.try_lock_for(EXIT_LOCK_WAIT)) return;
    if (writer != nullptr && !writerRunning) updateFile(true);
}

// Each record is a name, its zero byte and one mask byte; an empty name ends the list. For the
// bytes N, V, 0, 0x1F the name ends at 2, the mask is read at 3 and the next record starts at 4.
// An unknown name is skipped, and a record cut off by length ends the reading.
void diag_applyLogSettings(const uint8_t* data, uint32_t length) {
    if (data == nullptr) return;
    uint32_t pos = 0;
    while (pos < length && data[pos] != 0) {
        const void* end = std::memchr(data + pos, 0, length - pos);
        if (end == nullptr) break;
        uint32_t nameEnd = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - data);
        if (nameEnd + 1 >= length) break;
        const char* name = reinterpret_cast<const char*>(data + pos);
        uint8_t value = data[nameEnd + 1];
        for (int m = 0; m < LOG_MODULE_COUNT; m++) {
            if (moduleLogConfig[m].name != nullptr && std::strcmp(moduleLogConfig[m].name, name) == 0) {
                diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "- %.7s: 0x%02X", name, value);
                std::lock_guard<std::recursive_timed_mutex> lock(logLock);
                // The byte is the upper half of the mask: 0x18 becomes 0x1800, while 0xFF gives
                // 0x1F00 because other bits are dropped.
                moduleLogConfig[m].enabledTypes = static_cast<uint16_t>((value << 8) & LOG_ALL_TYPES);
                break;
            }
        }
        pos = nameEnd + 2;
    }
}

void diag_restoreLogSettings() {
    size_t length = 0;
    uint16_t attributes = 0;
    const uint8_t* data = rfs_getFile(SETTINGS_FILE, &length, &attributes);
    if (data == nullptr) {
        diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "diagLogSettings not present");
        return;
    }
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "reading diagLogSettings:");
    diag_applyLogSettings(data, static_cast<uint32_t>(length));
}

void diag_storeLogSettings() {
    uint32_t size = 0;
    uint8_t* buffer = mnt_getFileBuffer(&size);
    if (buffer == nullptr) return;
    uint32_t length = 0;
    for (int m = 0; m < LOG_MODULE_COUNT; m++) {
        const char* name = moduleLogConfig[m].name;
        if (name == nullptr) continue;
        size_t nameLength = std::strlen(name);
        // The 3 covers the name's zero byte, the mask byte and the zero that closes the list.
        if (length + nameLength + 3 > size) return;
        std::memcpy(buffer + length, name, nameLength + 1);
        length += static_cast<uint32_t>(nameLength + 1);
        buffer[length++] = static_cast<uint8_t>(moduleLogConfig[m].enabledTypes >> 8);
    }
    buffer[length++] = 0;
    if (rfs_storeFile(SETTINGS_FILE, buffer, length, 0, true)) {
        while (!rfs_readyForUse()) {
        }
    }
}

// The least severe enabled type decides: 0x1C00 lacks debug and notice but has warning, so it
// gives 2.
int diag_getLogLevel(uint16_t module) {
    if (module >= LOG_MODULE_COUNT) return 0;
    uint16_t mask = moduleLogConfig[module].enabledTypes;
    if (mask & LOG_DEBUG) return 4;
    if (mask & LOG_NOTICE) return 3;
    if (mask & LOG_WARNING) return 2;
    if (mask & (LOG_ERROR | LOG_FATAL)) return 1;
    return 0;
}

void diag_setLogLevel(uint16_t module, int level) {
    if (module >= LOG_MODULE_COUNT) return;
    // This mask for level 1 also serves 0 and below, so error and fatal stay enabled and the level
    // reads back as 1.
    uint16_t mask = 0x1800;
    if (level >= 4) {
        mask = 0x1F00;
    } else if (level == 3) {
        mask = 0x1E00;
    } else if (level == 2) {
        mask = 0x1C00;
    }
    std::lock_guard<std::recursive_timed_mutex> lock(logLock);
    moduleLogConfig[module].enabledTypes = mask;
}

const char* diag_getModuleName(uint16_t module) {
    if (module >= LOG_MODULE_COUNT) return nullptr;
    return moduleLogConfig[module].name;
}

uint16_t diag_getEnabledTypes(uint16_t module) {
    if (module >= LOG_MODULE_COUNT) return 0;
    return moduleLogConfig[module].enabledTypes;
}

const char* diag_getRamLog(uint32_t* size) {
    if (size != nullptr) *size = sizeOfLogInRam;
    return ramLogBuffer;
}
