/*
 * Turns two text files into data for the picture and bundle programs. read() makes one Entry for
 * each id of a manifest line, and readRegistry() collects id numbers from constexpr definitions in
 * a C++ header. Both report failure by returning false with a message in error, and read() may by
 * then have added entries to its output. An id holds its category in the bits above the low twelve
 * and its entry number in those twelve. Entries keep the manifest's order, so a caller that needs
 * them by id sorts them.
 */
#pragma once
// The media manifest (data/pictures/manifest.txt) and the id registry
// (source/media/mediaIds.h), as the bundle tools read them.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace manifest {

enum Form { FORM_PNG, FORM_RAW, FORM_JSON };

// One id and where its content comes from. read() fills jsonName for FORM_JSON and leaves it empty
// for the other forms.
struct Entry {
    unsigned id = 0;
    std::string sourceTemplate; // as written, "%04X" not replaced
    std::string source;         // "%04X" replaced by the id
    Form form = FORM_PNG;
    std::string jsonName;
};

// Only the first "%04X" is replaced, and a template without it comes back unchanged. With id
// 0x5003, "tile/%04X" becomes "tile/5003".
inline std::string expand(const std::string& t, unsigned id)
{
    std::string s = t;
    const size_t p = s.find("%04X");
    if (p != std::string::npos) {
        char hex[8];
        snprintf(hex, sizeof hex, "%04X", id);
        s.replace(p, 4, hex);
    }
    return s;
}

inline bool read(const std::string& path, std::vector<Entry>& out, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    std::set<unsigned> seen;
    while (std::getline(in, line)) {
        number++;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string ids, source, form;
        if (!(ls >> ids)) continue;
        if (!(ls >> source >> form)) {
            error = path + ":" + std::to_string(number) + ": expected <id> <source> <form>";
            return false;
        }
        unsigned first = 0, last = 0;
        const size_t dash = ids.find('-');
        // Base 0 lets strtoul read 0x1001 as hex and 4097 as decimal. Without a dash the whole
        // word is the first id.
        first = unsigned(strtoul(ids.substr(0, dash).c_str(), nullptr, 0));
        last = dash == std::string::npos ? first : unsigned(strtoul(ids.substr(dash + 1).c_str(), nullptr, 0));
        // A range stays in one category and starts at entry 1 or later: 0x1001-0x1012 passes,
        // 0x1FFF-0x2001 fails.
        if (last < first || (first >> 12) != (last >> 12) || (first & 0xFFF) == 0) {
            error = path + ":" + std::to_string(number) + ": bad id range " + ids;
            return false;
        }
        Entry e;
        e.sourceTemplate = source;
        if (form == "png") e.form = FORM_PNG;
        else if (form == "raw") e.form = FORM_RAW;
        else if (form.rfind("json:", 0) == 0) {
            e.form = FORM_JSON;
            e.jsonName = form.substr(5);
        } else {
            error = path + ":" + std::to_string(number) + ": unknown form " + form;
            return false;
        }
        for (unsigned id = first; id <= last; id++) {
            // The set spans the whole manifest, so an id repeated on a later line is refused too.
            if (!seen.insert(id).second) {
                error = path + ":" + std::to_string(number) + ": id given twice";
                return false;
            }
            e.id = id;
            e.source = expand(source, id);
            out.push_back(e);
        }
    }
    return true;
}

// Every id the registry names (NAME_FIRST / NAME_LAST pairs as ranges).
inline bool readRegistry(const std::string& path, std::set<unsigned>& ids, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    const std::regex def(R"(constexpr\s+uint16_t\s+(MEDIA_\w+)\s*=\s*(0x[0-9A-Fa-f]+)\s*;)");
    std::string line;
    std::vector<std::pair<std::string, unsigned>> all;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, def)) all.emplace_back(m[1].str(), unsigned(strtoul(m[2].str().c_str(), nullptr, 16)));
    }
    for (const auto& [name, value] : all) {
        const size_t n = name.size();
        // The pair is matched by name: MEDIA_X_FIRST needs MEDIA_X_LAST, wherever it stands in the
        // header, which is why the definitions are gathered before this loop.
        if (n > 6 && name.compare(n - 6, 6, "_FIRST") == 0) {
            const std::string lastName = name.substr(0, n - 6) + "_LAST";
            unsigned last = value;
            bool found = false;
            for (const auto& [other, v] : all) {
                if (other == lastName) {
                    last = v;
                    found = true;
                }
            }
            if (!found) {
                error = name + " without " + lastName;
                return false;
            }
            for (unsigned id = value; id <= last; id++) ids.insert(id);
        } else if (n > 5 && name.compare(n - 5, 5, "_LAST") == 0) {
            continue;
        } else if (name.find("_COUNT") != std::string::npos) {
            continue;
        } else {
            ids.insert(value);
        }
    }
    return true;
}

} // namespace manifest
