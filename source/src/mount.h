#pragma once
// Removable media.
//
// Not here yet: watching the devices, mounting them (or, with a data root,
// media as folders below it), the file operations. Until then no medium is
// ever present; the shared file buffer exists.
#include <cstdint>

constexpr uint32_t MNT_FILE_BUFFER_SIZE = 10000000;

// The watcher, once per turn of the task loop. Returns whether a medium is mounted.
bool mnt_isExternalMediumMounted();
// The last known state without watching.
bool mnt_isMediumMounted();
// Test seam: the state both queries report (false unless a test sets it).
// Nothing is mounted: it only changes the answer.
void mnt_testSetMounted(bool mounted);
// The one shared file buffer of 10,000,000 bytes; every load overwrites it.
uint8_t* mnt_getFileBuffer(uint32_t* bufferSize);

// Reads the whole file at relativePath on the medium into the file buffer;
// returns the buffer and the byte count, or null for no file, 0 bytes read
// or a file larger than the buffer.
uint8_t* mnt_loadFile(const char* relativePath, uint32_t* bytes);
