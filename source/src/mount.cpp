// Removable media: only the shared file buffer so far. Watching and
// mounting devices and the file operations are not written yet; no medium
// is ever reported.
#include "src/mount.h"

#include <atomic>

namespace {
uint8_t fileBuffer[MNT_FILE_BUFFER_SIZE];
// Only the test seam changes it; the watcher is not written yet.
std::atomic<bool> mountedForTest{false};
}  // namespace

// The watcher runs on every turn of the task loop: not logged.
bool mnt_isExternalMediumMounted() { return mountedForTest.load(); }
bool mnt_isMediumMounted() { return mountedForTest.load(); }
void mnt_testSetMounted(bool mounted) { mountedForTest.store(mounted); }

uint8_t* mnt_getFileBuffer(uint32_t* bufferSize) {
    if (bufferSize != nullptr) *bufferSize = MNT_FILE_BUFFER_SIZE;
    return fileBuffer;
}
