#pragma once
// Character sets and the size registry: bitmap glyphs grouped by pixel size.
// Two sizes are compiled in (see font_loadBuiltInFonts); further sets come
// from ".chr" files of the ROM file system.
//
// Registered sets point into the program's tables or into ROM files used in
// place. Before any ".chr" file is deleted or replaced (a software update),
// call chr_init followed by font_loadBuiltInFonts: that drops every pointer
// into ROM files and leaves only the built-in sizes. chr_loadStoredSets
// registers the stored files again afterwards.
#include <cstdint>

// A glyph: width, height, rows from the top of the line box to the glyph's
// first row, then width x height coverage bytes row by row (0 empty .. 255
// full). Reach the coverage through chr_getCoverage.
struct T_CHAR_DATA {
    uint8_t width;
    uint8_t height;
    uint8_t vertOffset;
};
static_assert(sizeof(T_CHAR_DATA) == 3, "glyph header layout");

inline const uint8_t* chr_getCoverage(const T_CHAR_DATA* glyph)
{
    return reinterpret_cast<const uint8_t*>(glyph) + sizeof(T_CHAR_DATA);
}

// One contiguous range of code points. offsets has maxUnicode - minUnicode + 1
// entries, each the glyph's byte offset from charData (0 = no glyph). The
// table may lie at any address inside a file; it is read byte-wise.
struct T_CHAR_SET {
    int minUnicode;
    int maxUnicode;
    const uint32_t* offsets;
    const uint8_t* charData;
    uint8_t bitDepth;
};

constexpr int CHR_FONT_SIZE_SLOTS = 9;
constexpr int CHR_SETS_PER_SIZE = 6;
constexpr int CHR_MIN_FILE_FONT_SIZE = 5;
constexpr int CHR_MAX_FILE_FONT_SIZE = 100;
constexpr int CHR_SET_HEADER_SIZE = 12;

struct T_FONT_CHAR_SETS {
    uint16_t fontSize;     // 0 = free slot
    uint16_t noOfCharSets;
    T_CHAR_SET charSets[CHR_SETS_PER_SIZE];  // searched in the order added
};

extern T_FONT_CHAR_SETS fontCharSets[CHR_FONT_SIZE_SLOTS];

// Frees every slot and forgets the selected size and its '?' glyph.
void chr_init();
// Registers a set under its size (logged with the map of present glyphs).
// False for a bit depth other than 8, a size 0, a full registry or a slot
// that holds 6 sets already.
bool chr_addSet(const char* sourceName, int fontSize, int minUnicode, int maxUnicode, const uint32_t* offsets,
                const uint8_t* charData, uint8_t bitDepth);
// Registers the sets of every ROM file whose name ends in "_p.chr" (any case).
void chr_loadStoredSets();
// Walks the sets of one ".chr" file of length bytes and registers them. False
// when the walk stopped on a fault ("%s is not a proper chr file"); the sets
// before the fault stay registered. The data must stay in place while the
// sets are registered.
bool chr_loadSetsFromFile(const char* name, const uint8_t* data, uint32_t length);

// Selects the slot of that size; false (selection kept) when there is none.
bool chr_selectSize(uint16_t size);
// The glyph of the selected size, or the '?' glyph (logged) when none of its
// sets holds it. Null only when the selected size has no '?' either or no
// size is selected.
const T_CHAR_DATA* chr_getChar(int codePoint, uint8_t* bitDepthOut);
// The same lookup without the fallback and without logging.
const T_CHAR_DATA* chr_findChar(int codePoint, uint8_t* bitDepthOut);
// Width of a space in the selected size (the width of its '?'); 12 before any.
int8_t chr_getSpaceWidth();
// Size of the selected slot; 0 when none is selected.
uint16_t chr_getFontSize();
