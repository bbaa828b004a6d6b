#pragma once
// Installation data: the codes that are not part of any model file. The
// ROM file "provisioning" (attributes 0xC000) holds one packed record; this
// module only reads it. No code ever reaches the log.
#include <cstddef>
#include <cstdint>

constexpr const char* PROVISIONING_FILE = "provisioning";
constexpr uint8_t PROVISIONING_VERSION = 1;
constexpr int PROVISIONING_CODE_LENGTH = 5;   // ASCII digits, no terminator
constexpr int PROVISIONING_TABLE_CODES = 20;  // positions 1..20

// Fallback code tables by level.
enum T_PROVISIONING_TABLE : uint8_t {
    PROV_TABLE_OPERATOR = 0,      // also serves free vend and recipe release
    PROV_TABLE_SERVICE = 1,
    PROV_TABLE_SERVICE_PLUS = 2,
    PROV_TABLE_HIDDEN = 3,
    PROV_TABLE_COUNT = 4,
};

struct provisioning_s {
    uint8_t version;                                   // 0: 1
    char defaultHiddenMenuPin[PROVISIONING_CODE_LENGTH];  // 1
    char makerCode[PROVISIONING_CODE_LENGTH];             // 6
    char tables[PROV_TABLE_COUNT][PROVISIONING_TABLE_CODES][PROVISIONING_CODE_LENGTH];  // 11
};
constexpr size_t PROVISIONING_SIZE = 411;
static_assert(sizeof(provisioning_s) == PROVISIONING_SIZE);

// Reads "provisioning" from the ROM file system; false (and nothing
// provisioned) when absent or refused.
bool prov_load();
// Accepts a record image: refused with a warning for another size or
// version or a code that is not five digits.
bool prov_loadFromData(const uint8_t* data, size_t length);
// Forgets the record.
void prov_clear();
bool prov_isProvisioned();

// The codes as numbers 0..99999; false when not provisioned.
bool prov_getDefaultHiddenMenuPin(uint32_t* code);
bool prov_getMakerCode(uint32_t* code);
// Position 1..20 of a table; false out of range or when not provisioned.
bool prov_getFallbackCode(T_PROVISIONING_TABLE table, uint8_t position, uint32_t* code);
