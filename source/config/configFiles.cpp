// The user configuration in the ROM file system and on removable media.
#include "config/configFiles.h"

#include <cstdio>
#include <cstring>

#include "config/configExternals.h"
#include "config/modelFiles.h"
#include "romfs/romfs.h"
#include "romfs/stringUtils.h"
#include "src/diagLog.h"

namespace {

// Keeps the user's machine settings (mdu), variant (mvu) and recipes (rcu) as global images in
// memory and moves them between the ROM file system, factory files and a removable medium.
// Start-up loads mdu first, because its model name selects the factory files used for any repair
// and for the mda and mdm data. Each image has a changed flag: the save functions write only
// flagged images and clear the flag after a successful store. Export and import reach the medium
// through the table from config_getExternals.
constexpr uint16_t USER_FILE_ATTRIBUTES = RFS_ATTR_SYSTEM;  // system file without CRC
constexpr uint16_t RCU_IMPORT_MIN_SIZE = 69;                // 68 bytes or less: too small
constexpr uint8_t EXPORT_MAX_FILES = 100;
const char* const exportDir = "Export";

void (*onConfigLoaded)() = nullptr;

// "MODEL.ext" from the first 8 characters of a model name.
void modelFileName(char* out, size_t size, const char* model, const char* extension) {
    // The precision stops reading after 8 characters, so a longer name is cut. With a three-letter
    // extension the result needs at most 13 bytes including the terminator.
    std::snprintf(out, size, "%.8s.%s", model != nullptr ? model : "", extension);
}

// Names of 8 characters or more: the first 8; shorter ones as they are.
void modelNameCopy(char out[MODEL_NAME_LENGTH + 1], const char* model) {
    size_t n = 0;
    if (model != nullptr) {
        while (n < MODEL_NAME_LENGTH && model[n] != '\0') n++;
        std::memcpy(out, model, n);
    }
    // n is at most MODEL_NAME_LENGTH, so the terminator fits in the extra byte; a null model gives
    // an empty string.
    out[n] = '\0';
}

const uint8_t* getModelFile(const char* model, const char* extension, size_t* length) {
    char name[16];
    modelFileName(name, sizeof name, model, extension);
    return rfs_getFile(name, length, nullptr);
}

// Waits for the ROM file system, stores the file and waits until it is on
// the medium. False when the store was refused or failed.
bool storeUserFile(const char* name, const void* data, uint32_t length) {
    // Blocks the caller until the file system is idle; there is no time limit here.
    while (!rfs_readyForUse()) {
    }
    if (!rfs_storeFile(name, static_cast<const uint8_t*>(data), length, USER_FILE_ATTRIBUTES, true)) return false;
    // The store completes later, so its outcome can be asked for only once the file system is
    // ready again.
    while (!rfs_readyForUse()) {
    }
    if (rfs_lastStoreFailed()) return false;
    diag_logmsg(LOG_CONFIG | LOG_NOTICE, "Stored %s", name);
    return true;
}

// The settings reader: a user or factory settings file into mdu, falling
// back on the factory file of the model named in it.
bool readMddAsMdu(const char* name) {
    size_t size = 0;
    const uint8_t* data = rfs_getFile(name, &size, nullptr);
    if (data == nullptr) return false;
    // Stays 0 for a complete file. A shorter file can still be accepted, with the size of the
    // lacking part reported here and filled in from the model's factory file below.
    uint32_t missing = 0;
    bool accepted = mdu_setMdu(data, size, &missing);
    if (accepted && missing > 0) {
        size_t mddSize = 0;
        const uint8_t* mdd = getModelFile(mdu.header.ModelName, "mdd", &mddSize);
        // A factory file that is not whole cannot complete the settings.
        if (mdd != nullptr && mdu_appendMdu(mdd, mddSize, missing)) {
            // The result is not checked: completed settings remain in use in memory even when
            // storing them fails.
            config_saveUserConfig();
        } else {
            accepted = false;
        }
    }
    // Reached both when the file was rejected and when the factory file couldn't complete it. The
    // factory file is chosen by the model name now in mdu.header.
    if (!accepted) {
        char factory[16];
        modelFileName(factory, sizeof factory, mdu.header.ModelName, "mdd");
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "Restoring defaults from %s", factory);
        size_t mddSize = 0;
        // An empty model name would only give the file name ".mdd", so the lookup is skipped and
        // the load fails.
        const uint8_t* mdd = mdu.header.ModelName[0] != '\0' ? rfs_getFile(factory, &mddSize, nullptr) : nullptr;
        uint32_t factoryMissing = 0;
        bool ok = mdd != nullptr && mdu_setMdu(mdd, mddSize, &factoryMissing);
        // A factory file that is itself short has nothing further to complete it, so it is
        // accepted with a warning.
        if (ok && factoryMissing > 0) diag_logmsg(LOG_CONFIG | LOG_WARNING, "MDU is old!");
        if (!ok) {
            // Leaves no model name behind, so the header doesn't pass for a loaded model.
            mdu.header.ModelName[0] = '\0';
            return false;
        }
        config_saveUserConfig();
    }
    // Runs for whichever source filled mdu, so the original variant and recipe data follow the
    // model finally in use.
    size_t length = 0;
    const uint8_t* mvd = getModelFile(mdu.header.ModelName, "mvd", &length);
    mdu_setOriginalMvd(mvd, length);
    const uint8_t* rcd = getModelFile(mdu.header.ModelName, "rcd", &length);
    rcu_setOriginalRcd(rcd, length);
    return true;
}

