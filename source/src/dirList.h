#pragma once
// Directory entries and iteration of an absolute folder with a name filter.
#include <cstdint>

constexpr int DIR_NAME_SIZE = 45;

struct T_CARD_DIR_ENTRY {
    uint32_t size;          // file size
    uint32_t fatTimestamp;  // modification time in seconds
    char name[DIR_NAME_SIZE];
    uint16_t attributes;    // set by the filter
    bool checked;
};

// Called with a file name and the entry's attributes; returns whether the
// file is wanted and may set the attributes.
typedef bool (*T_CARD_NAME_FILTER)(const char* name, uint16_t* attributes);

// One accepted entry per call: names starting with '.', names of 45
// characters or more, entries whose status cannot be read and names the
// filter rejects are skipped. The first call opens the folder; at the end
// it is closed and nullptr is returned. One iteration at a time.
const char* dir_iterateDir(const char* absoluteDir, T_CARD_NAME_FILTER isMatch,
                           T_CARD_DIR_ENTRY* foundFile, bool* isDir);
// Ends a running iteration early.
void dir_stopIteration();
