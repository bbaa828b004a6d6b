// tlf-textgen: the one source of the built-in texts (data/texts/en.tsv) and
// of the sample translations (data/texts/<code>.tsv) to
//   tables DIR OUT.cpp      the C++ tables: IDs, built-in texts, group starts
//   sample DIR OUT.tlf2     the sample translation file (English, German, French)
//   tests DIR OUT_DIR       the translation files the tests import
//   check DIR               the checks alone
//   convert IN.tlf2 OUT     the stored form of a translation file, made by
//                           the product's own import conversion
// Every mode but convert checks first and fails with a message naming the
// file, line and ID: the IDs must be exactly the 1,377 of the ID list in
// order; every character must be one the built-in fonts draw (U+0020 ..
// U+017D less the absent code points) or the euro sign; texts must be real
// (no empty text outside a short list, no placeholder); conversions valid,
// and translated texts must take the same conversions as the English ones.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/translations.h"

namespace {

constexpr const char* ID_RANGES =
    "0.0, 0.0.1, 0.0.0, 0.1.0, 0.1.0.1, 0.1.1, 0.1.1.1, 0.1.2, 0.1.2.0, 0.1.3, 0.1.3.0, "
    "0.1.3.1, 0.1.4, 0.1.4.1, 0.1.4.1.1 to 0.1.4.1.4, 0.1.4.2, 0.1.4.2.1 to 0.1.4.2.11, "
    "0.1.4.3, 0.1.4.4, 0.1.4.4.1 to 0.1.4.4.13, 0.1.5, 1, 1.0, 1.1, 1.1.0 to 1.1.11, 1.2, "
    "1.2.0, 1.2.1, 1.2.1.0 to 1.2.1.2, 1.2.2, 1.2.2.0 to 1.2.2.4, 1.3, 1.3.0, 1.3.1, 1.4, "
    "1.4.0 to 1.4.3, 1.5, 1.5.0, 1.5.1, 1.5.1.0, 1.5.1.1, 1.5.1.1.0 to 1.5.1.1.3, 1.5.1.1.3.0, "
    "1.5.1.1.3.1, 1.5.1.1.3.1.1, 1.5.1.1.3.2 to 1.5.1.1.3.6, 1.5.1.1.4, "
    "1.5.1.1.4.0 to 1.5.1.1.4.14, 1.5.1.1.5 to 1.5.1.1.7, 1.5.1.2, 1.5.1.2.0 to 1.5.1.2.5, "
    "1.5.1.3.0, 1.5.1.3, 1.5.1.3.1, 1.5.1.4, 1.5.1.4.0 to 1.5.1.4.2, 1.5.2, "
    "1.5.2.0 to 1.5.2.5, 1.5.2.5.0 to 1.5.2.5.6, 1.5.2.6 to 1.5.2.9, 1.5.3, 1.5.3.0, 1.5.3.1, "
    "1.5.3.1.1, 1.5.3.2, 1.5.3.3, 1.5.3.3.1, 1.5.3.4, 1.5.3.4.1, 1.5.4 to 1.5.8, 1.6, "
    "1.6.0 to 1.6.3, 1.7, 1.7.0 to 1.7.6, 1.99, 2, 2.0, 2.1, 2.1.0 to 2.1.4, "
    "2.1.4.0 to 2.1.4.2, 2.2, 2.2.0, 2.2.1, 2.2.1.0 to 2.2.1.5, 2.2.2, 2.2.2.0 to 2.2.2.4, "
    "2.2.2.4.1, 2.2.2.5 to 2.2.2.11, 2.2.3, 2.2.3.0 to 2.2.3.2, 2.2.3.2.0, 2.2.3.2.1, "
    "2.2.3.2.1.1, 2.2.3.2.2 to 2.2.3.2.7, 2.2.3.3, 2.2.3.3.0 to 2.2.3.3.2, 2.2.3.3.2.1, "
    "2.2.3.3.3, 2.2.3.3.3.1, 2.2.3.3.4 to 2.2.3.3.6, 2.2.3.4 to 2.2.3.6, 2.2.3.6.0, 2.2.3.6.1, "
    "2.2.3.6.1.0, 2.2.3.6.1.1, 2.2.3.6.2, 2.2.3.6.2.0, 2.2.3.6.3, 2.2.3.6.3.0 to 2.2.3.6.3.7, "
    "2.2.3.6.4, 2.2.3.6.4.0, 2.2.3.7 to 2.2.3.9, 2.2.4, 2.2.4.0, 2.2.4.1, "
    "2.2.4.1.0 to 2.2.4.1.8, 2.2.4.1.8.0 to 2.2.4.1.8.5, 2.2.4.2, 2.2.4.2.0, 2.2.4.2.1, "
    "2.2.4.3, 2.2.4.3.0, 2.2.4.3.1, 2.2.4.4, 2.2.4.4.0 to 2.2.4.4.9, 2.2.4.5, 2.2.4.5.0, "
    "2.2.4.5.1, 2.3, 2.3.0, 2.3.1, 2.3.1.0 to 2.3.1.2, 2.3.2, 2.3.2.0 to 2.3.2.6, 2.3.3, "
    "2.3.3.0 to 2.3.3.11, 2.3.4, 2.3.4.0 to 2.3.4.3, 2.3.5, 2.3.5.0, 2.3.5.1, "
    "2.3.5.1.0 to 2.3.5.1.2, 2.3.5.1.2.0 to 2.3.5.1.2.2, 2.3.5.1.3 to 2.3.5.1.7, "
    "2.3.5.1.7.0 to 2.3.5.1.7.4, 2.3.5.1.8, 2.3.5.1.8.0 to 2.3.5.1.8.5, 2.3.5.2, "
    "2.3.5.2.0 to 2.3.5.2.8, 2.3.5.3, 2.3.5.3.0, 2.3.5.3.1, 2.3.5.3.1.1, 2.3.5.3.1.2, "
    "2.3.5.3.2 to 2.3.5.3.7, 2.3.5.4, 2.3.5.4.0, 2.3.5.4.1, 2.3.5.5, 2.3.6, "
    "2.3.6.0 to 2.3.6.3, 2.3.7, 2.3.7.1 to 2.3.7.3, 2.3.8, 2.3.8.0 to 2.3.8.5, 2.3.9, "
    "2.3.9.0 to 2.3.9.4, 2.4, 2.4.0 to 2.4.3, 2.4.3.0 to 2.4.3.2, 2.4.4, 2.4.4.0 to 2.4.4.23, "
    "2.5, 2.5.0, 2.5.1, 2.5.1.0 to 2.5.1.6, 2.5.2, 2.5.2.1 to 2.5.2.4, 2.6, 2.6.0, 2.6.1, "
    "2.6.1.0 to 2.6.1.9, 2.6.2, 2.6.2.0 to 2.6.2.9, 2.6.3, 2.6.3.0 to 2.6.3.8, 2.6.4, "
    "2.6.4.0 to 2.6.4.4, 2.6.5, 2.6.5.0 to 2.6.5.6, 2.6.6, 2.6.6.0, 2.6.7, 2.7, "
    "2.7.0 to 2.7.2, 2.8, 2.8.0, 2.8.1, 2.8.1.99, 2.8.1.0, 2.8.1.1, 2.8.1.1.1, 2.8.1.2, "
    "2.8.1.3, 2.8.1.3.1, 2.8.1.4, 2.8.1.5, 2.8.1.5.0 to 2.8.1.5.17, 2.8.1.6, 2.8.1.6.1, "
    "2.8.1.6.2, 2.8.1.7, 2.8.1.7.0 to 2.8.1.7.6, 2.8.2, 2.8.2.0 to 2.8.2.7, 2.8.3, 2.8.4, "
    "2.8.4.1 to 2.8.4.6, 2.8.5, 2.8.5.1, 2.8.5.2, 2.9, 2.9.0, 2.9.1, 3.1, 3.1.1, 3.2, 3.2.1, "
    "3.3, 3.3.1, 3.3.2, 3.4, 3.4.1, 3.5 to 3.9, 3.9.1, 3.9.2, 3.10, 3.11.0 to 3.11.10, 3.12, "
    "3.12.0 to 3.12.12, 3.13.0 to 3.13.14, 3.14.0, 3.14.1, 3.15.0 to 3.15.7, 3.16, "
    "3.16.1 to 3.16.5, 3.17.1 to 3.17.3, 3.18.1 to 3.18.5, 4.0, 4.1, 4.1.0 to 4.1.5, 4.1.5.1, "
    "4.1.6, 4.2, 4.2.1, 4.2.2, 4.3.1 to 4.3.5, 4.4.0 to 4.4.6, 4.5, 4.5.1 to 4.5.3, 4.6, "
    "4.6.1 to 4.6.6, 4.7, 4.8, 4.8.1 to 4.8.6, 4.9, 4.9.0 to 4.9.8, 4.10.0 to 4.10.5, 4.11.0, "
    "4.11.1, 4.11.1.1, 4.11.2, 4.11.3, 4.11.3.1, 4.11.4 to 4.11.6, 4.11.7.1, 4.11.7.2, 4.11.8, "
    "4.12.0 to 4.12.4, 4.13, 4.13.0, 4.13.0.1, 4.13.1 to 4.13.6, 4.14.1 to 4.14.12, "
    "4.15.1 to 4.15.7, 4.16.1 to 4.16.15, 4.16.15.1, 4.16.16, 4.17.1 to 4.17.7, 4.39.1, "
    "4.39.1.0 to 4.39.1.3, 4.39.50, 4.39.50.0 to 4.39.50.3, 4.39.52, 4.39.52.0 to 4.39.52.3, "
    "4.39.101, 4.39.101.0 to 4.39.101.3, 4.40.1, 4.40.1.0 to 4.40.1.3, 4.40.2, "
    "4.40.2.0 to 4.40.2.3, 4.40.3, 4.40.3.0 to 4.40.3.3, 4.40.6, 4.40.6.0 to 4.40.6.3, 4.40.7, "
    "4.40.7.0 to 4.40.7.3, 4.40.8, 4.40.8.0 to 4.40.8.3, 4.40.9, 4.40.9.0 to 4.40.9.3, "
    "4.40.10, 4.40.10.0 to 4.40.10.3, 4.40.11, 4.40.11.0 to 4.40.11.3, 4.40.13, "
    "4.40.13.0 to 4.40.13.3, 4.40.14, 4.40.14.0 to 4.40.14.3, 4.40.15, 4.40.15.0 to 4.40.15.3, "
    "4.40.16, 4.40.16.0 to 4.40.16.3, 4.40.17, 4.40.17.0 to 4.40.17.3, 4.40.18, "
    "4.40.18.0 to 4.40.18.3, 4.40.19, 4.40.19.0 to 4.40.19.3, 4.40.20, 4.40.20.0 to 4.40.20.3, "
    "4.40.21, 4.40.21.0 to 4.40.21.3, 4.40.23, 4.40.23.0 to 4.40.23.3, 4.40.26, "
    "4.40.26.0 to 4.40.26.3, 4.40.27, 4.40.27.0 to 4.40.27.3, 4.40.28, 4.40.28.0 to 4.40.28.3, "
    "4.40.50, 4.40.50.0 to 4.40.50.3, 4.40.51, 4.40.51.0 to 4.40.51.3, 4.40.52, "
    "4.40.52.0 to 4.40.52.3, 4.40.53, 4.40.53.0 to 4.40.53.3, 4.40.54, 4.40.54.0 to 4.40.54.3, "
    "4.40.55, 4.40.55.0 to 4.40.55.3, 4.41.1 to 4.41.6, 5.0.0 to 5.0.40, 5.1.0, "
    "5.1.01 to 5.1.09, 5.1.10 to 5.1.148, 5.1.253 to 5.1.255, 9.0 to 9.240";

// IDs whose built-in text is empty on purpose: the empty key of the system
// information table and the four free allergen texts.
const std::set<std::string> EMPTY_ALLOWED = {"0.1.4.4.6", "4.9.5", "4.9.6", "4.9.7", "4.9.8"};

// Texts that stand for a missing text.
const char* const PLACEHOLDERS[] = {"tlf?", "index?", "TODO", "TBD", "FIXME", "XXX", "PLACEHOLDER", "LOREM", "?", "...", "-"};

// The sample languages: code, name, file.
struct SampleLanguage {
    const char* code;
    const char* name;
};
const SampleLanguage SAMPLE_LANGUAGES[] = {{"en", "ENGLISH"}, {"de", "DEUTSCH"}, {"fr", "FRANÇAIS"}};

constexpr size_t MAX_LINE_CHARACTERS = 100;
constexpr size_t MAX_LINK_BYTES = 154;

struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "tlf-textgen: %s\n", message.c_str());
    std::exit(1);
}