bool readMvdAsMvu(const char* name, const char* variantName) {
    size_t size = 0;
    const uint8_t* data = rfs_getFile(name, &size, nullptr);
    if (data == nullptr) return false;
    return mdu_setMvuByName(data, variantName, size);
}

bool readRcdAsRcu(const char* name, const char* variantName) {
    size_t size = 0;
    const uint8_t* data = rfs_getFile(name, &size, nullptr);
    if (data == nullptr) return false;
    return rcd_setRcuByName(data, size, variantName);
}

// Only the first 8 characters count, as in the file names: "ABCDEFGH1" and "ABCDEFGH2" are the
// same model, "ABC" and "ABCD" are not.
bool sameModel(const char* a, const char* b) { return std::strncmp(a, b, MODEL_NAME_LENGTH) == 0; }

// Tries both files even when the first fails, so that one start logs every failure.
bool loadMdaMdm(const char* model, bool logFailures) {
    bool ok = true;
    size_t size = 0;
    const uint8_t* data = getModelFile(model, "mda", &size);
    if (data == nullptr || !mda_setMda(data, size)) {
        if (logFailures) diag_logmsg(LOG_CONFIG | LOG_WARNING, "Loading mda failed");
        ok = false;
    }
    data = getModelFile(model, "mdm", &size);
    if (data == nullptr || !mdm_setMdm(data, size)) {
        if (logFailures) diag_logmsg(LOG_CONFIG | LOG_WARNING, "Loading mdm failed");
        ok = false;
    }
    return ok;
}

}  // namespace

// ---------------------------------------------------------------- start-up

void config_setAfterConfigLoaded(void (*callback)()) { onConfigLoaded = callback; }

