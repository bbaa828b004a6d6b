// The settings, variant, machine and limit records of the sample image,
// loaded through the real flash image, ROM file system and configuration
// code, read through the product's accessors, id table and limits.
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "config/configFiles.h"
#include "config/mdaMachine.h"
#include "config/mddParameters.h"
#include "config/mduSettings.h"
#include "config/modelFiles.h"
#include "config/provisioning.h"
#include "config_fixture.h"

using namespace config_test;
using nlohmann::json;

namespace {

json source(const std::string& model, const std::string& file) {
    std::ifstream in(std::string(TAVRO_DATA_DIR) + "/models/" + model + "/" + file);
    return json::parse(in);
}

// Adds the provisioning data to the usual start from a fresh sample image, because the hidden menu
// pin can come from there. Tests call choose() before reading a record, so the values compared
// have been stored and loaded.
class SettingsSampleTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        std::ifstream in(std::string(TAVRO_SAMPLE_DIR) + "/QMT.rom", std::ios::binary);
        ASSERT_TRUE(in) << "build the sample-image target first";
        std::ofstream out(root.file("home/tavro/QMT/data/QMT.rom"), std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        out.close();
        restart();
        ASSERT_TRUE(prov_load());
    }
    // The user files of a model and variant, stored and loaded again from disk.
    void choose(const std::string& model, const std::string& variant) {
        ASSERT_TRUE(config_createDefaultSettings(model.c_str(), variant.c_str())) << logText();
        restart();
        // Without the clearing, values left in memory by config_createDefaultSettings() could hide
        // a record that was not stored or loaded properly.
        std::memset(&mdu, 0, sizeof mdu);
        std::memset(&mvu, 0, sizeof mvu);
        ASSERT_TRUE(config_loadUserConfig(nullptr)) << logText();
    }
};

TEST_F(SettingsSampleTest, GettersReturnTheAuthoredValues) {
    for (const auto& model : sampleData().models) {
        json s = source(model.name, "settings.json");
        json m = source(model.name, "machine.json");
        json v = source(model.name, "variants.json")["variants"];
        for (size_t i = 0; i < model.variantNames.size(); i++) {
            SCOPED_TRACE(model.variantNames[i]);
            choose(model.name, model.variantNames[i]);
            EXPECT_EQ(getBoilerTemperature(), s["TemperatureBoiler"].get<int>());
            EXPECT_EQ(getRinseCups(), s["RinseMixerCups"].get<int>());
            // The getter never goes below 15: an authored 5 is expected as 15, an authored 40
            // stays 40.
            EXPECT_EQ(mdu_getBacklightPwm(), std::max(15, s["BacklightPwm"].get<int>()));
            // Pins are text in the source and numbers in the product, so leading zeros disappear:
            // "00123" is compared as 123.
            EXPECT_EQ(mdu_getOperatorPin(), std::stoul(s["PinCodeOperatorMenu"].get<std::string>()));
            EXPECT_EQ(mdu_getServicePin(), std::stoul(s["PinCodeServiceMenu"].get<std::string>()));
            EXPECT_EQ(std::string(mdu_getString(MDU_DEALER_NAME_ACCESS)), s["DealerName"].get<std::string>());
            EXPECT_EQ(std::string(mdu_getString(MDU_MACHINE_LOCATION_ACCESS)), s["MachineLocation"].get<std::string>());
            EXPECT_EQ(std::string(mdu_getModelName()), model.name);
            EXPECT_EQ(std::string(mdu_getVariantName()), model.variantNames[i]);
            // The letter follows from the position in the variant list, 0 giving A and 1 giving B,
            // so the order of the variants in the source matters.
            EXPECT_EQ(std::string(mdu_getVariantLetter()), std::string(1, static_cast<char>('A' + i)));
            EXPECT_EQ(mdu_isDuoModel(), model.name[4] == 'D');
            // The accessors count canisters from 0, the source fields from 1: index 2 is compared
            // with Canister3Weight.
            for (uint8_t c = 0; c < 6; c++) {
                std::string n = std::to_string(c + 1);
                EXPECT_EQ(mdu_getIngredientSpeed(c), v[i]["FactorTimeToGramsIngredient" + n].get<int>());
                EXPECT_EQ(mdu_getCanisterWeight(c), v[i]["Canister" + n + "Weight"].get<int>());
            }
            // The source value is multiplied by 60 for the comparison, so an authored 2 is
            // expected as 120.
            EXPECT_EQ(mda_getPinCodeValidTime(), 60u * m["PinCodeValidTime"].get<unsigned>());
            EXPECT_EQ(mda_getValveFlowRate(0), m["Valve1FlowRate"].get<int>());
        }
    }
}

