// Resource bundles: lookup of the nine bundle files, the compiled-in
// category 6, the operator logos, the JSON templates and the red
// placeholder for a missing picture.
#include "media/resources.h"

#include "font/chr.h"
#include "font/font.h"
#include "graphics/bitmap.h"
#include "media/internalResources.h"
#include "romfs/romfs.h"
#include "src/diagLog.h"

#include <cstdio>
#include <cstring>

namespace {

// Finds pictures, text templates and logos by number and hands out pointers into the stored data
// instead of copies. res_loadResources must run first: it fills the two tables of bundle addresses
// and sizes that the later lookups share, and a null address marks a missing category. A media id
// is split into category and entry, bundleEntry works out where that entry starts and ends, and
// image entries are checked before their address is returned. Logos bypass the tables and are
// fetched from RomFS on each request. An id that yields no usable entry gets a rendered text
// image, except in the logo category, where the result is null.
constexpr uint16_t LOG_RES_ERROR = static_cast<uint16_t>(LOG_SYSTEM) | static_cast<uint16_t>(LOG_ERROR);
constexpr uint16_t LOG_RES_WARNING = static_cast<uint16_t>(LOG_SYSTEM) | static_cast<uint16_t>(LOG_WARNING);
constexpr uint32_t NOT_FOUND_COLOUR = 0xFF1F1F;
constexpr uint16_t NOT_FOUND_FONT_SIZE = 24;
constexpr uint32_t PNG_ENTRY_TYPE = 2;
constexpr uint32_t JSON_NAME_OFFSET = 9;

// Indexed by category, so the order must match the RES_CATEGORY values. The text for category 6 is
// only a label and is never looked up in RomFS.
const char* const resourceFileNames[RES_NUMBER_OF_CATEGORIES] = {
    "user_screen_resources_p.bin", "smallcup_resources_p.bin",    "largecup_resources_p.bin",
    "background_resources_p.bin",  "flag_resources_p.bin",        "other_icons_resources_p.bin",
    "internal resources",          "maintenance_resources_p.bin", "ingredient_resources_p.bin",
    "json_resources_p.bin",
};
const char* const logoFileNames[2] = {"userCupLogo", "userScreensaverLogo"};

// Each category's bundle (null when missing) and its size.
const uint8_t* resourceFiles[RES_NUMBER_OF_CATEGORIES];
// Stays 0 for a missing category. For a present one it is the upper limit of the entry that has no
// larger offset behind it.
uint32_t resourceSizes[RES_NUMBER_OF_CATEGORIES];

// The placeholder of a missing resource, rendered again for every miss.
T_BITMAP* notFoundMsg;

// Logo files are assembled here and stored from here.
uint8_t logoBuffer[RES_LOGO_FILE_MAX];

// Builds the value byte by byte, so p needs no alignment and the host's byte order does not
// matter: bytes 02 01 00 00 give 258.
inline uint32_t readLe32(const uint8_t* p)
{
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// A bundle: count below 500, the table inside the file, every offset at or
// behind the table's end and inside the file.
bool bundleIsValid(const uint8_t* data, uint32_t size)
{
    if (data == nullptr || size < 4) {
        return false;
    }
    const uint32_t count = readLe32(data);
    // This has to come before the table size is computed: a count of 0x40000000 would make 4 *
    // count wrap to 0, and the size test below would pass.
    if (count >= RES_MAX_ENTRIES) {
        return false;
    }
    const uint32_t tableEnd = 4 + 4 * count;
    if (tableEnd > size) {
        return false;
    }
    for (uint32_t i = 1; i <= count; i++) {
        const uint32_t offset = readLe32(data + 4 * i);
        // With two entries the table ends at byte 12, so offsets from 12 to size - 1 pass.
        // Refusing an offset equal to size gives every entry at least one byte.
        if (offset < tableEnd || offset >= size) {
            return false;
        }
    }
    return true;
}

// Returning 0 for a missing or unknown category lets bundleEntry and the template loops work
// without a null check of their own.
uint32_t entryCount(uint8_t category)
{
    if (category >= RES_NUMBER_OF_CATEGORIES || resourceFiles[category] == nullptr) {
        return 0;
    }
    return readLe32(resourceFiles[category]);
}

// Entry e (1..count) of a present bundle: its start and its extent up to the
// next larger offset or the bundle's end. Null when there is no such entry.
const uint8_t* bundleEntry(uint8_t category, uint32_t e, uint32_t* length)
{
    const uint32_t count = entryCount(category);
    if (e < 1 || e > count) {
        return nullptr;
    }
    const uint8_t* bundle = resourceFiles[category];
    const uint32_t start = readLe32(bundle + 4 * e);
    uint32_t end = resourceSizes[category];
    // Offsets need not ascend, so the whole table is searched for the nearest larger one. With
    // offsets 60 and 12 in a 100-byte bundle, entry 1 covers 60 to 99 (40 bytes) and entry 2
    // covers 12 to 59 (48 bytes). Entries with equal offsets get the same extent.
    for (uint32_t i = 1; i <= count; i++) {
        const uint32_t o = readLe32(bundle + 4 * i);
        if (o > start && o < end) {
            end = o;
        }
    }
    *length = end - start;
    return bundle + start;
}

// An image entry must hold its type word; a ready image its whole size.
bool imageEntryIsUsable(const uint8_t* entry, uint32_t length)
{
    if (length < 4) {
        return false;
    }
    // For a PNG entry only the type word is checked here; its reader has to keep to the extent.
    if (readLe32(entry) == PNG_ENTRY_TYPE) {
        return true;
    }
    if (length < IMAGE_HEADER_SIZE) {
        return false;
    }
    T_IMAGE_HEADER header;
    // Copied out because an entry may start at any byte offset, while the header structure may
    // need alignment.
    std::memcpy(&header, entry, sizeof header);
    const uint32_t size = bitmap_getImageSize(&header);
    return size != 0 && size <= length;
}

// Shows only the entry number, not the category: entry 18 reads "0012?". The result points into
// the shared notFoundMsg, so a caller must not rely on it after the next miss.
const uint8_t* placeholder(uint32_t entry, uint32_t* length)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X?", static_cast<unsigned>(entry & 0xFFFu));
    if (!font_renderString(&notFoundMsg, text, NOT_FOUND_COLOUR, NOT_FOUND_FONT_SIZE) || notFoundMsg == nullptr) {
        *length = 0;
        return nullptr;
    }
    *length = bitmap_getImageSize(&notFoundMsg->imageHeader);
    return reinterpret_cast<const uint8_t*>(&notFoundMsg->imageHeader);
}

// The stored logo file: its data and length, and where its name ends.
const uint8_t* logoFile(uint8_t which, uint32_t* nameLength, uint32_t* total)
{
    if (which != RES_LOGO_CUP && which != RES_LOGO_SCREENSAVER) {
        return nullptr;
    }
    size_t size = 0;
    const uint8_t* data = rfs_getFile(logoFileNames[which - 1], &size, nullptr);
    if (data == nullptr) {
        return nullptr;
    }
    // Looks at no more than 51 bytes, a name of 50 characters plus its 0 byte, and never past the
    // file's end. A file without a 0 byte in that range counts as no logo.
    const size_t scan = size < RES_LOGO_NAME_MAX + 1 ? size : RES_LOGO_NAME_MAX + 1;
    const void* end = std::memchr(data, 0, scan);
    if (end == nullptr) {
        return nullptr;
    }
    *nameLength = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - data);
    *total = static_cast<uint32_t>(size);
    return data;
}

