#pragma once
// A clean configuration for the recipe tests: empty images, fake
// translations, price policy, credit and tokens, and recipe builders.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "config/modelFiles.h"
#include "config/recipeExternals.h"
#include "config/recipes.h"
#include "config_fixture.h"

namespace recipe_test {

struct Fakes {
    std::map<int, std::string> texts;            // by translation index
    std::map<int, std::string> secondaryTexts;   // by translation index
    std::map<std::string, std::string> byId;     // "4.9.3" -> text
    uint8_t policy = 0;
    uint16_t credit = 0;
    uint16_t tokens = 0;
    uint16_t iconCount = 67;
};
Fakes& fakes();

class RecipeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A real recipe with Id n x 100 appended to rcu.
    recipe_t* addRecipe(uint8_t n);
    // Any recipe appended as it is.
    recipe_t* append(const recipe_t& r);
    void setCanister(uint8_t canister, uint8_t content, uint8_t factor = 10);
};

recipe_t blankRecipe(uint16_t id);

}  // namespace recipe_test
