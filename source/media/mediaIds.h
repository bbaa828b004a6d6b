#pragma once
// The one registry of media ids (category x 4096 + entry). Every id the code
// uses is named here; data/pictures/manifest.txt gives each its picture and
// the bundle tool refuses a registry id without a manifest entry. A pair
// NAME_FIRST / NAME_LAST names every id from the first to the last.
//
// Keep one definition per line: the bundle tool reads this file.
#include <cstdint>

constexpr uint16_t mediaId(uint8_t category, uint16_t entry) { return static_cast<uint16_t>(category * 4096 + entry); }

// Category 0: customer screen images.
constexpr uint16_t MEDIA_SCREENSAVER_CUP = 0x0001;
constexpr uint16_t MEDIA_BREW_RING = 0x0002;            // progress ring, 300 x 300, light (tinted), centre line radius 137
constexpr uint16_t MEDIA_BREW_POINT = 0x0003;           // its moving point, 30 x 30, light (tinted)
constexpr uint16_t MEDIA_CUP_SIZE_SMALL = 0x0006;
constexpr uint16_t MEDIA_CUP_SIZE_LARGE = 0x0007;
constexpr uint16_t MEDIA_GLOW_LARGE = 0x000C;
constexpr uint16_t MEDIA_GLOW_SMALL = 0x000D;
constexpr uint16_t MEDIA_FINE_TUNE_FIRST = 0x0014;      // 20..33: strength, milk, sugar, ... steps
constexpr uint16_t MEDIA_FINE_TUNE_LAST = 0x0021;
constexpr uint16_t MEDIA_PAYMENT_FIRST = 0x0022;        // 34..40: payment pictures
constexpr uint16_t MEDIA_PAYMENT_LAST = 0x0028;
constexpr uint16_t MEDIA_PIN_BULLET = 0x0029;           // 41
constexpr uint16_t MEDIA_PIN_BULLET_PRESSED = 0x002A;   // 42
constexpr uint16_t MEDIA_SHADOW_LARGE = 0x002B;         // 43
constexpr uint16_t MEDIA_SHADOW_SMALL = 0x002C;         // 44
constexpr uint16_t MEDIA_ECO = 0x002E;                  // 46
constexpr uint16_t MEDIA_STANDBY = 0x002F;              // 47
constexpr uint16_t MEDIA_BLEND_SPECIAL = 0x0031;        // 49
constexpr uint16_t MEDIA_ARROW_FIRST = 0x0032;          // 50..52: outlet arrows left, double, right
constexpr uint16_t MEDIA_ARROW_LAST = 0x0034;
constexpr uint16_t MEDIA_MACHINE_FIRST = 0x0035;        // 53..60: machine pictures (53 duo, 59 single)
constexpr uint16_t MEDIA_MACHINE_LAST = 0x003C;
constexpr uint16_t MEDIA_JUG_SIZE_SMALL = 0x003D;       // 61
constexpr uint16_t MEDIA_JUG_SIZE_LARGE = 0x003E;       // 62
constexpr uint16_t MEDIA_BLEND_NORMAL = 0x0044;         // 68
constexpr uint16_t MEDIA_VEGAN_LARGE = 0x0045;          // 69
constexpr uint16_t MEDIA_VEGAN_SMALL = 0x0046;          // 70
constexpr uint16_t MEDIA_OUTLET_LEFT = 0x0047;          // outlet icons
constexpr uint16_t MEDIA_OUTLET_RIGHT = 0x0048;
constexpr uint16_t MEDIA_SLIDER_KNOB = 0x0049;
constexpr uint16_t MEDIA_SLIDER_KNOB_PRESSED = 0x004A;
constexpr uint16_t MEDIA_CLOCK_FACE_FIRST = 0x004B;     // clock faces
constexpr uint16_t MEDIA_CLOCK_FACE_LAST = 0x004C;
constexpr uint16_t MEDIA_KEYBOARD_KEY = 0x004D;         // keyboard keys
constexpr uint16_t MEDIA_KEYBOARD_KEY_PRESSED = 0x004E;
constexpr uint16_t MEDIA_KEYBOARD_KEY_WIDE = 0x004F;
constexpr uint16_t MEDIA_WARNING = 0x0050;
constexpr uint16_t MEDIA_DISCLAIMER = 0x0051;
constexpr uint16_t MEDIA_CONTAINER = 0x0052;

// Category 1 / 2: recipe icons, small (about 130 x 130) and large (about
// 260 x 250). Entry n + 1 is icon n of the recipes; the last entry (count)
// serves recipes of Function 1 or 3, the one before it (count - 1) an empty
// place.
constexpr uint16_t MEDIA_SMALL_ICON_FIRST = 0x1001;
constexpr uint16_t MEDIA_SMALL_ICON_LAST = 0x1012;
constexpr uint16_t MEDIA_LARGE_ICON_FIRST = 0x2001;
constexpr uint16_t MEDIA_LARGE_ICON_LAST = 0x2012;
constexpr uint16_t MEDIA_ICON_COUNT = 18;               // entries of categories 1 and 2

