// The drink screens without a controller: the brew and payment services and
// the cup sensors are fakes behind the screens' service table, the recipes
// are built in the RAM images, and the screen manager runs headless.
#include "viewTestSupport.h"
#include "support/touchui_stack.h"

#include "bsp/cupInputs.h"
#include "config/mduSettings.h"
#include "config/modelFiles.h"
#include "config/recipes.h"
#include "font/chr.h"
#include "font/font.h"
#include "main_application.h"
#include "remote/remoteService_pay.h"
#include "remote/remoteService_ready.h"
#include "screens/drinkScreens.h"
#include "screens/recipeScreen.h"
#include "screens/screens.h"
#include "screens/userscreen.h"
#include "src/translations.h"
#include "views/viewImage.h"
#include "views/viewRecipeButton.h"
#include "views/viewRectButton.h"
#include "views/viewSlidebar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

using namespace view_test;

namespace {

// SetUp stores this in failureValue, with the flags cleared, so that a test does not begin in the
// failure state another test left behind.
constexpr int32_t NO_FAILURE = 116;

// ---- Fake services ----------------------------------------------------------

struct Fake {
    // The counters go up by one for each call a screen makes; the other fields are the answers the
    // screens poll. A test sets an answer, runs a pass and then reads the counters.
    int starts = 0;
    int stops = 0;
    int initPayments = 0;
    int cancels = 0;
    bool finished = false;
    bool cancelled = false;
    uint8_t progress = 0;
    uint8_t payment = REMOTE_PAYMENT_IDLE;
    bool cup[3] = {false, false, false};
    bool missing = false;
};
// The services are plain function pointers without a context argument, so they share this one
// object. Assigning Fake() clears counters and answers together, also halfway through a test.
Fake fake;

// The recipe is ignored, so a count in starts says that a brew was started, not which one.
void fStart(const recipe_t*) { ++fake.starts; }
void fStop() { ++fake.stops; }
bool fFinished() { return fake.finished; }
bool fCancelled() { return fake.cancelled; }
uint8_t fProgress() { return fake.progress; }
// Starting a payment wipes an earlier outcome. A test must therefore set fake.payment after the
// screen has been entered, or the value is lost.
void fInitPayment() {
    ++fake.initPayments;
    fake.payment = REMOTE_PAYMENT_IDLE;
}
void fCancel() { ++fake.cancels; }
uint8_t fPayment() { return fake.payment; }
// The range check comes first, so an input outside 0..2 reads as no cup instead of indexing past
// the array.
bool fCup(int input) { return input >= 0 && input < 3 && fake.cup[input]; }
bool fMissing() { return fake.missing; }
// The initialiser is positional: the functions must stand in the order of the fields of
// T_DRINK_SERVICES. Several share a signature, so a swap of, say, fFinished and fCancelled would
// still compile.
const T_DRINK_SERVICES fakeServices = {fStart, fStop, fFinished, fCancelled, fProgress,
                                       fInitPayment, fCancel, fPayment, fCup, fMissing};

// ---- The screen the tests start from ------------------------------------------

const T_VIEW* const homeViews[] = {nullptr};
// The view list ends at its first nullptr, so this screen has no views at all and leaves the
// shared views untouched.
const T_VIEW* const* homeCreate(const screen_callback_s*, uint16_t*) { return homeViews; }
const screen_callback_s homeScreen = {"home", homeCreate, nullptr, nullptr, nullptr, nullptr};

// ---- Recipes ----------------------------------------------------------------------

// Canister contents: 1 coffee, 2 sugar, 3 milk, 4 cacao, 5 soup.
void setCanister(uint8_t canister, uint8_t content) {
    // A byte pointer is needed because the offset below counts in bytes, not in whole variant
    // records.
    uint8_t* v = reinterpret_cast<uint8_t*>(&mvu.variant);
    // The factors are reached as consecutive bytes from FactorTimeToGramsIngredient1 on, with
    // canister counted from 0. Inserting a field between them in the record would break this.
    v[offsetof(modelVariantMvd_s, FactorTimeToGramsIngredient1) + canister] = 10;
    // The word holds three bits per canister, canister 0 lowest. The old bits are cleared first,
    // so a second call for the same canister replaces its content instead of mixing with it. The
    // four calls in SetUp give 1 + (3 << 3) + (2 << 6) + (4 << 9) = 2201.
    uint32_t range = rec_get32(mvu.variant.CanisterRangeConfiguration);
    range &= ~(7u << (3 * canister));
    range |= static_cast<uint32_t>(content & 7) << (3 * canister);
    rec_set32(mvu.variant.CanisterRangeConfiguration, range);
}

// Appends behind the recipes already present and returns a pointer into rcu, so the caller can go
// on filling the record in place. Clearing rcu resets the count too, and the next recipe then
// lands in slot 0 again.
recipe_t* addRecipe(uint8_t n) {
    const uint8_t at = rcu.variant.NrRecipes;
    recipe_t& r = rcu.recipes[at];
    std::memset(&r, 0, sizeof r);
    // The tests link recipes by n, not by slot: a link of 12 means the recipe with Id 1200, even
    // when it stands in slot 1.
    rec_set16(r.Id, static_cast<uint16_t>(n * 100));
    r.Active = 1;
    // One size and one cup make a plain recipe: no size to choose and no jug. Tests that need
    // either raise these fields afterwards.
    r.CupSizes = 1;
    r.Multicup = 1;
    rcu.variant.NrRecipes = static_cast<uint8_t>(at + 1);
    return &r;
}

// The recipe may be fine-tuned on canister c (0..5).
void tunable(recipe_t* r, uint8_t canister) {
    // One bit per canister, added to those already set: canisters 0 and 2 give 0x05. The cast is
    // there because the OR is computed as int.
    r->RangeConfiguration = static_cast<uint8_t>(r->RangeConfiguration | (1u << canister));
    (&r->RangeIngredient1)[canister] = 5;
}

// Common ground for the screen tests. SetUp fills the settings and recipe records, installs the
// fakes and starts the screen manager on the home screen; a test then selects a recipe, enters a
// screen and moves time on with pass(). Nothing runs by itself between passes, so each time-out
// and screen change happens at a known step.
struct DrinkScreens : ::testing::Test {
    HeadlessFrame frame{0xFF000000};
    TouchBuilder touch;
    // Optional, so that SetUp can create it after the records and services are in place and
    // TearDown can end it at a chosen moment.
    std::optional<touchui_test::HeadlessScreen> glass;

