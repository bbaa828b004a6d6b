// The recipes of the sample image through the real flash image, ROM file
// system and configuration code: the rules over every recipe, the recipe
// blocks against the data/ sources, and copies stored and loaded again.
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "config/configFiles.h"
#include "config/modelFiles.h"
#include "config/recipeParameters.h"
#include "config/recipes.h"
#include "config_fixture.h"

using namespace config_test;
using nlohmann::json;

namespace {

json source(const std::string& model, const std::string& file) {
    std::ifstream in(std::string(TAVRO_DATA_DIR) + "/models/" + model + "/" + file);
    return json::parse(in);
}

// Recipe name -> number from texts/recipes.tsv.
std::map<std::string, int> recipeNumbers() {
    std::map<std::string, int> m;
    std::ifstream in(std::string(TAVRO_DATA_DIR) + "/texts/recipes.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        m.emplace(line.substr(tab + 1), std::stoi(line.substr(4, tab - 4)));
    }
    return m;
}

void merge(json& into, const json& from) {
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it.key().rfind("unit", 0) == 0 && it.value().is_object()) {
            for (auto u = it.value().begin(); u != it.value().end(); ++u) into[it.key()][u.key()] = u.value();
        } else {
            into[it.key()] = it.value();
        }
    }
}

// The recipes of a variant block as the data/ sources define them.
std::vector<json> sourceRecipes(const std::string& model, size_t variant) {
    json d = source(model, "recipes.json");
    std::map<int, json> base;
    for (const json& b : d["recipes"]) base[b["Id"].get<int>()] = b;
    std::vector<json> out;
    for (const json& entry : d["variants"][variant]["recipes"]) {
        json r = d["recipeDefaults"];
        for (const char* u : {"unit1", "unit2", "unit3"}) r[u] = d["unitDefaults"];
        int id = entry.is_object() ? entry["Id"].get<int>() : entry.get<int>();
        merge(r, base[id]);
        if (entry.is_object()) merge(r, entry);
        out.push_back(r);
    }
    return out;
}

class RecipesSampleTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        std::ifstream in(std::string(TAVRO_SAMPLE_DIR) + "/QMT.rom", std::ios::binary);
        ASSERT_TRUE(in) << "build the sample-image target first";
        std::ofstream out(root.file("home/tavro/QMT/data/QMT.rom"), std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        out.close();
        restart();
    }
    void choose(const std::string& model, const std::string& variant) {
        ASSERT_TRUE(config_createDefaultSettings(model.c_str(), variant.c_str())) << logText();
        reload();
    }
    void reload() {
        restart();
        std::memset(&rcu, 0, sizeof rcu);
        ASSERT_TRUE(config_loadUserConfig(nullptr)) << logText();
    }
};

TEST_F(RecipesSampleTest, EveryRecipeKeepsTheRulesAndProductCodesDiffer) {
    for (const auto& model : sampleData().models) {
        for (const std::string& variant : model.variantNames) {
            SCOPED_TRACE(variant);
            choose(model.name, variant);
            std::set<uint16_t> codes;
            int checked = 0;
            for (uint8_t i = 0; i < recipe_getNrRecipes(); i++) {
                const recipe_t* r = recipe_getRecipeByOrderInRCU(i);
                ASSERT_NE(r, nullptr);
                EXPECT_TRUE(recipe_areCupVolumesCorrect(r, r->CupSizes)) << recipe_getId(r);
                EXPECT_LE(recipe_getLeftIcon(r), 67);
                EXPECT_LE(recipe_getRightIcon(r), 67);
                EXPECT_NE(recipe_getName(r)[0], '\0');
                T_RECIPE_INDEX index = recipe_isCopiedRecipe(r) ? recipe_getCopiedRecipeIndex(r) : i;
                for (uint8_t size = 0; size < 3; size++) {
                    EXPECT_TRUE(codes.insert(recipe_predictProductCodeForSize(index, r, size)).second)
                        << recipe_getId(r) << " size " << int(size);
                }
                checked++;
            }
            EXPECT_EQ(checked, rcu.variant.NrRecipes);
            if (model.name[4] == 'D') {
                EXPECT_NE(recipe_getLeftIcon(recipe_getRecipeById(1)), 0);
                EXPECT_NE(recipe_getRightIcon(recipe_getRecipeById(10)), 0);
            }
        }
    }
}

