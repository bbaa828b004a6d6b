/*
 * Keeps one validated set of five-digit codes in RAM and hands them out as numbers. A load first
 * withdraws the provisioned state, then checks the whole image and stores it only when every check
 * passes. The getters test that state, so they see a complete record or none. A load must
 * therefore succeed before a getter returns a code, and a later failed load takes the earlier
 * codes out of use.
 */
#include "config/provisioning.h"

#include <cstring>

#include "romfs/romfs.h"
#include "src/diagLog.h"

namespace {

provisioning_s record;
bool provisioned = false;

bool isCode(const char* c) {
    for (int i = 0; i < PROVISIONING_CODE_LENGTH; i++) {
        if (c[i] < '0' || c[i] > '9') return false;
    }
    return true;
}

// Relies on isCode having accepted these characters. Leading zeros do not survive: the digits
// 00420 give 420.
uint32_t codeValue(const char* c) {
    uint32_t v = 0;
    for (int i = 0; i < PROVISIONING_CODE_LENGTH; i++) v = v * 10 + static_cast<uint32_t>(c[i] - '0');
    return v;
}

}  // namespace

bool prov_loadFromData(const uint8_t* data, size_t length) {
    provisioned = false;
    if (data == nullptr || length != PROVISIONING_SIZE) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "provisioning size is %d instead of %d", static_cast<int>(length),
                    static_cast<int>(PROVISIONING_SIZE));
        return false;
    }
    if (data[0] != PROVISIONING_VERSION) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "provisioning version %d instead of %d", data[0], PROVISIONING_VERSION);
        return false;
    }
    // The checks run on a copy, so record is overwritten only by an image whose 82 codes (2 single
    // ones and 4 x 20 in the tables) all passed.
    provisioning_s candidate;
    std::memcpy(&candidate, data, sizeof candidate);
    bool valid = isCode(candidate.defaultHiddenMenuPin) && isCode(candidate.makerCode);
    for (auto& table : candidate.tables) {
        for (auto& code : table) valid = valid && isCode(code);
    }
    if (!valid) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "provisioning holds a code that is not five digits");
        return false;
    }
    record = candidate;
    provisioned = true;
    return true;
}

bool prov_load() {
    size_t length = 0;
    const uint8_t* data = rfs_getFile(PROVISIONING_FILE, &length, nullptr);
    if (data == nullptr) {
        provisioned = false;
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "provisioning not present");
        return false;
    }
    return prov_loadFromData(data, length);
}

void prov_clear() { provisioned = false; }

bool prov_isProvisioned() { return provisioned; }

bool prov_getDefaultHiddenMenuPin(uint32_t* code) {
    if (!provisioned || code == nullptr) return false;
    *code = codeValue(record.defaultHiddenMenuPin);
    return true;
}

bool prov_getMakerCode(uint32_t* code) {
    if (!provisioned || code == nullptr) return false;
    *code = codeValue(record.makerCode);
    return true;
}

// Positions count from 1, so position 20 reads array index 19.
bool prov_getFallbackCode(T_PROVISIONING_TABLE table, uint8_t position, uint32_t* code) {
    if (!provisioned || code == nullptr || table >= PROV_TABLE_COUNT || position < 1 ||
        position > PROVISIONING_TABLE_CODES) {
        return false;
    }
    *code = codeValue(record.tables[table][position - 1]);
    return true;
}
