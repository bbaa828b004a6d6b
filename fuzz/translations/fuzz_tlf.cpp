// Fuzzes the translation import: the input is a medium file that is
// imported into a disk-less flash image, analysed, every language selected
// as the primary and as the secondary language, and every index translated.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "drv/flashImage.h"
#include "romfs/romfs.h"
#include "src/paths.h"
#include "src/translations.h"

extern "C" void __wrap__Z11diag_logmsgtPKcz(uint16_t, const char*, ...);
// The log is not what is fuzzed here.
extern "C" void __wrap__Z11diag_logmsgtPKcz(uint16_t, const char*, ...) {}

namespace {

std::string mediumFile;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void setUp() {
    char dir[] = "/tmp/fuzz_tlf_XXXXXX";
    check(mkdtemp(dir) != nullptr);
    check(paths_setRoot(dir));
    std::string medium = std::string(dir) + "/mnt";
    mkdir(medium.c_str(), 0755);
    medium += "/QMTmedium";
    mkdir(medium.c_str(), 0755);
    mediumFile = medium + "/in.tlf2";
    ext_flash_setFileOps(&ext_flash_fileOpsNone);
    check(ext_flash_init(nullptr));
    rfs_initFileSystem();
}

void checkText(const char* t) {
    check(t != nullptr);
    volatile size_t n = std::strlen(t);
    (void)n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        setUp();
        ready = true;
    }
    FILE* f = std::fopen(mediumFile.c_str(), "wb");
    check(f != nullptr);
    if (size > 0) check(std::fwrite(data, 1, size, f) == size);
    std::fclose(f);

    tlf_init();
    if (tlf_createTranslationsFile("in.tlf2", true)) {
        for (int i = 0; i < 1000000 && !rfs_readyForUse(); i++) {
        }
        tlf_finishImport();
    }
    tlf_analyzeAvailableLanguages();
    uint8_t n = tlf_getNumberOfLanguages();
    check(n <= TLF_MAX_LANGUAGES);
    for (uint8_t l = 0; l <= n; l++) {
        checkText(tlf_getLanguageName(l));
        checkText(tlf_getLanguageCode(l));
        bool ok = tlf_selectLanguage(l);
        check(ok == (l < n));
        if (l < tlf_getNumberOfLanguageCodes()) tlf_selectSecondaryLanguage(tlf_getLanguageCode(l));
        for (int16_t i = -1; i <= TLF_NUMBER_OF_ENTRIES; i++) {
            const char* t = tlf_translate(i);
            const char* s = tlf_translateSecondary(i);
            checkText(t);
            checkText(s);
            // Every text takes the built-in text's arguments.
            if (i >= 0 && i < TLF_NUMBER_OF_ENTRIES) {
                check(tlf_sameConversions(t, tlf_builtInText(i)));
                check(tlf_sameConversions(s, tlf_builtInText(i)));
            }
        }
    }
    return 0;
}