// Template entry i (1-based): the name and the text behind it, when the
// name ends within the entry and the text lies inside it with its 0 byte.
bool jsonEntry(uint32_t i, const char** name, const char** text, uint32_t* textLength)
{
    uint32_t length = 0;
    const uint8_t* entry = bundleEntry(RES_CATEGORY_JSON, i, &length);
    if (entry == nullptr || length <= JSON_NAME_OFFSET) {
        return false;
    }
    // The name starts at byte 9, and the search for its 0 byte stops at 71 bytes or at the entry's
    // end, whichever comes first.
    const uint32_t scan = length - JSON_NAME_OFFSET < RES_JSON_NAME_MAX + 1 ? length - JSON_NAME_OFFSET
                                                                            : RES_JSON_NAME_MAX + 1;
    const void* end = std::memchr(entry + JSON_NAME_OFFSET, 0, scan);
    if (end == nullptr) {
        return false;
    }
    *name = reinterpret_cast<const char*>(entry + JSON_NAME_OFFSET);
    const uint32_t textStart = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - entry) + 1;
    const uint32_t n = readLe32(entry + 4);
    *text = nullptr;
    *textLength = n;
    // The first test keeps length - textStart from wrapping, and the strict comparison leaves room
    // for the closing 0 byte. With the name "ab" the text starts at byte 12, so a 5-byte text
    // needs an entry of at least 18 bytes and a 0 at byte 17. If this fails, text stays null but
    // the name is still reported.
    if (textStart <= length && n < length - textStart && entry[textStart + n] == 0) {
        *text = reinterpret_cast<const char*>(entry + textStart);
    }
    return true;
}

} // namespace

