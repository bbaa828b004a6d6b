/*
 * Turns each T_FIXED_PATH id into a path string: the board path with the data root in front, or
 * the override set for that id. The strings live in a static table that is filled on first use and
 * rebuilt by paths_setRoot, which leaves overridden entries alone. paths_get hands out pointers
 * into that table, and the join, log file and directory functions take their base from it.
 */
#include "src/paths.h"

#include <cstdio>
#include <cstring>
#include <cerrno>
#include <sys/stat.h>

namespace {

// The id is the index here, so the order must match T_FIXED_PATH entry for entry.
const char* const boardPaths[PATH_COUNT] = {
    "/dev/ttyRPMSG0",
    "/dev/ttyRPMSG1",
    "/home/tavro/QMT/data",
    "/home/tavro/QMT/data/QMT.rom",
    "/home/tavro/QMT/data/counters.bin",
    "/home/tavro/QMT/data/qmtlog%d.log",
    "/mnt/QMTmedium",
    "/tmp/QMTmenu",
    "/tmp/milliseconds",
    "/dev/gpiochip3",
    "/dev/gpiochip9",
    "/dev/gpiochip10",
    "/dev/mmcblk0p1",
    "/dev/sda",
    "/dev/sda1",
    "/dev/sdb",
    "/dev/sdb1",
};

char root[PATHS_MAX_LENGTH] = "";
char resolved[PATH_COUNT][PATHS_MAX_LENGTH];
bool resolvedValid = false;
bool overridden[PATH_COUNT];

void resolveAll() {
    for (int i = 0; i < PATH_COUNT; i++) {
        if (overridden[i]) continue;
        paths_resolve(boardPaths[i], resolved[i], sizeof resolved[i]);
    }
    resolvedValid = true;
}

}  // namespace

bool paths_setRoot(const char* newRoot) {
    if (newRoot == nullptr) newRoot = "";
    std::size_t len = std::strlen(newRoot);
    // Leave room for the longest board path below the root.
    if (len + 64 >= sizeof root) {
        // Reached from 448 characters on (448 + 64 = 512). The table is rebuilt here too, or its
        // entries would still carry the former root.
        root[0] = '\0';
        resolveAll();
        return false;
    }
    // The trailing slashes go next, since every board path brings its own: "/tmp/sim//" becomes
    // "/tmp/sim". The loop stops at length 1, so "/" stays.
    std::memcpy(root, newRoot, len + 1);
    while (len > 1 && root[len - 1] == '/') root[--len] = '\0';
    resolveAll();
    return true;
}

const char* paths_getRoot() { return root; }

bool paths_setOverride(T_FIXED_PATH id, const char* path) {
    if (id < 0 || id >= PATH_COUNT) return false;
    if (!resolvedValid) resolveAll();
    if (path == nullptr) {
        overridden[id] = false;
        return paths_resolve(boardPaths[id], resolved[id], sizeof resolved[id]);
    }
    int n = std::snprintf(resolved[id], sizeof resolved[id], "%s", path);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof resolved[id]) {
        // snprintf returns the length it needed, so a cut-off path is noticed, and the entry goes
        // back to the resolved board path.
        overridden[id] = false;
        paths_resolve(boardPaths[id], resolved[id], sizeof resolved[id]);
        return false;
    }
    overridden[id] = true;
    return true;
}

bool paths_isSimulated() { return root[0] != '\0'; }

const char* paths_get(T_FIXED_PATH id) {
    if (id < 0 || id >= PATH_COUNT) return "";
    if (!resolvedValid) resolveAll();
    return resolved[id];
}

const char* paths_getBoardPath(T_FIXED_PATH id) {
    if (id < 0 || id >= PATH_COUNT) return "";
    return boardPaths[id];
}

bool paths_resolve(const char* boardPath, char* out, std::size_t outSize) {
    if (out == nullptr || outSize == 0) return false;
    int n = std::snprintf(out, outSize, "%s%s", root, boardPath ? boardPath : "");
    return n >= 0 && static_cast<std::size_t>(n) < outSize;
}

bool paths_join(T_FIXED_PATH base, const char* relative, char* out, std::size_t outSize) {
    if (out == nullptr || outSize == 0) return false;
    int n = std::snprintf(out, outSize, "%s/%s", paths_get(base), relative ? relative : "");
    return n >= 0 && static_cast<std::size_t>(n) < outSize;
}

bool paths_logFile(int number, char* out, std::size_t outSize) {
    if (out == nullptr || outSize == 0) return false;
    // The pattern's directory part is the data directory; the number is
    // filled in here so that a data root is never used as a format.
    int n = std::snprintf(out, outSize, "%s/qmtlog%d.log", paths_get(PATH_DATA_DIR), number);
    return n >= 0 && static_cast<std::size_t>(n) < outSize;
}

bool paths_makeDataDir() {
    char path[PATHS_MAX_LENGTH];
    const char* dataDir = paths_get(PATH_DATA_DIR);
    std::size_t len = std::strlen(dataDir);
    if (len >= sizeof path) return false;
    std::memcpy(path, dataDir, len + 1);
    // Cuts the path at each slash in turn and creates what stands before it: "/home/tavro" makes
    // "/home", then "/home/tavro". Starting at 1 skips the leading slash, and i <= len takes in
    // the terminator, so the last directory is made too.
    for (std::size_t i = 1; i <= len; i++) {
        if (path[i] == '/' || path[i] == '\0') {
            char saved = path[i];
            path[i] = '\0';
            if (::mkdir(path, 0755) != 0 && errno != EEXIST) return false;
            path[i] = saved;
        }
    }
    // EEXIST also comes back when a plain file has the name, so only this check proves a
    // directory.
    struct stat st;
    return ::stat(dataDir, &st) == 0 && S_ISDIR(st.st_mode);
}
