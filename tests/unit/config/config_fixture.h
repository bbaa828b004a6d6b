#pragma once
// A fresh data root with a real flash image and ROM file system holding the
// sample machine's factory files (compiled from data/ by the data tools), a
// captured log and a removable medium faked as a folder of the root.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dataSource.h"
#include "support/log_capture.h"
#include "support/temp_root.h"

namespace config_test {

using Bytes = std::vector<uint8_t>;

// The log, captured (support/log_capture.h).
using tavro_test::LogLine;
using tavro_test::capturedLog;
using tavro_test::logged;
using tavro_test::loggedContaining;
using tavro_test::logText;

// The sample data, compiled once per process.
const datatools::DataSet& sampleData();
const datatools::ModelFiles& sampleModel(const std::string& name);

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores a file through the ROM file system and waits for it.
    void store(const std::string& name, const Bytes& data, uint16_t attributes = 0x8000);
    void storeFactoryFiles(const std::string& model);
    Bytes romFile(const std::string& name) const;
    bool romHas(const std::string& name) const;
    // Loads the image from disk again, as a new start does.
    void restart();

    // The fake medium: files below root/medium.
    std::string mediumPath(const std::string& relative) const { return root.file("medium/" + relative); }

    tavro_test::TempRoot root;
    std::vector<int> resetCopies;  // copy indexes whose counters were reset
    int testedMarks = 0;           // calls that marked the machine as tested

public:
    void noteCopyReset(int copyIndex) { resetCopies.push_back(copyIndex); }
    void testedMark() { testedMarks++; }
};

// A user settings image of a given size made from a factory mdd.
Bytes resized(const Bytes& data, size_t size);

}  // namespace config_test
