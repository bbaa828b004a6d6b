// The recipe screen.
#include "screens/recipeScreen.h"

#include "bsp/sysTick.h"
#include "config/mdaMachine.h"
#include "config/mduSettings.h"
#include "config/modelFiles.h"
#include "config/recipes.h"
#include "config/release.h"
#include "config/userSettings.h"
#include "drv/peripherals.h"
#include "drv/touchDriver.h"
#include "media/mediaIds.h"
#include "media/resources.h"
#include "remote/remoteService_brew.h"
#include "remote/remoteService_pay.h"
#include "remote/remoteService_ready.h"
#include "screens/advancedUser.h"
#include "screens/cleanScreens.h"
#include "screens/drinkScreens.h"
#include "screens/machineStateScreens.h"
#include "screens/popupLanguage.h"
#include "screens/popups.h"
#include "screens/screensaverScreen.h"
#include "screens/userscreen.h"
#include "src/diagLog.h"
#include "src/serviceMoments.h"
#include "src/translations.h"
#include "views/viewImage.h"
#include "views/viewPageSlider.h"
#include "views/viewPager.h"
#include "views/viewText.h"

namespace {

// Button positions seen from outside run from 1 to BUTTONS, while the arrays here start at 0, so
// position p belongs to buttonRecipe[p - 1].
constexpr uint8_t BUTTONS = USERSCREEN_RECIPE_BUTTONS;
constexpr uint8_t ATTENTIONS = 5;
// As int16_t this is -2. It must differ from 0, which means that no attention is active, because
// it makes setWarningText evaluate at once instead of waiting for the step time.
constexpr int16_t ATTENTION_NOT_EVALUATED = static_cast<int16_t>(0xFFFE);
// Down to below the titles of the fourth row of small icons (147 + 3 x 199
// + 149 + 28 = 921, and the title's height).
constexpr int16_t PAGER_HEIGHT = 948;
constexpr int16_t BOTTOM_ROW_Y = 918;   // page arrows, 80 x 80
constexpr int16_t TOP_BUTTON_Y = 34;    // menu and refill, 80 x 80
constexpr int16_t ATTENTION_TEXT_Y = 968;
constexpr int16_t WARNING_IMAGE_Y = 850;
// Out of 255, so an arrow at the first or last page is drawn at roughly a quarter of its full
// opacity.
constexpr uint8_t ARROW_DISABLED_ALPHA = 70;

// ---------------------------------------------------------------- views

T_PAGER_VIEW pager = {0, 1, 0, VIEWPAGER_IDLE, nullptr, nullptr};
T_VIEW_DATA pagerData = {SCREEN_WIDTH, PAGER_HEIGHT, nullptr, VIEW_VISIBLE | VIEW_ENABLED};
T_VIEW pagerView = {viewpagerInit, 0, 0, &pagerData, nullptr, &pager, nullptr, "pager"};

// One null-terminated list per page. The ninth entry keeps room for the terminator when a page of
// small icons holds its full eight buttons.
const T_VIEW* pageLists[RECIPESCREEN_MAX_PAGES][9];
// The table handed to the pager. layoutRecipeButtons points each entry at its list before the
// pager gets it.
const T_VIEW* const* pagePointers[RECIPESCREEN_MAX_PAGES];

T_PAGESLIDER_VIEW pageSlider = {1, 1};
T_VIEW_DATA pageSliderData = {200, 20, nullptr, VIEW_VISIBLE | VIEW_CENTER_X};
T_VIEW pageSliderView = {viewPageSliderInit, 300, BOTTOM_ROW_Y + 30, &pageSliderData, nullptr, &pageSlider, nullptr,
                         "page slider"};

// Declared ahead because the view tables below store the addresses of these handlers, while their
// bodies need the views.
void onLeftArrow(T_VIEW*, uint8_t);
void onRightArrow(T_VIEW*, uint8_t);
void onMenuButton(T_VIEW*, uint8_t);
void onRefillButton(T_VIEW*, uint8_t);
void onFlagButton(T_VIEW*, uint8_t);
void onRecipeIconClicked(T_VIEW*, uint8_t position);

T_IMAGE_VIEW leftArrowImage = {MEDIA_PAGE_LEFT, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA leftArrowData = {0, 0, nullptr, VIEW_VISIBLE};
T_VIEW leftArrowView = {viewImageInit, 10, BOTTOM_ROW_Y, &leftArrowData, nullptr, &leftArrowImage, onLeftArrow,
                        "page left"};
T_IMAGE_VIEW rightArrowImage = {MEDIA_PAGE_RIGHT, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA rightArrowData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_ALIGN_RIGHT};
T_VIEW rightArrowView = {viewImageInit, 10, BOTTOM_ROW_Y, &rightArrowData, nullptr, &rightArrowImage, onRightArrow,
                         "page right"};
T_IMAGE_VIEW menuImage = {MEDIA_BUTTON_MENU, 0, 0, nullptr, nullptr, 255};
// Starts without properties, thus hidden. updateTopButtons decides at each creation and at door
// changes whether the button shows.
T_VIEW_DATA menuData = {0, 0, nullptr, 0};
T_VIEW menuView = {viewImageInit, 10, TOP_BUTTON_Y, &menuData, nullptr, &menuImage, onMenuButton, "menu button"};
T_IMAGE_VIEW refillImage = {MEDIA_BUTTON_REFILL, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA refillData = {0, 0, nullptr, 0};
T_VIEW refillView = {viewImageInit, 96, TOP_BUTTON_Y, &refillData, nullptr, &refillImage, onRefillButton,
                     "refill button"};
T_IMAGE_VIEW flagImage = {MEDIA_FLAG_FIRST, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA flagData = {0, 0, nullptr, VIEW_ALIGN_RIGHT};
T_VIEW flagView = {viewImageInit, 10, TOP_BUTTON_Y + 4, &flagData, nullptr, &flagImage, onFlagButton, "flag button"};
T_IMAGE_VIEW warningImage = {MEDIA_WARNING, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA warningData = {0, 0, nullptr, VIEW_CENTER_X};
T_VIEW warningView = {viewImageInit, 300, WARNING_IMAGE_Y, &warningData, nullptr, &warningImage, nullptr, "warning"};
const T_VIEW_STYLE attentionStyle = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 18};
T_TEXT_VIEW attentionText = {nullptr};
T_VIEW_DATA attentionData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_CENTER_X};
T_VIEW attentionView = {viewTextInit, 300, ATTENTION_TEXT_Y, &attentionData, &attentionStyle, &attentionText, nullptr,
                        "attention"};

// The arrows come before the pager: its initialisation reports the page,
// which sets the arrows' state after their own initialisation.
const T_VIEW* const recipeViews[] = {
    &userscreen_backGroundView, &warningView,    &userscreen_brandNameView, &userscreen_clockView,
    &userscreen_instructionView, &userscreen_creditView, &leftArrowView,    &rightArrowView,
    &pageSliderView,            &pagerView,      &attentionView,            &menuView,
    &refillView,                &flagView,       nullptr,
};

// ---------------------------------------------------------------- state

bool largeIcons = false;
// The previous... values hold what the last handler pass saw. recipeCreate fills them with the
// current state, so that the first pass does not take the starting state for a change.
bool previousDoorOpen = false;
bool previousNoPaymentSystem = false;
T_ENOUGH_CHANGE previousChangeLevel = EC_ENOUGH_CHANGE;
// The change level that belongs to the instruction text on display. It is kept apart from
// previousChangeLevel because recipeScreen_rightInstructionText also writes it, on its paid road.
T_ENOUGH_CHANGE enoughChangeLevel = EC_ENOUGH_CHANGE;
bool previousSatelliteFailure = false;
// Copy of release_mustPay() that setRecipePrice works from. It has to be up to date before any
// price is set.
bool mustBePaidFor = false;
bool pricePolicyLow = false;
// The attention step to test next, 0 to ATTENTIONS - 1. It goes on from where the last search
// stopped, so active attentions take turns.
uint8_t attentionCycle = 0;
uint16_t attentionStepTime = 0;
// Translation index of the attention on display, 0 when there is none.
int16_t attentionTlf = ATTENTION_NOT_EVALUATED;
// The recipe waiting for its PIN.
recipe_t* pinRecipe = nullptr;
// Recipe of each button (null: the button is not used).
recipe_t* buttonRecipe[BUTTONS];

bool doorOpenNow() { return remote_isFailureDoorOpen(); }

// A missing payment system counts only when the machine sells through MDB and is not in free vend;
// otherwise the warning is ignored.
bool noPaymentSystemNow() {
    return !mdu_getFreeVend() && mdu_getPaymentSystem() == PAYMENT_SYSTEM_MDB && remote_warningNoPaymentSystem();
}

// Looks at every canister, whether or not a recipe uses it. The check per recipe is in
// recipeScreen_isRecipeAvailable.
bool anyCanisterBelow(uint8_t level) {
    for (uint8_t c = 0; c < RECIPE_CANISTERS; c++) {
        if (srv_canisterNeedsToBeRefilled(c, level)) return true;
    }
    return false;
}

// ---------------------------------------------------------------- buttons

// Whether the picture of a media id is in its bundle (a missing one would
// show the placeholder).
bool iconPresent(uint16_t mediaId) {
    // The upper four bits of a media id are the category and the lower twelve the entry, counted
    // from 1. For example 0x3005 is entry 5 of category 3, and is present when that category has
    // at least five resources. Entry 0 means no picture.
    const uint8_t category = static_cast<uint8_t>(mediaId >> 12);
    const uint16_t entry = static_cast<uint16_t>(mediaId & 0x0FFF);
    return entry != 0 && entry <= res_getNoOfCategoryResources(category);
}

// Sets one of three prices: null when nothing has to be paid, a single space for a button without
// a price of its own, else the price of the normal cup. Reads buttonRecipe and mustBePaidFor, so
// both must be set first.
void setRecipePrice(uint8_t index) {
    T_VIEW* view = userscreen_getRecipeButtonView(index, largeIcons);
    const recipe_t* recipe = buttonRecipe[index];
    if (view == nullptr || recipe == nullptr) return;
    if (!mustBePaidFor) {
        viewRecipeSetPrice(view, nullptr);
        return;
    }
    // Function buttons and jugs that are started with the operator PIN show no amount. Only jugs
    // with RecipeKeyFunction 1 or 2 are priced like a normal recipe.
    if (recipe->Function != 0 ||
        (recipe_isJugRecipe(recipe) && recipe->RecipeKeyFunction != 1 && recipe->RecipeKeyFunction != 2)) {
        viewRecipeSetPrice(view, " ");
        return;
    }
    viewRecipeSetPrice(view, recipe_getPriceFull(recipe, NORMAL_CUP_SIZE, false));
}

// Builds the flags from zero each time, so a state that no longer holds leaves nothing behind. It
// can be called again at any time after layoutRecipeButtons has filled buttonRecipe.
void determineRecipeButtonProperties(uint8_t index) {
    T_VIEW* view = userscreen_getRecipeButtonView(index, largeIcons);
    const recipe_t* recipe = buttonRecipe[index];
    if (view == nullptr) return;
    if (recipe == nullptr) {
        view->viewData->properties = 0;
        return;
    }
    uint16_t properties = VIEW_VISIBLE | VIEW_CENTER_X;
    if (recipe->Function == 0) properties |= RECIPE_SHOW_SHADOW;
    if (largeIcons) properties |= RECIPE_LARGE;
    // A recipe that is not available stays visible but loses VIEW_ENABLED, so the button keeps its
    // place on the page.
    if (recipeScreen_isRecipeAvailable(recipe)) properties |= VIEW_ENABLED;
    if (mdu_getDispenseIndication()) {
        if (recipe_getLeftIcon(recipe) != 0) properties |= RECIPE_ARROW_LEFT;
        if (recipe_getRightIcon(recipe) != 0) properties |= RECIPE_ARROW_RIGHT;
    }
    if (rcu_getVeganIconSelected(recipe)) properties |= largeIcons ? RECIPE_VEGAN_LARGE : RECIPE_VEGAN_SMALL;
    const uint16_t icon = recipe_getRecipeIcon(recipe, largeIcons);
    // Without a picture the whole button is dropped, including the flags collected above.
    // layoutRecipeButtons leaves such a button out of the page lists as well.
    if (!iconPresent(icon)) properties = 0;
    view->viewData->properties = properties;
}

// Refreshes only the flags. Recipes, icons, names and page lists stay as layoutRecipeButtons left
// them, so a changed recipe table shows up at the next creation.
void updateAllRecipeVisibility() {
    for (uint8_t i = 0; i < BUTTONS; i++) {
        if (buttonRecipe[i] != nullptr) determineRecipeButtonProperties(i);
    }
}

// Binds recipes to buttons, places the buttons and sorts them into pages. It needs largeIcons and
// mustBePaidFor to be set, and runs before the view list is returned from recipeCreate.
void layoutRecipeButtons() {
    const uint8_t perPage = recipeScreen_buttonsPerPage(largeIcons);
    uint8_t fill[RECIPESCREEN_MAX_PAGES] = {};
    // Clearing everything first supplies the null terminators and removes views left from an
    // earlier layout, which may have used the other icon size.
    for (auto& list : pageLists) {
        for (const T_VIEW*& entry : list) entry = nullptr;
    }
    for (uint8_t i = 0; i < BUTTONS; i++) {
        T_VIEW* view = userscreen_getRecipeButtonView(i, largeIcons);
        recipe_t* recipe = recipe_getRecipeByPosition(static_cast<uint8_t>(i + 1));
        // Stored before the calls below, since determineRecipeButtonProperties and setRecipePrice
        // take the recipe from this array and not as an argument.
        buttonRecipe[i] = recipe;
        int16_t x = 0;
        int16_t y = 0;
        recipeScreen_buttonPosition(i, largeIcons, &x, &y);
        view->marginX = x;
        view->marginY = y;
        view->onChosen = onRecipeIconClicked;
        T_RECIPE_BUTTON_VIEW* child = static_cast<T_RECIPE_BUTTON_VIEW*>(view->childData);
        if (recipe == nullptr) {
            view->viewData->properties = 0;
            child->resourceIndex = 0;
            viewRecipeSetTitle(view, nullptr);
            viewRecipeSetPrice(view, nullptr);
        } else {
            child->resourceIndex = recipe_getRecipeIcon(recipe, largeIcons);
            determineRecipeButtonProperties(i);
            viewRecipeSetTitle(view, recipe_getName(recipe));
            setRecipePrice(i);
        }
        // Only buttons that can show: an unused one would load a picture for nothing.
        const uint8_t page = static_cast<uint8_t>(i / perPage);
        // A skipped button leaves its position on the screen empty; the others do not move up,
        // because their coordinates follow from the index and not from the list.
        if (recipe != nullptr && iconPresent(child->resourceIndex) && page < RECIPESCREEN_MAX_PAGES) {
            // fill holds the next free slot of each page. With small icons, index 8 gives page 8 /
            // 8 = 1 and takes slot 0 if its recipe and picture exist. A page gets at most eight
            // views, so the last slot stays null.
            pageLists[page][fill[page]++] = view;
        }
    }
    for (uint8_t p = 0; p < RECIPESCREEN_MAX_PAGES; p++) pagePointers[p] = pageLists[p];
    pager.pages = pagePointers;
    pager.noOfPages = recipeScreen_countPages(largeIcons);
    // The page survives a return to this screen, but there may be fewer pages by then: page 2 with
    // two pages left becomes page 1. recipeScreen_countPages returns at least 1, so the
    // subtraction cannot go below 0.
    if (pager.currentPage >= pager.noOfPages) pager.currentPage = static_cast<uint8_t>(pager.noOfPages - 1);
    viewPageSliderSetPages(&pageSliderView, pager.noOfPages);
    // With a single page both arrows are hidden. With several they are only made visible here;
    // onPageChange enables them according to the page.
    const bool severalPages = pager.noOfPages > 1;
    leftArrowData.properties = severalPages ? VIEW_VISIBLE : 0;
    rightArrowData.properties = severalPages ? (VIEW_VISIBLE | VIEW_ALIGN_RIGHT) : 0;
}

// ---------------------------------------------------------------- texts

void updateTopButtons(bool doorOpen) {
    // Through the image view: a button shown later loads its picture then.
    const bool menu = doorOpen || mdu_getMenuAlwaysAccessible();
    viewImageSetEnabled(&menuView, menu);
    viewImageSetVisible(&menuView, menu);
    // Refill depends on the menu button: it appears only where the menu is reachable and canister
    // management is switched on.
    const bool refill = menu && mdu_getCanisterEmptyManagement();
    viewImageSetEnabled(&refillView, refill);
    viewImageSetVisible(&refillView, refill);
}

void hideAttention() {
    viewImageSetVisible(&warningView, false);
    viewTextSetText(&attentionView, nullptr);
    // Returns the view to the zero size it is defined with, so that the removed text leaves no old
    // dimensions behind.
    attentionData.width = 0;
    attentionData.height = 0;
}

void showAttention(int16_t text) {
    viewImageSetVisible(&warningView, true);
    viewTextSetText(&attentionView, tlf_translate(text));
}

// The step numbers are the indexes of attentionIds; a new or moved case needs the same change
// there and in ATTENTIONS.
bool attentionActive(uint8_t step) {
    switch (step) {
        case 0:
            return remote_attentionServiceActive();
        case 1:
            return remote_attentionCleanActive();
        case 2:
            return remote_attentionRinseActive();
        case 3:
            // Holds back while any canister is below the empty level, so the almost empty and the
            // empty text never take turns.
            return anyCanisterBelow(mda.CanisterAlmostEmptyLevel) && !anyCanisterBelow(mda.CanisterEmptyLevel);
        default:
            return anyCanisterBelow(mda.CanisterEmptyLevel);
    }
}

const char* const attentionIds[ATTENTIONS] = {"4.11.6", "4.11.0", "4.11.2", "4.11.4", "4.11.5"};

// The attention line; true when its text changed.
bool setWarningText(uint16_t now) {
    // The subtraction is done in 16 bits and so survives the wrap of the counter: a step begun at
    // 65500 and seen at 100 gives 136 ms. The first evaluation after creation does not wait.
    if (attentionTlf != ATTENTION_NOT_EVALUATED &&
        static_cast<uint16_t>(now - attentionStepTime) < RECIPESCREEN_ATTENTION_MS) {
        return false;
    }
    attentionStepTime = now;
    int16_t text = 0;
    // Tests each step at most once, starting at attentionCycle. If only steps 1 and 3 are active,
    // a start at 0 finds 1, the next round starts at 2 and finds 3, and the one after starts at 4
    // and comes back to 1. If none is active, text stays 0.
    for (uint8_t tries = 0; tries < ATTENTIONS; tries++) {
        const uint8_t step = attentionCycle;
        attentionCycle = static_cast<uint8_t>((attentionCycle + 1) % ATTENTIONS);
        if (attentionActive(step)) {
            text = userscreen_textIndex(attentionIds[step]);
            break;
        }
    }
    // With one active attention each round finds the same text again; nothing is then set and no
    // redraw is asked for.
    if (text == attentionTlf) return false;
    attentionTlf = text;
    if (text == 0) {
        hideAttention();
    } else {
        showAttention(text);
    }
    return true;
}

// ---------------------------------------------------------------- selection

void selectRecipe(recipe_t* recipe) {
    diag_logmsg(LOG_VIEWS | LOG_NOTICE, "Selected recipe no %d", recipe_getId(recipe));
    userscreen_setRecipe(recipe);
    // Every selection starts from the normal cup and the default sliders, so nothing chosen for an
    // earlier drink carries over.
    recipe_setCupSize(NORMAL_CUP_SIZE);
    finetune_setDefaultSlidersSettings();
    userscreen_setDispenseLeds(LEDS_BEFORE_BREW);
    remote_setRemoteVendRequestHandler(nullptr);
    // Direct choice leaves out the blend, cup size and fine tuning screens. A missing cup ends the
    // selection here, before payment or brewing; otherwise the drink is paid for first or brewed
    // at once.
    if (mdu_getDirectChoiceEnabled()) {
        if (userscreen_isExpectedCupMissing()) return;
        if (userscreen_mustPay()) {
            enter_paymentScreen(PAYMENT_STARTED);
        } else {
            remote_startBrewSequence(recipe);
            screens_toNextScreen(&screen_brew_callback);
        }
        return;
    }
    const recipe_t* counterpart = recipe_getBlendCounterpart(recipe);
    // Blending is offered only when the counterpart can be dispensed too. Otherwise the cup size
    // screen follows if there are at least two sizes to choose from, and fine tuning if not.
    if (counterpart != nullptr && recipeScreen_isRecipeAvailable(counterpart)) {
        screens_toNextScreen(&screen_blend_callback);
    } else if (recipe_noOfCupSizes(recipe) >= 2) {
        screens_toNextScreen(&screen_cupsize_callback);
    } else {
        screens_toNextScreen(&screen_finetune_callback);
    }
}

const T_PINCODE_SETTINGS startFreeVendPin = {0, 0, false, true, PIN_FREEVENDING};
const T_PINCODE_SETTINGS stopFreeVendPin = {0, 0, false, true, PIN_FREEVENDING};
// The only request here that asks for a challenge number, and the only one at operator level.
const T_PINCODE_SETTINGS jugPin = {0, 0, true, true, PIN_OPERATOR};
const T_PINCODE_SETTINGS releasePin = {0, 0, false, true, PIN_RELEASE};

// The translation indexes of the PIN settings are looked up at the request.
T_PINCODE_SETTINGS withTexts(const T_PINCODE_SETTINGS& base, const char* title) {
    T_PINCODE_SETTINGS settings = base;
    settings.titleTlfIndex = static_cast<uint16_t>(userscreen_textIndex(title));
    settings.messageTlfIndex = static_cast<uint16_t>(userscreen_textIndex("3.12"));
    return settings;
}

// Static because the popup gets a pointer to it, which has to stay valid after askPin returns.
// There is room for one request; the next one overwrites it.
T_PINCODE_SETTINGS pinRequest;

void askPin(const T_PINCODE_SETTINGS& base, const char* title, T_PINCODE_CORRECT_CALLBACK onCorrect) {
    pinRequest = withTexts(base, title);
    popup_showUsePincodeScreen(onCorrect, &pinRequest);
}

void onFreeVendStartPin() { release_startReleaseCondition(); }
void onFreeVendStopPin() { release_stopReleaseCondition(); }
void onJugPin() {
    // recipeCreate clears pinRecipe, so a confirmation that arrives after the screen was created
    // again selects nothing.
    if (pinRecipe != nullptr) selectRecipe(pinRecipe);
}
void onReleasePin() {
    if (pinRecipe == nullptr) return;
    recipe_t* recipe = pinRecipe;
    selectRecipe(recipe);
    release_startReleaseCondition();
}

// Takes the 1-based button position. The sound comes first, so a press is heard even when it leads
// to nothing, as with an empty button or an unhandled Function value.
void onRecipeIconClicked(T_VIEW*, uint8_t position) {
    audio_play(USERSCREEN_SOUND_BUTTON);
    if (position < 1 || position > BUTTONS) return;
    recipe_t* recipe = buttonRecipe[position - 1];
    if (recipe == nullptr) return;
    if (recipe->Function == 1) {
        // The button with Function 1 is a toggle: while payment is required its PIN starts the
        // release condition, while that condition holds its PIN stops it. In neither case nothing
        // is asked.
        if (release_mustPay()) {
            askPin(startFreeVendPin, "3.12.5", onFreeVendStartPin);
        } else if (release_releaseConditionTrue()) {
            askPin(stopFreeVendPin, "3.12.6", onFreeVendStopPin);
        }
        return;
    }
    if (recipe->Function != 0) return;
    // For key functions 0 to 3 these are the same jugs that setRecipePrice leaves without an
    // amount. This test comes before the release PIN, so such a jug asks for the operator PIN
    // alone.
    if (recipe_isJugRecipe(recipe) && (recipe->RecipeKeyFunction == 0 || recipe->RecipeKeyFunction == 3)) {
        // The PIN callback has no parameter, so the recipe has to be put aside here before the
        // popup is asked for.
        pinRecipe = recipe;
        askPin(jugPin, "3.12.4", onJugPin);
    } else if (release_pincodeRequired()) {
        pinRecipe = recipe;
        askPin(releasePin, "3.12.11", onReleasePin);
    } else {
        selectRecipe(recipe);
    }
}

void onMenuButton(T_VIEW*, uint8_t) {
    userscreen_restoreLanguage();
    enterAdvancedUserScreen();
    remote_setRemoteVendRequestHandler(nullptr);
    audio_play(USERSCREEN_SOUND_BUTTON);
}

void onRefillButton(T_VIEW*, uint8_t) {
    remote_setRemoteVendRequestHandler(nullptr);
    enter_refillScreen();
}

void onFlagButton(T_VIEW*, uint8_t) { screens_toNextScreen(&popup_language); }

void onLeftArrow(T_VIEW*, uint8_t) { viewpagerToPageLeft(&pagerView); }
void onRightArrow(T_VIEW*, uint8_t) { viewpagerToPageRight(&pagerView); }

void onPageChange(T_VIEW*, uint8_t previousPage, bool isFirst, bool isLast) {
    // The pager counts its pages from 0, the page slider from 1.
    viewPageSliderSelect(&pageSliderView, static_cast<uint8_t>(pager.currentPage + 1));
    if (pager.noOfPages > 1) {
        viewImageSetEnabled(&leftArrowView, !isFirst);
        viewImageSetEnabled(&rightArrowView, !isLast);
        // A disabled arrow has no picture of its own: it is drawn faint.
        viewImageSetTransparency(&leftArrowView, isFirst ? ARROW_DISABLED_ALPHA : 255);
        viewImageSetTransparency(&rightArrowView, isLast ? ARROW_DISABLED_ALPHA : 255);
    }
    // The pager also reports its page without a page turn, at initialisation; comparing the two
    // numbers keeps such a report silent.
    if (previousPage != pager.currentPage) audio_play(USERSCREEN_SOUND_PAGE);
}

// ---------------------------------------------------------------- screen

const T_VIEW* const* recipeCreate(const screen_callback_s* previous, uint16_t*) {
    // 1.
    if (previous != nullptr) pager.currentPage = 0;
    // 2.
    if (userscreen_getRecipe() != nullptr && tlf_getSelectedLanguage() != mdu_getPrimaryLanguage()) {
        // The recipe of the last selection is still set at this point. The test above depends on
        // it and so has to run before userscreen_setRecipe(nullptr). The factor 1000 turns the
        // setting into milliseconds, for example 30 into 30000.
        userscreen_setTemporaryLanguageTime(static_cast<uint32_t>(mdu.temporaryLanguageTime2) * 1000);
    }
    // 3.
    userscreen_setRecipe(nullptr);
    pinRecipe = nullptr;
    // Selecting a recipe, the menu and refill buttons and an accepted remote vend all take this
    // handler away, so it must be installed again at each creation.
    remote_setRemoteVendRequestHandler(recipeScreen_onRemoteVend);
    led_backlightIntensity(mdu_getBacklightPwm());
    userscreen_setDispenseLedsSteady(mda_getDispenseLedsIdlePercentage());
    userscreen_useConfiguredBackGroundColor();
    userscreen_selectBackGround(USERSCREEN_BACKGROUND_RECIPE);
    userscreen_showBrandName(mdu_mustShow(SHOW_BRANDNAME));
    userscreen_showClockText(mdu_mustShow(SHOW_CLOCK));
    previousDoorOpen = doorOpenNow();
    previousNoPaymentSystem = noPaymentSystemNow();
    previousChangeLevel = remote_getChangeLevel();
    // Set here as well because recipeScreen_rightInstructionText stores the level only when
    // payment is required; a stale value would make the handler redraw on its first pass.
    enoughChangeLevel = previousChangeLevel;
    previousSatelliteFailure = remote_satelliteFailure();
    userscreen_setInstructionText(recipeScreen_rightInstructionText());
    userscreen_initCreditText(false);
    updateTopButtons(previousDoorOpen);
    // Must come before layoutRecipeButtons, which sets the prices from this value.
    mustBePaidFor = release_mustPay();
    pricePolicyLow = remote_pricePolicyLow();
    // 4.
    largeIcons = mdu_getLargeIcons();
    pager.onPageChange = onPageChange;
    layoutRecipeButtons();
    // 5.
    if (mdu_getDemoMode()) {
        warningData.properties |= VIEW_VISIBLE;
        // In demo mode this text stays for as long as the screen does, because the handler then
        // skips setWarningText.
        viewTextSetText(&attentionView, userscreen_text("4.11.8"));
        attentionTlf = userscreen_textIndex("4.11.8");
    } else {
        warningData.properties &= static_cast<uint16_t>(~VIEW_VISIBLE);
        viewTextSetText(&attentionView, nullptr);
        attentionCycle = 0;
        // Together with the cycle at 0 this makes the first handler pass look for an attention
        // immediately, beginning with the service one.
        attentionTlf = ATTENTION_NOT_EVALUATED;
        attentionStepTime = msTicker.load();
    }
    // 6.
    flagImage.resourceIndex = static_cast<uint16_t>(MEDIA_FLAG_FIRST + tlf_getSelectedLanguage());
    // The flag pictures follow each other in language order, so language 2 uses MEDIA_FLAG_FIRST +
    // 2. A language without a picture gets no button, even if the setting asks for one.
    const bool flag = mdu_mustShow(SHOW_FLAGS_BUTTON) && iconPresent(flagImage.resourceIndex);
    flagData.properties = flag ? (VIEW_VISIBLE | VIEW_ENABLED | VIEW_ALIGN_RIGHT) : VIEW_ALIGN_RIGHT;
    // 7.
    remote_initRecipeParametersState();
    remote_clearRecipeParameters();
    touch_drv_resetIdleTime();
    screen_setBorderColor(userSettings_getMachineIsTested() ? SCREEN_NO_BORDER : USERSCREEN_UNTESTED_BORDER);
    return recipeViews;
}

void recipeDestroy() { userscreen_restoreLanguage(); }

// Returns true when something on display changed. idleTime is in milliseconds and is also an
// output: setting it to 0 holds off the page return, the language reset and the screensaver
// further down.
bool recipeHandler(uint16_t ms, int32_t* idleTime) {
    bool redraw = false;
    // 1.
    if (!mdu_getDemoMode()) redraw |= setWarningText(ms);
    // 2.
    const bool doorOpen = doorOpenNow();
    const bool noPaymentSystem = noPaymentSystemNow();
    // 3.
    if (remote_hasFailureErrorLevel()) {
        // The chain is ordered by priority and at most one branch is taken: an error hides an
        // info, which hides a full drip tray, which hides a due cleaning or rinse. The rest of the
        // handler still runs in the same pass.
        enter_remote_error_screen();
    } else if (remote_isFailureInfo()) {
        enter_infoScreen();
    } else if (remote_isFailureDripTrayFull()) {
        enter_dripTrayFullScreen();
    } else if (remote_warningCleanActive() || remote_warningRinseActive()) {
        // With the door open a due cleaning leads to the advanced user screen, with the door
        // closed to the screen that demands the cleaning.
        if (doorOpen) {
            enterAdvancedUserScreen();
        } else {
            enter_mustCleanRinseScreen();
        }
    } else if (doorOpen) {
        *idleTime = 0;
    }
    // 4.
    userscreen_checkEcoStandby();
    // 5.
    const T_ENOUGH_CHANGE changeLevel = remote_getChangeLevel();
    bool changed = false;
    // These three states feed recipeScreen_isRecipeAvailable and the instruction text, so a change
    // in one of them refreshes both. The door also decides about the top buttons.
    if (doorOpen != previousDoorOpen || noPaymentSystem != previousNoPaymentSystem ||
        changeLevel != previousChangeLevel) {
        previousDoorOpen = doorOpen;
        previousNoPaymentSystem = noPaymentSystem;
        previousChangeLevel = changeLevel;
        updateTopButtons(doorOpen);
        updateAllRecipeVisibility();
        userscreen_setInstructionText(recipeScreen_rightInstructionText());
        changed = true;
    }
    // 6.
    if (userscreen_updateClockText() || changed) redraw = true;
    // A change of credit counts as activity, so a customer who is inserting money is not
    // interrupted by the timeouts below.
    if (userscreen_updateCreditText(false)) {
        *idleTime = 0;
        redraw = true;
    }
    if (remote_getChangeLevel() != enoughChangeLevel) {
        userscreen_setInstructionText(recipeScreen_rightInstructionText());
        // Outside the paid road the level is not read there: take it here so
        // that an unchanged level does not redraw on every pass.
        enoughChangeLevel = remote_getChangeLevel();
        redraw = true;
    }
    // Affects only recipes with an external product, so the flags are refreshed but not the
    // instruction text.
    const bool satelliteFailure = remote_satelliteFailure();
    if (satelliteFailure != previousSatelliteFailure) {
        previousSatelliteFailure = satelliteFailure;
        updateAllRecipeVisibility();
        redraw = true;
    }
    // 7.
    const int32_t halfScreensaver = static_cast<int32_t>(getScreenSaverTime()) * 1000 / 2;
    // Goes back one page at a time and waits for the pager to come to rest in between. With a
    // screensaver time of 60 this begins after 30000 ms, and from page 2 it takes two turns to
    // reach page 0.
    if (*idleTime > halfScreensaver && viewpagerIdle(&pagerView) && pager.currentPage != 0) {
        viewpagerToPageLeft(&pagerView);
        redraw = true;
    }
    // 8.
    if (userscreen_temporaryLanguageTimePassed(*idleTime)) userscreen_restoreLanguage();
    // 9.
    if (userscreen_screensaverTimePassed(*idleTime) && mdu_getScreensaverType() != SCREENSAVER_NONE) {
        screens_toNextScreen(&screen_idle_callback);
    }
    // 10.
    const bool mustPay = release_mustPay();
    const bool low = remote_pricePolicyLow();
    // Both values can alter the amounts without any change in the recipes, so only the prices are
    // set again; the buttons keep their flags and names.
    if (mustPay != mustBePaidFor || low != pricePolicyLow) {
        mustBePaidFor = mustPay;
        pricePolicyLow = low;
        for (uint8_t i = 0; i < BUTTONS; i++) {
            if (buttonRecipe[i] != nullptr) setRecipePrice(i);
        }
        redraw = true;
    }
    return redraw;
}

void recipeDraw() { userscreen_fillBackGround(); }

void recipeAfterDraw() { userscreen_drawLowerBar(); }

}  // namespace

const screen_callback_s screen_main_callback = {
    "recipe screen", recipeCreate, recipeDestroy, recipeHandler, recipeDraw, recipeAfterDraw,
};

// ---------------------------------------------------------------- public helpers

uint8_t recipeScreen_buttonsPerPage(bool large) { return large ? 4 : 8; }

// Two columns, filled row by row, with the same coordinates on every page. Index 5 with small
// icons is row (5 % 8) / 2 = 2 on the right; with large icons it is row (5 % 4) / 2 = 0 on the
// right, on the second page.
void recipeScreen_buttonPosition(uint8_t index, bool large, int16_t* x, int16_t* y) {
    const uint8_t perPage = recipeScreen_buttonsPerPage(large);
    const uint8_t row = static_cast<uint8_t>((index % perPage) / 2);
    const bool left = index % 2 == 0;
    if (large) {
        *x = left ? RECIPESCREEN_LARGE_X_LEFT : RECIPESCREEN_LARGE_X_RIGHT;
        *y = static_cast<int16_t>(RECIPESCREEN_LARGE_Y0 + RECIPESCREEN_LARGE_DY * row);
    } else {
        *x = left ? RECIPESCREEN_SMALL_X_LEFT : RECIPESCREEN_SMALL_X_RIGHT;
        *y = static_cast<int16_t>(RECIPESCREEN_SMALL_Y0 + RECIPESCREEN_SMALL_DY * row);
    }
}

// The last occupied position decides, so gaps before it count. A single recipe at position 10 (i =
// 9) gives 1 + 9 / 8 = 2 pages with small icons and 1 + 9 / 4 = 3 with large ones. Without any
// recipe there is still one page.
uint8_t recipeScreen_countPages(bool large) {
    const uint8_t perPage = recipeScreen_buttonsPerPage(large);
    uint8_t pages = 1;
    for (uint8_t i = 0; i < BUTTONS; i++) {
        if (recipe_getRecipeByPosition(static_cast<uint8_t>(i + 1)) != nullptr) {
            pages = static_cast<uint8_t>(1 + i / perPage);
        }
    }
    return pages;
}

// Accepts null and answers false for it. Each check can only refuse, so a recipe is available when
// none of them objects.
bool recipeScreen_isRecipeAvailable(const recipe_t* recipe) {
    if (recipe == nullptr || !recipe_isActive(recipe)) return false;
    if (doorOpenNow()) return false;
    // Lack of change or of a payment system blocks only recipes that cost something. A price of 0
    // or free vend keeps the recipe available.
    const bool paymentBlocked = recipe_getPrice(recipe, NORMAL_CUP_SIZE) != 0 &&
                                (remote_getChangeLevel() == EC_OUT_OF_CHANGE || noPaymentSystemNow()) &&
                                !mdu_getFreeVend();
    if (paymentBlocked) return false;
    for (uint8_t c = 0; c < RECIPE_CANISTERS; c++) {
        // An empty canister blocks just the recipes that draw from it.
        if (recipe_canisterUsed(c, recipe) && srv_canisterNeedsToBeRefilled(c, mda.CanisterEmptyLevel)) return false;
    }
    if (mdu_getTeaModuleConnected() && remote_satelliteFailure() && rcu_getExternalProduct(recipe) != 0) return false;
    return true;
}

// The first matching state wins: open door, missing payment system, payment, direct choice. On the
// payment road it also updates enoughChangeLevel, which the handler compares with the current
// level.
int16_t recipeScreen_rightInstructionText() {
    if (doorOpenNow()) return userscreen_textIndex("4.13.0.1");
    if (noPaymentSystemNow()) return userscreen_textIndex("4.13.5");
    if (release_mustPay()) {
        enoughChangeLevel = remote_getChangeLevel();
        diag_logmsg(LOG_VIEWS | LOG_DEBUG, "enoughChangeLevel: %d", static_cast<int>(enoughChangeLevel));
        const T_MAIN_INSTRUCTION instruction = mdu_getRecipeOverviewInstruction();
        // Being out of change outranks the configured instruction. Almost out of change gives the
        // same text as the setting for exact payment.
        if (enoughChangeLevel == EC_OUT_OF_CHANGE) return userscreen_textIndex("4.13.6");
        if (enoughChangeLevel == EC_ALMOST_OUT_OF_CHANGE || instruction == MAIN_INSTRUCTION_PAY_EXACT) {
            return userscreen_textIndex("4.1.3");
        }
        if (instruction == MAIN_INSTRUCTION_PAY) return userscreen_textIndex("4.1.4");
        if (instruction == MAIN_INSTRUCTION_CHOOSE_AND_PAY) return userscreen_textIndex("4.1.1");
        return userscreen_textIndex("4.1");
    }
    if (mdu_getDirectChoiceEnabled()) return userscreen_textIndex("4.6.6");
    return userscreen_textIndex("4.1");
}

// Runs while this screen's handler is installed. It skips the choice screens and goes straight to
// brewing with the normal cup and default sliders; true means that the brew sequence was started.
bool recipeScreen_onRemoteVend(uint8_t position) {
    // The position comes from the controller (0..255): only 1..24 name a
    // button; anything else is refused before any lookup.
    if (position < 1 || position > BUTTONS) {
        diag_logmsg(LOG_VIEWS | LOG_WARNING, "remote vend of position %d refused", static_cast<int>(position));
        return false;
    }
    if (userscreen_isExpectedCupMissing() || doorOpenNow()) return false;
    recipe_t* recipe = recipe_getRecipeByPosition(position);
    if (recipe == nullptr) return false;
    diag_logmsg(LOG_VIEWS | LOG_NOTICE, "Selected recipe no %d", recipe_getId(recipe));
    userscreen_setRecipe(recipe);
    recipe_setCupSize(NORMAL_CUP_SIZE);
    finetune_setDefaultSlidersSettings();
    userscreen_setDispenseLeds(LEDS_BEFORE_BREW);
    remote_startBrewSequence(recipe);
    screens_toNextScreen(&screen_brew_callback);
    // Removed only after a request was accepted, so a second one cannot start another brew through
    // this handler. A refused request leaves it in place for the next attempt.
    remote_setRemoteVendRequestHandler(nullptr);
    return true;
}

T_VIEW* recipeScreen_pagerView() { return &pagerView; }

uint8_t recipeScreen_currentPage() { return pager.currentPage; }

// Gives 0 when no attention is active and -2 between creation and the first evaluation, so a
// caller must not take every non-zero value for a text.
int16_t recipeScreen_attentionText() { return attentionTlf; }
