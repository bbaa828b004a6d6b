/*
 * Compiles a data folder of JSON and TSV sources into the product's binary records, and throws
 * SourceError naming the place of the first broken rule. loadDataSet reads the shared texts and
 * icons first, because compileModel turns names from them into indexes, and then compiles the
 * model folders. Within a model the limits come first, then settings, machine and variants, and
 * last the recipes, which are checked against what came before. Values are placed through the
 * product's field tables, and limits are read through its global images, which are borrowed and
 * put back. Provisioning, log settings and line lists are compiled independently of the models.
 */
#include "dataSource.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "config/configRecords.h"
#include "config/mdaMachine.h"
#include "config/mduSettings.h"
#include "config/modelFiles.h"
#include "config/provisioning.h"

namespace datatools {

using nlohmann::json;

namespace {

// ---------------------------------------------------------------- files and JSON

std::string readText(const std::string& file) {
    // Binary mode keeps the bytes as they are on disk, so the byte offset of a parse error still
    // matches the text in which readJson counts lines.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SourceError(file + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

json readJson(const std::string& file) {
    std::string text = readText(file);
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        // Line and column of the byte where parsing stopped.
        size_t at = e.byte > 0 ? e.byte - 1 : 0;
        int line = 1, column = 1;
        // The parser counts bytes from 1, hence the subtraction above. The second bound matters
        // when the input ends too early, because the reported byte can then lie behind the last
        // character.
        for (size_t i = 0; i < at && i < text.size(); i++) {
            if (text[i] == '\n') {
                line++;
                column = 1;
            } else {
                column++;
            }
        }
        std::string what = e.what();
        // The library puts its own exception tag in front of these words. Cutting there keeps the
        // message short; if the words are absent the whole text is used.
        auto p = what.find("parse error");
        throw SourceError(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                          (p != std::string::npos ? what.substr(p) : what));
    }
}

// Plain ASCII ranges, independent of the locale. A negative char simply gives false, whereas
// isalnum needs its argument to be in the range of unsigned char.
bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Where an error is: file, model, variant, recipe, field.
struct Where {
    std::string file, model, variant, recipe, field;
    // Empty parts are left out, so one type serves files with and without models or variants. With
    // file f.json, model M, recipe 100 and field Id set, the result is "f.json: model M, recipe
    // 100, field Id".
    std::string text() const {
        std::string s = file;
        if (!model.empty()) s += ": model " + model;
        if (!variant.empty()) s += ", variant " + variant;
        if (!recipe.empty()) s += ", recipe " + recipe;
        if (!field.empty()) s += ", field " + field;
        return s;
    }
    // Never returns. The checks rely on this: code after a failed test goes straight on to use the
    // value, as member does when it dereferences the iterator it has just compared with end().
    [[noreturn]] void fail(const std::string& message) const { throw SourceError(text() + ": " + message); }
    // Works on a copy, so the caller's Where keeps its own field and can be used again for the
    // next value.
    Where withField(const std::string& f) const {
        Where w = *this;
        w.field = f;
        return w;
    }
};

std::string valueText(const json& v) { return v.dump(); }

// The result refers into the given object and is valid only while that object lives and the
// element stays in it.
const json& member(const json& object, const char* name, const Where& where) {
    if (!object.is_object()) where.fail("an object is expected");
    auto it = object.find(name);
    if (it == object.end()) where.withField(name).fail("missing");
    return *it;
}

// Catches misspelt names, which would otherwise be ignored without a word. Together with member,
// which demands presence, it makes a source object match its field table exactly, apart from keys
// that begin with an underscore.
void rejectUnknown(const json& object, const std::set<std::string>& known, const Where& where) {
    if (!object.is_object()) where.fail("an object is expected");
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().rfind("_", 0) == 0) continue;  // "_comment" and the like
        if (known.count(it.key()) == 0) where.withField(it.key()).fail("unknown field");
    }
}

// The test is on the stored JSON type, not on the value: 5 passes, but 5.0 is refused because the
// parser keeps it as a floating-point number.
int64_t integer(const json& v, const Where& where) {
    if (!v.is_number_integer()) where.fail("value " + valueText(v) + " is not a whole number");
    return v.get<int64_t>();
}

// Numbers are not converted, so a code such as 12345 has to stand in quotes in the source.
std::string text(const json& v, const Where& where) {
    if (!v.is_string()) where.fail("value " + valueText(v) + " is not a text");
    return v.get<std::string>();
}

// ---------------------------------------------------------------- limits

struct Limit {
    // With canBeOff set, 0 is admitted even if min is greater than 0.
    int min = 0, max = 0, step = 0;
    bool canBeOff = false;
    std::string name;
};

// The macro makes each enumerator its own text, so that messages show the id as it is spelt in the
// code. An id that is not in the list comes out as MDM_NO_LIMITS; a new id therefore needs an
// entry here to be named in messages.
const char* limitName(T_MDM_LIMITS id) {
    switch (id) {
#define L(x) \
    case x:  \
        return #x;
        L(MDM_CUPVOLUME_LIMITS) L(MDM_STRENGTH_LIMITS) L(MDM_PRICE_LIMITS) L(MDM_MULTICUP_LIMITS)
        L(MDM_KEYSWITCH_LIMITS) L(MDM_LEAKOUTTIME_LIMITS) L(MDM_WATERWT_LIMITS) L(MDM_WATER_LIMITS)
        L(MDM_RINSEWT_LIMITS) L(MDM_RINSE_LIMITS) L(MDM_INGREDIENTWT_LIMITS) L(MDM_INGREDIENT_LIMITS)
        L(MDM_MIXERWT_LIMITS) L(MDM_MIXER_LIMITS) L(MDM_STRENGTHRANGE_LIMITS) L(MDM_BOILTEMPERATURE_LIMITS)
        L(MDM_TEMPERATUREHYST_LIMITS) L(MDM_DISPENSEBLOCK_LIMITS) L(MDM_DISPENSERELEASE_LIMITS)
        L(MDM_TEMPERATURESTBY_LIMITS) L(MDM_POSTHEATINGTIME_LIMITS) L(MDM_EXTRAFANTIME_LIMITS)
        L(MDM_IDLEFANSPEED_LIMITS) L(MDM_BUSYFANSPEED_LIMITS) L(MDM_COINCHANNEL_LIMITS)
        L(MDM_ACCEPTATIONLIMIT_LIMITS) L(MDM_POINTPOSITION_LIMITS) L(MDM_RINSECUPS_LIMITS) L(MDM_RINSEDAYS_LIMITS)
        L(MDM_ECOCOOLDOWNTIME_LIMITS) L(MDM_ECOBOILTEMPERATURE_LIMITS) L(MDM_INGRMOTORSTEPS_LIMITS)
        L(MDM_RANGECONFIGURATION_LIMITS) L(MDM_EXTERNALRELEASETIME_LIMITS) L(MDM_PRICEPOLICY_LIMITS)
        L(MDM_MIXERSPEED_LIMITS) L(MDM_MIXERSPEEDRATIO_LIMITS) L(MDM_CLEANSCREENTIME_LIMITS)
        L(MDM_SCREENSAVERTIMER_LIMITS) L(MDM_SLIDESHOWIDLETIME_LIMITS) L(MDM_ALLERGYINFO_LIMITS)
        L(MDM_BACKLIGHTPWM_LIMITS) L(MDM_SYSTEMVOLUME_LIMITS) L(MDM_POSCUPLOGO_LIMITS)
        L(MDM_FREEDISPENSECUP_LIMITS) L(MDM_FREEDISPENSETIME_LIMITS) L(MDM_SLIDESTRANSITTIME_LIMITS)
        L(MDM_MDBTIMEOUTCASHLESS_LIMITS) L(MDM_FACTORTIMETOGRAMS_LIMITS) L(MDM_CANISTERWEIGHT_LIMITS)
        L(MDM_LEDECO_LIMITS) L(MDM_SERVICELITERS_LIMITS) L(MDM_SERVICEMONTHS_LIMITS) L(MDM_CUPSIZES_LIMITS)
        L(MDM_RECIPE_READY_DELAY_LIMITS)
#undef L
        default:
            return "MDM_NO_LIMITS";
    }
}

