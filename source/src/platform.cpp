// The board's system calls, or the simulated platform with a data root.
#include "src/platform.h"

#include <atomic>
#include <sys/mount.h>
#include <sys/time.h>

#include "src/paths.h"

namespace {
std::atomic<long long> simulatedClockOffset{0};
std::atomic<T_INPUT_HOOK> inputHook{nullptr};
}  // namespace

bool platform_isSimulated() { return paths_isSimulated(); }

time_t platform_time() {
    time_t now = time(nullptr);
    if (platform_isSimulated()) now += static_cast<time_t>(simulatedClockOffset.load());
    return now;
}

bool platform_setTime(time_t seconds) {
    if (platform_isSimulated()) {
        // Stores the distance to the real clock, not the time itself, so the simulated clock keeps
        // running: set 1000 s ahead, it stays 1000 s ahead.
        simulatedClockOffset.store(static_cast<long long>(seconds - time(nullptr)));
        return true;
    }
    struct timeval tv = {};
    tv.tv_sec = seconds;
    return settimeofday(&tv, nullptr) == 0;
}

bool platform_mount(const char* device, const char* target, const char* fileSystem) {
    if (platform_isSimulated()) return false;
    // MS_SYNCHRONOUS makes writes go to the device without waiting in the cache; MS_NOATIME saves
    // the access time update when a file is read.
    return mount(device, target, fileSystem, MS_SYNCHRONOUS | MS_NOATIME, nullptr) == 0;
}

bool platform_umount(const char* target) {
    if (platform_isSimulated()) return false;
    return umount(target) == 0;
}

void platform_setInputHook(T_INPUT_HOOK hook) { inputHook.store(hook); }

int platform_readInput(uint8_t input) {
    // Loaded once, so the pointer that is checked is the one called, even if another thread
    // changes the hook in between.
    T_INPUT_HOOK hook = inputHook.load();
    return hook != nullptr ? hook(input) : 0;
}