int32_t factorOf(const json& variant, int canister) {
    return variant["FactorTimeToGramsIngredient" + std::to_string(canister)].get<int32_t>();
}

int32_t dosing(int32_t amount, int32_t factor) { return factor == 0 ? 0 : (amount * 1000 + factor / 2) / factor; }

// The parameters of a recipe in a size, from the sources in their documented units.
std::vector<std::pair<int, int32_t>> expectedBlock(const json& r, const json& variant, int size,
                                                   const std::map<std::string, int>& names) {
    static const char* sizeNames[3] = {"Small", "Normal", "Large"};
    std::string sn = sizeNames[size];
    std::vector<std::pair<int, int32_t>> e;
    auto v = [&](const char* f) { return r[f].get<int32_t>(); };
    e.push_back({0, names.at(r["NameIndex"].get<std::string>())});
    e.push_back({1, v("Active")});
    e.push_back({3, r["PriceHigh" + sn].get<int32_t>()});
    e.push_back({4, r["CupVolume" + sn].get<int32_t>()});
    e.push_back({5, v("Multicup")});
    e.push_back({6, v("RecipeKeyFunction")});
    e.push_back({8, v("LeakOutTime")});
    const int base[3] = {9, 27, 37};
    const int mixer[3] = {25, 35, 45};
    const int ingredientA[3] = {14, 32, 42};
    const int ingredientB[3] = {16, 34, 44};
    for (int u = 0; u < 3; u++) {
        const json& unit = r["unit" + std::to_string(u + 1)];
        auto uv = [&](const char* f) { return unit[f].get<int32_t>(); };
        e.push_back({base[u], uv("DVwait") * 100});
        e.push_back({base[u] + 1, uv("DV") * 10});
        e.push_back({base[u] + 2, uv("RinseWait") * 100});
        e.push_back({base[u] + 3, uv("Rinse") * 10});
        e.push_back({base[u] + 4, uv("IngredientAwait") * 100});
        e.push_back({ingredientA[u], dosing(uv("IngredientA"), factorOf(variant, 2 * u + 1))});
        e.push_back({base[u] + 6, uv("IngredientBwait") * 100});
        e.push_back({ingredientB[u], dosing(uv("IngredientB"), factorOf(variant, 2 * u + 2))});
        e.push_back({mixer[u], uv("MixerWait") * 100});
        e.push_back({mixer[u] + 1, uv("Mixer") * 100});
        e.push_back({80 + 3 * u, uv("MixerSpeed1")});
        e.push_back({81 + 3 * u, uv("MixerSpeedRatio")});
        e.push_back({82 + 3 * u, uv("MixerSpeed2")});
    }
    e.push_back({47, v("DV4wait") * 100});
    e.push_back({48, v("DV4") * 10});
    e.push_back({49, v("DV5wait") * 100});
    e.push_back({50, v("DV5") * 10});
    e.push_back({51, v("DV6wait") * 100});
    e.push_back({52, v("DV6") * 10});
    for (int c = 1; c <= 6; c++) e.push_back({52 + c, r["RangeIngredient" + std::to_string(c)].get<int32_t>()});
    for (int c = 1; c <= 6; c++) e.push_back({58 + c, r["Strength" + std::to_string(c)].get<int32_t>()});
    e.push_back({74, v("KW3wait") * 100});
    e.push_back({75, v("KW3") * 10});
    e.push_back({77, r["unit1"]["stepsA"].get<int32_t>()});
    e.push_back({78, v("RangeConfiguration")});
    e.push_back({79, r["PriceLow" + sn].get<int32_t>()});
    e.push_back({95, v("CountRecipeTwice")});
    e.push_back({98, r["unit1"]["stepsB"].get<int32_t>()});
    e.push_back({99, r["unit2"]["stepsA"].get<int32_t>()});
    e.push_back({100, r["unit2"]["stepsB"].get<int32_t>()});
    e.push_back({101, r["unit3"]["stepsA"].get<int32_t>()});
    e.push_back({102, r["unit3"]["stepsB"].get<int32_t>()});
    e.push_back({132, r["pluCode" + sn].get<int32_t>()});
    e.push_back({133, v("externalProduct")});
    std::sort(e.begin(), e.end());
    return e;
}

