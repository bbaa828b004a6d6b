// The text sources and the generator: the checked-in tables and sample file
// are what the generator writes, the generator refuses broken sources, and
// every name the sample machine uses has a real text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "src/builtInTexts.h"
#include "src/translations.h"
#include "support/temp_root.h"

namespace {

// Binary mode keeps the bytes as they are, which the comparisons with generated files rely on. A
// file that can't be opened gives an empty string, so callers have to notice that themselves.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string textsDir() { return tavro_test::sourceDir() + "/data/texts"; }

// Runs the generator; returns its exit status, its error output in *err.
int run(const std::string& args, std::string* err = nullptr) {
    tavro_test::TempRoot tmp;
    std::string errFile = tmp.file("err.txt");
    // The shell sends the error output to a file because std::system returns only a status. The
    // file is read back before tmp goes out of scope.
    std::string cmd = std::string(TLF_TEXTGEN) + " " + args + " 2>" + errFile;
    int status = std::system(cmd.c_str());
    if (err != nullptr) *err = readFile(errFile);
    // A shell that did not exit normally gives -1, which can't be mistaken for the 0 of success or
    // the 1 of a refused source.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The generator writes into a temporary folder, so the checked-in files stay untouched and are
// compared byte for byte. An edit to a text source therefore has to be followed by a regeneration
// of both outputs.
TEST(TextSources, CheckedInFilesAreTheGeneratorsOutput) {
    tavro_test::TempRoot tmp;
    std::string err;
    ASSERT_EQ(run("tables " + textsDir() + " " + tmp.file("t.cpp"), &err), 0) << err;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files in full.
    EXPECT_TRUE(readFile(tmp.file("t.cpp")) == readFile(tavro_test::sourceDir() + "/source/src/builtInTexts.cpp"))
        << "run the target texts-regenerate";
    ASSERT_EQ(run("sample " + textsDir() + " " + tmp.file("s.tlf2"), &err), 0) << err;
    EXPECT_TRUE(readFile(tmp.file("s.tlf2")) == readFile(textsDir() + "/QMTtranslations.tlf2"))
        << "run the target texts-regenerate";
}

// Copies the text sources into a temporary folder, replaces one line of a
// file and runs the check.
struct BrokenCase {
    // The one file that is changed; the other four are copied as they are.
    const char* file;
    const char* id;  // the ID of the line replaced
    // The whole new line without its newline. An empty string removes the line.
    const char* to;
    // A part of the expected error output; nullptr means that the check has to accept the change.
    const char* message;
};

// Each case starts from a fresh copy of the real sources with one line changed, so the refusal can
// be tied to that line. The first case, for example, puts 3.2.1 where 3.2 belongs and must be
// reported as an ID out of place.
TEST(TextSources, GeneratorRefusesBrokenSources) {
    const BrokenCase cases[] = {
        {"en.tsv", "3.2", "3.2.1\tYES", "ID 3.2 expected"},
        {"en.tsv", "3.2.1", "", "1376 rows instead of 1377"},
        {"en.tsv", "3.2", "3.2\t\xD0\x94\xD0\x90", "character U+0414 has no glyph"},
        {"en.tsv", "3.2", "3.2\tYES\xC2\xB7", "character U+00B7 has no glyph"},
        {"en.tsv", "3.2", "3.2\t", "empty text"},
        {"en.tsv", "3.2", "3.2\ttlf?", "placeholder"},
        {"en.tsv", "3.2", "3.2\tTODO", "placeholder"},
        {"en.tsv", "3.2", "3.2\tYES %", "invalid printf conversion"},
        {"en.tsv", "4.9.5", "4.9.5\tNUTS", "meant to be empty"},
        {"en.tsv", "3.2", "3.2\tYES\xC3", "invalid UTF-8"},
        {"en.tsv", "4.40.1.2", "4.40.1.2\tMANUAL", "a link of at most 154 bytes"},
        {"en.tsv", "3.2",
         "3.2\tYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY",
         "more than 100 characters"},
        {"de.tsv", "2.2.1.2", "2.2.1.2\t%d WIRD KOPIERT", "conversions differ"},
        {"de.tsv", "4.13", "4.13\tEINEN MOMENT \xE2\x82\xAC", nullptr},
        {"de.tsv", "4.13", "4.13\tEINEN MOMENT \xE2\x80\x94", "character U+2014"},
        {"fr.tsv", "4.13", "8.8\tX", "unknown ID"},
        {"recipes.tsv", "5.1.1", "5.1.1\tKOFFIE", "5.1.1 is \"KOFFIE\""},
    };
    for (const auto& c : cases) {
        tavro_test::TempRoot tmp;
        tmp.makeDirs("texts");
        for (const char* f : {"en.tsv", "de.tsv", "fr.tsv", "recipes.tsv", "ingredients.tsv"}) {
            std::string content = readFile(textsDir() + "/" + f);
            if (std::string(f) == c.file) {
                // The line of the ID is replaced (or removed); a translation
                // file without that ID gets the line added.
                std::string key = std::string("\n") + c.id + "\t";
                // The newline before and the tab after make this match a whole ID at the start of
                // a line: "3.2" finds neither "3.2.1" nor "13.2".
                size_t at = content.find(key);
                std::string line = *c.to ? std::string(c.to) + "\n" : "";
                if (at == std::string::npos) {
                    // A mistyped ID for en.tsv stops the test here; otherwise the line would be
                    // appended and a different error provoked.
                    ASSERT_NE(std::string(f), "en.tsv") << c.id;
                    content += line;
                } else {
                    // The search starts after the newline that key matched, otherwise it would
                    // find that one again.
                    size_t end = content.find('\n', at + 1);
                    // The newline before the old line is kept, and the old line goes together with
                    // its own newline, which line brings back. With an empty line the row
                    // disappears completely. The replaced row must end in a newline, because the
                    // rest is taken from end + 1.
                    content = content.substr(0, at + 1) + line + content.substr(end + 1);
                }
            }
            tmp.writeFile(std::string("texts/") + f, content);
        }
        std::string err;
        int status = run("check " + tmp.file("texts"), &err);
        if (c.message == nullptr) {
            EXPECT_EQ(status, 0) << c.to << ": " << err;
        } else {
            // The status must be exactly 1, so a generator that could not be run does not pass as
            // a refusal.
            EXPECT_EQ(status, 1) << c.to;
            EXPECT_NE(err.find(c.message), std::string::npos) << c.to << ": " << err;
        }
    }
    // The unchanged sources must pass, which shows that the refusals above come from the changed
    // lines.
    EXPECT_EQ(run("check " + textsDir()), 0);
}

TEST(BuiltInTexts, AllRealAndDrawable) {
    // The IDs whose text is meant to be empty. The comparison below works both ways: a text
    // missing elsewhere fails, and so does a text that appears under one of these.
    const std::set<std::string> empty = {"0.1.4.4.6", "4.9.5", "4.9.6", "4.9.7", "4.9.8"};
    for (int16_t i = 0; i < TLF_NUMBER_OF_ENTRIES; i++) {
        const std::string t = tlf_builtInTexts[i];
        EXPECT_EQ(t.empty(), empty.count(indexes[i]) == 1) << indexes[i];
        EXPECT_NE(t, "tlf?") << indexes[i];
        EXPECT_TRUE(tlf_conversionsValid(t.c_str())) << indexes[i];
        EXPECT_EQ(tlf_builtInText(i), tlf_builtInTexts[i]);
    }
}

// Every recipe name, ingredient name and icon the sample machine uses.
TEST(BuiltInTexts, SampleMachineNamesAreReal) {
    // The position in these lists is the recipe or ingredient number, so the order of the rows in
    // the files matters.
    std::vector<std::string> recipes, ingredients;
    for (const char* f : {"recipes.tsv", "ingredients.tsv"}) {
        std::istringstream in(readFile(textsDir() + "/" + f));
        std::string line;
        while (std::getline(in, line)) {
            // Comments and blank lines must not be counted, or the numbers after them would shift.
            if (line.empty() || line[0] == '#') continue;
            // The text is the second column: the ID up to the first tab is dropped, then whatever
            // follows the next tab.
            std::string text = line.substr(line.find('\t') + 1);
            text = text.substr(0, text.find('\t'));
            (f[0] == 'r' ? recipes : ingredients).push_back(text);
        }
    }
    std::vector<std::string> icons;
    {
        std::istringstream in(readFile(tavro_test::sourceDir() + "/data/recipeIcons.txt"));
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] != '#') icons.push_back(line);
        }
    }
    // Besides empty texts and the placeholder, this refuses names that begin with "Reserve"; rfind
    // from position 0 is a test for a prefix.
    auto real = [](int16_t index) {
        std::string t = tlf_translate(index);
        return !t.empty() && t != "tlf?" && t.rfind("Reserve", 0) != 0;
    };
    int checked = 0;
    for (const char* model : {"42SxS001", "63BBD001"}) {
        std::string dir = tavro_test::sourceDir() + "/data/models/" + model;
        std::string json = readFile(dir + "/recipes.json") + readFile(dir + "/variants.json");
        std::smatch m;
        // The fields are picked out by pattern instead of parsing the JSON. The quotes around the
        // value are optional, so names and bare numbers both end up in the second group.
        std::regex field("\"(NameIndex|Icon|leftRecipeIcon|rightRecipeIcon|ContentCanister[1-6])\"\\s*:\\s*\"?([^\",}]*)\"?");
        // The iterator reads from json, which therefore has to stay alive and unchanged during the
        // loop.
        for (auto it = std::sregex_iterator(json.begin(), json.end(), field); it != std::sregex_iterator(); ++it) {
            std::string key = (*it)[1], value = (*it)[2];
            int16_t index = -1;
            if (key == "NameIndex") {
                auto at = std::find(recipes.begin(), recipes.end(), value);
                ASSERT_NE(at, recipes.end()) << value;
                // The machine files name a recipe by its text, and its position in the list
                // becomes the number to look up. Translating the index must lead back to the same
                // text, which ties the file order to the table order.
                index = tlf_recipeToLanguageIndex(static_cast<uint8_t>(at - recipes.begin()));
                EXPECT_EQ(tlf_translate(index), value);
            } else if (key == "Icon") {
                auto at = std::find(icons.begin(), icons.end(), value);
                ASSERT_NE(at, icons.end()) << value;
                // The icon names stand in the table in the order of recipeIcons.txt, starting at
                // TLF_INDEX_ICON_NAMES.
                index = static_cast<int16_t>(TLF_INDEX_ICON_NAMES + (at - icons.begin()));
            } else if (key.rfind("ContentCanister", 0) == 0) {
                auto at = std::find(ingredients.begin(), ingredients.end(), value);
                ASSERT_NE(at, ingredients.end()) << value;
                index = tlf_ingredientToLanguageIndex(static_cast<uint8_t>(at - ingredients.begin()));
                EXPECT_EQ(tlf_translate(index), value);
            } else {
                // The left and right icons are stored as numbers, not names. std::stoi throws on
                // anything else, which fails the test.
                int icon = std::stoi(value);
                if (icon == 251) continue;  // none
                index = static_cast<int16_t>(TLF_INDEX_ICON_NAMES + icon);
            }
            EXPECT_TRUE(real(index)) << model << " " << key << " " << value << ": " << tlf_translate(index);
            checked++;
        }
    }
    // Unreadable model files or a pattern that matches nothing would leave the loop without a
    // single check, and this catches that.
    EXPECT_GT(checked, 100);
}

}  // namespace
