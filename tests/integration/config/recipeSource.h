/*
 * Builds the values that the tests compare with the product's own recipe parameter blocks. Data
 * flows one way: source() parses a model's JSON file, sourceRecipes() flattens defaults, recipe
 * and variant changes into one complete object per recipe, and parameters() turns such an object
 * into sorted (number, value) pairs for one cup size. parameters() also needs the variant's object
 * from variants.json for the dosing factors and the map from recipeNumbers() for the name. Nothing
 * is cached, so each call of a reader opens its file again.
 */
#pragma once
// The recipes of the data/ sources and their controller parameters (command
// 26), computed from the documented units without the product's readers.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace recipe_source {

using nlohmann::json;
using Pairs = std::vector<std::pair<int, int32_t>>;

// A file that cannot be opened reads as empty input, on which json::parse throws, so a wrong model
// or file name ends the test instead of giving an empty object.
inline json source(const std::string& model, const std::string& file) {
    std::ifstream in(std::string(TAVRO_DATA_DIR) + "/models/" + model + "/" + file);
    return json::parse(in);
}

// Recipe name -> number from texts/recipes.tsv.
inline std::map<std::string, int> recipeNumbers() {
    std::map<std::string, int> m;
    std::ifstream in(std::string(TAVRO_DATA_DIR) + "/texts/recipes.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        // The number starts behind a four-character prefix and ends at the first tab; the rest of
        // the line is the name. With "abcd12", a tab and "X" the entry is X -> 12. emplace keeps
        // the first number if a name occurs twice.
        m.emplace(line.substr(tab + 1), std::stoi(line.substr(4, tab - 4)));
    }
    return m;
}

inline void merge(json& into, const json& from) {
    for (auto it = from.begin(); it != from.end(); ++it) {
        // Only objects under a key that starts with "unit" are merged field by field; any other
        // value is replaced whole. So unit1 {DV 5, Rinse 3} merged with unit1 {DV 7} gives {DV 7,
        // Rinse 3}, and a change need not repeat the other fields of the unit.
        if (it.key().rfind("unit", 0) == 0 && it.value().is_object()) {
            for (auto u = it.value().begin(); u != it.value().end(); ++u) into[it.key()][u.key()] = u.value();
        } else {
            into[it.key()] = it.value();
        }
    }
}

// The recipes of a variant block: defaults, the recipe, the variant's changes.
inline std::vector<json> sourceRecipes(const std::string& model, size_t variant) {
    json d = source(model, "recipes.json");
    std::map<int, json> base;
    for (const json& b : d["recipes"]) base[b["Id"].get<int>()] = b;
    std::vector<json> out;
    for (const json& entry : d["variants"][variant]["recipes"]) {
        json r = d["recipeDefaults"];
        // The unit defaults go in before the merges, because merge() overwrites single unit fields
        // and leaves the rest as they stand here.
        for (const char* u : {"unit1", "unit2", "unit3"}) r[u] = d["unitDefaults"];
        // A variant lists a recipe either as a bare Id or as an object with the Id and its
        // changes; the changes are merged last so that they win over the base recipe.
        int id = entry.is_object() ? entry["Id"].get<int>() : entry.get<int>();
        merge(r, base[id]);
        if (entry.is_object()) merge(r, entry);
        out.push_back(r);
    }
    return out;
}

// Grams to dosing milliseconds, rounded.
inline int32_t dosing(int32_t amount, int32_t factor) { return factor == 0 ? 0 : (amount * 1000 + factor / 2) / factor; }

