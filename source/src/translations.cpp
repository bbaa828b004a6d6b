// Translations: the built-in texts, the import of translation files, the
// language tables and the selection of the primary and secondary language.
#include "src/translations.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "romfs/romfs.h"
#include "src/builtInTexts.h"
#include "src/diagLog.h"
#include "src/mount.h"

namespace {

constexpr uint16_t TLF_LOG = LOG_TLF;
constexpr const char* UNKNOWN_TEXT = "tlf?";
constexpr const char* UNKNOWN_INDEX = "index?";
constexpr size_t CODE_COPY_SIZE = 32;

// Entries point to a built-in text or straight into a cell of the stored file; nothing is copied.
// They hold only as long as that file stays where it is.
const char* tlf_lookup[TLF_NUMBER_OF_ENTRIES];
// nullptr means no secondary text; tlf_translateSecondary then uses the primary table.
const char* tlf_secondLookup[TLF_NUMBER_OF_ENTRIES];
bool initialised = false;

// These also point into the stored file. Names come from row "0.0" and codes from row "0.0.1",
// which is why each list has its own count.
const char* languages[TLF_MAX_LANGUAGES];
const char* languageCodes[TLF_MAX_LANGUAGES];
uint8_t numberOfLanguages = 0;
uint8_t numberOfLanguageCodes = 0;
uint8_t selectedLanguage = 0;
uint8_t secondaryLanguage = TLF_NO_LANGUAGE;

// What an import in progress must select again afterwards.
bool importPending = false;
uint8_t languageBeforeImport = 0;
bool hadLanguageBeforeImport = false;
// A copy, because the code's cell lies in the file that the store deletes.
char secondaryCodeBeforeImport[CODE_COPY_SIZE];

// Drops every pointer into the stored file. selectedLanguage is left alone, so after a reset it
// may name a language whose texts are not in the table.
void resetToBuiltIn() {
    for (int i = 0; i < TLF_NUMBER_OF_ENTRIES; i++) {
        tlf_lookup[i] = tlf_builtInTexts[i];
        tlf_secondLookup[i] = nullptr;
    }
    numberOfLanguages = 0;
    numberOfLanguageCodes = 0;
    secondaryLanguage = TLF_NO_LANGUAGE;
    initialised = true;
}

// Lets the public functions work before tlf_init has run, when the tables still hold null
// pointers.
void ensureInitialised() {
    if (!initialised) resetToBuiltIn();
}

// ---- the stored file: cells are NUL-terminated, a row ends with NUL LF.

struct StoredFile {
    const char* start;
    // One past the final LF.
    const char* end;
};

bool getStoredFile(StoredFile* file) {
    size_t length = 0;
    const uint8_t* data = rfs_getFile(TLF_FILE_NAME, &length, nullptr);
    if (data == nullptr || length == 0) return false;
    // Every cell must be terminated inside the file.
    if (length < 2 || data[length - 1] != '\n' || data[length - 2] != 0) {
        diag_logmsg(TLF_LOG | LOG_ERROR, "Stored translations are not terminated");
        return false;
    }
    file->start = reinterpret_cast<const char*>(data);
    file->end = file->start + length;
    return true;
}

// One row: walks its cells. The file is known to end with NUL LF.
struct RowReader {
    // Start of the next unread cell. rowEnded becomes true as soon as the row's last cell has been
    // handed out, with pos already at the next row.
    const char* pos;
    const char* end;
    bool rowEnded;