TEST_F(SettingsSampleTest, EverySettingWithLimitsLiesInsideTheModelsLimits) {
    for (const auto& model : sampleData().models) {
        for (const std::string& variant : model.variantNames) {
            SCOPED_TRACE(variant);
            choose(model.name, variant);
            int checked = 0;
            for (const T_MDU_ACCESS_ROW& row : mdu_accessTable) {
                T_MDU_SETTING s;
                // Rows without setting data or without limits have nothing to compare and are
                // passed over; the count at the end makes sure that enough rows remain.
                if (!mdu_getMduSettingData(row.id, &s) || s.limits == nullptr) continue;
                uint16_t value = 0;
                ASSERT_TRUE(mdu_readSettingById(row.id, &value));
                // For a variant field the distance from the first canister weight id is the
                // canister's index, so the id two above it belongs to index 2. The test on
                // variantField comes first because that distance has no meaning for other rows.
                bool absentCanister = row.variantField &&
                                      !mdu_canisterExists(static_cast<uint8_t>(row.id - MDU_CANISTER1WEIGHT_ACCESS));
                // A canister that the variant lacks must read 0, which may lie below the lower
                // limit, so it is exempt from the limit check and not counted.
                if (absentCanister) {
                    EXPECT_EQ(value, 0) << row.id;
                    continue;
                }
                EXPECT_TRUE(mdm_valueWithinLimits(s.limits, value))
                    << "M" << row.id << " = " << value << " outside " << s.limits->min << ".." << s.limits->max;
                // A write of the value it holds is accepted and changes nothing.
                EXPECT_TRUE(mdu_writeSettingById(row.id, value)) << row.id;
                checked++;
            }
            // Guards against a test that passes because nearly all rows were skipped.
            EXPECT_GE(checked, 36);
        }
    }
}

