#pragma once
// The recipe screen ("recipe screen"): up to 24 recipe buttons on pages,
// the hub of the customer road. The selected recipe is null exactly while
// it is shown.
#include <cstdint>

#include "config/configRecords.h"
#include "screens/screens.h"
#include "views/views.h"

extern const screen_callback_s screen_main_callback;

// Button layout: two per row; large icons 2 rows (4 a page, up to 6 pages),
// small icons 4 rows (8 a page, 3 pages). x is the button's centre, y the
// top of its picture.
constexpr int16_t RECIPESCREEN_LARGE_X_LEFT = 150;
constexpr int16_t RECIPESCREEN_LARGE_X_RIGHT = 450;
constexpr int16_t RECIPESCREEN_LARGE_Y0 = 117;
constexpr int16_t RECIPESCREEN_LARGE_DY = 423;
constexpr int16_t RECIPESCREEN_SMALL_X_LEFT = 170;
constexpr int16_t RECIPESCREEN_SMALL_X_RIGHT = 430;
constexpr int16_t RECIPESCREEN_SMALL_Y0 = 147;
constexpr int16_t RECIPESCREEN_SMALL_DY = 199;
constexpr uint8_t RECIPESCREEN_MAX_PAGES = 6;
// The attention line steps every 2000 ms.
constexpr uint16_t RECIPESCREEN_ATTENTION_MS = 2000;

// Buttons per page and the pages that exist for the icon size.
uint8_t recipeScreen_buttonsPerPage(bool large);
// Centre x and picture top y of button index.
void recipeScreen_buttonPosition(uint8_t index, bool large, int16_t* x, int16_t* y);
// 1 + the page of the last position holding a recipe.
uint8_t recipeScreen_countPages(bool large);
// The availability rules of a recipe (the enabled bit of its button).
bool recipeScreen_isRecipeAvailable(const recipe_t* recipe);
// The instruction text index the recipe screen shows now.
int16_t recipeScreen_rightInstructionText();
// The remote vend of recipe position 1..24; true when accepted.
bool recipeScreen_onRemoteVend(uint8_t position);

// ---- for tests and diagnostics
// The pager view and its current page.
T_VIEW* recipeScreen_pagerView();
uint8_t recipeScreen_currentPage();
// The attention text shown (0xFFFE before the first evaluation, 0 none).
int16_t recipeScreen_attentionText();
