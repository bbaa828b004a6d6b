// Import, analysis and selection over the generated translation files.
#include <cstring>

#include "romfs/romfs.h"
#include "src/translations.h"
#include "tlf_fixture.h"

namespace tlf_test {
namespace {

constexpr int16_t MOMENT_PLEASE = 725;  // 4.13
constexpr int16_t OUT_OF_USE = 724;     // 4.12.4
const char* const PSEUDO_MOMENT_PLEASE = "MŌMĒŃŤ PĹĒĀŠĒ";

// One import with its outcome and its complete log, so an additional, absent or reordered line
// fails the test too.
struct ImportCase {
    const char* file;
    bool result;
    std::vector<LogLine> lines;  // every TLF line of the import, in order
};

TEST_F(TlfTest, ImportTable) {
    const std::vector<ImportCase> cases = {
        {"bom3.tlf2", true,
         {{TLF_NOTICE, "Reading tlf from medium"},
          {TLF_DEBUG, "Skipping UTF-8 BOM"},
          {TLF_NOTICE, "3 translations available"},
          {TLF_DEBUG, "Found 3 languages and 3 language codes"}}},
        {"missingTab.tlf2", false,
         {{TLF_NOTICE, "Reading tlf from medium"},
          {TLF_ERROR, "Line 11 has 2 columns instead of 3"},
          {TLF_ERROR, "tlf format error"}}},
        {"bareCr.tlf2", false,
         {{TLF_NOTICE, "Reading tlf from medium"},
          {TLF_ERROR, "Line 6 has incorrect line end"},
          {TLF_ERROR, "tlf format error"}}},
        {"noLastLineEnd.tlf2", true,
         {{TLF_NOTICE, "Reading tlf from medium"},
          {TLF_NOTICE, "3 translations available"},
          {TLF_DEBUG, "Found 3 languages and 3 language codes"}}},
        {"four.tlf2", true,
         {{TLF_NOTICE, "Reading tlf from medium"},
          {TLF_NOTICE, "4 translations available"},
          {TLF_DEBUG, "Found 4 languages and 4 language codes"}}},
        {"absent.tlf2", false, {{TLF_NOTICE, "Reading tlf from medium"}, {TLF_ERROR, "Reading tlf failed"}}},
    };
    for (const auto& c : cases) {
        // Imports here run without replace, so translations left by the case before would stop
        // this one.
        freshRoot();
        // The absent file is never put on the medium, which makes reading it fail.
        std::string content = c.file == std::string("absent.tlf2") ? "" : readFile(testFile(c.file));
        if (!content.empty()) putOnMedium(c.file, content);
        bool ok = tlf_createTranslationsFile(c.file, false);
        // The store has to be completed before the stored file can be examined.
        finishStore();
        EXPECT_EQ(ok, c.result) << c.file << "\n" << logText();
        // Only a successful import leaves something to analyze. The analysis adds the "Found ..."
        // line that ends the expected list of each good file.
        if (ok) tlf_analyzeAvailableLanguages();
        auto lines = tlfLines();
        // Stops here if the counts differ, since the loop below uses one index for both lists.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.file << "\n" << logText();
        for (size_t i = 0; i < lines.size(); i++) {
            EXPECT_EQ(lines[i].moduleAndType, c.lines[i].moduleAndType) << c.file << ": " << lines[i].text;
            EXPECT_EQ(lines[i].text, c.lines[i].text) << c.file;
        }
        EXPECT_EQ(rfs_fileExists(TLF_FILE_NAME), c.result) << c.file;
    }
}

TEST_F(TlfTest, StoredFormHasNulCellsAndNulLfRows) {
    ASSERT_TRUE(import("noLastLineEnd.tlf2"));
    size_t length = 0;
    uint16_t attributes = 0;
    const uint8_t* data = rfs_getFile(TLF_FILE_NAME, &length, &attributes);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(attributes, 0x8000);
    std::string original = readFile(testFile("noLastLineEnd.tlf2"));
    // Tabs become NULs one for one and CR LF becomes NUL LF, so rows keep their length. Only the
    // last row, which had no line end, grows by the two bytes checked next.
    ASSERT_EQ(length, original.size() + 2);
    EXPECT_EQ(data[length - 2], 0);
    EXPECT_EQ(data[length - 1], '\n');
    EXPECT_EQ(std::memchr(data, '\t', length), nullptr);
    EXPECT_EQ(std::memchr(data, '\r', length), nullptr);
    // The unterminated last row is selected like the others.
    ASSERT_TRUE(tlf_selectLanguage(1));
    EXPECT_STREQ(tlf_translate(1376), "Řēšēřvē 76");
    // The text is used in place and not copied, so the pointer must lie within the stored file.
    EXPECT_TRUE(inStoredFile(tlf_translate(1376)));
}

TEST_F(TlfTest, SelectionPointsIntoTheStoredFileAndFallsBack) {
    ASSERT_TRUE(import("emptyCells.tlf2"));
    // Language 1 is selected first so that its texts are present when language 2 has nothing of
    // its own to offer.
    ASSERT_TRUE(tlf_selectLanguage(1));
    EXPECT_STREQ(tlf_translate(MOMENT_PLEASE), PSEUDO_MOMENT_PLEASE) << "language 1 has its own cell";
    EXPECT_TRUE(inStoredFile(tlf_translate(MOMENT_PLEASE)));
    // Drops the lines of the import and the first selection; the count below covers the second
    // selection only.
    clearLog();
    ASSERT_TRUE(tlf_selectLanguage(2));
    EXPECT_EQ(tlf_getSelectedLanguage(), 2);
    // Language 2's cell empty: language 0's cell.
    EXPECT_STREQ(tlf_translate(3), tlf_builtInText(3));
    EXPECT_TRUE(inStoredFile(tlf_translate(3)));
    // Both empty: the text it had (language 1's).
    EXPECT_STREQ(tlf_translate(MOMENT_PLEASE), PSEUDO_MOMENT_PLEASE);
    // A row without any usable cell keeps the earlier text, so what is shown here depends on which
    // language was selected before.
    EXPECT_STREQ(tlf_translate(OUT_OF_USE), "ŌŪŤ ŌF ŪŠĒ");
    EXPECT_STREQ(tlf_getLanguageName(2), "PSEUDO 2");
    auto lines = tlfLines();
    ASSERT_EQ(lines.size(), 1u) << logText();
    EXPECT_EQ(lines[0].text, "Selected language 2 has 1377 lines, expected: 1377");
    EXPECT_EQ(lines[0].moduleAndType, TLF_NOTICE);
}

struct SelectCase {
    const char* file;
    std::vector<LogLine> lines;
};

// Selection succeeds with every one of these files; the differences are in the log and in the
// texts used. A missing row gives 1376 lines and an unknown one 1378 instead of 1377. The
// out-of-order file has the right number and is still reported, so the count alone doesn't decide.
// Rows refused for their arguments don't cause the final warning.
TEST_F(TlfTest, SelectionTable) {
    const std::vector<SelectCase> cases = {
        {"missingRow.tlf2",
         {{TLF_NOTICE, "Selected language 1 has 1376 lines, expected: 1377"},
          {TLF_WARNING, "The tlf file doesn't match entirely"}}},
        {"unknownRow.tlf2",
         {{TLF_WARNING, "New unused tlf entry 7.7.7"},
          {TLF_NOTICE, "Selected language 1 has 1378 lines, expected: 1377"},
          {TLF_WARNING, "The tlf file doesn't match entirely"}}},
        {"outOfOrder.tlf2",
         {{TLF_NOTICE, "Selected language 1 has 1377 lines, expected: 1377"},
          {TLF_WARNING, "The tlf file doesn't match entirely"}}},
        {"tooMany.tlf2",
         {{TLF_ERROR, "Too many tlf entries"},
          {TLF_NOTICE, "Selected language 1 has 1380 lines, expected: 1377"},
          {TLF_WARNING, "The tlf file doesn't match entirely"}}},
        {"wrongConversion.tlf2",
         {{TLF_WARNING, "tlf entry 0.1.3.1 takes other arguments; built-in text kept"},
          {TLF_WARNING, "tlf entry 2.2.1.1 takes other arguments; built-in text kept"},
          {TLF_WARNING, "tlf entry 2.8.5.2 takes other arguments; built-in text kept"},
          {TLF_WARNING, "tlf entry 3.13.9 takes other arguments; built-in text kept"},
          {TLF_NOTICE, "Selected language 1 has 1377 lines, expected: 1377"}}},
    };
    for (const auto& c : cases) {
        freshRoot();
        ASSERT_TRUE(import(c.file)) << c.file << logText();
        // Removes the import's lines, so that only those of the selection are compared.
        clearLog();
        ASSERT_TRUE(tlf_selectLanguage(1)) << c.file;
        auto lines = tlfLines();
        ASSERT_EQ(lines.size(), c.lines.size()) << c.file << "\n" << logText();
        for (size_t i = 0; i < lines.size(); i++) {
            EXPECT_EQ(lines[i].moduleAndType, c.lines[i].moduleAndType) << c.file << ": " << lines[i].text;
            EXPECT_EQ(lines[i].text, c.lines[i].text) << c.file;
        }
        std::string file = c.file;
        if (file == "missingRow.tlf2") {
            // Compares the pointers: the entry still uses the built-in text itself and not an
            // equal copy from the file.
            EXPECT_EQ(tlf_translate(MOMENT_PLEASE), tlf_builtInText(MOMENT_PLEASE)) << "keeps its text";
            // The row after the gap must still reach its own entry, not the one before.
            EXPECT_STREQ(tlf_translate(MOMENT_PLEASE + 1), "ÇĹŌŠĒ ĎŌŌŘ ĹŌÇĶ");
        } else if (file == "outOfOrder.tlf2") {
            // Exchanged rows go by their identifiers and not by their place. The last entry shows
            // that the rows behind them are assigned correctly again.
            EXPECT_STREQ(tlf_translate(tlf_indexFromString("3.2")), "ŶĒŠ");
            EXPECT_STREQ(tlf_translate(tlf_indexFromString("3.2.1")), "ŃŌ");
            EXPECT_STREQ(tlf_translate(1376), "Řēšēřvē 76");
        } else if (file == "tooMany.tlf2") {
            // The expected index restarts at 0: the rows after it are searched.
            EXPECT_STREQ(tlf_translate(2), "AGAIN");
        } else if (file == "wrongConversion.tlf2") {
            for (const char* id : {"0.1.3.1", "2.2.1.1", "2.8.5.2", "3.13.9"}) {
                int16_t i = tlf_indexFromString(id);
                // The built-in text stays because a text with other conversions would read the
                // caller's arguments wrongly when formatted.
                EXPECT_EQ(tlf_translate(i), tlf_builtInText(i)) << id;
            }
            // A neighbouring row whose conversions do match is taken over, so the refusal concerns
            // single entries and not the file.
            EXPECT_STREQ(tlf_translate(tlf_indexFromString("2.2.1.2")), "KOPIE %s");
            char out[64];
            // Formats with the built-in text that was kept, which takes the number 3 as its
            // argument.
            tlf_format(tlf_indexFromString("2.8.5.2"), out, sizeof out, 3);
            EXPECT_STREQ(out, "3 FILE(S) IN USE");
        }
    }
}

TEST_F(TlfTest, LanguageNumbersAndAnalysis) {
    // Before any import there are no languages: names give the placeholder and even language 0
    // can't be selected.
    EXPECT_EQ(tlf_getNumberOfLanguages(), 0);
    EXPECT_STREQ(tlf_getLanguageName(0), "tlf?");
    EXPECT_FALSE(tlf_selectLanguage(0));
    ASSERT_TRUE(import("four.tlf2"));
    EXPECT_EQ(tlf_getNumberOfLanguages(), 4);
    EXPECT_STREQ(tlf_getLanguageName(0), "ENGLISH");
    EXPECT_STREQ(tlf_getLanguageName(3), "PSEUDO 3");
    // With four languages the valid numbers are 0 to 3, so 4 gives the placeholder.
    EXPECT_STREQ(tlf_getLanguageName(4), "tlf?");
    EXPECT_STREQ(tlf_getLanguageCode(3), "xc");
    ASSERT_TRUE(tlf_selectLanguage(3));
    clearLog();
    // One past the last language is refused; the selection made before and its number must stay.
    EXPECT_FALSE(tlf_selectLanguage(4));
    EXPECT_EQ(tlf_getSelectedLanguage(), 3) << "recorded only on success";
    ASSERT_EQ(tlfLines().size(), 1u);
    EXPECT_EQ(tlfLines()[0].text, "language 4 unavailable");
    EXPECT_EQ(tlfLines()[0].moduleAndType, TLF_ERROR);
}

TEST_F(TlfTest, NamesAfterTheFirstGroupOneRowAreNotComplete) {
    // Codes row after a row beginning with 1.
    putOnMedium("late.tlf2", "0.0\tENGLISH\tDEUTSCH\r\n0.0.0\tV\tV\r\n1\tOPERATOR MENU\tBEDIENER\r\n0.0.1\ten\tde\r\n");
    // Every row has three columns, so the import accepts the file. The fault shows only in the
    // analysis.
    ASSERT_TRUE(tlf_createTranslationsFile("late.tlf2", false));
    finishStore();
    clearLog();
    // The names come before the row that begins with 1 and are found, hence 2 languages. The codes
    // come after it and aren't looked at any more, hence 0 codes.
    tlf_analyzeAvailableLanguages();
    ASSERT_EQ(tlfLines().size(), 1u) << logText();
    EXPECT_EQ(tlfLines()[0].text, "tlf not complete; found 2 languages and 0 language codes");
    EXPECT_EQ(tlfLines()[0].moduleAndType, TLF_WARNING);
}

TEST_F(TlfTest, FailedImportLeavesFileAndSelection) {
    ASSERT_TRUE(import("bom3.tlf2"));
    ASSERT_TRUE(tlf_selectLanguage(1));
    ASSERT_TRUE(tlf_selectSecondaryLanguage("xb"));
    size_t length = 0;
    // The pointers are kept and compared below, which proves that the file stayed in place and the
    // texts were not set anew, not just that they read the same.
    const uint8_t* before = rfs_getFile(TLF_FILE_NAME, &length, nullptr);
    const char* text = tlf_translate(MOMENT_PLEASE);
    const char* secondary = tlf_translateSecondary(MOMENT_PLEASE);
    clearLog();
    // Even with replace requested, a file that can't be read must not cost the present
    // translations. The next attempt is read but fails on its format.
    EXPECT_FALSE(tlf_createTranslationsFile("nothing.tlf2", true));
    putOnMedium("missingTab.tlf2", readFile(testFile("missingTab.tlf2")));
    EXPECT_FALSE(tlf_createTranslationsFile("missingTab.tlf2", true));
    // A good file this time, so that the refusal further down can only come from the busy file
    // system.
    putOnMedium("bom3.tlf2", readFile(testFile("bom3.tlf2")));
    EXPECT_FALSE(tlf_importPending());
    EXPECT_EQ(rfs_getFile(TLF_FILE_NAME, nullptr, nullptr), before);
    EXPECT_EQ(tlf_translate(MOMENT_PLEASE), text);
    EXPECT_EQ(tlf_translateSecondary(MOMENT_PLEASE), secondary);
    EXPECT_EQ(tlf_getSelectedLanguage(), 1);
    EXPECT_EQ(tlf_getSecondaryLanguage(), 2);
    EXPECT_EQ(tlf_getNumberOfLanguages(), 3);
    // A busy file system refuses the store before anything changes.
    static const uint8_t other[5000] = {1};
    // This store is still in progress until finishStore(), which keeps the file system busy during
    // the import attempt below.
    ASSERT_TRUE(rfs_storeFile("other", other, sizeof other, 0, true));
    EXPECT_FALSE(tlf_createTranslationsFile("bom3.tlf2", true));
    finishStore();
    EXPECT_EQ(tlf_translate(MOMENT_PLEASE), text);
    EXPECT_EQ(tlf_getNumberOfLanguages(), 3);
    // Present languages stop an import without replace.
    clearLog();
    // With nothing else running, only the translations already present can stop this import.
    EXPECT_FALSE(tlf_createTranslationsFile("bom3.tlf2", false));
    ASSERT_EQ(tlfLines().size(), 1u);
    EXPECT_EQ(tlfLines()[0].text, "Translations already present");
}

TEST_F(TlfTest, ReimportUnderALiveSelection) {
    ASSERT_TRUE(import("bom3.tlf2"));
    ASSERT_TRUE(tlf_selectLanguage(2));
    ASSERT_TRUE(tlf_selectSecondaryLanguage("xa"));
    putOnMedium("four.tlf2", readFile(testFile("four.tlf2")));
    // Returns while the store is still under way; the checks up to finishStore() look at this
    // state in between.
    ASSERT_TRUE(tlf_createTranslationsFile("four.tlf2", true));
    // While the old file is replaced nothing points into it.
    for (int16_t i = 0; i < TLF_NUMBER_OF_ENTRIES; i++) {
        // Every entry, primary and secondary, must be back at its built-in text. A pointer into
        // the old file would become invalid while that file is replaced.
        ASSERT_EQ(tlf_translate(i), tlf_builtInText(i)) << i;
        ASSERT_EQ(tlf_translateSecondary(i), tlf_builtInText(i)) << i;
    }
    EXPECT_EQ(tlf_getNumberOfLanguages(), 0);
    finishStore();
    // Must follow the end of the store. It analyzes the new file and selects the earlier languages
    // again: primary 2 and secondary 1, the place of code "xa".
    tlf_finishImport();
    EXPECT_EQ(tlf_getNumberOfLanguages(), 4);
    EXPECT_EQ(tlf_getSelectedLanguage(), 2);
    EXPECT_EQ(tlf_getSecondaryLanguage(), 1);
    for (int16_t i = 0; i < TLF_NUMBER_OF_ENTRIES; i++) {
        const char* p = tlf_translate(i);
        const char* s = tlf_translateSecondary(i);
        // Checks all entries, as a single pointer left over from the old file would lie in neither
        // place.
        ASSERT_TRUE(inStoredFile(p) || isBuiltIn(p)) << i;
        ASSERT_TRUE(inStoredFile(s) || isBuiltIn(s)) << i;
    }
    for (uint8_t l = 0; l < tlf_getNumberOfLanguages(); l++) {
        // Names and codes are used in place too, so they must point into the new file.
        EXPECT_TRUE(inStoredFile(tlf_getLanguageName(l)));
        EXPECT_TRUE(inStoredFile(tlf_getLanguageCode(l)));
    }
}

TEST_F(TlfTest, SecondaryLanguage) {
    ASSERT_TRUE(import("emptyCells.tlf2"));
    ASSERT_TRUE(tlf_selectLanguage(1));
    EXPECT_EQ(tlf_getSecondaryLanguage(), TLF_NO_LANGUAGE);
    // Without a secondary language the secondary text is the primary one, down to the same
    // pointer.
    EXPECT_EQ(tlf_translateSecondary(MOMENT_PLEASE), tlf_translate(MOMENT_PLEASE));
    clearLog();
    // Null, an empty code and a control character are turned away without a log line. A proper
    // code that isn't found is logged as an error.
    EXPECT_FALSE(tlf_selectSecondaryLanguage(nullptr));
    EXPECT_FALSE(tlf_selectSecondaryLanguage(""));
    EXPECT_FALSE(tlf_selectSecondaryLanguage("\x01"));
    EXPECT_TRUE(tlfLines().empty()) << "fails silently";
    EXPECT_FALSE(tlf_selectSecondaryLanguage("XB")) << "codes compare exactly";
    ASSERT_EQ(tlfLines().size(), 1u);
    EXPECT_EQ(tlfLines()[0].text, "Secondary language XB not found");
    EXPECT_EQ(tlfLines()[0].moduleAndType, TLF_ERROR);
    clearLog();
    ASSERT_TRUE(tlf_selectSecondaryLanguage("xb"));
    EXPECT_EQ(tlf_getSecondaryLanguage(), 2);
    // Looks at the last line only, as the selection may log other lines before it.
    EXPECT_EQ(tlfLines().back().text, "Selected secondary language 2: xb");
    EXPECT_EQ(tlfLines().back().moduleAndType, TLF_NOTICE);
    EXPECT_EQ(tlf_getSelectedLanguage(), 1) << "the primary language stays";
    // Language 2's own cells (names) and language 0's where its cell is empty.
    EXPECT_STREQ(tlf_translateSecondary(0), "PSEUDO 2");
    EXPECT_STREQ(tlf_translateSecondary(3), tlf_builtInText(3));
    // No secondary text at all (both cells empty): the selected language's.
    EXPECT_STREQ(tlf_translateSecondary(MOMENT_PLEASE), PSEUDO_MOMENT_PLEASE);
    // The last valid index is 1376. The one behind it and a negative one give the placeholder, so
    // no array is read out of range.
    EXPECT_STREQ(tlf_translateSecondary(1377), "tlf?");
    EXPECT_STREQ(tlf_translateSecondary(-1), "tlf?");
    // A failed selection sets none first.
    EXPECT_FALSE(tlf_selectSecondaryLanguage("zz"));
    EXPECT_EQ(tlf_getSecondaryLanguage(), TLF_NO_LANGUAGE);
    EXPECT_EQ(tlf_translateSecondary(0), tlf_translate(0));
}

// Goes through all entries with a file meant to translate every one. Each text must take the same
// arguments as the built-in one, since callers pass those whatever the language.
TEST_F(TlfTest, PseudoLocaleTakesEveryText) {
    ASSERT_TRUE(import("pseudo.tlf2"));
    ASSERT_TRUE(tlf_selectLanguage(1));
    int translated = 0;
    for (int16_t i = 0; i < TLF_NUMBER_OF_ENTRIES; i++) {
        const char* t = tlf_translate(i);
        ASSERT_TRUE(tlf_sameConversions(t, tlf_builtInText(i))) << i;
        // Counts the texts that really differ. Otherwise a selection that kept all built-in texts
        // would pass as well, because those trivially match themselves.
        if (std::strcmp(t, tlf_builtInText(i)) != 0) translated++;
    }
    // A bound and not the full 1377, which leaves room for entries that read the same in both
    // languages.
    EXPECT_GT(translated, 1300);
}

}  // namespace
}  // namespace tlf_test
