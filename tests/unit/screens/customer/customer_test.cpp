// The customer screens' shared module and the recipe screen, headless. The
// controller's state, the canister levels, the cup inputs, the release rule,
// the brew start and the slideshow images are fakes (linker wraps); the
// recipes are built in rcu; texts are the built-in English ones.
#include "viewTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "bsp/cupInputs.h"
#include "config/mduSettings.h"
#include "config/modelFiles.h"
#include "config/recipes.h"
#include "config/release.h"
#include "config/slideshow.h"
#include "font/font.h"
#include "graphics/bitmapMemory.h"
#include "remote/remoteService_ready.h"
#include "remote/remoteTypes.h"
#include "screens/drinkScreens.h"
#include "drv/peripherals.h"
#include "screens/blockedScreen.h"
#include "screens/ecoScreen.h"
#include "screens/standbyScreen.h"
#include "screens/popups.h"
#include "screens/recipeScreen.h"
#include "screens/screensaverScreen.h"
#include "screens/userscreen.h"
#include "src/diagLog.h"
#include "src/translations.h"
#include "views/viewPager.h"

using namespace view_test;

// The wraps below are defined for the linker only.
#pragma GCC diagnostic ignored "-Wmissing-declarations"

namespace {

// ---------------------------------------------------------------- fakes

struct Fakes {
    // Door, payment, change and attention values that the wrapped remote functions hand to the
    // screens. The defaults describe a machine with nothing wrong.
    bool doorOpen = false;
    bool noPaymentWarning = false;
    T_ENOUGH_CHANGE change = EC_ENOUGH_CHANGE;
    bool satellite = false;
    uint16_t credit = 0;
    uint16_t tokens = 0;
    bool cashless = false;
    bool service = false, clean = false, rinse = false;
    uint8_t fill[6] = {100, 100, 100, 100, 100, 100};  // percentage per canister
    // Indexed by T_CUP_INPUT.
    bool cup[3] = {false, false, false};
    bool mustPay = false;
    bool realMustPay = false;  // release_mustPay: the real rule
    bool low = false;
    bool free = false;
    bool inMenu = false;
    int brewStarts = 0;
    // The pointer as it was passed in, so a test can compare it with the recipe inside rcu.
    const recipe_t* brewRecipe = nullptr;
    // Slideshow.
    int firstImages = 0;
    int nextImages = 0;
    // Whether the wrapped image loader reports the picture as ready to draw.
    bool imageReady = true;
    std::map<int16_t, std::string> texts;  // replaced translations
    uint16_t bundleEntries = 18;           // entries of every picture bundle
    bool eco = false;
    int leaveEco = 0;
    bool releaseTrue = false;
    bool pinRequired = false;
    int releaseStarts = 0;
    int releaseStops = 0;
    int pinRequests = 0;
    // The last PIN request. A test plays the correct PIN by calling onPin, so no PIN screen is
    // needed.
    T_PINCODE_SETTINGS pin{};
    T_PINCODE_CORRECT_CALLBACK onPin = nullptr;
    std::string sounds;  // the samples played, one digit each
};
// One global set of values, because the linker wraps are free functions with fixed signatures and
// get no fixture.
Fakes f;
// The slideshow needs a non-null image and a length; the wrapped loader does not look at the
// bytes.
const uint8_t fakePng[4] = {1, 2, 3, 4};

}  // namespace

extern "C" {
// With the linker's wrap option, calls to a symbol go to its __wrap_ version and __real_ names the
// original. The names hold the mangled signature, so changing a parameter type of a wrapped
// function means changing its name here too. The extern "C" keeps the names from being mangled
// once more.
bool __real__Z15release_mustPayv();
bool __real__Z28release_releaseConditionTruev();
bool __real__Z23release_pincodeRequiredv();
const char* __real__Z13tlf_translates(int16_t);
bool __real__Z35viewImageSelectAnotherImageFromFileP6T_VIEWPKhjbh(T_VIEW*, const uint8_t*, uint32_t, bool, uint8_t);

bool __wrap__Z24remote_isFailureDoorOpenv() { return f.doorOpen; }
bool __wrap__Z29remote_warningNoPaymentSystemv() { return f.noPaymentWarning; }
T_ENOUGH_CHANGE __wrap__Z21remote_getChangeLevelv() { return f.change; }
bool __wrap__Z23remote_satelliteFailurev() { return f.satellite; }
uint16_t __wrap__Z16remote_getCreditv() { return f.credit; }
uint16_t __wrap__Z16remote_getTokensv() { return f.tokens; }
bool __wrap__Z22remote_cashlessPaymentv() { return f.cashless; }
bool __wrap__Z29remote_attentionServiceActivev() { return f.service; }
bool __wrap__Z27remote_attentionCleanActivev() { return f.clean; }
bool __wrap__Z27remote_attentionRinseActivev() { return f.rinse; }
// Below the threshold counts as in need of a refill and the level itself does not: a fill of 10
// against a threshold of 10 gives false. Numbers from 6 up are outside fill and give false as
// well.
bool __wrap__Z29srv_canisterNeedsToBeRefilledhh(uint8_t c, uint8_t threshold) { return c < 6 && threshold > f.fill[c]; }
bool __wrap__Z21cup_isSensorActivated11T_CUP_INPUT(T_CUP_INPUT input) {
    // Checks the range first, since the input is used as an index; anything outside reads as not
    // activated.
    return input >= 0 && input < 3 && f.cup[input];
}
// realMustPay switches this rule and the two release rules below to the real code together, so
// that they are tested as a set.
bool __wrap__Z15release_mustPayv() { return f.realMustPay ? __real__Z15release_mustPayv() : f.mustPay; }
void __wrap__Z24remote_startBrewSequencePK8recipe_s(const recipe_t* recipe) {
    // Nothing is brewed; the count and the recipe tell whether and with what a brew was started.
    f.brewStarts++;
    f.brewRecipe = recipe;
}
bool __wrap__Z21remote_pricePolicyLowv() { return f.low; }
bool __wrap__Z22remote_pricePolicyFreev() { return f.free; }
bool __wrap__Z13remote_inMenuv() { return f.inMenu; }
// These failures and warnings stay off for the whole file, so they cannot change the instruction
// or the screen under test.
bool __wrap__Z27remote_hasFailureErrorLevelv() { return false; }
bool __wrap__Z20remote_isFailureInfov() { return false; }
bool __wrap__Z28remote_isFailureDripTrayFullv() { return false; }
bool __wrap__Z25remote_warningCleanActivev() { return false; }
bool __wrap__Z25remote_warningRinseActivev() { return false; }
bool __wrap__Z29remote_hasFailureWarningLevelv() { return false; }
bool __wrap__Z18remote_isEcoActivev() { return f.eco; }
void __wrap__Z19remote_leaveEcoModev() { f.leaveEco++; }
void __wrap__Z29release_startReleaseConditionv() { f.releaseStarts++; }
void __wrap__Z28release_stopReleaseConditionv() { f.releaseStops++; }
bool __wrap__Z28release_releaseConditionTruev() {
    return f.realMustPay ? __real__Z28release_releaseConditionTruev() : f.releaseTrue;
}
bool __wrap__Z23release_pincodeRequiredv() {
    return f.realMustPay ? __real__Z23release_pincodeRequiredv() : f.pinRequired;
}
void __wrap__Z26popup_showUsePincodeScreenPFvvEPK18T_PINCODE_SETTINGS(T_PINCODE_CORRECT_CALLBACK onCorrect,
                                                                     const T_PINCODE_SETTINGS* settings) {
    // Keeps a copy of the settings, which stays readable after the caller has returned, and shows
    // nothing.
    f.pinRequests++;
    f.pin = *settings;
    f.onPin = onCorrect;
}
bool __wrap__Z22remote_isStandbyActivev() { return false; }
bool __wrap__Z23remote_isBlockingActivev() { return false; }
const uint8_t* __wrap__Z23slideshow_getFirstImage21T_SLIDESHOW_SELECTIONPj(T_SLIDESHOW_SELECTION, uint32_t* length) {
    f.firstImages++;
    // The length pointer is optional.
    if (length != nullptr) *length = sizeof fakePng;
    return fakePng;
}
const uint8_t* __wrap__Z22slideshow_getNextImage21T_SLIDESHOW_SELECTIONPj(T_SLIDESHOW_SELECTION, uint32_t* length) {
    f.nextImages++;
    if (length != nullptr) *length = sizeof fakePng;
    return fakePng;
}
bool __wrap__Z35viewImageSelectAnotherImageFromFileP6T_VIEWPKhjbh(T_VIEW*, const uint8_t*, uint32_t, bool,
                                                                  uint8_t) {
    // Reports the picture as ready or not without decoding it, so a test decides when a slide may
    // start.
    return f.imageReady;
}
// The same entry count for every picture bundle, whatever category is asked for.
uint16_t __wrap__Z28res_getNoOfCategoryResourcesh(uint8_t) { return f.bundleEntries; }
// Appends the sample number, so one string shows both the order and the number of sounds, and an
// empty one means silence.
void __wrap__Z10audio_playt(uint16_t sample) { f.sounds += std::to_string(sample); }
const char* __wrap__Z13tlf_translates(int16_t index) {
    // Replaced texts win over the real table. The returned pointer belongs to the map in f and
    // ends with the next SetUp.
    auto it = f.texts.find(index);
    return it != f.texts.end() ? it->second.c_str() : __real__Z13tlf_translates(index);
}
}