// The product's limits images and readers, with the product's images kept as
// they were.
struct ImageScope {
    // The copies are taken when the object is created and written back when it is destroyed, also
    // when a failed check throws through the scope. Create it before the first change to any of
    // the three globals.
    T_MDU savedMdu = mdu;
    T_MVU savedMvu = mvu;
    T_MDM savedMdm = mdm;
    ~ImageScope() {
        mdu = savedMdu;
        mvu = savedMvu;
        mdm = savedMdm;
    }
};

// Overwrites the global mdm, so the caller must already hold an ImageScope. Clearing first makes
// the part beyond a short file read as 0, and the cap at MDM_SIZE keeps a longer file from running
// past the image.
void useLimits(const std::vector<uint8_t>& mdmFile) {
    std::memset(&mdm, 0, sizeof mdm);
    std::memcpy(&mdm, mdmFile.data(), std::min<size_t>(mdmFile.size(), MDM_SIZE));
}

// Copies the numbers out together with the name, so the result no longer depends on the global
// images once the caller's ImageScope has restored them.
Limit limitFrom(T_MDM_LIMITS id, const T_MDM_LIMIT_DATA& d) {
    Limit l;
    l.name = limitName(id);
    l.min = d.min;
    l.max = d.max;
    l.step = d.step;
    l.canBeOff = d.canBeOff;
    return l;
}

// The triple of a limit id, read by the product's mdm_getMdmLimits.
Limit limitOf(const std::vector<uint8_t>& mdmFile, T_MDM_LIMITS id) {
    ImageScope scope;
    useLimits(mdmFile);
    T_MDM_LIMIT_DATA d;
    mdm_getMdmLimits(id, &d);
    return limitFrom(id, d);
}

// Both ends belong to the range. With 5..100 and canBeOff set, 0, 5 and 100 pass while 3 and 101
// fail; without canBeOff, 0 fails too. The step takes no part in this test.
void checkLimit(int64_t value, const Limit& l, const Where& where) {
    if (value >= l.min && value <= l.max) return;
    if (value == 0 && l.canBeOff) return;
    where.fail("value " + std::to_string(value) + " outside " + l.name + " " + std::to_string(l.min) + ".." +
               std::to_string(l.max) + (l.canBeOff ? " (or 0)" : ""));
}

// Every adjustable setting with limits (the product's "M" ids) holds a value
// its limits admit, read through the product's accessors. Weights of
// absent canisters are 0 and not held to the limits.
void checkSettingsById(const ModelFiles& out, size_t variantIndex, const Where& where) {
    // The product's accessors read the global images, so these are filled from the compiled files
    // for the length of the check. The settings, the limits and the record of the chosen variant
    // must be complete before the call.
    ImageScope scope;
    std::memcpy(&mdu, out.mdd.data(), MDD_SIZE);
    std::memset(&mvu, 0, sizeof mvu);
    // The image has room for one variant, so the caller runs the whole check once per variant. The
    // records lie one after another behind the file header: index 1 starts at HEADER_SIZE +
    // MVD_VARIANT_SIZE.
    std::memcpy(&mvu.variant, out.mvd.data() + HEADER_SIZE + MVD_VARIANT_SIZE * variantIndex, MVD_VARIANT_SIZE);
    useLimits(out.mdm);
    for (const T_MDU_ACCESS_ROW& row : mdu_accessTable) {
        T_MDU_SETTING s;
        // Rows that give no setting, or a setting without limits, have nothing to be compared
        // with.
        if (!mdu_getMduSettingData(row.id, &s) || s.limits == nullptr) continue;
        uint16_t value = 0;
        mdu_readSettingById(row.id, &value);
        // The subtraction gives the canister counted from 0, so the id of canister 3 becomes 2.
        // This needs the six weight ids to follow one another without gaps.
        if (row.variantField && row.id >= MDU_CANISTER1WEIGHT_ACCESS && row.id <= MDU_CANISTER6WEIGHT_ACCESS &&
            !mdu_canisterExists(static_cast<uint8_t>(row.id - MDU_CANISTER1WEIGHT_ACCESS))) {
            continue;
        }
        // The product's own test decides here; the Limit is built just to word the message.
        if (!mdm_valueWithinLimits(s.limits, value)) {
            Limit l = limitFrom(mdu_getSettingLimitId(row.id), *s.limits);
            where.withField(std::string(row.field) + " (M" + std::to_string(row.id) + ")")
                .fail("value " + std::to_string(value) + " outside " + l.name + " " + std::to_string(l.min) + ".." +
                      std::to_string(l.max) + (l.canBeOff ? " (or 0)" : ""));
        }
    }
}

// ---------------------------------------------------------------- fields

// Minutes of the day from "HH:MM".
int minutesOf(const std::string& s, size_t at, const Where& where, const json& v) {
    // The length is tested first, so the indexes that follow stay inside the text. The parameter
    // "at" is where the time starts: 0 for the first time of a period, 6 for the second.
    if (s.size() < at + 5 || s[at + 2] != ':' || !isdigit(static_cast<unsigned char>(s[at])) ||
        !isdigit(static_cast<unsigned char>(s[at + 1])) || !isdigit(static_cast<unsigned char>(s[at + 3])) ||
        !isdigit(static_cast<unsigned char>(s[at + 4]))) {
        where.fail("value " + valueText(v) + " is not a period \"HH:MM-HH:MM\"");
    }
    int h = (s[at] - '0') * 10 + (s[at + 1] - '0');
    int m = (s[at + 3] - '0') * 10 + (s[at + 4] - '0');
    if (h > 23 || m > 59) where.fail("value " + valueText(v) + " is not a time of day");
    // For "08:15-17:45" the call with 0 gives 8 * 60 + 15 = 495 and the call with 6 gives 17 * 60
    // + 45 = 1065. The largest result is 1439, for 23:59, since 24:00 is refused above.
    return h * 60 + m;
}