    // The next cell of the current row, nullptr at the row's end.
    const char* nextCell() {
        if (rowEnded || pos >= end) return nullptr;
        const char* cell = pos;
        const char* nul = static_cast<const char*>(std::memchr(pos, 0, static_cast<size_t>(end - pos)));
        if (nul == nullptr) {  // cannot happen in a terminated file
            pos = end;
            rowEnded = true;
            return nullptr;
        }
        pos = nul + 1;
        // Only an LF directly behind a cell's NUL ends the row; one inside a cell is text. For "a
        // NUL b NUL LF" the calls return "a", "b" and then nullptr. An empty cell comes back as
        // "", not nullptr.
        if (pos < end && *pos == '\n') {
            pos++;
            rowEnded = true;
        }
        return cell;
    }
    // Skips the rest of the row; false at the end of the file.
    bool nextRow() {
        // Reads off the cells the caller left, so a row may be abandoned at any column. The break
        // keeps the loop from running on when the data ends without a row end.
        while (!rowEnded) {
            if (nextCell() == nullptr) break;
        }
        rowEnded = false;
        return pos < end;
    }
};

// ---- printf conversions

// Reads one conversion behind the '%' at *p into spec; *p moves behind it.
// Returns 1 for a conversion, 0 for "%%", -1 for anything not accepted.
int readConversion(const char** p, char* spec, size_t specSize) {
    // Copies flags, width, precision, length and letter as written, so "%-5.2f" gives exactly that
    // in spec. On -1, *p stays at the '%'.
    const char* s = *p + 1;
    if (*s == '%') {
        *p = s + 1;
        return 0;
    }
    size_t n = 0;
    bool overflow = false;
    auto put = [&](char c) {
        // Keeps one byte for the terminator: a 32-byte spec takes 31 characters. Anything longer
        // is refused below, as two cut-off specs could look equal.
        if (n + 1 < specSize) {
            spec[n++] = c;
        } else {
            overflow = true;
        }
    };
    put('%');
    while (*s != 0 && std::strchr("-+ #0'", *s) != nullptr) put(*s++);
    while (*s >= '0' && *s <= '9') put(*s++);
    if (*s == '.') {
        put(*s++);
        while (*s >= '0' && *s <= '9') put(*s++);
    }
    // The doubled lengths come first; taking a single 'l' from "%lld" would leave the second 'l'
    // to fail as a conversion letter.
    if ((s[0] == 'h' && s[1] == 'h') || (s[0] == 'l' && s[1] == 'l')) {
        put(*s++);
        put(*s++);
    } else if (*s != 0 && std::strchr("hlLjzt", *s) != nullptr) {
        put(*s++);
    }
    // The test for 0 is needed because strchr also finds the terminator of its set. A '*' width
    // and %n are turned down here, since neither character is in the set.
    if (*s == 0 || std::strchr("diouxXeEfFgGaAcsp", *s) == nullptr) return -1;
    put(*s++);
    if (overflow) return -1;
    spec[n] = 0;
    *p = s;
    return 1;
}

// The next conversion of text at or behind *p; 1 found, 0 none left, -1 invalid.
int nextConversion(const char** p, char* spec, size_t specSize) {
    // Goes round again only for "%%", which readConversion has already stepped over: in "100%% %d"
    // the first conversion reported is "%d".
    for (;;) {
        const char* pct = std::strchr(*p, '%');
        if (pct == nullptr) {
            *p += std::strlen(*p);
            return 0;
        }
        *p = pct;
        int r = readConversion(p, spec, specSize);
        if (r != 0) return r;
    }
}

// The text a language gives an entry, or nullptr to leave the entry as it is.
const char* checkedText(int16_t index, const char* text) {
    if (text == nullptr || text[0] == 0) return nullptr;
    if (!tlf_sameConversions(text, tlf_builtInTexts[index])) {
        diag_logmsg(TLF_LOG | LOG_WARNING, "tlf entry %s takes other arguments; built-in text kept",
                    indexes[index]);
        // Returned instead of nullptr so that it replaces the text of a language selected earlier.
        return tlf_builtInTexts[index];
    }
    return text;
}

// Linear search from the given index to the end. The -1 for a missing id can be passed on to
// tlf_translate, which answers it with UNKNOWN_TEXT.
int16_t findFrom(const char* id, int16_t from) {
    if (id == nullptr || from < 0) return -1;
    for (int16_t i = from; i < TLF_NUMBER_OF_ENTRIES; i++) {
        if (std::strcmp(indexes[i], id) == 0) return i;
    }
    return -1;
}

// Points the table at the language's cells (the selection of both lookups).
bool selectInto(const char** table, uint8_t language) {
    // Both failure exits come before the first write, so on false the table is unchanged.
    if (language >= numberOfLanguages) {
        diag_logmsg(TLF_LOG | LOG_ERROR, "language %d unavailable", language);
        return false;
    }
    StoredFile file;
    if (!getStoredFile(&file)) {
        diag_logmsg(TLF_LOG | LOG_ERROR, "language %d unavailable", language);
        return false;
    }
    RowReader row{file.start, file.end, false};
    // The index whose id the next row should carry. A file in the same order as indexes needs just
    // one comparison per row.
    int expected = 0;
    int rows = 0;
    bool mismatch = false;
    bool more = true;
    while (more) {
        const char* id = row.nextCell();
        if (id == nullptr) {
            more = row.nextRow();
            continue;
        }
        rows++;
        const char* first = nullptr;
        const char* own = nullptr;
        // Column 0 is the first language, right behind the id. All cells are read, as both the
        // first and the wanted one are needed.
        for (int column = 0;; column++) {
            const char* cell = row.nextCell();
            if (cell == nullptr) break;
            if (column == 0) first = cell;
            if (column == language) own = cell;
        }
        // A missing or empty cell falls back to the first language. If that is empty too,
        // checkedText returns nullptr and the entry stays.
        const char* text = own != nullptr && own[0] != 0 ? own : first;
        if (expected >= TLF_NUMBER_OF_ENTRIES) {
            diag_logmsg(TLF_LOG | LOG_ERROR, "Too many tlf entries");
            expected = 0;
        } else if (std::strcmp(id, indexes[expected]) == 0) {
            const char* t = checkedText(static_cast<int16_t>(expected), text);
            if (t != nullptr) table[expected] = t;
            expected++;
        } else {
            // Looks only behind expected, which then stays put. If the file lacks entry 5, the row
            // for 6 is found by this search, and so are the rows after it, each at the cost of a
            // scan. An id that expected has already passed is not found and is logged as unused.
            int16_t found = findFrom(id, static_cast<int16_t>(expected + 1));
            if (found >= 0) {
                const char* t = checkedText(found, text);
                if (t != nullptr) table[found] = t;
            } else {
                diag_logmsg(TLF_LOG | LOG_WARNING, "New unused tlf entry %s", id);
            }
            mismatch = true;
        }
        more = row.nextRow();
    }
    diag_logmsg(TLF_LOG | LOG_NOTICE, "Selected language %d has %d lines, expected: %d", language, rows,
                TLF_NUMBER_OF_ENTRIES);
    if (mismatch) diag_logmsg(TLF_LOG | LOG_WARNING, "The tlf file doesn't match entirely");
    return true;
}

bool validIndex(int16_t index) { return index >= 0 && index < TLF_NUMBER_OF_ENTRIES; }

}  // namespace