bool res_loadResources()
{
    bool all = true;
    for (uint8_t c = 0; c < RES_NUMBER_OF_CATEGORIES; c++) {
        // Cleared before the lookup, so a bundle that fails during a reload does not leave its
        // earlier address in use.
        resourceFiles[c] = nullptr;
        resourceSizes[c] = 0;
        if (c == RES_CATEGORY_INTERNAL) {
            resourceFiles[c] = internalResources;
            resourceSizes[c] = internalResourcesSize;
            continue;
        }
        size_t size = 0;
        const uint8_t* data = rfs_getFile(resourceFileNames[c], &size, nullptr);
        if (data == nullptr) {
            diag_logmsg(LOG_RES_WARNING, "Resource file %s missing", resourceFileNames[c]);
            all = false;
            continue;
        }
        if (!bundleIsValid(data, static_cast<uint32_t>(size))) {
            diag_logmsg(LOG_RES_ERROR, "Resource file %s is not a valid bundle", resourceFileNames[c]);
            all = false;
            continue;
        }
        // The address is kept, not the content, so the file data must stay in place for as long as
        // entries are read from it.
        resourceFiles[c] = data;
        resourceSizes[c] = static_cast<uint32_t>(size);
    }
    // One missing bundle skips the character set reload, though the bundles that did pass remain
    // usable.
    if (all) {
        // Character sets in the reload order: the slots cleared, the
        // compiled-in sizes, then the stored .chr files.
        chr_init();
        font_loadBuiltInFonts();
        chr_loadStoredSets();
    }
    return all;
}

void res_addMissingResources(T_BITMAP** textBitmap, uint16_t fontSize)
{
    for (uint8_t c = 0; c < RES_NUMBER_OF_CATEGORIES; c++) {
        if (resourceFiles[c] == nullptr) {
            font_addToRenderedString(textBitmap, resourceFileNames[c], fontSize, FONT_CENTER);
        }
    }
}

const uint8_t* res_getMediaAddress(uint16_t mediaId, uint32_t* entryLength)
{
    uint32_t dummy = 0;
    uint32_t* length = entryLength != nullptr ? entryLength : &dummy;
    *length = 0;
    // Id 0xF001 gives category 15 and entry 1. Categories 10 to 14 match neither branch below and
    // end at the placeholder, as does entry 0 of a bundle.
    const uint8_t c = static_cast<uint8_t>(mediaId / 4096);
    const uint32_t e = mediaId % 4096;
    if (c == RES_CATEGORY_LOGO) {
        uint32_t nameLength = 0;
        uint32_t total = 0;
        // Entries above 2 become 0, which logoFile refuses. Narrowing to 8 bits alone would turn
        // entry 0x101 into logo 1.
        const uint8_t* data = logoFile(static_cast<uint8_t>(e <= 2 ? e : 0), &nameLength, &total);
        if (data == nullptr) {
            return nullptr;
        }
        *length = total - nameLength - 1;
        return data + nameLength + 1;
    }
    if (c < RES_NUMBER_OF_CATEGORIES) {
        uint32_t extent = 0;
        const uint8_t* entry = bundleEntry(c, e, &extent);
        // Template entries carry no image header, so they skip the image check.
        if (entry != nullptr && (c == RES_CATEGORY_JSON || imageEntryIsUsable(entry, extent))) {
            *length = extent;
            return entry;
        }
    }
    return placeholder(e, length);
}