std::vector<std::string> expandIds() {
    std::vector<std::string> ids;
    std::string all = ID_RANGES;
    size_t pos = 0;
    while (pos < all.size()) {
        size_t comma = all.find(", ", pos);
        std::string item = all.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        pos = comma == std::string::npos ? all.size() : comma + 2;
        size_t to = item.find(" to ");
        if (to == std::string::npos) {
            ids.push_back(item);
            continue;
        }
        std::string a = item.substr(0, to), b = item.substr(to + 4);
        size_t da = a.rfind('.'), db = b.rfind('.');
        std::string prefix = a.substr(0, da + 1);
        if (b.substr(0, db + 1) != prefix) fail("bad range " + item);
        std::string first = a.substr(da + 1);
        int from = std::stoi(first), last = std::stoi(b.substr(db + 1));
        size_t width = first.size() > 1 && first[0] == '0' ? first.size() : 0;
        for (int n = from; n <= last; n++) {
            std::string s = std::to_string(n);
            while (s.size() < width) s = "0" + s;
            ids.push_back(prefix + s);
        }
    }
    return ids;
}

// Decodes strict UTF-8; false on an invalid sequence.
bool decodeUtf8(const std::string& s, std::vector<uint32_t>* out) {
    for (size_t i = 0; i < s.size();) {
        uint8_t c = static_cast<uint8_t>(s[i]);
        uint32_t cp;
        int n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else {
            return false;
        }
        if (i + n > s.size()) return false;
        for (int k = 1; k < n; k++) {
            uint8_t cc = static_cast<uint8_t>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        out->push_back(cp);
        i += n;
    }
    return true;
}

// A code point the built-in fonts draw (the space has no glyph but a width).
bool drawable(uint32_t cp) {
    if (cp == 0x20AC) return true;
    if (cp < 0x20 || cp > 0x17D) return false;
    if (cp >= 0x7F && cp <= 0xA0) return false;
    return cp != 0xAA && cp != 0xAC && cp != 0xAD && cp != 0xAF && cp != 0xB7;
}

std::string hex(uint32_t cp) {
    char b[16];
    std::snprintf(b, sizeof b, "U+%04X", cp);
    return b;
}

struct Row {
    std::string id, text;
    int line;
};

std::vector<Row> readTsv(const std::string& file, bool mustExist = true) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (mustExist) fail(file + ": cannot be read");
        return {};
    }
    std::vector<Row> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        if (line.empty() || line[0] == '#') continue;
        if (line.find('\r') != std::string::npos) fail(file + ":" + std::to_string(number) + ": CR in line");
        size_t tab = line.find('\t');
        if (tab == std::string::npos) fail(file + ":" + std::to_string(number) + ": ID<TAB>text expected");
        std::string text = line.substr(tab + 1);
        if (text.find('\t') != std::string::npos) fail(file + ":" + std::to_string(number) + ": more than 2 columns");
        rows.push_back({line.substr(0, tab), text, number});
    }
    return rows;
}

