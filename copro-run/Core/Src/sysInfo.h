#pragma once
// System information: boot log, version text, event bits.
#include <cstdint>

enum : uint32_t {
    SYSINFO_WATCHDOG_RESET = 0x01,
    SYSINFO_POLLING_LOST = 0x02,
    SYSINFO_POLLING_RESTORED = 0x04,
    SYSINFO_EEPROM_CYCLE_STARTED = 0x08,
    SYSINFO_EEPROM_CYCLE_ENDED = 0x10,
    SYSINFO_BOOTLOADER_ANSWERED = 0x20,
    SYSINFO_APPLICATION_ANSWERED = 0x40,
    SYSINFO_POWERING_DOWN = 0x80,
};

constexpr uint8_t SYSINFO_BOOT_ENGINEERING = 4;

// The firmware's version text.
extern const char sysInfo_versionText[];

// Logs the boot mode, checks and clears the watchdog reset flag, logs the
// APB1 clock.
void sysInfo_init();
bool sysInfo_engineeringBoot();
// Four characters of the version text for word (address mod 4), the first
// in the lowest byte; 0 past the text.
uint32_t sysInfo_getVersion(uint16_t address);
// Events since the previous call; clears them.
uint32_t sysInfo_getLog();
void sysInfo_setLog(uint32_t bits);
