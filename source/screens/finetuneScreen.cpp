// The fine-tune screen: the customer sets the ingredients (and the cups of
// a jug) on up to three slider rows and starts the drink. A push-and-hold
// recipe dispenses while the start button is held.
#include "config/mdaMachine.h"
#include "config/mduSettings.h"
#include "config/modelFiles.h"
#include "config/recipes.h"
#include "drv/peripherals.h"
#include "screens/drinkScreens.h"
#include "screens/recipeScreen.h"
#include "screens/userscreen.h"
#include "src/diagLog.h"
#include "src/serviceMoments.h"
#include "src/translations.h"
#include "views/viewImage.h"
#include "views/viewRectButton.h"
#include "views/viewSlidebar.h"

namespace {

// ---- layout ------------------------------------------------------------------

constexpr int16_t INSTRUCTION_Y = 60;
constexpr int16_t CUP_Y = 350;
constexpr int16_t TEXT_Y = 488;
constexpr int16_t ALLERGENS_Y = 530;
constexpr int16_t ROW_TOP = 620;
// Row r starts at 620 + 50 r, so row 0 is at 620 and row 4 at 820. Rows in use are two steps
// apart, which is 100 pixels and exactly the height of a step button.
constexpr int16_t ROW_STEP = 50;
constexpr uint16_t ROW_WIDTH = 364;
// Centres the bar on a width of 600: (600 - 364) / 2 = 118.
constexpr int16_t ROW_X = (600 - ROW_WIDTH) / 2;
// The step buttons (100 x 100 pictures) sit centred on their bar; only
// every other row is ever used, so neighbours do not meet.
constexpr uint16_t STEP_BUTTON_SIZE = 100;
// 118 - 100 - 4 = 14, which leaves a gap of 4 between the button and the bar.
constexpr int16_t REDUCE_X = ROW_X - STEP_BUTTON_SIZE - 4;
// 118 + 364 + 4 = 486, so the button ends at 586 and keeps the same margin of 14 as the reduce
// button on the other side.
constexpr int16_t INCREASE_X = ROW_X + ROW_WIDTH + 4;
constexpr uint8_t BAR_HEIGHT = 30;
constexpr uint8_t BAR_SPACING = 10;
// 15 - 50 = -35: the button starts 35 above the top of its bar, which puts both centres 15 below
// that top. On row 4 the button spans 785 to 885 and so stays above the bottom buttons at 900.
constexpr int16_t STEP_BUTTON_DY = BAR_HEIGHT / 2 - STEP_BUTTON_SIZE / 2;
constexpr int16_t START_Y = 900;
constexpr int16_t BOTTOM_BUTTONS_Y = 900;

// Small outlet icons.
constexpr int16_t ICON_Y = 217;
constexpr int16_t JUG_ICON_Y = 189;
constexpr uint16_t JUG_ICON_HEIGHT = 200;  // a taller icon is a jug
constexpr int16_t LEFT_ICON_X = 226;
constexpr int16_t RIGHT_ICON_X = 374;
constexpr int16_t RIGHT_ICON_X_SINGLE = 352;
constexpr uint16_t ICON_MEDIA_BASE = 0x1000;  // the small recipe icons: icon n is entry n + 1
constexpr uint16_t MOVEMENT_MS = 2000;        // the curves reach the target at 2000 ms
constexpr uint16_t MOVEMENT_REPEAT_MS = 2000;
constexpr uint16_t BLINK_MS = 500;

// Machine pictures.
constexpr uint16_t MACHINE_DUO = 53;
constexpr uint16_t MACHINE_DUO_LEFT = 54;
constexpr uint16_t MACHINE_DUO_RIGHT = 55;
constexpr uint16_t MACHINE_BOTH = 56;
constexpr uint16_t MACHINE_SINGLE = 57;
constexpr uint16_t MACHINE_SINGLE_LIT = 58;
constexpr uint16_t MACHINE_JUG = 59;
constexpr uint16_t MACHINE_JUG_LIT = 60;

constexpr uint8_t ORDINARY_BARS = 5;
// First selection of an available ingredient: sugar starts at 1 and the others at 3 of the 5 bars.
// initialiseIngredient applies these values.
constexpr uint8_t SUGAR_START = 1;
constexpr uint8_t OTHER_START = 3;
constexpr uint8_t MIN_CUPS = 2;

// ---- texts ------------------------------------------------------------------

T_DRINK_TEXT textPressStart = {"4.1.0", -2};
T_DRINK_TEXT textPushHold = {"4.1.6", -2};
T_DRINK_TEXT textStart = {"3.1.1", -2};
T_DRINK_TEXT textBack = {"3.9", -2};
T_DRINK_TEXT textHome = {"3.4", -2};

// ---- icons ------------------------------------------------------------------

struct T_INGREDIENTS_ICONS_LOOKUP {
    uint8_t ingredient;
    uint16_t reduce;
    // A value of 0 means that the ingredient has no separate picture for the disabled reduce
    // button.
    uint16_t reduceDisabled;
    uint16_t increase;
};
const T_INGREDIENTS_ICONS_LOOKUP iconsLookup[] = {
    {INGREDIENT_COFFEE, 30, 0, 29}, {INGREDIENT_MILK, 25, 26, 24},  {INGREDIENT_SUGAR, 32, 33, 31},
    {INGREDIENT_CACOA, 21, 0, 20},  {INGREDIENT_SOUP, 28, 0, 27},   {INGREDIENT_NO_OF_CUPS, 23, 0, 22},
};

// Returns null for an ingredient without an entry; initialiseIngredient then uses picture 0 for
// both step buttons.
const T_INGREDIENTS_ICONS_LOOKUP* iconsOf(uint8_t ingredient) {
    for (const T_INGREDIENTS_ICONS_LOOKUP& entry : iconsLookup) {
        if (entry.ingredient == ingredient) {
            return &entry;
        }
    }
    return nullptr;
}

// ---- views ------------------------------------------------------------------

const T_VIEW_STYLE stepStyle = {0x5D4037, 0x8D6E63, 0x3E2723, 0xFFFFFF, 0xFFFFFF, 0x9E9E9E, 24};
const T_VIEW_STYLE barStyle = {0x6D6D6D, 0xE27E3E, 0x3A3A3A, 0xFFFFFF, 0xFFFFFF, 0x9E9E9E, 24};
const T_VIEW_STYLE buttonStyle = {0x6D4C41, 0x8D6E63, 0x3E2723, 0xFFFFFF, 0xFFFFFF, 0x9E9E9E, 24};

// Declared ahead because the static view tables below store the addresses of these handlers, while
// the handlers themselves need those views.
void sliderChanged(T_VIEW* view, uint8_t newSelection, uint8_t oldSelection);
void onReduceClicked(T_VIEW* view, uint8_t);
void onIncreaseClicked(T_VIEW* view, uint8_t);
void onStartClicked(T_VIEW* view, uint8_t detail);
void onHomeClicked(T_VIEW*, uint8_t);
void onBackClicked(T_VIEW*, uint8_t);

// The limits and the selection given here are only starting values that initialiseIngredient
// replaces. The row number is the part that matters, since sliderChanged uses it to find the row
// again.
#define SLIDER_CHILD(r) {BAR_HEIGHT, BAR_SPACING, ORDINARY_BARS, 1, ORDINARY_BARS, 1, r, sliderChanged, nullptr}
T_SLIDEBAR_VIEW sliderChild[FINETUNE_ROWS] = {SLIDER_CHILD(0), SLIDER_CHILD(1), SLIDER_CHILD(2), SLIDER_CHILD(3),
                                              SLIDER_CHILD(4)};
#undef SLIDER_CHILD
// Zeroed view data carry no VIEW_VISIBLE flag, so a row stays hidden and does not react until
// initialiseIngredient sets it up.
T_VIEW_DATA sliderData[FINETUNE_ROWS] = {};
T_IMAGE_VIEW reduceChild[FINETUNE_ROWS] = {};
T_VIEW_DATA reduceData[FINETUNE_ROWS] = {};
T_IMAGE_VIEW increaseChild[FINETUNE_ROWS] = {};
T_VIEW_DATA increaseData[FINETUNE_ROWS] = {};

#define ROW_Y(r) static_cast<int16_t>(ROW_TOP + (r) * ROW_STEP)
#define SLIDER(r) {viewSlidebarInit, ROW_X, ROW_Y(r), &sliderData[r], &barStyle, &sliderChild[r], nullptr, "slider " #r}
#define REDUCE(r) {viewImageInit, REDUCE_X, static_cast<int16_t>(ROW_Y(r) + STEP_BUTTON_DY), &reduceData[r], &stepStyle, &reduceChild[r], onReduceClicked, "reduce " #r}
#define INCREASE(r) {viewImageInit, INCREASE_X, static_cast<int16_t>(ROW_Y(r) + STEP_BUTTON_DY), &increaseData[r], &stepStyle, &increaseChild[r], onIncreaseClicked, "increase " #r}
T_VIEW sliderView[FINETUNE_ROWS] = {SLIDER(0), SLIDER(1), SLIDER(2), SLIDER(3), SLIDER(4)};
T_VIEW reduceView[FINETUNE_ROWS] = {REDUCE(0), REDUCE(1), REDUCE(2), REDUCE(3), REDUCE(4)};
T_VIEW increaseView[FINETUNE_ROWS] = {INCREASE(0), INCREASE(1), INCREASE(2), INCREASE(3), INCREASE(4)};
#undef SLIDER
#undef REDUCE
#undef INCREASE
#undef ROW_Y

T_IMAGE_VIEW leftCupChild = {0, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA leftCupData = {0, 0, nullptr, 0};
T_VIEW leftCupView = {viewImageInit, LEFT_ICON_X, ICON_Y, &leftCupData, nullptr, &leftCupChild, nullptr, "left cup"};
T_IMAGE_VIEW rightCupChild = {0, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA rightCupData = {0, 0, nullptr, 0};
T_VIEW rightCupView = {viewImageInit, RIGHT_ICON_X, ICON_Y, &rightCupData, nullptr, &rightCupChild, nullptr,
                       "right cup"};

T_RECTBUTTON_VIEW startChild = {nullptr, nullptr, 0};
T_VIEW_DATA startData = {280, 80, nullptr, VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X};
T_VIEW startView = {viewRectButtonInit, VIEW_CENTER_OF_CLIPPING - 1, START_Y, &startData, &buttonStyle, &startChild,
                    onStartClicked,     "start"};
T_RECTBUTTON_VIEW homeChild = {nullptr, nullptr, 0};
T_VIEW_DATA homeData = {120, 80, nullptr, VIEW_VISIBLE | VIEW_ENABLED | VIEW_ALIGN_RIGHT};
T_VIEW homeView = {viewRectButtonInit, 30, BOTTOM_BUTTONS_Y, &homeData, &buttonStyle, &homeChild, onHomeClicked,
                   "home"};
T_RECTBUTTON_VIEW backChild = {nullptr, nullptr, 0};
T_VIEW_DATA backData = {120, 80, nullptr, VIEW_VISIBLE | VIEW_ENABLED};
T_VIEW backView = {viewRectButtonInit, 30, BOTTOM_BUTTONS_Y, &backData, &buttonStyle, &backChild, onBackClicked,
                   "back"};

// All five rows are listed permanently and the list ends with a null pointer. Which rows appear is
// decided by the flags in their view data, so a change of recipe does not need another list.
const T_VIEW* const finetuneViews[] = {
    &userscreen_backGroundView, &userscreen_brandNameView, &userscreen_clockView, &userscreen_instructionView,
    &userscreen_creditView, &userscreen_largeCupShadowView, &userscreen_largeCupView, &userscreen_veganView,
    &userscreen_cupLogoView, &userscreen_recipeNameView, &userscreen_allergensView, &leftCupView, &rightCupView,
    &reduceView[0], &sliderView[0], &increaseView[0], &reduceView[1], &sliderView[1], &increaseView[1],
    &reduceView[2], &sliderView[2], &increaseView[2], &reduceView[3], &sliderView[3], &increaseView[3],
    &reduceView[4], &sliderView[4], &increaseView[4], &startView, &homeView, &backView, nullptr,
};

// ---- state ------------------------------------------------------------------

const screen_callback_s* rememberedPrevious = nullptr;
// The ingredient each row was last set up for. hideRow leaves the entry as it is, so a value is
// meaningful only for a row that is visible.
uint8_t rowIngredient[FINETUNE_ROWS] = {};
// Tells which outlet icons the recipe has: 0 none, 1 left only, 2 right only, 3 both.
// prepareSmallCupIcons sets it, and the machine picture, the blinking and the movement all depend
// on it.
uint8_t blinkMode = 0;
bool blinkLit = false;
uint16_t blinkTime = 0;
bool rightIsJug = false;
// Resting positions of the icons. The curves add their offsets to these fixed values rather than
// to the view's current margins.
int16_t leftTargetY = ICON_Y;
int16_t rightTargetX = RIGHT_ICON_X;
int16_t rightTargetY = ICON_Y;
// Index of the instruction text now on display. updateStartButton compares it with the press-start
// text, so it also decides whether the drink can be started.
int16_t instructionShown = -1;
// A push-and-hold recipe that needs no payment: the start button reports
// its press and its release.
bool pushAndHold = false;
// True between a reported press and its release. While it is set, the handler holds back the error
// check, the eco check, the timeout and the start button update.
bool held = false;
// A push-and-hold brew was started here and has not been stopped.
bool pushAndHoldBrewing = false;

// Horizontal offset of a moving icon: -280 at t = 0 and -240 + 520 - 280 = 0 at t = 2000. The
// 32-bit parameter is needed because t * t reaches 4,000,000. A change to MOVEMENT_MS needs new
// coefficients, or the icon would not end on its target.
int16_t curveL(int32_t t) { return static_cast<int16_t>(-3 * t * t / 50000 + 13 * t / 50 - 280); }
// Starts 150 below the target and ends on it: at t = 2000 the integer terms are 333 - 483 + 150 =
// 0. On the way the icon rises about 25 above the target, near t = 1450, and then settles.
int16_t curveY(int32_t t, int16_t targetY) {
    return static_cast<int16_t>(t * t / 12000 - 29 * t / 120 + 150 + targetY);
}
// The left icon enters from 226 - 280 = -54, beyond the left edge, and stops at 226.
int16_t leftX(uint16_t t) { return static_cast<int16_t>(LEFT_ICON_X + curveL(t)); }
int16_t leftY(uint16_t t) { return curveY(t, leftTargetY); }
// Subtracting the offset mirrors the path: with a target of 374 the icon starts at 654 and moves
// left.
int16_t rightX(uint16_t t) { return static_cast<int16_t>(rightTargetX - curveL(t)); }
int16_t rightY(uint16_t t) { return curveY(t, rightTargetY); }

// Object and curve functions are filled in by prepareSmallCupIcons. A null object means that
// nothing moves.
T_VIEW_MOVEMENT movement = {MOVEMENT_MS, MOVEMENT_REPEAT_MS, 0, nullptr, nullptr, nullptr, nullptr};

// Binds the configured empty level, giving the one-argument form that the recipe functions take as
// a callback.
bool canisterIsEmpty(uint8_t canister) { return srv_canisterNeedsToBeRefilled(canister, mda.CanisterEmptyLevel); }

// ---- outlet icons and the machine picture --------------------------------------

// Loads the icon into the cup view; true when it is a jug (taller than 200).
bool setCupIcon(T_VIEW* view, uint8_t icon, int16_t x) {
    // Icon 0 means that this outlet is not used: the view loses all its flags and is hidden.
    // Otherwise icon 5, for example, selects picture 0x1000 + 5 + 1 = 0x1006.
    view->viewData->properties = icon != 0 ? VIEW_VISIBLE | VIEW_CENTER_X : 0;
    viewImageSelectAnotherImage(view, icon != 0 ? static_cast<uint16_t>(ICON_MEDIA_BASE + icon + 1) : 0, false);
    // The height is read only after the picture has been selected, because it is this icon's
    // height that identifies a jug. A height of exactly 200 still counts as a cup.
    const bool jug = icon != 0 && view->viewData->height > JUG_ICON_HEIGHT;
    view->marginX = x;
    view->marginY = jug ? JUG_ICON_Y : ICON_Y;
    return jug;
}

// Sets up both icons and derives from them the blink mode, the targets and the movement. It has to
// run before machinePicture, machinePlainImage or machineLitImage is used for the recipe, since
// those read blinkMode and rightIsJug.
void prepareSmallCupIcons(const recipe_t* recipe) {
    const uint8_t left = recipe_getLeftIcon(recipe);
    const uint8_t right = recipe_getRightIcon(recipe);
    setCupIcon(&leftCupView, left, LEFT_ICON_X);
    rightIsJug = setCupIcon(&rightCupView, right, RIGHT_ICON_X);
    leftTargetY = leftCupView.marginY;
    rightTargetY = rightCupView.marginY;
    // Cleared first so that a recipe with both outlets or none does not inherit the movement of
    // the recipe shown before.
    movement.object = nullptr;
    movement.calculateX = nullptr;
    movement.calculateY = nullptr;
    if (left != 0 && right == 0) {
        blinkMode = 1;
        movement.object = &leftCupView;
        movement.calculateX = leftX;
        movement.calculateY = leftY;
    } else if (left == 0 && right != 0) {
        blinkMode = 2;
        // A plain cup on a machine that is not a duo model rests at 352; a duo model or a jug uses
        // 374. The margin is set again because setCupIcon has already placed the icon at 374.
        rightTargetX = mdu_isDuoModel() || rightIsJug ? RIGHT_ICON_X : RIGHT_ICON_X_SINGLE;
        rightCupView.marginX = rightTargetX;
        movement.object = &rightCupView;
        movement.calculateX = rightX;
        movement.calculateY = rightY;
    } else if (left != 0 && right != 0) {
        // With both outlets in use the icons stand still and only the machine picture blinks.
        blinkMode = 3;
    } else {
        blinkMode = 0;
    }
    if (movement.object != nullptr) {
        // Restarts the path, so a newly chosen recipe shows the movement from its beginning.
        viewResetMovement(&movement);
    }
}

uint16_t machinePicture() {
    if (blinkMode == 0) {
        return 0;
    }
    return mdu_isDuoModel() ? MACHINE_DUO : MACHINE_JUG;
}

// The unlit half of the blinking pair; finetuneHandler alternates it with machineLitImage.
uint16_t machinePlainImage() {
    if (mdu_isDuoModel()) {
        return MACHINE_DUO;
    }
    return rightIsJug ? MACHINE_JUG : MACHINE_SINGLE;
}

uint16_t machineLitImage() {
    switch (blinkMode) {
    case 1: return MACHINE_DUO_LEFT;
    case 2:
        if (mdu_isDuoModel()) return MACHINE_DUO_RIGHT;
        return rightIsJug ? MACHINE_JUG_LIT : MACHINE_SINGLE_LIT;
    case 3: return MACHINE_BOTH;
    default: return 0;
    }
}

// ---- recipe switch and vegan --------------------------------------------------

void onVeganClicked();

// Passes the picture for the current blinkMode to the large cup, so the outlet icons have to be
// prepared first when the screen is built.
void prepareLargeCup() {
    userscreen_prepareLargeCup(CUP_Y, TEXT_Y, machinePicture(), mdu_getLinkVeganActive());
    userscreen_setOnVeganClicked(onVeganClicked);
}

bool switchRecipe(uint8_t id) {
    recipe_t* recipe = recipe_getRecipeById(id);
    // Checked before anything is changed: a false result means that the old recipe is still
    // selected, and sliderChanged relies on this to put its bar back.
    if (recipe == nullptr || !recipe_isActive(recipe)) {
        return false;
    }
    diag_logmsg(LOG_VIEWS | LOG_NOTICE, "switchRecipe to %d", id);
    userscreen_setRecipe(recipe);
    if (mdu_isDuoModel()) {
        prepareSmallCupIcons(recipe);
        viewTextSetText(&userscreen_recipeNameView, recipe_getName(recipe));
    } else {
        prepareLargeCup();
        viewSetVisible(&userscreen_largeCupView, true);
    }
    userscreen_initCreditText(true);
    userscreen_renderAllergensMessage();
    return true;
}

void onVeganClicked() {
    const recipe_t* recipe = userscreen_getRecipe();
    // A link of 0 means that there is no counterpart. If the linked recipe is missing or inactive,
    // switchRecipe refuses and the current recipe stays.
    if (recipe != nullptr && recipe->veganRecipeLink != 0) {
        switchRecipe(recipe->veganRecipeLink);
    }
}

// ---- slider rows ----------------------------------------------------------------

void setStepButton(T_VIEW* view, uint16_t image, uint16_t disabledImage, bool enabled) {
    T_IMAGE_VIEW* child = static_cast<T_IMAGE_VIEW*>(view->childData);
    // The picture numbers are stored even while another screen is active, so they are in place
    // when this screen's views are initialised.
    child->resourceIndex = image;
    child->resourceIndexDisabled = disabledImage;
    view->viewData->width = STEP_BUTTON_SIZE;
    view->viewData->height = STEP_BUTTON_SIZE;
    view->viewData->properties = VIEW_VISIBLE | IMAGE_KEEP_SIZE | (enabled ? VIEW_ENABLED : 0);
    // Laid out from another screen (the recipe screen selects a recipe),
    // the picture is loaded when this screen's views are initialised.
    if (screens_activeScreen() == &screen_finetune_callback) {
        viewImageSetEnabled(view, enabled);
    }
}

void hideRow(uint8_t row) {
    sliderData[row].properties = 0;
    sliderData[row].width = ROW_WIDTH;
    reduceData[row].properties = 0;
    increaseData[row].properties = 0;
}

// Prepares one row for an ingredient: limits and start value first, then the bar and its buttons,
// and finally the value stored with the recipe. The cups row counts real cups, whereas the other
// rows use a scale of at most five bars.
void initialiseIngredient(uint8_t row, uint8_t ingredient) {
    const recipe_t* recipe = userscreen_getRecipe();
    T_SLIDEBAR_VIEW& bar = sliderChild[row];
    rowIngredient[row] = ingredient;
    bar.sliderId = row;
    bar.onSelectChanged = sliderChanged;
    if (ingredient == INGREDIENT_NO_OF_CUPS) {
        // Starts out zeroed, so if the lookup fills nothing in, the maximum becomes MIN_CUPS.
        T_MDM_LIMIT_DATA limits = {};
        mdm_getMdmLimits(MDM_MULTICUP_LIMITS, &limits);
        bar.noOfBars = 1;
        bar.minSelection = MIN_CUPS;
        // Limited to 2..99 before the cast: a maximum of 1 becomes 2 and 150 becomes 99. Without
        // the upper limit, 300 would wrap to 44 in eight bits.
        bar.maxSelection = static_cast<uint8_t>(limits.max < MIN_CUPS ? MIN_CUPS : (limits.max > 99 ? 99 : limits.max));
        bar.selection = recipe_getNumberOfJugCups(recipe);
    } else {
        // The ingredient is tested as a bit in the recipe's mask, which is worked out with the
        // canister levels taken into account.
        const bool available = (recipe_getIngredients(recipe, canisterIsEmpty) & ingredient) != 0;
        bar.noOfBars = ORDINARY_BARS;
        bar.maxSelection = ORDINARY_BARS;
        // Zero is allowed only if there is a recipe to switch to when the ingredient is dropped;
        // otherwise at least one bar remains.
        bar.minSelection = recipe_numberAfterIngredientSwitch(recipe, ingredient) != 0 ? 0 : 1;
        // Available milk starts at 3 and available sugar at 1. An ingredient that is not available
        // starts at 0, which the limit check below raises to 1 if the minimum is 1.
        bar.selection = available ? (ingredient == INGREDIENT_SUGAR ? SUGAR_START : OTHER_START) : 0;
    }
    // The bar keeps its selection within its limits.
    if (bar.selection < bar.minSelection) bar.selection = bar.minSelection;
    if (bar.selection > bar.maxSelection) bar.selection = bar.maxSelection;
    sliderData[row].width = ROW_WIDTH;
    sliderData[row].properties = VIEW_VISIBLE | VIEW_ENABLED;
    viewSlidebarSelect(&sliderView[row], bar.selection);
    const T_INGREDIENTS_ICONS_LOOKUP* icons = iconsOf(ingredient);
    setStepButton(&increaseView[row], icons != nullptr ? icons->increase : 0, 0, true);
    setStepButton(&reduceView[row], icons != nullptr ? icons->reduce : 0, icons != nullptr ? icons->reduceDisabled : 0,
                  bar.selection > bar.minSelection);
    // Stores the starting value as well, so a drink started without touching the slider uses what
    // the bar shows.
    recipe_adjustIngredient(recipe, ingredient, bar.selection);
}

// Lays out up to three ingredients symmetrically around row 2 at y = 720: one uses row 2, two use
// rows 1 and 3 (670 and 770), and three use rows 0, 2 and 4 (620, 720 and 820).
void showProperIngredients(uint8_t count, const T_INGREDIENT* list) {
    for (uint8_t row = 0; row < FINETUNE_ROWS; ++row) {
        // Hiding all rows first removes leftovers: going from three ingredients to two moves them
        // from rows 0, 2 and 4 to rows 1 and 3.
        hideRow(row);
    }
    switch (count) {
    case 1:
        initialiseIngredient(2, list[0]);
        break;
    case 2:
        initialiseIngredient(1, list[0]);
        initialiseIngredient(3, list[1]);
        break;
    case 3:
        initialiseIngredient(0, list[0]);
        initialiseIngredient(2, list[1]);
        initialiseIngredient(4, list[2]);
        break;
    // No ingredients means that no rows are shown. Counts above three are cut by
    // finetune_setDefaultSlidersSettings before they get here.
    default:
        break;
    }
}

// Handles a changed bar: it may switch to another recipe, then stores the new amount for whichever
// recipe is selected at that point. The recipe is fetched again for each use because switchRecipe
// can replace it.
void sliderChanged(T_VIEW* view, uint8_t newSelection, uint8_t oldSelection) {
    T_SLIDEBAR_VIEW* bar = static_cast<T_SLIDEBAR_VIEW*>(view->childData);
    // An id out of range falls back to row 0, which keeps the array accesses below within bounds.
    const uint8_t row = bar->sliderId < FINETUNE_ROWS ? bar->sliderId : 0;
    const uint8_t ingredient = rowIngredient[row];
    diag_logmsg(LOG_VIEWS | LOG_DEBUG, "Slider for %s set to %d", ingredient_asString(ingredient), newSelection);
    audio_play(USERSCREEN_SOUND_SLIDER);
    // Only a step to or from 0 adds or removes the ingredient, so only that can call for another
    // recipe. Going from 1 to 0 or from 0 to 1 looks for one; going from 2 to 3 just changes the
    // amount.
    if (newSelection == 0 || oldSelection == 0) {
        const uint8_t target = recipe_numberAfterIngredientSwitch(userscreen_getRecipe(), ingredient);
        // With no recipe to switch to, the new selection stands. With one that cannot be selected,
        // the bar goes back to its old value.
        if (target != 0 && !switchRecipe(target)) {
            viewSlidebarSelect(view, oldSelection);
        }
    }
    // Tests the bar's own selection rather than newSelection, because the rollback above may have
    // restored the old value; in that case there is nothing to store.
    if (bar->selection != oldSelection) {
        recipe_adjustIngredient(userscreen_getRecipe(), ingredient, bar->selection);
        viewImageSetEnabled(&reduceView[row], bar->selection != 0);
    }
}

// Finds the row by comparing addresses, so rows must be the array that the view belongs to. A view
// that is not found gives row 0.
uint8_t rowOf(const T_VIEW* view, const T_VIEW* rows) {
    for (uint8_t row = 0; row < FINETUNE_ROWS; ++row) {
        if (view == &rows[row]) {
            return row;
        }
    }
    return 0;
}

// The step buttons work on the slider instead of changing the recipe themselves, which leaves the
// recipe switch and the stored amount to sliderChanged.
void onReduceClicked(T_VIEW* view, uint8_t) { viewSlideBarSelectPrevious(&sliderView[rowOf(view, reduceView)]); }

void onIncreaseClicked(T_VIEW* view, uint8_t) { viewSlideBarSelectNext(&sliderView[rowOf(view, increaseView)]); }

// ---- buttons ------------------------------------------------------------------

void onStartClicked(T_VIEW*, uint8_t detail) {
    const T_DRINK_SERVICES* services = drinkScreens_services();
    recipe_t* recipe = userscreen_getRecipe();
    if (pushAndHold) {
        // Detail 1 is the press. Any other value counts as the release, and only if a press is
        // still open.
        if (detail == 1) {
            held = true;
            pushAndHoldBrewing = true;
            services->startBrewSequence(recipe);
        } else if (held) {
            // Both flags are cleared before the screen changes, so finetuneDestroy does not stop
            // the same brew a second time. A release that arrives after the handler has already
            // ended the brew finds held false and is ignored.
            held = false;
            pushAndHoldBrewing = false;
            services->stopBrew();
            enter_finishedScreen(false);
        }
        return;
    }
    // A drink that still has to be paid for is not started here; the payment screen takes over
    // instead.
    if (!userscreen_mustPay()) {
        services->startBrewSequence(recipe);
        audio_play(USERSCREEN_SOUND_BUTTON);
        screens_toNextScreen(&screen_brew_callback);
    } else {
        enter_paymentScreen(PAYMENT_STARTED);
    }
}

void onHomeClicked(T_VIEW*, uint8_t) {
    audio_play(USERSCREEN_SOUND_BUTTON);
    screens_toNextScreen(&screen_main_callback);
}

void onBackClicked(T_VIEW*, uint8_t) {
    audio_play(USERSCREEN_SOUND_BUTTON);
    screens_toPreviousScreen(rememberedPrevious != nullptr ? rememberedPrevious : &screen_main_callback);
}

void updateStartButton(const recipe_t* recipe) {
    // A missing recipe counts as not enough credit.
    const bool enabled = finetune_startEnabled(instructionShown == drinkScreens_text(&textPressStart), mdu_getPrepay(),
                                               userscreen_mustPay(), recipe != nullptr && recipe_enoughCredit(recipe));
    viewSetEnabled(&startView, enabled);
}

// ---- screen ------------------------------------------------------------------

const T_VIEW* const* finetuneCreate(const screen_callback_s* previous, uint16_t*) {
    // 1.
    if (previous != nullptr) {
        // Without a previous screen the one remembered earlier is kept, and the back button uses
        // it.
        rememberedPrevious = previous;
    }
    recipe_t* recipe = userscreen_getRecipe();
    // Everything below needs a recipe, so without one the main screen is requested and no view
    // list is returned.
    if (recipe == nullptr) {
        screens_toNextScreen(&screen_main_callback);
        return nullptr;
    }
    userscreen_selectBackGround(USERSCREEN_BACKGROUND_CHOICE);
    userscreen_showBrandName(mdu_mustShow(0));
    userscreen_showClockText(mdu_mustShow(1));
    // 2.
    prepareSmallCupIcons(recipe);
    blinkLit = false;
    blinkTime = 0;
    // 3.
    prepareLargeCup();
    // The allergens and instruction views belong to the shared user screen. They are moved through
    // drinkScreens_place so that finetuneDestroy can put them back with
    // drinkScreens_restorePlaces.
    drinkScreens_place(&userscreen_allergensView, userscreen_allergensView.marginX, ALLERGENS_Y);
    userscreen_renderAllergensMessage();
    drinkScreens_place(&userscreen_instructionView, userscreen_instructionView.marginX, INSTRUCTION_Y);
    // 4.
    finetune_setDefaultSlidersSettings();
    // 5.
    pushAndHold = recipe_isPushAndHoldRecipe(recipe) && !userscreen_mustPay();
    // Static state from an earlier visit must not count as an open press or a running brew.
    held = false;
    pushAndHoldBrewing = false;
    // BUTTON_REPORT_HOLD is added only for push and hold, where onStartClicked needs both the
    // press and the release. The other recipes start with an ordinary click.
    startData.properties = VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X | (pushAndHold ? BUTTON_REPORT_HOLD : 0);
    viewRectButtonSetText(&startView, tlf_translate(drinkScreens_text(pushAndHold ? &textPushHold : &textStart)));
    viewRectButtonSetText(&homeView, tlf_translate(drinkScreens_text(&textHome)));
    viewRectButtonSetText(&backView, tlf_translate(drinkScreens_text(&textBack)));
    // 6.
    userscreen_initInstructionTextConditionally(drinkScreens_text(&textPressStart), &instructionShown);
    userscreen_initCreditText(true);
    // Comes after the instruction text has been set, because the button's state depends on
    // instructionShown.
    updateStartButton(recipe);
    // 7.
    drinkScreens_services()->initPayment();
    return finetuneViews;
}

// The screen is left: a push-and-hold brew must not run on.
void finetuneDestroy() {
    const T_DRINK_SERVICES* services = drinkScreens_services();
    // A brew that has already finished needs no stop. The flag limits this to brews started with
    // push and hold, so an ordinary brew runs on when the brew screen takes over.
    if (pushAndHoldBrewing && !services->brewFinished()) {
        diag_logmsg(LOG_VIEWS | LOG_NOTICE, "push and hold brew stopped on leaving");
        services->stopBrew();
    }
    pushAndHoldBrewing = false;
    held = false;
    drinkScreens_restorePlaces();
}

// Deals with the end of a held brew first, then with reasons to leave the screen, and last with
// the display. The result is true when something visible has changed.
bool finetuneHandler(uint16_t now, int32_t* idle) {
    const T_DRINK_SERVICES* services = drinkScreens_services();
    const recipe_t* recipe = userscreen_getRecipe();
    // 1.
    if (pushAndHold && pushAndHoldBrewing) {
        // The brew may end while the finger is still on the button. Clearing held here makes the
        // later release harmless.
        if (services->brewFinished()) {
            pushAndHoldBrewing = false;
            held = false;
            enter_finishedScreen(false);
            return false;
        }
        // A missing cup counts only while the button is held. The brew is stopped before leaving,
        // and the finished screen is told the reason through true.
        if (held && services->cupMissing()) {
            pushAndHoldBrewing = false;
            held = false;
            services->stopBrew();
            enter_finishedScreen(true);
            return false;
        }
    }
    // 2.
    if (!held) {
        // Not called while the button is held, so these checks cannot interrupt a brew the
        // customer is controlling.
        userscreen_checkError();
        userscreen_checkEcoStandby();
    }
    // 3.
    if (!held && userscreen_userscreenTimePassed(*idle)) {
        screens_toNextScreen(&screen_main_callback);
        return false;
    }
    // 4.
    bool redraw = false;
    // The cast keeps the difference correct when the 16-bit time wraps: from 65400 to 364 it gives
    // 500. Without it the promoted subtraction would be negative and the blinking would stall.
    if (blinkMode != 0 && static_cast<uint16_t>(now - blinkTime) >= BLINK_MS) {
        blinkTime = now;
        blinkLit = !blinkLit;
        viewImageSelectAnotherImage(&userscreen_largeCupView, blinkLit ? machineLitImage() : machinePlainImage(), false);
        redraw = true;
    }
    // Modes 1 and 2 are the ones for which prepareSmallCupIcons sets an object to move.
    if ((blinkMode == 1 || blinkMode == 2) && viewExecuteMovement(&movement)) {
        redraw = true;
    }
    // A new instruction text restarts the idle time, as a changed credit does below, so the
    // customer gets the full time to react before the timeout.
    if (userscreen_setInstructionTextConditionally(drinkScreens_text(&textPressStart), &instructionShown)) {
        *idle = 0;
        redraw = true;
    }
    if (userscreen_updateClockText()) {
        redraw = true;
    }
    if (userscreen_updateCreditText(true)) {
        *idle = 0;
        redraw = true;
    }
    // A held button keeps its state until it is released.
    if (!held) {
        // updateStartButton reports nothing itself, so the flags are compared before and after to
        // redraw only on a real change.
        const uint16_t before = startData.properties;
        updateStartButton(recipe);
        if (startData.properties != before) {
            redraw = true;
        }
    }
    return redraw;
}

void finetuneAfterDraw() { userscreen_drawLowerBar(); }

}  // namespace

const screen_callback_s screen_finetune_callback = {
    "finetune screen", finetuneCreate, finetuneDestroy, finetuneHandler, nullptr, finetuneAfterDraw,
};

// Resets the amounts to the recipe's defaults and rebuilds the rows. It also runs when another
// screen selects a recipe, so it must not assume that this screen is active.
void finetune_setDefaultSlidersSettings() {
    const recipe_t* recipe = userscreen_getRecipe();
    if (recipe == nullptr) {
        return;
    }
    // Cleared before anything is stored; otherwise amounts set for an earlier recipe would remain,
    // and clearing later would remove the new defaults.
    recipe_clearFinetuneValues();
    // The number of cups is stored even when the recipe shows no cups row.
    recipe_adjustIngredient(recipe, INGREDIENT_NO_OF_CUPS, recipe_getNumberOfJugCups(recipe));
    // Sized for the full ordered list rather than the three visible rows, since the count is cut
    // only after the call has filled it.
    T_INGREDIENT list[RECIPE_ORDERED_INGREDIENTS] = {};
    uint8_t count = recipe_determineIngredientsInOrder(recipe, list, canisterIsEmpty);
    // The count comes from the recipe file: more than three rows do not
    // exist, so a larger count shows the first three.
    if (count > FINETUNE_MAX_SLIDERS) {
        count = FINETUNE_MAX_SLIDERS;
    }
    showProperIngredients(count, list);
}

// The press-start text is always required. Credit matters only when prepay and mustPay are both
// true; without prepay the button stays enabled for an unpaid drink, and the click leads to the
// payment screen.
bool finetune_startEnabled(bool pressStartShown, bool prepay, bool mustPay, bool enoughCredit) {
    return pressStartShown && !(prepay && mustPay && !enoughCredit);
}

// A row outside the table gives null, so callers have to check the result.
T_VIEW* finetune_sliderView(uint8_t row) { return row < FINETUNE_ROWS ? &sliderView[row] : nullptr; }
T_VIEW* finetune_reduceView(uint8_t row) { return row < FINETUNE_ROWS ? &reduceView[row] : nullptr; }
T_VIEW* finetune_increaseView(uint8_t row) { return row < FINETUNE_ROWS ? &increaseView[row] : nullptr; }
// Returns 0 for a row outside the table. For a hidden row it can still return the ingredient from
// an earlier layout.
uint8_t finetune_rowIngredient(uint8_t row) { return row < FINETUNE_ROWS ? rowIngredient[row] : 0; }
T_VIEW* finetune_startView() { return &startView; }
uint8_t finetune_blinkMode() { return blinkMode; }
int16_t finetune_curveL(uint16_t t) { return curveL(t); }
int16_t finetune_curveY(uint16_t t, int16_t targetY) { return curveY(t, targetY); }