// ---------------------------------------------------------------- import

bool tlf_convertTranslationsFile(uint8_t* data, uint32_t* length, uint32_t capacity, uint32_t* storedStart) {
    // Works in place: each tab becomes NUL and each CR LF becomes NUL LF, the form RowReader
    // expects. After a failure the data may be partly converted and must not be used; *length and
    // *storedStart are written only on success.
    if (data == nullptr || length == nullptr || *length == 0 || *length > capacity) return false;
    uint32_t len = *length;
    // Looks at the first byte only. No UTF-8 sequence starts with 0xF8 or above, which also turns
    // away the UTF-16 byte order marks, FF FE and FE FF.
    if (data[0] == 0 || data[0] >= 0xF8) {
        diag_logmsg(TLF_LOG | LOG_ERROR, "Not UTF-8");
        return false;
    }
    uint32_t start = 0;
    if (len >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        diag_logmsg(TLF_LOG | LOG_DEBUG, "Skipping UTF-8 BOM");
        // Left in, the mark would become part of the first id, and "0.0" would no longer match.
        start = 3;
    }
    if (len == start) return false;
    // A last row without its line end gets one, so that its last cell is
    // terminated and its columns are checked like every other row's.
    bool lineEnd = len - start >= 2 && data[len - 2] == '\r' && data[len - 1] == '\n';
    // Data that ends in a lone CR is not completed here; the loop below rejects it as a wrong line
    // end.
    if (!lineEnd && data[len - 1] != '\r') {
        // Cannot wrap, as the length was checked against the capacity on entry.
        if (capacity - len < 2) return false;
        data[len++] = '\r';
        data[len++] = '\n';
    }
    int row = 1;
    int tabs = 0;
    int firstTabs = -1;
    for (uint32_t i = start; i < len; i++) {
        uint8_t c = data[i];
        if (c == '\t') {
            data[i] = 0;
            tabs++;
        } else if (c == '\r') {
            if (i + 1 >= len || data[i + 1] != '\n') {
                diag_logmsg(TLF_LOG | LOG_ERROR, "Line %d has incorrect line end", row);
                return false;
            }
            // The first row sets the count for all others. Tabs equal languages, since the id has
            // no tab before it: an id and two names make 2 tabs and 2 languages.
            if (firstTabs < 0) {
                firstTabs = tabs;
            } else if (tabs != firstTabs) {
                diag_logmsg(TLF_LOG | LOG_ERROR, "Line %d has %d columns instead of %d", row, tabs, firstTabs);
                return false;
            }
            data[i] = 0;
            // Steps over the LF, which stays in the data as the row's end mark.
            i++;
            tabs = 0;
            row++;
        }
    }
    diag_logmsg(TLF_LOG | LOG_NOTICE, "%d translations available", firstTabs);
    *storedStart = start;
    *length = len - start;
    return true;
}