uint16_t res_getNoOfCategoryResources(uint8_t category)
{
    return static_cast<uint16_t>(entryCount(category));
}

const char* res_getSelectedLogoName(uint8_t which)
{
    uint32_t nameLength = 0;
    uint32_t total = 0;
    // The name is the start of the stored file, and logoFile has already made sure that it ends
    // with a 0 byte.
    return reinterpret_cast<const char*>(logoFile(which, &nameLength, &total));
}

bool res_storeSelectedLogoResource(uint8_t which, const char* name, const uint8_t* data, uint32_t size)
{
    if ((which != RES_LOGO_CUP && which != RES_LOGO_SCREENSAVER) || name == nullptr || data == nullptr) {
        return false;
    }
    size_t nameLength = std::strlen(name);
    if (nameLength > RES_LOGO_NAME_MAX) {
        nameLength = RES_LOGO_NAME_MAX;
    }
    // The name is cut to 50 characters first, so the right side cannot go below zero; a
    // full-length name leaves 399,949 bytes for data. Comparing this way also avoids a sum that
    // could overflow for a huge size.
    if (size > RES_LOGO_FILE_MAX - nameLength - 1) {
        diag_logmsg(LOG_RES_ERROR, "Logo %s too large: %u bytes", logoFileNames[which - 1], static_cast<unsigned>(size));
        return false;
    }
    std::memcpy(logoBuffer, name, nameLength);
    logoBuffer[nameLength] = 0;
    std::memmove(logoBuffer + nameLength + 1, data, size);
    return rfs_storeFile(logoFileNames[which - 1], logoBuffer, static_cast<uint32_t>(nameLength + 1 + size), 0, true);
}

const char* res_getResourceFileName(uint8_t category)
{
    return category < RES_NUMBER_OF_CATEGORIES ? resourceFileNames[category] : nullptr;
}

uint16_t json_getNumberOfJsonTemplates()
{
    return static_cast<uint16_t>(entryCount(RES_CATEGORY_JSON));
}

const char* json_getJsonTemplateName(uint16_t i)
{
    const char* name = nullptr;
    const char* text = nullptr;
    uint32_t n = 0;
    // Also null for an entry within range whose name has no 0 byte in the searched part.
    if (!jsonEntry(static_cast<uint32_t>(i) + 1, &name, &text, &n)) {
        return nullptr;
    }
    return name;
}

const char* json_getJsonTemplate(const char* name, uint16_t* length)
{
    if (name == nullptr) {
        return nullptr;
    }
    const uint32_t count = entryCount(RES_CATEGORY_JSON);
    for (uint32_t i = 1; i <= count; i++) {
        const char* entryName = nullptr;
        const char* text = nullptr;
        uint32_t n = 0;
        // A text above 65535 bytes is skipped because its length would not fit the 16-bit result.
        // Skipping instead of stopping lets a later entry of the same name be found.
        if (!jsonEntry(i, &entryName, &text, &n) || text == nullptr || n > 0xFFFF) {
            continue;
        }
        if (std::strncmp(entryName, name, RES_JSON_NAME_MAX) == 0) {
            if (length != nullptr) {
                *length = static_cast<uint16_t>(n);
            }
            return text;
        }
    }
    // Nothing has been written to length on this path, so callers must test the result before
    // using it.
    return nullptr;
}
