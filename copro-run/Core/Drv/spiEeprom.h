#pragma once
// The 95640 SPI EEPROM (8 KiB, 32-byte pages) on SPI5.
#include <cstdint>

constexpr uint16_t EEP_SIZE = 8192;
constexpr uint16_t EEP_PAGE_SIZE = 32;

enum : uint8_t {
    EEP_CMD_WRITE_ENABLE = 0x06,
    EEP_CMD_READ_STATUS = 0x05,
    EEP_CMD_READ = 0x03,
    EEP_CMD_WRITE = 0x02,
};

constexpr uint8_t EEP_STATUS_WIP = 0x01;

void eep_init();
// Both refuse a range that crosses a 32-byte page boundary or ends beyond
// the chip (a count of 0 is always allowed). Neither waits for the chip.
bool eep_readBytes(uint16_t address, uint16_t count, uint8_t* bytes);
// A write enable, then the write; the chip then needs its write time.
bool eep_writeBytes(uint16_t address, uint16_t count, const uint8_t* bytes);
// No write in progress (status register bit 0 clear).
bool eep_chipReady();

// One chip-select period: command bytes, then data bytes exchanged in place.
void transferBytes(uint16_t commandBytes, const uint8_t* command, uint16_t dataBytes, uint8_t* data);
