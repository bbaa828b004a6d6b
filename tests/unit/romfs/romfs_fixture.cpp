/*
 * Builds flash images byte by byte and drives the file system over them. Free functions compose
 * headers and whole files, the put methods write them into the image under the test's temporary
 * root, and start() then loads and scans that image, so anything put on the medium needs a later
 * start() to be noticed. Calling start() again within a test acts as a restart. disk() and
 * diskByte() read the image file itself, bypassing the RAM copy.
 */
#include "romfs_fixture.h"

#include <algorithm>
#include <cstdio>

#include "romfs/crc.h"
#include "src/paths.h"

namespace romfs_test {

Bytes makeHeader(const std::string& name, uint16_t attributes, uint32_t size, uint32_t crc) {
    // The extra two bytes are the '[' and a zero that stays behind the name as its terminator.
    // "abc" therefore gives 13 bytes, or 18 with the CRC field.
    Bytes h(name.size() + 2, 0);
    h[0] = '[';
    std::copy(name.begin(), name.end(), h.begin() + 1);
    h.push_back(',');
    h.push_back(static_cast<uint8_t>(attributes >> 8));
    h.push_back(static_cast<uint8_t>(attributes));
    h.push_back(',');
    h.push_back(static_cast<uint8_t>(size >> 16));
    h.push_back(static_cast<uint8_t>(size >> 8));
    h.push_back(static_cast<uint8_t>(size));
    if (attributes & 0x4000) {
        h.push_back(',');
        for (int s = 24; s >= 0; s -= 8) h.push_back(static_cast<uint8_t>(crc >> s));
    }
    h.push_back(']');
    return h;
}

Bytes makeFile(const std::string& name, uint16_t attributes, const Bytes& data, bool badCrc) {
    uint32_t crc = crc32_compute(data.data(), data.size());
    if (badCrc) crc ^= 1;
    Bytes f = makeHeader(name, attributes, static_cast<uint32_t>(data.size()), crc);
    while (f.size() % 4) f.push_back(0xEE);
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

Bytes pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    uint32_t x = 0x9E3779B9u * (seed + 1u);
    for (auto& c : b) {
        x = x * 1103515245u + 12345u;
        c = static_cast<uint8_t>(x >> 16);
    }
    return b;
}

void RomFsTest::SetUp() {
    ASSERT_TRUE(paths_setRoot(root.path().c_str()));
    root.makeDirs("home/tavro/QMT/data");
    ext_flash_setFileOps(nullptr);
    clearLog();
}

void RomFsTest::TearDown() { ext_flash_setFileOps(nullptr); }

std::string RomFsTest::imagePath() const { return paths_get(PATH_ROM_IMAGE); }

void RomFsTest::putRaw(uint32_t offset, const Bytes& bytes) const {
    // "r+b" keeps existing content but fails without a file, hence the fallback that creates one.
    FILE* f = std::fopen(imagePath().c_str(), "r+b");
    if (f == nullptr) f = std::fopen(imagePath().c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, static_cast<long>(offset), SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

void RomFsTest::putFile(uint16_t sector, const std::string& name, uint16_t attributes, const Bytes& data,
                        bool badCrc) const {
    putRaw(static_cast<uint32_t>(sector) * 4096, makeFile(name, attributes, data, badCrc));
}

// Writing only the last byte extends a new file with zeros. On an existing image the earlier
// content stays.
void RomFsTest::putEmptyImage() const { putRaw(IMAGE_SIZE - 1, Bytes{0}); }

Bytes RomFsTest::disk() const {
    Bytes b;
    FILE* f = std::fopen(imagePath().c_str(), "rb");
    if (f == nullptr) return b;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    b.resize(size > 0 ? static_cast<size_t>(size) : 0);
    if (std::fread(b.data(), 1, b.size(), f) != b.size()) b.clear();
    std::fclose(f);
    return b;
}

int RomFsTest::diskByte(uint32_t offset) const {
    FILE* f = std::fopen(imagePath().c_str(), "rb");
    if (f == nullptr) return -1;
    int c = std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 ? std::fgetc(f) : -1;
    std::fclose(f);
    return c;
}

bool RomFsTest::start(bool* createdNew) {
    bool created = false;
    bool ok = ext_flash_init(&created);
    if (createdNew != nullptr) *createdNew = created;
    rfs_initFileSystem();
    return ok;
}

// The call that returns true is counted too, so the false ones number one less.
int RomFsTest::finishStore(int limit) {
    for (int calls = 1; calls <= limit; calls++) {
        if (rfs_readyForUse()) return calls;
    }
    return -1;
}

// The store reads data while it is being completed, so it is driven to its end before the caller's
// buffer can go away.
bool RomFsTest::store(const std::string& name, const Bytes& data, uint16_t attributes, bool replace) {
    if (!rfs_storeFile(name.c_str(), data.data(), static_cast<uint32_t>(data.size()), attributes, replace)) {
        return false;
    }
    finishStore();
    return !rfs_lastStoreFailed();
}

Bytes fileData(const std::string& name, uint16_t* attributes) {
    size_t len = 0;
    uint16_t attr = 0;
    const uint8_t* p = rfs_getFile(name.c_str(), &len, &attr);
    if (attributes != nullptr) *attributes = attr;
    if (p == nullptr) return {};
    return Bytes(p, p + len);
}

}  // namespace romfs_test
