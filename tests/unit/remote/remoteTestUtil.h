#pragma once
// Encoding a command into bytes and decoding a reply held at the very end
// of an exactly sized heap buffer (so that ASan sees any read past it).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "common/types.h"
#include "remote/remoteNEE.h"

namespace remote_test {

// A message: the command byte and the fields as text.
inline std::string msg(uint8_t code, const std::string& fields = "") { return std::string(1, static_cast<char>(code)) + fields; }

// Encodes as the message handler does; the bytes of the reported length.
inline std::string encode(const T_CMD_CALLBACK& cb, void* record, uint16_t* length = nullptr) {
    T_MESSAGE_ENTRY entry{};
    remoteNEE_setMessage(entry.message);
    cb.send(record);
    entry.length = remoteNEE_getMessageLength();
    if (length != nullptr) *length = entry.length;
    return std::string(reinterpret_cast<const char*>(entry.message), entry.length);
}

// Starts decoding a copy of bytes in an exact heap buffer; keep the buffer
// alive while reading.
struct Reply {
    std::unique_ptr<uint8_t[]> bytes;
    uint16_t count = 0;
    explicit Reply(const std::string& text) : bytes(new uint8_t[text.size() > 0 ? text.size() : 1]) {
        if (!text.empty()) std::memcpy(bytes.get(), text.data(), text.size());
        count = remoteNEE_getNrValues(text.empty() ? nullptr : bytes.get(), static_cast<uint16_t>(text.size()));
    }
};

inline T_COMMAND_RESULT decode(const T_CMD_CALLBACK& cb, const std::string& reply, void* record) {
    Reply r(reply);
    return cb.receive(r.count, record);
}

}  // namespace remote_test
