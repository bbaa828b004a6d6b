#pragma once
// Resource bundles: every picture of the user interface and the JSON
// response templates, addressed by a 16-bit media id
// (category x 4096 + entry number, entries counted from 1).
#include <cstddef>
#include <cstdint>

struct T_BITMAP;

// Categories. 0..9 are bundles (6 is compiled in), 15 the operator logos.
enum : uint8_t {
    RES_CATEGORY_USER_SCREEN = 0,
    RES_CATEGORY_SMALL_CUP = 1,
    RES_CATEGORY_LARGE_CUP = 2,
    RES_CATEGORY_BACKGROUND = 3,
    RES_CATEGORY_FLAG = 4,
    RES_CATEGORY_OTHER_ICONS = 5,
    RES_CATEGORY_INTERNAL = 6,
    RES_CATEGORY_MAINTENANCE = 7,
    RES_CATEGORY_INGREDIENT = 8,
    RES_CATEGORY_JSON = 9,
    RES_CATEGORY_LOGO = 15,
};

constexpr int RES_NUMBER_OF_CATEGORIES = 10;
constexpr uint32_t RES_MAX_ENTRIES = 500;          // a bundle holds fewer
constexpr uint32_t RES_LOGO_NAME_MAX = 50;         // stored logo name
constexpr uint32_t RES_LOGO_FILE_MAX = 400000;     // name, 0 byte and bitmap
constexpr uint32_t RES_JSON_NAME_MAX = 70;         // compared characters

// Logo selectors of res_getSelectedLogoName / res_storeSelectedLogoResource.
enum : uint8_t {
    RES_LOGO_CUP = 1,        // "userCupLogo", media id 0xF001
    RES_LOGO_SCREENSAVER = 2 // "userScreensaverLogo", media id 0xF002
};

// Looks up the nine bundle files in RomFS (each checked: fewer than 500
// entries, the offset table inside the file, every offset behind the table
// and inside the file) and sets category 6 to the compiled-in table. A bad
// bundle counts as missing and is logged by name. True when all ten
// categories are present.
bool res_loadResources();

// Appends the file name of every missing category, one line each, to the
// rendered text that textBitmap holds.
void res_addMissingResources(T_BITMAP** textBitmap, uint16_t fontSize);

// The address of a media id's entry: its T_IMAGE_HEADER (a type-2 entry
// holds a PNG file from byte 4), a logo's bitmap, or the red "%04X?"
// placeholder for a missing resource. Null for a missing logo (category 15).
// The entry's extent in bytes goes to entryLength when it is not null: up to
// the next larger offset of its bundle or the bundle's end, the rest of the
// logo file, or the placeholder's image size (0 with a null result). Every
// reader of the entry stays within it.
const uint8_t* res_getMediaAddress(uint16_t mediaId, uint32_t* entryLength = nullptr);

// The bundle's entry count; 0 for a missing bundle or a category above 9.
uint16_t res_getNoOfCategoryResources(uint8_t category);

// The stored name of logo 1 (cup) or 2 (screensaver), null when none.
const char* res_getSelectedLogoName(uint8_t which);
// Stores logo 1 or 2: name (cut to 50 characters), a 0 byte, then size bytes
// of data (a rendered bitmap). Attributes 0, replacing an existing file.
// False for another which, when the whole exceeds 400,000 bytes, or when
// RomFS refuses.
bool res_storeSelectedLogoResource(uint8_t which, const char* name, const uint8_t* data, uint32_t size);

// The bundle file name of a category ("internal resources" for 6), null for
// a category above 9.
const char* res_getResourceFileName(uint8_t category);

// JSON response templates (category 9).
uint16_t json_getNumberOfJsonTemplates();
// Name of template i (0-based; entry i + 1), null when out of range.
const char* json_getJsonTemplateName(uint16_t i);
// The first template whose name equals name in up to 70 characters and whose
// text is followed by a 0 byte; its length goes to length. Null when none.
const char* json_getJsonTemplate(const char* name, uint16_t* length);
