#pragma once
// The model parameter transfer (child of the initialisation and of the
// ready service).
#include "remote/remoteServiceHandler.h"

extern const T_REMOTE_SERVICE remote_modelParametersService;
