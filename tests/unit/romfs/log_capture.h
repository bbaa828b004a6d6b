#pragma once
// Captures the log lines of the code under test. The test executables link
// with --wrap of diag_logmsg, so every call lands here instead of the log.
#include <cstdint>
#include <string>
#include <vector>

namespace romfs_test {

struct LogLine {
    uint16_t moduleAndType;
    std::string text;
};

std::vector<LogLine>& capturedLog();
void clearLog();
// True when a line of exactly this module, type and text was logged.
bool logged(uint16_t moduleAndType, const std::string& text);
// Number of lines of that module and type.
int countLogged(uint16_t moduleAndType);
// All lines, one per row, for failure messages.
std::string logText();

}  // namespace romfs_test
