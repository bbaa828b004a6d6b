// The data tools refuse broken sources, one rule per case, naming the field.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "dataSource.h"
#include "support/temp_root.h"

using nlohmann::json;

namespace {

const std::string DATA = TAVRO_DATA_DIR;

// A file that cannot be opened gives an empty string; for the file under change, json::parse then
// throws outside the try block and fails the test.
std::string read(const std::string& f) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One change to one source file and the message it must cause. An empty expected text means that
// the changed source must still compile. As null stands for removal, no case can set a member to
// JSON null.
struct Broken {
    const char* model;
    const char* file;     // in the model's folder
    const char* pointer;  // JSON pointer of the changed value
    json value;           // nullptr: remove the member
    const char* expected; // part of the message
};

}  // namespace

TEST(DataTools, SampleSourcesCompile) {
    datatools::DataSet d = datatools::loadDataSet(DATA);
    // Fatal, because the lines below index both models.
    ASSERT_EQ(d.models.size(), 2u);
    EXPECT_EQ(d.models[0].name, "42SxS001");
    EXPECT_EQ(d.models[1].name, "63BBD001");
    EXPECT_EQ(d.models[1].mdd.size(), 603u);
    EXPECT_EQ(d.models[1].variantNames.size(), 3u);
    for (int n : d.models[1].recipeCounts) {
        EXPECT_GE(n, 11);
        EXPECT_LE(n, 16);
    }
    // The same 3 as the number of variant names above, read from the compiled bytes of both
    // blocks.
    EXPECT_EQ(d.models[1].mdd[34], 3);  // NoOfVariants in every header
    EXPECT_EQ(d.models[1].rcd[34], 3);
}