void checkCharacters(const std::string& where, const std::string& text) {
    std::vector<uint32_t> cps;
    if (!decodeUtf8(text, &cps)) fail(where + ": invalid UTF-8");
    size_t lineLength = 0;
    for (uint32_t cp : cps) {
        if (cp == '^') {
            lineLength = 0;
            continue;
        }
        if (!drawable(cp)) fail(where + ": character " + hex(cp) + " has no glyph in the built-in fonts");
        if (++lineLength > MAX_LINE_CHARACTERS) fail(where + ": a line of more than 100 characters");
    }
}

bool isPlaceholder(const std::string& text) {
    std::string upper;
    for (char c : text) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (const char* p : PLACEHOLDERS) {
        std::string q;
        for (const char* c = p; *c != 0; c++) q += static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 32 : *c);
        if (upper == q) return true;
    }
    return upper.find("TODO") != std::string::npos || upper.find("PLACEHOLDER") != std::string::npos ||
           upper.find("LOREM IPSUM") != std::string::npos;
}

bool isLinkId(const std::string& id) {
    // ".2" and ".3" of a failure block are its manual and troubleshooting links.
    if (id.rfind("4.39.", 0) != 0 && id.rfind("4.40.", 0) != 0) return false;
    int dots = 0;
    for (char c : id) dots += c == '.';
    return dots == 3 && (id.back() == '2' || id.back() == '3');
}