namespace {

int16_t idx(const char* id) { return tlf_indexFromString(id); }

// ---------------------------------------------------------------- fixture

struct Customer : ::testing::Test {
    // Also called by the tests in their case loops, so a case starts from the same fakes, settings
    // and module state and does not inherit the one before.
    void SetUp() override {
        f = Fakes();
        // Zeroed settings mean options off and no recipes; the lines further down set just what
        // the tests rely on.
        std::memset(&mdu, 0, sizeof mdu);
        std::memset(&mda, 0, sizeof mda);
        std::memset(&rcu, 0, sizeof rcu);
        tlf_init();
        bitmapMemory_InitMemory();
        font_loadBuiltInFonts();
        // Two decimals, so a price of 120 is written as 1,20.
        mdu.PointPosition = 2;
        mdu.PaymentSystem = PAYMENT_SYSTEM_MDB;
        // With 10 and 25 a fill of 5 is empty, 20 is almost empty and 100 is neither.
        mda.CanisterEmptyLevel = 10;
        mda.CanisterAlmostEmptyLevel = 25;
        // Cup size, fine tuning and the selected recipe live in the modules and outlast a test, so
        // they are put back by hand.
        recipe_setCupSize(NORMAL_CUP_SIZE);
        recipe_clearFinetuneValues();
        userscreen_setRecipe(nullptr);
        SetTicker(1000);
        ClearLog();
    }

    // A recipe with Id id x 100 on button position, priced 120 (normal,
    // high price) using canister 0.
    recipe_t* addRecipe(uint8_t id, uint8_t position, uint16_t price = 120) {
        // Appends to rcu. The pointer stays usable until the next SetUp, which zeroes the records
        // and the count.
        recipe_t& r = rcu.recipes[rcu.variant.NrRecipes++];
        std::memset(&r, 0, sizeof r);
        rec_set16(r.Id, static_cast<uint16_t>(id * 100));
        r.Active = 1;
        // Positions count from 1, while the button views are fetched by index from 0: position 1
        // is button 0.
        r.ScreenPosition = position;
        // The three sizes cost the same, so the selected cup size does not influence a price
        // check.
        rec_set16(r.PriceHighNormal, price);
        rec_set16(r.PriceHighSmall, price);
        rec_set16(r.PriceHighLarge, price);
        r.unit1.IngredientA = 5;  // canister 0
        return &r;
    }

