#pragma once
// The tables written by the text generator (tools/texts) from
// data/texts/en.tsv into builtInTexts.cpp.
#include <cstdint>

#include "src/translations.h"

// The translation IDs in index order.
extern const char* const indexes[TLF_NUMBER_OF_ENTRIES];
// The built-in English texts (UTF-8) in index order.
extern const char* const tlf_builtInTexts[TLF_NUMBER_OF_ENTRIES];
// The first index of the IDs beginning with '0' .. '9'; -1 for none.
extern const int16_t startLookup[10];
