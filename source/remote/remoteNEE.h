#pragma once
// Controller message codec: a command byte followed by ASCII fields
// separated by ';' (none after the last field, no terminator).
//
// Encoder: builds one message in a caller-supplied buffer of
// MESSAGE_ENTRY_SIZE bytes. A message the coprocessor would refuse (over
// REMOTE_MAX_SEND_LENGTH bytes) or a string over REMOTE_MAX_SEND_STRING
// characters marks the message overflowed: nothing more is written, and
// remoteNEE_getMessageLength reports 0 and logs the error.
//
// Decoder: reads one received message in place, bounded by its length
// (replies carry no terminator).
#include <cstddef>
#include <cstdint>

#include "common/types.h"

enum T_COMMAND_RESULT : uint8_t {
    CMD_RECEIVED_OK = 0,
    CMD_RECEIVED_BAD = 1,        // wrong command byte or bad content
    CMD_RECEIVED_NR_VALUES = 2,  // wrong field count
};

// Bare reply codes.
constexpr uint8_t CMD_REPLY_ACK = 1;
constexpr uint8_t CMD_REPLY_NACK = 2;

// The longest message the coprocessor takes.
constexpr uint16_t REMOTE_MAX_SEND_LENGTH = 246;
// The longest string field sent.
constexpr uint16_t REMOTE_MAX_SEND_STRING = 63;
// The longest string field taken from a reply; destinations of 33 bytes
// hold it with its terminator.
constexpr uint16_t REMOTE_MAX_RECEIVE_STRING = 32;
constexpr uint16_t REMOTE_STRING_BUFFER = REMOTE_MAX_RECEIVE_STRING + 1;

// One command: send appends the command and its fields to the message being
// built (it may update its record, as the parameter blocks do); receive
// parses the reply started with remoteNEE_getNrValues into the record.
struct T_CMD_CALLBACK {
    void (*send)(void* data);
    T_COMMAND_RESULT (*receive)(uint16_t nrValues, void* data);
};

// --- encoder
void remoteNEE_setMessage(uint8_t* buffer);
void remoteNEE_addCommand(uint8_t code);
// "%d" of the 32 bits: 2^31 and above go out negative.
void remoteNEE_addInteger(uint32_t value);
void remoteNEE_addSignedInteger(int32_t value);
// Each ';' in text goes out as ','.
void remoteNEE_addString(const char* text);
// Without the ';' after the last field; 0 when the message overflowed.
uint16_t remoteNEE_getMessageLength();
// The message being built has overflowed.
bool remoteNEE_isOverflowed();

// --- decoder
// Starts reading a reply and returns its field count (command byte
// included): 0 for length 0, 1 for length 1, else 2 + the number of ';'.
uint16_t remoteNEE_getNrValues(const uint8_t* bytes, uint16_t length);
// The command byte; 0 for an empty reply.
uint8_t remoteNEE_getCmd();
// The next field as a decimal number: digits accumulate as u32, a '-'
// anywhere makes it negative; any other character makes the field 0.
int32_t remoteNEE_getIntValue();
// The next field as hexadecimal (64 bits); a foreign character gives all ones.
uint64_t remoteNEE_getHexValue();
// Copies the next field, at most 32 characters and at most size - 1, into
// destination and terminates it; the rest of the field is skipped. Returns
// the number of characters copied.
uint16_t remoteNEE_getStringValue(char* destination, size_t size);

// --- last exchange
// The message handed to the transport last (the handler calls this when it
// offers a message, since encoding happens when a command is queued).
void remoteNEE_rememberSent(const uint8_t* message, uint16_t length);
// Logs "CMD: %d, %.*s" and "RCV: %d, %.*s" with the given log type.
void remoteNEE_showLastCommunication(uint16_t logType);
