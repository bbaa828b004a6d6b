// Controller message codec.
#include "remote/remoteNEE.h"

#include <cstdio>
#include <cstring>

#include "remote/remoteCmd_table.h"
#include "src/diagLog.h"

namespace {

// Builds outgoing controller messages and takes replies apart; both are a binary command byte
// followed by text fields separated by ';'. Encoding runs remoteNEE_setMessage,
// remoteNEE_addCommand, the add functions in field order, then remoteNEE_getMessageLength.
// Decoding starts with remoteNEE_getNrValues, after which each get function consumes one field.
// The two directions keep separate static state, so a command can be queued while a reply is being
// read, but only one message per direction can be in progress. Copies of the last message in each
// direction are kept for the log.
constexpr uint16_t LOG_REMOTE_ERROR = LOG_REMOTE | LOG_ERROR;

// --- encoder state
uint8_t* encodeBuffer = nullptr;
uint16_t encodePosition = 0;   // next byte to write
// Wider than encodePosition because it goes on counting after the message has stopped growing.
uint32_t wouldBeLength = 0;    // position the message would have reached
bool fieldAdded = false;
bool overflowed = false;
bool semicolonWarned = false;
uint8_t encodeCommand = 0;

// --- decoder state
const uint8_t* decodeBytes = nullptr;
uint16_t decodeLength = 0;
uint16_t decodePosition = 0;

// --- last exchange
uint8_t lastSent[MESSAGE_ENTRY_SIZE];
uint16_t lastSentLength = 0;
uint8_t lastReceived[MESSAGE_ENTRY_SIZE];
uint16_t lastReceivedLength = 0;

// The 1 is for the field's ';'. Fields after the first refused one are counted too, so the log can
// give the size of the whole message.
void markOverflowed(uint32_t fieldLength) {
    overflowed = true;
    wouldBeLength += fieldLength + 1;
}

// Appends length bytes of text and a ';', or marks the message overflowed.
void appendField(const char* text, uint32_t length, bool isString) {
    if (encodeBuffer == nullptr) return;
    if (overflowed) {
        markOverflowed(length);
        return;
    }
    // Checked before any byte is written, so a field goes in whole or not at all, and the command
    // byte stays readable in the buffer.
    if ((isString && length > REMOTE_MAX_SEND_STRING) ||
        static_cast<uint32_t>(encodePosition) + length > REMOTE_MAX_SEND_LENGTH) {
        wouldBeLength = encodePosition;
        markOverflowed(length);
        return;
    }
    bool replaced = false;
    for (uint32_t i = 0; i < length; i++) {
        char c = text[i];
        // A ';' inside a string would split it into two fields at the receiver.
        if (isString && c == ';') {
            c = ',';
            replaced = true;
        }
        encodeBuffer[encodePosition++] = static_cast<uint8_t>(c);
    }
    // Room is certain: the position is at most 246 of 250 here.
    encodeBuffer[encodePosition++] = ';';
    wouldBeLength = encodePosition;
    fieldAdded = true;
    if (replaced && !semicolonWarned) {
        semicolonWarned = true;
        diag_logmsg(LOG_REMOTE | LOG_WARNING, "';' replaced by ',' in a string of command %d", encodeCommand);
    }
}

// End of the current field (its ';' or the end of the message).
uint16_t fieldEnd() {
    uint16_t end = decodePosition;
    while (end < decodeLength && decodeBytes[end] != ';') end++;
    return end;
}

// Moves the read position behind the field that ends at end.
void skipField(uint16_t end) { decodePosition = end < decodeLength ? static_cast<uint16_t>(end + 1) : decodeLength; }

bool decoding() { return decodeBytes != nullptr && decodePosition < decodeLength; }

}  // namespace

// ---------------------------------------------------------------- encoder

void remoteNEE_setMessage(uint8_t* buffer) {
    encodeBuffer = buffer;
    encodePosition = 0;
    wouldBeLength = 0;
    fieldAdded = false;
    overflowed = false;
    semicolonWarned = false;
    encodeCommand = 0;
}

// Restarts the message at byte 1, so fields added before this call would be overwritten.
void remoteNEE_addCommand(uint8_t code) {
    if (encodeBuffer == nullptr) return;
    encodeBuffer[0] = code;
    encodeCommand = code;
    encodePosition = 1;
    wouldBeLength = 1;
    fieldAdded = false;
    overflowed = false;
}

// Values from 2147483648 up go out as negative text: 4294967295 is sent as "-1", which
// remoteNEE_getIntValue turns back into the same 32 bits.
void remoteNEE_addInteger(uint32_t value) { remoteNEE_addSignedInteger(static_cast<int32_t>(value)); }

void remoteNEE_addSignedInteger(int32_t value) {
    // The longest text, "-2147483648", needs 12 bytes with its terminator.
    char text[16];
    int n = std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    if (n < 0) n = 0;
    appendField(text, static_cast<uint32_t>(n), false);
}

void remoteNEE_addString(const char* text) {
    if (text == nullptr) text = "";
    // Bounded: a longer text overflows the message whatever its length.
    uint32_t length = static_cast<uint32_t>(strnlen(text, 4 * MESSAGE_ENTRY_SIZE));
    appendField(text, length, true);
}