// Needs a readable mdu; a missing mvu or rcu is then rebuilt from the variant name in the other,
// and with both missing the load fails. usedVariantDefaults may be null and is only ever set to
// true, so the caller must initialise it.
bool config_loadUserConfig(bool* usedVariantDefaults) {
    bool ok = true;
    char model[MODEL_NAME_LENGTH + 1];
    char name[NAME_COPY_SIZE];

    if (!readMddAsMdu(userModelFile)) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "Loading user mdd failed");
        return false;
    }
    config_copyName(name, mdu.header.ModelName);
    diag_logmsg(LOG_CONFIG | LOG_NOTICE, "Loaded user mdd: %s", name);
    // From here mdu counts as stored, and config_saveUserConfig skips it until the flag is set
    // again.
    mduChanged = false;
    modelNameCopy(model, mdu.header.ModelName);

    bool mvuLoaded = readMvdAsMvu(userVariantFile, nullptr);
    if (mvuLoaded) {
        config_copyName(name, mvu.variant.VariantName);
        diag_logmsg(LOG_CONFIG | LOG_NOTICE, "Loaded user mvu: %s", name);
        mvuChanged = false;
        if (!sameModel(mvu.header.ModelName, model)) {
            diag_logmsg(LOG_CONFIG | LOG_WARNING, "MVU doesn't match model %s", model);
            // Loading continues after a mismatch so that the recipes are checked and logged too;
            // the result is still false.
            ok = false;
        }
    } else {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "Loading user mvu failed");
    }

    if (readRcdAsRcu(userRecipeFile, nullptr)) {
        if (!sameModel(rcu.header.ModelName, model)) {
            diag_logmsg(LOG_CONFIG | LOG_WARNING, "RCU doesn't match model %s", model);
            ok = false;
        } else {
            diag_logmsg(LOG_CONFIG | LOG_NOTICE, "Loaded %d recipes from user rcu", rcu.variant.NrRecipes);
            rcuChanged = false;
            // The recipes name the variant they belong to, which is enough to fetch the matching
            // factory mvd.
            if (!mvuLoaded) {
                char rcuModel[NAME_COPY_SIZE];
                config_copyName(rcuModel, rcu.header.ModelName);
                config_copyName(name, rcu.variant.VariantName);
                config_restoreDefaultMvd(rcuModel, name);
                if (usedVariantDefaults != nullptr) *usedVariantDefaults = true;
                diag_logmsg(LOG_CONFIG | LOG_NOTICE, "Created mvu based on rcu variant: %s", name);
            }
        }
    } else if (mvuLoaded) {
        // The reverse case: the variant is known but its recipes are not, so the factory recipes
        // of that variant are taken.
        config_copyName(name, mvu.variant.VariantName);
        config_restoreDefaultRcd(model, name);
        if (usedVariantDefaults != nullptr) *usedVariantDefaults = true;
        diag_logmsg(LOG_CONFIG | LOG_NOTICE, "Created rcu based on: %s, %s", model, name);
    } else {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "Loading user rcu failed");
        ok = false;
    }

    if (!ok) {
        diag_logmsg(LOG_CONFIG | LOG_NOTICE, "No point loading mda/mdm");
        return false;
    }
    ok = loadMdaMdm(model, true);
    if (ok) {
        diag_logmsg(LOG_CONFIG | LOG_DEBUG, "All model/variant files loaded succesfully");
        // Runs only after all parts have loaded and match, so the callback can rely on the
        // complete configuration.
        if (onConfigLoaded != nullptr) onConfigLoaded();
    }
    return ok;
}

// ---------------------------------------------------------------- model choice and defaults

bool config_createDefaultSettings(const char* modelName, const char* variantName) {
    char model[MODEL_NAME_LENGTH + 1];
    // The local copy is used after mdu has been reloaded, so it holds even if the caller passed a
    // pointer into mdu.
    modelNameCopy(model, modelName);
    char variant[NAME_COPY_SIZE];
    if (variantName != nullptr) {
        config_copyName(variant, variantName);
        diag_logmsg(LOG_CONFIG | LOG_NOTICE, "Creating %s of %s", variant, model);
    } else {
        diag_logmsg(LOG_CONFIG | LOG_NOTICE, "Creating default variant of %s", model);
    }
    char file[16];
    modelFileName(file, sizeof file, model, "mdd");
    bool ok = readMddAsMdu(file);
    modelFileName(file, sizeof file, model, "mvd");
    // The call stands to the left of "&& ok" here and below, so each step runs even after an
    // earlier one failed, while the result stays false.
    ok = readMvdAsMvu(file, variantName) && ok;
    // variantName may be null, so the name of the variant actually loaded is taken from mvu; the
    // recipes must be read for that same variant.
    config_copyName(variant, mvu.variant.VariantName);
    modelFileName(file, sizeof file, model, "rcd");
    ok = readRcdAsRcu(file, variant) && ok;
    ok = rcu_loadVariantDefaults(variant) && ok;
    ok = config_saveUserConfig() && ok;
    ok = config_saveUserRecipies() && ok;
    ok = loadMdaMdm(model, true) && ok;
    return ok;
}