struct TextSet {
    std::vector<std::string> ids;
    std::vector<std::string> english;
    // code -> text per index ("" where untranslated)
    std::map<std::string, std::vector<std::string>> translations;
};

// The names the sample machine's tools read must match en.tsv.
void checkAgainst(const std::string& dir, const std::string& name, const std::string& prefix, const TextSet& set) {
    std::ifstream in(dir + "/" + name);
    if (!in) return;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        if (line.empty() || line[0] == '#') continue;
        std::stringstream ss(line);
        std::string id, text;
        std::getline(ss, id, '\t');
        std::getline(ss, text, '\t');
        if (id.rfind(prefix, 0) != 0) continue;
        // These files number the names without leading zeros: the name of
        // number n is at the group's first index + n.
        size_t nameNumber = std::strtoul(id.c_str() + prefix.size(), nullptr, 10);
        size_t first = 0;
        while (first < set.ids.size() && set.ids[first].rfind(prefix, 0) != 0) first++;
        size_t i = first + nameNumber;
        bool found = i < set.ids.size() && set.ids[i].rfind(prefix, 0) == 0;
        if (found && set.english[i] != text)
            fail(name + ":" + std::to_string(number) + ": " + id + " is \"" + text + "\" but en.tsv has \"" +
                 set.english[i] + "\"");
        if (!found) fail(name + ":" + std::to_string(number) + ": unknown ID " + id);
    }
}

