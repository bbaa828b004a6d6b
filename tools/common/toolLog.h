#pragma once
// The product's log in host tools: a tool linked with tavro_tool_log()
// shows the lines of the product code it runs on standard error (from a
// given type up) and never writes the machine's log files.
#include <cstdint>

// "name: " before every line; lines below minimumType (a type bit such as
// 0x0400 for warnings) are dropped.
void toolLog_setup(const char* name, uint16_t minimumType);
// "name: message" on standard error; returns 1 (the tools' failure status).
int toolLog_fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
