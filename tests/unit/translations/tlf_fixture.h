#pragma once
// A data root with its own flash image and medium folder for every test,
// the captured log, and helpers to import the generated translation files.
#include "support/log_capture.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_root.h"

namespace tlf_test {

constexpr uint16_t TLF_DEBUG = 3 | 0x100;
constexpr uint16_t TLF_NOTICE = 3 | 0x200;
constexpr uint16_t TLF_WARNING = 3 | 0x400;
constexpr uint16_t TLF_ERROR = 3 | 0x800;

// The log, captured (support/log_capture.h).
using tavro_test::LogLine;
using tavro_test::capturedLog;
using tavro_test::clearLog;
using tavro_test::logText;
// The captured lines of module TLF, in order.
std::vector<LogLine> tlfLines();

std::string testFile(const std::string& name);
std::string readFile(const std::string& path);

class TlfTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Puts the content on the medium under relativePath.
    void putOnMedium(const std::string& relativePath, const std::string& content) const;
    // Puts a generated test file on the medium and imports it; the store is
    // completed and the import finished. Returns the import's result.
    bool import(const std::string& name, bool replace = true);
    // Completes a pending store.
    void finishStore();
    // Starts over with a fresh data root (for tables of cases).
    void freshRoot();

    std::unique_ptr<tavro_test::TempRoot> root;
};

// True when the pointer lies in the stored "translations" file.
bool inStoredFile(const char* p);
// True when the pointer is one of the built-in texts.
bool isBuiltIn(const char* p);

}  // namespace tlf_test
