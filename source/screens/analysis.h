#pragma once
// Machine analysis screen.

// Stores the text shown as the interface OS version ("UNKNOWN" until then).
void analysis_setOsVersion(const char* text);
const char* analysis_getOsVersion();
