#pragma once
// The one place that names the fixed paths of the system.
//
// On the board every path is used as it stands. With a data root (the
// command line's --root DIR) every path resolves under DIR and the platform
// is the simulated one (see platform_isSimulated).
#include <cstddef>

enum T_FIXED_PATH {
    PATH_TTY_RPMSG0,        // "/dev/ttyRPMSG0"
    PATH_TTY_RPMSG1,        // "/dev/ttyRPMSG1"
    PATH_DATA_DIR,          // "/home/tavro/QMT/data"
    PATH_ROM_IMAGE,         // "/home/tavro/QMT/data/QMT.rom"
    PATH_COUNTERS_FILE,     // "/home/tavro/QMT/data/counters.bin"
    PATH_LOG_FILE_PATTERN,  // "/home/tavro/QMT/data/qmtlog%d.log"
    PATH_MEDIUM_DIR,        // "/mnt/QMTmedium"
    PATH_DEBUG_PIPE,        // "/tmp/QMTmenu"
    PATH_MILLISECONDS_FILE, // "/tmp/milliseconds"
    PATH_GPIOCHIP3,         // "/dev/gpiochip3"
    PATH_GPIOCHIP9,         // "/dev/gpiochip9"
    PATH_GPIOCHIP10,        // "/dev/gpiochip10"
    PATH_DEV_MMCBLK0P1,     // "/dev/mmcblk0p1"
    PATH_DEV_SDA,           // "/dev/sda"
    PATH_DEV_SDA1,          // "/dev/sda1"
    PATH_DEV_SDB,           // "/dev/sdb"
    PATH_DEV_SDB1,          // "/dev/sdb1"
    PATH_COUNT
};

constexpr std::size_t PATHS_MAX_LENGTH = 512;

// Sets the data root; nullptr or "" means the board's own paths. Returns
// false (and keeps the board's paths) when the root is too long.
bool paths_setRoot(const char* root);
// The data root, "" on the board.
const char* paths_getRoot();
// Replaces one resolved path by the given one (for host tools that work on
// a file named on their command line); nullptr drops the override. Returns
// false when the path is too long (the override is then dropped).
bool paths_setOverride(T_FIXED_PATH id, const char* path);
// True when a data root is set: the simulated platform is in use.
bool paths_isSimulated();
// The resolved path; static storage, valid until the next paths_setRoot.
const char* paths_get(T_FIXED_PATH id);
// The unresolved path as the board knows it.
const char* paths_getBoardPath(T_FIXED_PATH id);
// Resolves any absolute board path (for example one built from
// PATH_MEDIUM_DIR's board path) under the data root. Returns false when it
// does not fit into out.
bool paths_resolve(const char* boardPath, char* out, std::size_t outSize);
// paths_get(base) + "/" + relative into out; false when it does not fit.
bool paths_join(T_FIXED_PATH base, const char* relative, char* out, std::size_t outSize);
// The log file of that number: PATH_LOG_FILE_PATTERN with the number filled
// in. False when it does not fit into out.
bool paths_logFile(int number, char* out, std::size_t outSize);
// Creates the data directory and its parents when missing. False when it
// does not exist afterwards.
bool paths_makeDataDir();
