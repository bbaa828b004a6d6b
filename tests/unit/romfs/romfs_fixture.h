#pragma once
// A fresh data root with its own flash image for every test, and helpers to
// lay out files on the medium byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drv/flashImage.h"
#include "log_capture.h"
#include "romfs/romfs.h"
#include "support/temp_root.h"

namespace romfs_test {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t RFS_DEBUG = 2 | 0x100;
constexpr uint16_t RFS_NOTICE = 2 | 0x200;
constexpr uint16_t RFS_WARNING = 2 | 0x400;
constexpr uint16_t RFS_ERROR = 2 | 0x800;

constexpr uint32_t IMAGE_SIZE = 33554432;
constexpr uint16_t SECTORS = 8192;

// A header as the medium holds it; crc is used only with attribute bit 14.
Bytes makeHeader(const std::string& name, uint16_t attributes, uint32_t size, uint32_t crc);
// Header, padding to a multiple of 4, data.
Bytes makeFile(const std::string& name, uint16_t attributes, const Bytes& data, bool badCrc = false);
// n bytes of a pattern that differs per seed.
Bytes pattern(size_t n, uint8_t seed);

class RomFsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string imagePath() const;
    // Writes bytes at offset of the image file (creating it, never truncating).
    void putRaw(uint32_t offset, const Bytes& bytes) const;
    void putFile(uint16_t sector, const std::string& name, uint16_t attributes, const Bytes& data,
                 bool badCrc = false) const;
    // A zero image file of the full size.
    void putEmptyImage() const;
    Bytes disk() const;
    // One byte of the image file, -1 when it is not there.
    int diskByte(uint32_t offset) const;
    // ext_flash_init and rfs_initFileSystem; returns ext_flash_init's result.
    bool start(bool* createdNew = nullptr);
    // Calls rfs_readyForUse until it returns true; returns the number of calls.
    int finishStore(int limit = 100000);
    // Stores and completes; false when refused or failed.
    bool store(const std::string& name, const Bytes& data, uint16_t attributes, bool replace = true);

    tavro_test::TempRoot root;
};

// The data of a file read through the file system, empty when absent.
Bytes fileData(const std::string& name, uint16_t* attributes = nullptr);

}  // namespace romfs_test
