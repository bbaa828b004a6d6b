// The sample flash image built from data/ by qmt-image, loaded through the
// real flash image, ROM file system and configuration code.
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "config/configFiles.h"
#include "config/modelFiles.h"
#include "config/provisioning.h"
#include "config_fixture.h"
#include "romfs/crc.h"
#include "romfs/romfs.h"
#include "src/diagLog.h"

using namespace config_test;
using nlohmann::json;

namespace {

// The manifest is the yardstick for the tests below: its files list names what the image must
// hold, and userFiles names the model and variant stored as the user's choice.
json manifest() {
    std::ifstream in(std::string(TAVRO_DATA_DIR) + "/image.json");
    return json::parse(in);
}

// Starts each test from the full sample image. useImage() can be called again within a test to
// swap the image, since it truncates the old file and restarts.
class SampleImageTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        useImage("QMT.rom");
    }
    void useImage(const char* name) {
        std::ifstream in(std::string(TAVRO_SAMPLE_DIR) + "/" + name, std::ios::binary);
        ASSERT_TRUE(in) << "build the sample-image target first";
        std::ofstream out(root.file("home/tavro/QMT/data/QMT.rom"), std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        out.close();
        // The log is emptied just before the restart, so the messages that the tests look for come
        // from the scan of this image and not from an earlier start.
        capturedLog().clear();
        restart();
    }
};

struct CrcCheck {
    std::set<std::string> good;
};
// The callback gets just a name and a file info, so its result set is reached through this
// pointer. It refers to a local object of the test and must be set before the files are iterated.
CrcCheck* crcCheck;

bool checkCrc(const char* name, rfs_fileInfo* info) {
    rfs_headerInfo h;
    // The order of the conditions matters: the header fields are used only after the header was
    // read, and a file without the CRC attribute is left out instead of being counted as bad.
    if (rfs_readHeader(info->romSector, &h) && (h.attributes & RFS_ATTR_CRC) &&
        crc32_compute(h.fileStart, h.fileSize) == h.storedCrc) {
        crcCheck->good.insert(name);
    }
    // The result is the same for good, bad and unchecked files; the test relies on the walk
    // reaching the whole image and not ending at a match.
    return false;
}

}  // namespace

TEST_F(SampleImageTest, ScansWithEveryManifestFileAndGoodCrcs) {
    json m = manifest();
    // The three added files are user.mdu, user.mvu and user.rcu, which the manifest does not list
    // under files: 10 listed files would be logged as 13.
    EXPECT_TRUE(logged(LOG_ROMFS | LOG_NOTICE, "Known files: " + std::to_string(m["files"].size() + 3))) << logText();
    EXPECT_FALSE(loggedContaining("wrong CRC"));
    CrcCheck check;
    crcCheck = &check;
    rfs_iterateFiles(checkCrc);
    for (const json& f : m["files"]) {
        std::string name = f["name"];
        EXPECT_TRUE(romHas(name)) << name;
        // The manifest writes attributes as hexadecimal text. Only files with the CRC bit are
        // looked up in the set, because checkCrc() never adds others.
        if (std::stoul(f["attributes"].get<std::string>(), nullptr, 16) & RFS_ATTR_CRC) {
            EXPECT_TRUE(check.good.count(name)) << name;
        }
    }
    for (const char* user : {"user.mdu", "user.mvu", "user.rcu"}) EXPECT_TRUE(romHas(user)) << user;
}

TEST_F(SampleImageTest, LoadsTheAuthoredModelVariantAndRecipes) {
    bool usedDefaults = false;
    ASSERT_TRUE(config_loadUserConfig(&usedDefaults)) << logText();
    // False here means that the stored user files themselves were loaded and none had to be
    // rebuilt from defaults.
    EXPECT_FALSE(usedDefaults);
    json user = manifest()["userFiles"];
    EXPECT_EQ(std::string(mdu.header.ModelName), user["model"].get<std::string>());
    EXPECT_EQ(std::string(mvu.variant.VariantName), user["variant"].get<std::string>());
    // The count is taken from the model's first variant, so the variant named in the manifest's
    // userFiles must be that first one.
    EXPECT_EQ(rcu.variant.NrRecipes, sampleModel(user["model"]).recipeCounts[0]);
    // These two values are written out and not read from the sources, so a change of the authored
    // numbers has to be made here too.
    EXPECT_EQ(mdu.TemperatureBoiler, 93);
    EXPECT_EQ(mda.Valve1FlowRate, 40);
}