    // Runs the recipe screen's creation as the manager does.
    const T_VIEW* const* createRecipeScreen(const screen_callback_s* previous = &screen_update_callback) {
        // The default previous screen makes this a fresh entry at page 0; a null one is a popup
        // return, which keeps the page.
        uint16_t state = 1;
        const T_VIEW* const* list = screen_main_callback.onCreate(previous, &state);
        viewsInit(list);
        return list;
    }
    // Runs the handler once at the present ticker. The result tells whether something to draw has
    // changed. The idle time is a copy, so what the handler does to it is not seen here.
    bool pass(int32_t idle) {
        int32_t value = idle;
        return screen_main_callback.handler(Now(), &value);
    }
    // Draws the pager until its glide ends.
    void settlePager() {
        HeadlessFrame frame;
        T_VIEW* pager = recipeScreen_pagerView();
        // The limit of 50 draws turns a glide that does not end into a failed test instead of a
        // hang.
        for (int i = 0; i < 50 && !viewpagerIdle(pager); i++) {
            pager->viewData->methods->onDraw(pager, &kScreen, 0, 0);
        }
        ASSERT_TRUE(viewpagerIdle(pager));
    }
};

// ---------------------------------------------------------------- availability

struct AvailabilityCase {
    const char* name;
    bool active;
    bool doorOpen;
    uint16_t price;
    T_ENOUGH_CHANGE change;
    bool noPaymentSystem;  // MDB with the warning (free vend off)
    bool freeVend;
    uint8_t canisterFill;  // canister 0, which the recipe uses
    bool teaModule;
    bool satellite;
    bool external;
    bool available;
};

TEST_F(Customer, AvailabilityNeedsAllFiveRules) {
    // Rows differ from the plain one in what they test. Lacking change blocks a priced drink, but
    // not a free one or one under free vend. A canister exactly at the empty level is still good.
    // A satellite failure blocks external products, and only with a tea module connected.
    const AvailabilityCase cases[] = {
        {"plain", true, false, 120, EC_ENOUGH_CHANGE, false, false, 100, false, false, false, true},
        {"inactive", false, false, 120, EC_ENOUGH_CHANGE, false, false, 100, false, false, false, false},
        {"door open", true, true, 120, EC_ENOUGH_CHANGE, false, false, 100, false, false, false, false},
        {"no change, priced", true, false, 120, EC_OUT_OF_CHANGE, false, false, 100, false, false, false, false},
        {"no change, free drink", true, false, 0, EC_OUT_OF_CHANGE, false, false, 100, false, false, false, true},
        {"no change, free vend", true, false, 120, EC_OUT_OF_CHANGE, false, true, 100, false, false, false, true},
        {"almost no change", true, false, 120, EC_ALMOST_OUT_OF_CHANGE, false, false, 100, false, false, false, true},
        {"no payment system", true, false, 120, EC_ENOUGH_CHANGE, true, false, 100, false, false, false, false},
        {"canister empty", true, false, 120, EC_ENOUGH_CHANGE, false, false, 5, false, false, false, false},
        {"canister at the level", true, false, 120, EC_ENOUGH_CHANGE, false, false, 10, false, false, false, true},
        {"satellite down, external", true, false, 120, EC_ENOUGH_CHANGE, false, false, 100, true, true, true, false},
        {"satellite down, own product", true, false, 120, EC_ENOUGH_CHANGE, false, false, 100, true, true, false,
         true},
        {"no tea module", true, false, 120, EC_ENOUGH_CHANGE, false, false, 100, false, true, true, true},
    };
    for (const AvailabilityCase& c : cases) {
        // Starts the case afresh; without it the recipes of earlier cases would add up in rcu.
        SetUp();
        recipe_t* r = addRecipe(1, 1, c.price);
        r->Active = c.active ? 1 : 0;
        r->externalProduct = c.external ? 1 : 0;
        f.doorOpen = c.doorOpen;
        f.change = c.change;
        f.noPaymentWarning = c.noPaymentSystem;
        mdu.FreeDispense = c.freeVend ? 1 : 0;
        f.fill[0] = c.canisterFill;
        // Set after SetUp, which has cleared the option in mdu.
        mdu_setTeaModuleConnected(c.teaModule);
        f.satellite = c.satellite;
        EXPECT_EQ(recipeScreen_isRecipeAvailable(r), c.available) << c.name;
    }
}

TEST_F(Customer, AvailabilityIsRecomputedWhenTheMachineStateChanges) {
    addRecipe(1, 1);
    createRecipeScreen();
    // Index 0 is screen position 1; false asks for the button of the small icon layout.
    T_VIEW* button = userscreen_getRecipeButtonView(0, false);
    pass(0);
    // Shows that the button was enabled before, so that the disabled state below is a real change.
    EXPECT_NE(button->viewData->properties & VIEW_ENABLED, 0);
    // No change: the button is disabled on the next pass, not only at creation.
    f.change = EC_OUT_OF_CHANGE;
    // The pass reports a change, as a button has to be drawn differently.
    EXPECT_TRUE(pass(0));
    EXPECT_EQ(button->viewData->properties & VIEW_ENABLED, 0);
    f.change = EC_ENOUGH_CHANGE;
    pass(0);
    EXPECT_NE(button->viewData->properties & VIEW_ENABLED, 0);
    // The satellite with a tea module, for an external product.
    mdu_setTeaModuleConnected(true);
    // The three conditions belong together: the same drink stays available if it is not external
    // or if no tea module is connected.
    rcu.recipes[0].externalProduct = 1;
    f.satellite = true;
    EXPECT_TRUE(pass(0));
    EXPECT_EQ(button->viewData->properties & VIEW_ENABLED, 0);
    // The door.
    f.satellite = false;
    // Enables the button again before the door opens, so that the door alone accounts for the next
    // change.
    pass(0);
    f.doorOpen = true;
    pass(0);
    EXPECT_EQ(button->viewData->properties & VIEW_ENABLED, 0);
    // The door also replaces the instruction text, not just the button state.
    EXPECT_EQ(userscreen_getInstructionText(), idx("4.13.0.1"));
}

// ---------------------------------------------------------------- instruction text

struct InstructionCase {
    // A mix of conditions that hold at the same time and the one text that must win.
    const char* name;
    bool doorOpen;
    bool noPaymentSystem;
    bool mustPay;
    T_ENOUGH_CHANGE change;
    T_MAIN_INSTRUCTION instruction;
    bool directChoice;
    const char* text;
};

TEST_F(Customer, InstructionTextFollowsThePartsOrder) {
    // The first rows set several conditions at once, so they test the order and not just the
    // texts. In the last two nothing has to be paid, and then the missing change does not matter.
    const InstructionCase cases[] = {
        {"door first", true, true, true, EC_OUT_OF_CHANGE, MAIN_INSTRUCTION_PAY, true, "4.13.0.1"},
        {"then no payment system", false, true, true, EC_OUT_OF_CHANGE, MAIN_INSTRUCTION_PAY, true, "4.13.5"},
        {"no change", false, false, true, EC_OUT_OF_CHANGE, MAIN_INSTRUCTION_CHOOSE, false, "4.13.6"},
        {"almost no change", false, false, true, EC_ALMOST_OUT_OF_CHANGE, MAIN_INSTRUCTION_CHOOSE, false, "4.1.3"},
        {"exact money", false, false, true, EC_ENOUGH_CHANGE, MAIN_INSTRUCTION_PAY_EXACT, false, "4.1.3"},
        {"pay", false, false, true, EC_ENOUGH_CHANGE, MAIN_INSTRUCTION_PAY, false, "4.1.4"},
        {"choose and pay", false, false, true, EC_ENOUGH_CHANGE, MAIN_INSTRUCTION_CHOOSE_AND_PAY, true, "4.1.1"},
        {"choose", false, false, true, EC_ENOUGH_CHANGE, MAIN_INSTRUCTION_CHOOSE, true, "4.1"},
        {"free, direct choice", false, false, false, EC_OUT_OF_CHANGE, MAIN_INSTRUCTION_PAY, true, "4.6.6"},
        {"free", false, false, false, EC_OUT_OF_CHANGE, MAIN_INSTRUCTION_PAY, false, "4.1"},
    };
    for (const InstructionCase& c : cases) {
        SetUp();
        f.doorOpen = c.doorOpen;
        f.noPaymentWarning = c.noPaymentSystem;
        f.mustPay = c.mustPay;
        f.change = c.change;
        mdu_setRecipeOverviewInstruction(c.instruction);
        mdu_setDirectChoiceEnabled(c.directChoice);
        EXPECT_EQ(recipeScreen_rightInstructionText(), idx(c.text)) << c.name;
        // The change level is logged when the decision gets as far as looking at it. So the log
        // shows that door, missing payment system and free drinks are settled before that.
        const bool levelLogged = Logged("enoughChangeLevel: " + std::to_string(c.change), LOG_VIEWS | LOG_DEBUG);
        EXPECT_EQ(levelLogged, c.mustPay && !c.doorOpen && !c.noPaymentSystem) << c.name;
    }
}

TEST_F(Customer, NoPaymentSystemNeedsMdbAndFreeVendOff) {
    f.noPaymentWarning = true;
    // The warning alone is not enough: with another payment system than MDB the normal text stays.
    mdu.PaymentSystem = PAYMENT_SYSTEM_G13;
    EXPECT_EQ(recipeScreen_rightInstructionText(), idx("4.1"));
    mdu.PaymentSystem = PAYMENT_SYSTEM_MDB;
    EXPECT_EQ(recipeScreen_rightInstructionText(), idx("4.13.5"));
    // Under free vend no payment system is needed, so the text goes back to normal although the
    // warning is still on.
    mdu.FreeDispense = 1;
    EXPECT_EQ(recipeScreen_rightInstructionText(), idx("4.1"));
}

// ---------------------------------------------------------------- must pay

TEST_F(Customer, MustPayFollowsTheSelectedDrink) {
    // One selected drink together with the machine's general rule and the answer for this drink.
    struct Case {
        const char* name;
        bool selected;
        uint16_t price;
        uint8_t multicup;
        uint8_t keyFunction;
        bool releaseMustPay;
        bool mustPay;
    };
    // The drink can lift the duty to pay but not add it: a priced drink under free vend stays
    // free. A jug is free with key function 0 or 3 and is paid with 1 or 2.
    const Case cases[] = {
        {"nothing selected", false, 120, 0, 0, true, false},
        {"free drink", true, 0, 0, 0, true, false},
        {"priced", true, 120, 0, 0, true, true},
        {"priced, free vend", true, 120, 0, 0, false, false},
        {"jug, key 0", true, 120, 5, 0, true, false},
        {"jug, key 3", true, 120, 5, 3, true, false},
        {"jug, key 1", true, 120, 5, 1, true, true},
        {"jug, key 2", true, 120, 5, 2, true, true},
    };
    for (const Case& c : cases) {
        SetUp();
        recipe_t* r = addRecipe(1, 1, c.price);
        r->Multicup = c.multicup;
        r->RecipeKeyFunction = c.keyFunction;
        // The general rule comes from the fake here; its real code has a test of its own below.
        f.mustPay = c.releaseMustPay;
        userscreen_setRecipe(c.selected ? r : nullptr);
        EXPECT_EQ(userscreen_mustPay(), c.mustPay) << c.name;
    }
}

TEST_F(Customer, ReleaseMustPayIsFalseUnderFreeVendFreePolicyOrMenu) {
    // Sends the release wraps to the real functions. The inputs below are still fakes or plain
    // settings.
    f.realMustPay = true;
    EXPECT_TRUE(release_mustPay());
    // Each of the three conditions is switched on alone and off again, so each is shown to be
    // enough by itself.
    mdu.FreeDispense = 1;
    EXPECT_FALSE(release_mustPay());
    mdu.FreeDispense = 0;
    f.free = true;
    EXPECT_FALSE(release_mustPay());
    f.free = false;
    f.inMenu = true;
    EXPECT_FALSE(release_mustPay());
    // The menu is still open here: neither a release nor a release PIN may apply there.
    EXPECT_FALSE(release_releaseConditionTrue());
    EXPECT_FALSE(release_pincodeRequired());
}

// ---------------------------------------------------------------- credit text

TEST_F(Customer, CreditText) {
    // One payment situation and the complete text line expected for it.
    struct Case {
        const char* name;
        bool mustPay;
        uint16_t credit;
        uint16_t tokens;
        bool cashless;
        uint8_t currencySelect;
        bool withPrice;
        const char* text;
    };
    // Tokens take the whole line, without a price, as soon as there are some or the token symbol
    // is selected. A cashless credit of 0 is left out, while cash shows 0,00. Under free vend
    // neither credit nor price appears.
    const Case cases[] = {
        {"free vend", false, 50, 0, false, 0, true, "FREE VEND"},
        {"free vend without price", false, 50, 0, false, 0, false, "FREE VEND"},
        {"tokens at 0 with the token symbol", true, 0, 0, false, MDU_CURRENCY_TOKEN, true, "CREDIT:0 TOKEN"},
        {"tokens", true, 0, 3, false, 0, true, "CREDIT:3 TOKEN"},
        {"price and credit", true, 50, 0, false, 0, true, "PRICE: 1,20 / CREDIT:0,50"},
        {"credit only", true, 50, 0, false, 0, false, "CREDIT:0,50"},
        {"cashless at 0", true, 0, 0, true, 0, true, "PRICE: 1,20"},
        {"cashless with credit", true, 200, 0, true, 0, true, "PRICE: 1,20 / CREDIT:2,00"},
        {"cash at 0", true, 0, 0, false, 0, true, "PRICE: 1,20 / CREDIT:0,00"},
    };
    for (const Case& c : cases) {
        SetUp();
        mdu.ShowCredit = 1;
        // The default price of 120 is the 1,20 in the expected texts.
        recipe_t* r = addRecipe(1, 1);
        userscreen_setRecipe(r);
        f.mustPay = c.mustPay;
        f.credit = c.credit;
        f.tokens = c.tokens;
        f.cashless = c.cashless;
        mdu.CurrencySymbolSelect = c.currencySelect;
        // True means that there is a text to show; the argument adds the price part.
        EXPECT_TRUE(userscreen_initCreditText(c.withPrice)) << c.name;
        EXPECT_STREQ(userscreen_getCreditText(), c.text) << c.name;
    }
}

TEST_F(Customer, CreditTextIsShownOnlyWithTheOptionAndAPaymentSystem) {
    f.mustPay = true;
    f.credit = 50;
    // The option is off after SetUp; a credit alone does not bring the line up.
    EXPECT_FALSE(userscreen_initCreditText(false));  // option off
    EXPECT_STREQ(userscreen_getCreditText(), "");
    mdu.ShowCredit = 1;
    mdu.PaymentSystem = PAYMENT_SYSTEM_NONE;
    EXPECT_FALSE(userscreen_initCreditText(false));
    mdu.ExternalRelease = 1;  // paying only by external release: the token symbol
    EXPECT_TRUE(userscreen_initCreditText(false));
    // No money can be counted in this set-up, so the line counts tokens even at 0.
    EXPECT_STREQ(userscreen_getCreditText(), "CREDIT:0 TOKEN");
}

TEST_F(Customer, CreditTextIsCachedOnItsInputs) {
    mdu.ShowCredit = 1;
    f.mustPay = true;
    f.credit = 50;
    EXPECT_TRUE(userscreen_initCreditText(false));
    // Nothing has changed since the text was made, so it is not rendered again.
    EXPECT_FALSE(userscreen_updateCreditText(false));
    f.credit = 60;
    // A new credit is noticed by comparison with the values of the last rendering, without an
    // explicit call to invalidate.
    EXPECT_TRUE(userscreen_updateCreditText(false));
    EXPECT_STREQ(userscreen_getCreditText(), "CREDIT:0,60");
    EXPECT_FALSE(userscreen_updateCreditText(false));
    f.cashless = true;
    // The payment kind counts as an input of its own, since at a credit of 0 it decides what is
    // shown.
    EXPECT_TRUE(userscreen_updateCreditText(false));
    f.mustPay = false;
    EXPECT_TRUE(userscreen_updateCreditText(false));
    EXPECT_STREQ(userscreen_getCreditText(), "FREE VEND");
    // The position follows the instruction text: 65 px below it.
    userscreen_instructionView.marginY = 400;
    // The text is the same as before, and it is the moved instruction view alone that makes this
    // an update: 400 + 65 = 465.
    EXPECT_TRUE(userscreen_updateCreditText(false));
    EXPECT_EQ(userscreen_creditView.marginY, 465);
    EXPECT_FALSE(userscreen_updateCreditText(false));
}

TEST_F(Customer, CreditTextIsCutAt40BytesOnACharacterBoundary) {
    mdu.ShowCredit = 1;
    userscreen_setRecipe(addRecipe(1, 1));
    f.mustPay = true;
    f.credit = 9999;
    // "PRICE" in a longer language, with a two-byte letter around the cut.
    f.texts[idx("4.2.1")] = "PREIS F\xC3\x9CR IHR GETR\xC3\x84NK BITTE";
    // The label has 29 bytes and ": 1,20" adds 6, which makes 35. The credit part would go past
    // 40, so it is the one that is cut.
    ASSERT_TRUE(userscreen_initCreditText(true));
    const std::string text = userscreen_getCreditText();
    EXPECT_LE(text.size(), 40u);
    // The label and the price must come through whole; only what follows them may be shortened.
    EXPECT_EQ(text.rfind("PREIS F\xC3\x9CR IHR GETR\xC3\x84NK BITTE: 1,20", 0), 0u) << text;
    // No lead byte left without its continuation.
    ASSERT_FALSE(text.empty());
    // In UTF-8 a byte from 0xC0 up opens a character of several bytes. A text ending in one would
    // have lost the rest of that character.
    EXPECT_LT(static_cast<unsigned char>(text.back()), 0xC0);
}

// ---------------------------------------------------------------- allergens

TEST_F(Customer, AllergenSentencesForOneToFourAllergens) {
    struct Case {
        uint8_t bits;
        const char* text;
    };
    // Bits 0 to 3 are lactose, soya, gluten and wheat. The last name is joined with AND; from
    // three names on a ^ follows the first comma in place of a space. No bit gives no sentence at
    // all.
    const Case cases[] = {
        {0x01, "THIS RECIPE CONTAINS LACTOSE"},
        {0x03, "THIS RECIPE CONTAINS LACTOSE AND SOYA"},
        {0x07, "THIS RECIPE CONTAINS LACTOSE,^SOYA AND GLUTEN"},
        {0x0F, "THIS RECIPE CONTAINS LACTOSE,^SOYA, GLUTEN AND WHEAT"},
        {0x00, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        mdu_setShowOption(SHOW_ALLERGY_INFO, true);
        recipe_t* r = addRecipe(1, 1);
        r->AllergensInfo = c.bits;
        userscreen_setRecipe(r);
        // The message is rendered into a buffer that the getter reads, so a changed recipe or
        // option shows after the next rendering.
        userscreen_renderAllergensMessage();
        EXPECT_STREQ(userscreen_getAllergensText(), c.text);
    }
    // The option off: nothing.
    mdu_setShowOption(SHOW_ALLERGY_INFO, false);
    // Rendering with the option off must leave the buffer empty and not keep an earlier sentence.
    userscreen_renderAllergensMessage();
    EXPECT_STREQ(userscreen_getAllergensText(), "");
}

// ---------------------------------------------------------------- cup check

TEST_F(Customer, CupInstructionWhenTheCupIsMissing) {
    recipe_t* r = addRecipe(1, 1);
    userscreen_setRecipe(r);
    const int16_t def = idx("4.7");
    int16_t out = 0;
    // The init form writes its result in any case and so gives the later calls a text to compare
    // with.
    EXPECT_TRUE(userscreen_initInstructionTextConditionally(def, &out));
    EXPECT_EQ(out, def);  // sensors off
    mdu_setUseCupSensors(true);
    f.cup[CUP_SENSORS_SELECT] = true;
    // With the setting and this input on and no cup sensed, the cup counts as missing.
    EXPECT_TRUE(userscreen_isExpectedCupMissing());
    EXPECT_TRUE(Logged("cup missing", LOG_VIEWS | LOG_NOTICE));
    // The conditional form returns true when the text differs from the one already in out, so the
    // caller redraws only then.
    EXPECT_TRUE(userscreen_setInstructionTextConditionally(def, &out));
    EXPECT_EQ(out, idx("4.6"));
    EXPECT_FALSE(userscreen_setInstructionTextConditionally(def, &out));  // unchanged
    f.cup[CUP_SENSOR_WATER] = true;  // a cup under the other outlet
    EXPECT_TRUE(userscreen_setInstructionTextConditionally(def, &out));
    EXPECT_EQ(out, idx("4.6.1"));
    // The recipe is the selected one inside rcu, so the change takes effect at once: a missing jug
    // has its own text.
    r->Multicup = 5;  // a jug
    EXPECT_TRUE(userscreen_setInstructionTextConditionally(def, &out));
    EXPECT_EQ(out, idx("4.6.3"));
    f.cup[CUP_SENSOR_COFFEE] = true;  // placed
    EXPECT_FALSE(userscreen_isExpectedCupMissing());
    EXPECT_TRUE(userscreen_setInstructionTextConditionally(def, &out));
    // With the cup in place the default text comes back, whichever hint was shown before.
    EXPECT_EQ(out, def);
    EXPECT_TRUE(Logged("cup placed", LOG_VIEWS | LOG_NOTICE));
}

// ---------------------------------------------------------------- recipe screen passes

TEST_F(Customer, AttentionLineCyclesEveryTwoSeconds) {
    addRecipe(1, 1);
    f.service = true;
    f.rinse = true;
    createRecipeScreen();
    // The value before the first evaluation is neither a text index nor the 0 for no attention, so
    // the first pass is sure to see a difference.
    EXPECT_EQ(recipeScreen_attentionText(), static_cast<int16_t>(0xFFFE));
    EXPECT_TRUE(pass(0));  // the first evaluation paints at once
    // Service comes first in the cycle.
    EXPECT_EQ(recipeScreen_attentionText(), idx("4.11.6"));
    // One millisecond short of the two seconds; the Tick(1) below completes them.
    Tick(1999);
    pass(0);
    EXPECT_EQ(recipeScreen_attentionText(), idx("4.11.6"));
    Tick(1);
    EXPECT_TRUE(pass(0));  // clean is inactive: rinse
    EXPECT_EQ(recipeScreen_attentionText(), idx("4.11.2"));
    Tick(2000);
    // After rinse the cycle starts over at service, as the canisters are full.
    pass(0);
    EXPECT_EQ(recipeScreen_attentionText(), idx("4.11.6"));
    // Almost out only while none is out.
    f.service = f.rinse = false;
    // 20 lies between the empty level 10 and the almost empty level 25.
    f.fill[2] = 20;
    Tick(2000);
    pass(0);
    EXPECT_EQ(recipeScreen_attentionText(), idx("4.11.4"));
    // 5 is below the empty level. Canister 2 is still almost empty, but that message now gives
    // way.
    f.fill[3] = 5;
    Tick(2000);
    pass(0);
    EXPECT_EQ(recipeScreen_attentionText(), idx("4.11.5"));
    f.fill[2] = f.fill[3] = 100;
    Tick(2000);
    EXPECT_TRUE(pass(0));
    // 0 stands for no attention text, and reaching it counts as a change that must be drawn.
    EXPECT_EQ(recipeScreen_attentionText(), 0);
    Tick(2000);
    EXPECT_FALSE(pass(0));  // nothing changed
}

TEST_F(Customer, DemoModeHasNoAttentionCycle) {
    addRecipe(1, 1);
    mdu.DemoMode = 1;
    f.service = true;
    createRecipeScreen();
    // The demo text is there right after creation, without a pass.
    EXPECT_EQ(recipeScreen_attentionText(), idx("4.11.8"));
    Tick(2000);
    pass(0);
    // The service attention is active and the interval is over, and still the text stays.
    EXPECT_EQ(recipeScreen_attentionText(), idx("4.11.8"));
}

TEST_F(Customer, PageWalksBackAfterHalfTheScreensaverTime) {
    // Positions 1 to 13 with a gap at 7. The highest position sets the page count, not the number
    // of recipes: 13 positions at 8 a page need two pages.
    for (uint8_t p = 1; p <= 13; p++) {
        if (p != 7) addRecipe(p, p);
    }
    // 10 s, so the page goes back after 5000 ms and the screensaver comes after 10000 ms.
    mdu.ScreensaverActivationTime = 10;
    mdu.ScreensaverType = SCREENSAVER_DEFAULT;
    createRecipeScreen();
    T_VIEW* pager = recipeScreen_pagerView();
    EXPECT_EQ(static_cast<T_PAGER_VIEW*>(pager->childData)->noOfPages, 2);  // small icons: 8 a page
    viewpagerToPageRight(pager);
    // The page turn is a glide driven by drawing, so it has to be drawn to its end before the page
    // number is checked.
    settlePager();
    ASSERT_EQ(recipeScreen_currentPage(), 1);
    pass(5000);
    EXPECT_EQ(recipeScreen_currentPage(), 1);
    // One millisecond past half the time.
    pass(5001);
    EXPECT_EQ(recipeScreen_currentPage(), 0);
    // Going back to the first page is not yet a change of screen.
    EXPECT_EQ(screens_pendingScreen(), nullptr);
    // Past the screensaver time: the screensaver.
    pass(10001);
    EXPECT_EQ(screens_pendingScreen(), &screen_idle_callback);
}

// A fresh entry starts at page 0, a return from a popup (no previous
// screen) keeps the page; sound 1 only when the page really changes.
TEST_F(Customer, PageKeptOnAPopupReturnAndSoundOnARealTurn) {
    for (uint8_t p = 1; p <= 13; p++) {
        if (p != 7) addRecipe(p, p);
    }
    createRecipeScreen();
    T_VIEW* pager = recipeScreen_pagerView();
    // Creation sets up the pager and reports its page, which must not sound like a turn by the
    // user.
    EXPECT_EQ(f.sounds, "");  // the pager's first report is no turn
    viewpagerToPageRight(pager);
    settlePager();
    // One sample for the whole glide, not one for each drawn step.
    EXPECT_EQ(f.sounds, "1");
    viewpagerToPageRight(pager);  // already the last page
    EXPECT_EQ(f.sounds, "1");
    // Without a previous screen the creation counts as a popup return.
    createRecipeScreen(nullptr);
    EXPECT_EQ(recipeScreen_currentPage(), 1);
    // The kept page is restored silently.
    EXPECT_EQ(f.sounds, "1");
    createRecipeScreen(&screen_update_callback);
    EXPECT_EQ(recipeScreen_currentPage(), 0);
}

TEST_F(Customer, DoorOpenHoldsTheIdleTimeAtZero) {
    addRecipe(1, 1);
    mdu.ScreensaverActivationTime = 10;
    mdu.ScreensaverType = SCREENSAVER_DEFAULT;
    createRecipeScreen();
    f.doorOpen = true;
    // Twice the screensaver time. Without the reset this pass would start the screensaver and hide
    // the text about the door. The handler is called directly, so that the changed idle time can
    // be read.
    int32_t idle = 20000;
    screen_main_callback.handler(Now(), &idle);
    EXPECT_EQ(idle, 0);
    EXPECT_EQ(screens_pendingScreen(), nullptr);
}

TEST_F(Customer, NoScreensaverOfTypeNone) {
    addRecipe(1, 1);
    mdu.ScreensaverActivationTime = 10;
    mdu.ScreensaverType = SCREENSAVER_NONE;
    createRecipeScreen();
    // Six times the activation time: the type alone keeps the screensaver away.
    pass(60000);
    EXPECT_EQ(screens_pendingScreen(), nullptr);
}

TEST_F(Customer, LargeIconsGiveUpToSixPagesAndSmallOnlyThree) {
    // A single recipe at position 24 makes the largest count: at 4 large icons a page 24 / 4 = 6,
    // at 8 small ones 24 / 8 = 3.
    addRecipe(1, 24);
    EXPECT_EQ(recipeScreen_countPages(true), 6);
    EXPECT_EQ(recipeScreen_countPages(false), 3);
    int16_t x = 0, y = 0;
    // Index 3 in two columns is row 1, right column; y is the top 117 plus one row of 423.
    recipeScreen_buttonPosition(3, true, &x, &y);  // large, row 1 right
    EXPECT_EQ(x, 450);
    EXPECT_EQ(y, 117 + 423);
    // Index 13 less the 8 of page 0 is place 5 on its page, which is row 2, right column. The
    // coordinates are within the page, so the page number adds nothing to x.
    recipeScreen_buttonPosition(13, false, &x, &y);  // small, page 1, row 2 right
    EXPECT_EQ(x, 430);
    EXPECT_EQ(y, 147 + 2 * 199);
    // The indices run from 0 to 23, and beyond them the answer is null and not a view.
    EXPECT_EQ(userscreen_getRecipeButtonView(24, true), nullptr);
}

// ---------------------------------------------------------------- touches and selection

TEST_F(Customer, SelectingGoesWhereTheRecipeLeads) {
    // The settings and the recipe data that decide where a touch leads.
    struct Case {
        const char* name;
        uint8_t cupSizes;         // CupSizes: the number of sizes
        bool counterpart;         // a blend counterpart exists
        bool counterpartActive;   // and is available
        bool directChoice;
        bool mustPay;
        bool cupMissing;
        const screen_callback_s* screen;  // null: stays
        bool brews;
    };
    // Direct choice is looked at first: it passes over blend and cup size and brews, or goes to
    // payment, or stays when the cup is missing. Otherwise an available blend counterpart comes
    // before the cup sizes. If the counterpart is unavailable or there is just one size, the
    // choice moves on to the next screen.
    const Case cases[] = {
        {"blend", 3, true, true, false, false, false, &screen_blend_callback, false},
        {"counterpart unavailable, sizes", 3, true, false, false, false, false, &screen_cupsize_callback, false},
        {"two sizes", 2, false, false, false, false, false, &screen_cupsize_callback, false},
        {"one size", 1, false, false, false, false, false, &screen_finetune_callback, false},
        {"direct choice", 3, true, true, true, false, false, &screen_brew_callback, true},
        {"direct choice, paid", 3, false, false, true, true, false, &screen_payment_callback, false},
        {"direct choice, no cup", 3, false, false, true, false, true, nullptr, false},
    };
    for (const Case& c : cases) {
        SetUp();
        recipe_t* r = addRecipe(1, 1);
        r->CupSizes = c.cupSizes;
        // The size choice needs the option as well as recipes with volumes, so all three sizes get
        // one.
        mdu_setCupSizeActive(true);
        rec_set16(r->CupVolumeSmall, 100);
        rec_set16(r->CupVolumeNormal, 150);
        rec_set16(r->CupVolumeLarge, 200);
        if (c.counterpart) {
            recipe_t* decaf = addRecipe(2, 2);
            decaf->Active = c.counterpartActive ? 1 : 0;
            // Links the two recipes. The option set below must be on as well for the link to
            // count.
            rcu.recipes[0].StandardDecaf = 2;
            mdu_setLinkBlendSelectActive(true);
        }
        mdu_setDirectChoiceEnabled(c.directChoice);
        f.mustPay = c.mustPay;
        // One flag sets both the option and the input, with no cup sensed under the outlets.
        mdu_setUseCupSensors(c.cupMissing);
        f.cup[CUP_SENSORS_SELECT] = c.cupMissing;
        createRecipeScreen();
        T_VIEW* button = userscreen_getRecipeButtonView(0, false);
        ClearLog();
        // The cases share the manager: "stays" is no new request.
        const screen_callback_s* before = screens_pendingScreen();
        button->onChosen(button, 1);
        EXPECT_TRUE(Logged("Selected recipe no 100", LOG_VIEWS | LOG_NOTICE)) << c.name;
        // The recipe is selected in the stay case too, so the screen knows which drink waits for a
        // cup.
        EXPECT_EQ(userscreen_getRecipe(), &rcu.recipes[0]) << c.name;
        EXPECT_EQ(screens_pendingScreen(), c.screen != nullptr ? c.screen : before) << c.name;
        // Only the direct choice without payment starts the brew here; the payment screen is
        // reached without a start.
        EXPECT_EQ(f.brewStarts, c.brews ? 1 : 0) << c.name;
    }
}

TEST_F(Customer, KeyRecipesAndPinBranches) {
    // Four recipes for the four branches: the free-vend key, a jug of key function 0, a key with
    // another function, and a plain drink for the release PIN.
    recipe_t* key = addRecipe(1, 1, 0);
    key->Function = 1;
    recipe_t* jug = addRecipe(2, 2);
    jug->Multicup = 5;
    jug->RecipeKeyFunction = 0;
    recipe_t* other = addRecipe(3, 3);
    other->Function = 2;
    addRecipe(4, 4);
    createRecipeScreen();
    // Takes the screen position and turns it into the button index, which is one lower.
    auto tap = [](uint8_t position) {
        T_VIEW* button = userscreen_getRecipeButtonView(static_cast<uint8_t>(position - 1), false);
        button->onChosen(button, position);
    };
    // The free-vend key with neither condition: nothing but the touch sound.
    f.sounds.clear();
    tap(1);
    // Neither paying nor a release is active, so there is nothing to switch and no PIN is asked
    // for.
    EXPECT_EQ(f.pinRequests, 0);
    EXPECT_EQ(f.sounds, "2");
    // Paying required: the free-vend PIN starts the release.
    f.mustPay = true;
    tap(1);
    ASSERT_EQ(f.pinRequests, 1);
    EXPECT_EQ(f.pin.level, PIN_FREEVENDING);
    EXPECT_EQ(f.pin.titleTlfIndex, idx("3.12.5"));
    EXPECT_EQ(f.pin.messageTlfIndex, idx("3.12"));
    EXPECT_FALSE(f.pin.addRandomNumber);
    EXPECT_TRUE(f.pin.asPopup);
    // Plays the correct PIN; up to here the release has not been started.
    f.onPin();
    EXPECT_EQ(f.releaseStarts, 1);
    // A release running: the PIN stops it.
    f.mustPay = false;
    // The same button now finds paying not required and a release running, so its PIN callback
    // does the opposite.
    f.releaseTrue = true;
    tap(1);
    EXPECT_EQ(f.pin.titleTlfIndex, idx("3.12.6"));
    f.onPin();
    EXPECT_EQ(f.releaseStops, 1);
    // Other functions: nothing.
    const int requests = f.pinRequests;
    tap(3);
    // A count unchanged since before the touch shows that this key function asks for nothing.
    EXPECT_EQ(f.pinRequests, requests);
    EXPECT_EQ(screens_pendingScreen(), nullptr);
    // A jug of key function 0: the operator PIN with a random digit, then selected.
    tap(2);
    EXPECT_EQ(f.pin.level, PIN_OPERATOR);
    EXPECT_EQ(f.pin.titleTlfIndex, idx("3.12.4"));
    EXPECT_TRUE(f.pin.addRandomNumber);
    // The drink must not be selected while the PIN is open, or a cancelled PIN would leave it
    // chosen.
    EXPECT_EQ(userscreen_getRecipe(), nullptr);
    f.onPin();
    EXPECT_EQ(userscreen_getRecipe(), jug);
    // The release PIN: no random digit; selected and released.
    userscreen_setRecipe(nullptr);
    f.pinRequired = true;
    tap(4);
    EXPECT_EQ(f.pin.level, PIN_RELEASE);
    EXPECT_EQ(f.pin.titleTlfIndex, idx("3.12.11"));
    EXPECT_FALSE(f.pin.addRandomNumber);
    f.onPin();
    // Selection and release both hang on the same callback.
    EXPECT_EQ(userscreen_getRecipe(), &rcu.recipes[3]);
    // The second start; the first was the free-vend key's.
    EXPECT_EQ(f.releaseStarts, 2);
}

TEST_F(Customer, PricesOfAllPagesFollowTheReleaseAndThePolicy) {
    addRecipe(1, 1);
    // At 4 large icons a page, position 20 is on page 5, far from the page shown.
    recipe_t* far = addRecipe(2, 20);  // large icons: page 5 of 5
    recipe_t* key = addRecipe(3, 2);
    key->Function = 1;
    recipe_t* jug = addRecipe(4, 3);
    jug->Multicup = 5;
    jug->RecipeKeyFunction = 0;
    mdu.ShowLargeRecipeIcons = 1;
    f.mustPay = false;
    createRecipeScreen();
    EXPECT_EQ(static_cast<T_PAGER_VIEW*>(recipeScreen_pagerView()->childData)->noOfPages, 5);
    // The bitmap pointer of the button's price; null means that no price is drawn. The index
    // counts from 0, so 19 is position 20.
    auto price = [](uint8_t index) {
        return static_cast<T_RECIPE_BUTTON_VIEW*>(userscreen_getRecipeButtonView(index, true)->childData)
            ->renderedPrice;
    };
    EXPECT_EQ(price(0), nullptr);
    EXPECT_EQ(price(19), nullptr);
    f.mustPay = true;
    // One pass renders the prices of pages that are out of sight too, so that a later page turn
    // does not show old ones.
    EXPECT_TRUE(pass(0));
    EXPECT_NE(price(0), nullptr);
    EXPECT_NE(price(19), nullptr);
    // Key and jug-without-price recipes get the blank price " " (which
    // renders no bitmap), never a number.
    EXPECT_EQ(price(1), nullptr);
    EXPECT_EQ(price(2), nullptr);
    // With the same payment rule and price policy a second pass has nothing to render.
    EXPECT_FALSE(pass(0));
    // The low policy: rendered again.
    rec_set16(far->PriceLowNormal, 80);
    f.low = true;
    EXPECT_TRUE(pass(0));
    EXPECT_FALSE(pass(0));
    f.mustPay = false;
    EXPECT_TRUE(pass(0));
    // The prices go away again as soon as nothing has to be paid, on the far page too.
    EXPECT_EQ(price(19), nullptr);
}

// ---------------------------------------------------------------- eco

TEST_F(Customer, EcoLeavesOnlyOnATouchAfterTheFingerWasOff) {
    f.eco = true;
    uint16_t state = 1;
    ASSERT_NE(screen_eco_callback.onCreate(&screen_main_callback, &state), nullptr);
    // A small idle time means the finger was on the glass a moment ago.
    int32_t idle = 50;  // entered under the finger
    screen_eco_callback.handler(Now(), &idle);
    // 250 ms is still too short to count as the finger being off, so no touch can follow from it.
    idle = 250;
    screen_eco_callback.handler(Now(), &idle);
    EXPECT_EQ(f.leaveEco, 0);
    // Now the finger counts as off, and the next small idle time is a new touch.
    idle = 301;
    screen_eco_callback.handler(Now(), &idle);
    idle = 20;  // a new touch
    screen_eco_callback.handler(Now(), &idle);
    EXPECT_EQ(f.leaveEco, 1);
    screen_eco_callback.handler(Now(), &idle);
    // The leave request is sent once, although the touch goes on and the controller has not
    // answered.
    EXPECT_EQ(f.leaveEco, 1);
    // The screen waits for the controller to end the eco mode and does not leave by itself.
    EXPECT_EQ(screens_pendingScreen(), nullptr);
    f.eco = false;
    screen_eco_callback.handler(Now(), &idle);
    EXPECT_EQ(screens_pendingScreen(), &screen_main_callback);
}

// The idle screens' backlight: the model's eco or standby value only while
// the eco backlight setting is on, else dark; the blocked screen always at
// the standby value; the touch on standby brings the normal backlight back.
TEST_F(Customer, IdleScreensBacklight) {
    // One idle screen with the eco backlight setting and the backlight it must set at creation.
    struct Case {
        const char* name;
        const screen_callback_s* screen;
        bool ecoBacklightOn;
        uint8_t backlight;
    };
    // Each row expects one of the two model values set below or 0, so using the wrong value shows
    // up.
    const Case cases[] = {
        {"eco, setting on", &screen_eco_callback, true, 30},
        {"eco, setting off", &screen_eco_callback, false, 0},
        {"standby, setting on", &screen_standby_callback, true, 10},
        {"standby, setting off", &screen_standby_callback, false, 0},
        {"blocked, setting on", &screen_blocked_callback, true, 10},
        {"blocked, setting off", &screen_blocked_callback, false, 10},
    };
    for (const Case& c : cases) {
        SetUp();
        mda.EcoBacklightPwm = 30;
        mda.StandbyBacklightPwm = 10;
        mdu.BacklightPwm = 80;
        mdu_setBacklightInEcoMode(c.ecoBacklightOn);
        // Starts at the normal 80, so a screen that sets nothing fails instead of keeping a
        // fitting value.
        led_backlightIntensity(80);
        uint16_t state = 1;
        ASSERT_NE(c.screen->onCreate(&screen_main_callback, &state), nullptr) << c.name;
        EXPECT_EQ(led_getBacklightIntensity(), c.backlight) << c.name;
    }
    // Standby: the finger off for a while, then a touch: normal backlight and
    // the operator PIN, full screen, with the random digit.
    int32_t idle = 301;
    screen_standby_callback.handler(Now(), &idle);
    idle = 20;
    screen_standby_callback.handler(Now(), &idle);
    // The last case left the backlight at 10, so the normal value must come from this touch.
    EXPECT_EQ(led_getBacklightIntensity(), mdu_getBacklightPwm());
    // The count started at 0 with the last SetUp, and no screen in the loop ran its handler.
    ASSERT_EQ(f.pinRequests, 1);
    EXPECT_EQ(f.pin.level, PIN_OPERATOR);
    EXPECT_TRUE(f.pin.addRandomNumber);
    EXPECT_FALSE(f.pin.asPopup);
    EXPECT_EQ(f.pin.titleTlfIndex, idx("3.12.3"));
}

// ---------------------------------------------------------------- remote vend

TEST_F(Customer, RemoteVend) {
    // A position as received from outside with the machine state and whether the vend may start.
    struct Case {
        const char* name;
        int position;
        bool doorOpen;
        bool cupMissing;
        bool accepted;
    };
    // Positions run from 1 to 24. 0 is a case of its own, as taking 1 from it for an index would
    // wrap in 8 bits, and 255 is the largest value the argument can hold.
    const Case cases[] = {
        {"position 1", 1, false, false, true},
        {"position 24", 24, false, false, true},
        {"position 0", 0, false, false, false},
        {"position 25", 25, false, false, false},
        {"position 255", 255, false, false, false},
        {"empty position", 5, false, false, false},
        {"door open", 1, true, false, false},
        {"cup missing", 1, false, true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        recipe_t* one = addRecipe(1, 1);
        recipe_t* last = addRecipe(2, 24);
        f.doorOpen = c.doorOpen;
        mdu_setUseCupSensors(c.cupMissing);
        f.cup[CUP_SENSORS_SELECT] = c.cupMissing;
        // The recipe screen is not created here: the decision works on the records and the machine
        // state alone.
        const bool accepted = recipeScreen_onRemoteVend(static_cast<uint8_t>(c.position));
        EXPECT_EQ(accepted, c.accepted) << c.name;
        EXPECT_EQ(f.brewStarts, c.accepted ? 1 : 0) << c.name;
        if (accepted) {
            // Compares the pointer, so it must be the record at that position and not just any
            // accepted drink.
            EXPECT_EQ(f.brewRecipe, c.position == 1 ? one : last) << c.name;
            EXPECT_EQ(userscreen_getRecipe(), f.brewRecipe) << c.name;
            EXPECT_EQ(screens_pendingScreen(), &screen_brew_callback) << c.name;
            EXPECT_EQ(recipe_getCupSize(), NORMAL_CUP_SIZE);
        } else {
            // A declined vend must leave no drink selected for the next customer.
            EXPECT_EQ(userscreen_getRecipe(), nullptr) << c.name;
        }
    }
}

TEST_F(Customer, RemoteVendNeverGoesThroughPayment) {
    addRecipe(1, 1);
    // Paying is required, and the vend still goes straight to brewing, as a direct choice by touch
    // would not.
    f.mustPay = true;
    EXPECT_TRUE(recipeScreen_onRemoteVend(1));
    EXPECT_EQ(screens_pendingScreen(), &screen_brew_callback);
}

TEST_F(Customer, ScreensaverDeclinesARemoteVend) {
    addRecipe(1, 1);
    // The vend itself is refused, but the screensaver ends and the recipe screen is requested.
    EXPECT_FALSE(screensaver_onRemoteVend(1));
    EXPECT_EQ(screens_pendingScreen(), &screen_main_callback);
    EXPECT_EQ(f.brewStarts, 0);
}

// ---------------------------------------------------------------- slideshow

T_IMAGE_VIEW* imageOf(T_VIEW* view) { return static_cast<T_IMAGE_VIEW*>(view->childData); }

TEST_F(Customer, SlideshowFadeTimeline) {
    // Both times are in tenths of a second.
    mdu.SlideshowIdleTime = 50;        // 5 s
    mdu.SlideshowTransitionTime = 10;  // 1 s
    mdu.ScreensaverSlideShowEffect = SLIDESHOW_FADE;
    SetTicker(65000);  // the timeline crosses the wrap of the 16-bit ticker
    // False takes the screensaver's settings, true those of the brew screen.
    ASSERT_TRUE(userscreen_setFirstSlide(false));
    T_VIEW* a = &userscreen_slide1View;
    T_VIEW* b = &userscreen_slide2View;
    // The first call starts the transition, so it still shows the old slide fully and the new one
    // not at all.
    EXPECT_EQ(userscreen_setNextSlide(), SLIDESHOW_TRANSITION);
    EXPECT_EQ(imageOf(a)->alpha, 255);
    EXPECT_EQ(imageOf(b)->alpha, 0);
    EXPECT_EQ(a->marginX, 0);
    EXPECT_EQ(b->marginX, 0);
    Tick(250);
    EXPECT_EQ(userscreen_setNextSlide(), SLIDESHOW_TRANSITION);
    // 250 x 255 / 1000 is 63 in whole numbers. The old slide gets 255 - 63 = 192, so the two
    // alphas add up to 255.
    EXPECT_EQ(imageOf(a)->alpha, 255 - 250 * 255 / 1000);
    EXPECT_EQ(imageOf(b)->alpha, 250 * 255 / 1000);
    // 999 of the 1000 ms are gone and the transition still runs; the next millisecond ends it.
    Tick(749);
    EXPECT_EQ(userscreen_setNextSlide(), SLIDESHOW_TRANSITION);
    Tick(1);
    EXPECT_EQ(userscreen_setNextSlide(), SLIDESHOW_TRANSITION_DONE);
    EXPECT_EQ(imageOf(a)->alpha, 0);
    EXPECT_EQ(imageOf(b)->alpha, 255);
    // The end is reported by a single call; after that the slideshow rests until the next slide is
    // due.
    EXPECT_EQ(userscreen_setNextSlide(), SLIDESHOW_IDLE);
    // No further picture is fetched until the interval is over.
    EXPECT_EQ(f.nextImages, 0);
    // The next slide one interval after the first (the reference moves by
    // the interval, not to the time of the check): b is now current.
    Tick(4001);
    // 1000 + 4001 ms have passed since the first transition began, one more than the 5000 of the
    // interval.
    EXPECT_EQ(userscreen_setNextSlide(), SLIDESHOW_TRANSITION);
    EXPECT_EQ(f.nextImages, 1);
    EXPECT_EQ(imageOf(b)->alpha, 255);
    // The two views have changed roles: the one that came in is now the one going out.
    EXPECT_EQ(imageOf(a)->alpha, 0);
    Tick(500);
    userscreen_setNextSlide();
    // Half way: the outgoing slide has 255 - 127 = 128 and the incoming one 127.
    EXPECT_EQ(imageOf(b)->alpha, 255 - 500 * 255 / 1000);
    EXPECT_EQ(imageOf(a)->alpha, 500 * 255 / 1000);
}

TEST_F(Customer, SlideshowSlideTimeline) {
    // 3 s between slides, from the brew screen's own settings.
    mdu.BrewScreenSlideshowInterval = 30;
    mdu.BrewScreenSlideTransitTime = 20;  // 2 s
    mdu.BrewScreenSlideshowEffect = SLIDESHOW_SLIDE;
    ASSERT_TRUE(userscreen_setFirstSlide(true));
    T_VIEW* a = &userscreen_slide1View;
    T_VIEW* b = &userscreen_slide2View;
    EXPECT_EQ(userscreen_setNextSlide(), SLIDESHOW_TRANSITION);
    EXPECT_EQ(a->marginX, 0);
    // The new slide waits one screen width of 600 px to the left and comes in from there.
    EXPECT_EQ(b->marginX, -600);
    Tick(500);
    userscreen_setNextSlide();
    // A quarter of the 2 s moves both by 150 px. They stay exactly 600 px apart, so no gap opens
    // between them.
    EXPECT_EQ(a->marginX, 150);
    EXPECT_EQ(b->marginX, -450);
    Tick(1500);
    EXPECT_EQ(userscreen_setNextSlide(), SLIDESHOW_TRANSITION_DONE);
    // The old slide ends a full width to the right, out of sight.
    EXPECT_EQ(a->marginX, 600);
    EXPECT_EQ(b->marginX, 0);
}

TEST_F(Customer, SlideshowWaitsForTheImageThenStarts) {
    mdu.SlideshowIdleTime = 50;
    mdu.SlideshowTransitionTime = 10;
    // The loader reports not ready, as while a picture is still being decoded.
    f.imageReady = false;
    ASSERT_TRUE(userscreen_setFirstSlide(false));
    // Without its picture the transition is put off and not started with an empty slide.
    EXPECT_EQ(userscreen_setNextSlide(), SLIDESHOW_IDLE);
    Tick(300);
    f.imageReady = true;
    EXPECT_EQ(userscreen_setNextSlide(), SLIDESHOW_TRANSITION);
    // 1299 ms since the first slide was set but 999 since the transition began, so it must still
    // be running.
    Tick(999);
    EXPECT_EQ(userscreen_setNextSlide(), SLIDESHOW_TRANSITION);  // timed from the start, not the arming
}

TEST_F(Customer, SlideshowTransitionTimeZeroEndsAtOnce) {
    mdu.SlideshowIdleTime = 50;
    mdu.SlideshowTransitionTime = 0;  // imported settings may hold 0
    mdu.ScreensaverSlideShowEffect = SLIDESHOW_FADE;
    ASSERT_TRUE(userscreen_setFirstSlide(false));
    // Even without duration the first call starts the transition; the next one ends it although
    // the clock has not moved.
    EXPECT_EQ(userscreen_setNextSlide(), SLIDESHOW_TRANSITION);
    EXPECT_EQ(userscreen_setNextSlide(), SLIDESHOW_TRANSITION_DONE);
    // The new slide must be fully shown, and the position may not be worked out by dividing by the
    // time of 0.
    EXPECT_EQ(imageOf(&userscreen_slide2View)->alpha, 255);
}

// ---------------------------------------------------------------- misc

TEST_F(Customer, ThemeTablesAndClockHands) {
    // The theme supplies several colour tables. The getter returns the colour from the table
    // chosen last, so the same call gives two values below.
    mdu_setTheme(BG_GREEN);
    userscreen_useConfiguredBackGroundColor();
    EXPECT_EQ(userscreen_getBackGroundColor(), 0x274847u);
    userscreen_useConfiguredSpotColor();
    EXPECT_EQ(userscreen_getBackGroundColor(), 0x2E4644u);
    EXPECT_EQ(userscreen_getRefillScreenBackground(), 0x111F1Eu);
    // 6 degrees a minute and 1 degree for 10 s: 59 s add 5, as the rest is cut off.
    EXPECT_EQ(screensaver_minuteHandDegrees(30, 59), 30 * 6 + 5);
    // 15 o'clock is 3 on the dial, which gives 90 degrees, and 30 minutes add half a degree each,
    // 15 in all.
    EXPECT_EQ(screensaver_hourHandDegrees(15, 30), 3 * 30 + 15);
    EXPECT_EQ(screensaver_hourHandDegrees(0, 0), 0);
}

TEST_F(Customer, TemporaryLanguageTimePassesOnce) {
    // Without a time set nothing can pass, however long the idle time is.
    EXPECT_FALSE(userscreen_temporaryLanguageTimePassed(100000));
    userscreen_setTemporaryLanguageTime(5000);
    EXPECT_TRUE(Logged("temporary language for 5000ms", LOG_VIEWS | LOG_DEBUG));
    // The limit itself has not passed yet; one more millisecond is needed.
    EXPECT_FALSE(userscreen_temporaryLanguageTimePassed(5000));
    EXPECT_TRUE(userscreen_temporaryLanguageTimePassed(5001));
    // Reporting it has cleared the time, so the language is switched back once and not at each
    // later pass.
    EXPECT_FALSE(userscreen_temporaryLanguageTimePassed(6000));
}

}  // namespace
