#pragma once
// The sample machine's human-readable sources (data/) turned into the
// binary files of the configuration, checked against every rule of the
// formats (see data/README.md). Shared by qmt-config and qmt-image.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace datatools {

// A source that breaks a rule. The message names the file and, where they
// apply, the model, variant, recipe, field, value and limit.
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Texts {
    std::vector<std::string> ingredients;     // 5.0.n
    std::vector<uint8_t> ingredientContent;   // canister content kind of ingredient n (0..5)
    std::vector<std::string> recipes;         // 5.1.n
};

struct ModelFiles {
    std::string name;  // 8 characters
    std::vector<uint8_t> mdd, mvd, mda, mdm, rcd;
    std::vector<std::string> variantNames;
    std::vector<int> recipeCounts;  // per variant
};

struct DataSet {
    std::string dataDir;
    Texts texts;
    std::vector<std::string> icons;
    std::vector<ModelFiles> models;
};

// Reads data/texts, data/recipeIcons.txt and every folder of data/models.
DataSet loadDataSet(const std::string& dataDir);
Texts loadTexts(const std::string& dataDir);
std::vector<std::string> loadIcons(const std::string& file);
// One model folder (model.json, settings.json, machine.json, limits.json,
// variants.json, recipes.json).
ModelFiles compileModel(const std::string& modelDir, const Texts& texts, const std::vector<std::string>& icons);
// The provisioning record from its JSON source.
std::vector<uint8_t> compileProvisioning(const std::string& file);
// "diagLogSettings": records of module name, 0, type byte; a final 0.
std::vector<uint8_t> compileLogSettings(const std::string& file);
// Zero-terminated lines, in file order (newest first).
std::vector<uint8_t> compileLines(const std::string& file);

std::vector<uint8_t> readBinaryFile(const std::string& file);
void writeBinaryFile(const std::string& file, const std::vector<uint8_t>& data);
void makeDirectories(const std::string& dir);

// The factory file of a model by extension ("mdd", "mvd", "mda", "mdm", "rcd").
const std::vector<uint8_t>* modelFile(const DataSet& data, const std::string& model, const std::string& extension);

}  // namespace datatools