// Writes one field of a record from its source value, checked against its
// width and, with a limits file, its limit.
void putField(uint8_t* record, const T_RECORD_FIELD& f, const json& v, const Where& where,
              const std::vector<uint8_t>* limits, size_t textMax = 0) {
    Where w = where.withField(f.name);
    // The record pointer is the start of the whole record (or of a unit inside a recipe), and the
    // table's offset is counted from there. The caller provides a buffer that is large enough for
    // the table's fields.
    uint8_t* p = record + f.offset;
    switch (f.kind) {
        case FIELD_UNSIGNED: {
            int64_t x = integer(v, w);
            // A width other than 1 or 2 is held to the range of four bytes. The test is made in 64
            // bits, so a value that is too large is refused instead of being cut.
            int64_t max = f.width == 1 ? 0xFF : f.width == 2 ? 0xFFFF : 0xFFFFFFFFLL;
            if (x < 0 || x > max) w.fail("value " + std::to_string(x) + " does not fit " + std::to_string(f.width) + " byte(s)");
            if (limits != nullptr && f.limitId != MDM_NO_LIMITS) checkLimit(x, limitOf(*limits, f.limitId), w);
            // Lowest byte first, whatever the byte order of the host: 513 (0x0201) in two bytes is
            // stored as 0x01, 0x02.
            for (int i = 0; i < f.width; i++) p[i] = static_cast<uint8_t>(x >> (8 * i));
            break;
        }
        case FIELD_SIGNED: {
            int64_t x = integer(v, w);
            if (x < -128 || x > 127) w.fail("value " + std::to_string(x) + " does not fit a signed byte");
            if (limits != nullptr && f.limitId != MDM_NO_LIMITS) checkLimit(x, limitOf(*limits, f.limitId), w);
            // Stored as two's complement, so -1 becomes 0xFF.
            p[0] = static_cast<uint8_t>(static_cast<int8_t>(x));
            break;
        }
        case FIELD_TEXT: {
            std::string s = text(v, w);
            // Without an explicit maximum one byte is kept for the ending NUL: a field of 20 bytes
            // takes 19 characters.
            size_t max = textMax != 0 ? textMax : static_cast<size_t>(f.width - 1);
            if (s.size() > max) w.fail("value " + valueText(v) + " longer than " + std::to_string(max) + " characters");
            // JSON can carry a NUL as an escape. Inside a field it would end the text early for a
            // reader that stops at the first NUL.
            if (s.find('\0') != std::string::npos) w.fail("value holds a NUL");
            // Clearing the full width first ends the text and leaves no old bytes behind it, so
            // equal sources give equal files.
            std::memset(p, 0, f.width);
            std::memcpy(p, s.data(), s.size());
            break;
        }
        case FIELD_PIN: {
            std::string s = text(v, w);
            bool ok = s.size() == 5 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!ok) w.fail("value " + valueText(v) + " is not five digits");
            // Exactly five digits are stored, without an ending NUL; readers must go by the
            // length.
            std::memcpy(p, s.data(), 5);
            break;
        }
        case FIELD_PERIOD: {
            std::string s = text(v, w);
            if (s.size() != 11 || s[5] != '-') w.fail("value " + valueText(v) + " is not a period \"HH:MM-HH:MM\"");
            // Two 16-bit values, start and then end, in minutes. No order is demanded between
            // them, so a period over midnight is accepted: "22:00-06:00" is stored as 1320 and
            // 360.
            rec_set16(p, static_cast<uint16_t>(minutesOf(s, 0, w, v)));
            rec_set16(p + 2, static_cast<uint16_t>(minutesOf(s, 6, w, v)));
            break;
        }
    }
}

std::set<std::string> namesOf(const T_RECORD_FIELD* table, uint16_t count) {
    std::set<std::string> s;
    for (uint16_t i = 0; i < count; i++) s.insert(table[i].name);
    return s;
}

// Every field of the table from the object (all required, none unknown).
void putAll(uint8_t* record, const T_RECORD_FIELD* table, uint16_t count, const json& object, const Where& where,
            const std::vector<uint8_t>* limits, const std::set<std::string>& converted = {}) {
    // Unknown names are refused before the first byte is written, then the table drives the loop,
    // so the order of the keys in the source does not matter.
    std::set<std::string> known = namesOf(table, count);
    rejectUnknown(object, known, where);
    for (uint16_t i = 0; i < count; i++) {
        const json& v = member(object, table[i].name, where);
        // A converted field must be present but is not written here, because its source form
        // differs from its stored form; compileModel fills it in afterwards.
        if (converted.count(table[i].name)) continue;
        // This one text has a cap of its own, 29 characters. The 0 passed for other fields makes
        // putField derive the maximum from the field's width.
        size_t textMax = std::strcmp(table[i].name, "MachineLocation") == 0 ? 29 : 0;
        putField(record, table[i], v, where, limits, textMax);
    }
}

const T_RECORD_FIELD& field(const T_RECORD_FIELD* table, uint16_t count, const char* name) {
    const T_RECORD_FIELD* f = rec_findField(table, count, name);
    // A name that is not in the table is a mistake in this program and not in the data, hence
    // logic_error instead of SourceError.
    if (f == nullptr) throw std::logic_error(std::string("no field ") + name);
    return *f;
}

// ---------------------------------------------------------------- texts

std::vector<std::vector<std::string>> readTsv(const std::string& file, const std::string& prefix, size_t columns) {
    std::ifstream in(file);
    if (!in) throw SourceError(file + ": cannot be read");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        // Skipped lines still count in the line number of messages, but not in the row index from
        // which the expected id is made.
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t')) cells.push_back(cell);
        std::string where = file + ":" + std::to_string(number);
        // Must come before cells[0] and cells[1] are read. Callers ask for at least two columns,
        // so both exist from here on.
        if (cells.size() != columns) throw SourceError(where + ": " + std::to_string(columns) + " columns expected");
        // Ids must run from 0 without gaps, because the row's position is what the compiled
        // records store. With prefix "5.1." the fourth row has to be 5.1.3; a row left out or
        // moved is found at the first id that differs.
        std::string id = prefix + std::to_string(rows.size());
        if (cells[0] != id) throw SourceError(where + ": id " + id + " expected, found " + cells[0]);
        if (cells[1].empty() || cells[1].size() > 31) throw SourceError(where + ": text of 1..31 characters expected");
        for (char c : cells[1]) {
            // Only a to z are refused, so digits, signs and bytes outside ASCII pass.
            if (c >= 'a' && c <= 'z') throw SourceError(where + ": text " + cells[1] + " not in capitals");
        }
        rows.push_back(cells);
    }
    return rows;
}

// The position in the list is the code itself: "milk" gives 3. compileModel packs these codes in
// three bits each and checkRecipes compares with 3 for milk, so the order must not change.
uint8_t contentKind(const std::string& kind, const std::string& where) {
    static const char* const kinds[] = {"none", "coffee", "sugar", "milk", "cacao", "soup"};
    for (uint8_t i = 0; i < 6; i++) {
        if (kind == kinds[i]) return i;
    }
    throw SourceError(where + ": canister content kind " + kind + " unknown");
}

