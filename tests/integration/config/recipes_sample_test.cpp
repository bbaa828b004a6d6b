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
#include "recipeSource.h"

using namespace config_test;
using nlohmann::json;
using recipe_source::recipeNumbers;
using recipe_source::source;
using recipe_source::sourceRecipes;

namespace {


// Each test works on its own fresh copy of the sample image. choose() stores the defaults of a
// variant and then goes through reload(), so what the tests read has been through the image file
// and not just left in memory.
class RecipesSampleTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        std::ifstream in(std::string(TAVRO_SAMPLE_DIR) + "/QMT.rom", std::ios::binary);
        ASSERT_TRUE(in) << "build the sample-image target first";
        std::ofstream out(root.file("home/tavro/QMT/data/QMT.rom"), std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        // The file is closed before restart() so that no buffered bytes are missing when the image
        // is read again.
        out.close();
        restart();
    }
    void choose(const std::string& model, const std::string& variant) {
        // A failed assertion here returns from choose() only and skips the reload; the calling
        // test continues with its next statement.
        ASSERT_TRUE(config_createDefaultSettings(model.c_str(), variant.c_str())) << logText();
        reload();
    }
    void reload() {
        restart();
        // Clearing the record first keeps recipes of the previous variant from passing as freshly
        // loaded ones.
        std::memset(&rcu, 0, sizeof rcu);
        ASSERT_TRUE(config_loadUserConfig(nullptr)) << logText();
    }
};

TEST_F(RecipesSampleTest, EveryRecipeKeepsTheRulesAndProductCodesDiffer) {
    for (const auto& model : sampleData().models) {
        for (const std::string& variant : model.variantNames) {
            SCOPED_TRACE(variant);
            choose(model.name, variant);
            // The set is new for each variant: product codes must differ between the recipes and
            // sizes of one variant, but may come again in another. insert() reports false in
            // second when a code is already there.
            std::set<uint16_t> codes;
            int checked = 0;
            for (uint8_t i = 0; i < recipe_getNrRecipes(); i++) {
                const recipe_t* r = recipe_getRecipeByOrderInRCU(i);
                ASSERT_NE(r, nullptr);
                EXPECT_TRUE(recipe_areCupVolumesCorrect(r, r->CupSizes)) << recipe_getId(r);
                EXPECT_LE(recipe_getLeftIcon(r), 67);
                EXPECT_LE(recipe_getRightIcon(r), 67);
                EXPECT_NE(recipe_getName(r)[0], '\0');
                // A copy is identified by its own copy index, an ordinary recipe by its position
                // in the list.
                T_RECIPE_INDEX index = recipe_isCopiedRecipe(r) ? recipe_getCopiedRecipeIndex(r) : i;
                for (uint8_t size = 0; size < 3; size++) {
                    EXPECT_TRUE(codes.insert(recipe_predictProductCodeForSize(index, r, size)).second)
                        << recipe_getId(r) << " size " << int(size);
                }
                checked++;
            }
            // The loop runs over recipe_getNrRecipes(), which counts copies too, so equality with
            // the variant's own number shows that a newly created configuration starts without
            // copies.
            EXPECT_EQ(checked, rcu.variant.NrRecipes);
            // The fifth character of the model name tells the models apart: it is D in 63BBD001
            // and S in 42SxS001. Just the D models must have a left icon on recipe 1 and a right
            // icon on recipe 10.
            if (model.name[4] == 'D') {
                EXPECT_NE(recipe_getLeftIcon(recipe_getRecipeById(1)), 0);
                EXPECT_NE(recipe_getRightIcon(recipe_getRecipeById(10)), 0);
            }
        }
    }
}

// The parameters of a recipe in a size, from the sources in their documented units.
std::vector<std::pair<int, int32_t>> expectedBlock(const json& r, const json& variant, int size,
                                                   const std::map<std::string, int>& names) {
    return recipe_source::parameters(r, variant, size, names);
}

TEST_F(RecipesSampleTest, RecipeBlocksCarryTheSourceValuesInEverySize) {
    std::map<std::string, int> names = recipeNumbers();
    for (const auto& model : sampleData().models) {
        json variants = source(model.name, "variants.json")["variants"];
        for (size_t vi = 0; vi < model.variantNames.size(); vi++) {
            SCOPED_TRACE(model.variantNames[vi]);
            choose(model.name, model.variantNames[vi]);
            std::vector<json> recipes = sourceRecipes(model.name, vi);
            // The loop below pairs source recipe i with the product's recipe i, so both lists must
            // have the same length and order.
            ASSERT_EQ(recipes.size(), rcu.variant.NrRecipes);
            for (size_t i = 0; i < recipes.size(); i++) {
                for (int size = 0; size < 3; size++) {
                    SCOPED_TRACE(std::to_string(recipes[i]["Id"].get<int>()) + " size " + std::to_string(size));
                    // Size and active recipe are product state that the index and the parameter
                    // blocks are derived from, so both are set before either is read.
                    recipe_setCupSize(static_cast<uint8_t>(size));
                    recipe_setActiveRecipe(recipe_getRecipeByOrderInRCU(static_cast<uint8_t>(i)));
                    // Each size has its own range of 50 indices: recipe 3 has index 3 in size 0,
                    // 53 in size 1 and 103 in size 2.
                    EXPECT_EQ(recipe_getRecipeIndex(), i + 50 * size);
                    std::vector<std::pair<int, int32_t>> e = expectedBlock(recipes[i], variants[vi], size, names);
                    ASSERT_EQ(e.size(), 77u);
                    // The position in the expected list runs on across the blocks, so a pair that
                    // is skipped or sent twice at a block border shifts all that follow and is
                    // noticed.
                    size_t next = 0;
                    // With 20 pairs to a block the positions are 0, 20, 40 and 60. The 77
                    // parameters fill three blocks and 17 places of the fourth, which must be the
                    // only one marked last; its remaining three places hold the filler pair -1,
                    // -1.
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
    // The cup size outlives the test, and the loops end with size 2, so it is put back for the
    // tests that follow.
    recipe_setCupSize(NORMAL_CUP_SIZE);
}

TEST_F(RecipesSampleTest, CopiesAreStoredAndComeBack) {
    choose("42SxS001", "42SxA-STANDARD");
    uint8_t real = rcu.variant.NrRecipes;
    int made = 0;
    // The modulo walks round the original recipes only, so no copy is made of a copy. The loop
    // ends when rcd_insertCopy() has no room left and returns null.
    for (uint8_t i = 0;; i = static_cast<uint8_t>((i + 1) % real)) {
        const recipe_t* source = recipe_getRecipeByOrderInRCU(i);
        if (source->Function != 0) continue;
        if (rcd_insertCopy(source) == nullptr) break;
        made++;
        // Stops the loop with a failure if the copy table never reports that it is full.
        ASSERT_LT(made, 30);
    }
    EXPECT_EQ(made, 20);
    // Ids and names are held by value, because reload() clears and refills the record they came
    // from.
    std::vector<std::pair<uint16_t, std::string>> before;
    for (uint8_t i = 0; i < recipe_getNrRecipes(); i++) {
        const recipe_t* r = recipe_getRecipeByOrderInRCU(i);
        before.push_back({recipe_getId(r), recipe_getName(r)});
    }
    // Copies follow the originals, so the entry at index real is the first copy made. It comes
    // from recipe 1 and carries that name with " (1)" added.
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
    // The last two digits of a copy's id are its copy index. The index freed by the removal is the
    // next one given out, so an id ending in 07 would make 7 free again.
    EXPECT_EQ(rcd_getNextCopyIndex(), middle % 100);
}

}  // namespace