uint16_t remoteNEE_getMessageLength() {
    if (encodeBuffer == nullptr || encodePosition == 0) return 0;
    if (overflowed) {
        // Leaves out the final ';', as in a message that fits: at position 240, a refused field of
        // 20 characters gives 261 and is logged as 260.
        uint32_t length = wouldBeLength > 1 ? wouldBeLength - 1 : wouldBeLength;
        diag_logmsg(LOG_REMOTE_ERROR, "Message of %s (%d) too long: %d bytes", remoteCmd_getName(encodeCommand),
                    encodeCommand, static_cast<int>(length));
        return 0;
    }
    // The last ';' is not sent. Command 28 with the fields 5 and 12 fills 6 bytes and has length
    // 5; a bare command has length 1.
    return fieldAdded ? static_cast<uint16_t>(encodePosition - 1) : encodePosition;
}

bool remoteNEE_isOverflowed() { return overflowed; }

// ---------------------------------------------------------------- decoder

uint16_t remoteNEE_getNrValues(const uint8_t* bytes, uint16_t length) {
    if (bytes == nullptr) length = 0;
    // Only the pointer is kept, so the caller's buffer must stay unchanged until the last field
    // has been read.
    decodeBytes = bytes;
    decodeLength = length;
    decodePosition = length > 0 ? 1 : 0;
    lastReceivedLength = length < MESSAGE_ENTRY_SIZE ? length : MESSAGE_ENTRY_SIZE;
    if (lastReceivedLength > 0) std::memcpy(lastReceived, bytes, lastReceivedLength);
    if (length <= 1) return length;
    // Starts with the command and the first field; each ';' adds one more. A code followed by
    // "1;0" gives 3. The scan begins at byte 1 because the command byte is binary and could equal
    // ';'.
    uint16_t count = 2;
    for (uint16_t i = 1; i < length; i++) count = static_cast<uint16_t>(count + (bytes[i] == ';'));
    return count;
}

// Does not move the read position, so it can be called at any time between field reads.
uint8_t remoteNEE_getCmd() { return decodeBytes != nullptr && decodeLength > 0 ? decodeBytes[0] : 0; }

int32_t remoteNEE_getIntValue() {
    if (!decoding()) return 0;
    uint16_t end = fieldEnd();
    uint32_t value = 0;
    bool negative = false;
    bool foreign = false;
    for (uint16_t i = decodePosition; i < end; i++) {
        uint8_t c = decodeBytes[i];
        if (c >= '0' && c <= '9') {
            // Unsigned arithmetic wraps on too many digits, where signed overflow would be
            // undefined.
            value = value * 10u + static_cast<uint32_t>(c - '0');
        } else if (c == '-') {
            negative = true;
        } else {
            foreign = true;
            break;
        }
    }
    // The field is consumed even when its content is refused, so the next read stays aligned:
    // "12x" gives 0.
    skipField(end);
    if (foreign) return 0;
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

uint64_t remoteNEE_getHexValue() {
    if (!decoding()) return 0;
    uint16_t end = fieldEnd();
    uint64_t value = 0;
    for (uint16_t i = decodePosition; i < end; i++) {
        uint8_t c = decodeBytes[i];
        uint8_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint8_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint8_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint8_t>(c - 'A' + 10);
        } else {
            skipField(end);
            // All ones marks a foreign character, but a field of sixteen F digits yields the same
            // value.
            return ~static_cast<uint64_t>(0);
        }
        // "1F" gives 1, then 16 + 15 = 31. Beyond 16 digits the leading ones are shifted out.
        value = (value << 4) | digit;
    }
    skipField(end);
    return value;
}

uint16_t remoteNEE_getStringValue(char* destination, size_t size) {
    uint16_t copied = 0;
    if (destination == nullptr || size == 0) {
        // Without a destination the field is still consumed, which lets a caller skip it.
        if (decoding()) skipField(fieldEnd());
        return 0;
    }
    if (decoding()) {
        uint16_t end = fieldEnd();
        // One byte is reserved for the terminator. Longer text is cut, and its remainder is
        // skipped with the field.
        size_t limit = size - 1 < REMOTE_MAX_RECEIVE_STRING ? size - 1 : REMOTE_MAX_RECEIVE_STRING;
        for (uint16_t i = decodePosition; i < end && copied < limit; i++) {
            destination[copied++] = static_cast<char>(decodeBytes[i]);
        }
        skipField(end);
    }
    destination[copied] = '\0';
    return copied;
}

// ---------------------------------------------------------------- last exchange

void remoteNEE_rememberSent(const uint8_t* message, uint16_t length) {
    if (message == nullptr) length = 0;
    lastSentLength = length < MESSAGE_ENTRY_SIZE ? length : MESSAGE_ENTRY_SIZE;
    if (lastSentLength > 0) std::memcpy(lastSent, message, lastSentLength);
}

void remoteNEE_showLastCommunication(uint16_t logType) {
    // Takes the severity from the high byte of logType and replaces the low byte with LOG_REMOTE.
    uint16_t type = static_cast<uint16_t>((logType & 0xFF00) | LOG_REMOTE);
    int sentCode = lastSentLength > 0 ? lastSent[0] : 0;
    int sentFields = lastSentLength > 1 ? lastSentLength - 1 : 0;
    // The stored bytes have no terminator, so the precision is what ends the print.
    diag_logmsg(type, "CMD: %d, %.*s", sentCode, sentFields, reinterpret_cast<const char*>(lastSent + 1));
    int receivedCode = lastReceivedLength > 0 ? lastReceived[0] : 0;
    int receivedFields = lastReceivedLength > 1 ? lastReceivedLength - 1 : 0;
    diag_logmsg(type, "RCV: %d, %.*s", receivedCode, receivedFields,
                reinterpret_cast<const char*>(lastReceived + 1));
}
