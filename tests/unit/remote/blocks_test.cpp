// Parameter blocks of commands 20 and 26 on small fixture tables, and the
// recipe information of command 36 on a fixture recipe list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/mddParameters.h"
#include "config/modelFiles.h"
#include "remote/remoteCmd_brew.h"
#include "remote/remoteCmd_externals.h"
#include "remote/remoteCmd_parameters.h"
#include "remoteTestLog.h"
#include "remoteTestUtil.h"
#include "src/diagLog.h"

using namespace remote_test;

namespace {

// --- fixtures

uint8_t u8Value = 200;
uint16_t u16Value = 0xFFFF;
// Only the top bit is set, so a signed 32-bit reading gives -2147483648, which ModelValuesBySize
// expects.
uint32_t u32Value = 0x80000000u;
const char longText[] = "ABCDEFGHIJ";
int8_t s8Value = -2;
int16_t s16Value = -300;
int32_t s32Value = -5;
uint8_t u8Recipe = 254;
uint16_t u16Recipe = 65535;

// Shared by all tests in this file, so each test that encodes parameters fills its table anew
// first.
std::vector<T_MDD_CONVERT> modelTable;
std::vector<T_RCD_CONVERT> recipeTable;
recipe_t recipes[3];
recipe_t copies[2];

// Looks at the table at call time, so a test can refill it after SetUp has installed this
// function.
void fixtureModelBlock(uint16_t position, T_PARAM_BLOCK* out) {
    model_getBlock(modelTable.data(), static_cast<uint16_t>(modelTable.size()), position, out);
}
void fixtureRecipeBlock(uint16_t position, T_PARAM_BLOCK* out) {
    recipe_getBlock(recipeTable.data(), static_cast<uint16_t>(recipeTable.size()), position, out);
}

// Only places 0, 1 and 49 hold a recipe; the null for the rest lets RecipeInformation ask for an
// empty place such as 48.
const recipe_t* byOrder(uint8_t i) {
    if (i == 0) return &recipes[0];
    if (i == 1) return &recipes[1];
    if (i == 49) return &recipes[2];
    return nullptr;
}
// Recognises recipes by address. The low bits count copies from 0, while byCopy below counts from
// 1: copies[1] is index 19 here and number 20 there. The result 0 stands for a recipe that is not
// a copy.
T_RECIPE_INDEX copiedIndex(const recipe_t* r) {
    if (r == &recipes[2]) return RECIPE_INDEX_COPY_BIT | 2;
    if (r == &copies[0]) return RECIPE_INDEX_COPY_BIT | 0;
    if (r == &copies[1]) return RECIPE_INDEX_COPY_BIT | 19;
    return 0;
}
const recipe_t* byCopy(uint8_t n) {
    if (n == 1) return &copies[0];
    if (n == 20) return &copies[1];
    return nullptr;
}
const char* nameOf(const recipe_t* r) {
    if (r == &recipes[0]) return "CAPPUCCINO WITH EXTRA MILK";  // 26 characters
    if (r == &copies[0]) return "ESPRESSO (2)";
    return "OTHER";
}

// Low byte first: 300 is stored as 0x2C, 0x01.
void set16(uint8_t field[2], uint16_t v) {
    field[0] = static_cast<uint8_t>(v);
    field[1] = static_cast<uint8_t>(v >> 8);
}

// Each field gets its own offset from base, so a value in a reply shows where it came from. The
// last digit is the size (1 small, 2 normal, 3 large) and the tens tell low price, high price and
// PLU code apart: with base 100, 122 is the normal PLU code.
void makeRecipe(recipe_t& r, uint8_t function, uint16_t base) {
    std::memset(&r, 0, sizeof r);
    r.Active = 1;
    r.Function = function;
    set16(r.PriceLowSmall, base + 1);
    set16(r.PriceLowNormal, base + 2);
    set16(r.PriceLowLarge, base + 3);
    set16(r.PriceHighSmall, base + 11);
    set16(r.PriceHighNormal, base + 12);
    set16(r.PriceHighLarge, base + 13);
    set16(r.pluCodeSmall, base + 21);
    set16(r.pluCodeNormal, base + 22);
    set16(r.pluCodeLarge, base + 23);
}

class Blocks : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from the defaults and replaces only the table and recipe lookups. The struct is a
        // fixture member, so the pointer passed on below stays valid until TearDown has reset it.
        externals = *remoteCmd_defaultExternals();
        externals.modelBlock = fixtureModelBlock;
        externals.recipeBlock = fixtureRecipeBlock;
        std::memset(mvu.variant.VariantName, 0, sizeof mvu.variant.VariantName);
        // The semicolon in the name is deliberate input: it is also the field separator, and
        // ModelValuesBySize expects it to arrive as a comma. The memset before supplies the
        // terminating zero.
        std::memcpy(mvu.variant.VariantName, "VAR;A", 5);
        externals.recipeByOrder = byOrder;
        externals.copiedRecipeIndex = copiedIndex;
        externals.recipeByCopyIndex = byCopy;
        externals.recipeName = nameOf;
        remoteCmd_setExternals(&externals);
        clearLog();
    }
    void TearDown() override { remoteCmd_setExternals(nullptr); }
    T_REMOTE_CMD_EXTERNALS externals;
};

