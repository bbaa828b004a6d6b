// Character sets and the size registry.
#include "font/chr.h"

#include "romfs/romfs.h"
#include "src/diagLog.h"

#include <cstdint>
#include <cstring>

// Keeps the registry of bitmap glyph sets, one slot per font size, and finds glyphs for the
// selected size. Sets arrive through chr_addSet, either from compiled-in tables or from font files
// that are checked set by set and then used in place. Selecting a size also caches its '?' glyph,
// which supplies the fallback character and the width of a space. Since the registry holds
// pointers and no copies, the tables and files must outlive their registration.
T_FONT_CHAR_SETS fontCharSets[CHR_FONT_SIZE_SLOTS];

namespace {

constexpr uint16_t LOG_CHR_DEBUG = LOG_CHAR | LOG_DEBUG;
constexpr uint16_t LOG_CHR_NOTICE = LOG_CHAR | LOG_NOTICE;
constexpr uint16_t LOG_CHR_WARNING = LOG_CHAR | LOG_WARNING;
constexpr int MAP_CHARS_PER_LINE = 40;
constexpr int8_t INITIAL_SPACE_WIDTH = 12;
constexpr int NOT_FOUND_CHAR = '?';
constexpr int MAX_CODE_POINT = 0x10FFFF;
constexpr int MIN_FILE_CODE_POINT = 33;

int selectedSlot = -1;
int8_t spaceWidth = INITIAL_SPACE_WIDTH;
// Cached by chr_selectSize. It may point into a font file, so chr_init must clear it together with
// the slots.
const T_CHAR_DATA* notFoundChar = nullptr;
uint8_t notFoundBitDepth = 8;

// Entry i of an offsets table that may lie at any address.
inline uint32_t offsetAt(const uint32_t* offsets, int i)
{
    uint32_t v;
    // Copied bytewise because a table inside a file can be unaligned, where a direct 32-bit read
    // would be undefined behaviour.
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(offsets) + 4 * static_cast<size_t>(i), sizeof v);
    return v;
}

inline uint32_t readLe24(const uint8_t* p)
{
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
}

inline uint32_t readLe32(const uint8_t* p)
{
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline unsigned address32(const void* p)
{
    // Keeps the low 32 bits of the address, for log output only.
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p));
}

// Searches the slot's sets in the order they were added. A set whose range covers the code point
// but has offset 0 for it does not end the search, so a later set can fill gaps in an earlier one.
const T_CHAR_DATA* lookUp(int slot, int codePoint, uint8_t* bitDepthOut)
{
    if (slot < 0) {
        return nullptr;
    }
    const T_FONT_CHAR_SETS& sizeSets = fontCharSets[slot];
    for (int s = 0; s < sizeSets.noOfCharSets; s++) {
        const T_CHAR_SET& set = sizeSets.charSets[s];
        if (codePoint < set.minUnicode || codePoint > set.maxUnicode) {
            continue;
        }
        const uint32_t offset = offsetAt(set.offsets, codePoint - set.minUnicode);
        if (offset > 0) {
            if (bitDepthOut != nullptr) {
                *bitDepthOut = set.bitDepth;
            }
            return reinterpret_cast<const T_CHAR_DATA*>(set.charData + offset);
        }
    }
    return nullptr;
}

void logContents(int minUnicode, int maxUnicode, const uint32_t* offsets)
{
    diag_logmsg(LOG_CHR_DEBUG, "Contains:");
    char line[MAP_CHARS_PER_LINE + 1];
    int fill = 0;
    const int count = maxUnicode - minUnicode + 1;
    for (int i = 0; i < count; i++) {
        line[fill++] = offsetAt(offsets, i) > 0 ? 'X' : '.';
        if (fill == MAP_CHARS_PER_LINE) {
            line[fill] = 0;
            diag_logmsg(LOG_CHR_DEBUG, "%s", line);
            fill = 0;
        }
    }
    // Logs the remainder: 94 code points give lines of 40, 40 and 14 marks. A count divisible by
    // 40 ends with an empty line.
    line[fill] = 0;
    diag_logmsg(LOG_CHR_DEBUG, "%s", line);
}