TEST_F(SettingsSampleTest, ExtendedModelNamesAndTheHiddenMenuPin) {
    // The extended name is the first five characters of the variant, a dash and the model name:
    // 63BBC-NOSOUP on 63BBD001 gives 63BBC-63BBD001.
    const struct {
        const char* model;
        const char* variant;
        const char* extended;
    } cases[] = {{"42SxS001", "42SxA-STANDARD", "42SxA-42SxS001"}, {"42SxS001", "42SxB-ESPRESSO", "42SxB-42SxS001"},
                 {"63BBD001", "63BBA-STANDARD", "63BBA-63BBD001"}, {"63BBD001", "63BBB-CREAMER", "63BBB-63BBD001"},
                 {"63BBD001", "63BBC-NOSOUP", "63BBC-63BBD001"}};
    json prov = json::parse(std::ifstream(std::string(TAVRO_DATA_DIR) + "/provisioning.json"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        choose(c.model, c.variant);
        // This call follows choose(), since the extended name it prepares depends on the loaded
        // model and variant, and it precedes the reads of that name and of the parameter block.
        prepareMddParameterConversion();
        EXPECT_STREQ(extendedModelName, c.extended);
        T_PARAM_BLOCK b;
        model_getParameterBlock(0, &b);
        // The first pair of the first block carries text instead of a number, so its text field is
        // compared.
        EXPECT_STREQ(b.pairs[0].text, c.extended);
        std::string own = source(c.model, "machine.json")["PinCodeHiddenMenu"].get<std::string>();
        // "00000" in machine.json stands for no pin of the model's own; the default from the
        // provisioning data then applies. Any other value takes precedence over that default.
        uint32_t expected = own != "00000" ? std::stoul(own) : std::stoul(prov["defaultHiddenMenuPin"].get<std::string>());
        EXPECT_EQ(mda_getHiddenMenuPincode(), expected);
    }
}

TEST_F(SettingsSampleTest, TheModelBlockCarriesTheAuthoredValues) {
    choose("42SxS001", "42SxA-STANDARD");
    prepareMddParameterConversion();
    json s = source("42SxS001", "settings.json");
    json m = source("42SxS001", "machine.json");
    json l = source("42SxS001", "limits.json");
    // Values are given in the units of the block, hence the factors: an authored delay of 5 is
    // expected as 500 for number 56 and as 5000 for number 57. In a limits array entry 0 is the
    // minimum and entry 1 the maximum, so number 247 holds the maximum of the rinse cups and 248
    // the minimum.
    const struct {
        int nr;
        int64_t value;
    } expected[] = {
        {11, s["TemperatureBoiler"].get<int>()},
        {29, s["AcceptationLimit"].get<int>()},
        {56, m["DelaySwitchOffColdWater"].get<int>() * 100},
        {57, m["DelaySwitchOnColdWater"].get<int>() * 1000},
        {92, l["CupVolume"][1].get<int>()},
        {120, l["WaterWT"][2].get<int>() * 10},
        {135, l["Ingredient"][2].get<int>() * 100},
        {247, l["RinseCups"][1].get<int>()},
        {248, l["RinseCups"][0].get<int>()},
        {566, 0},
    };
    int found = 0;
    // Steps by whole blocks until the start position passes the parameter count, so a last block
    // that is only partly filled is read as well.
    for (uint16_t position = 0; position < MODEL_PARAMETER_COUNT; position += PARAM_BLOCK_PAIRS) {
        T_PARAM_BLOCK b;
        model_getParameterBlock(position, &b);
        for (const T_PARAM_PAIR& p : b.pairs) {
            for (const auto& e : expected) {
                if (p.nr != e.nr) continue;
                EXPECT_EQ(p.value, e.value) << e.nr;
                found++;
            }
            // This parameter is a text, so it is compared apart from the table of numbers and does
            // not add to found.
            if (p.nr == 618) {
                EXPECT_EQ(std::string(p.text), s["MachineLocation"].get<std::string>());
            }
        }
    }
    // The table has ten numbers and each must turn up once: a missing one would give 9, a repeated
    // one 11.
    EXPECT_EQ(found, 10);
}

TEST_F(SettingsSampleTest, TheToolsRefuseABrokenSourceThroughTheProductsLimits) {
    // A copy of a model whose boiler limits no longer admit the authored 93.
    const std::string dir = root.file("model/42SxS001");
    // The directory has to exist before the loop, because an ofstream creates a file but not the
    // directories above it.
    root.makeDirs("model/42SxS001");
    for (const char* f : {"model.json", "settings.json", "machine.json", "limits.json", "variants.json", "recipes.json"}) {
        json j = source("42SxS001", f);
        // The list becomes a JSON array of minimum 80, maximum 90 and a third value 1. The
        // authored 93 is above 90, while the other five files are copied with their content
        // unchanged.
        if (std::string(f) == "limits.json") j["TemperatureBoiler"] = {80, 90, 1};
        // The stream is a temporary that closes at the end of the statement, so each file is
        // complete before compileModel() reads it.
        std::ofstream(dir + "/" + f) << j.dump(2);
    }
    datatools::Texts texts = datatools::loadTexts(TAVRO_DATA_DIR);
    std::vector<std::string> icons = datatools::loadIcons(std::string(TAVRO_DATA_DIR) + "/recipeIcons.txt");
    // Taken before the compile, which checks against the product's limits, to show afterwards that
    // the limits record in memory is unchanged even when the compile ends with an exception.
    T_MDM before = mdm;
    std::string message;
    try {
        datatools::compileModel(dir, texts, icons);
    } catch (const datatools::SourceError& e) {
        // If nothing is thrown the message stays empty and both searches below fail; an exception
        // of another type is not caught here and fails the test as well.
        message = e.what();
    }
    EXPECT_NE(message.find("TemperatureBoiler"), std::string::npos) << message;
    EXPECT_NE(message.find("MDM_BOILTEMPERATURE_LIMITS 80..90"), std::string::npos) << message;
    // The product's images are as they were.
    EXPECT_EQ(std::memcmp(&before, &mdm, sizeof mdm), 0);
}

}  // namespace