bool tlf_createTranslationsFile(const char* mediumPath, bool replace) {
    ensureInitialised();
    if (numberOfLanguages > 0) {
        diag_logmsg(TLF_LOG | LOG_NOTICE, "Translations already present");
        if (!replace) return false;
    }
    diag_logmsg(TLF_LOG | LOG_NOTICE, "Reading tlf from medium");
    uint32_t bytes = 0;
    uint8_t* data = mnt_loadFile(mediumPath, &bytes);
    if (data == nullptr) {
        diag_logmsg(TLF_LOG | LOG_ERROR, "Reading tlf failed");
        return false;
    }
    uint32_t capacity = 0;
    uint8_t* buffer = mnt_getFileBuffer(&capacity);
    // Only the shared file buffer is known to have room behind the data. With any other pointer
    // the capacity is the file's own length, so a file without its last line end is refused.
    if (buffer != data) capacity = bytes;
    uint32_t start = 0;
    if (!tlf_convertTranslationsFile(data, &bytes, capacity, &start)) {
        diag_logmsg(TLF_LOG | LOG_ERROR, "tlf format error");
        return false;
    }
    // Only an idle file system takes the store; the selection stays as it is.
    if (!rfs_readyForUse()) {
        diag_logmsg(TLF_LOG | LOG_ERROR, "Translations not stored; ROM is busy");
        return false;
    }
    // Storing deletes the old file first: nothing may point into it from here on.
    if (!importPending) {
        // Skipped while an import is pending: the tables are then already reset, and saving again
        // would replace the remembered selection with an empty one.
        languageBeforeImport = selectedLanguage;
        hadLanguageBeforeImport = numberOfLanguages > 0;
        secondaryCodeBeforeImport[0] = 0;
        if (secondaryLanguage < numberOfLanguageCodes) {
            std::snprintf(secondaryCodeBeforeImport, sizeof secondaryCodeBeforeImport, "%s",
                          languageCodes[secondaryLanguage]);
        }
    }
    resetToBuiltIn();
    importPending = true;
    if (!rfs_storeFile(TLF_FILE_NAME, data + start, bytes, TLF_FILE_ATTRIBUTES, true)) {
        // Refused (or failed at once): select again in what is stored now.
        tlf_finishImport();
        return false;
    }
    // True means only that the store was accepted. The languages are listed and selected again
    // when tlf_finishImport is called.
    return true;
}

void tlf_finishImport() {
    ensureInitialised();
    importPending = false;
    // Must come before the selections, which check the language number and look up the code in the
    // lists filled here.
    tlf_analyzeAvailableLanguages();
    if (numberOfLanguages == 0) return;
    // The primary language returns by number, or as 0 if the new file has fewer: number 3 of a
    // file that now holds two becomes 0. The secondary returns by code, so it is found even if its
    // column has moved.
    uint8_t language = hadLanguageBeforeImport && languageBeforeImport < numberOfLanguages ? languageBeforeImport : 0;
    tlf_selectLanguage(language);
    if (secondaryCodeBeforeImport[0] != 0) tlf_selectSecondaryLanguage(secondaryCodeBeforeImport);
}

bool tlf_importPending() { return importPending; }

// ---------------------------------------------------------------- languages

void tlf_init() {
    resetToBuiltIn();
    selectedLanguage = 0;
    importPending = false;
}