TextSet loadAndCheck(const std::string& dir) {
    TextSet set;
    set.ids = expandIds();
    if (set.ids.size() != static_cast<size_t>(TLF_NUMBER_OF_ENTRIES))
        fail("the ID list expands to " + std::to_string(set.ids.size()) + " IDs");
    std::string enFile = dir + "/en.tsv";
    std::vector<Row> en = readTsv(enFile);
    if (en.size() != set.ids.size())
        fail(enFile + ": " + std::to_string(en.size()) + " rows instead of " + std::to_string(set.ids.size()));
    for (size_t i = 0; i < en.size(); i++) {
        std::string where = enFile + ":" + std::to_string(en[i].line) + ": " + en[i].id;
        if (en[i].id != set.ids[i]) fail(where + ": ID " + set.ids[i] + " expected (index " + std::to_string(i) + ")");
        const std::string& t = en[i].text;
        checkCharacters(where, t);
        if (t.empty() && EMPTY_ALLOWED.count(en[i].id) == 0) fail(where + ": empty text");
        if (!t.empty() && EMPTY_ALLOWED.count(en[i].id) != 0) fail(where + ": meant to be empty");
        if (isPlaceholder(t)) fail(where + ": placeholder text \"" + t + "\"");
        if (!tlf_conversionsValid(t.c_str())) fail(where + ": invalid printf conversion");
        if (isLinkId(en[i].id) && (t.size() > MAX_LINK_BYTES || t.find("//") == std::string::npos))
            fail(where + ": a link of at most 154 bytes expected");
        set.english.push_back(t);
    }
    checkAgainst(dir, "ingredients.tsv", "5.0.", set);
    checkAgainst(dir, "recipes.tsv", "5.1.", set);
    for (const SampleLanguage& l : SAMPLE_LANGUAGES) {
        if (std::strcmp(l.code, "en") == 0) continue;
        std::string file = dir + "/" + l.code + ".tsv";
        std::vector<std::string> texts(set.ids.size());
        std::set<std::string> seen;
        for (const Row& r : readTsv(file)) {
            std::string where = file + ":" + std::to_string(r.line) + ": " + r.id;
            size_t i = 0;
            while (i < set.ids.size() && set.ids[i] != r.id) i++;
            if (i == set.ids.size()) fail(where + ": unknown ID");
            if (!seen.insert(r.id).second) fail(where + ": ID given twice");
            if (r.text.empty()) fail(where + ": empty translation (leave the row out instead)");
            checkCharacters(where, r.text);
            if (isPlaceholder(r.text)) fail(where + ": placeholder text");
            if (!tlf_sameConversions(r.text.c_str(), set.english[i].c_str()))
                fail(where + ": conversions differ from the English text");
            texts[i] = r.text;
        }
        set.translations[l.code] = texts;
    }
    return set;
}

