#pragma once
// The platform layer: the board's own system calls, or, with a data root,
// the simulated platform (the clock is an in-process offset, nothing is
// ever mounted, digital inputs read 0).
#include <cstdint>
#include <ctime>

// True with a data root (--root DIR).
bool platform_isSimulated();

// The wall clock in seconds since the epoch (with the simulated offset).
time_t platform_time();
// Sets the system clock (simulated: only the offset changes).
bool platform_setTime(time_t seconds);

// Mounts a device; the simulated platform never mounts (returns false).
bool platform_mount(const char* device, const char* target, const char* fileSystem);
// Unmounts; the simulated platform has nothing mounted (returns false).
bool platform_umount(const char* target);

// Digital inputs: the board reads none (0). A test hook may answer instead.
typedef int (*T_INPUT_HOOK)(uint8_t input);
void platform_setInputHook(T_INPUT_HOOK hook);
int platform_readInput(uint8_t input);
