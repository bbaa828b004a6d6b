// The shared customer screen module.
#include "screens/userscreen.h"

#include <cstdio>
#include <cstring>

#include "bsp/cupInputs.h"
#include "bsp/sysTick.h"
#include "config/mdaMachine.h"
#include "config/mduSettings.h"
#include "config/modelFiles.h"
#include "config/price.h"
#include "config/recipes.h"
#include "config/release.h"
#include "config/slideshow.h"
#include "drv/peripherals.h"
#include "graphics/bitmapMemory.h"
#include "graphics/draw.h"
#include "media/mediaIds.h"
#include "media/resources.h"
#include "remote/remoteService_pay.h"
#include "remote/remoteService_ready.h"
#include "screens/blockedScreen.h"
#include "screens/ecoScreen.h"
#include "screens/machineStateScreens.h"
#include "screens/standbyScreen.h"
#include "src/clock.h"
#include "src/diagLog.h"
#include "src/translations.h"

// ---------------------------------------------------------------- theme tables

const uint32_t userscreen_themeBackGroundColors[USERSCREEN_THEMES] = {0x473126, 0x121D58, 0x431024, 0x274847,
                                                                      0x3A3A3A};
const uint32_t userscreen_themeSpotColors[USERSCREEN_THEMES] = {0x663F38, 0x2E3245, 0x452E38, 0x2E4644, 0x2F2F2F};
const uint32_t userscreen_themeRefillColors[USERSCREEN_THEMES] = {0x261A15, 0x080C26, 0x260915, 0x111F1E, 0x1F1F1F};

namespace {

// ---------------------------------------------------------------- styles

T_VIEW_STYLE sharedStyle = {0x473126, 0x473126, 0x473126, 0xFFFFFF, 0xFFFFFF, 0x808080, 24};
// Texts take no touch (not enabled): their disabled colour is the normal one.
const T_VIEW_STYLE smallTextStyle = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 18};
const T_VIEW_STYLE largeTextStyle = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 24};
// Title and price lines lie 28 px apart: the 18 px font.
const T_VIEW_STYLE buttonStyleLarge = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x9A9A9A, 18};
const T_VIEW_STYLE buttonStyleSmall = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x9A9A9A, 18};

constexpr uint16_t TEXT_PROPERTIES = VIEW_VISIBLE | VIEW_CENTER_X;

// ---------------------------------------------------------------- views

T_IMAGE_VIEW backGroundImage = {0, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA backGroundData = {SCREEN_WIDTH, SCREEN_HEIGHT, nullptr, VIEW_VISIBLE | IMAGE_KEEP_SIZE};

T_TEXT_VIEW brandNameText = {nullptr};
T_VIEW_DATA brandNameData = {0, 0, nullptr, VIEW_VISIBLE};
T_TEXT_VIEW clockText = {nullptr};
T_VIEW_DATA clockData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_ALIGN_RIGHT};
T_TEXT_VIEW instructionText = {nullptr};
T_VIEW_DATA instructionData = {0, 0, nullptr, TEXT_PROPERTIES};
T_TEXT_VIEW creditText = {nullptr};
T_VIEW_DATA creditData = {0, 0, nullptr, TEXT_PROPERTIES};

