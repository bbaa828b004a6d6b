// The blend screen: the original blend or its counterpart (decaf, say).
#include "config/mduSettings.h"
#include "config/recipes.h"
#include "drv/peripherals.h"
#include "screens/drinkScreens.h"
#include "screens/recipeScreen.h"
#include "screens/userscreen.h"
#include "src/translations.h"
#include "views/viewImage.h"
#include "views/viewRectButton.h"
#include "views/viewText.h"

namespace {

// Kept when the screen is created again without a previous screen, so the back button and the
// timeout still know where to go.
const screen_callback_s* rememberedPrevious = nullptr;
// Slot 0 belongs to the left picture and slot 1 to the right one. Both are set on each creation; a
// null slot hides its picture and name.
recipe_t* blendRecipe[2] = {nullptr, nullptr};

constexpr int16_t INSTRUCTION_Y = 60;
constexpr int16_t CUP_Y = 350;
constexpr int16_t TEXT_Y = 488;
constexpr int16_t PICTURE_Y = 580;
constexpr int16_t NAME_Y = 840;
constexpr uint16_t BLEND_IMAGE = 68;
constexpr uint16_t BLEND_SPECIAL_IMAGE = 49;
// The canister name of decaf.
constexpr uint8_t DECAF_NAME_INDEX = 10;

// An index of -2 means not looked up yet; drinkScreens_text replaces it on first use.
T_DRINK_TEXT textSelectBlend = {"4.7", -2};
T_DRINK_TEXT textBack = {"3.9", -2};

const T_VIEW_STYLE textStyle = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x9E9E9E, 24};
const T_VIEW_STYLE buttonStyle = {0x6D4C41, 0x8D6E63, 0x3E2723, 0xFFFFFF, 0xFFFFFF, 0x9E9E9E, 24};

// Declared ahead because the picture views below store its address, while its body needs those
// views.
void onBlendClicked(T_VIEW* view, uint8_t);

T_IMAGE_VIEW pictureChild[2] = {{BLEND_IMAGE, 0, 0, nullptr, nullptr, 255}, {BLEND_IMAGE, 0, 0, nullptr, nullptr, 255}};
T_VIEW_DATA pictureData[2] = {{0, 0, nullptr, VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X},
                              {0, 0, nullptr, VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X}};
T_VIEW pictureView[2] = {
    {viewImageInit, 150, PICTURE_Y, &pictureData[0], nullptr, &pictureChild[0], onBlendClicked, "blend 1"},
    {viewImageInit, 450, PICTURE_Y, &pictureData[1], nullptr, &pictureChild[1], onBlendClicked, "blend 2"},
};

T_TEXT_VIEW nameChild[2] = {{nullptr}, {nullptr}};
T_VIEW_DATA nameData[2] = {{0, 0, nullptr, VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X},
                           {0, 0, nullptr, VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X}};
T_VIEW nameView[2] = {
    {viewTextInit, 150, NAME_Y, &nameData[0], &textStyle, &nameChild[0], nullptr, "blend name 1"},
    {viewTextInit, 450, NAME_Y, &nameData[1], &textStyle, &nameChild[1], nullptr, "blend name 2"},
};

void onBackClicked(T_VIEW*, uint8_t);
T_RECTBUTTON_VIEW backChild = {nullptr, nullptr, 0};
T_VIEW_DATA backData = {160, 70, nullptr, VIEW_VISIBLE | VIEW_ENABLED};
T_VIEW backView = {viewRectButtonInit, 30, 920, &backData, &buttonStyle, &backChild, onBackClicked, "back"};

// The list is constant and ends with nullptr. A blend that is not offered stays listed and is
// hidden through its properties.
const T_VIEW* const blendViews[] = {
    &userscreen_backGroundView,     &userscreen_brandNameView, &userscreen_clockView,  &userscreen_instructionView,
    &userscreen_creditView,         &userscreen_largeCupShadowView, &userscreen_largeCupView, &userscreen_veganView,
    &userscreen_cupLogoView,        &userscreen_recipeNameView, &pictureView[0],       &pictureView[1],
    &nameView[0],                   &nameView[1],              &backView,              nullptr,
};

const screen_callback_s* backTarget() {
    // The main screen is the fallback as long as no previous screen has been passed in.
    return rememberedPrevious != nullptr ? rememberedPrevious : &screen_main_callback;
}

void onBlendClicked(T_VIEW* view, uint8_t) {
    // The view's address tells which blend was touched: the first picture selects slot 0, any
    // other view slot 1.
    recipe_t* recipe = blendRecipe[view == &pictureView[0] ? 0 : 1];
    // Tested before the sound, so an empty slot gives no feedback and leaves the selected recipe
    // alone.
    if (recipe == nullptr) {
        return;
    }
    audio_play(USERSCREEN_SOUND_BUTTON);
    userscreen_setRecipe(recipe);
    // A choice of cup size needs at least two sizes; with fewer, that screen is skipped. The
    // recipe is set first, before the next screen is requested.
    screens_toNextScreen(recipe_noOfCupSizes(recipe) >= 2 ? &screen_cupsize_callback : &screen_finetune_callback);
}