// Gives the position of the first match, or -1 if the name is absent. Callers must test for -1
// before they narrow the result to a byte.
int indexOf(const std::vector<std::string>& list, const std::string& name) {
    auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// ---------------------------------------------------------------- recipes

// The source object of a recipe: defaults, then the base recipe, then the
// variant's overrides; units merged field by field.
json mergeRecipe(const json& defaults, const json& unitDefaults, const json& base, const json& override) {
    // Later layers win, and the defaults themselves stay unchanged because a copy is filled. If
    // the base has unit1 with DV 5 and IngredientA 3, and the override has unit1 with DV 7, the
    // result keeps IngredientA 3 and takes DV 7.
    json r = defaults;
    for (int u = 1; u <= 3; u++) r["unit" + std::to_string(u)] = unitDefaults;
    for (const json* layer : {&base, &override}) {
        if (!layer->is_object()) continue;
        for (auto it = layer->begin(); it != layer->end(); ++it) {
            // Only units already present are merged field by field. A key such as unit4 is copied
            // whole by the other branch and is then refused as unknown by compileModel.
            if (it.key().rfind("unit", 0) == 0 && it->is_object() && r.contains(it.key())) {
                for (auto u = it->begin(); u != it->end(); ++u) r[it.key()][u.key()] = *u;
            } else {
                r[it.key()] = *it;
            }
        }
    }
    return r;
}

// The record pointer points into the mvd buffer, which must not be resized while this is in use.
struct VariantInfo {
    std::string name;
    const uint8_t* record;  // modelVariantMvd_s in the compiled mvd
};

// The facts about the model that the recipe checks need. The pointers lead into the ModelFiles
// being built, so this must not outlive it.
struct ModelInfo {
    std::string name;
    bool duo, bypass;
    const modelMda_s* mda;
    const std::vector<uint8_t>* mdm;
};

bool canisterExists(const VariantInfo& v, int canister) {
    // The dosing factors serve as the mark of existence: compileModel demands a non-zero factor
    // exactly for canisters that hold an ingredient. Canisters count from 0 to 5 here, one byte
    // each.
    return v.record[offsetof(modelVariantMvd_s, FactorTimeToGramsIngredient1) + canister] != 0;
}

// Checks the rules that span several fields or several recipes, which putField cannot see. It runs
// on the compiled records of one variant, after the whole list is built, and stops at the first
// rule that is broken.
void checkRecipes(std::vector<recipe_s>& recipes, const ModelInfo& m, const VariantInfo& v, const Texts& texts,
                  const Where& where) {
    std::set<int> ids, positions;
    bool specialSeen = false;
    // The six valve flow rates are read as an array, flow[0] for Valve1FlowRate up to flow[5] for
    // Valve6FlowRate. They must stay adjacent single bytes in that order.
    const uint8_t* flow = &m.mda->Valve1FlowRate;
    for (const recipe_s& r : recipes) {
        int id = rec_get16(r.Id);
        Where w = where;
        w.recipe = std::to_string(id);
        // Links store an Id divided by 100 in one byte, so 25500 (255 * 100) is the largest Id
        // that can be linked to.
        if (id % 100 != 0 || id < 100 || id > 25500) w.withField("Id").fail("value " + std::to_string(id) + " is not a multiple of 100 in 100..25500");
        if (!ids.insert(id).second) w.withField("Id").fail("value " + std::to_string(id) + " used twice");
        // Once a recipe with a non-zero Function has been seen, each later one must have a
        // non-zero Function too.
        if (r.Function != 0) {
            specialSeen = true;
        } else if (specialSeen) {
            w.withField("Function").fail("real recipes must come before the special ones");
        }
        if (r.ScreenPosition > 24) w.withField("ScreenPosition").fail("value " + std::to_string(r.ScreenPosition) + " outside 0..24");
        // Position 0 may occur any number of times; the other positions belong to one recipe each.
        if (r.ScreenPosition != 0 && !positions.insert(r.ScreenPosition).second) {
            w.withField("ScreenPosition").fail("value " + std::to_string(r.ScreenPosition) + " used twice");
        }
        // Index 0 is the >NONE< entry of the recipe texts, and 148 is the last one that loadTexts
        // accepts.
        if (r.NameIndex < 1 || r.NameIndex > 148) w.withField("NameIndex").fail("value " + std::to_string(r.NameIndex) + " outside 1..148");
        // Cup volumes must suit the number of sizes (jugs: more than 2 cups).
        int sizes = r.CupSizes;
        // With three sizes and Multicup up to 2, volumes 100, 150, 200 pass because 100 < 150 <
        // 200. Two sizes compare normal with large alone, and one size compares nothing. Above 2
        // cups the large volume is not looked at; normal must exceed small as soon as there are
        // two sizes.
        int small = rec_get16(r.CupVolumeSmall), normal = rec_get16(r.CupVolumeNormal), large = rec_get16(r.CupVolumeLarge);
        bool volumesOk = r.Multicup > 2 ? (sizes < 2 || normal > small)
                                        : ((sizes < 2 || normal < large) && (sizes < 3 || normal > small));
        if (!volumesOk) w.withField("CupVolumeNormal").fail("value " + std::to_string(normal) + " does not suit " + std::to_string(sizes) + " cup sizes");

        const unit_s* units[3] = {&r.unit1, &r.unit2, &r.unit3};
        bool milk = false, left = false, right = false;
        for (int u = 0; u < 3; u++) {
            const unit_s& un = *units[u];
            std::string uname = "unit" + std::to_string(u + 1);
            // One ingredient or the DV value is enough to make a unit count as used, and a used
            // unit needs a flow rate for the valve with its number.
            bool used = un.IngredientA != 0 || un.IngredientB != 0 || un.DV != 0;
            if (used && flow[u] == 0) w.withField(uname).fail("unit used but Valve" + std::to_string(u + 1) + "FlowRate is 0");
            uint8_t amounts[2] = {un.IngredientA, un.IngredientB};
            for (int k = 0; k < 2; k++) {
                // Each unit owns two neighbouring canisters: unit 2 (u = 1) with ingredient B (k =
                // 1) gives index 3, shown to the user as canister 4.
                int canister = 2 * u + k;
                if (amounts[k] == 0) continue;
                std::string fname = uname + (k == 0 ? ".IngredientA" : ".IngredientB");
                if (!canisterExists(v, canister)) w.withField(fname).fail("value " + std::to_string(amounts[k]) + " for canister " + std::to_string(canister + 1) + ", which does not exist");
                // The stored content is an index into the ingredient texts; its kind is looked up
                // there, and 3 is "milk" in contentKind.
                uint8_t content = v.record[offsetof(modelVariantMvd_s, ContentCanister1) + canister];
                if (content < texts.ingredientContent.size() && texts.ingredientContent[content] == 3) milk = true;
            }
            // Units 1 and 2 feed the left outlet and unit 3 the right one. The flags gather over
            // the whole recipe and are compared with the outlet icons further down.
            if (used) (u < 2 ? left : right) = true;
        }
        if (r.DV4 != 0 && flow[3] == 0) w.withField("DV4").fail("value " + std::to_string(r.DV4) + " but Valve4FlowRate is 0");
        if (r.KW3 != 0 && m.mda->KW3FlowRate == 0) w.withField("KW3").fail("value " + std::to_string(r.KW3) + " but KW3FlowRate is 0");
        // Tested before the flow rates of valves 5 and 6, so on a model without bypass the message
        // names the real reason and not a missing flow rate.
        if (!m.bypass && (r.DV5 != 0 || r.DV6 != 0 || r.byPassEnabled != 0)) {
            w.withField(r.DV5 != 0 ? "DV5" : r.DV6 != 0 ? "DV6" : "byPassEnabled").fail("only on a bypass model");
        }
        if (r.DV5 != 0 && flow[4] == 0) w.withField("DV5").fail("value " + std::to_string(r.DV5) + " but Valve5FlowRate is 0");
        if (r.DV6 != 0 && flow[5] == 0) w.withField("DV6").fail("value " + std::to_string(r.DV6) + " but Valve6FlowRate is 0");
        // Bit 0 of byPassEnabled counts for the left outlet and bit 1 for the right, so a value of
        // 3 marks both as used.
        if (r.DV5 != 0 || (r.byPassEnabled & 1)) left = true;
        if (r.DV6 != 0 || (r.byPassEnabled & 2) || r.DV4 != 0 || r.KW3 != 0) right = true;

        // Read as an array like the flow rates above: the six RangeIngredient fields must stay
        // adjacent bytes in order.
        const uint8_t* range = &r.RangeIngredient1;
        for (int i = 0; i < 6; i++) {
            // Bit i belongs to canister i + 1. A value of 5 (binary 101) selects canisters 1 and
            // 3, and both then need a non-zero range and must exist.
            if ((r.RangeConfiguration >> i) & 1) {
                if (range[i] == 0) w.withField("RangeConfiguration").fail("bit " + std::to_string(i) + " set but RangeIngredient" + std::to_string(i + 1) + " is 0");
                if (!canisterExists(v, i)) w.withField("RangeConfiguration").fail("bit " + std::to_string(i) + " set for a canister that does not exist");
            }
        }
        // Six canisters use bits 0 to 5, so 63 is the largest value that passes.
        if (r.RangeConfiguration >> 6) w.withField("RangeConfiguration").fail("bits above canister 6 set");

        for (int icon : {r.leftRecipeIcon, r.rightRecipeIcon}) {
            if (icon != 251 && (icon < 184 || icon > 250)) w.withField(icon == r.leftRecipeIcon ? "leftRecipeIcon" : "rightRecipeIcon").fail("value " + std::to_string(icon) + " is neither 251 nor 184..250");
        }
        // In the outlet checks 251 means that no icon is set. On a duo model an icon must be
        // present exactly when its outlet is used, so both a missing and a surplus icon are
        // refused; on other models both must be 251.
        if (m.duo) {
            if ((r.leftRecipeIcon != 251) != left) w.withField("leftRecipeIcon").fail("value " + std::to_string(r.leftRecipeIcon) + (left ? " but the drink uses the left outlet" : " but the drink does not use the left outlet"));
            if ((r.rightRecipeIcon != 251) != right) w.withField("rightRecipeIcon").fail("value " + std::to_string(r.rightRecipeIcon) + (right ? " but the drink uses the right outlet" : " but the drink does not use the right outlet"));
        } else if (r.leftRecipeIcon != 251 || r.rightRecipeIcon != 251) {
            w.withField(r.leftRecipeIcon != 251 ? "leftRecipeIcon" : "rightRecipeIcon").fail("outlet icons only on a duo model");
        }
        // Milk is found through the kinds of the canisters in use, so a change of a canister's
        // content can make an unchanged recipe fail here.
        if (milk && (r.AllergensInfo & 1) == 0) w.withField("AllergensInfo").fail("milk drink without allergen bit 0 (milk)");
    }
    // Links name recipes of the same variant.
    for (const recipe_s& r : recipes) {
        Where w = where;
        w.recipe = std::to_string(rec_get16(r.Id));
        // A second pass, because a recipe may link to one that comes later in the list, and the
        // set of ids is complete only now. A stored 12 stands for recipe 1200, and 0 means no
        // link.
        const std::pair<const char*, uint8_t> links[] = {{"AdditiveMilk", r.AdditiveMilk}, {"AdditiveSugar", r.AdditiveSugar},
                                                         {"StandardDecaf", r.StandardDecaf}, {"veganRecipeLink", r.veganRecipeLink}};
        for (const auto& [name, target] : links) {
            if (target != 0 && ids.count(target * 100) == 0) w.withField(name).fail("links to recipe " + std::to_string(target * 100) + ", which does not exist");
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- public

std::vector<uint8_t> readBinaryFile(const std::string& file) {
    std::string s = readText(file);
    return std::vector<uint8_t>(s.begin(), s.end());
}

void writeBinaryFile(const std::string& file, const std::vector<uint8_t>& data) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) throw SourceError(file + ": cannot be written");
}

void makeDirectories(const std::string& dir) {
    // Creates the parents first: "/a/b" leads to mkdir of "/a" and then "/a/b". Searching from pos
    // + 1 steps over a leading slash, and the last round, with pos at npos, takes the whole path.
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        std::string sub = dir.substr(0, pos);
        if (sub.empty()) continue;
        // A name that already exists is accepted, so the function can be called again for the same
        // path.
        if (::mkdir(sub.c_str(), 0755) != 0 && errno != EEXIST) throw SourceError(sub + ": cannot be created");
    }
}

Texts loadTexts(const std::string& dataDir) {
    Texts t;
    std::string ingFile = dataDir + "/texts/ingredients.tsv";
    auto ing = readTsv(ingFile, "5.0.", 3);
    // The exact count guards the numbering: compiled files hold the index and not the name, so the
    // list must match what the product expects.
    if (ing.size() != 41) throw SourceError(ingFile + ": 41 ingredient names 5.0.0..5.0.40 expected");
    for (size_t i = 0; i < ing.size(); i++) {
        t.ingredients.push_back(ing[i][1]);
        // Filled in step with the names, so one index serves both vectors. The row's id takes the
        // place of a line number in the message.
        t.ingredientContent.push_back(contentKind(ing[i][2], ingFile + ":" + ing[i][0]));
    }
    // Index 0 must be the empty entry, since compileModel takes content index 0 to mean that the
    // canister is absent.
    if (t.ingredients[0] != ">NONE<") throw SourceError(ingFile + ": 5.0.0 must be >NONE<");
    if (t.ingredients[10] != "DECAF") throw SourceError(ingFile + ": 5.0.10 must be DECAF (the blend picture)");
    std::string recFile = dataDir + "/texts/recipes.tsv";
    auto rec = readTsv(recFile, "5.1.", 2);
    // 149 rows give the indexes 0 to 148, the same upper end that checkRecipes holds NameIndex to.
    if (rec.size() != 149) throw SourceError(recFile + ": 149 recipe names 5.1.0..5.1.148 expected");
    for (auto& row : rec) t.recipes.push_back(row[1]);
    if (t.recipes[0] != ">NONE<") throw SourceError(recFile + ": 5.1.0 must be >NONE<");
    return t;
}

std::vector<std::string> loadIcons(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw SourceError(file + ": cannot be read");
    std::vector<std::string> icons;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // The position among the icons is the number stored in a recipe. Comment and empty lines
        // take no position, so they can be added freely, while moving an icon renumbers it.
        icons.push_back(line);
    }
    // The test for an empty list must come first, because back() needs at least one element.
    if (icons.empty() || icons.back() != "key") throw SourceError(file + ": the last icon must be key");
    return icons;
}