// Category 3: backgrounds 0x3000 + n.
constexpr uint16_t MEDIA_BACKGROUND_FIRST = 0x3001;
constexpr uint16_t MEDIA_BACKGROUND_LAST = 0x3004;

// Category 4: flags, entry = language index + 1.
constexpr uint16_t MEDIA_FLAG_FIRST = 0x4001;
constexpr uint16_t MEDIA_FLAG_LAST = 0x4008;

// Category 5: other icons (menus, tiles, popups).
constexpr uint16_t MEDIA_OTHER_FIRST = 0x5001;
constexpr uint16_t MEDIA_OTHER_LAST = 0x5070;
constexpr uint16_t MEDIA_CONFIRM_ECO = 0x5010;
constexpr uint16_t MEDIA_CONFIRM_STANDBY = 0x5011;
constexpr uint16_t MEDIA_TILE_BUBBLES = 0x5036;
constexpr uint16_t MEDIA_TILE_BUBBLES_DISABLED = 0x5037;
constexpr uint16_t MEDIA_TILE_CLEAN_SCREEN = 0x5038;
constexpr uint16_t MEDIA_TILE_TIME = 0x5039;
constexpr uint16_t MEDIA_TILE_TIME_DISABLED = 0x503A;
constexpr uint16_t MEDIA_EXIT_ARROW = 0x503B;
constexpr uint16_t MEDIA_BADGE_CLEAN_SOON = 0x503C;
constexpr uint16_t MEDIA_TILE_OPERATOR = 0x503D;
constexpr uint16_t MEDIA_TILE_DROPLETS = 0x503E;
constexpr uint16_t MEDIA_TILE_DROPLETS_DISABLED = 0x503F;
constexpr uint16_t MEDIA_TILE_CLEAN = 0x5041;
constexpr uint16_t MEDIA_TILE_CLEAN_DISABLED = 0x5042;
constexpr uint16_t MEDIA_BADGE_CLEAN_REQUIRED = 0x5043;
constexpr uint16_t MEDIA_UPDATE_SUCCESS = 0x5046;
constexpr uint16_t MEDIA_TILE_STANDBY = 0x5050;
constexpr uint16_t MEDIA_TILE_ANALYSIS = 0x5051;
// Edge fades of the vertical scroller: white, opaque at the edge and fading
// inwards over 40 pixels (the scroller tints them).
constexpr uint16_t MEDIA_SCROLL_FADE_BOTTOM = 0x5055;
constexpr uint16_t MEDIA_SCROLL_FADE_TOP = 0x5056;
constexpr uint16_t MEDIA_QR_FIXED_1 = 0x5058;
constexpr uint16_t MEDIA_QR_FIXED_2 = 0x5059;
constexpr uint16_t MEDIA_DAY_PREVIOUS = 0x5067;
constexpr uint16_t MEDIA_DAY_PREVIOUS_DISABLED = 0x5068;
constexpr uint16_t MEDIA_DAY_NEXT = 0x5069;
constexpr uint16_t MEDIA_DAY_NEXT_DISABLED = 0x506A;

// Category 6: compiled in.
constexpr uint16_t MEDIA_INTERNAL_RING = 0x6001;        // 379 x 361 progress ring, light (tinted), centre line radius 165
constexpr uint16_t MEDIA_INTERNAL_POINT = 0x6002;       // 33 x 33 point, light (tinted)

// Category 7: maintenance images (0x7000 + image for single / duo model).
constexpr uint16_t MEDIA_MAINTENANCE_FIRST = 0x7001;
constexpr uint16_t MEDIA_MAINTENANCE_LAST = 0x7010;
constexpr uint16_t MEDIA_MAINTENANCE_ACTION = 0x700B;

// Category 8: the canister of the refill screen, all pictures 150 x 260 and
// drawn at the same place. Ingredients are the content in the ingredient's
// colour from the window's top (y 40) down, transparent around it; the
// view slides it down by up to 200 pixels, the window's height (y 40..240).
constexpr uint16_t MEDIA_INGREDIENT_FIRST = 0x8001;
constexpr uint16_t MEDIA_INGREDIENT_LAST = 0x8013;
constexpr uint16_t MEDIA_CANISTER_BACKGROUND = 0x8014;  // body and empty inside
constexpr uint16_t MEDIA_CANISTER_FOREGROUND = 0x8015;  // body, lid and base around a clear window
constexpr uint16_t MEDIA_CANISTER_REFILLED = 0x8016;    // refilled badge over the window
// Edge fades of the horizontal scroller, as the vertical ones.
constexpr uint16_t MEDIA_SCROLL_FADE_LEFT = 0x8019;
constexpr uint16_t MEDIA_SCROLL_FADE_RIGHT = 0x801A;

// Category 9: JSON response templates.
constexpr uint16_t MEDIA_JSON_FIRST = 0x9001;
constexpr uint16_t MEDIA_JSON_LAST = 0x9001;

// Category 15: operator logos.
constexpr uint16_t MEDIA_CUP_LOGO = 0xF001;
constexpr uint16_t MEDIA_SCREENSAVER_LOGO = 0xF002;
