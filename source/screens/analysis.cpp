// Machine analysis screen. Only the OS version text is here so far; the
// screen itself, its pages and the reports are not written yet.
#include "screens/analysis.h"

namespace {
const char* osVersion = "UNKNOWN";
}

void analysis_setOsVersion(const char* text) {
    if (text != nullptr) osVersion = text;
}

const char* analysis_getOsVersion() { return osVersion; }
