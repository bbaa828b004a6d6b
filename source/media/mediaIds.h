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
// Cup-size pictures: image 7 on the small (first) button, image 6 on the
// normal and large buttons. The old names MEDIA_CUP_SIZE_SMALL / _LARGE are
// kept for 6 and 7.
constexpr uint16_t MEDIA_CUP_SIZE_SMALL = 0x0006;
constexpr uint16_t MEDIA_CUP_SIZE_LARGE = 0x0007;
constexpr uint16_t MEDIA_CUP_SIZE_NORMAL = 0x0006;      // 170 x 170
constexpr uint16_t MEDIA_CUP_SIZE_SMALL_CUP = 0x0007;   // 130 x 130
constexpr uint16_t MEDIA_GLOW_LARGE = 0x000C;
constexpr uint16_t MEDIA_GLOW_SMALL = 0x000D;
constexpr uint16_t MEDIA_FINE_TUNE_FIRST = 0x0014;      // 20..33: fine-tune reduce / increase buttons, 100 x 100
constexpr uint16_t MEDIA_FINE_TUNE_LAST = 0x0021;
constexpr uint16_t MEDIA_SLIDER_CACAO_INCREASE = 0x0014;   // 20
constexpr uint16_t MEDIA_SLIDER_CACAO_REDUCE = 0x0015;     // 21
constexpr uint16_t MEDIA_SLIDER_CUPS_INCREASE = 0x0016;    // 22
constexpr uint16_t MEDIA_SLIDER_CUPS_REDUCE = 0x0017;      // 23
constexpr uint16_t MEDIA_SLIDER_MILK_INCREASE = 0x0018;    // 24
constexpr uint16_t MEDIA_SLIDER_MILK_REDUCE = 0x0019;      // 25
constexpr uint16_t MEDIA_SLIDER_MILK_REDUCE_OFF = 0x001A;  // 26: reduce disabled
constexpr uint16_t MEDIA_SLIDER_SOUP_INCREASE = 0x001B;    // 27
constexpr uint16_t MEDIA_SLIDER_SOUP_REDUCE = 0x001C;      // 28
constexpr uint16_t MEDIA_SLIDER_COFFEE_INCREASE = 0x001D;  // 29
constexpr uint16_t MEDIA_SLIDER_COFFEE_REDUCE = 0x001E;    // 30
constexpr uint16_t MEDIA_SLIDER_SUGAR_INCREASE = 0x001F;   // 31
constexpr uint16_t MEDIA_SLIDER_SUGAR_REDUCE = 0x0020;     // 32
constexpr uint16_t MEDIA_SLIDER_SUGAR_REDUCE_OFF = 0x0021; // 33: reduce disabled
constexpr uint16_t MEDIA_PAYMENT_FIRST = 0x0022;        // 34..40: payment pictures, 300 x 260
constexpr uint16_t MEDIA_PAYMENT_LAST = 0x0028;
constexpr uint16_t MEDIA_PAYMENT_CASHLESS = 0x0022;            // 34: card
constexpr uint16_t MEDIA_PAYMENT_CASHLESS_CHANGER = 0x0023;    // 35: card and coins with change
constexpr uint16_t MEDIA_PAYMENT_CASHLESS_VALIDATOR = 0x0024;  // 36: card and a coin
constexpr uint16_t MEDIA_PAYMENT_CHANGER = 0x0025;             // 37: coins with change
constexpr uint16_t MEDIA_PAYMENT_VALIDATOR = 0x0026;           // 38: a coin into a slot
constexpr uint16_t MEDIA_PAYMENT_DEFAULT = 0x0027;             // 39: pay
constexpr uint16_t MEDIA_PAYMENT_QR = 0x0028;                  // 40: QR code
constexpr uint16_t MEDIA_PIN_BULLET = 0x0029;           // 41
constexpr uint16_t MEDIA_PIN_BULLET_PRESSED = 0x002A;   // 42
constexpr uint16_t MEDIA_SHADOW_LARGE = 0x002B;         // 43
constexpr uint16_t MEDIA_SHADOW_SMALL = 0x002C;         // 44
constexpr uint16_t MEDIA_ECO = 0x002E;                  // 46
constexpr uint16_t MEDIA_STANDBY = 0x002F;              // 47
constexpr uint16_t MEDIA_BLEND_SPECIAL = 0x0031;        // 49
constexpr uint16_t MEDIA_ARROW_FIRST = 0x0032;          // 50..52: outlet arrows left, double, right
constexpr uint16_t MEDIA_ARROW_LAST = 0x0034;
constexpr uint16_t MEDIA_MACHINE_FIRST = 0x0035;        // 53..60: machine pictures (53 duo, 59 single), 260 x 250
constexpr uint16_t MEDIA_MACHINE_LAST = 0x003C;
constexpr uint16_t MEDIA_MACHINE_DUO = 0x0035;              // 53
constexpr uint16_t MEDIA_MACHINE_LEFT_LIT = 0x0036;         // 54: left outlet lit
constexpr uint16_t MEDIA_MACHINE_DUO_RIGHT_LIT = 0x0037;    // 55
constexpr uint16_t MEDIA_MACHINE_DUO_BOTH_LIT = 0x0038;     // 56
constexpr uint16_t MEDIA_MACHINE_SINGLE = 0x0039;           // 57
constexpr uint16_t MEDIA_MACHINE_SINGLE_LIT = 0x003A;       // 58
constexpr uint16_t MEDIA_MACHINE_SINGLE_JUG = 0x003B;       // 59
constexpr uint16_t MEDIA_MACHINE_SINGLE_JUG_LIT = 0x003C;   // 60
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
constexpr uint16_t MEDIA_CANCELLED = 0x0053;            // cancelled mark, 150 x 150
constexpr uint16_t MEDIA_BUTTON_START = 0x0054;         // 280 x 100, the text goes on it
constexpr uint16_t MEDIA_BUTTON_STOP = 0x0055;          // 280 x 100
constexpr uint16_t MEDIA_BUTTON_CANCEL = 0x0056;        // 280 x 100
constexpr uint16_t MEDIA_BUTTON_HOME = 0x0057;          // 90 x 90
constexpr uint16_t MEDIA_BUTTON_MENU = 0x0058;          // 80 x 80 (hamburger)
constexpr uint16_t MEDIA_BUTTON_REFILL = 0x0059;        // 80 x 80 (drop)
constexpr uint16_t MEDIA_PAGE_LEFT = 0x005A;            // 80 x 80
constexpr uint16_t MEDIA_PAGE_RIGHT = 0x005B;           // 80 x 80
// The analogue clock's layers, all 400 x 400 and drawn at one place: case
// style n (1..3) at MEDIA_CLOCK_CASE_FIRST + n - 1, numbers style n (1..2)
// at MEDIA_CLOCK_NUMBERS_FIRST + n - 1, the dial.
constexpr uint16_t MEDIA_CLOCK_CASE_FIRST = 0x005C;
constexpr uint16_t MEDIA_CLOCK_CASE_LAST = 0x005E;
constexpr uint16_t MEDIA_CLOCK_NUMBERS_FIRST = 0x005F;
constexpr uint16_t MEDIA_CLOCK_NUMBERS_LAST = 0x0060;
constexpr uint16_t MEDIA_CLOCK_DIAL = 0x0061;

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
// Navigation pictures of the state screens' frame: 0x5046 + picture
// (accept, back, close, empty, forward, pause, resume, save), 84 x 84.
constexpr uint16_t MEDIA_NAV_FIRST = 0x5046;
constexpr uint16_t MEDIA_NAV_LAST = 0x504D;
constexpr uint16_t MEDIA_NAV_ACCEPT = 0x5046;
constexpr uint16_t MEDIA_NAV_BACK = 0x5047;
constexpr uint16_t MEDIA_NAV_CLOSE = 0x5048;
constexpr uint16_t MEDIA_NAV_EMPTY = 0x5049;
constexpr uint16_t MEDIA_NAV_FORWARD = 0x504A;
constexpr uint16_t MEDIA_NAV_PAUSE = 0x504B;
constexpr uint16_t MEDIA_NAV_RESUME = 0x504C;
constexpr uint16_t MEDIA_NAV_SAVE = 0x504D;
constexpr uint16_t MEDIA_UPDATE_SUCCESS = 0x5046;       // the accept check, also the update screen's success image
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
// 0x7001..0x7015: the cleaning steps' action images, 300 x 300 (pairs
// single / duo: 1/2, 3/4, ... 9/10, 11 for both, 12/13 ... 20/21).
constexpr uint16_t MEDIA_MAINTENANCE_FIRST = 0x7001;
constexpr uint16_t MEDIA_MAINTENANCE_LAST = 0x701B;
constexpr uint16_t MEDIA_CLEAN_STEP_FIRST = 0x7001;
constexpr uint16_t MEDIA_CLEAN_STEP_LAST = 0x7015;
constexpr uint16_t MEDIA_MAINTENANCE_ACTION = 0x700B;   // clean all parts; the clean pre-step's image
// Machine pictures of the state screens, 220 x 260, single / duo.
constexpr uint16_t MEDIA_STATE_MACHINE_SINGLE = 0x7016;
constexpr uint16_t MEDIA_STATE_MACHINE_DUO = 0x7017;
constexpr uint16_t MEDIA_STATE_DOOR_SINGLE = 0x7018;    // door open
constexpr uint16_t MEDIA_STATE_DOOR_DUO = 0x7019;
constexpr uint16_t MEDIA_STATE_DRIP_TRAY_SINGLE = 0x701A;  // drip tray out
constexpr uint16_t MEDIA_STATE_DRIP_TRAY_DUO = 0x701B;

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
