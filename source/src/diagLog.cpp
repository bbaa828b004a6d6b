// Minimal console-only log; the full log (RAM buffer, files, levels) replaces it.
#include "src/diagLog.h"

#include <cstdarg>
#include <cstdio>

void diag_logmsg(uint16_t moduleAndMsgType, const char* format, ...) {
    char line[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    std::printf("%u: %s\n\r", moduleAndMsgType & 0xFFu, line);
}
