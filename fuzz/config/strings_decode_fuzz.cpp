// Base64 and hex decoding of outside text. The first byte chooses the
// output capacity; the rest is the text (not terminated: a copy adds the NUL).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "romfs/stringUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 60000) return 0;
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');
    uint16_t capacity = data[0];
    std::vector<uint8_t> out(capacity + 1u);
    uint16_t n = str_decodeBase64(text.data(), static_cast<uint16_t>(size - 1), out.data(), capacity);
    if (n > capacity) __builtin_trap();
    // Hex: n bytes need 2n characters; ask for what the text can hold.
    std::vector<uint8_t> bytes(size);
    hexStringToBytes(text.data(), static_cast<uint16_t>((size - 1) / 2), bytes.data());
    char buffer[64];
    size_t k = size - 1 < sizeof buffer - 1 ? size - 1 : sizeof buffer - 1;
    std::memcpy(buffer, text.data(), k);
    buffer[k] = '\0';
    str_stripTrailingCrLf(buffer, static_cast<uint8_t>(sizeof buffer));
    str_insert(buffer, "ab", static_cast<uint8_t>(data[0] % 70), static_cast<uint8_t>(sizeof buffer));
    str_removeBreaks(text.data());
    str_endsWith(text.data(), ".png", false);
    return 0;
}