// Each filler pair starts with a separator so that it can follow real pairs; a block of fillers
// alone needs substr(1) to drop the first one.
std::string fillers(int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += ";-1;-1";
    return s;
}

// n model records numbered 100, 101, ... of u8 value 200, then the end marker.
void numberedModelTable(int n) {
    modelTable.clear();
    for (int i = 0; i < n; i++) modelTable.push_back({static_cast<int16_t>(100 + i), 1, 1, &u8Value});
    modelTable.push_back({-1, 0, 0, nullptr});
}

// The end is exclusive: from 0 to 2 gives "100;200;101;200".
std::string numberedPairs(int from, int to) {
    std::string s;
    for (int i = from; i < to; i++) s += (s.empty() ? "" : ";") + std::to_string(100 + i) + ";200";
    return s;
}

// Six pairs and 14 fillers make up the 20 pairs of a block. The logged count of 6 leaves out the
// end marker.
TEST_F(Blocks, EndMarkerAsSeventhRecord) {
    numberedModelTable(6);
    T_CMD_DATA_SET_EMB_MODELPARAMETERS record{0, false};
    EXPECT_EQ(encode(cmdSetModelParameters, &record), msg(20, numberedPairs(0, 6) + fillers(14)));
    EXPECT_TRUE(record.finished);
    EXPECT_EQ(countLogged(LOG_REMOTE | LOG_DEBUG, "Send CMD_SET_EMB_MODELPARAMETERS 6"), 1) << logText();
}

TEST_F(Blocks, BlocksWalkTheTable) {
    numberedModelTable(45);
    struct Case {
        uint16_t position;
        std::string fields;
        bool finished;
    };
    const std::vector<Case> cases = {
        {0, numberedPairs(0, 20), false},
        {20, numberedPairs(20, 40), false},
        {40, numberedPairs(40, 45) + fillers(15), true},
        {60, fillers(20).substr(1), true},
    };
    for (const auto& c : cases) {
        // finished starts as the opposite of the expected value, so the check fails unless the
        // encoder writes the flag in both cases.
        T_CMD_DATA_SET_EMB_MODELPARAMETERS record{c.position, !c.finished};
        uint16_t length = 0;
        EXPECT_EQ(encode(cmdSetModelParameters, &record, &length), msg(20, c.fields)) << c.position;
        EXPECT_EQ(record.finished, c.finished) << c.position;
        EXPECT_LE(length, REMOTE_MAX_SEND_LENGTH);
    }
    // A table that ends exactly at a block boundary: the next block is filler.
    numberedModelTable(20);
    // The marker is the 21st entry, outside the first 20, so this block cannot report the end yet.
    // finished starts as true to prove that it gets cleared.
    T_CMD_DATA_SET_EMB_MODELPARAMETERS record{0, true};
    encode(cmdSetModelParameters, &record);
    EXPECT_FALSE(record.finished);
}

TEST_F(Blocks, ModelValuesBySize) {
    // Entries are number, size, factor and address; the sent value is the stored one times the
    // factor, as in 200 x 3 = 600. Unsupported sizes still send their number, with value 0, so
    // later pairs keep their places.
    modelTable = {
        {1, 1, 3, &u8Value},       // 600
        {2, 2, 1, &u16Value},      // 65535
        {3, 4, 1, &u32Value},      // 2^31: negative
        {4, 5, 1, longText},       // text of at most 5 characters
        {5, 20, 1, nullptr},       // the variant name
        {6, 3, 1, &u32Value},      // other size: 0
        {7, 0, 1, &u32Value},      // other size: 0
        {8, 2, 0, &u16Value},      // factor 0
        {-1, 0, 0, nullptr},
    };
    T_CMD_DATA_SET_EMB_MODELPARAMETERS record{0, false};
    EXPECT_EQ(encode(cmdSetModelParameters, &record),
              msg(20, "1;600;2;65535;3;-2147483648;4;ABCDE;5;VAR,A;6;0;7;0;8;0" + fillers(12)));
}

