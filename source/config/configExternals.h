#pragma once
// What the configuration files need of other modules: the removable medium
// and its directory list, the copied-recipe counters and the user settings.
//
// The calls go through one table so that tests can substitute fakes. The
// default table (configExternals.cpp) holds placeholders until those modules
// offer the calls: no medium is ever present, counters and settings are not
// touched.
#include <cstdint>

#include "src/dirList.h"

struct T_CONFIG_EXTERNALS {
    // Loads a whole medium file ("Export/name") into the shared file buffer;
    // nullptr when there is no medium, no such file or it is empty.
    uint8_t* (*loadFile)(const char* relativePath, uint32_t* bytes);
    // Writes a medium file: 0 success, 1 no medium, 2 write failure.
    uint8_t (*writeFile)(const char* directory, const char* name, const uint8_t* data,
                         uint32_t length, bool append);
    bool (*makeSureDirectoryExists)(const char* dirName);
    // Reads the folder's files accepted by the filter into the directory list.
    void (*readFilesInDir)(const char* dir, T_CARD_NAME_FILTER isMatch, bool createDirIfNeeded);
    // On the list read before: the first free sequence number 0..max-1 for
    // base + two digits + "." + extension, or the oldest when all exist.
    uint8_t (*determineNextSequenceNo)(const char* baseName, uint8_t maxNoOfFiles, const char* extension);
    // base + two digits + "." + extension in a reused buffer.
    const char* (*compileNumberFileName)(const char* baseName, uint8_t number, const char* extension);
    // Customer and maker counters of copy copyIndex (0..19) to 0.
    void (*resetCopiedRecipeCounter)(uint8_t copyIndex);
    // The user setting that marks the machine as tested.
    void (*setMachineIsTested)(bool tested);
};

// nullptr restores the default table.
void config_setExternals(const T_CONFIG_EXTERNALS* externals);
const T_CONFIG_EXTERNALS* config_getExternals();
