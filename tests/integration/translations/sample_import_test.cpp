// The sample translation file on the sample update medium ("standard/Recipe")
// is imported into a real flash image file; German is selected. A fresh
// process (this test program again) over the same image finds the stored
// file and selects German again.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "drv/flashImage.h"
#include "romfs/romfs.h"
#include "src/paths.h"
#include "src/translations.h"
#include "support/temp_root.h"

extern char** environ;

namespace {

constexpr const char* ROOT_VARIABLE = "TLF_INTEGRATION_ROOT";

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns the index of the code in the language code table, or TLF_NO_LANGUAGE when no entry
// matches exactly.
uint8_t languageOfCode(const char* code) {
    for (uint8_t l = 0; l < tlf_getNumberOfLanguageCodes(); l++) {
        if (std::strcmp(tlf_getLanguageCode(l), code) == 0) return l;
    }
    return TLF_NO_LANGUAGE;
}

// Both tests start through this same sequence, so the same root leads the fresh process to the
// same image. The root comes first, then the flash, the file system on it, and the translations
// last.
void startFileSystem(const std::string& root) {
    ASSERT_TRUE(paths_setRoot(root.c_str()));
    ASSERT_TRUE(paths_makeDataDir());
    ext_flash_setFileOps(nullptr);
    ASSERT_TRUE(ext_flash_init(nullptr));
    rfs_initFileSystem();
    tlf_init();
}

// Needs German selected and French as the secondary language; the caller does both first.
void expectGerman() {
    EXPECT_STREQ(tlf_getLanguageName(tlf_getSelectedLanguage()), "DEUTSCH");
    EXPECT_STREQ(tlf_translate(tlf_indexFromString("4.13")), "EINEN MOMENT BITTE");
    EXPECT_STREQ(tlf_translate(tlf_recipeToLanguageIndex(1)), "KAFFEE");
    // Not translated: English from the file's language 0.
    EXPECT_STREQ(tlf_translate(tlf_indexFromString("2.3.1")), "LANGUAGE");
    EXPECT_STREQ(tlf_translateSecondary(tlf_indexFromString("4.13")), "UN INSTANT SVP");
}

TEST(SampleTranslations, ImportSelectAndFindAgainInAFreshProcess) {
    tavro_test::TempRoot root;
    root.makeDirs("mnt/QMTmedium/standard/Recipe");
    root.writeFile("mnt/QMTmedium/standard/Recipe/QMTtranslations.tlf2",
                   readFile(tavro_test::sourceDir() + "/data/texts/QMTtranslations.tlf2"));
    startFileSystem(root.path());
    ASSERT_TRUE(tlf_createTranslationsFile("standard/Recipe/QMTtranslations.tlf2", false));
    // The call above only begins the store; polling rfs_readyForUse carries it on. The limit keeps
    // a store that does not finish from hanging the test.
    int steps = 0;
    while (!rfs_readyForUse() && steps < 1000000) steps++;
    EXPECT_GT(steps, 10) << "the store runs step by step";
    EXPECT_FALSE(rfs_lastStoreFailed());
    tlf_finishImport();
    ASSERT_EQ(tlf_getNumberOfLanguages(), 3);
    uint8_t german = languageOfCode("de");
    ASSERT_NE(german, TLF_NO_LANGUAGE);
    ASSERT_TRUE(tlf_selectLanguage(german));
    ASSERT_TRUE(tlf_selectSecondaryLanguage("fr"));
    expectGerman();

    // A fresh process over the same image.
    std::string self = "/proc/self/exe";
    char exe[4096];
    // readlink writes no terminating zero, so one byte is held back for it and set at index n.
    ssize_t n = readlink(self.c_str(), exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    std::string filter = "--gtest_filter=SampleTranslations.FreshProcessFindsTheStoredFile";
    std::string variable = std::string(ROOT_VARIABLE) + "=" + root.path();
    // The copy adds the variable for the child alone. This process's own environment stays
    // unchanged, so the second test skips itself here. The array holds pointers into variable,
    // which must live until the spawn.
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; e++) env.push_back(*e);
    env.push_back(variable.data());
    env.push_back(nullptr);
    char* argv[] = {exe, filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe, nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // False when a signal ended the child, so a crash is reported apart from a failed check, which
    // shows in the exit status.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the fresh process failed";
}

// Runs only as the fresh process of the test above.
TEST(SampleTranslations, FreshProcessFindsTheStoredFile) {
    const char* root = std::getenv(ROOT_VARIABLE);
    if (root == nullptr) GTEST_SKIP() << "started by ImportSelectAndFindAgainInAFreshProcess";
    startFileSystem(root);
    ASSERT_TRUE(rfs_fileExists(TLF_FILE_NAME));
    uint16_t attributes = 0;
    ASSERT_NE(rfs_getFile(TLF_FILE_NAME, nullptr, &attributes), nullptr);
    EXPECT_EQ(attributes, TLF_FILE_ATTRIBUTES);
    // Nothing is imported in this process: the languages have to come from the file already stored
    // in the image.
    tlf_analyzeAvailableLanguages();
    ASSERT_EQ(tlf_getNumberOfLanguages(), 3);
    ASSERT_TRUE(tlf_selectLanguage(languageOfCode("de")));
    ASSERT_TRUE(tlf_selectSecondaryLanguage("fr"));
    expectGerman();
}

}  // namespace