TEST(DataTools, BrokenSourcesAreRefusedNamingTheField) {
    // Pointer indexes count from 0, while messages give the recipe's Id: "/recipes/1" is reported
    // as recipe 200. The field named need not be the one changed: a CupVolumeLarge of 140 is
    // reported at CupVolumeNormal, since the rule ties the two together.
    const Broken cases[] = {
        {"42SxS001", "model.json", "/ModelName", "42SxS01", "field ModelName"},
        {"42SxS001", "model.json", "/Version", 2, "field Version"},
        {"42SxS001", "settings.json", "/TemperatureBoiler", 120, "field TemperatureBoiler: value 120 outside MDM_BOILTEMPERATURE_LIMITS 80..98"},
        {"42SxS001", "settings.json", "/TemperatureStandby", 0, ""},  // allowed: can be off
        {"42SxS001", "settings.json", "/AcceptationLimit", 70000, "field AcceptationLimit: value 70000 does not fit 2 byte(s)"},
        {"42SxS001", "settings.json", "/PinCodeServiceMenu", "14725", "field PinCodeServiceMenu: the same PIN"},
        {"42SxS001", "settings.json", "/PinCodeRecipe", "1234a", "field PinCodeRecipe"},
        {"42SxS001", "settings.json", "/MachineLocation", std::string(30, 'x'), "field MachineLocation"},
        {"42SxS001", "settings.json", "/DealerName", std::string(32, 'x'), "field DealerName"},
        {"42SxS001", "settings.json", "/PowerPeriodMonday1", "7:00-19:00", "field PowerPeriodMonday1"},
        {"42SxS001", "settings.json", "/BacklightPwm", nullptr, "field BacklightPwm: missing"},
        {"42SxS001", "settings.json", "/BacklightPWM", 80, "field BacklightPWM: unknown field"},
        {"42SxS001", "machine.json", "/PinCodeHiddenMenu", "0000", "field PinCodeHiddenMenu"},
        {"42SxS001", "limits.json", "/Price", json::array({10, 5, 1}), "field Price"},
        {"42SxS001", "limits.json", "/Strength", json::array({0, 100, 0}), "field Strength"},
        {"42SxS001", "limits.json", "/CupVolume", json::array({0, 105, 5}), "MDM_CUPVOLUME_LIMITS"},
        {"42SxS001", "variants.json", "/variants/1/VariantName", "42SxC-ESPRESSO", "field VariantName"},
        {"42SxS001", "variants.json", "/variants/0/VariantName", "42SxAVERYLONGNAME-X", "field VariantName"},
        {"42SxS001", "variants.json", "/variants/0/FactorTimeToGramsIngredient5", 10, "field FactorTimeToGramsIngredient5"},
        {"42SxS001", "variants.json", "/variants/0/ContentCanister2", "SUGAR CUBES", "field ContentCanister2"},
        {"42SxS001", "variants.json", "/variants/0/CanisterRangeConfiguration/2", "cacao", "field CanisterRangeConfiguration"},
        {"42SxS001", "variants.json", "/variants/0/Canister5Weight", 100, "field Canister5Weight"},
        {"42SxS001", "recipes.json", "/variants/0/VariantRevisionRecipeSize", 140, "field VariantRevisionRecipeSize"},
        {"42SxS001", "recipes.json", "/variants/1/VariantName", "42SxB-OTHER", "field VariantName"},
        {"42SxS001", "recipes.json", "/variants/0/recipes/1", json::object({{"Id", 150}, {"NameIndex", "COFFEE"}, {"Icon", "coffee"}}), "recipe 150, field Id"},
        {"42SxS001", "recipes.json", "/recipes/1/ScreenPosition", 1, "recipe 200, field ScreenPosition: value 1 used twice"},
        {"42SxS001", "recipes.json", "/recipes/1/NameIndex", "COFFEE NOIR", "recipe 200, field NameIndex"},
        {"42SxS001", "recipes.json", "/recipes/1/Icon", "teapot", "recipe 200, field Icon"},
        {"42SxS001", "recipes.json", "/recipes/1/CupVolumeLarge", 140, "recipe 200, field CupVolumeNormal"},
        {"42SxS001", "recipes.json", "/recipes/1/CupSizes", 4, "recipe 200, field CupSizes: value 4 outside MDM_CUPSIZES_LIMITS 1..3"},
        {"42SxS001", "recipes.json", "/recipes/1/PriceHighNormal", 10000, "recipe 200, field PriceHighNormal"},
        {"42SxS001", "recipes.json", "/recipes/1/unit3", json::object({{"DV", 5}}), "recipe 200, field unit3: unit used but Valve3FlowRate is 0"},
        {"42SxS001", "recipes.json", "/recipes/1/unit2/IngredientB", 300, "recipe 200, field unit2.IngredientB: value 300 does not fit"},
        {"42SxS001", "recipes.json", "/recipes/1/RangeConfiguration", 2, "recipe 200, field RangeConfiguration"},
        {"42SxS001", "recipes.json", "/recipes/1/AdditiveSugar", 1900, "recipe 200, field AdditiveSugar"},
        {"42SxS001", "recipes.json", "/recipes/1/leftRecipeIcon", 184, "recipe 200, field leftRecipeIcon"},
        {"42SxS001", "recipes.json", "/recipes/1/AllergensInfo", 0, "recipe 200, field AllergensInfo"},
        {"42SxS001", "recipes.json", "/recipes/1/KW3", 5, "recipe 200, field KW3"},
        {"42SxS001", "recipes.json", "/recipes/1/DV5", 5, "recipe 200, field DV5: only on a bypass model"},
        {"42SxS001", "recipes.json", "/recipes/11/Function", 0, ""},  // the key recipe as an ordinary one is fine
        {"42SxS001", "recipes.json", "/recipes/9/Function", 1, "recipe 1100, field Function: real recipes must come before"},
        {"63BBD001", "recipes.json", "/recipes/9/rightRecipeIcon", 251, "variant 63BBA-STANDARD, recipe 1000, field rightRecipeIcon"},
        {"63BBD001", "recipes.json", "/recipes/0/leftRecipeIcon", 251, "recipe 100, field leftRecipeIcon"},
    };
    // Texts and icons are loaded once, as no case changes them; only the six files of a model
    // vary.
    datatools::Texts texts = datatools::loadTexts(DATA);
    std::vector<std::string> icons = datatools::loadIcons(DATA + "/recipeIcons.txt");
    for (const Broken& c : cases) {
        // A fresh folder for each case, so that no broken file carries over into the next one.
        tavro_test::TempRoot root;
        // All six files are written each time and only the one named by the case is altered, so a
        // complaint can be traced to that single change.
        for (const char* f : {"model.json", "settings.json", "machine.json", "limits.json", "variants.json", "recipes.json"}) {
            std::string text = read(DATA + "/models/" + c.model + "/" + f);
            if (std::string(f) == c.file) {
                json j = json::parse(text);
                json::json_pointer p(c.pointer);
                // Removal goes through the parent: for "/BacklightPwm" the parent pointer is empty
                // and means the whole document, and back() is the key to erase. Erasing by key
                // works on objects only, so a removal case cannot point at an array element.
                if (c.value.is_null()) {
                    j[p.parent_pointer()].erase(p.back());
                } else {
                    // Assigning through a pointer replaces an existing value or adds a missing
                    // member. "/BacklightPWM" thus adds a second, differently spelled member next
                    // to the intact BacklightPwm, which is what makes it an unknown field rather
                    // than a missing one.
                    j[p] = c.value;
                }
                text = j.dump(1);
            }
            root.writeFile(std::string("m/") + f, text);
        }
        // Stays empty when the model compiles, so a broken source that is accepted fails the
        // search for its expected text below.
        std::string message;
        try {
            // Only SourceError counts as a refusal. Any other exception leaves the loop and fails
            // the test, and the remaining cases do not run.
            datatools::compileModel(root.file("m"), texts, icons);
        } catch (const datatools::SourceError& e) {
            message = e.what();
        }
        // Needs its own branch: searching for an empty string succeeds in every message, so the
        // check below would pass even if the source were refused.
        if (c.expected[0] == '\0') {
            EXPECT_EQ(message, "") << c.file << " " << c.pointer;
        } else {
            EXPECT_NE(message.find(c.expected), std::string::npos)
                << c.file << " " << c.pointer << "\n  got: " << message;
            // Each refusal must also name the model. The ModelName case is exempt because there
            // the name itself is the changed value.
            if (std::string(c.pointer) != "/ModelName") {
                EXPECT_NE(message.find(std::string("model ") + c.model), std::string::npos) << message;
            }
        }
    }
}

TEST(DataTools, ParseErrorsGiveFileLineAndColumn) {
    tavro_test::TempRoot root;
    // The value of makerCode is missing, so the parser stops at the comma. On the third line, two
    // spaces, the quoted key of 11 characters, the colon and a space fill columns 1 to 15, which
    // puts the comma at column 16.
    root.writeFile("bad.json", "{\n  \"version\": 1,\n  \"makerCode\": ,\n}\n");
    try {
        datatools::compileProvisioning(root.file("bad.json"));
        // Without this, a source that compiles would throw nothing and the test would pass without
        // checking anything.
        FAIL() << "accepted";
    } catch (const datatools::SourceError& e) {
        // The position follows the full path of the file, in the form path:line:column.
        EXPECT_NE(std::string(e.what()).find(root.file("bad.json") + ":3:16:"), std::string::npos) << e.what();
    }
}