// The 77 parameters of a recipe in a size (0 small, 1 normal, 2 large), in
// ascending number: times in ms from tenths (x 100) and hundreds (x 10).
inline Pairs parameters(const json& r, const json& variant, int size, const std::map<std::string, int>& names) {
    static const char* sizeNames[3] = {"Small", "Normal", "Large"};
    std::string sn = sizeNames[size];
    Pairs e;
    auto v = [&](const char* f) { return r[f].get<int32_t>(); };
    // at() throws for a name that is not in recipes.tsv, so an unknown name cannot turn into
    // number 0.
    e.push_back({0, names.at(r["NameIndex"].get<std::string>())});
    e.push_back({1, v("Active")});
    e.push_back({3, r["PriceHigh" + sn].get<int32_t>()});
    e.push_back({4, r["CupVolume" + sn].get<int32_t>()});
    e.push_back({5, v("Multicup")});
    e.push_back({6, v("RecipeKeyFunction")});
    e.push_back({8, v("LeakOutTime")});
    const int base[3] = {9, 27, 37};
    // The mixer numbers need their own table: units 2 and 3 have them at base + 8 (35 and 45), but
    // unit 1 has 25 where base + 8 would be 17.
    const int mixer[3] = {25, 35, 45};
    const int ingredientA[3] = {14, 32, 42};
    const int ingredientB[3] = {16, 34, 44};
    for (int u = 0; u < 3; u++) {
        const json& unit = r["unit" + std::to_string(u + 1)];
        auto uv = [&](const char* f) { return unit[f].get<int32_t>(); };
        auto factor = [&](int canister) {
            return variant["FactorTimeToGramsIngredient" + std::to_string(canister)].get<int32_t>();
        };
        e.push_back({base[u], uv("DVwait") * 100});
        e.push_back({base[u] + 1, uv("DV") * 10});
        e.push_back({base[u] + 2, uv("RinseWait") * 100});
        e.push_back({base[u] + 3, uv("Rinse") * 10});
        e.push_back({base[u] + 4, uv("IngredientAwait") * 100});
        // Unit u doses from canisters 2u + 1 and 2u + 2, so the third unit (u = 2) takes the
        // factors of canisters 5 and 6.
        e.push_back({ingredientA[u], dosing(uv("IngredientA"), factor(2 * u + 1))});
        e.push_back({base[u] + 6, uv("IngredientBwait") * 100});
        e.push_back({ingredientB[u], dosing(uv("IngredientB"), factor(2 * u + 2))});
        e.push_back({mixer[u], uv("MixerWait") * 100});
        e.push_back({mixer[u] + 1, uv("Mixer") * 100});
        e.push_back({80 + 3 * u, uv("MixerSpeed1")});
        e.push_back({81 + 3 * u, uv("MixerSpeedRatio")});
        e.push_back({82 + 3 * u, uv("MixerSpeed2")});
    }
    e.push_back({47, v("DV4wait") * 100});
    e.push_back({48, v("DV4") * 10});
    e.push_back({49, v("DV5wait") * 100});
    e.push_back({50, v("DV5") * 10});
    e.push_back({51, v("DV6wait") * 100});
    e.push_back({52, v("DV6") * 10});
    for (int c = 1; c <= 6; c++) e.push_back({52 + c, r["RangeIngredient" + std::to_string(c)].get<int32_t>()});
    for (int c = 1; c <= 6; c++) e.push_back({58 + c, r["Strength" + std::to_string(c)].get<int32_t>()});
    e.push_back({74, v("KW3wait") * 100});
    e.push_back({75, v("KW3") * 10});
    e.push_back({77, r["unit1"]["stepsA"].get<int32_t>()});
    e.push_back({78, v("RangeConfiguration")});
    e.push_back({79, r["PriceLow" + sn].get<int32_t>()});
    e.push_back({95, v("CountRecipeTwice")});
    e.push_back({98, r["unit1"]["stepsB"].get<int32_t>()});
    e.push_back({99, r["unit2"]["stepsA"].get<int32_t>()});
    e.push_back({100, r["unit2"]["stepsB"].get<int32_t>()});
    e.push_back({101, r["unit3"]["stepsA"].get<int32_t>()});
    e.push_back({102, r["unit3"]["stepsB"].get<int32_t>()});
    e.push_back({132, r["pluCode" + sn].get<int32_t>()});
    e.push_back({133, v("externalProduct")});
    // The pairs were added by topic, not by number, while the tests compare them position by
    // position. The numbers are distinct, so the values never decide the order.
    std::sort(e.begin(), e.end());
    return e;
}

}  // namespace recipe_source