void tlf_analyzeAvailableLanguages() {
    ensureInitialised();
    numberOfLanguages = 0;
    numberOfLanguageCodes = 0;
    StoredFile file;
    if (!getStoredFile(&file)) return;
    RowReader row{file.start, file.end, false};
    bool names = false, codes = false;
    bool more = true;
    while (more) {
        const char* id = row.nextCell();
        if (id == nullptr) {
            more = row.nextRow();
            continue;
        }
        // The scan stops at the first id that begins with '1', so both language rows must stand
        // before it.
        if (id[0] == '1') break;
        const bool isNames = std::strcmp(id, "0.0") == 0;
        const bool isCodes = std::strcmp(id, "0.0.1") == 0;
        if (isNames || isCodes) {
            const char** list = isNames ? languages : languageCodes;
            uint8_t& count = isNames ? numberOfLanguages : numberOfLanguageCodes;
            count = 0;
            // Cells beyond TLF_MAX_LANGUAGES are not listed; nextRow skips them.
            for (const char* cell = row.nextCell(); cell != nullptr && count < TLF_MAX_LANGUAGES;
                 cell = row.nextCell()) {
                list[count++] = cell;
            }
            (isNames ? names : codes) = true;
            if (names && codes) {
                diag_logmsg(TLF_LOG | LOG_DEBUG, "Found %d languages and %d language codes", numberOfLanguages,
                            numberOfLanguageCodes);
                return;
            }
        }
        more = row.nextRow();
    }
    // Whatever was found stays in the lists, so names without codes can still be selected by
    // number.
    diag_logmsg(TLF_LOG | LOG_WARNING, "tlf not complete; found %d languages and %d language codes",
                numberOfLanguages, numberOfLanguageCodes);
}

uint8_t tlf_getNumberOfLanguages() { return numberOfLanguages; }
uint8_t tlf_getNumberOfLanguageCodes() { return numberOfLanguageCodes; }

const char* tlf_getLanguageName(uint8_t language) {
    return language < numberOfLanguages ? languages[language] : UNKNOWN_TEXT;
}

const char* tlf_getLanguageCode(uint8_t language) {
    return language < numberOfLanguageCodes ? languageCodes[language] : UNKNOWN_TEXT;
}

bool tlf_selectLanguage(uint8_t language) {
    ensureInitialised();
    // On failure both the texts and the selected number stay as they were.
    if (!selectInto(tlf_lookup, language)) return false;
    selectedLanguage = language;
    return true;
}

uint8_t tlf_getSelectedLanguage() { return selectedLanguage; }

bool tlf_selectSecondaryLanguage(const char* code) {
    ensureInitialised();
    // Cleared before anything is checked, so unlike the primary selection a failed call leaves no
    // secondary language.
    secondaryLanguage = TLF_NO_LANGUAGE;
    for (auto& t : tlf_secondLookup) t = nullptr;
    // A null or empty code thus switches the secondary language off without a log line. The cast
    // keeps UTF-8 bytes from 0x80 up from counting as negative.
    if (code == nullptr || static_cast<uint8_t>(code[0]) < ' ') return false;
    for (uint8_t i = 0; i < numberOfLanguageCodes; i++) {
        if (std::strcmp(languageCodes[i], code) != 0) continue;
        // The position in the code row is used as the language column, so both language rows must
        // list the languages in the same order.
        if (selectInto(tlf_secondLookup, i)) {
            secondaryLanguage = i;
            diag_logmsg(TLF_LOG | LOG_NOTICE, "Selected secondary language %d: %s", i, code);
            return true;
        }
    }
    diag_logmsg(TLF_LOG | LOG_ERROR, "Secondary language %s not found", code);
    return false;
}

uint8_t tlf_getSecondaryLanguage() { return secondaryLanguage; }

// ---------------------------------------------------------------- texts

const char* tlf_translate(int16_t index) {
    if (!validIndex(index)) return UNKNOWN_TEXT;
    ensureInitialised();
    return tlf_lookup[index];
}

const char* tlf_translateSecondary(int16_t index) {
    if (!validIndex(index)) return UNKNOWN_TEXT;
    ensureInitialised();
    if (secondaryLanguage != TLF_NO_LANGUAGE && tlf_secondLookup[index] != nullptr) return tlf_secondLookup[index];
    return tlf_lookup[index];
}