    // The order counts: the records are cleared before setCanister writes into them, the fakes are
    // installed before screens_init, and the log is cleared last so that Logged() finds only what
    // the test itself caused.
    void SetUp() override {
        std::memset(&mdu, 0, sizeof mdu);
        std::memset(&mvu, 0, sizeof mvu);
        std::memset(&mdm, 0, sizeof mdm);
        std::memset(&rcu, 0, sizeof rcu);
        // canisters: 0 coffee, 1 milk, 2 sugar, 3 cacao
        setCanister(0, 1);
        setCanister(1, 3);
        setCanister(2, 2);
        setCanister(3, 4);
        std::memset(&mda, 0, sizeof mda);
        // High enough that the short passes on the fine-tune screen do not use it up; the blend
        // test lowers it to 1 to see the time-out.
        mda.FineTuneTimeOut = 60;
        mdu_setCupSizeActive(true);
        setRecipeReadyDelayTime(20);
        // jugs of 2..4 cups
        const T_MDM_TRIPLE_INFO* cups = rec_findTriple(MDM_MULTICUP_LIMITS);
        // The place of the limits comes from the settings table, not from a fixed offset. Without
        // the entry the pointer arithmetic below would have no base, hence the assert.
        ASSERT_NE(cups, nullptr);
        uint8_t* triple = reinterpret_cast<uint8_t*>(&mdm) + cups->offset;
        triple[0] = 1;
        // The entry's maxWidth tells how the maximum is stored: as two bytes through rec_set16 or
        // as a single byte. Either way the 4 goes right behind the first byte.
        if (cups->maxWidth == 2) rec_set16(triple + 1, 4); else triple[1] = 4;
        // Cup size and fine-tuning are set back through their own functions, so that a choice made
        // in an earlier test does not shift the start values here.
        recipe_setCupSize(NORMAL_CUP_SIZE);
        recipe_clearFinetuneValues();
        fake = Fake();
        drinkScreens_setServices(&fakeServices);
        glass.emplace();
        // A fixed start time makes the time-outs independent of the tests that ran before.
        SetTicker(1000);
        remote_statusRecord()->failureValue = NO_FAILURE;
        remote_statusRecord()->failureFlags = 0;
        remote_statusRecord()->machineModeValue = 1;
        screens_init(&homeScreen);
        frameDone();
        ClearLog();
    }
    // The fakes are taken off the screens before the display goes, so the table does not stay
    // installed after the test.
    void TearDown() override {
        drinkScreens_setServices(nullptr);
        glass.reset();
    }
    void frameDone() { glass->paint(); }
    // The clock moves before the task runs, so the task already sees the new time. Painting
    // follows only if the pass invalidated the screen.
    void pass(uint16_t ms = 10) {
        Tick(ms);
        screens_task();
        if (screen_isInvalidated()) frameDone();
    }
    // The time passed is n times ms, but in steps: passes(24, 100) is 2400 ms with 24 chances for
    // the screen to react, unlike one pass of 2400 ms.
    void passes(int n, uint16_t ms = 10) {
        for (int i = 0; i < n; ++i) pass(ms);
    }
    std::string active() { return screens_activeScreen() != nullptr ? screens_activeScreen()->name : "none"; }
    // The change is carried out by screens_task, not by the request. Two passes also cover a
    // screen that asks for another one as soon as it is entered.
    void go(const screen_callback_s* screen) {
        screens_toNextScreen(screen);
        passes(2);
    }
    // The size is put back to normal as well, since an earlier step may have left another one
    // chosen.
    void select(recipe_t* r) {
        userscreen_setRecipe(r);
        recipe_setCupSize(NORMAL_CUP_SIZE);
    }
    bool visible(const T_VIEW* v) { return (v->viewData->properties & VIEW_VISIBLE) != 0; }
    bool enabled(const T_VIEW* v) { return (v->viewData->properties & VIEW_ENABLED) != 0; }
    // childData carries no type; the cast holds because the views finetune_sliderView returns are
    // slide bars.
    const T_SLIDEBAR_VIEW* bar(uint8_t row) {
        return static_cast<const T_SLIDEBAR_VIEW*>(finetune_sliderView(row)->childData);
    }
    // Turns a text id into the index that userscreen_getInstructionText returns, so that the two
    // can be compared.
    int16_t text(const char* id) { return userscreen_textIndex(id); }
};

// ---- Fine-tune rows ----------------------------------------------------------------

TEST_F(DrinkScreens, SliderRowsByCountWithTheirLimitsAndStartValues) {
    // Each case builds one recipe, lets the screen code lay out its rows and reads them back as a
    // string of five characters, which is then compared as a whole.
    struct Case {
        const char* name;
        uint8_t canisters;  // bits: 0 coffee, 1 milk, 2 sugar, 3 cacao
        bool jug;
        const char* rows;   // per row: '-' hidden, or C coffee, M milk, S sugar, A cacao, N cups
    };
    // One row goes to the middle, two go to rows 1 and 3, three to rows 0, 2 and 4. The mask 0x5
    // has bits 0 and 2 set, coffee and sugar, which gives "-C-S-".
    const Case cases[] = {
        {"coffee", 0x1, false, "--C--"},
        {"coffee, sugar", 0x5, false, "-C-S-"},
        {"coffee, cacao, milk", 0xB, false, "C-A-M"},
        // Three ingredients and the cups of a jug: more than three rows do not exist.
        {"jug with three", 0x7, true, "C-M-S"},
        {"jug with one", 0x1, true, "-C-N-"},
        {"nothing", 0x0, false, "-----"},
    };
    // With the link off no ingredient can be taken down to 0, so the ingredient sliders must start
    // at a minimum of 1. SwitchRecipe covers the other setting.
    mdu_setLinkMilkSugarRecipesActive(false);
    for (const Case& c : cases) {
        std::memset(&rcu, 0, sizeof rcu);
        recipe_t* r = addRecipe(1);
        for (uint8_t i = 0; i < 4; ++i) {
            if (c.canisters & (1u << i)) tunable(r, i);
        }
        if (c.jug) {
            r->Multicup = 4;
            r->RecipeKeyFunction = 0;
        }
        select(r);
        // Works on the selected recipe, so it has to come after select().
        finetune_setDefaultSlidersSettings();
        std::string rows;
        for (uint8_t row = 0; row < FINETUNE_ROWS; ++row) {
            const T_VIEW* slider = finetune_sliderView(row);
            // A hidden row must hide its two buttons as well, or they would be left standing
            // without a slider.
            if (!visible(slider)) {
                rows += '-';
                EXPECT_FALSE(visible(finetune_reduceView(row))) << c.name << " row " << int(row);
                EXPECT_FALSE(visible(finetune_increaseView(row))) << c.name << " row " << int(row);
                continue;
            }
            EXPECT_EQ(slider->viewData->width, 364) << c.name;
            switch (finetune_rowIngredient(row)) {
            case INGREDIENT_COFFEE: rows += 'C'; break;
            case INGREDIENT_MILK: rows += 'M'; break;
            case INGREDIENT_SUGAR: rows += 'S'; break;
            case INGREDIENT_CACOA: rows += 'A'; break;
            case INGREDIENT_NO_OF_CUPS: rows += 'N'; break;
            default: rows += '?'; break;
            }
            const T_SLIDEBAR_VIEW* b = bar(row);
            // The cups row has limits of its own: it begins at 2, as one cup is no jug, and its
            // single bar sets it apart from the five bars of an ingredient.
            if (finetune_rowIngredient(row) == INGREDIENT_NO_OF_CUPS) {
                EXPECT_EQ(b->noOfBars, 1) << c.name;
                EXPECT_EQ(b->minSelection, 2) << c.name;
                EXPECT_EQ(b->selection, 4) << c.name;
            } else {
                EXPECT_EQ(b->noOfBars, 5) << c.name;
                EXPECT_EQ(b->maxSelection, 5) << c.name;
                EXPECT_EQ(b->minSelection, 1) << c.name << ": no switch recipe";
                // Ingredients start in the middle at 3, but sugar starts at its minimum of 1.
                EXPECT_EQ(b->selection, finetune_rowIngredient(row) == INGREDIENT_SUGAR ? 1 : 3) << c.name;
            }
            EXPECT_TRUE(enabled(finetune_increaseView(row))) << c.name;
            // The expectation is derived from the slider: sugar at 1 with minimum 1 has its reduce
            // button off, coffee at 3 has it on.
            EXPECT_EQ(enabled(finetune_reduceView(row)), b->selection > b->minSelection) << c.name;
        }
        EXPECT_EQ(rows, c.rows) << c.name;
    }
    // The number of cups of the fine-tuning follows the jug.
    EXPECT_EQ(recipe_getFinetuneNrCups(), 1);
}

// A black coffee linked to a coffee with milk: milk can go to 0 there and
// back; the switch happens at 0, and a failed switch puts the slider back.
struct SwitchRecipe : DrinkScreens {
    recipe_t* white = nullptr;
    recipe_t* black = nullptr;
    // The base SetUp comes first because it clears the records. Link and recipes must be ready
    // before the fine-tune screen is entered, as the limits checked later depend on them.
    void SetUp() override {
        DrinkScreens::SetUp();
        mdu_setLinkMilkSugarRecipesActive(true);
        white = addRecipe(1);
        tunable(white, 0);
        tunable(white, 1);
        // The link goes by recipe number and runs both ways: white names 2, black names 1. Without
        // the way back, milk could not be raised from 0 again.
        white->AdditiveMilk = 2;
        black = addRecipe(2);
        tunable(black, 0);
        black->AdditiveMilk = 1;
        select(white);
        go(&screen_finetune_callback);
        ASSERT_EQ(active(), "finetune screen");
    }
    // Looks the row up instead of fixing it, since the place depends on the number of ingredients.
    // Hidden rows are skipped because their ingredient does not count; 0xFF means no milk row.
    uint8_t milkRow() {
        for (uint8_t row = 0; row < FINETUNE_ROWS; ++row)
            if (visible(finetune_sliderView(row)) && finetune_rowIngredient(row) == INGREDIENT_MILK) return row;
        return 0xFF;
    }
};

TEST_F(SwitchRecipe, MilkToZeroSwitchesAndAFailedSwitchRollsBack) {
    const uint8_t row = milkRow();
    ASSERT_NE(row, 0xFF);
    // The linked recipe lowers the minimum to 0; in the row test without links it is 1.
    EXPECT_EQ(bar(row)->minSelection, 0);
    EXPECT_EQ(bar(row)->selection, 3);
    T_VIEW* slider = finetune_sliderView(row);
    // Two steps take milk from 3 to 1, still within the white recipe. The next step down is the
    // one that needs the switch.
    viewSlideBarSelectPrevious(slider);
    viewSlideBarSelectPrevious(slider);
    EXPECT_EQ(bar(row)->selection, 1);
    EXPECT_TRUE(Logged("Slider for MILK set to 1"));
    EXPECT_EQ(userscreen_getRecipe(), white);

    // The linked recipe is not active: the switch fails and the slider stays.
    black->Active = 0;
    viewSlideBarSelectPrevious(slider);
    EXPECT_EQ(bar(row)->selection, 1);
    EXPECT_EQ(userscreen_getRecipe(), white);
    EXPECT_FALSE(Logged("switchRecipe to 2"));

    // Active: milk at 0 is the black coffee; the reduce button is off at 0.
    black->Active = 1;
    viewSlideBarSelectPrevious(slider);
    EXPECT_EQ(bar(row)->selection, 0);
    EXPECT_EQ(userscreen_getRecipe(), black);
    EXPECT_TRUE(Logged("switchRecipe to 2"));
    EXPECT_FALSE(enabled(finetune_reduceView(row)));

    // And back from 0.
    viewSlideBarSelectNext(slider);
    EXPECT_EQ(bar(row)->selection, 1);
    EXPECT_EQ(userscreen_getRecipe(), white);
    EXPECT_TRUE(enabled(finetune_reduceView(row)));
}

// ---- Slide bar -----------------------------------------------------------------------

int barCalls = 0;
uint8_t barNew = 0, barOld = 0;
void onBar(T_VIEW*, uint8_t n, uint8_t o) {
    ++barCalls;
    barNew = n;
    barOld = o;
}

// Works on views built on the stack, without fixture or screen manager, so the slide bar functions
// are tested by themselves.
TEST(SlideBar, LimitsStepsAndSelect) {
    const T_VIEW_STYLE style = {0x111111, 0x222222, 0x333333, 0xFFFFFF, 0xFFFFFF, 0x888888, 24};
    // The values 1, 5 and 9 are minimum, maximum and start selection. The start lies above the
    // maximum on purpose, to see the init bring it back to 5.
    T_SLIDEBAR_VIEW child = {30, 10, 5, 1, 5, 9, 0, onBar, nullptr};
    // The height is left at 0 because the init has to fill it in from the slide bar's own 30.
    T_VIEW_DATA data = {364, 0, nullptr, VIEW_VISIBLE};
    T_VIEW view = {viewSlidebarInit, 0, 0, &data, &style, &child, nullptr, "bar"};
    barCalls = 0;
    viewSlidebarInit(&view);
    EXPECT_EQ(child.selection, 5) << "limited to the maximum";
    EXPECT_EQ(data.height, 30);
    viewSlideBarSelectNext(&view);
    EXPECT_EQ(child.selection, 5);
    EXPECT_EQ(barCalls, 0) << "no step beyond the maximum";
    viewSlideBarSelectPrevious(&view);
    EXPECT_EQ(child.selection, 4);
    EXPECT_EQ(barCalls, 1);
    EXPECT_EQ(barNew, 4);
    EXPECT_EQ(barOld, 5);
    viewSlidebarSelect(&view, 9);
    EXPECT_EQ(child.selection, 4) << "above the maximum: ignored";
    // Selecting directly brings the bar to its minimum without a callback, so barCalls must still
    // be 1 after the refused step below.
    viewSlidebarSelect(&view, 1);
    viewSlideBarSelectPrevious(&view);
    EXPECT_EQ(child.selection, 1) << "not below the minimum";
    EXPECT_EQ(barCalls, 1) << "select has no callback";
    // Without a style the bar is off.
    T_VIEW bare = {viewSlidebarInit, 0, 0, &data, nullptr, &child, nullptr, "bare"};
    viewSlidebarInit(&bare);
    EXPECT_EQ(data.properties, 0);
}

// The fly-in of a single outlet icon: integer terms in their order, at the
// target after 2000 ms.
TEST(FineTuneMovement, CurvesInIntegerOrder) {
    // The horizontal offset starts at -280 and ends at 0, where the icon is in place.
    EXPECT_EQ(finetune_curveL(0), -280);
    EXPECT_EQ(finetune_curveL(1000), -80);  // -60 + 260 - 280
    EXPECT_EQ(finetune_curveL(333), -200);  // -6 + 86 - 280
    EXPECT_EQ(finetune_curveL(2000), 0);
    // The second argument is the target. The curve starts 150 above that value, 217 + 150 = 367,
    // passes below it on the way (209 at 1000 ms) and ends exactly on it.
    EXPECT_EQ(finetune_curveY(0, 217), 367);
    EXPECT_EQ(finetune_curveY(1000, 217), 209);  // 83 - 241 + 150 + 217
    EXPECT_EQ(finetune_curveY(2000, 189), 189);
}

// ---- Blend --------------------------------------------------------------------------

TEST_F(DrinkScreens, BlendPutsTheOriginalFirstAndPicksTheDecafPicture) {
    mdu_setLinkBlendSelectActive(true);
    recipe_t* coffee = addRecipe(1);
    recipe_t* decaf = addRecipe(12);
    // setCanister counts from 0 while the ContentCanister fields count from 1, so canister 4 here
    // goes with ContentCanister5 below.
    setCanister(4, 1);
    mvu.variant.ContentCanister1 = 3;
    mvu.variant.ContentCanister5 = 10;  // decaf
    coffee->unit1.IngredientA = 5;
    decaf->unit3.IngredientA = 5;
    coffee->StandardDecaf = 12;
    decaf->StandardDecaf = 1;
    decaf->blendSizeMilk = 16;  // not the original blend
    recipe_t* first = nullptr;
    recipe_t* second = nullptr;
    // Called with either recipe of the pair, the result must be the same, so the order does not
    // depend on which one the customer chose.
    blend_chooseRecipes(decaf, &first, &second);
    EXPECT_EQ(first, coffee);
    EXPECT_EQ(second, decaf);
    blend_chooseRecipes(coffee, &first, &second);
    EXPECT_EQ(first, coffee);
    EXPECT_EQ(second, decaf);
    // The picture follows the content of the canister: 10 gives 49, and changing it to 11 gives 68
    // for the same recipe.
    EXPECT_EQ(blend_secondPicture(decaf), 49);
    mvu.variant.ContentCanister5 = 11;
    EXPECT_EQ(blend_secondPicture(decaf), 68);

    // The screen keeps its own previous screen across a return; its
    // time-out goes back there.
    select(decaf);
    go(&screen_blend_callback);
    ASSERT_EQ(active(), "blend screen");
    // Fine-tune now lies between the two visits to blend. If the return overwrote the stored
    // previous screen, the time-out would not end at home.
    go(&screen_finetune_callback);
    screens_toPreviousScreen(&screen_blend_callback);
    passes(2);
    ASSERT_EQ(active(), "blend screen");
    mda.FineTuneTimeOut = 1;
    // Three passes of 600 ms make 1800 ms, enough for the time-out of 1 to end and the screen to
    // change.
    passes(3, 600);
    EXPECT_EQ(active(), "home");
}

// ---- Start button --------------------------------------------------------------------

TEST(StartButton, EnabledByInstructionAndPrepaidCredit) {
    // The cases spell out one rule: pressStart must be set, and credit matters only when prepay
    // and mustPay are both set. So {true, true, true, false} is off, and any one of those two
    // conditions missing turns it on.
    struct Case {
        bool pressStart, prepay, mustPay, enough, enabled;
    };
    const Case cases[] = {
        {true, false, false, false, true},  {true, false, true, false, true},  {true, true, false, false, true},
        {true, true, true, false, false},   {true, true, true, true, true},    {false, false, false, true, false},
        {false, true, true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(finetune_startEnabled(c.pressStart, c.prepay, c.mustPay, c.enough), c.enabled)
            << c.pressStart << c.prepay << c.mustPay << c.enough;
    }
}

TEST_F(DrinkScreens, FreeDrinkStartsTheBrewAndGoesToTheBrewScreen) {
    recipe_t* r = addRecipe(1);
    tunable(r, 0);
    select(r);
    go(&screen_finetune_callback);
    ASSERT_EQ(active(), "finetune screen");
    EXPECT_TRUE(enabled(finetune_startView()));
    // Entering the fine-tune screen resets the payment, once, even for a drink that costs nothing.
    EXPECT_EQ(fake.initPayments, 1);
    // The handler is called directly, without a touch. For an ordinary recipe the value 0 starts
    // the brew; for push and hold, 1 is the press and 0 the release.
    finetune_startView()->onChosen(finetune_startView(), 0);
    passes(2);
    EXPECT_EQ(fake.starts, 1);
    EXPECT_EQ(active(), "brew screen");
}

// Push and hold: the press starts, the release stops and finishes; leaving
// the screen while held stops the brew as well.
TEST_F(DrinkScreens, PushAndHoldPressReleaseAndLeaving) {
    recipe_t* r = addRecipe(1);
    r->PushAndHold = 1;
    select(r);
    go(&screen_finetune_callback);
    T_VIEW* start = finetune_startView();
    // This property makes the button report press and release separately, which push and hold
    // depends on.
    EXPECT_NE(start->viewData->properties & BUTTON_REPORT_HOLD, 0);
    start->onChosen(start, 1);
    pass();
    EXPECT_EQ(fake.starts, 1);
    // While the button is held the screen must stay, because the release still has to reach this
    // same button.
    EXPECT_EQ(active(), "finetune screen") << LogText();
    start->onChosen(start, 0);
    passes(2);
    EXPECT_EQ(fake.stops, 1);
    EXPECT_EQ(active(), "finished screen");
    EXPECT_FALSE(finishedScreen_showsCancelled());

    // Held while the screen is left another way: the guard stops it.
    fake = Fake();
    select(r);
    go(&screen_finetune_callback);
    // The pointer from the first visit is still good: the start button is the same view object
    // each time the screen is entered.
    start->onChosen(start, 1);
    pass();
    go(&homeScreen);
    EXPECT_EQ(fake.stops, 1);

    // The cup taken away while held: stopped, finished as cancelled.
    fake = Fake();
    select(r);
    go(&screen_finetune_callback);
    start->onChosen(start, 1);
    pass();
    // Set after the brew has started, so that it counts as a cup taken away and not as one that
    // was never there.
    fake.missing = true;
    passes(2);
    EXPECT_EQ(fake.stops, 1);
    EXPECT_EQ(active(), "finished screen");
    EXPECT_TRUE(finishedScreen_showsCancelled());
}

// ---- Cup sizes ----------------------------------------------------------------------

TEST_F(DrinkScreens, CupSizeLayouts) {
    // An image of 0 means not checked. With two sizes it is the first button that disappears, so
    // the other two keep their index and with it their size.
    struct Case {
        const char* name;
        uint8_t sizes;
        uint8_t multicup;
        int16_t y[3];  // 0: hidden
        uint16_t image[2];
        uint16_t offset[2];
        const char* instruction;
    };
    const Case cases[] = {
        {"jug", 3, 4, {245, 535, 0}, {61, 62}, {217, 217}, "4.8.6"},
        {"3 sizes", 3, 1, {175, 395, 650}, {7, 6}, {141, 179}, "4.8"},
        {"2 sizes", 2, 1, {0, 250, 503}, {0, 6}, {0, 179}, "4.8"},
    };
    for (const Case& c : cases) {
        std::memset(&rcu, 0, sizeof rcu);
        recipe_t* r = addRecipe(1);
        r->CupSizes = c.sizes;
        r->Multicup = c.multicup;
        // The layout is called directly, without entering the screen; false asks for buttons
        // without prices.
        cupsize_layout(r, false);
        for (uint8_t i = 0; i < 3; ++i) {
            const T_VIEW* v = cupsize_sizeView(i);
            if (c.y[i] == 0) {
                EXPECT_FALSE(visible(v)) << c.name << " " << int(i);
                continue;
            }
            EXPECT_TRUE(visible(v) && enabled(v)) << c.name << " " << int(i);
            EXPECT_EQ(v->marginY, c.y[i]) << c.name << " " << int(i);
            const auto* b = static_cast<const T_RECIPE_BUTTON_VIEW*>(v->childData);
            // On this screen recipeNumber carries the index of the size, not a recipe, so a choice
            // can be turned back into a cup size.
            EXPECT_EQ(b->recipeNumber, i) << "the button's size";
            EXPECT_EQ(b->renderedPrice, nullptr) << "no prices";
            // The arrays hold two entries, so the index is tested first; the third button's image
            // and text offset are not checked.
            if (i < 2 && c.image[i] != 0) {
                EXPECT_EQ(b->resourceIndex, c.image[i]) << c.name << " " << int(i);
                EXPECT_EQ(b->textOffset, c.offset[i]) << c.name << " " << int(i);
            }
        }
        EXPECT_EQ(userscreen_getInstructionText(), text(c.instruction)) << c.name;
    }
}

TEST_F(DrinkScreens, CupSizeShowsPricesOnlyWhenPaidAndSkipsSingleSizes) {
    recipe_t* r = addRecipe(1);
    r->CupSizes = 3;
    // Each size has a price of its own, so a button without one would show up in the loop below.
    rec_set16(r->PriceHighSmall, 100);
    rec_set16(r->PriceHighNormal, 150);
    rec_set16(r->PriceHighLarge, 200);
    cupsize_layout(r, true);
    for (uint8_t i = 0; i < 3; ++i) {
        EXPECT_NE(static_cast<const T_RECIPE_BUTTON_VIEW*>(cupsize_sizeView(i)->childData)->renderedPrice, nullptr);
    }
    // One size: the screen returns at once and is never drawn.
    r->CupSizes = 1;
    select(r);
    // The count before the change is the baseline: a rise of exactly one proves that the cup size
    // screen did not ask for a drawing.
    const uint32_t before = screens_drawRequests();
    screens_toNextScreen(&screen_cupsize_callback);
    // A single pass instead of go(), to catch the moment at which the cup size screen has already
    // asked for the home screen but the change is not made yet.
    pass();
    EXPECT_EQ(screens_pendingScreen(), &homeScreen);
    pass();
    EXPECT_EQ(active(), "home");
    EXPECT_EQ(screens_drawRequests(), before + 1) << "only the home screen drew";
}

// ---- Payment ------------------------------------------------------------------------

struct Payment : DrinkScreens {
    // Brings the screen up with a brew just started and the payment idle. The tests go on from
    // there by changing fake.payment.
    void SetUp() override {
        DrinkScreens::SetUp();
        select(addRecipe(1));
        enter_paymentScreen(PAYMENT_STARTED);
        passes(2);
        ASSERT_EQ(active(), "payment screen");
    }
    // Searches the views of the active screen by name, up to the closing nullptr. The result is
    // nullptr if there is no such view, so a test has to check it before use.
    const T_VIEW* cancelButton() {
        for (const T_VIEW* const* v = screens_activeViews(); *v != nullptr; ++v)
            if (std::string(getViewName(*v)) == "cancel") return *v;
        return nullptr;
    }
};

TEST_F(Payment, StartsOnceOffersCancelOnceAndShowsTheFailure) {
    EXPECT_EQ(fake.starts, 1);
    EXPECT_EQ(fake.initPayments, 1);
    const T_VIEW* cancel = cancelButton();
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(visible(cancel));

    // Cancel appears once the payment is pending, not on entry, when there is nothing to cancel
    // yet.
    fake.payment = REMOTE_PAYMENT_PENDING;
    pass();
    EXPECT_TRUE(visible(cancel) && enabled(cancel));
    // The list hands out const views while the handler wants a writable one, hence the cast.
    cancel->onChosen(const_cast<T_VIEW*>(cancel), 0);
    EXPECT_EQ(fake.cancels, 1);
    EXPECT_FALSE(visible(cancel));
    // The payment is still pending during these passes, so the button would come back if the
    // screen did not remember that it was already offered.
    passes(3);
    EXPECT_FALSE(visible(cancel)) << "shown once";

    // A return to the screen (a popup, a state screen) does not start again.
    screens_toPreviousScreen(&screen_payment_callback);
    passes(2);
    EXPECT_EQ(fake.starts, 1);

    fake.payment = REMOTE_PAYMENT_FAILED;
    pass();
    EXPECT_EQ(paymentScreen_state(), WAIT_A_LITTLE_WHILE);
    EXPECT_EQ(userscreen_getInstructionText(), text("4.1.5"));
    // After 2400 ms the failure text is still up, and within another 200 ms the screen has gone,
    // so the wait lies between the two.
    passes(24, 100);
    EXPECT_EQ(active(), "payment screen");
    passes(2, 100);
    EXPECT_EQ(active(), "recipe screen");
    EXPECT_EQ(fake.stops, 0) << "the payment screen never stops the brew";
}

TEST_F(Payment, PaidGoesToTheBrewScreenAndATouchEndsTheWait) {
    fake.payment = REMOTE_PAYMENT_SUCCESSFUL;
    passes(2);
    EXPECT_EQ(active(), "brew screen");
    EXPECT_EQ(brewScreen_state(), PREPARING);

    // The new entry sets the payment back to idle, so the success from the first half does not
    // carry over.
    enter_paymentScreen(PAYMENT_STARTED);
    passes(2);
    fake.payment = REMOTE_PAYMENT_FAILED;
    // These 300 ms are far short of the wait of more than 2400 ms, so the change after the touch
    // can only come from the touch.
    passes(3, 100);
    EXPECT_EQ(active(), "payment screen");
    touch.Down(300, 100);
    pass();
    touch.Up();
    passes(2);
    EXPECT_EQ(active(), "recipe screen");
    EXPECT_EQ(fake.stops, 0);
}

// ---- Brew ---------------------------------------------------------------------------

TEST_F(DrinkScreens, BrewEndsFinishedOnlyWithTheRingCompleteAndCancelledOtherwise) {
    recipe_t* r = addRecipe(1);
    select(r);
    go(&screen_brew_callback);
    ASSERT_EQ(active(), "brew screen");
    // Finished and 100 percent together are not enough: the ring moves towards the reported
    // progress over several passes and has to arrive first.
    fake.progress = 100;
    fake.finished = true;
    pass();
    EXPECT_EQ(active(), "brew screen") << "the ring is still moving";
    // Up to 4 s in steps of 40 ms give the ring time to fill.
    passes(100, 40);
    EXPECT_EQ(active(), "finished screen");
    EXPECT_FALSE(finishedScreen_showsCancelled());

    // The cup is taken away: stop once, the finished test waits a pass.
    fake = Fake();
    select(r);
    go(&screen_brew_callback);
    fake.progress = 40;
    fake.missing = true;
    // Finished is set in the same pass as the missing cup. The stop must win, or the drink would
    // end as a good one.
    fake.finished = true;
    pass();
    EXPECT_EQ(fake.stops, 1);
    EXPECT_EQ(brewScreen_state(), CANCELLING_BREW);
    EXPECT_EQ(active(), "brew screen");
    passes(2);
    EXPECT_EQ(fake.stops, 1);
    EXPECT_EQ(active(), "finished screen");
    EXPECT_TRUE(finishedScreen_showsCancelled()) << "a stopped brew ends cancelled";

    // Coming back while cancelling: the recipe screen.
    screens_toPreviousScreen(&screen_brew_callback);
    passes(2);
    EXPECT_EQ(active(), "recipe screen");

    // Cancelled by the controller.
    fake = Fake();
    select(r);
    go(&screen_brew_callback);
    fake.cancelled = true;
    passes(2);
    EXPECT_EQ(active(), "finished screen");
    EXPECT_TRUE(finishedScreen_showsCancelled());
}

// ---- Finished -------------------------------------------------------------------------

TEST_F(DrinkScreens, FinishedWaitsForTheDelayAndTheBrewsEnd) {
    select(addRecipe(1));
    // No delay: a good drink skips the screen, a cancelled one does not.
    setRecipeReadyDelayTime(0);
    // The argument tells whether the drink was cancelled; the same zero delay is tried with both
    // values.
    enter_finishedScreen(false);
    passes(2);
    EXPECT_EQ(active(), "recipe screen");
    enter_finishedScreen(true);
    passes(2);
    EXPECT_EQ(active(), "finished screen");

    setRecipeReadyDelayTime(20);  // 2 s
    enter_finishedScreen(false);
    passes(2);
    EXPECT_EQ(finishedScreen_state(), FINISHED_WAIT_A_LITTLE_WHILE);
    // 1900 ms, just under the delay of 2 s. The next three passes go beyond it, so what holds the
    // screen then is the brew that has not finished.
    passes(19, 100);
    EXPECT_EQ(active(), "finished screen");
    passes(3, 100);
    EXPECT_EQ(active(), "finished screen") << "the brew is not reported finished";
    fake.finished = true;
    pass();
    pass();
    EXPECT_EQ(active(), "recipe screen");
}

TEST_F(DrinkScreens, FinishedWithCupSensorsWaitsForTheCupWithoutTimeOut) {
    select(addRecipe(1));
    setRecipeReadyDelayTime(10);
    mdu_setUseCupSensors(true);
    // The brew has already ended and the delay is 1 s, so the cup is the one thing left to wait
    // for.
    fake.finished = true;
    fake.cup[CUP_SENSORS_SELECT] = true;
    fake.cup[CUP_SENSOR_COFFEE] = true;
    enter_finishedScreen(false);
    passes(2);
    EXPECT_EQ(finishedScreen_state(), MUST_REMOVE_CUP);
    // 20 s, twenty times the delay, show that no time-out applies while the cup stands there.
    passes(100, 200);
    EXPECT_EQ(active(), "finished screen");
    fake.cup[CUP_SENSOR_COFFEE] = false;
    passes(2);
    EXPECT_EQ(active(), "recipe screen");
}

}  // namespace

// ---- Shared views ------------------------------------------------------------------

// Each screen moves the shared instruction (and allergens) text; once it is
// left, the other customer screens find them at their own places again.
TEST_F(DrinkScreens, LeavingPutsTheSharedTextsBack) {
    const int16_t instructionY = userscreen_instructionView.marginY;
    const int16_t allergensY = userscreen_allergensView.marginY;
    recipe_t* r = addRecipe(1);
    // With a single size the cup size screen would leave at once and the check on the active
    // screen would fail.
    r->CupSizes = 3;
    tunable(r, 0);
    const screen_callback_s* const screens[] = {&screen_blend_callback, &screen_cupsize_callback,
                                                &screen_finetune_callback, &screen_payment_callback,
                                                &screen_brew_callback, &screen_finished_callback};
    for (const screen_callback_s* screen : screens) {
        select(r);
        go(screen);
        ASSERT_EQ(active(), screen->name);
        // Without this check the test would also pass for a screen that never moves the text. The
        // allergens text has no such check; only its return is tested.
        EXPECT_NE(userscreen_instructionView.marginY, instructionY) << screen->name << " moves it";
        // The home screen places no views itself, so the old positions can only come back through
        // the screen being left.
        go(&homeScreen);
        EXPECT_EQ(userscreen_instructionView.marginY, instructionY) << screen->name;
        EXPECT_EQ(userscreen_allergensView.marginY, allergensY) << screen->name;
    }
}