void writeFile(const std::string& file, const std::string& content) {
    std::ofstream out(file, std::ios::binary);
    out << content;
    if (!out) fail(file + ": cannot be written");
}

std::string cString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char b[8];
            std::snprintf(b, sizeof b, "\\%03o", c);
            out += b;
        } else if (c == '?') {
            out += "?";
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string tables(const TextSet& set) {
    std::string s;
    s += "// Generated by tlf-textgen from data/texts/en.tsv; do not edit.\n";
    s += "#include \"src/builtInTexts.h\"\n\n";
    s += "const char* const indexes[TLF_NUMBER_OF_ENTRIES] = {\n";
    for (size_t i = 0; i < set.ids.size(); i++) s += "    " + cString(set.ids[i]) + ",\n";
    s += "};\n\n";
    s += "const char* const tlf_builtInTexts[TLF_NUMBER_OF_ENTRIES] = {\n";
    for (size_t i = 0; i < set.ids.size(); i++)
        s += "    /* " + std::to_string(i) + " " + set.ids[i] + " */ " + cString(set.english[i]) + ",\n";
    s += "};\n\n";
    int starts[10];
    for (int& v : starts) v = -1;
    for (size_t i = 0; i < set.ids.size(); i++) {
        int g = set.ids[i][0] - '0';
        if (g >= 0 && g <= 9 && starts[g] < 0) starts[g] = static_cast<int>(i);
    }
    s += "const int16_t startLookup[10] = {";
    for (int g = 0; g < 10; g++) s += (g ? ", " : "") + std::to_string(starts[g]);
    s += "};\n";
    return s;
}

// One translation file: rows of ID and cells, CR LF line ends.
std::string tlfFile(const std::vector<std::vector<std::string>>& rows, bool bom) {
    std::string s = bom ? "\xEF\xBB\xBF" : "";
    for (const auto& r : rows) {
        for (size_t c = 0; c < r.size(); c++) s += (c ? "\t" : "") + r[c];
        s += "\r\n";
    }
    return s;
}

std::vector<std::vector<std::string>> sampleRows(const TextSet& set) {
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < set.ids.size(); i++) {
        std::vector<std::string> r{set.ids[i], set.english[i]};
        for (const SampleLanguage& l : SAMPLE_LANGUAGES) {
            if (std::strcmp(l.code, "en") == 0) continue;
            if (i == static_cast<size_t>(TLF_INDEX_LANGUAGE_NAMES)) {
                r.push_back(l.name);
            } else if (i == static_cast<size_t>(TLF_INDEX_LANGUAGE_CODES)) {
                r.push_back(l.code);
            } else {
                r.push_back(set.translations.at(l.code)[i]);
            }
        }
        rows.push_back(r);
    }
    // Language 0's names and codes row as the sample shows them.
    rows[TLF_INDEX_LANGUAGE_NAMES][1] = SAMPLE_LANGUAGES[0].name;
    rows[TLF_INDEX_LANGUAGE_CODES][1] = SAMPLE_LANGUAGES[0].code;
    rows[TLF_INDEX_VERSION][1] = "QMT SAMPLE TRANSLATIONS 1.0";
    for (size_t c = 2; c < rows[TLF_INDEX_VERSION].size(); c++) rows[TLF_INDEX_VERSION][c] = "";
    return rows;
}

