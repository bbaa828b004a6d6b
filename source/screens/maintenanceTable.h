#pragma once
// The scrollable table area of the machine state screens.
#include "views/views.h"

#include <cstdint>

// Puts table into the table area, height pixels high.
void maintenance_prepareTable(T_VIEW* table, uint16_t height);
