// The lookups over the built-in texts, the conversion check and formatting.
#include <cstring>

#include "src/builtInTexts.h"
#include "src/translations.h"
#include "tlf_fixture.h"

namespace tlf_test {
namespace {

// The table holds 1377 texts, so the valid indices run from 0 to 1376. On either side of that
// range a text lookup gives "tlf?" and an ID lookup gives "index?", so callers get a printable
// string instead of a null pointer.
TEST(TlfLookup, IndicesAndIds) {
    tlf_init();
    EXPECT_STREQ(tlf_translate(1377), "tlf?");
    EXPECT_STREQ(tlf_translate(-1), "tlf?");
    EXPECT_STREQ(tlf_translate(0), "ENGLISH");
    EXPECT_STREQ(tlf_translate(1), "en");
    EXPECT_STREQ(tlf_translate(46), "OPERATOR MENU");
    EXPECT_STREQ(tlf_translate(177), "SERVICE MENU");
    EXPECT_EQ(tlf_indexFromString("9.1"), -1);
    // The string is matched as a whole ID and not read as a number: "1" is the ID of the entry at
    // index 46, while index 1 holds "en".
    EXPECT_EQ(tlf_indexFromString("1"), 46);
    EXPECT_EQ(tlf_indexFromString("2"), 177);
    EXPECT_EQ(tlf_indexFromString("0.0"), 0);
    EXPECT_EQ(tlf_indexFromString("3.1"), 567);
    EXPECT_EQ(tlf_indexFromString("4.0"), 648);
    EXPECT_EQ(tlf_indexFromString("5.0.0"), 943);
    EXPECT_EQ(tlf_indexFromString("5.1.01"), 985);
    EXPECT_EQ(tlf_indexFromString("5.1.1"), -1);
    EXPECT_EQ(tlf_indexFromString(nullptr), -1);
    EXPECT_EQ(tlf_indexFromString("x"), -1);
    EXPECT_EQ(tlf_indexFromString("4.99"), -1);
    // "%s.%d" builds 5.1.1, which is not 5.1.01.
    EXPECT_EQ(tlf_findIndexBySubindices("5.1", 1, 0), -1);
    // 5.1.01 sits at 985, so 5.1.10 follows nine entries later at 994.
    EXPECT_EQ(tlf_findIndexBySubindices("5.1", 10, 0), 994);
    // The third argument is the index where the search begins. 4.9.1 sits at 694, so a start at
    // 694 still finds it and a start at 695 has already passed it.
    EXPECT_EQ(tlf_findIndexBySubindices("4.9", 1, 694), 694);
    EXPECT_EQ(tlf_findIndexBySubindices("4.9", 1, 695), -1);
    EXPECT_EQ(tlf_findIndexBySubindices("4.9", 9, 694), -1);
    // The joined ID would be "2.2.3.6.1.0.1.1", which is 15 characters long.
    EXPECT_EQ(tlf_findIndexBySubindices("2.2.3.6.1.0.1", 1, 0), -1) << "over 14 characters";
    EXPECT_EQ(tlf_findIndexBySubindices("4.9", 1, 1377), -1);
    EXPECT_STREQ(tlf_translateBySubindex("1.5.2.5", 2, 0), "BROWN");
    EXPECT_STREQ(tlf_translateBySubindex("1.5.2.5", 9, 0), "tlf?");
    EXPECT_STREQ(tlf_getIndexAsString(-1), "index?");
    EXPECT_STREQ(tlf_getIndexAsString(1377), "index?");
    EXPECT_STREQ(tlf_getIndexAsString(985), "5.1.01");
    EXPECT_STREQ(tlf_getIndexAsString(1376), "9.240");
}

TEST(TlfLookup, NamesMonthsAndDays) {
    tlf_init();
    EXPECT_EQ(tlf_recipeToLanguageIndex(1), 985);
    EXPECT_STREQ(tlf_translate(tlf_recipeToLanguageIndex(0)), ">NONE<");
    EXPECT_STREQ(tlf_translate(tlf_recipeToLanguageIndex(1)), "COFFEE");
    EXPECT_STREQ(tlf_translate(tlf_ingredientToLanguageIndex(10)), "DECAF");
    // Ingredient names follow from 5.0.0 at index 943, so number 40 lands on 943 + 40 = 983.
    EXPECT_EQ(tlf_ingredientToLanguageIndex(40), 983);
    EXPECT_STREQ(tlf_translate(tlf_monthToLanguageIndex(1)), "JAN");
    EXPECT_STREQ(tlf_translate(tlf_monthToLanguageIndex(12)), "DEC");
    // Days count from 1 for Monday to 7 for Sunday; 0 and 8 check both sides of that range.
    EXPECT_STREQ(tlf_getDayOfTheWeek(1), "Mo");
    EXPECT_STREQ(tlf_getDayOfTheWeek(7), "Su");
    EXPECT_STREQ(tlf_getDayOfTheWeek(0), "tlf?");
    EXPECT_STREQ(tlf_getDayOfTheWeek(8), "tlf?");
    EXPECT_STREQ(tlf_translate(TLF_INDEX_UNLOCK), "UNLOCK");
    EXPECT_STREQ(tlf_translate(TLF_INDEX_CHANGE_LANGUAGE), "CHANGE LANGUAGE");
    EXPECT_STREQ(tlf_translate(TLF_INDEX_FREE_VEND), "FREE VEND");
    EXPECT_STREQ(tlf_translate(TLF_INDEX_ICON_NAMES), "Coffee black");
    EXPECT_STREQ(tlf_translate(tlf_indexFromString("4.4.0")), "\xE2\x82\xAC");
    // The literal is split because "C" is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_STREQ(tlf_translate(tlf_indexFromString("3.15.6")), "\xC2\xB0" "C");
}

TEST(TlfLookup, GroupStartsFollowTheIds) {
    for (int g = 0; g < 10; g++) {
        int first = -1;
        // The loop stops at the first ID with the leading digit g, because its condition ends once
        // first is set. Without such an ID the expected start stays -1.
        for (int i = 0; i < TLF_NUMBER_OF_ENTRIES && first < 0; i++) {
            if (indexes[i][0] == '0' + g) first = i;
        }
        EXPECT_EQ(startLookup[g], first) << g;
    }
}

TEST(TlfConversions, Table) {
    struct Case {
        const char* text;
        const char* reference;
        bool same;
    };
    // The conversions must agree, not the words around them. "%%" takes no argument and is left
    // out of the comparison, a width counts as a difference, and "%n" and "%*d" are refused even
    // when both sides are equal.
    const Case cases[] = {
        {"%d min.", "± %d min.", true},
        {"KOPIE %s NACH %s", "COPY %s TO %s", true},
        {"%s", "%d", false},
        {"%d %d", "%d", false},
        {"", "%d", false},
        {"100 %% %d", "%d", true},
        {"%n", "%n", false},
        {"%*d", "%*d", false},
        {"%1$d", "%d", false},
        {"%5d", "%d", false},
        {"%-5.2f", "%-5.2f", true},
        {"%ld", "%d", false},
        {"50 % de sucre", "50", false},  // "% d" is a conversion
        {"trailing %", "trailing", false},
        {"%lld %hhu %zu", "%lld %hhu %zu", true},
    };
    for (const auto& c : cases) EXPECT_EQ(tlf_sameConversions(c.text, c.reference), c.same) << c.text;
    EXPECT_TRUE(tlf_conversionsValid("%d^%%"));
    EXPECT_FALSE(tlf_conversionsValid("%"));
    EXPECT_FALSE(tlf_sameConversions(nullptr, ""));
}

TEST(TlfFormat, BoundedAndTerminated) {
    tlf_init();
    char out[12];
    int n = tlf_format(tlf_indexFromString("0.1.3.1"), out, sizeof out, 30);
    // As with snprintf, the result is the full length, here 42, although the 12-byte buffer keeps
    // 11 characters and the terminator.
    EXPECT_EQ(n, static_cast<int>(std::strlen("TOUCH DEACTIVATED^YOU HAVE 30 SEC TO CLEAN")));
    EXPECT_STREQ(out, "TOUCH DEACT");
    char big[64];
    tlf_format(tlf_indexFromString("1.2.2.4"), big, sizeof big, "Mo", "Tu");
    EXPECT_STREQ(big, "COPY Mo TO Tu");
    tlf_formatSecondary(tlf_indexFromString("3.13.9"), big, sizeof big, 7);
    EXPECT_STREQ(big, "7 FILE(S) SAVED");
    // An index outside the table still fills the buffer, with the placeholder text.
    tlf_format(5000, big, sizeof big);
    EXPECT_STREQ(big, "tlf?");
}

}  // namespace
}  // namespace tlf_test