// Builds the five files of one model in memory and throws at the first error, so a caller never
// gets a partly filled result. The steps depend on each other: limits before values that are
// checked against them, variants before recipes that draw on their canisters.
ModelFiles compileModel(const std::string& modelDir, const Texts& texts, const std::vector<std::string>& icons) {
    ModelFiles out;
    // Header: one source for all five files.
    std::string headerFile = modelDir + "/model.json";
    json head = readJson(headerFile);
    Where hw{headerFile, "", "", "", ""};
    rejectUnknown(head, {"Version", "ModelRevision", "ModelName"}, hw);
    genericHeader_s header{};
    std::string name = text(member(head, "ModelName", hw), hw.withField("ModelName"));
    // The fixed length also covers the reads of name[3] and name[4] below and the copy into the
    // header.
    if (name.size() != 8 || !std::all_of(name.begin(), name.end(), isAlnum)) {
        hw.withField("ModelName").fail("value \"" + name + "\" is not 8 letters or digits");
    }
    out.name = name;
    hw.model = name;
    int64_t version = integer(member(head, "Version", hw), hw.withField("Version"));
    if (version != 1) hw.withField("Version").fail("value " + std::to_string(version) + " is not 1");
    int64_t revision = integer(member(head, "ModelRevision", hw), hw.withField("ModelRevision"));
    if (revision != 4) hw.withField("ModelRevision").fail("value " + std::to_string(revision) + " is not 4");
    header.Version = 1;
    header.ModelRevision = static_cast<uint8_t>(revision);
    std::memcpy(header.ModelName, name.data(), name.size());
    // Two properties come from the letters of the name: a B in the fourth place makes a bypass
    // model and a D in the fifth a duo model. A name such as AAABDAAA is both.
    ModelInfo m{name, name[4] == 'D', name[3] == 'B', nullptr, nullptr};

    // Limits first: every other file is checked against them.
    std::string limitsFile = modelDir + "/limits.json";
    json limits = readJson(limitsFile);
    Where lw{limitsFile, name, "", "", ""};
    std::set<std::string> tripleNames;
    for (const auto& t : mdm_triples) tripleNames.insert(t.name);
    rejectUnknown(limits, tripleNames, lw);
    out.mdm.assign(MDM_SIZE, 0);
    for (const auto& t : mdm_triples) {
        Where w = lw.withField(t.name);
        const json& v = member(limits, t.name, lw);
        if (!v.is_array() || v.size() != 3) w.fail("value " + valueText(v) + " is not [min, max, step]");
        int64_t mn = integer(v[0], w), mx = integer(v[1], w), st = integer(v[2], w);
        // Min and step take one byte each and max one or two, depending on the entry. [10, 300, 5]
        // therefore fits an entry with maxWidth 2 and is refused for one with maxWidth 1. A step
        // of 0 is refused in either case.
        if (mn < 0 || mn > 255 || st < 1 || st > 255 || mx < 0 || mx > (t.maxWidth == 2 ? 0xFFFF : 0xFF)) {
            w.fail("value " + valueText(v) + " does not fit its widths (step at least 1)");
        }
        if (mn > mx) w.fail("value " + valueText(v) + ": min above max");
        uint8_t* p = out.mdm.data() + t.offset;
        p[0] = static_cast<uint8_t>(mn);
        if (t.maxWidth == 2) {
            rec_set16(p + 1, static_cast<uint16_t>(mx));
        } else {
            p[1] = static_cast<uint8_t>(mx);
        }
        // The step follows directly behind the max. For [10, 300, 5] with maxWidth 2, byte 0 holds
        // 10, bytes 1 and 2 hold 300 and byte 3 holds 5; with maxWidth 1 the step is byte 2.
        p[1 + t.maxWidth] = static_cast<uint8_t>(st);
    }
    // The self-tests write these values: the limits must admit them.
    const std::tuple<T_MDM_LIMITS, int, int> selfTest[] = {
        {MDM_PRICE_LIMITS, 125, 135}, {MDM_CUPVOLUME_LIMITS, 100, 110}, {MDM_SCREENSAVERTIMER_LIMITS, 10, 20}};
    for (const auto& [id, a, b] : selfTest) {
        Limit l = limitOf(out.mdm, id);
        // The first value is the smaller of each pair, so testing it against min and the second
        // against max covers both.
        if (a < l.min || b > l.max) lw.withField(l.name).fail(std::to_string(l.min) + ".." + std::to_string(l.max) + " does not admit the self-test values " + std::to_string(a) + " and " + std::to_string(b));
    }
    m.mdm = &out.mdm;

    // Settings.
    std::string settingsFile = modelDir + "/settings.json";
    json settings = readJson(settingsFile);
    Where sw{settingsFile, name, "", "", ""};
    out.mdd.assign(MDD_SIZE, 0);
    putAll(out.mdd.data(), mdd_fields, mdd_fieldsCount, settings, sw, &out.mdm);
    std::set<std::string> pins;
    for (const char* pin : {"PinCodeOperatorMenu", "PinCodeServiceMenu", "PinCodeFreeVend", "PinCodeRecipe", "PinCodeServicePLus"}) {
        std::string value = settings[pin].get<std::string>();
        // The message names the later of two equal codes in the order of the list above and does
        // not show the code.
        if (!pins.insert(value).second) sw.withField(pin).fail("the same PIN as another level");
    }

    // Machine record.
    std::string machineFile = modelDir + "/machine.json";
    json machine = readJson(machineFile);
    Where mw{machineFile, name, "", "", ""};
    out.mda.assign(MDA_SIZE, 0);
    putAll(out.mda.data(), mda_fields, mda_fieldsCount, machine, mw, &out.mdm);
    // A view into the buffer, not a copy. The buffer keeps its size from here on, so the pointer
    // holds until the recipes are checked.
    m.mda = reinterpret_cast<const modelMda_s*>(out.mda.data());

    // Variants.
    std::string variantsFile = modelDir + "/variants.json";
    json variantsSource = readJson(variantsFile);
    Where vw{variantsFile, name, "", "", ""};
    rejectUnknown(variantsSource, {"variants"}, vw);
    const json& variantList = member(variantsSource, "variants", vw);
    if (!variantList.is_array() || variantList.size() < 2 || variantList.size() > 3) vw.withField("variants").fail("two or three variants expected");
    size_t nv = variantList.size();
    // Sized once for all variants, because pointers into this buffer are taken in the loop and
    // again for the recipe checks; growing it later could move the data.
    out.mvd.assign(HEADER_SIZE + MVD_VARIANT_SIZE * nv, 0);
    // The source gives these as ingredient names and as a list of kinds, while the record holds
    // indexes and a packed number. The loop below converts them.
    std::set<std::string> converted = {"ContentCanister1", "ContentCanister2", "ContentCanister3", "ContentCanister4",
                                       "ContentCanister5", "ContentCanister6", "CanisterRangeConfiguration"};
    for (size_t i = 0; i < nv; i++) {
        const json& src = variantList[i];
        Where w = vw;
        // Found before anything is checked, so that even errors in the first field tell which
        // variant is meant. Without a usable name the position is shown, counted from 1, such as
        // "#2".
        w.variant = src.contains("VariantName") && src["VariantName"].is_string() ? src["VariantName"].get<std::string>() : "#" + std::to_string(i + 1);
        uint8_t* rec = out.mvd.data() + HEADER_SIZE + MVD_VARIANT_SIZE * i;
        // Weights of absent canisters are 0 and not held to the limits.
        putAll(rec, mvd_fields, mvd_fieldsCount, src, w, nullptr, converted);
        std::string vname = w.variant;
        // Name: letters or digits, ended by another character; the fifth
        // character is the variant letter A, B, C in order.
        size_t lead = 0;
        while (lead < vname.size() && isAlnum(vname[lead])) lead++;
        // The length is tested first so that index 4 exists. The first variant needs an A in the
        // fifth place, the second a B, the third a C, which ties the name to the order in the
        // file.
        if (vname.size() < 5 || vname[4] != static_cast<char>('A' + i)) w.withField("VariantName").fail("fifth character must be " + std::string(1, static_cast<char>('A' + i)));
        if (lead == vname.size() || lead == 0) w.withField("VariantName").fail("leading letters or digits must end with another character");
        // Adds up the leading characters, one more and the eight of the model name. At most 11
        // leading characters pass: 11 + 1 + 8 = 20.
        if (lead + 1 + 8 > 20) w.withField("VariantName").fail("extended model name longer than 20 characters");
        const json& range = member(src, "CanisterRangeConfiguration", w);
        if (!range.is_array() || range.size() != 6) w.withField("CanisterRangeConfiguration").fail("six canister content kinds expected");
        // Three bits per canister, canister 1 in the lowest. Coffee (1) in canister 1 and sugar
        // (2) in canister 2, with the rest none, give 1 + (2 << 3) = 17. Six canisters fill 18
        // bits.
        uint32_t packed = 0;
        for (int c = 0; c < 6; c++) {
            std::string cname = "ContentCanister" + std::to_string(c + 1);
            std::string ingredient = text(src[cname], w.withField(cname));
            int index = indexOf(texts.ingredients, ingredient);
            if (index < 0) w.withField(cname).fail("value \"" + ingredient + "\" is not an ingredient name");
            rec[offsetof(modelVariantMvd_s, ContentCanister1) + c] = static_cast<uint8_t>(index);
            uint8_t kind = contentKind(text(range[c], w.withField("CanisterRangeConfiguration")), w.withField("CanisterRangeConfiguration").text());
            // The kind already follows from the ingredient. Stating it in the source as well is a
            // cross-check: swapping an ingredient without its kind is refused.
            if (kind != texts.ingredientContent[index]) w.withField("CanisterRangeConfiguration").fail("canister " + std::to_string(c + 1) + " holds " + ingredient + ", not " + range[c].get<std::string>());
            packed |= static_cast<uint32_t>(kind) << (3 * c);
            uint8_t factor = rec[offsetof(modelVariantMvd_s, FactorTimeToGramsIngredient1) + c];
            std::string fname = "FactorTimeToGramsIngredient" + std::to_string(c + 1);
            // Holds both ways: an existing canister needs a factor and an absent one must have 0.
            // canisterExists depends on this, as it looks at the factor alone.
            if ((factor != 0) != (index != 0)) w.withField(fname).fail("value " + std::to_string(factor) + ": the dosing factor is non-zero exactly for existing canisters");
            if (factor != 0) checkLimit(factor, limitOf(out.mdm, MDM_FACTORTIMETOGRAMS_LIMITS), w.withField(fname));
            std::string wname = "Canister" + std::to_string(c + 1) + "Weight";
            // The six weights are adjacent 16-bit fields, hence the 2 * c. They are read back from
            // the record that putAll has just filled.
            uint16_t weight = rec_get16(rec + offsetof(modelVariantMvd_s, Canister1Weight) + 2 * c);
            if (index == 0 && weight != 0) w.withField(wname).fail("value " + std::to_string(weight) + " for an absent canister");
            // Limits are applied here and not in putAll, because only at this point is it known
            // whether the canister exists.
            if (index != 0) checkLimit(weight, limitOf(out.mdm, MDM_CANISTERWEIGHT_LIMITS), w.withField(wname));
        }
        rec_set32(rec + offsetof(modelVariantMvd_s, CanisterRangeConfiguration), packed);
        if (std::find(out.variantNames.begin(), out.variantNames.end(), vname) != out.variantNames.end()) w.withField("VariantName").fail("used twice");
        out.variantNames.push_back(vname);
    }

    // The adjustable settings by id, as the menus and the JSON interface
    // read and check them (the product's id table and limits).
    for (size_t i = 0; i < nv; i++) {
        Where w = vw;
        w.variant = out.variantNames[i];
        checkSettingsById(out, i, w);
    }

    // Recipes.
    std::string recipesFile = modelDir + "/recipes.json";
    json recipesSource = readJson(recipesFile);
    Where rw{recipesFile, name, "", "", ""};
    rejectUnknown(recipesSource, {"recipeDefaults", "unitDefaults", "recipes", "variants"}, rw);
    const json& defaults = member(recipesSource, "recipeDefaults", rw);
    const json& unitDefaults = member(recipesSource, "unitDefaults", rw);
    const json& baseList = member(recipesSource, "recipes", rw);
    const json& blocks = member(recipesSource, "variants", rw);
    // Base recipes are shared between the variants and only looked up by Id. One that no variant
    // lists never reaches the compiled file, and its other fields are then not checked.
    std::map<int, json> base;
    for (const json& b : baseList) {
        Where w = rw;
        int id = static_cast<int>(integer(member(b, "Id", w), w.withField("Id")));
        w.recipe = std::to_string(id);
        if (!base.emplace(id, b).second) w.withField("Id").fail("base recipe defined twice");
    }
    // Blocks are matched with the variants by position; the name comparison below catches blocks
    // in another order.
    if (!blocks.is_array() || blocks.size() != nv) rw.withField("variants").fail("one block per variant of variants.json expected");
    std::set<std::string> recipeNames = namesOf(recipe_fields, recipe_fieldsCount);
    recipeNames.insert({"unit1", "unit2", "unit3"});
    std::set<std::string> recipeConverted = {"NameIndex", "Icon", "AdditiveMilk", "AdditiveSugar", "StandardDecaf", "veganRecipeLink"};
    // Leaves room for the header, which is written at the end. Unlike the other files this one
    // grows by appending, since the number of recipes differs between variants.
    std::vector<uint8_t> rcd(HEADER_SIZE);
    for (size_t i = 0; i < nv; i++) {
        const json& block = blocks[i];
        Where w = rw;
        w.variant = out.variantNames[i];
        rejectUnknown(block, {"VariantName", "VariantRevisionRecipeSize", "recipes"}, w);
        std::string vname = text(member(block, "VariantName", w), w.withField("VariantName"));
        if (vname != out.variantNames[i]) w.withField("VariantName").fail("value \"" + vname + "\" differs from variant " + std::to_string(i + 1) + " of variants.json");
        int64_t size = integer(member(block, "VariantRevisionRecipeSize", w), w.withField("VariantRevisionRecipeSize"));
        // The size stated in the source must equal the size of the compiled record, so a source
        // written for another record layout is refused.
        if (size != RECIPE_SIZE) w.withField("VariantRevisionRecipeSize").fail("value " + std::to_string(size) + " is not 154");
        const json& list = member(block, "recipes", w);
        if (!list.is_array() || list.size() < 11 || list.size() > 16) w.withField("recipes").fail("11 to 16 recipes expected");
        std::vector<recipe_s> recipes;
        for (const json& entry : list) {
            // A bare number is short for an entry without overrides: 100 is treated like {"Id":
            // 100}.
            json override = entry.is_number_integer() ? json::object({{"Id", entry}}) : entry;
            Where rwh = w;
            int id = static_cast<int>(integer(member(override, "Id", w), w.withField("Id")));
            rwh.recipe = std::to_string(id);
            auto b = base.find(id);
            // An Id without a base recipe is allowed; the defaults and the entry itself must then
            // supply every field, or member reports the missing one.
            json src = mergeRecipe(defaults, unitDefaults, b != base.end() ? b->second : json::object(), override);
            // Checked after merging, so an unknown name is found whether it came from the
            // defaults, the base recipe or the override.
            rejectUnknown(src, recipeNames, rwh);
            recipe_s r{};
            uint8_t* rp = reinterpret_cast<uint8_t*>(&r);
            std::set<std::string> known = namesOf(recipe_fields, recipe_fieldsCount);
            for (uint16_t f = 0; f < recipe_fieldsCount; f++) {
                const json& v = member(src, recipe_fields[f].name, rwh);
                // Names and links need a lookup or a division and are stored further down; here
                // they must merely be present.
                if (recipeConverted.count(recipe_fields[f].name)) continue;
                putField(rp, recipe_fields[f], v, rwh, &out.mdm);
            }
            for (int u = 0; u < 3; u++) {
                std::string uname = "unit" + std::to_string(u + 1);
                Where uw = rwh;
                uw.field = uname;
                const json& us = src[uname];
                rejectUnknown(us, namesOf(unit_fields, unit_fieldsCount), uw);
                for (uint16_t f = 0; f < unit_fieldsCount; f++) {
                    // A copy of the table row, so that its name can be replaced for messages such
                    // as "unit2.DV" without touching the shared table. The row holds a pointer to
                    // the characters, so the string must live until putField returns.
                    T_RECORD_FIELD uf = unit_fields[f];
                    std::string full = uname + "." + uf.name;
                    uf.name = full.c_str();
                    const json& v = member(us, unit_fields[f].name, uw);
                    // The field's offset counts from the start of a unit, so the record pointer is
                    // moved to that unit first.
                    putField(rp + RECIPE_UNIT_OFFSET[u], uf, v, rwh, &out.mdm);
                }
            }
            std::string recipeName = text(src["NameIndex"], rwh.withField("NameIndex"));
            int nameIndex = indexOf(texts.recipes, recipeName);
            if (nameIndex < 0) rwh.withField("NameIndex").fail("value \"" + recipeName + "\" is not a recipe name");
            r.NameIndex = static_cast<uint8_t>(nameIndex);
            std::string iconName = text(src["Icon"], rwh.withField("Icon"));
            int icon = indexOf(icons, iconName);
            if (icon < 0) rwh.withField("Icon").fail("value \"" + iconName + "\" is not in recipeIcons.txt");
            r.Icon = static_cast<uint8_t>(icon);
            for (const char* link : {"AdditiveMilk", "AdditiveSugar", "StandardDecaf", "veganRecipeLink"}) {
                int64_t target = integer(src[link], rwh.withField(link));
                if (target < 0 || target % 100 != 0 || target > 25500) rwh.withField(link).fail("value " + std::to_string(target) + " is not 0 or the Id of a recipe");
                // The Id is stored in hundreds: 1200 becomes 12. Whether that recipe exists is
                // left to checkRecipes, which knows all the ids of the variant. The write through
                // rp lands in r, like those of putField.
                rp[field(recipe_fields, recipe_fieldsCount, link).offset] = static_cast<uint8_t>(target / 100);
            }
            recipes.push_back(r);
        }
        VariantInfo vi{out.variantNames[i], out.mvd.data() + HEADER_SIZE + MVD_VARIANT_SIZE * i};
        // Must follow the loop, since duplicate ids, the order of special recipes and links can be
        // judged only on the full list.
        checkRecipes(recipes, m, vi, texts, w);
        rcdVariant_s head{};
        std::memcpy(head.VariantName, vname.data(), vname.size());
        head.VariantRevisionRecipeSize = RECIPE_SIZE;
        head.NrRecipes = static_cast<uint8_t>(recipes.size());
        const uint8_t* hp = reinterpret_cast<const uint8_t*>(&head);
        // Each variant is stored as its own small header with the recipe count, followed directly
        // by that many records. A reader has to walk over one variant to find the next.
        rcd.insert(rcd.end(), hp, hp + RCD_VARIANT_SIZE);
        for (const recipe_s& r : recipes) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
            rcd.insert(rcd.end(), p, p + RECIPE_SIZE);
        }
        out.recipeCounts.push_back(static_cast<int>(recipes.size()));
    }
    out.rcd = rcd;

    // The header is completed once the number of variants is known, and the same bytes then go to
    // the front of all five files, so they cannot disagree on version, revision or name.
    header.NoOfVariants = static_cast<uint8_t>(nv);
    for (std::vector<uint8_t>* f : {&out.mdd, &out.mvd, &out.mda, &out.mdm, &out.rcd}) {
        std::memcpy(f->data(), &header, HEADER_SIZE);
    }
    return out;
}

