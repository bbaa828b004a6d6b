#pragma once
// Kept only for files that still include it; include "font/font.h" instead.
#include "font/font.h"