// The set end for a glyph at area + offset: 3 + (w * h) / (8 / bitDepth)
// bytes behind it. False when its header is not inside [.., limit).
bool glyphEnd(const uint8_t* area, uint32_t offset, uint8_t bitDepth, const uint8_t* limit, const uint8_t** end)
{
    // The offset is compared with the room available before a pointer is formed from it, then the
    // three header bytes must fit before width and height are read.
    if (static_cast<uint32_t>(limit - area) < offset || static_cast<uint32_t>(limit - (area + offset)) < 3) {
        return false;
    }
    const uint8_t* glyph = area + offset;
    // A glyph of 10 x 12 pixels takes 120 bytes at 8 bits and 60 at 4 bits. The caller must have
    // limited bitDepth to these values, as 0 would divide by zero.
    const uint32_t bytes = (static_cast<uint32_t>(glyph[0]) * glyph[1]) / (8u / bitDepth);
    // Subtracting 3 cannot wrap, because the check above ensured at least three bytes.
    if (static_cast<uint32_t>(limit - glyph) - 3 < bytes) {
        return false;
    }
    *end = glyph + 3 + bytes;
    return true;
}

// One set at p (bounded by fileEnd). Returns the set's end, or null after
// logging the fault.
const uint8_t* walkSet(const char* name, const uint8_t* p, const uint8_t* fileEnd)
{
    // The header is 12 bytes: font size at 4, bit depth at 5, and the first and last code point as
    // 24-bit little-endian numbers at 6 and 9. Bytes 0 to 3 are not examined.
    if (fileEnd - p < CHR_SET_HEADER_SIZE) {
        return nullptr;
    }
    const int fontSize = p[4];
    const uint8_t bitDepth = p[5];
    const int minUnicode = static_cast<int>(readLe24(p + 6));
    const int maxUnicode = static_cast<int>(readLe24(p + 9));
    if (fontSize < CHR_MIN_FILE_FONT_SIZE || fontSize > CHR_MAX_FILE_FONT_SIZE) {
        diag_logmsg(LOG_CHR_DEBUG, "Unsupported font size: %d", fontSize);
        return nullptr;
    }
    // Depth 4 passes here although chr_addSet refuses it. The walk can thus step over such a set
    // and still register the 8-bit sets behind it.
    if (bitDepth != 4 && bitDepth != 8) {
        diag_logmsg(LOG_CHR_DEBUG, "Unsupported chr bit depth: %d", bitDepth);
        return nullptr;
    }
    // These limits make the count below at least 1, so reading the last table entry is valid.
    if (minUnicode < MIN_FILE_CODE_POINT || maxUnicode < minUnicode || maxUnicode > MAX_CODE_POINT) {
        diag_logmsg(LOG_CHR_DEBUG, "Unsupported unicode range: U+%05X..U+%05X", static_cast<unsigned>(minUnicode),
                    static_cast<unsigned>(maxUnicode));
        return nullptr;
    }
    const uint32_t count = static_cast<uint32_t>(maxUnicode - minUnicode + 1);
    // The whole offsets table must fit before it is read. A range of U+0021..U+007E has 94
    // entries, so the table takes 376 bytes and the glyph area starts at byte 388.
    if (static_cast<uint64_t>(fileEnd - p) < CHR_SET_HEADER_SIZE + 4ull * count) {
        return nullptr;
    }
    const uint8_t* table = p + CHR_SET_HEADER_SIZE;
    const uint8_t* area = table + 4 * static_cast<size_t>(count);
    // The last entry decides where the set ends (an entry of 0 reads the
    // area's first bytes as a glyph header).
    const uint8_t* setEnd = nullptr;
    // The glyph of the last code point must therefore also be stored last; a glyph reaching beyond
    // it fails the loop below.
    if (!glyphEnd(area, readLe32(table + 4 * (count - 1)), bitDepth, fileEnd, &setEnd)) {
        return nullptr;
    }
    // Every glyph must lie inside the set.
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t offset = readLe32(table + 4 * i);
        const uint8_t* end = nullptr;
        if (offset != 0 && !glyphEnd(area, offset, bitDepth, setEnd, &end)) {
            return nullptr;
        }
    }
    // The result is ignored on purpose of the walk: a set refused for its depth or for lack of
    // room does not make the file faulty.
    chr_addSet(name, fontSize, minUnicode, maxUnicode, reinterpret_cast<const uint32_t*>(table), area, bitDepth);
    return setEnd;
}

