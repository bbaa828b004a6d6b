/*
 * Collects the log calls of the code under test in one list that tests can search, count and
 * print. The wrapper formats each call and appends it, and the queries scan the list in logging
 * order. Lines stay until clearLog, so a test that must not see earlier ones calls it first.
 */
#include "log_capture.h"

#include <cstdarg>
#include <cstdio>

namespace tavro_test {

std::vector<LogLine>& capturedLog() {
    static std::vector<LogLine> lines;
    return lines;
}

void clearLog() { capturedLog().clear(); }

bool logged(uint16_t moduleAndType, const std::string& text) {
    for (const auto& l : capturedLog()) {
        if (l.moduleAndType == moduleAndType && l.text == text) return true;
    }
    return false;
}

bool loggedContaining(const std::string& part) {
    for (const auto& l : capturedLog()) {
        if (l.text.find(part) != std::string::npos) return true;
    }
    return false;
}

int countLogged(uint16_t moduleAndType) {
    int n = 0;
    for (const auto& l : capturedLog()) n += l.moduleAndType == moduleAndType;
    return n;
}

std::string logText() {
    std::string s;
    char head[16];
    for (const auto& l : capturedLog()) {
        std::snprintf(head, sizeof head, "%04x ", l.moduleAndType);
        s += head + l.text + "\n";
    }
    return s;
}

}  // namespace tavro_test

// The wrapped diag_logmsg(uint16_t, const char*, ...).
extern "C" void __wrap__Z11diag_logmsgtPKcz(uint16_t moduleAndType, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
extern "C" void __wrap__Z11diag_logmsgtPKcz(uint16_t moduleAndType, const char* format, ...) {
    // Longer text is cut to 511 characters, which limits what the queries can match.
    char line[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    tavro_test::capturedLog().push_back({moduleAndType, line});
}