TEST_F(Blocks, RecipeValuesBySize) {
    // A negative size marks a signed value: -300 x 10 = -3000. The product 65535 x 100 = 6553500
    // needs more than 16 bits. Size 4 without a sign is refused here, although the model table
    // accepts it.
    recipeTable = {
        {10, -1, 1, &s8Value},     // -2
        {11, -2, 10, &s16Value},   // -3000
        {12, -4, 100, &s32Value},  // -500
        {13, 1, 1, &u8Recipe},     // 254
        {14, 2, 100, &u16Recipe},  // 6553500
        {15, 4, 1, &s32Value},     // bad size: 0
        {16, 3, 1, &s32Value},     // bad size: 0
        {-1, 0, 0, nullptr},
    };
    T_CMD_DATA_SET_EMB_RECIPEPARAMETERS record{0, false};
    EXPECT_EQ(encode(cmdSetRecipeParameters, &record),
              msg(26, "10;-2;11;-3000;12;-500;13;254;14;6553500;15;0;16;0" + fillers(13)));
    EXPECT_TRUE(record.finished);
    // The log names the position in the table, 5 and 6, not the parameter numbers 15 and 16.
    EXPECT_EQ(countLogged(LOG_REMOTE | LOG_ERROR, "bad recipe parameter: 5"), 1) << logText();
    EXPECT_EQ(countLogged(LOG_REMOTE | LOG_ERROR, "bad recipe parameter: 6"), 1) << logText();
}

TEST_F(Blocks, RecipeBlockEndsLikeTheModelBlock) {
    recipeTable.clear();
    // Numbering from 0 shows that 0 is an ordinary parameter number and does not end the table.
    for (int i = 0; i < 6; i++) recipeTable.push_back({static_cast<int16_t>(i), 1, 1, &u8Recipe});
    recipeTable.push_back({-1, 0, 0, nullptr});
    T_CMD_DATA_SET_EMB_RECIPEPARAMETERS record{0, false};
    EXPECT_EQ(encode(cmdSetRecipeParameters, &record), msg(26, "0;254;1;254;2;254;3;254;4;254;5;254" + fillers(14)));
    EXPECT_TRUE(record.finished);
}

TEST_F(Blocks, RecipeInformation) {
    makeRecipe(recipes[0], 0, 100);
    makeRecipe(recipes[1], 2, 200);   // not a drink
    makeRecipe(recipes[2], 0, 300);   // a copy in the list
    makeRecipe(copies[0], 0, 400);
    makeRecipe(copies[1], 1, 500);    // a copy that is not a drink
    // The reply carries the first 19 characters of the 26-character name.
    const std::string name19 = "CAPPUCCINO WITH EXT";
    struct Case {
        uint16_t index;
        std::string fields;
        std::string notice;
    };
    // Indexes 0 to 49 ask for the small size, 50 to 99 for normal, 100 to 149 for large, and from
    // 150 on for copies in normal size. Index 50 is thus recipe 0 with 102, 112 and 122, and 150
    // is copy 1, answered as 32768. Empty places, non-drinks and copies found in the list all
    // answer with zeros and "-". The log line puts the PLU code first, the reply puts it after the
    // prices.
    const std::vector<Case> cases = {
        {0, "0;1;101;111;121;" + name19, "Send CMD_SEND_RECIPE_INFO[0] 121 1 101 111"},
        {1, "1;0;0;0;0;-", "Send CMD_SEND_RECIPE_INFO[1] 0 0 0 0"},
        {49, "49;0;0;0;0;-", "Send CMD_SEND_RECIPE_INFO[49] 0 0 0 0"},
        {50, "50;1;102;112;122;" + name19, "Send CMD_SEND_RECIPE_INFO[50] 122 1 102 112"},
        {100, "100;1;103;113;123;" + name19, "Send CMD_SEND_RECIPE_INFO[100] 123 1 103 113"},
        {149, "149;0;0;0;0;-", "Send CMD_SEND_RECIPE_INFO[149] 0 0 0 0"},
        {148, "148;0;0;0;0;-", "Send CMD_SEND_RECIPE_INFO[148] 0 0 0 0"},
        {150, "32768;1;402;412;422;ESPRESSO (2)", "Send CMD_SEND_RECIPE_INFO[150] 422 1 402 412"},
        {151, "32769;0;0;0;0;-", "Send CMD_SEND_RECIPE_INFO[151] 0 0 0 0"},
        {169, "32787;0;0;0;0;-", "Send CMD_SEND_RECIPE_INFO[169] 0 0 0 0"},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that the count of 1 covers this request alone.
        clearLog();
        T_CMD_DATA_SEND_RECIPE_INFO record{c.index};
        EXPECT_EQ(encode(cmdSetRecipeInfo, &record), msg(36, c.fields)) << c.index;
        EXPECT_EQ(countLogged(LOG_REMOTE | LOG_NOTICE, c.notice), 1) << c.index << "\n" << logText();
    }
}

}  // namespace