// Pseudo-locale: ASCII letters become Latin-1 / Latin Extended-A look-alikes;
// printf conversions stay as they are.
std::string pseudo(const std::string& text) {
    static const std::map<char, const char*> map = {
        {'A', "Ā"}, {'C', "Ç"}, {'D', "Ď"}, {'E', "Ē"}, {'G', "Ğ"}, {'H', "Ĥ"}, {'I', "Ī"}, {'J', "Ĵ"},
        {'K', "Ķ"}, {'L', "Ĺ"}, {'N', "Ń"}, {'O', "Ō"}, {'R', "Ř"}, {'S', "Š"}, {'T', "Ť"}, {'U', "Ū"},
        {'W', "Ŵ"}, {'Y', "Ŷ"}, {'Z', "Ž"}, {'a', "ā"}, {'c', "ç"}, {'d', "ď"}, {'e', "ē"}, {'g', "ğ"},
        {'h', "ĥ"}, {'i', "ī"}, {'j', "ĵ"}, {'k', "ķ"}, {'l', "ĺ"}, {'n', "ń"}, {'o', "ō"}, {'r', "ř"},
        {'s', "š"}, {'t', "ť"}, {'u', "ū"}, {'w', "ŵ"}, {'y', "ŷ"}, {'z', "ź"}};
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '%') {
            // copy the conversion unchanged
            size_t j = i + 1;
            while (j < text.size() && std::strchr("-+ #0'123456789.hlLjzt", text[j]) != nullptr) j++;
            out += text.substr(i, j - i + 1);
            i = j;
            continue;
        }
        if (text.compare(i, 2, "//") == 0) {  // links stay links
            out += text.substr(i);
            break;
        }
        auto it = map.find(c);
        out += it != map.end() ? it->second : std::string(1, c);
    }
    return out;
}

std::vector<std::vector<std::string>> languageRows(const TextSet& set, int languages) {
    // English plus pseudo languages "xa", "xb", ...: every cell filled.
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < set.ids.size(); i++) {
        std::vector<std::string> r{set.ids[i], set.english[i]};
        for (int l = 1; l < languages; l++) {
            std::string t = set.english[i].empty() ? "" : pseudo(set.english[i]);
            if (i == static_cast<size_t>(TLF_INDEX_LANGUAGE_NAMES)) t = "PSEUDO " + std::to_string(l);
            if (i == static_cast<size_t>(TLF_INDEX_LANGUAGE_CODES)) t = std::string("x") + static_cast<char>('a' + l - 1);
            if (i == static_cast<size_t>(TLF_INDEX_VERSION)) t = "TEST FILE";
            r.push_back(t);
        }
        rows.push_back(r);
    }
    return rows;
}

size_t indexOf(const TextSet& set, const std::string& id) {
    for (size_t i = 0; i < set.ids.size(); i++) {
        if (set.ids[i] == id) return i;
    }
    fail("no ID " + id);
}

