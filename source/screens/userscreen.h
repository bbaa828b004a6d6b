#pragma once
// What every customer screen shares: the on-screen elements (background,
// brand name, clock, instruction and credit texts, the large cup, the
// allergens sentence, the lower bar, the 24 recipe buttons, the two slide
// views) and the helpers around them: cup check, credit text, must-pay,
// dispense LEDs, time-outs, the temporary language, the machine state and
// mode routing and the slideshow engine.
//
// The element views are static; the screens that use them position them and
// put them into their own view lists. Everything runs on the application
// thread.
#include <cstdint>

#include "config/configRecords.h"
#include "screens/screens.h"
#include "views/viewImage.h"
#include "views/viewRecipeButton.h"
#include "views/viewText.h"
#include "views/views.h"

// ---------------------------------------------------------------- fixed values

constexpr uint8_t USERSCREEN_THEMES = 5;  // brown, blue, red, green, grey
// Theme colours in the order of T_BG_COLOR.
extern const uint32_t userscreen_themeBackGroundColors[USERSCREEN_THEMES];
extern const uint32_t userscreen_themeSpotColors[USERSCREEN_THEMES];
extern const uint32_t userscreen_themeRefillColors[USERSCREEN_THEMES];

// Backgrounds: image 0x3000 + n.
constexpr uint16_t USERSCREEN_BACKGROUND_BASE = 0x3000;
constexpr uint8_t USERSCREEN_BACKGROUND_RECIPE = 1;  // recipe and cup-size screens
constexpr uint8_t USERSCREEN_BACKGROUND_CHOICE = 2;  // blend and fine-tune screens
constexpr uint8_t USERSCREEN_BACKGROUND_IDLE = 3;    // idle, payment, brew, finished screens

constexpr uint8_t USERSCREEN_RECIPE_BUTTONS = 24;
constexpr uint32_t USERSCREEN_PRICE_COLOR = 0xE27E3E;
constexpr uint16_t USERSCREEN_PRICE_OFFSET_LARGE = 275;  // top of the picture to the price line
constexpr uint16_t USERSCREEN_PRICE_OFFSET_SMALL = 149;

constexpr int16_t USERSCREEN_CREDIT_BELOW_INSTRUCTION = 65;
constexpr uint8_t USERSCREEN_CREDIT_TEXT_MAX = 40;  // characters

// Lower bar: 540 x 3 at 30, 1001.
constexpr int16_t USERSCREEN_LOWER_BAR_X = 30;
constexpr int16_t USERSCREEN_LOWER_BAR_Y = 1001;
constexpr int16_t USERSCREEN_LOWER_BAR_WIDTH = 540;
constexpr int16_t USERSCREEN_LOWER_BAR_HEIGHT = 3;
constexpr uint32_t USERSCREEN_LOWER_BAR_COLOR = 0x444444;

// The recipe screen's frame while the machine is not marked as tested.
constexpr uint32_t USERSCREEN_UNTESTED_BORDER = 0xEC3737;

// A large cup given as an image argument is shown at this y.
constexpr int16_t USERSCREEN_LARGE_CUP_IMAGE_Y = 292;

// Sounds.
constexpr uint16_t USERSCREEN_SOUND_PAGE = 1;
constexpr uint16_t USERSCREEN_SOUND_BUTTON = 2;
constexpr uint16_t USERSCREEN_SOUND_SLIDER = 3;
constexpr uint16_t USERSCREEN_SOUND_FINISHED = 4;

// ---------------------------------------------------------------- types

enum T_LEDS_PHASE : uint8_t {
    LEDS_BEFORE_BREW = 0,
    LEDS_DURING_BREW = 1,
    LEDS_AFTER_BREW = 2,
};

enum T_SLIDESHOW_STATE : uint8_t {
    SLIDESHOW_IDLE = 0,
    SLIDESHOW_TRANSITION = 1,
    SLIDESHOW_TRANSITION_DONE = 2,
};

// The two transition effects (the values of the effect settings).
enum T_SLIDESHOW_TRANSITION : uint8_t {
    SLIDESHOW_SLIDE = 0,
    SLIDESHOW_FADE = 1,
};

// ---------------------------------------------------------------- the shared views

// Full-screen background image (0x3000 + n).
extern T_VIEW userscreen_backGroundView;
// Brand name and clock texts (top of the screen).
extern T_VIEW userscreen_brandNameView;
extern T_VIEW userscreen_clockView;
// Instruction and credit texts; the credit text keeps 65 px below the
// instruction text's y.
extern T_VIEW userscreen_instructionView;
extern T_VIEW userscreen_creditView;
// The large cup: shadow, picture, vegan mark, cup logo and recipe name.
extern T_VIEW userscreen_largeCupShadowView;
extern T_VIEW userscreen_largeCupView;
extern T_VIEW userscreen_veganView;
extern T_VIEW userscreen_cupLogoView;
extern T_VIEW userscreen_recipeNameView;
// The allergens sentence.
extern T_VIEW userscreen_allergensView;
// The two slides of the slideshow (current and next alternate).
extern T_VIEW userscreen_slide1View;
extern T_VIEW userscreen_slide2View;

// ---------------------------------------------------------------- background and style