void onBackClicked(T_VIEW*, uint8_t) {
    audio_play(USERSCREEN_SOUND_BUTTON);
    screens_toPreviousScreen(backTarget());
}

uint8_t canisterNameIndex(const recipe_t* recipe) {
    return mdu_getCanisterNameIndex(recipe_getCoffeeCanisterNo(recipe));
}

// The user's blend name n, else the translated name of the recipe's
// coffee canister.
void setName(T_VIEW* view, uint8_t n, const recipe_t* recipe) {
    const char* name = mdu_getBlendName(n);
    // An unset name and an empty one are treated alike, so the label falls back to the ingredient
    // in the canister.
    if (name == nullptr || name[0] == '\0') {
        name = tlf_translate(tlf_ingredientToLanguageIndex(canisterNameIndex(recipe)));
    }
    viewTextSetText(view, name);
}

const T_VIEW* const* blendCreate(const screen_callback_s* previous, uint16_t*) {
    if (previous != nullptr) {
        rememberedPrevious = previous;
    }
    userscreen_selectBackGround(USERSCREEN_BACKGROUND_CHOICE);
    // This view is shared with other screens. drinkScreens_place records its own position before
    // moving it, and the horizontal margin is passed back unchanged.
    drinkScreens_place(&userscreen_instructionView, userscreen_instructionView.marginX, INSTRUCTION_Y);
    userscreen_setInstructionText(drinkScreens_text(&textSelectBlend));
    userscreen_showBrandName(mdu_mustShow(0));
    userscreen_showClockText(mdu_mustShow(1));
    userscreen_initCreditText(false);
    viewRectButtonSetText(&backView, tlf_translate(drinkScreens_text(&textBack)));
    // Must run before the loop and the picture choice below, which both read the two slots.
    blend_chooseRecipes(userscreen_getRecipe(), &blendRecipe[0], &blendRecipe[1]);
    userscreen_prepareLargeCup(CUP_Y, TEXT_Y, 0, false);
    for (uint8_t i = 0; i < 2; ++i) {
        const bool shown = blendRecipe[i] != nullptr;
        // Zero clears the enabled bit along with the visible one. Both states are written each
        // time, because an earlier visit may have left the other one.
        pictureData[i].properties = shown ? VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X : 0;
        nameData[i].properties = shown ? VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X : 0;
        if (shown) {
            // Blend names are numbered from 1, the slots from 0.
            setName(&nameView[i], static_cast<uint8_t>(i + 1), blendRecipe[i]);
        }
    }
    pictureChild[0].resourceIndex = BLEND_IMAGE;
    // The right picture depends on the recipe in its slot and may be asked for with an empty slot.
    pictureChild[1].resourceIndex = blend_secondPicture(blendRecipe[1]);
    return blendViews;
}

bool blendHandler(uint16_t, int32_t* idle) {
    userscreen_checkError();
    userscreen_checkEcoStandby();
    // On a timeout the screen leaves the same way as the back button, but without the sound.
    if (userscreen_userscreenTimePassed(*idle)) {
        screens_toPreviousScreen(backTarget());
        return false;
    }
    bool redraw = userscreen_updateClockText();
    // A change of credit counts as activity: it resets the idle time and so postpones the timeout.
    // The check runs whether or not the clock text changed.
    if (userscreen_updateCreditText(false)) {
        *idle = 0;
        redraw = true;
    }
    return redraw;
}

}  // namespace

void blend_chooseRecipes(recipe_t* selected, recipe_t** first, recipe_t** second) {
    // Without a selected recipe no counterpart is looked up, and both results become null.
    recipe_t* counterpart = selected != nullptr ? recipe_getBlendCounterpart(selected) : nullptr;
    // The original blend goes first whichever of the two was selected. If the decaf counterpart
    // was selected, the order is swapped; if there is no counterpart, the selected recipe stays
    // first and second is null.
    if (counterpart != nullptr && recipe_isOriginalBlend(counterpart)) {
        *first = counterpart;
        *second = selected;
    } else {
        *first = selected;
        *second = counterpart;
    }
}

uint16_t blend_secondPicture(const recipe_t* second) {
    // The null test comes first so that the canister is looked up for an existing recipe only.
    return second != nullptr && canisterNameIndex(second) == DECAF_NAME_INDEX ? BLEND_SPECIAL_IMAGE : BLEND_IMAGE;
}

// drinkScreens_restorePlaces is registered here to undo the move of the instruction view made in
// blendCreate.
const screen_callback_s screen_blend_callback = {
    "blend screen", blendCreate, drinkScreens_restorePlaces, blendHandler, nullptr, userscreen_drawLowerBar,
};
