#pragma once
// Log lines of the code under test: the test executables link with --wrap
// of diag_logmsg, so every call lands here instead of the log.
#include <cstdint>
#include <string>
#include <vector>

namespace remote_test {

struct LogLine {
    uint16_t moduleAndType;
    std::string text;
};

std::vector<LogLine>& logLines();
void clearLog();
// Lines of exactly this module and type and text.
int countLogged(uint16_t moduleAndType, const std::string& text);
// Lines of this module and type whose text starts with prefix.
int countPrefix(uint16_t moduleAndType, const std::string& prefix);
std::string logText();

}  // namespace remote_test
