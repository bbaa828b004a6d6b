#pragma once
// Loading, creating, restoring, saving, exporting and importing the user
// configuration ("user.mdu", "user.mvu", "user.rcu") from and to the ROM
// file system and removable media.
#include <cstdint>

// Start-up load of the user files and the model's machine and limit files.
// usedVariantDefaults is set when a missing user variant or recipe file was
// rebuilt from the factory files (left untouched otherwise).
bool config_loadUserConfig(bool* usedVariantDefaults);
// Runs after a complete successful load.
void config_setAfterConfigLoaded(void (*onConfigLoaded)());

// Model choice: the user files from the model's factory files (variantName
// nullptr: the first variant). False when a factory file was unusable or a
// store failed.
bool config_createDefaultSettings(const char* modelName, const char* variantName);
bool config_restoreDefaultMdd(const char* model);
bool config_restoreDefaultMvd(const char* model, const char* variantName);
bool config_restoreDefaultRcd(const char* model, const char* variantName);

// Store "user.mdu" and "user.mvu" / "user.rcu" when changed; a refused or
// failed store returns false and leaves the flag set.
bool config_saveUserConfig();
bool config_saveUserRecipies();
bool config_userConfigChanged();

// The models in the ROM file system: files with extension "mdd" (any case),
// in table order. The name is a terminated copy, reused by the next call;
// "" out of range.
uint8_t config_getNoOfModels();
const char* config_getAvailableModelName(uint8_t index);
// MODEL.mdd, .mvd, .mda, .mdm and .rcd all exist.
bool config_modelFilesComplete(const char* model);

// Export to the medium's "Export" folder; the written file name (reused
// buffer) or nullptr.
const char* config_exportUserParametersToSD();
const char* config_exportRecipiesToSD();
// Import of a file inside "Export".
bool config_importUserParametersFromSD(const char* name);
bool config_importUserRecipiesFromSD(const char* name);
bool config_importUserMvuFromSD(const char* name);
