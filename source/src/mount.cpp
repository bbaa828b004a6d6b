// Removable media: only the shared file buffer so far. Watching and
// mounting devices and the file operations are not written yet; no medium
// is ever reported.
#include "src/mount.h"

namespace {
uint8_t fileBuffer[MNT_FILE_BUFFER_SIZE];
}

bool mnt_isExternalMediumMounted() { return false; }
bool mnt_isMediumMounted() { return false; }

uint8_t* mnt_getFileBuffer(uint32_t* bufferSize) {
    if (bufferSize != nullptr) *bufferSize = MNT_FILE_BUFFER_SIZE;
    return fileBuffer;
}
