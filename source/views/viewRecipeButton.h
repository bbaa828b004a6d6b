#pragma once
// The recipe button: a drink picture with glow, shadow, arrows, a vegan
// mark, a price and a title. A tap or long press reports recipeNumber
// through onChosen.
#include "views/views.h"

#include <cstdint>

struct T_BITMAP;

struct T_RECIPE_BUTTON_VIEW {
    uint16_t resourceIndex;  // the drink picture
    uint16_t textOffset;     // from the top of the picture to the price line
    uint8_t recipeNumber;    // reported on a tap
    uint32_t priceColor;
    T_BITMAP* imageAddress;
    T_BITMAP* renderedTitle;
    T_BITMAP* renderedPrice;
};

// A glow and the shadow of the same size.
struct T_GLOW_AND_SHADOW {
    T_BITMAP* glow;
    T_BITMAP* shadow;
};

// Property bits.
constexpr uint16_t RECIPE_SHOW_SHADOW = 0x8000;
constexpr uint16_t RECIPE_LARGE = 0x4000;
constexpr uint16_t RECIPE_DIMMED = 0x2000;
constexpr uint16_t RECIPE_ARROW_LEFT = 0x1000;
constexpr uint16_t RECIPE_ARROW_RIGHT = 0x0800;   // both arrow bits: the double arrow
constexpr uint16_t RECIPE_VEGAN_SMALL = 0x0400;
constexpr uint16_t RECIPE_VEGAN_LARGE = 0x0200;

// The shared images (media ids of the customer screen images).
constexpr uint16_t RECIPE_GLOW_SMALL = 13;
constexpr uint16_t RECIPE_SHADOW_SMALL = 44;
constexpr uint16_t RECIPE_GLOW_LARGE = 12;
constexpr uint16_t RECIPE_SHADOW_LARGE = 43;
constexpr uint16_t RECIPE_ARROW_LEFT_IMAGE = 50;
constexpr uint16_t RECIPE_ARROW_DOUBLE_IMAGE = 51;
constexpr uint16_t RECIPE_ARROW_RIGHT_IMAGE = 52;
constexpr uint16_t RECIPE_VEGAN_LARGE_IMAGE = 69;
constexpr uint16_t RECIPE_VEGAN_SMALL_IMAGE = 70;

// Drawing alphas and distances.
constexpr uint8_t RECIPE_SHADOW_ALPHA = 250;
constexpr uint8_t RECIPE_SHADOW_ALPHA_DIMMED = 75;
constexpr uint8_t RECIPE_PICTURE_ALPHA_DIMMED = 80;
constexpr int16_t RECIPE_ARROW_ABOVE_PRICE = 10;  // arrow bottom above the price line
constexpr int16_t RECIPE_TITLE_BELOW_PRICE = 28;  // title below the price line

void viewRecipeButtonInit(T_VIEW* view);
// Renders the title (centred, the style's font size); a null text removes it.
void viewRecipeSetTitle(T_VIEW* view, const char* text);
// Renders the price in priceColor; a null text removes it.
void viewRecipeSetPrice(T_VIEW* view, const char* text);