DataSet loadDataSet(const std::string& dataDir) {
    DataSet d;
    d.dataDir = dataDir;
    d.texts = loadTexts(dataDir);
    d.icons = loadIcons(dataDir + "/recipeIcons.txt");
    std::string modelsDir = dataDir + "/models";
    DIR* dir = ::opendir(modelsDir.c_str());
    if (dir == nullptr) throw SourceError(modelsDir + ": cannot be read");
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        // Leaves out the entries "." and ".." and other names that begin with a dot. Anything else
        // is taken for a model folder, so a stray file makes the load fail.
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    ::closedir(dir);
    // readdir gives no fixed order; sorting makes the order of the models, and the first error
    // reported, the same on each machine.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        ModelFiles m = compileModel(modelsDir + "/" + n, d.texts, d.icons);
        // Folder names are unique, so equal names also ensure that no two models share one.
        // modelFile depends on that, as it searches by name.
        if (m.name != n) throw SourceError(modelsDir + "/" + n + "/model.json: model " + m.name + ", field ModelName: differs from its folder name");
        d.models.push_back(std::move(m));
    }
    if (d.models.empty()) throw SourceError(modelsDir + ": no model");
    return d;
}

std::vector<uint8_t> compileProvisioning(const std::string& file) {
    json src = readJson(file);
    Where w{file, "", "", "", ""};
    rejectUnknown(src, {"version", "sample", "defaultHiddenMenuPin", "makerCode", "operator", "service", "servicePlus", "hidden"}, w);
    // Starts zeroed, so bytes that no code fills are 0 in the result, which is the raw image of
    // the struct.
    provisioning_s p{};
    int64_t version = integer(member(src, "version", w), w.withField("version"));
    if (version != PROVISIONING_VERSION) w.withField("version").fail("value " + std::to_string(version) + " is not 1");
    p.version = PROVISIONING_VERSION;
    // Copies five digits without an ending NUL, so the target must have room for five bytes.
    auto code = [&](const json& v, const Where& cw, char* out) {
        std::string s = text(v, cw);
        bool ok = s.size() == 5 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!ok) cw.fail("a code that is not five digits");  // the code itself is not repeated
        std::memcpy(out, s.data(), 5);
    };
    code(member(src, "defaultHiddenMenuPin", w), w.withField("defaultHiddenMenuPin"), p.defaultHiddenMenuPin);
    code(member(src, "makerCode", w), w.withField("makerCode"), p.makerCode);
    // The order here decides which table of the record each list fills, and so belongs to the file
    // format.
    const char* tables[PROV_TABLE_COUNT] = {"operator", "service", "servicePlus", "hidden"};
    for (int t = 0; t < PROV_TABLE_COUNT; t++) {
        Where tw = w.withField(tables[t]);
        const json& list = member(src, tables[t], w);
        if (!list.is_array() || list.size() != PROVISIONING_TABLE_CODES) tw.fail("20 codes (positions 1..20) expected");
        // A new set for each table: a code may not occur twice within one table, while the same
        // code in two different tables is accepted.
        std::set<std::string> seen;
        for (int i = 0; i < PROVISIONING_TABLE_CODES; i++) {
            // Messages count positions from 1, as in "operator[1]" for index 0.
            Where pw = w.withField(std::string(tables[t]) + "[" + std::to_string(i + 1) + "]");
            code(list[i], pw, p.tables[t][i]);
            if (!seen.insert(list[i].get<std::string>()).second) pw.fail("the same code as another position");
        }
    }
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
    return std::vector<uint8_t>(b, b + sizeof p);
}

