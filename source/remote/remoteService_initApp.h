#pragma once
// The initialisation phase: recipe information, model parameters,
// versions, counter synchronisation.
#include "remote/remoteServiceHandler.h"

extern const T_REMOTE_SERVICE remote_initAppService;

// Size of the version text buffer shared by the version getters.
constexpr int REMOTE_VERSION_TEXT_SIZE = 128;

// "v%s.%s.%s" of the bootloader texts of the machine identification.
const char* remote_getBootloaderVersion();
// "v%d.%d.%d" of the application version, revision and build revision.
// Both getters write the same buffer: copy the result before calling the
// other.
const char* remote_getApplicationVersion();
