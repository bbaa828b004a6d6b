/*
 * Gives a configuration test its surroundings: a flash image and ROM file system below a temporary
 * root, and fakes for the removable medium. The fakes are plain functions without a context
 * argument, so they find the running test and its folder through current and mediumRoot, which
 * SetUp fills before it installs them. fakeReadDir leaves its result in listed and
 * fakeNextSequence searches it, so a directory has to be read before a sequence number is asked
 * for.
 */
#include "config_fixture.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "config/configExternals.h"
#include "drv/flashImage.h"
#include "romfs/romfs.h"
#include "src/paths.h"

namespace config_test {

const datatools::DataSet& sampleData() {
    static datatools::DataSet data = datatools::loadDataSet(TAVRO_DATA_DIR);
    return data;
}

// The reference points into the static data set and stays valid; an unknown name throws.
const datatools::ModelFiles& sampleModel(const std::string& name) {
    for (const auto& m : sampleData().models) {
        if (m.name == name) return m;
    }
    throw std::runtime_error("no sample model " + name);
}

// Cuts the copy or pads it with zeros; the source stays as it is.
Bytes resized(const Bytes& data, size_t size) {
    Bytes b(data);
    b.resize(size, 0);
    return b;
}

namespace {

ConfigTest* current = nullptr;
std::string mediumRoot;
// Shared by the loads: the next one overwrites the data of the one before.
uint8_t fileBuffer[200000];

struct Listed {
    std::string name;
    time_t mtime;
};
std::vector<Listed> listed;

// A missing and an empty file look the same to the caller: nullptr and 0 bytes.
uint8_t* fakeLoad(const char* relativePath, uint32_t* bytes) {
    std::ifstream in(mediumRoot + "/" + relativePath, std::ios::binary);
    *bytes = 0;
    if (!in) return nullptr;
    in.read(reinterpret_cast<char*>(fileBuffer), sizeof fileBuffer);
    *bytes = static_cast<uint32_t>(in.gcount());
    return *bytes != 0 ? fileBuffer : nullptr;
}

// Does not create the directory; if it is missing, the open fails and 2 is returned.
uint8_t fakeWrite(const char* directory, const char* name, const uint8_t* data, uint32_t length, bool) {
    std::ofstream out(mediumRoot + "/" + directory + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), length);
    return out ? 0 : 2;
}

// mkdir makes one level at a time, so the medium's root comes first. A directory that is already
// there counts as success.
bool fakeMkdir(const char* dir) {
    ::mkdir(mediumRoot.c_str(), 0755);
    std::string p = mediumRoot + "/" + dir;
    return ::mkdir(p.c_str(), 0755) == 0 || errno == EEXIST;
}

void fakeReadDir(const char* dir, T_CARD_NAME_FILTER isMatch, bool createDirIfNeeded) {
    // Cleared before the open, so a missing directory gives an empty list and not the previous
    // one.
    listed.clear();
    if (createDirIfNeeded) fakeMkdir(dir);
    std::string p = mediumRoot + "/" + dir;
    DIR* d = ::opendir(p.c_str());
    if (d == nullptr) return;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        uint16_t attributes = 0;
        if (isMatch != nullptr && !isMatch(e->d_name, &attributes)) continue;
        struct stat st;
        ::stat((p + "/" + e->d_name).c_str(), &st);
        listed.push_back({e->d_name, st.st_mtime});
    }
    ::closedir(d);
}

// Two digits, so 7 becomes "07". The longest name used by the tests, "42SxS001A00.rcu", has 15
// characters and fills the buffer with its terminator. The next call overwrites the result.
const char* fakeCompile(const char* base, uint8_t number, const char* extension) {
    static char name[16];
    std::snprintf(name, sizeof name, "%s%d%d.%s", base, (number / 10) % 10, number % 10, extension);
    return name;
}

// Returns the lowest free number, or the number of the oldest file if none is free; at equal times
// the lower number stays.
uint8_t fakeNextSequence(const char* base, uint8_t max, const char* extension) {
    uint8_t oldest = 0;
    time_t oldestTime = 0;
    bool any = false;
    for (uint8_t s = 0; s < max; s++) {
        std::string name = fakeCompile(base, s, extension);
        bool found = false;
        for (const auto& l : listed) {
            if (l.name == name) {
                found = true;
                if (!any || l.mtime < oldestTime) {
                    oldest = s;
                    oldestTime = l.mtime;
                    any = true;
                }
            }
        }
        if (!found) return s;
    }
    return oldest;
}

void fakeResetCopy(uint8_t copyIndex) {
    if (current != nullptr) current->noteCopyReset(copyIndex);
}

void fakeTested(bool) {
    if (current != nullptr) current->testedMark();
}

}  // namespace

void ConfigTest::SetUp() {
    current = this;
    capturedLog().clear();
    ASSERT_TRUE(paths_setRoot(root.path().c_str()));
    root.makeDirs("home/tavro/QMT/data");
    root.makeDirs("medium");
    mediumRoot = root.file("medium");
    static const T_CONFIG_EXTERNALS fakes = {fakeLoad,         fakeWrite,   fakeMkdir,     fakeReadDir,
                                             fakeNextSequence, fakeCompile, fakeResetCopy, fakeTested};
    config_setExternals(&fakes);
    // Puts the real file operations back in case an earlier test left its own.
    ext_flash_setFileOps(nullptr);
    bool created = false;
    ASSERT_TRUE(ext_flash_init(&created));
    rfs_initFileSystem();
}

void ConfigTest::TearDown() {
    config_setExternals(nullptr);
    current = nullptr;
}

void ConfigTest::store(const std::string& name, const Bytes& data, uint16_t attributes) {
    static std::vector<Bytes> keep;  // the data must stay valid while the store runs
    keep.push_back(data);
    ASSERT_TRUE(rfs_storeFile(name.c_str(), keep.back().data(), static_cast<uint32_t>(data.size()), attributes, true))
        << name;
    // The store runs on after rfs_storeFile returns; its result is only asked for once it has
    // finished.
    while (!rfs_readyForUse()) {
    }
    ASSERT_FALSE(rfs_lastStoreFailed());
}

void ConfigTest::storeFactoryFiles(const std::string& model) {
    const auto& m = sampleModel(model);
    store(model + ".mdd", m.mdd, 0xC000);
    store(model + ".mvd", m.mvd, 0xC000);
    store(model + ".mda", m.mda, 0xC000);
    store(model + ".mdm", m.mdm, 0xC000);
    store(model + ".rcd", m.rcd, 0xC000);
}

// Returns a copy, empty when the file is missing; romHas tells a missing file from an empty one.
Bytes ConfigTest::romFile(const std::string& name) const {
    size_t length = 0;
    const uint8_t* p = rfs_getFile(name.c_str(), &length, nullptr);
    return p != nullptr ? Bytes(p, p + length) : Bytes();
}

bool ConfigTest::romHas(const std::string& name) const { return rfs_fileExists(name.c_str()); }

// Sets up only the image and the file system; tests that must prove a reload clear rcu, mvu or mdu
// themselves.
void ConfigTest::restart() {
    bool created = false;
    ASSERT_TRUE(ext_flash_init(&created));
    rfs_initFileSystem();
}

}  // namespace config_test