// Writes each module as name, NUL and one byte of type bits, and ends the list with an empty name.
// The entry ["net", 12] becomes n, e, t, 0, 12, where 12 combines warning 4 and error 8.
std::vector<uint8_t> compileLogSettings(const std::string& file) {
    json src = readJson(file);
    Where w{file, "", "", "", ""};
    const json& modules = member(src, "modules", w);
    if (!modules.is_array()) w.withField("modules").fail("a list of [name, type bits] expected");
    std::vector<uint8_t> out;
    for (const json& m : modules) {
        if (!m.is_array() || m.size() != 2) w.withField("modules").fail("value " + valueText(m) + " is not [name, type bits]");
        std::string name = text(m[0], w.withField("modules"));
        int64_t bits = integer(m[1], w.withField(name));
        // An empty name would look like the end of the list to a reader, so it is refused.
        if (name.empty() || name.size() > 20) w.withField("modules").fail("module name \"" + name + "\" of 1..20 characters expected");
        if (bits < 1 || bits > 0x1F) w.withField(name).fail("value " + std::to_string(bits) + " outside 1..31 (debug 1, notice 2, warning 4, error 8, fatal 16)");
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(bits));
    }
    // This lone NUL is the empty name that closes the list; a source without modules gives just
    // this byte.
    out.push_back(0);
    return out;
}

// Each line that is not empty is stored with a NUL behind it, so the lines "ab" and "c" give the
// five bytes a, b, 0, c, 0. There is no end mark; a reader needs the size of the file. Lines
// starting with # are kept, unlike in loadIcons.
std::vector<uint8_t> compileLines(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw SourceError(file + ": cannot be read");
    std::vector<uint8_t> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        out.insert(out.end(), line.begin(), line.end());
        out.push_back(0);
    }
    if (out.empty()) throw SourceError(file + ": no line");
    return out;
}

// The result points into the given data set and is valid only while that set lives unchanged. An
// unknown model or an unknown extension gives a null pointer, which callers must test for.
const std::vector<uint8_t>* modelFile(const DataSet& data, const std::string& model, const std::string& extension) {
    for (const ModelFiles& m : data.models) {
        if (m.name != model) continue;
        if (extension == "mdd") return &m.mdd;
        if (extension == "mvd") return &m.mvd;
        if (extension == "mda") return &m.mda;
        if (extension == "mdm") return &m.mdm;
        if (extension == "rcd") return &m.rcd;
    }
    return nullptr;
}

}  // namespace datatools
