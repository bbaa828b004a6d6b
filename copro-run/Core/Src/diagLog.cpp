/*
 * Turns a printf-style call into one line headed by its module name and hands it to the diagnostic
 * UART's queue. diag_logmsg supplies a buffer on the stack, diag_formatLine fills it, and a result
 * of length 0 is not queued.
 */
#include "Core/Src/diagLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Core/Src/commDiag.h"

namespace {
// Indexed by the low byte of moduleAndType, so the order must follow the LOG_ module numbers in
// the header.
const char* const moduleNames[] = {"System", "UTest",  "RomFS", "TLF",  "Update", "Char",
                                   "OtherIO", "NV",    "Views", "Report", "SPI",  "Menu",
                                   "Popups", "Config", "Remote", "PNG",  "OpenAmp"};
constexpr unsigned moduleCount = sizeof(moduleNames) / sizeof(moduleNames[0]);
}  // namespace

unsigned diag_formatLine(char* line, uint16_t moduleAndType, const char* format, va_list args) {
    const unsigned module = moduleAndType & 0xFFu;
    if (module >= moduleCount) {
        return 0;
    }
    int used = snprintf(line, DIAG_LINE_MAX + 1, "%s: ", moduleNames[module]);
    if (used < 0) {
        return 0;
    }
    unsigned length = static_cast<unsigned>(used);
    const int text = vsnprintf(line + length, DIAG_LINE_MAX + 1 - length, format, args);
    if (text > 0) {
        length += static_cast<unsigned>(text);
    }
    // vsnprintf returns the length the text would have had uncut, so the sum can exceed the
    // buffer: "NV: " and 100 characters give 104, returned as 86.
    return length > DIAG_LINE_MAX ? DIAG_LINE_MAX : length;
}

void diag_logmsg(uint16_t moduleAndType, const char* format, ...) {
    // Formatted on the caller's stack; only the enqueue is guarded, so a
    // line from the tick interrupt never mixes with one from the loop.
    char line[DIAG_LINE_MAX + 1];
    va_list args;
    va_start(args, format);
    const unsigned length = diag_formatLine(line, moduleAndType, format, args);
    va_end(args);
    if (length > 0) {
        commDiag_putInTxBuffer(COMMDIAG_LOG_LINE, reinterpret_cast<const uint8_t*>(line),
                               static_cast<uint16_t>(length));
    }
}
