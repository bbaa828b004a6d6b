// Iterating a folder with a name filter, one entry per call.
#include "src/dirList.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {
// Walks one folder across several calls, keeping the open directory and its path here in between.
// While an iteration runs, the folder argument is not looked at again, so a caller that leaves
// early must call dir_stopIteration before listing another folder.
DIR* openDir = nullptr;
char openPath[512];
}  // namespace

void dir_stopIteration() {
    if (openDir != nullptr) closedir(openDir);
    openDir = nullptr;
}

const char* dir_iterateDir(const char* absoluteDir, T_CARD_NAME_FILTER isMatch, T_CARD_DIR_ENTRY* foundFile,
                           bool* isDir) {
    if (absoluteDir == nullptr || foundFile == nullptr) return nullptr;
    if (openDir == nullptr) {
        int n = std::snprintf(openPath, sizeof openPath, "%s", absoluteDir);
        if (n < 0 || static_cast<size_t>(n) >= sizeof openPath) return nullptr;
        openDir = opendir(openPath);
        if (openDir == nullptr) return nullptr;
    }
    while (struct dirent* d = readdir(openDir)) {
        if (d->d_name[0] == '.') continue;
        size_t nameLength = std::strlen(d->d_name);
        // The name and its zero byte must fit the entry, which leaves 44 characters.
        if (nameLength >= DIR_NAME_SIZE) continue;
        char full[sizeof openPath + DIR_NAME_SIZE + 1];
        // The bare name would be looked up in the working directory, so stat needs the folder in
        // front. It also follows symbolic links.
        std::snprintf(full, sizeof full, "%s/%s", openPath, d->d_name);
        struct stat st;
        if (stat(full, &st) != 0) continue;
        uint16_t attributes = 0;
        if (isMatch != nullptr && !isMatch(d->d_name, &attributes)) continue;
        foundFile->size = static_cast<uint32_t>(st.st_size);
        foundFile->fatTimestamp = static_cast<uint32_t>(st.st_mtime);
        std::memcpy(foundFile->name, d->d_name, nameLength + 1);
        foundFile->attributes = attributes;
        foundFile->checked = false;
        if (isDir != nullptr) *isDir = S_ISDIR(st.st_mode);
        return foundFile->name;
    }
    dir_stopIteration();
    return nullptr;
}