bool config_restoreDefaultMdd(const char* model) {
    char file[16];
    modelFileName(file, sizeof file, model, "mdd");
    if (!readMddAsMdu(file)) return false;
    // This save covers mvu as well if its flag is set, and it returns true when nothing needed
    // writing.
    return config_saveUserConfig();
}

bool config_restoreDefaultMvd(const char* model, const char* variantName) {
    char file[16];
    modelFileName(file, sizeof file, model, "mvd");
    if (!readMvdAsMvu(file, variantName)) return false;
    return config_saveUserConfig();
}

bool config_restoreDefaultRcd(const char* model, const char* variantName) {
    char file[16];
    modelFileName(file, sizeof file, model, "rcd");
    if (!readRcdAsRcu(file, variantName)) return false;
    return config_saveUserRecipies();
}

// ---------------------------------------------------------------- saving

bool config_saveUserConfig() {
    bool ok = true;
    if (mduChanged) {
        if (storeUserFile(userModelFile, &mdu, MDD_SIZE)) {
            // Cleared only after a successful store, so a failed file is tried again at the next
            // save. A failure here doesn't keep mvu from being stored.
            mduChanged = false;
        } else {
            ok = false;
        }
    }
    if (mvuChanged) {
        if (storeUserFile(userVariantFile, &mvu, MVU_SIZE)) {
            mvuChanged = false;
        } else {
            ok = false;
        }
    }
    return ok;
}

bool config_saveUserRecipies() {
    if (!rcuChanged) return true;
    // Writes rcd_getRcuLength() bytes instead of a fixed size, unlike the other two images.
    if (!storeUserFile(userRecipeFile, &rcu, rcd_getRcuLength())) return false;
    rcuChanged = false;
    return true;
}

bool config_userConfigChanged() { return mduChanged || mvuChanged || rcuChanged; }

// ---------------------------------------------------------------- models

namespace {

// The file iterator passes no context to its callbacks, so these variables carry the request and
// the answer. They must be set before each run, and two runs must not overlap.
uint8_t modelCounter;
uint8_t modelWanted;
const uint8_t* modelFound;
uint32_t modelFoundSize;

bool countMdd(const char* name, rfs_fileInfo*) {
    if (rfs_hasExtension(name, "mdd")) modelCounter++;
    // Returning false keeps the iteration going, so all files are counted.
    return false;
}

bool findMdd(const char* name, rfs_fileInfo* info) {
    if (!rfs_hasExtension(name, "mdd")) return false;
    // Compares before counting. With modelWanted 1, the first mdd file sees 0 and is passed over,
    // the second sees 1 and ends the search.
    if (modelCounter++ != modelWanted) return false;
    modelFound = info->fileStart;
    modelFoundSize = info->fileSize;
    return true;
}

}  // namespace

uint8_t config_getNoOfModels() {
    modelCounter = 0;
    rfs_iterateFiles(countMdd);
    return modelCounter;
}

const char* config_getAvailableModelName(uint8_t index) {
    // Reused by each call, so a caller that needs the name longer must copy it. It is empty when
    // the index is beyond the last model.
    static char name[NAME_COPY_SIZE];
    name[0] = '\0';
    modelCounter = 0;
    modelWanted = index;
    modelFound = nullptr;
    // The size test ensures that a whole header is there before its model name is read.
    if (rfs_iterateFiles(findMdd) != nullptr && modelFound != nullptr && modelFoundSize >= HEADER_SIZE) {
        config_copyName(name, reinterpret_cast<const genericHeader_s*>(modelFound)->ModelName);
    }
    return name;
}