// Only the text is folded to lower case, so the suffix must be passed in lower case.
bool endsWithIgnoringCase(const char* text, const char* suffix)
{
    const size_t n = std::strlen(text);
    const size_t m = std::strlen(suffix);
    if (m > n) {
        return false;
    }
    for (size_t i = 0; i < m; i++) {
        char a = text[n - m + i];
        if (a >= 'A' && a <= 'Z') {
            a = static_cast<char>(a - 'A' + 'a');
        }
        if (a != suffix[i]) {
            return false;
        }
    }
    return true;
}

bool storedFileHandler(const char* name, rfs_fileInfo* info)
{
    if (name == nullptr || info == nullptr || !rfs_hasExtension(name, "chr")) {
        return false;
    }
    if (!endsWithIgnoringCase(name, "_p.chr")) {
        diag_logmsg(LOG_CHR_NOTICE, "skipping chr file %s", name);
        return false;
    }
    // The sets are registered with pointers into the file's own bytes. The load result is dropped,
    // and the handler returns false on each path.
    chr_loadSetsFromFile(name, info->fileStart, info->fileSize);
    return false;
}

} // namespace

void chr_init()
{
    // Clearing size and count is enough: old entries in charSets stay in memory but are no longer
    // reached, because searches stop at noOfCharSets.
    for (T_FONT_CHAR_SETS& slot : fontCharSets) {
        slot.fontSize = 0;
        slot.noOfCharSets = 0;
    }
    selectedSlot = -1;
    notFoundChar = nullptr;
    notFoundBitDepth = 8;
    spaceWidth = INITIAL_SPACE_WIDTH;
}

bool chr_addSet(const char* sourceName, int fontSize, int minUnicode, int maxUnicode, const uint32_t* offsets,
                const uint8_t* charData, uint8_t bitDepth)
{
    diag_logmsg(LOG_CHR_DEBUG, "chr_addSet, %08X, %08X, %dbpp", address32(offsets), address32(charData), bitDepth);
    if (bitDepth != 8) {
        diag_logmsg(LOG_CHR_DEBUG, "Skipping, only support 8b chars");
        return false;
    }
    if (fontSize <= 0 || fontSize > UINT16_MAX || offsets == nullptr || charData == nullptr ||
        maxUnicode < minUnicode) {
        return false;
    }
    int slot = -1;
    // An existing slot of the same size is looked for before a free one is claimed, which keeps
    // each size in one slot.
    for (int i = 0; i < CHR_FONT_SIZE_SLOTS && slot < 0; i++) {
        if (fontCharSets[i].fontSize == fontSize) {
            slot = i;
        }
    }
    if (slot < 0) {
        for (int i = 0; i < CHR_FONT_SIZE_SLOTS && slot < 0; i++) {
            if (fontCharSets[i].fontSize == 0) {
                slot = i;
                fontCharSets[i].fontSize = static_cast<uint16_t>(fontSize);
                fontCharSets[i].noOfCharSets = 0;
                diag_logmsg(LOG_CHR_DEBUG, "New fontsize %d", fontSize);
            }
        }
    }
    if (slot < 0) {
        diag_logmsg(LOG_CHR_WARNING, "Fontsize %d couldn't be added", fontSize);
        return false;
    }
    T_FONT_CHAR_SETS& sizeSets = fontCharSets[slot];
    if (sizeSets.noOfCharSets >= CHR_SETS_PER_SIZE) {
        diag_logmsg(LOG_CHR_WARNING, "Couldn't add chars U+%05X..U+%05X", static_cast<unsigned>(minUnicode),
                    static_cast<unsigned>(maxUnicode));
        return false;
    }
    // Appending gives earlier sets precedence: when two sets of a size hold the same code point,
    // the one added first is found.
    T_CHAR_SET& set = sizeSets.charSets[sizeSets.noOfCharSets++];
    set.minUnicode = minUnicode;
    set.maxUnicode = maxUnicode;
    set.offsets = offsets;
    set.charData = charData;
    set.bitDepth = bitDepth;
    logContents(minUnicode, maxUnicode, offsets);
    diag_logmsg(LOG_CHR_NOTICE, "From %s, %db chars U+%05X..U+%05X", sourceName != nullptr ? sourceName : "",
                bitDepth, static_cast<unsigned>(minUnicode), static_cast<unsigned>(maxUnicode));
    return true;
}