void writeTests(const TextSet& set, const std::string& out) {
    auto three = languageRows(set, 3);
    writeFile(out + "/bom3.tlf2", tlfFile(three, true));
    writeFile(out + "/pseudo.tlf2", tlfFile(languageRows(set, 2), false));
    writeFile(out + "/four.tlf2", tlfFile(languageRows(set, 4), false));
    {   // row 11 (index 10) lacks one TAB
        auto rows = three;
        rows[10].pop_back();
        writeFile(out + "/missingTab.tlf2", tlfFile(rows, false));
    }
    {   // a bare CR inside the cell of row 6
        auto rows = three;
        rows[5][2] += "\rX";
        writeFile(out + "/bareCr.tlf2", tlfFile(rows, false));
    }
    {   // language 2 empty everywhere but the names and codes; language 0 empty for 4.13
        auto rows = three;
        for (size_t i = 3; i < rows.size(); i++) rows[i][3] = "";
        rows[indexOf(set, "4.13")][1] = "";
        rows[indexOf(set, "4.13")][3] = "";
        rows[indexOf(set, "4.12.4")][3] = "";
        rows[indexOf(set, "4.12.4")][1] = "";
        writeFile(out + "/emptyCells.tlf2", tlfFile(rows, false));
    }
    {   // the row of 4.13 (index 725) is missing
        auto rows = three;
        rows.erase(rows.begin() + indexOf(set, "4.13"));
        writeFile(out + "/missingRow.tlf2", tlfFile(rows, false));
    }
    {   // an unknown row before 3.1
        auto rows = three;
        rows.insert(rows.begin() + indexOf(set, "3.1"), {"7.7.7", "UNKNOWN", "UNKNOWN", "UNKNOWN"});
        writeFile(out + "/unknownRow.tlf2", tlfFile(rows, false));
    }
    {   // 3.2 and 3.2.1 swapped
        auto rows = three;
        std::swap(rows[indexOf(set, "3.2")], rows[indexOf(set, "3.2.1")]);
        writeFile(out + "/outOfOrder.tlf2", tlfFile(rows, false));
    }
    {   // the whole list and then the first three rows again
        auto rows = three;
        for (int i = 0; i < 3; i++) rows.push_back(three[i]);
        rows.back()[2] = "AGAIN";
        writeFile(out + "/tooMany.tlf2", tlfFile(rows, false));
    }
    {   // the last row without CR LF
        std::string s = tlfFile(three, false);
        s.resize(s.size() - 2);
        writeFile(out + "/noLastLineEnd.tlf2", s);
    }
    {   // wrong conversions: %s for %d, %n, an extra conversion, a '*' width
        auto rows = three;
        rows[indexOf(set, "0.1.3.1")][2] = "TOUCH OFF^%s SEC";
        rows[indexOf(set, "2.2.1.1")][2] = "POSITION %n";
        rows[indexOf(set, "3.13.9")][2] = "%d FILE(S) %s";
        rows[indexOf(set, "2.8.5.2")][2] = "%*d IN USE";
        rows[indexOf(set, "2.2.1.2")][2] = "KOPIE %s";  // same conversions: taken
        writeFile(out + "/wrongConversion.tlf2", tlfFile(rows, false));
    }
}

std::vector<uint8_t> readBinary(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(file + ": cannot be read");
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: tlf-textgen tables DIR OUT.cpp | sample DIR OUT.tlf2 | tests DIR OUT_DIR | check DIR |"
                     " convert IN.tlf2 OUT\n");
        return 2;
    }
    std::string mode = argv[1];
    if (mode == "convert") {
        if (argc != 4) fail("convert IN.tlf2 OUT");
        std::vector<uint8_t> data = readBinary(argv[2]);
        uint32_t length = static_cast<uint32_t>(data.size());
        data.resize(data.size() + 2);
        uint32_t start = 0;
        if (!tlf_convertTranslationsFile(data.data(), &length, static_cast<uint32_t>(data.size()), &start))
            fail(std::string(argv[2]) + ": not a valid translation file");
        writeFile(argv[3], std::string(reinterpret_cast<const char*>(data.data()) + start, length));
        return 0;
    }
    TextSet set = loadAndCheck(argv[2]);
    if (mode == "check") return 0;
    if (argc != 4) fail("missing output");
    if (mode == "tables") {
        writeFile(argv[3], tables(set));
    } else if (mode == "sample") {
        writeFile(argv[3], tlfFile(sampleRows(set), false));
    } else if (mode == "tests") {
        writeTests(set, argv[3]);
    } else {
        fail("unknown mode " + mode);
    }
    return 0;
}
