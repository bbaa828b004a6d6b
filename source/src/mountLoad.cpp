// Loading a medium file into the shared file buffer. Until media are
// watched and mounted, the medium is the folder PATH_MEDIUM_DIR (below the
// data root when one is set).
#include <cstdio>

#include "src/diagLog.h"
#include "src/mount.h"
#include "src/paths.h"

namespace {
constexpr int MEDIUM_PATH_MAX = 129;
}

uint8_t* mnt_loadFile(const char* relativePath, uint32_t* bytes) {
    if (bytes != nullptr) *bytes = 0;
    if (relativePath == nullptr || relativePath[0] == 0) return nullptr;
    char boardPath[MEDIUM_PATH_MAX + 1];
    int n = std::snprintf(boardPath, sizeof boardPath, "%s/%s", paths_getBoardPath(PATH_MEDIUM_DIR), relativePath);
    if (n < 0 || n > MEDIUM_PATH_MAX) return nullptr;
    char path[PATHS_MAX_LENGTH];
    if (!paths_resolve(boardPath, path, sizeof path)) return nullptr;
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return nullptr;
    uint32_t size = 0;
    uint8_t* buffer = mnt_getFileBuffer(&size);
    size_t got = std::fread(buffer, 1, size, f);
    bool tooLarge = got == size && std::fgetc(f) != EOF;
    std::fclose(f);
    if (tooLarge) {
        diag_logmsg(LOG_SYSTEM | LOG_ERROR, "%s does not fit the file buffer", relativePath);
        return nullptr;
    }
    if (got == 0) return nullptr;
    if (bytes != nullptr) *bytes = static_cast<uint32_t>(got);
    return buffer;
}
