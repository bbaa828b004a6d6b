/*
 * Sends messages to standard error behind a shared tool name; toolLog_setup sets that name and the
 * threshold which the wrapped product log calls must reach.
 */
#include "toolLog.h"

#include <cstdarg>
#include <cstdio>

namespace {
const char* toolName = "tool";
uint16_t minimum = 0x0200;
}  // namespace

void toolLog_setup(const char* name, uint16_t minimumType) {
    // The pointer is kept, not the text, so the name must outlive later messages.
    toolName = name;
    minimum = minimumType;
}

int toolLog_fail(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::fprintf(stderr, "%s: ", toolName);
    std::vfprintf(stderr, format, ap);
    std::fputc('\n', stderr);
    va_end(ap);
    return 1;
}

// The wrapped diag_logmsg(uint16_t, const char*, ...).
extern "C" void __wrap__Z11diag_logmsgtPKcz(uint16_t moduleAndType, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
extern "C" void __wrap__Z11diag_logmsgtPKcz(uint16_t moduleAndType, const char* format, ...) {
    // With 0x0400 set, type 0x0200 is dropped, 0x0800 shown.
    if ((moduleAndType & 0x1F00) < minimum) return;
    char line[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    std::fprintf(stderr, "%s: %s\n", toolName, line);
}
