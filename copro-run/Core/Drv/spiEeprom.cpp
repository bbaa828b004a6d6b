/*
 * Reads, writes and polls an SPI EEPROM through chip-select transfers in which command bytes come
 * first and data is exchanged in place. A range check confines each read or write to a single
 * page. After a write the caller has to poll eep_chipReady until it returns true before using the
 * memory again.
 */
#include "Core/Drv/spiEeprom.h"

#include <cstring>

#include "Core/Hal/halPeripherals.h"

namespace {
bool rangeAllowed(uint16_t address, uint16_t count) {
    if (count == 0) {
        return true;
    }
    // Address 30 with count 4 ends at 33, which is page 1 instead of page 0, so it is refused. The
    // 32-bit sum cannot wrap.
    const uint32_t last = static_cast<uint32_t>(address) + count - 1;
    if (last >= EEP_SIZE) {
        return false;
    }
    return address / EEP_PAGE_SIZE == last / EEP_PAGE_SIZE;
}
}  // namespace

void transferBytes(uint16_t commandBytes, const uint8_t* command, uint16_t dataBytes, uint8_t* data) {
    hal_eepromTransfer(command, commandBytes, data, dataBytes);
}

void eep_init() { hal_eepromInit(); }

bool eep_readBytes(uint16_t address, uint16_t count, uint8_t* bytes) {
    if (!rangeAllowed(address, count)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    const uint8_t command[3] = {EEP_CMD_READ, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
    memset(bytes, 0xFF, count);
    transferBytes(sizeof(command), command, count, bytes);
    return true;
}

bool eep_writeBytes(uint16_t address, uint16_t count, const uint8_t* bytes) {
    if (!rangeAllowed(address, count)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    // The data phase stores what comes back: send a copy, never the caller's
    // bytes (they are the RAM values).
    uint8_t page[EEP_PAGE_SIZE];
    // The range check limits count to one page, so the copy fits.
    memcpy(page, bytes, count);
    const uint8_t enable = EEP_CMD_WRITE_ENABLE;
    // The write enable needs its own chip-select period, because the chip accepts it only when
    // deselected after the command byte.
    transferBytes(1, &enable, 0, nullptr);
    const uint8_t command[3] = {EEP_CMD_WRITE, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
    transferBytes(sizeof(command), command, count, page);
    return true;
}

bool eep_chipReady() {
    const uint8_t command = EEP_CMD_READ_STATUS;
    // This value is clocked out as filler and then replaced by the status byte.
    uint8_t status = 0xFF;
    transferBytes(1, &command, 1, &status);
    return (status & EEP_STATUS_WIP) == 0;
}
