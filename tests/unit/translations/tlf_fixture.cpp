/*
 * Gives each test its own data root and brings the flash, the file system and the translations up
 * on it in that order, then empties the log so that tests see only their own lines. An import
 * copies a generated file to the medium, starts the store, waits until the file system is ready
 * and then finishes. Two pointer checks tell whether a text comes from the stored file or the
 * built-in table.
 */
#include "tlf_fixture.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "drv/flashImage.h"
#include "romfs/romfs.h"
#include "src/builtInTexts.h"
#include "src/paths.h"
#include "src/translations.h"

namespace tlf_test {

std::vector<LogLine> tlfLines() {
    std::vector<LogLine> out;
    for (const auto& l : capturedLog()) {
        // The low byte holds the module number, 3 for TLF; the severity sits in the bits above it.
        if ((l.moduleAndType & 0xFF) == 3) out.push_back(l);
    }
    return out;
}

std::string testFile(const std::string& name) { return std::string(TLF_TEST_FILES) + "/" + name; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void TlfTest::SetUp() { freshRoot(); }

void TlfTest::freshRoot() {
    root = std::make_unique<tavro_test::TempRoot>();
    ASSERT_TRUE(paths_setRoot(root->path().c_str()));
    root->makeDirs("home/tavro/QMT/data");
    root->makeDirs("mnt/QMTmedium/standard/Recipe");
    ext_flash_setFileOps(nullptr);
    ASSERT_TRUE(ext_flash_init(nullptr));
    rfs_initFileSystem();
    tlf_init();
    clearLog();
}

void TlfTest::putOnMedium(const std::string& relativePath, const std::string& content) const {
    root->writeFile("mnt/QMTmedium/" + relativePath, content);
}

void TlfTest::finishStore() {
    // The number of polls is bounded, so a store that doesn't complete can't hang the test.
    for (int i = 0; i < 100000 && !rfs_readyForUse(); i++) {
    }
}

bool TlfTest::import(const std::string& name, bool replace) {
    std::string content = readFile(testFile(name));
    EXPECT_FALSE(content.empty()) << name;
    putOnMedium(name, content);
    bool ok = tlf_createTranslationsFile(name.c_str(), replace);
    finishStore();
    if (ok) tlf_finishImport();
    return ok;
}

bool inStoredFile(const char* p) {
    size_t length = 0;
    const uint8_t* data = rfs_getFile(TLF_FILE_NAME, &length, nullptr);
    const char* start = reinterpret_cast<const char*>(data);
    return data != nullptr && p >= start && p < start + length;
}

bool isBuiltIn(const char* p) {
    for (const char* t : tlf_builtInTexts) {
        // Compares addresses, so an equal text stored elsewhere doesn't count.
        if (t == p) return true;
    }
    return false;
}

}  // namespace tlf_test
