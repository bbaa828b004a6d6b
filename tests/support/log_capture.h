#pragma once
// Captures the log lines of the code under test instead of logging them.
// A program that uses it is linked with tavro_capture_log(<target>), which
// wraps diag_logmsg so that every call lands here.
#include <cstdint>
#include <string>
#include <vector>

namespace tavro_test {

struct LogLine {
    uint16_t moduleAndType;
    std::string text;
};

std::vector<LogLine>& capturedLog();
void clearLog();
// True when a line of exactly this module, type and text was logged.
bool logged(uint16_t moduleAndType, const std::string& text);
// True when some line holds part.
bool loggedContaining(const std::string& part);
// Number of lines of that module and type.
int countLogged(uint16_t moduleAndType);
// All lines, one per row, for failure messages.
std::string logText();

}  // namespace tavro_test
