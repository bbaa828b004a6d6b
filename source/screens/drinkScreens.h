#pragma once
// The customer's road to a drink after the recipe screen: blend choice, cup
// size, fine-tuning with the start button, payment, brewing and the
// finished screen.
#include "config/configRecords.h"
#include "screens/screens.h"

#include <cstdint>

extern const screen_callback_s screen_blend_callback;     // "blend screen"
extern const screen_callback_s screen_cupsize_callback;   // "cupsize screen"
extern const screen_callback_s screen_finetune_callback;  // "finetune screen"
extern const screen_callback_s screen_payment_callback;   // "payment screen"
extern const screen_callback_s screen_brew_callback;      // "brew screen"
extern const screen_callback_s screen_finished_callback;  // "finished screen"

// States of the payment screen; they survive popups over the screen.
enum T_PAYMENT_STATES : uint8_t {
    PAYMENT_STARTED = 0,
    PAYMENT_CANCELLED = 1,
    WAIT_A_LITTLE_WHILE = 2,
};

// States of the brew screen.
enum T_PREPARE_STATES : uint8_t {
    PREPARING = 0,
    CANCELLING_BREW = 1,
};

// States of the finished screen.
enum T_FINISHED_STATES : uint8_t {
    DONE_PREPARING = 0,
    DRINK_READY = 1,
    DRINK_CANCELLED = 2,
    FINISHED_WAIT_A_LITTLE_WHILE = 3,
    MUST_REMOVE_CUP = 4,
};

// Sets the payment screen's state and requests the change to it (always
// called with PAYMENT_STARTED).
void enter_paymentScreen(T_PAYMENT_STATES state);
// Sets the finished screen's state (DRINK_CANCELLED when cancelled, else
// DONE_PREPARING) and requests the change to it.
void enter_finishedScreen(bool cancelled);
// Clears the selected recipe's fine-tune values, sets its number of cups to
// the recipe's jug cups and lays out the slider rows for it (the recipe
// screen calls it when a recipe is selected).
void finetune_setDefaultSlidersSettings();

// ---- What the drink screens use of the brew and payment services and the
// cup sensors, through one table so that tests can put fakes in place. The
// default table reaches the real services.
struct T_DRINK_SERVICES {
    void (*startBrewSequence)(const recipe_t* recipe);
    void (*stopBrew)();
    bool (*brewFinished)();
    bool (*brewCancelled)();
    uint8_t (*brewProgress)();  // 0..100
    void (*initPayment)();
    void (*cancelPayment)();
    uint8_t (*paymentState)();  // T_REMOTE_PAYMENT_STATE
    bool (*cupInput)(int input);  // T_CUP_INPUT: active
    bool (*cupMissing)();         // the expected cup is missing
};
// nullptr restores the default table.
void drinkScreens_setServices(const T_DRINK_SERVICES* services);
const T_DRINK_SERVICES* drinkScreens_services();

// The screens' states (tests and diagnostics).
T_PAYMENT_STATES paymentScreen_state();
T_PREPARE_STATES brewScreen_state();
T_FINISHED_STATES finishedScreen_state();
// The finished screen shows the drink as cancelled.
bool finishedScreen_showsCancelled();

// ---- Shared by the drink screens

// A translation index looked up once by its identifier.
struct T_DRINK_TEXT {
    const char* id;
    int16_t index;  // -2 until looked up
};
int16_t drinkScreens_text(T_DRINK_TEXT* text);

// Moves a shared view (margins only); its own place is kept.
void drinkScreens_place(T_VIEW* view, int16_t x, int16_t y);
// Puts the moved shared views back (each screen's onDestroy): the recipe
// screen and the other customer screens find them where they left them.
void drinkScreens_restorePlaces();

// ---- Screen parts (tests and diagnostics)

// Lays out the size buttons for recipe (jug, 3 or 2 sizes), with the prices
// when asked, and sets the instruction.
void cupsize_layout(const recipe_t* recipe, bool withPrices);
// Size button 0..2 (null beyond).
const T_VIEW* cupsize_sizeView(uint8_t i);
// The two recipes of the blend screen: the original blend first.
void blend_chooseRecipes(recipe_t* selected, recipe_t** first, recipe_t** second);
// The second blend picture: 49 for a decaf (canister name 10), else 68.
uint16_t blend_secondPicture(const recipe_t* second);

// The fine-tune rows: five places, at most three ingredient rows used.
constexpr uint8_t FINETUNE_ROWS = 5;
constexpr uint8_t FINETUNE_MAX_SLIDERS = 3;
// The start button's enabling: the "press start" instruction is shown and,
// with prepay, a drink that must be paid has enough credit.
bool finetune_startEnabled(bool pressStartShown, bool prepay, bool mustPay, bool enoughCredit);
T_VIEW* finetune_sliderView(uint8_t row);
T_VIEW* finetune_reduceView(uint8_t row);
T_VIEW* finetune_increaseView(uint8_t row);
// The ingredient (T_INGREDIENT) row adjusts.
uint8_t finetune_rowIngredient(uint8_t row);
T_VIEW* finetune_startView();
// 0 none, 1 left icon, 2 right icon, 3 both.
uint8_t finetune_blinkMode();
// The icon movement curves at t ms.
int16_t finetune_curveL(uint16_t t);
int16_t finetune_curveY(uint16_t t, int16_t targetY);
