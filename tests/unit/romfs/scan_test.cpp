// The start-up scan: which headers make a file, what it logs and what a bad
// CRC does on the medium.
#include <cstdio>
#include <cstring>

#include "romfs/crc.h"
#include "romfs_fixture.h"

namespace romfs_test {
namespace {

using ScanTest = RomFsTest;

// The table entry for 1 is the bare polynomial, so bits are processed from the top, and the start
// value is 0 without a final inversion. The widespread reflected CRC-32 gives 0xCBF43926 for the
// same text and could not replace this one.
TEST(Crc32, CheckValueAndTable) {
    const char* text = "123456789";
    EXPECT_EQ(crc32_compute(reinterpret_cast<const uint8_t*>(text), 9), 0x89A1897Fu);
    EXPECT_EQ(crc32_table[0], 0u);
    EXPECT_EQ(crc32_table[1], 0x04C11DB7u);
    // Continuing over pieces gives the same value.
    uint32_t c = crc32_update(0, reinterpret_cast<const uint8_t*>(text), 4);
    EXPECT_EQ(crc32_update(c, reinterpret_cast<const uint8_t*>(text) + 4, 5), 0x89A1897Fu);
}

struct HeaderCase {
    const char* what;
    Bytes bytes;
    bool found;
    uint32_t dataOffset;  // when found
    bool crcErased = false;  // dropped for a wrong CRC and erased on the medium
};

// Pads the header with zeros up to dataAt, whereas makeFile pads with 0xEE; dataAt must not be
// less than the header length or the header is cut.
Bytes withData(Bytes header, size_t dataAt, const Bytes& data) {
    header.resize(dataAt, 0);
    header.insert(header.end(), data.begin(), data.end());
    return header;
}

// Takes the bytes by value, so the base image shared by several cases stays intact.
Bytes replaced(Bytes b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
}

TEST_F(ScanTest, HeaderCases) {
    const Bytes data = pattern(100, 1);
    const uint32_t crc = crc32_compute(data.data(), data.size());
    const Bytes plain = withData(makeHeader("abc", 0, 100, 0), 16, data);
    const Bytes withCrc = withData(makeHeader("abc", 0x4000, 100, crc), 20, data);
    const std::string name40(40, 'n');
    const std::string name41(41, 'n');
    // Offsets for "abc": '[' at 0, name 1..3, terminator 4, ',' at 5, attributes 6..7, ',' at 8,
    // size 9..11, then ']' at 12. With bit 14 a ',' stands at 12, the CRC at 13..16 and ']' at 17.
    // Byte 60 of withCrc is data byte 40.
    const std::vector<HeaderCase> cases = {
        {"plain 13-byte header, data at 16", plain, true, 16},
        {"CRC 18-byte header, data at 20", withCrc, true, 20},
        {"system and category bits", withData(makeHeader("abc", 0x8004, 100, 0), 16, data), true, 16},
        {"no '['", replaced(plain, 0, '{'), false, 0},
        {"empty name", withData(makeHeader("", 0, 100, 0), 12, data), false, 0},
        {"control character at offset 1", replaced(plain, 1, 0x1F), false, 0},
        {"0x7B inside the name", replaced(plain, 2, 0x7B), false, 0},
        {"0x7A and 0x20 are name characters", withData(makeHeader("z z", 0, 100, 0), 16, data), true, 16},
        {"name character at offset 40", withData(makeHeader(name40, 0, 100, 0), 52, data), true, 52},
        {"name character at offset 41", withData(makeHeader(name41, 0, 100, 0), 52, data), false, 0},
        {"first separator", replaced(plain, 5, ';'), false, 0},
        {"second separator", replaced(plain, 8, '.'), false, 0},
        {"closing bracket", replaced(plain, 12, ')'), false, 0},
        {"bit 14 with ']' instead of ','", replaced(withCrc, 12, ']'), false, 0},
        {"bit 14 without closing bracket", replaced(withCrc, 17, ','), false, 0},
        {"bit 14, wrong CRC", withData(makeHeader("abc", 0x4000, 100, crc ^ 0x100), 20, data), false, 0, true},
        {"bit 14, CRC over a changed byte", replaced(withCrc, 60, static_cast<uint8_t>(withCrc[60] ^ 1)), false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearLog();
        // putEmptyImage does not clear an existing file, so the previous case's image has to go
        // first.
        std::remove(imagePath().c_str());
        putEmptyImage();
        putRaw(3 * 4096, c.bytes);
        start();
        size_t len = 0;
        uint16_t attr = 0;
        // Reads the name from the raw bytes up to its terminator, so a damaged name is looked up
        // in its damaged form.
        std::string name(reinterpret_cast<const char*>(c.bytes.data()) + 1);
        const uint8_t* p = rfs_getFile(name.c_str(), &len, &attr);
        EXPECT_EQ(rfs_countFiles(), c.found ? 1 : 0);
        EXPECT_EQ(p != nullptr, c.found);
        EXPECT_EQ(logged(RFS_NOTICE, c.found ? "Known files: 1" : "Known files: 0"), true) << logText();
        if (c.found) {
            EXPECT_EQ(p, ext_flash_getSectorStart(3) + c.dataOffset);
            EXPECT_EQ(len, 100u);
            EXPECT_TRUE(logged(RFS_DEBUG, "Sector 3: " + name)) << logText();
        }
        const bool badCrc = c.crcErased;
        EXPECT_EQ(logged(RFS_WARNING, "Sector 3: abc, wrong CRC"), badCrc) << logText();
        // Only a CRC mismatch zeroes the '[' on the medium and in the RAM copy. A sector with a
        // malformed header is left untouched.
        EXPECT_EQ(diskByte(3 * 4096), badCrc ? 0 : c.bytes[0]);
        EXPECT_EQ(ext_flash_getSectorStart(3)[0], badCrc ? 0 : c.bytes[0]);
    }
}

TEST_F(ScanTest, RunsAtTheEndOfTheImage) {
    const Bytes twoSectors = pattern(5000, 2);
    putEmptyImage();
    // 20 header bytes and 5000 data bytes make 5020, which is two sectors.
    putFile(8190, "last", 0x4000, twoSectors);  // ends exactly at sector 8191
    start();
    EXPECT_EQ(fileData("last"), twoSectors);

    clearLog();
    putEmptyImage();
    // Removes the header of "last", which putEmptyImage leaves in place.
    putRaw(8190 * 4096, Bytes(4096, 0));
    // Without bit 14 there is no CRC to fail, so only the length can rule this file out. 16 + 5000
    // bytes from sector 8191 run 920 bytes past IMAGE_SIZE.
    putFile(8191, "past", 0, twoSectors);  // would need sector 8192
    start();
    EXPECT_TRUE(fileData("past").empty());
    EXPECT_TRUE(logged(RFS_NOTICE, "Known files: 0"));
}

TEST_F(ScanTest, CorruptHeaderAtTheEndIsNotCheckedBeyondTheImage) {
    // A CRC header claiming 16 MiB in the last sector: the run does not fit,
    // so its data is never read and the sector is left as it is.
    putEmptyImage();
    putRaw(8191u * 4096, makeHeader("huge", 0xC000, 0xFFFFFF, 0x12345678));
    start();
    EXPECT_TRUE(logged(RFS_NOTICE, "Known files: 0"));
    // A CRC mismatch would log a warning, so a count of zero shows that the comparison was never
    // reached.
    EXPECT_EQ(countLogged(RFS_WARNING), 0) << logText();
    EXPECT_EQ(diskByte(8191u * 4096), '[');
}

TEST_F(ScanTest, InnerSectorsOfAFileAreSkipped) {
    Bytes data = pattern(3 * 4096, 3);
    // A header-looking sector inside the file's run.
    Bytes inner = makeFile("inner", 0, Bytes(10, 1));
    // The outer header takes 16 bytes, so data offset 4096 - 16 falls exactly on the start of
    // sector 1, where a scan visiting each sector would find "inner". The run is 16 + 12288 bytes,
    // sectors 0..3, which puts "next" directly behind it.
    std::copy(inner.begin(), inner.end(), data.begin() + 4096 - 16);
    putEmptyImage();
    putFile(0, "outer", 0, data);
    putFile(4, "next", 0, Bytes(1, 9));
    start();
    EXPECT_EQ(rfs_countFiles(), 2);
    EXPECT_EQ(fileData("outer"), data);
    EXPECT_TRUE(fileData("inner").empty());
    EXPECT_TRUE(logged(RFS_DEBUG, "Sector 4: next"));
}

TEST_F(ScanTest, ScanStopsAt150Files) {
    putEmptyImage();
    // One-sector files on every second sector: f149 sits in sector 298 and f150 in 300, so the one
    // dropped is the last in sector order.
    for (int i = 0; i < 151; i++) putFile(static_cast<uint16_t>(i * 2), "f" + std::to_string(i), 0, Bytes(5, 1));
    start();
    EXPECT_TRUE(logged(RFS_NOTICE, "Known files: 150"));
    EXPECT_EQ(rfs_countFiles(), 150);
    EXPECT_FALSE(rfs_fileExists("f150"));
    EXPECT_TRUE(rfs_fileExists("f149"));
}

TEST_F(ScanTest, LookupComparesFortyCharactersCaseSensitively) {
    const std::string name40(40, 'q');
    putEmptyImage();
    putFile(0, name40, 0, Bytes(4, 2));
    putFile(1, "User.mdu", 0, Bytes(4, 3));
    start();
    // Characters past the fortieth are ignored, so a longer name still matches. The 39-character
    // name ends where the stored one has another character and does not.
    EXPECT_TRUE(rfs_fileExists((name40 + "extra").c_str()));
    EXPECT_FALSE(rfs_fileExists(name40.substr(0, 39).c_str()));
    EXPECT_FALSE(rfs_fileExists("user.mdu"));
    EXPECT_TRUE(rfs_fileExists("User.mdu"));
}

// The part after the last dot must match in full, ignoring case. "png" fails because it has no
// dot.
TEST(RomFsNames, HasExtension) {
    EXPECT_TRUE(rfs_hasExtension("logo.PNG", "png"));
    EXPECT_TRUE(rfs_hasExtension("a.b.chr", "CHR"));
    EXPECT_FALSE(rfs_hasExtension("a.png.bak", "png"));
    EXPECT_FALSE(rfs_hasExtension("a.pn", "png"));
    EXPECT_FALSE(rfs_hasExtension("a.pngx", "png"));
    EXPECT_FALSE(rfs_hasExtension("png", "png"));
    EXPECT_TRUE(rfs_hasExtension("a.", ""));
}

}  // namespace
}  // namespace romfs_test