TEST_F(RecipesSampleTest, RecipeBlocksCarryTheSourceValuesInEverySize) {
    std::map<std::string, int> names = recipeNumbers();
    for (const auto& model : sampleData().models) {
        json variants = source(model.name, "variants.json")["variants"];
        for (size_t vi = 0; vi < model.variantNames.size(); vi++) {
            SCOPED_TRACE(model.variantNames[vi]);
            choose(model.name, model.variantNames[vi]);
            std::vector<json> recipes = sourceRecipes(model.name, vi);
            ASSERT_EQ(recipes.size(), rcu.variant.NrRecipes);
            for (size_t i = 0; i < recipes.size(); i++) {
                for (int size = 0; size < 3; size++) {
                    SCOPED_TRACE(std::to_string(recipes[i]["Id"].get<int>()) + " size " + std::to_string(size));
                    recipe_setCupSize(static_cast<uint8_t>(size));
                    recipe_setActiveRecipe(recipe_getRecipeByOrderInRCU(static_cast<uint8_t>(i)));
                    EXPECT_EQ(recipe_getRecipeIndex(), i + 50 * size);
                    std::vector<std::pair<int, int32_t>> e = expectedBlock(recipes[i], variants[vi], size, names);
                    ASSERT_EQ(e.size(), 77u);
                    size_t next = 0;
                    for (uint16_t position = 0; position < 80; position += PARAM_BLOCK_PAIRS) {
                        T_PARAM_BLOCK block;
                        recipe_getParameterBlock(position, &block);
                        EXPECT_EQ(block.last, position == 60);
                        for (const T_PARAM_PAIR& p : block.pairs) {
                            if (next < e.size()) {
                                EXPECT_EQ(p.nr, e[next].first);
                                EXPECT_EQ(p.value, e[next].second) << "parameter " << p.nr;
                                next++;
                            } else {
                                EXPECT_EQ(p.nr, -1);
                                EXPECT_EQ(p.value, -1);
                            }
                        }
                    }
                }
            }
        }
    }
    recipe_setCupSize(NORMAL_CUP_SIZE);
}

TEST_F(RecipesSampleTest, CopiesAreStoredAndComeBack) {
    choose("42SxS001", "42SxA-STANDARD");
    uint8_t real = rcu.variant.NrRecipes;
    int made = 0;
    for (uint8_t i = 0;; i = static_cast<uint8_t>((i + 1) % real)) {
        const recipe_t* source = recipe_getRecipeByOrderInRCU(i);
        if (source->Function != 0) continue;
        if (rcd_insertCopy(source) == nullptr) break;
        made++;
        ASSERT_LT(made, 30);
    }
    EXPECT_EQ(made, 20);
    std::vector<std::pair<uint16_t, std::string>> before;
    for (uint8_t i = 0; i < recipe_getNrRecipes(); i++) {
        const recipe_t* r = recipe_getRecipeByOrderInRCU(i);
        before.push_back({recipe_getId(r), recipe_getName(r)});
    }
    EXPECT_EQ(before[real].second, std::string(recipe_getName(recipe_getRecipeById(1))) + " (1)");
    ASSERT_TRUE(config_saveUserRecipies()) << logText();
    reload();
    ASSERT_EQ(recipe_getNrRecipes(), before.size());
    for (uint8_t i = 0; i < recipe_getNrRecipes(); i++) {
        const recipe_t* r = recipe_getRecipeByOrderInRCU(i);
        EXPECT_EQ(recipe_getId(r), before[i].first);
        EXPECT_EQ(std::string(recipe_getName(r)), before[i].second);
        if (recipe_isCopiedRecipe(r)) {
            EXPECT_EQ(rcu_getPLUcode(r, 0) + rcu_getPLUcode(r, 1) + rcu_getPLUcode(r, 2), 0);
            EXPECT_EQ(r->CupSizes, 0);
        }
    }
    // Remove a middle copy: the last copy takes its slot, also after a load.
    uint16_t middle = before[real + 5].first;
    uint16_t last = before.back().first;
    ASSERT_TRUE(rcd_removeCopy(middle));
    ASSERT_TRUE(config_saveUserRecipies());
    reload();
    ASSERT_EQ(recipe_getNrRecipes(), before.size() - 1);
    EXPECT_EQ(recipe_getId(recipe_getRecipeByOrderInRCU(static_cast<uint8_t>(real + 5))), last);
    EXPECT_EQ(recipe_getRCUindexById(middle), -1);
    EXPECT_EQ(rcd_getNextCopyIndex(), middle % 100);
}

}  // namespace
