// The cup-size screen: two or three sizes (or two jug sizes) to choose.
#include "config/mduSettings.h"
#include "config/recipes.h"
#include "drv/peripherals.h"
#include "screens/drinkScreens.h"
#include "screens/recipeScreen.h"
#include "screens/userscreen.h"
#include "src/translations.h"
#include "views/viewRecipeButton.h"
#include "views/viewRectButton.h"

#include <cstdio>

namespace {

// Lets the customer pick a cup or jug size for the selected recipe. Creation turns back at once
// when there is no recipe or fewer than two sizes; otherwise cupsize_layout arranges three shared
// size buttons to suit the recipe. A touch stores the size number and moves on to fine-tuning,
// while back returns to the remembered screen and inactivity leads to the main screen. The
// instruction view is borrowed from the other customer screens, so its place must be restored when
// this screen is destroyed.
const screen_callback_s* rememberedPrevious = nullptr;

constexpr int16_t INSTRUCTION_Y = 60;
constexpr uint8_t SIZES = 3;
// Size pictures and the distance from their top to the price line. The
// large size has no picture of its own: it takes the normal one.
constexpr uint16_t SMALL_IMAGE = 7;
constexpr uint16_t SMALL_OFFSET = 141;
constexpr uint16_t NORMAL_IMAGE = 6;
constexpr uint16_t NORMAL_OFFSET = 179;
constexpr uint16_t LARGE_IMAGE = 6;
constexpr uint16_t LARGE_OFFSET = 179;
constexpr uint16_t HALF_JUG_IMAGE = 61;
constexpr uint16_t FULL_JUG_IMAGE = 62;
constexpr uint16_t JUG_OFFSET = 217;

T_DRINK_TEXT textSmall = {"4.8.1", -2};
T_DRINK_TEXT textNormal = {"4.8.2", -2};
T_DRINK_TEXT textLarge = {"4.8.3", -2};
T_DRINK_TEXT textChooseCup = {"4.8", -2};
T_DRINK_TEXT textHalfJug = {"4.8.4", -2};
T_DRINK_TEXT textFullJug = {"4.8.5", -2};
T_DRINK_TEXT textChooseJug = {"4.8.6", -2};
T_DRINK_TEXT textBack = {"3.9", -2};

const T_VIEW_STYLE sizeStyle = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x9E9E9E, 24};

void onSizeClicked(T_VIEW* view, uint8_t detail);

// The third value is the size number, which onSizeClicked reads back as recipeNumber. It belongs
// to the button and does not depend on how many buttons are shown.
T_RECIPE_BUTTON_VIEW sizeChild[SIZES] = {
    {0, 0, 0, USERSCREEN_PRICE_COLOR, nullptr, nullptr, nullptr},
    {0, 0, 1, USERSCREEN_PRICE_COLOR, nullptr, nullptr, nullptr},
    {0, 0, 2, USERSCREEN_PRICE_COLOR, nullptr, nullptr, nullptr},
};
T_VIEW_DATA sizeData[SIZES] = {};
T_VIEW sizeView[SIZES] = {
    {viewRecipeButtonInit, 300, 0, &sizeData[0], &sizeStyle, &sizeChild[0], onSizeClicked, "size 0"},
    {viewRecipeButtonInit, 300, 0, &sizeData[1], &sizeStyle, &sizeChild[1], onSizeClicked, "size 1"},
    {viewRecipeButtonInit, 300, 0, &sizeData[2], &sizeStyle, &sizeChild[2], onSizeClicked, "size 2"},
};

const T_VIEW_STYLE buttonStyle = {0x6D4C41, 0x8D6E63, 0x3E2723, 0xFFFFFF, 0xFFFFFF, 0x9E9E9E, 24};
void onBackClicked(T_VIEW*, uint8_t);
T_RECTBUTTON_VIEW backChild = {nullptr, nullptr, 0};
T_VIEW_DATA backData = {160, 70, nullptr, VIEW_VISIBLE | VIEW_ENABLED};
T_VIEW backView = {viewRectButtonInit, 30, 920, &backData, &buttonStyle, &backChild, onBackClicked, "back"};

// Lists all three size buttons for every layout; showSize and hideSize decide through the
// properties which of them appear.
const T_VIEW* const cupsizeViews[] = {
    &userscreen_backGroundView, &userscreen_brandNameView, &userscreen_clockView, &userscreen_instructionView,
    &userscreen_creditView,     &sizeView[0],              &sizeView[1],          &sizeView[2],
    &backView,                  nullptr,
};

void onSizeClicked(T_VIEW* view, uint8_t) {
    // The cast relies on this handler being attached only to the size views, whose child data is a
    // T_RECIPE_BUTTON_VIEW.
    const T_RECIPE_BUTTON_VIEW* child = static_cast<const T_RECIPE_BUTTON_VIEW*>(view->childData);
    // Stored before the change of screen is requested, so the fine-tune screen starts with the
    // chosen size.
    recipe_setCupSize(child->recipeNumber);
    audio_play(USERSCREEN_SOUND_BUTTON);
    screens_toNextScreen(&screen_finetune_callback);
}

void onBackClicked(T_VIEW*, uint8_t) {
    audio_play(USERSCREEN_SOUND_BUTTON);
    // The main screen is the fallback as long as no previous screen has been remembered.
    screens_toPreviousScreen(rememberedPrevious != nullptr ? rememberedPrevious : &screen_main_callback);
}