bool config_modelFilesComplete(const char* model) {
    static const char* const extensions[] = {"mdd", "mvd", "mda", "mdm", "rcd"};
    for (const char* ext : extensions) {
        char file[16];
        modelFileName(file, sizeof file, model, ext);
        // Tests presence only; the contents are checked when the files are loaded.
        if (!rfs_fileExists(file)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- export

namespace {

char exportModel[MODEL_NAME_LENGTH + 1];
const char* exportExtension;

// Uses exportModel and exportExtension, so both must be set before readFilesInDir is called. It
// matches the model without the variant letter; the sequence number search narrows that down with
// its own prefix.
bool exportFilter(const char* name, uint16_t*) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ".%s", exportExtension);
    return str_startsWith(name, exportModel) && str_endsWith(name, suffix, false);
}

// The model name, when it may name a medium file.
bool exportModelName() {
    // The name comes from loaded settings and becomes part of a path, so it is checked before any
    // export uses it.
    modelNameCopy(exportModel, mdu.header.ModelName);
    if (!config_isValidModelName(exportModel)) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "Model name not usable in a file name");
        return false;
    }
    return true;
}

}  // namespace

const char* config_exportUserParametersToSD() {
    static char fileName[16];
    const T_CONFIG_EXTERNALS* ext = config_getExternals();
    if (!exportModelName()) return nullptr;
    if (!ext->makeSureDirectoryExists(exportDir)) return nullptr;
    exportExtension = "mdu";
    ext->readFilesInDir(exportDir, exportFilter, true);
    // Works on the directory list just read, so the two calls must stay in this order.
    uint8_t s = ext->determineNextSequenceNo(exportModel, EXPORT_MAX_FILES, "mdu");
    // Copied because the compiled name lies in a reused buffer. Model "ABC" with number 7 gives
    // "ABC07.mdu".
    std::snprintf(fileName, sizeof fileName, "%s", ext->compileNumberFileName(exportModel, s, "mdu"));
    if (ext->writeFile(exportDir, fileName, reinterpret_cast<const uint8_t*>(&mdu), MDD_SIZE, false) != 0) {
        return nullptr;
    }
    return fileName;
}

const char* config_exportRecipiesToSD() {
    static char fileName[16];
    const T_CONFIG_EXTERNALS* ext = config_getExternals();
    if (!exportModelName()) return nullptr;
    // The fifth character of the variant name tells exports of different variants apart. It is
    // made upper case, so 'b' and 'B' share one number series; anything but a letter is refused.
    char letter = mvu.variant.VariantName[4];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "Variant letter not usable in a file name");
        return nullptr;
    }
    char prefix[MODEL_NAME_LENGTH + 2];
    std::snprintf(prefix, sizeof prefix, "%s%c", exportModel, letter);
    if (!ext->makeSureDirectoryExists(exportDir)) return nullptr;
    exportExtension = "rcu";
    ext->readFilesInDir(exportDir, exportFilter, true);
    // Chosen from the rcu files alone and used for both names, so that an mvu and its rcu form a
    // pair with the same number.
    uint8_t s = ext->determineNextSequenceNo(prefix, EXPORT_MAX_FILES, "rcu");
    char mvuName[16];
    std::snprintf(mvuName, sizeof mvuName, "%s", ext->compileNumberFileName(prefix, s, "mvu"));
    // The longest name, 8 characters, a letter, two digits and ".rcu", fills the 16 bytes exactly
    // with its terminator.
    std::snprintf(fileName, sizeof fileName, "%s", ext->compileNumberFileName(prefix, s, "rcu"));
    if (ext->writeFile(exportDir, mvuName, reinterpret_cast<const uint8_t*>(&mvu), MVU_SIZE, false) != 0) {
        return nullptr;
    }
    // If this write fails, the mvu of the pair is already on the medium, but the caller gets
    // nullptr.
    if (ext->writeFile(exportDir, fileName, reinterpret_cast<const uint8_t*>(&rcu), rcd_getRcuLength(), false) != 0) {
        return nullptr;
    }
    return fileName;
}

