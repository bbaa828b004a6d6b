/*
 * Keeps what the code under test logs in one list shared by the whole process. The wrapped log
 * function formats each call and appends it with its module and type; the counting functions and
 * logText read the list. Lines stay until they are cleared, so a test that counts starts with
 * clearLog.
 */
#include "remoteTestLog.h"

#include <cstdarg>
#include <cstdio>

namespace remote_test {

std::vector<LogLine>& logLines() {
    static std::vector<LogLine> lines;
    return lines;
}

void clearLog() { logLines().clear(); }

int countLogged(uint16_t moduleAndType, const std::string& text) {
    int n = 0;
    for (const auto& l : logLines()) n += l.moduleAndType == moduleAndType && l.text == text;
    return n;
}

int countPrefix(uint16_t moduleAndType, const std::string& prefix) {
    int n = 0;
    // Searching backwards from position 0 compares only the start of the text.
    for (const auto& l : logLines()) n += l.moduleAndType == moduleAndType && l.text.rfind(prefix, 0) == 0;
    return n;
}

std::string logText() {
    std::string s;
    char head[16];
    for (const auto& l : logLines()) {
        std::snprintf(head, sizeof head, "%04x ", l.moduleAndType);
        s += head + l.text + "\n";
    }
    return s;
}

}  // namespace remote_test

extern "C" void __wrap__Z11diag_logmsgtPKcz(uint16_t moduleAndType, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
extern "C" void __wrap__Z11diag_logmsgtPKcz(uint16_t moduleAndType, const char* format, ...) {
    // Longer lines are cut to 1023 characters.
    char line[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    remote_test::logLines().push_back({moduleAndType, line});
}