// Picture, offset, properties and position are filled in before the button is initialised; title
// and price follow on the initialised button. A null price stands for a layout without prices.
void showSize(uint8_t i, int16_t y, uint16_t image, uint16_t titleOffset, T_DRINK_TEXT* title, const char* price) {
    sizeChild[i].resourceIndex = image;
    sizeChild[i].textOffset = titleOffset;
    sizeData[i].properties = VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X | RECIPE_LARGE;
    sizeView[i].marginY = y;
    viewRecipeButtonInit(&sizeView[i]);
    viewRecipeSetTitle(&sizeView[i], tlf_translate(drinkScreens_text(title)));
    viewRecipeSetPrice(&sizeView[i], price);
}

void hideSize(uint8_t i) { sizeData[i].properties = 0; }

}  // namespace

const T_VIEW* cupsize_sizeView(uint8_t i) { return i < SIZES ? &sizeView[i] : nullptr; }

// The button index doubles as the cup size number, so the layout also decides which sizes can be
// chosen: 0 and 1 for a jug, 0 to 2 for three sizes, 1 and 2 for two sizes.
void cupsize_layout(const recipe_t* recipe, bool withPrices) {
    const char* prices[SIZES] = {nullptr, nullptr, nullptr};
    char priceText[SIZES][16] = {};
    if (withPrices) {
        for (uint8_t i = 0; i < SIZES; ++i) {
            // The price text is a reused buffer: keep a copy per size.
            const char* p = recipe_getPriceFull(recipe, i, false);
            // Holds at most 15 characters plus the terminator; a longer price is cut. A missing
            // price becomes an empty text, unlike the null used when no prices are wanted.
            std::snprintf(priceText[i], sizeof priceText[i], "%s", p != nullptr ? p : "");
            prices[i] = priceText[i];
        }
    }
    const bool jug = recipe_isJugRecipe(recipe);
    const uint8_t sizes = recipe_noOfCupSizes(recipe);
    // Tested before the number of sizes, so a jug recipe gets the two jug buttons whatever its
    // count is.
    if (jug) {
        showSize(0, 245, HALF_JUG_IMAGE, JUG_OFFSET, &textHalfJug, prices[0]);
        showSize(1, 535, FULL_JUG_IMAGE, JUG_OFFSET, &textFullJug, prices[1]);
        hideSize(2);
        userscreen_setInstructionText(drinkScreens_text(&textChooseJug));
    } else if (sizes >= 3) {
        // Position plus offset puts the texts at 175 + 141 = 316, 395 + 179 = 574 and 650 + 179 =
        // 829.
        showSize(0, 175, SMALL_IMAGE, SMALL_OFFSET, &textSmall, prices[0]);
        showSize(1, 395, NORMAL_IMAGE, NORMAL_OFFSET, &textNormal, prices[1]);
        showSize(2, 650, LARGE_IMAGE, LARGE_OFFSET, &textLarge, prices[2]);
        userscreen_setInstructionText(drinkScreens_text(&textChooseCup));
    } else {
        // Two sizes means normal and large: the small button is hidden and the others keep their
        // numbers 1 and 2. A count below 2 would also end up here, but cupsizeCreate turns such
        // recipes away first.
        hideSize(0);
        showSize(1, 250, NORMAL_IMAGE, NORMAL_OFFSET, &textNormal, prices[1]);
        showSize(2, 503, LARGE_IMAGE, LARGE_OFFSET, &textLarge, prices[2]);
        userscreen_setInstructionText(drinkScreens_text(&textChooseCup));
    }
}

namespace {

const T_VIEW* const* cupsizeCreate(const screen_callback_s* previous, uint16_t*) {
    // Only a real previous screen is remembered; a null one leaves the target of the back button
    // as it was.
    if (previous != nullptr) {
        rememberedPrevious = previous;
    }
    const recipe_t* recipe = userscreen_getRecipe();
    // Leaves before any shared view has been changed. With fewer than two sizes there is nothing
    // to choose.
    if (recipe == nullptr || recipe_noOfCupSizes(recipe) < 2) {
        screens_toPreviousScreen(rememberedPrevious != nullptr ? rememberedPrevious : &screen_main_callback);
        return nullptr;
    }
    userscreen_selectBackGround(USERSCREEN_BACKGROUND_RECIPE);
    userscreen_showBrandName(mdu_mustShow(0));
    userscreen_showClockText(mdu_mustShow(1));
    // Only the height changes; the view's own x is passed back in.
    drinkScreens_place(&userscreen_instructionView, userscreen_instructionView.marginX, INSTRUCTION_Y);
    userscreen_initCreditText(false);
    viewRectButtonSetText(&backView, tlf_translate(drinkScreens_text(&textBack)));
    cupsize_layout(recipe, userscreen_mustPay());
    return cupsizeViews;
}

bool cupsizeHandler(uint16_t, int32_t* idle) {
    userscreen_checkError();
    userscreen_checkEcoStandby();
    // Checked before the clock and credit updates, so a timed-out screen does no more drawing
    // work.
    if (userscreen_userscreenTimePassed(*idle)) {
        screens_toNextScreen(&screen_main_callback);
        return false;
    }
    bool redraw = userscreen_updateClockText();
    // A change in the credit counts as activity: the idle time starts again at 0, so a customer
    // who is paying is not sent back to the main screen.
    if (userscreen_updateCreditText(false)) {
        *idle = 0;
        redraw = true;
    }
    return redraw;
}

}  // namespace

// drinkScreens_restorePlaces is the counterpart of the drinkScreens_place call in cupsizeCreate;
// without it the instruction would stay at this screen's height on the other screens.
const screen_callback_s screen_cupsize_callback = {
    "cupsize screen", cupsizeCreate, drinkScreens_restorePlaces, cupsizeHandler, nullptr, userscreen_drawLowerBar,
};