TEST_F(SampleImageTest, EveryModelAndVariantCanBeChosenAndLoadedFromDisk) {
    for (const auto& model : sampleData().models) {
        for (size_t v = 0; v < model.variantNames.size(); v++) {
            ASSERT_TRUE(config_createDefaultSettings(model.name.c_str(), model.variantNames[v].c_str())) << logText();
            restart();
            // The records are zeroed between storing and loading, so the names and counts checked
            // below can only come from the load.
            std::memset(&mvu, 0, sizeof mvu);
            std::memset(&rcu, 0, sizeof rcu);
            bool usedDefaults = false;
            ASSERT_TRUE(config_loadUserConfig(&usedDefaults)) << model.name << " " << model.variantNames[v];
            EXPECT_FALSE(usedDefaults);
            EXPECT_EQ(std::string(mvu.variant.VariantName), model.variantNames[v]);
            EXPECT_EQ(rcu.variant.NrRecipes, model.recipeCounts[v]);
            // Compares exactly eight characters, the length of names such as 42SxS001, and so does
            // not depend on a terminator in the header.
            EXPECT_EQ(std::memcmp(mda.header.ModelName, model.name.data(), 8), 0);
        }
    }
}

TEST_F(SampleImageTest, MissingUserVariantRecordIsRebuilt) {
    // With one user file gone the load still succeeds, but reports the use of defaults and writes
    // the missing file again.
    ASSERT_TRUE(rfs_deleteFileByName("user.mvu"));
    restart();
    bool usedDefaults = false;
    ASSERT_TRUE(config_loadUserConfig(&usedDefaults)) << logText();
    EXPECT_TRUE(usedDefaults);
    EXPECT_TRUE(romHas("user.mvu"));
}

TEST_F(SampleImageTest, FactoryImageHasNoUserFiles) {
    useImage("QMT-factory.rom");
    EXPECT_FALSE(romHas("user.mdu"));
    // Without user files the load fails although the image holds two models; a model must first be
    // chosen. The call also shows that the flag argument may be null.
    EXPECT_FALSE(config_loadUserConfig(nullptr));
    EXPECT_EQ(config_getNoOfModels(), 2);
    EXPECT_TRUE(config_modelFilesComplete("63BBD001"));
}

TEST_F(SampleImageTest, NoProvisionedCodeOrPinReachesTheLog) {
    ASSERT_TRUE(prov_load());
    ASSERT_TRUE(config_loadUserConfig(nullptr));
    // The steps up to the export run first so that the log holds whatever loading, creating
    // defaults and exporting write; the codes are collected afterwards and searched for in that
    // log.
    for (const auto& model : sampleData().models) {
        ASSERT_TRUE(config_createDefaultSettings(model.name.c_str(), nullptr));
    }
    ASSERT_TRUE(config_exportUserParametersToSD() != nullptr);
    std::set<std::string> secrets;
    json p = json::parse(std::ifstream(std::string(TAVRO_DATA_DIR) + "/provisioning.json"));
    secrets.insert(p["defaultHiddenMenuPin"].get<std::string>());
    secrets.insert(p["makerCode"].get<std::string>());
    for (const char* t : {"operator", "service", "servicePlus", "hidden"}) {
        for (const json& c : p[t]) secrets.insert(c.get<std::string>());
    }
    for (const auto& model : sampleData().models) {
        for (const char* pin : {"PinCodeOperatorMenu", "PinCodeServiceMenu", "PinCodeFreeVend", "PinCodeRecipe", "PinCodeServicePLus"}) {
            json s = json::parse(std::ifstream(std::string(TAVRO_DATA_DIR) + "/models/" + model.name + "/settings.json"));
            secrets.insert(s[pin].get<std::string>());
        }
    }
    // An empty log would pass the search below without proving anything, so a minimum of entries
    // is required first.
    ASSERT_GT(capturedLog().size(), 10u);
    for (const std::string& code : secrets) EXPECT_FALSE(loggedContaining(code)) << code;
}
