#pragma once
// The initialisation phase: recipe information, model parameters,
// versions, counter synchronisation.
#include "remote/remoteServiceHandler.h"

extern const T_REMOTE_SERVICE remote_initAppService;