// Background image 0x3000 + n.
void userscreen_selectBackGround(uint8_t n);
// The colour behind the views (the shared style's background).
void userscreen_setBackGroundColor(uint32_t colour);
uint32_t userscreen_getBackGroundColor();
// The theme's background or spot colour becomes the background colour.
void userscreen_useConfiguredBackGroundColor();
void userscreen_useConfiguredSpotColor();
uint32_t userscreen_getRefillScreenBackground();
// The style of the shared texts (its normalBgColor is the background colour).
const T_VIEW_STYLE* userscreen_getStyle();

// ---------------------------------------------------------------- texts

// brandName (text 4.0 when empty), or the empty text when not shown.
void userscreen_showBrandName(bool show);
// The time, or the clock text hidden.
void userscreen_showClockText(bool show);
// True (and the text set when visible) when the minute of the day changed.
bool userscreen_updateClockText();
// Shows translation text and remembers its index.
void userscreen_setInstructionText(int16_t text);
// The index shown last (-1: none).
int16_t userscreen_getInstructionText();
// Chooses the cup instruction (defaultText without a missing cup), writes
// the chosen index to out (may be null); true and the text changed only when
// the index differs from the one shown.
bool userscreen_setInstructionTextConditionally(int16_t defaultText, int16_t* out);
// Forgets the index shown, then as above (the text is always set).
bool userscreen_initInstructionTextConditionally(int16_t defaultText, int16_t* out);
// The cup check; logs "cup missing" when missing.
bool userscreen_isExpectedCupMissing();
// The credit text; true when the screen must be redrawn. withPrice: the
// selected drink's price is part of the text.
bool userscreen_updateCreditText(bool withPrice);
// The same, forcing an update.
bool userscreen_initCreditText(bool withPrice);
// The credit text now composed ("" when none).
const char* userscreen_getCreditText();

// ---------------------------------------------------------------- the selected recipe

// The selected recipe (null on the recipe screen); setting it empties the
// allergens text.
void userscreen_setRecipe(recipe_t* recipe);
recipe_t* userscreen_getRecipe();
// Whether the selected drink must be paid.
bool userscreen_mustPay();

// ---------------------------------------------------------------- recipe buttons

// Prepares and returns recipe button index (null above 23): recipe number
// index + 1, price colour 0xE27E3E, price line 275 (large) or 149 (small)
// px below the picture's top, large or small style.
T_VIEW* userscreen_getRecipeButtonView(uint8_t index, bool large);
// Ignored above 23.
void userscreen_setRecipeButtonEnabled(uint8_t index, bool enabled);

// ---------------------------------------------------------------- large cup and allergens

// image non-zero: that image at y 292, no shadow, no logo. Otherwise the
// selected recipe's large icon with shadow at cupY, vegan mark and cup logo;
// the name at textY. Resets the vegan callback.
void userscreen_prepareLargeCup(int16_t cupY, int16_t textY, uint16_t image, bool veganLink);
void userscreen_setOnVeganClicked(void (*callback)());
// The allergens sentence of the selected recipe (only with option 4 on).
void userscreen_renderAllergensMessage();
// The sentence now shown ("" when none; '^' breaks the line).
const char* userscreen_getAllergensText();

// ---------------------------------------------------------------- LEDs

void userscreen_setDispenseLeds(T_LEDS_PHASE phase);
// Left LED at level, the right at level on a duo model, else 0.
void userscreen_setDispenseLedsSteady(uint8_t level);

// ---------------------------------------------------------------- time-outs and language

// idle > FineTuneTimeOut x 1000.
bool userscreen_userscreenTimePassed(int32_t idle);
// idle > ScreensaverActivationTime x 1000.
bool userscreen_screensaverTimePassed(int32_t idle);
// Arms the temporary-language time; logs "temporary language for %dms".
void userscreen_setTemporaryLanguageTime(uint32_t ms);
// True once when armed and idle exceeds it; disarms.
bool userscreen_temporaryLanguageTimePassed(int32_t idle);
// Back to the primary language (only when no recipe is selected; a change
// recreates the active screen).
void userscreen_restoreLanguage();

// ---------------------------------------------------------------- drawing

// 540 x 3 at 30, 1001 in 0x444444.
void userscreen_drawLowerBar();
// Fills the screen black.
void userscreen_clearScreen();
// Fills the screen with the background colour (an onDraw of the screens).
void userscreen_fillBackGround();

// ---------------------------------------------------------------- routing

// Only with a warning-level failure: info, error, door open, drip tray or
// must-clean/rinse screen.
void userscreen_checkError();
// Eco, standby or blocked screen while the controller reports the mode.
void userscreen_checkEcoStandby();

// ---------------------------------------------------------------- slideshow

// The first image of the selected slideshow; false (logged) without one.
bool userscreen_setFirstSlide(bool forBrewScreen);
T_SLIDESHOW_STATE userscreen_setNextSlide();
// Whether a slideshow runs (setFirstSlide succeeded and nothing stopped it).
bool userscreen_slideshowActive();
// Stops the slideshow (the views keep their last state).
void userscreen_stopSlideshow();

// ---------------------------------------------------------------- texts by identifier

// The translation index of a text identifier such as "4.13.0.1" (looked up
// once and cached by the caller's table); -1 when unknown.
int16_t userscreen_textIndex(const char* id);
// The translated text of an identifier ("tlf?" when unknown).
const char* userscreen_text(const char* id);
