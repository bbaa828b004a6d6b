// The "diagLogSettings" file as it may come out of a damaged image: the
// record walk must stay inside the file and keep only type bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

#include "src/diagLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        // The log's console lines are not wanted here.
        return std::freopen("/dev/null", "w", stdout) != nullptr;
    }();
    (void)quiet;
    diag_applyLogSettings(data, static_cast<uint32_t>(size));
    for (uint16_t m = 0; m < LOG_MODULE_COUNT; m++) {
        if ((diag_getEnabledTypes(m) & ~LOG_ALL_TYPES) != 0) std::abort();
    }
    return 0;
}