// ---------------------------------------------------------------- import

namespace {

uint8_t* loadExportFile(const char* name, uint32_t* bytes) {
    char path[64];
    std::snprintf(path, sizeof path, "%s/%s", exportDir, name != nullptr ? name : "");
    *bytes = 0;
    // The data lies in the shared file buffer, so it must be used before another file is loaded;
    // the callers don't free it.
    uint8_t* data = config_getExternals()->loadFile(path, bytes);
    if (data == nullptr) diag_logmsg(LOG_CONFIG | LOG_ERROR, "%s could not be opened", path);
    return data;
}

// Resets the counters of every imported copy whose copy number holds
// another recipe (or none) in rcu. True when a reset happened.
bool checkCopiedRecipes(const uint8_t* data, size_t length) {
    T_RCD_BLOCK block;
    if (!rcd_getBlock(data, length, 0, &block)) return false;
    bool reset = false;
    for (uint16_t i = 0; i < block.recipesHeld; i++) {
        // Steps by the record size given in the data, which need not equal the size of recipe_s.
        const uint8_t* r = block.recipes + static_cast<size_t>(i) * block.recipeSize;
        // A record too short to hold the two-byte Id can't be compared, so the check ends.
        if (block.recipeSize < offsetof(recipe_s, Id) + 2) break;
        uint16_t id = rec_get16(r + offsetof(recipe_s, Id));
        // The last two digits are the copy number: Id 1203 is copy 3, and Id 1200 gives 0, which
        // is no copy.
        uint16_t copy = id % 100;
        if (copy == 0) continue;
        bool same = false;
        for (uint16_t k = 0; k < rcu.variant.NrRecipes && k < RCU_MAX_RECIPES; k++) {
            uint16_t present = rec_get16(rcu.recipes[k].Id);
            if (present % 100 == copy) {
                // The first present recipe with this copy number decides. If 1203 is imported
                // while 1403 is present, copy 3 changes its recipe and its counters no longer
                // apply.
                same = present == id;
                break;
            }
        }
        // Counters exist for copies 1 to 20, held at indexes 0 to 19; copy 3 resets index 2.
        // Higher copy numbers are left alone.
        if (!same && copy <= 20) {
            config_getExternals()->resetCopiedRecipeCounter(static_cast<uint8_t>(copy - 1));
            reset = true;
        }
    }
    return reset;
}

}  // namespace

bool config_importUserParametersFromSD(const char* name) {
    uint32_t bytes = 0;
    uint8_t* data = loadExportFile(name, &bytes);
    if (data == nullptr) return false;
    // Changes only the image in memory; storing it is left to a later config_saveUserConfig.
    return mdu_setMdu(data, bytes, nullptr);
}

bool config_importUserRecipiesFromSD(const char* name) {
    uint32_t bytes = 0;
    uint8_t* data = loadExportFile(name, &bytes);
    if (data == nullptr) return false;
    if (bytes < RCU_IMPORT_MIN_SIZE) {
        diag_logmsg(LOG_CONFIG | LOG_ERROR, "%s is too small for an RCU file", name);
        return false;
    }
    // Must come before the import, because it compares the file with the recipes still in rcu.
    bool reset = checkCopiedRecipes(data, bytes);
    char variant[NAME_COPY_SIZE];
    config_copyName(variant, mvu.variant.VariantName);
    // Puts the current variant's defaults in place first; the imported file is then applied on top
    // of them.
    rcu_loadVariantDefaults(variant);
    bool ok = rcd_setRcuByName(data, bytes, nullptr);
    // The counters have been reset for the new recipes, so these are stored at once. Without a
    // reset, saving is left to the caller.
    if (ok && reset) config_saveUserRecipies();
    return ok;
}

bool config_importUserMvuFromSD(const char* name) {
    uint32_t bytes = 0;
    uint8_t* data = loadExportFile(name, &bytes);
    if (data == nullptr) return false;
    return mdu_importMvu(data, bytes);
}