T_IMAGE_VIEW largeCupShadowImage = {MEDIA_SHADOW_LARGE, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA largeCupShadowData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_CENTER_X};
T_IMAGE_VIEW largeCupImage = {0, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA largeCupData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_CENTER_X};
T_IMAGE_GLOW_DATA veganGlow = {40, 0, 0, 8, 120, 255, 255};
T_IMAGE_VIEW veganImage = {MEDIA_VEGAN_LARGE, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA veganData = {0, 0, nullptr, VIEW_CENTER_X};
T_IMAGE_VIEW cupLogoImage = {MEDIA_CUP_LOGO, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA cupLogoData = {0, 0, nullptr, VIEW_CENTER_X};
T_TEXT_VIEW recipeNameText = {nullptr};
T_VIEW_DATA recipeNameData = {0, 0, nullptr, TEXT_PROPERTIES};
T_TEXT_VIEW allergensText = {nullptr};
T_VIEW_DATA allergensData = {0, 0, nullptr, TEXT_PROPERTIES};

T_IMAGE_VIEW slide1Image = {0, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA slide1Data = {SCREEN_WIDTH, SCREEN_HEIGHT, nullptr, IMAGE_KEEP_SIZE};
T_IMAGE_VIEW slide2Image = {0, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA slide2Data = {SCREEN_WIDTH, SCREEN_HEIGHT, nullptr, IMAGE_KEEP_SIZE};

void (*onVeganClicked)() = nullptr;

void veganChosen(T_VIEW*, uint8_t) {
    if (onVeganClicked != nullptr) onVeganClicked();
}

// ---------------------------------------------------------------- recipe buttons

T_RECIPE_BUTTON_VIEW buttonChild[USERSCREEN_RECIPE_BUTTONS];
T_VIEW_DATA buttonData[USERSCREEN_RECIPE_BUTTONS];
T_VIEW buttonView[USERSCREEN_RECIPE_BUTTONS];
const char* const buttonNames[USERSCREEN_RECIPE_BUTTONS] = {
    "recipe 1",  "recipe 2",  "recipe 3",  "recipe 4",  "recipe 5",  "recipe 6",  "recipe 7",  "recipe 8",
    "recipe 9",  "recipe 10", "recipe 11", "recipe 12", "recipe 13", "recipe 14", "recipe 15", "recipe 16",
    "recipe 17", "recipe 18", "recipe 19", "recipe 20", "recipe 21", "recipe 22", "recipe 23", "recipe 24",
};

// ---------------------------------------------------------------- module state

int16_t instructionShown = -1;
recipe_t* selectedRecipe = nullptr;

int32_t lastMinuteOfDay = -1;
bool clockShown = false;

bool cupMissingKnown = false;
bool cupWasMissing = false;

// The credit text's inputs of the last update.
struct CreditInputs {
    bool valid;
    bool freeVend;
    bool cashless;
    uint16_t credit;
    uint16_t tokens;
    uint8_t nrCups;
};
CreditInputs creditInputs = {false, false, false, 0, 0, 0};
char creditBuffer[USERSCREEN_CREDIT_TEXT_MAX + 1] = "";
bool creditShown = false;

char allergensSentence[200] = "";

uint32_t temporaryLanguageMs = 0;
bool temporaryLanguageArmed = false;

// Slideshow.
struct Slideshow {
    bool active;
    T_SLIDESHOW_SELECTION selection;
    uint16_t intervalMs;
    uint16_t transitionMs;
    T_SLIDESHOW_TRANSITION effect;
    uint16_t reference;
    const uint8_t* armed;
    uint32_t armedLength;
    bool running;
    uint16_t start;
    T_VIEW* current;
    T_VIEW* next;
};
Slideshow slideshow = {false, SLIDESHOW_SELECTION_SCREENSAVER, 0, 0, SLIDESHOW_SLIDE, 0, nullptr, 0, false, 0,
                       nullptr, nullptr};

// ---------------------------------------------------------------- texts by identifier

struct CachedIndex {
    const char* id;
    int16_t index;
};
constexpr int TEXT_CACHE_SIZE = 128;
CachedIndex textCache[TEXT_CACHE_SIZE];

void setViewText(T_VIEW* view, const char* text) {
    viewTextSetText(view, text);
    if (text == nullptr || text[0] == '\0') {
        // No bitmap: nothing is drawn; keep the view out of the touch area.
        view->viewData->width = 0;
        view->viewData->height = 0;
    }
}

bool themeIndexValid(uint8_t theme) { return theme < USERSCREEN_THEMES; }

uint8_t currentTheme() {
    const uint8_t theme = static_cast<uint8_t>(mdu_getTheme());
    return themeIndexValid(theme) ? theme : 0;
}

bool usesRightOutlet(const recipe_t* recipe) { return recipe != nullptr && recipe_usesRightOutlet(recipe); }
bool usesLeftOutlet(const recipe_t* recipe) { return recipe != nullptr && recipe_usesLeftOutlet(recipe); }

// Cuts text to at most max bytes without splitting a UTF-8 sequence.
void cutUtf8(char* text, size_t max) {
    size_t length = std::strlen(text);
    if (length <= max) return;
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
    text[cut] = '\0';
}

// Appends to the credit buffer (which holds a little more than 40 bytes
// while composing so that the cut sees whole characters).
char composeBuffer[128];

void appendCompose(const char* a, const char* b, const char* c) {
    const size_t used = std::strlen(composeBuffer);
    if (used >= sizeof composeBuffer - 1) return;
    std::snprintf(composeBuffer + used, sizeof composeBuffer - used, "%s%s%s", a, b, c);
}

}  // namespace

// ---------------------------------------------------------------- the shared views

T_VIEW userscreen_backGroundView = {viewImageInit, 0, 0, &backGroundData, nullptr, &backGroundImage, nullptr,
                                    "background"};
T_VIEW userscreen_brandNameView = {viewTextInit, 20, 14, &brandNameData, &smallTextStyle, &brandNameText, nullptr,
                                   "brand name"};
T_VIEW userscreen_clockView = {viewTextInit, 20, 14, &clockData, &smallTextStyle, &clockText, nullptr, "clock"};
T_VIEW userscreen_instructionView = {viewTextInit, 300, 14, &instructionData, &largeTextStyle, &instructionText,
                                     nullptr, "instruction"};
T_VIEW userscreen_creditView = {viewTextInit, 300, 14 + USERSCREEN_CREDIT_BELOW_INSTRUCTION, &creditData,
                                &smallTextStyle, &creditText, nullptr, "credit"};
T_VIEW userscreen_largeCupShadowView = {viewImageInit, 300, 292, &largeCupShadowData, nullptr, &largeCupShadowImage,
                                        nullptr, "cup shadow"};
T_VIEW userscreen_largeCupView = {viewImageInit, 300, 292, &largeCupData, nullptr, &largeCupImage, nullptr,
                                  "large cup"};
T_VIEW userscreen_veganView = {viewImageInit, 300, 292, &veganData, nullptr, &veganImage, veganChosen, "vegan"};
T_VIEW userscreen_cupLogoView = {viewImageInit, 300, 292, &cupLogoData, nullptr, &cupLogoImage, nullptr, "cup logo"};
T_VIEW userscreen_recipeNameView = {viewTextInit, 300, 600, &recipeNameData, &largeTextStyle, &recipeNameText,
                                   nullptr, "recipe name"};
T_VIEW userscreen_allergensView = {viewTextInit, 300, 640, &allergensData, &smallTextStyle, &allergensText, nullptr,
                                   "allergens"};
T_VIEW userscreen_slide1View = {viewImageInit, 0, 0, &slide1Data, nullptr, &slide1Image, nullptr, "slide 1"};
T_VIEW userscreen_slide2View = {viewImageInit, 0, 0, &slide2Data, nullptr, &slide2Image, nullptr, "slide 2"};

// ---------------------------------------------------------------- texts by identifier

int16_t userscreen_textIndex(const char* id) {
    if (id == nullptr) return -1;
    for (CachedIndex& entry : textCache) {
        if (entry.id == id) return entry.index;
        if (entry.id == nullptr) {
            entry.id = id;
            entry.index = tlf_indexFromString(id);
            return entry.index;
        }
    }
    return tlf_indexFromString(id);
}

const char* userscreen_text(const char* id) { return tlf_translate(userscreen_textIndex(id)); }

// ---------------------------------------------------------------- background and style

void userscreen_selectBackGround(uint8_t n) {
    backGroundImage.resourceIndex = static_cast<uint16_t>(USERSCREEN_BACKGROUND_BASE + n);
    backGroundData.properties |= VIEW_VISIBLE;
    bitmapMemory_Release(&backGroundImage.bitmap);
}

void userscreen_setBackGroundColor(uint32_t colour) {
    sharedStyle.normalBgColor = colour;
    sharedStyle.selectedBgColor = colour;
    sharedStyle.disabledBgColor = colour;
}

uint32_t userscreen_getBackGroundColor() { return sharedStyle.normalBgColor; }

void userscreen_useConfiguredBackGroundColor() {
    userscreen_setBackGroundColor(userscreen_themeBackGroundColors[currentTheme()]);
}

void userscreen_useConfiguredSpotColor() { userscreen_setBackGroundColor(userscreen_themeSpotColors[currentTheme()]); }

uint32_t userscreen_getRefillScreenBackground() { return userscreen_themeRefillColors[currentTheme()]; }

const T_VIEW_STYLE* userscreen_getStyle() { return &sharedStyle; }

// ---------------------------------------------------------------- texts

void userscreen_showBrandName(bool show) {
    if (!show) {
        setViewText(&userscreen_brandNameView, nullptr);
        return;
    }
    char name[sizeof mdu.brandName + 1];
    std::memcpy(name, mdu.brandName, sizeof mdu.brandName);
    name[sizeof mdu.brandName] = '\0';
    if (name[0] == '\0') {
        setViewText(&userscreen_brandNameView, userscreen_text("4.0"));
    } else {
        setViewText(&userscreen_brandNameView, name);
    }
}

void userscreen_showClockText(bool show) {
    clockShown = show;
    if (show) {
        setViewText(&userscreen_clockView, clock_get24hTime());
    } else {
        setViewText(&userscreen_clockView, nullptr);
        viewSetVisible(&userscreen_clockView, false);
    }
    lastMinuteOfDay = clock_getMinutesOfToday();
}

bool userscreen_updateClockText() {
    const int32_t minute = clock_getMinutesOfToday();
    if (minute == lastMinuteOfDay) return false;
    if (clockShown) setViewText(&userscreen_clockView, clock_get24hTime());
    lastMinuteOfDay = minute;
    return true;
}

void userscreen_setInstructionText(int16_t text) {
    setViewText(&userscreen_instructionView, tlf_translate(text));
    instructionShown = text;
}

int16_t userscreen_getInstructionText() { return instructionShown; }

bool userscreen_isExpectedCupMissing() {
    if (!mdu_getUseCupSensors() || !cup_isSensorActivated(CUP_SENSORS_SELECT)) return false;
    const T_CUP_INPUT outlet = usesRightOutlet(selectedRecipe) ? CUP_SENSOR_WATER : CUP_SENSOR_COFFEE;
    const bool missing = !cup_isSensorActivated(outlet);
    if (missing) diag_logmsg(LOG_VIEWS | LOG_NOTICE, "cup missing");
    return missing;
}

bool userscreen_setInstructionTextConditionally(int16_t defaultText, int16_t* out) {
    bool missing = false;
    if (mdu_getUseCupSensors() && cup_isSensorActivated(CUP_SENSORS_SELECT)) {
        const T_CUP_INPUT outlet = usesRightOutlet(selectedRecipe) ? CUP_SENSOR_WATER : CUP_SENSOR_COFFEE;
        missing = !cup_isSensorActivated(outlet);
    }
    if (!cupMissingKnown || missing != cupWasMissing) {
        if (cupMissingKnown || missing) diag_logmsg(LOG_VIEWS | LOG_NOTICE, missing ? "cup missing" : "cup placed");
        cupMissingKnown = true;
        cupWasMissing = missing;
    }
    int16_t chosen = defaultText;
    if (missing) {
        const bool jug = selectedRecipe != nullptr && recipe_isJugRecipe(selectedRecipe);
        const bool otherOutlet = cup_isSensorActivated(CUP_SENSOR_COFFEE) || cup_isSensorActivated(CUP_SENSOR_WATER);
        if (otherOutlet) {
            chosen = userscreen_textIndex(jug ? "4.6.3" : "4.6.1");
        } else {
            chosen = userscreen_textIndex(jug ? "4.6.2" : "4.6");
        }
    }
    if (out != nullptr) *out = chosen;
    if (chosen == instructionShown) return false;
    userscreen_setInstructionText(chosen);
    return true;
}

bool userscreen_initInstructionTextConditionally(int16_t defaultText, int16_t* out) {
    instructionShown = -1;
    cupMissingKnown = false;
    return userscreen_setInstructionTextConditionally(defaultText, out);
}

bool userscreen_updateCreditText(bool withPrice) {
    // 1.
    if (!mdu_getShowCredit() || (mdu_getPaymentSystem() == PAYMENT_SYSTEM_NONE && !mdu_getExternalRelease())) {
        if (creditShown) {
            setViewText(&userscreen_creditView, nullptr);
            viewSetVisible(&userscreen_creditView, false);
            creditShown = false;
        }
        creditBuffer[0] = '\0';
        return false;
    }
    // 2.
    const CreditInputs now = {true, !release_mustPay(), remote_cashlessPayment(), remote_getCredit(),
                              remote_getTokens(), recipe_getFinetuneNrCups()};
    bool result = false;
    if (!creditInputs.valid || now.freeVend != creditInputs.freeVend || now.cashless != creditInputs.cashless ||
        now.credit != creditInputs.credit || now.tokens != creditInputs.tokens || now.nrCups != creditInputs.nrCups) {
        // 3.
        composeBuffer[0] = '\0';
        if (now.freeVend || (withPrice && !userscreen_mustPay())) {
            appendCompose(userscreen_text("4.2.2"), "", "");
        } else if (now.tokens != 0 || mdu_currentSymbolToken()) {
            std::snprintf(composeBuffer, sizeof composeBuffer, "%s%d %s", userscreen_text("4.2"),
                          static_cast<int>(now.tokens), userscreen_text("4.4.6"));
        } else {
            bool pricePart = false;
            if (withPrice && selectedRecipe != nullptr) {
                std::snprintf(composeBuffer, sizeof composeBuffer, "%s: %s", userscreen_text("4.2.1"),
                              recipe_getPriceFull(selectedRecipe, recipe_getCupSize(), true));
                pricePart = true;
            }
            // The credit is unsigned: "0 or less" is 0.
            if (!(now.cashless && now.credit == 0)) {
                appendCompose(pricePart ? " / " : "", userscreen_text("4.2"), price_toString(now.credit));
            }
        }
        cutUtf8(composeBuffer, USERSCREEN_CREDIT_TEXT_MAX);
        std::snprintf(creditBuffer, sizeof creditBuffer, "%s", composeBuffer);
        setViewText(&userscreen_creditView, creditBuffer);
        creditShown = creditBuffer[0] != '\0';
        creditInputs = now;
        result = true;
    }
    // 4.
    const int16_t y = static_cast<int16_t>(userscreen_instructionView.marginY + USERSCREEN_CREDIT_BELOW_INSTRUCTION);
    if (userscreen_creditView.marginY != y) {
        userscreen_creditView.marginY = y;
        result = true;
    }
    return result;
}

bool userscreen_initCreditText(bool withPrice) {
    creditInputs.valid = false;
    creditShown = true;  // hide a text left from another screen when nothing is shown
    return userscreen_updateCreditText(withPrice);
}

const char* userscreen_getCreditText() { return creditBuffer; }

// ---------------------------------------------------------------- the selected recipe

void userscreen_setRecipe(recipe_t* recipe) {
    selectedRecipe = recipe;
    allergensSentence[0] = '\0';
    setViewText(&userscreen_allergensView, nullptr);
}

recipe_t* userscreen_getRecipe() { return selectedRecipe; }

bool userscreen_mustPay() {
    if (selectedRecipe == nullptr) return false;
    if (recipe_getPrice(selectedRecipe, recipe_getCupSize()) == 0) return false;
    if (recipe_isJugRecipe(selectedRecipe) &&
        (selectedRecipe->RecipeKeyFunction == 0 || selectedRecipe->RecipeKeyFunction == 3)) {
        return false;
    }
    return release_mustPay();
}

// ---------------------------------------------------------------- recipe buttons

T_VIEW* userscreen_getRecipeButtonView(uint8_t index, bool large) {
    if (index >= USERSCREEN_RECIPE_BUTTONS) return nullptr;
    T_RECIPE_BUTTON_VIEW& child = buttonChild[index];
    T_VIEW_DATA& data = buttonData[index];
    T_VIEW& view = buttonView[index];
    child.recipeNumber = static_cast<uint8_t>(index + 1);
    child.priceColor = USERSCREEN_PRICE_COLOR;
    child.textOffset = large ? USERSCREEN_PRICE_OFFSET_LARGE : USERSCREEN_PRICE_OFFSET_SMALL;
    data.properties = static_cast<uint16_t>((data.properties & ~RECIPE_LARGE) | (large ? RECIPE_LARGE : 0));
    view.init = viewRecipeButtonInit;
    view.viewData = &data;
    view.viewStyle = large ? &buttonStyleLarge : &buttonStyleSmall;
    view.childData = &child;
    view.name = buttonNames[index];
    return &view;
}

void userscreen_setRecipeButtonEnabled(uint8_t index, bool enabled) {
    if (index >= USERSCREEN_RECIPE_BUTTONS) return;
    if (enabled) {
        buttonData[index].properties |= VIEW_ENABLED;
    } else {
        buttonData[index].properties &= static_cast<uint16_t>(~VIEW_ENABLED);
    }
}

// ---------------------------------------------------------------- large cup and allergens

void userscreen_prepareLargeCup(int16_t cupY, int16_t textY, uint16_t image, bool veganLink) {
    onVeganClicked = nullptr;
    bitmapMemory_Release(&largeCupImage.bitmap);
    bitmapMemory_Release(&veganImage.bitmap);
    bitmapMemory_Release(&cupLogoImage.bitmap);
    bitmapMemory_Release(&largeCupShadowImage.bitmap);
    veganImage.glowData = nullptr;
    userscreen_recipeNameView.marginY = textY;
    if (image != 0) {
        largeCupImage.resourceIndex = image;
        userscreen_largeCupView.marginY = USERSCREEN_LARGE_CUP_IMAGE_Y;
        largeCupData.properties |= VIEW_VISIBLE;
        largeCupShadowData.properties &= static_cast<uint16_t>(~VIEW_VISIBLE);
        cupLogoData.properties &= static_cast<uint16_t>(~(VIEW_VISIBLE | VIEW_ENABLED));
        veganData.properties &= static_cast<uint16_t>(~(VIEW_VISIBLE | VIEW_ENABLED));
    } else {
        const recipe_t* recipe = selectedRecipe;
        largeCupImage.resourceIndex = recipe != nullptr ? recipe_getRecipeIcon(recipe, true) : 0;
        userscreen_largeCupView.marginY = cupY;
        largeCupData.properties |= VIEW_VISIBLE;
        userscreen_largeCupShadowView.marginY = cupY;
        largeCupShadowData.properties |= VIEW_VISIBLE;

        const bool hasCounterpart = recipe != nullptr && recipe->veganRecipeLink != 0 &&
                                    recipe_getRecipeById(recipe->veganRecipeLink) != nullptr;
        const bool showVegan = recipe != nullptr && (rcu_getVeganIconSelected(recipe) || hasCounterpart);
        if (showVegan) {
            veganData.properties |= VIEW_VISIBLE;
            userscreen_veganView.marginX = static_cast<int16_t>(300 + recipe->veganIconHorizontal);
            userscreen_veganView.marginY = static_cast<int16_t>(cupY + recipe->veganIconVertical);
            if (veganLink && hasCounterpart) {
                // The deselect glow on the vegan recipe, the select glow otherwise.
                veganGlow.minAlpha = recipe_isVeganRecipe(recipe) ? 60 : 120;
                veganGlow.maxAlpha = recipe_isVeganRecipe(recipe) ? 160 : 255;
                veganImage.glowData = &veganGlow;
                veganData.properties |= VIEW_ENABLED;
            } else {
                veganData.properties &= static_cast<uint16_t>(~VIEW_ENABLED);
            }
        } else {
            veganData.properties &= static_cast<uint16_t>(~(VIEW_VISIBLE | VIEW_ENABLED));
        }

        if (recipe != nullptr && mdu_mustShow(SHOW_CUPLOGO) && res_getSelectedLogoName(RES_LOGO_CUP) != nullptr) {
            cupLogoData.properties |= VIEW_VISIBLE;
            userscreen_cupLogoView.marginX = static_cast<int16_t>(300 + recipe->HorizontalPosition);
            userscreen_cupLogoView.marginY = static_cast<int16_t>(cupY - recipe->VerticalPosition);
        } else {
            cupLogoData.properties &= static_cast<uint16_t>(~(VIEW_VISIBLE | VIEW_ENABLED));
        }
    }
    setViewText(&userscreen_recipeNameView, selectedRecipe != nullptr ? recipe_getName(selectedRecipe) : nullptr);
}

const char* userscreen_getAllergensText() { return allergensSentence; }

void userscreen_setOnVeganClicked(void (*callback)()) { onVeganClicked = callback; }

void userscreen_renderAllergensMessage() {
    allergensSentence[0] = '\0';
    if (!mdu_mustShow(SHOW_ALLERGY_INFO) || selectedRecipe == nullptr) {
        setViewText(&userscreen_allergensView, nullptr);
        return;
    }
    const char* names[RECIPE_MAX_ALLERGENS] = {};
    uint8_t count = recipe_getAllergens(selectedRecipe, names);
    diag_logmsg(LOG_VIEWS | LOG_DEBUG, "%d allergens", count);
    if (count > 4) count = 4;
    const char* contains = userscreen_text("4.9");
    const char* andText = userscreen_text("4.9.0");
    char* text = allergensSentence;
    const size_t size = sizeof allergensSentence;
    switch (count) {
        case 1:
            std::snprintf(text, size, "%s %s", contains, names[0]);
            break;
        case 2:
            std::snprintf(text, size, "%s %s %s %s", contains, names[0], andText, names[1]);
            break;
        case 3:
            std::snprintf(text, size, "%s %s,^%s %s %s", contains, names[0], names[1], andText, names[2]);
            break;
        case 4:
            std::snprintf(text, size, "%s %s,^%s, %s %s %s", contains, names[0], names[1], names[2], andText,
                          names[3]);
            break;
        default:
            text[0] = '\0';
            break;
    }
    setViewText(&userscreen_allergensView, text);
    // Below the cup, under the recipe name.
    userscreen_allergensView.marginY = static_cast<int16_t>(userscreen_recipeNameView.marginY + 40);
}

// ---------------------------------------------------------------- LEDs

void userscreen_setDispenseLeds(T_LEDS_PHASE phase) {
    const recipe_t* recipe = selectedRecipe;
    const uint8_t left = usesLeftOutlet(recipe) ? 100 : 0;
    const uint8_t right = usesRightOutlet(recipe) ? 100 : 0;
    bool blink = false;
    if (phase == LEDS_BEFORE_BREW) {
        blink = mdu_getDispenseBlinkBeforeBrew() && (mdu_isDuoModel() || right != 0);
    } else if (phase == LEDS_DURING_BREW) {
        blink = mdu_getDispenseBlinkDuringBrew();
    }
    if (blink) {
        const uint16_t time = static_cast<uint16_t>(mda_getDispenseLedBlinkTime());
        dispense_blinkLeftLed(0, left, time);
        dispense_blinkRightLed(0, right, time);
    } else {
        dispense_setLeftLed(left);
        dispense_setRightLed(right);
    }
}

void userscreen_setDispenseLedsSteady(uint8_t level) {
    dispense_setLeftLed(level);
    dispense_setRightLed(mdu_isDuoModel() ? level : 0);
}

// ---------------------------------------------------------------- time-outs and language

bool userscreen_userscreenTimePassed(int32_t idle) { return idle > static_cast<int32_t>(mda.FineTuneTimeOut) * 1000; }

bool userscreen_screensaverTimePassed(int32_t idle) { return idle > static_cast<int32_t>(getScreenSaverTime()) * 1000; }

void userscreen_setTemporaryLanguageTime(uint32_t ms) {
    temporaryLanguageMs = ms;
    temporaryLanguageArmed = true;
    diag_logmsg(LOG_VIEWS | LOG_DEBUG, "temporary language for %dms", static_cast<int>(ms));
}

bool userscreen_temporaryLanguageTimePassed(int32_t idle) {
    if (!temporaryLanguageArmed || idle < 0 || static_cast<uint32_t>(idle) <= temporaryLanguageMs) return false;
    temporaryLanguageArmed = false;
    return true;
}

void userscreen_restoreLanguage() {
    if (selectedRecipe != nullptr) return;
    const uint8_t primary = mdu_getPrimaryLanguage();
    if (tlf_getSelectedLanguage() == primary) return;
    if (tlf_selectLanguage(primary)) {
        diag_logmsg(LOG_VIEWS | LOG_DEBUG, "back to the primary language %d", primary);
        screens_recreateScreen();
    }
}

// ---------------------------------------------------------------- drawing

void userscreen_drawLowerBar() {
    draw_fillRectangle(USERSCREEN_LOWER_BAR_X, USERSCREEN_LOWER_BAR_Y, USERSCREEN_LOWER_BAR_WIDTH,
                       USERSCREEN_LOWER_BAR_HEIGHT, USERSCREEN_LOWER_BAR_COLOR);
}

void userscreen_clearScreen() { draw_fillScreen(0x000000); }

void userscreen_fillBackGround() { draw_fillScreen(sharedStyle.normalBgColor); }

// ---------------------------------------------------------------- routing

void userscreen_checkError() {
    if (!remote_hasFailureWarningLevel()) return;
    if (remote_isFailureInfo()) {
        enter_infoScreen();
    } else if (remote_hasFailureErrorLevel()) {
        enter_remote_error_screen();
    } else if (remote_isFailureDoorOpen()) {
        enter_doorOpenScreen();
    } else if (remote_isFailureDripTrayFull()) {
        enter_dripTrayFullScreen();
    } else {
        enter_mustCleanRinseScreen();
    }
}

void userscreen_checkEcoStandby() {
    if (remote_isEcoActive()) {
        screens_toNextScreen(&screen_eco_callback);
    } else if (remote_isStandbyActive()) {
        screens_toNextScreen(&screen_standby_callback);
    } else if (remote_isBlockingActive()) {
        screens_toNextScreen(&screen_blocked_callback);
    }
}

// ---------------------------------------------------------------- slideshow

bool userscreen_setFirstSlide(bool forBrewScreen) {
    slideshow.active = false;
    slideshow.running = false;
    slideshow.selection = forBrewScreen ? SLIDESHOW_SELECTION_BREWSCREEN : SLIDESHOW_SELECTION_SCREENSAVER;
    uint32_t length = 0;
    const uint8_t* image = slideshow_getFirstImage(slideshow.selection, &length);
    if (image == nullptr) {
        diag_logmsg(LOG_VIEWS | LOG_NOTICE, "Slideshow set but no images available");
        return false;
    }
    uint8_t interval = 0;
    uint8_t transit = 0;
    uint8_t effect = 0;
    if (forBrewScreen) {
        interval = mdu.BrewScreenSlideshowInterval;
        transit = mdu.BrewScreenSlideTransitTime;
        effect = mdu.BrewScreenSlideshowEffect;
    } else {
        interval = mdu.SlideshowIdleTime;
        transit = mdu.SlideshowTransitionTime;
        effect = mdu.ScreensaverSlideShowEffect;
    }
    slideshow.intervalMs = static_cast<uint16_t>(interval * 100);
    slideshow.transitionMs = static_cast<uint16_t>(transit * 100);
    slideshow.effect = effect == SLIDESHOW_FADE ? SLIDESHOW_FADE : SLIDESHOW_SLIDE;
    slideshow.reference = msTicker.load();
    slideshow.armed = image;
    slideshow.armedLength = length;
    slideshow.current = &userscreen_slide1View;
    slideshow.next = &userscreen_slide2View;
    slide1Data.properties |= VIEW_VISIBLE;
    slide2Data.properties |= VIEW_VISIBLE;
    slideshow.active = true;
    return true;
}

T_SLIDESHOW_STATE userscreen_setNextSlide() {
    if (!slideshow.active) return SLIDESHOW_IDLE;
    const uint16_t now = msTicker.load();
    // 1.
    if (static_cast<uint16_t>(now - slideshow.reference) > slideshow.intervalMs) {
        slideshow.reference = static_cast<uint16_t>(slideshow.reference + slideshow.intervalMs);
        if (!slideshow.running && slideshow.armed == nullptr) {
            slideshow.armed = slideshow_getNextImage(slideshow.selection, &slideshow.armedLength);
        }
    }
    // 2.
    if (!slideshow.running && slideshow.armed != nullptr) {
        if (!viewImageSelectAnotherImageFromFile(slideshow.next, slideshow.armed, slideshow.armedLength, true, 100)) {
            return SLIDESHOW_IDLE;
        }
        slideshow.armed = nullptr;
        T_IMAGE_VIEW* current = static_cast<T_IMAGE_VIEW*>(slideshow.current->childData);
        T_IMAGE_VIEW* next = static_cast<T_IMAGE_VIEW*>(slideshow.next->childData);
        slideshow.current->marginX = 0;
        if (slideshow.effect == SLIDESHOW_FADE) {
            slideshow.next->marginX = 0;
            current->alpha = 255;
            next->alpha = 0;
        } else {
            slideshow.next->marginX = -SCREEN_WIDTH;
            current->alpha = 255;
            next->alpha = 255;
        }
        slideshow.start = now;
        slideshow.running = true;
        return SLIDESHOW_TRANSITION;
    }
    if (!slideshow.running) return SLIDESHOW_IDLE;
    // 3.
    T_IMAGE_VIEW* current = static_cast<T_IMAGE_VIEW*>(slideshow.current->childData);
    T_IMAGE_VIEW* next = static_cast<T_IMAGE_VIEW*>(slideshow.next->childData);
    const uint16_t p = static_cast<uint16_t>(now - slideshow.start);
    const uint16_t t = slideshow.transitionMs;
    // A transition time of 0 ends the transition at once.
    if (t == 0 || p >= t) {
        if (slideshow.effect == SLIDESHOW_FADE) {
            current->alpha = 0;
            next->alpha = 255;
        } else {
            slideshow.current->marginX = SCREEN_WIDTH;
            slideshow.next->marginX = 0;
        }
        T_VIEW* swap = slideshow.current;
        slideshow.current = slideshow.next;
        slideshow.next = swap;
        slideshow.running = false;
        return SLIDESHOW_TRANSITION_DONE;
    }
    if (slideshow.effect == SLIDESHOW_FADE) {
        current->alpha = static_cast<int16_t>(255 - static_cast<int32_t>(p) * 255 / t);
        next->alpha = static_cast<int16_t>(static_cast<int32_t>(p) * 255 / t);
    } else {
        const int16_t x = static_cast<int16_t>(static_cast<int32_t>(p) * SCREEN_WIDTH / t);
        slideshow.current->marginX = x;
        slideshow.next->marginX = static_cast<int16_t>(x - SCREEN_WIDTH);
    }
    return SLIDESHOW_TRANSITION;
}

bool userscreen_slideshowActive() { return slideshow.active; }

void userscreen_stopSlideshow() {
    slideshow.active = false;
    slideshow.running = false;
    slideshow.armed = nullptr;
}