bool chr_loadSetsFromFile(const char* name, const uint8_t* data, uint32_t length)
{
    if (name == nullptr || data == nullptr) {
        return false;
    }
    diag_logmsg(LOG_CHR_DEBUG, "Processing %s @ %08X", name, address32(data));
    const uint8_t* const fileEnd = data + length;
    const uint8_t* p = data;
    // A file is a plain sequence of sets and is valid only if the last one ends exactly at the
    // file's end. Each accepted set is longer than its header, so the loop moves forward and
    // terminates. An empty file fails at the first header.
    while (true) {
        const uint8_t* end = walkSet(name, p, fileEnd);
        if (end == nullptr) {
            diag_logmsg(LOG_CHR_WARNING, "%s is not a proper chr file", name);
            return false;
        }
        if (end == fileEnd) {
            return true;
        }
        p = end;
    }
}

void chr_loadStoredSets()
{
    rfs_iterateFiles(storedFileHandler);
}

bool chr_selectSize(uint16_t size)
{
    int slot = -1;
    for (int i = 0; i < CHR_FONT_SIZE_SLOTS && slot < 0; i++) {
        // Size 0 marks a free slot, so without this test a request for size 0 would select an
        // unused one.
        if (size != 0 && fontCharSets[i].fontSize == size) {
            slot = i;
        }
    }
    if (slot < 0) {
        diag_logmsg(LOG_CHR_WARNING, "Could not select size %d", size);
        return false;
    }
    // Selecting the current size again skips the '?' lookup, which keeps repeated calls from the
    // text renderer cheap.
    if (slot != selectedSlot) {
        selectedSlot = slot;
        notFoundChar = lookUp(slot, NOT_FOUND_CHAR, &notFoundBitDepth);
        spaceWidth = notFoundChar != nullptr ? static_cast<int8_t>(notFoundChar->width) : INITIAL_SPACE_WIDTH;
        diag_logmsg(LOG_CHR_DEBUG, "Selected size %d", size);
    }
    return true;
}

const T_CHAR_DATA* chr_findChar(int codePoint, uint8_t* bitDepthOut)
{
    return lookUp(selectedSlot, codePoint, bitDepthOut);
}

const T_CHAR_DATA* chr_getChar(int codePoint, uint8_t* bitDepthOut)
{
    const T_CHAR_DATA* glyph = lookUp(selectedSlot, codePoint, bitDepthOut);
    if (glyph != nullptr) {
        return glyph;
    }
    diag_logmsg(LOG_CHR_WARNING, "Symbol U+%05X not found for size %d", static_cast<unsigned>(codePoint),
                chr_getFontSize());
    // The caller needs the depth of the substitute, as lookUp leaves the output untouched when it
    // finds nothing.
    if (bitDepthOut != nullptr) {
        *bitDepthOut = notFoundBitDepth;
    }
    return notFoundChar;
}

int8_t chr_getSpaceWidth()
{
    return spaceWidth;
}

uint16_t chr_getFontSize()
{
    return selectedSlot >= 0 ? fontCharSets[selectedSlot].fontSize : 0;
}