const char* tlf_builtInText(int16_t index) { return validIndex(index) ? tlf_builtInTexts[index] : UNKNOWN_TEXT; }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// The format is a text whose conversions equal those of the built-in text
// (checked at selection), so the caller's arguments fit whichever language.
int tlf_format(int16_t index, char* buffer, size_t size, ...) {
    va_list args;
    va_start(args, size);
    // An invalid index makes UNKNOWN_TEXT the format; it has no conversions, so the arguments are
    // ignored. The result is the length needed, which can exceed size when the text was cut.
    int n = std::vsnprintf(buffer, size, tlf_translate(index), args);
    va_end(args);
    return n;
}

int tlf_formatSecondary(int16_t index, char* buffer, size_t size, ...) {
    va_list args;
    va_start(args, size);
    int n = std::vsnprintf(buffer, size, tlf_translateSecondary(index), args);
    va_end(args);
    return n;
}
#pragma GCC diagnostic pop

// ---------------------------------------------------------------- indices

int16_t tlf_indexFromString(const char* id) {
    if (id == nullptr || id[0] < '0' || id[0] > '5') return -1;
    // The range check above keeps the digit inside 0..5. The search begins at that digit's entry
    // in startLookup, so "4.17.1" starts at startLookup[4].
    return findFrom(id, startLookup[id[0] - '0']);
}

const char* tlf_translateId(const char* id) { return tlf_translate(tlf_indexFromString(id)); }

int16_t tlf_findIndexBySubindices(const char* prefix, uint16_t subIndex, int16_t startIndex) {
    if (prefix == nullptr || !validIndex(startIndex)) return -1;
    char id[TLF_MAX_ID_LENGTH + 1];
    int n = std::snprintf(id, sizeof id, "%s.%d", prefix, subIndex);
    // "4.17" with 3 gives "4.17.3". An id that does not fit is refused, as its shortened form
    // could match another entry.
    if (n < 0 || static_cast<size_t>(n) > TLF_MAX_ID_LENGTH) return -1;
    return findFrom(id, startIndex);
}

const char* tlf_translateBySubindex(const char* prefix, uint16_t subIndex, int16_t startIndex) {
    return tlf_translate(tlf_findIndexBySubindices(prefix, subIndex, startIndex));
}

const char* tlf_getIndexAsString(int16_t index) { return validIndex(index) ? indexes[index] : UNKNOWN_INDEX; }

// Plain addition without a range check, as in the two functions below; the caller must keep the
// number within its group.
int16_t tlf_recipeToLanguageIndex(uint8_t recipe) { return static_cast<int16_t>(TLF_INDEX_RECIPES + recipe); }
int16_t tlf_ingredientToLanguageIndex(uint8_t ingredient) {
    return static_cast<int16_t>(TLF_INDEX_INGREDIENTS + ingredient);
}
int16_t tlf_monthToLanguageIndex(uint8_t month) { return static_cast<int16_t>(TLF_INDEX_MONTHS + month); }

// Day 2 looks for "4.17.2" from TLF_INDEX_DAYS on; a day without an entry gives UNKNOWN_TEXT.
const char* tlf_getDayOfTheWeek(uint8_t day) { return tlf_translateBySubindex("4.17", day, TLF_INDEX_DAYS); }

// ---------------------------------------------------------------- checks

bool tlf_conversionsValid(const char* text) {
    if (text == nullptr) return false;
    char spec[32];
    const char* p = text;
    int r;
    // Each pass consumes one valid conversion; the loop ends with 0 at the end of the text or -1
    // at the first invalid one.
    while ((r = nextConversion(&p, spec, sizeof spec)) == 1) {
    }
    return r == 0;
}

bool tlf_sameConversions(const char* text, const char* reference) {
    if (text == nullptr || reference == nullptr) return false;
    char a[32], b[32];
    const char* p = text;
    const char* q = reference;
    for (;;) {
        int ra = nextConversion(&p, a, sizeof a);
        int rb = nextConversion(&q, b, sizeof b);
        // Unequal results mean that one text has run out of conversions before the other.
        if (ra < 0 || rb < 0 || ra != rb) return false;
        if (ra == 0) return true;
        // Specs must match character for character and in the same order: "%5d" does not match
        // "%d", nor "%s %d" the text "%d %s". Ordinary text and "%%" do not count.
        if (std::strcmp(a, b) != 0) return false;
    }
}
