#pragma once
// The operator's cleaning screens: the touch-screen cleaning countdown,
// the guided cleaning, the rinse, the generic confirmation and the canister
// refill screen.
#include "screens/screens.h"

#include <cstdint>

// Touch-screen cleaning countdown ("cleanScreen screen").
extern const screen_callback_s screen_cleanScreen_callback;
// Guided cleaning ("clean function").
extern const screen_callback_s screen_clean_callback;
// Rinsing ("rinse function").
extern const screen_callback_s screen_rinse_callback;
// Generic yes/no confirmation ("confirm").
extern const screen_callback_s screen_confirm_callback;
// Canister refill ("refill screen").
extern const screen_callback_s screen_refill_callback;

// Starts the touch-screen cleaning countdown.
void enter_cleanDisplayScreen();
// Guided cleaning: true starts at the beginning (the pre-step view); false
// comes back from the rinse screen (the last step with detailed
// instructions, else the pre-step view).
void enter_cleanScreen(bool startWithFirstStep);
// Rinsing; cleanBeforeRinse: the guided cleaning came first (15 steps
// instead of 4, the clean moment is stored).
void enter_rinseScreen(bool cleanBeforeRinse);
// Confirmation: machine picture, actionImage (media id) and the text of
// textIndex with yes and no; yes calls onConfirm, no returns.
typedef void (*T_CONFIRM_CALLBACK)();
void enter_confirmScreen(T_CONFIRM_CALLBACK onConfirm, uint16_t actionImage, int16_t textIndex);
// The canister refill screen.
void enter_refillScreen();

// ---- Shared by the clean screens, diagnostics and tests ---------------------

// Guided cleaning: 11 cleaning steps, then the 4 rinse steps.
constexpr uint8_t CLEAN_STEPS = 11;
constexpr uint8_t CLEAN_TOTAL_STEPS = 15;
constexpr uint8_t RINSE_TOTAL_STEPS = 4;
// The pre-step view of the guided cleaning.
constexpr uint8_t CLEAN_PRE_STEP = 0;

// The step shown (CLEAN_PRE_STEP or 1..11).
uint8_t cleanFunction_currentStep();
// The action image of step 1..11 for the single or duo model (0 outside).
uint16_t cleanFunction_stepImage(uint8_t step, bool duo);

// What the rinse screen shows: the view of the rinse state, or the closing
// ready or aborted view.
enum T_RINSE_VIEW : uint8_t {
    RINSE_VIEW_STATE = 0,
    RINSE_VIEW_READY = 1,
    RINSE_VIEW_ABORTED = 2,
};
T_RINSE_VIEW rinseFunction_view();
// The step number shown (0: none).
uint8_t rinseFunction_shownStep();
// Whether the running rinse may be aborted (else it is paused).
bool rinseFunction_maySkip(bool cleanBeforeRinse, bool cleanMandatory, bool rinseMandatory);

// The touch-screen cleaning countdown: the circle's degrees for remaining
// of cleanTime seconds (360 when cleanTime is 0: nothing to count).
int16_t cleanScreen_circleDegrees(int32_t remaining, uint8_t cleanTime);
// The seconds remaining shown (-1 before the first pass).
int32_t cleanScreen_remaining();

// Refill screen layout: the centre x of the canister at position (0-based)
// of count canisters, with the scroll offset (used from 4 canisters on).
int16_t refillScreen_canisterX(uint8_t count, uint8_t position, int16_t offset);
// Width of the scrolled content for count canisters.
int16_t refillScreen_scrollWidth(uint8_t count);
// Canister views shown and the canister (0..5) at each position.
uint8_t refillScreen_canisterCount();
uint8_t refillScreen_canisterAt(uint8_t position);
// The canister view at position (null outside).
T_VIEW* refillScreen_canisterView(uint8_t position);
// The confirm button and the send button.
T_VIEW* refillScreen_confirmButton();
T_VIEW* refillScreen_sendButton();
// The exit (close) action, as the close button runs it.
void refillScreen_exit();
// Answers the question popup the screen opened last (1 = yes); false when
// none is open. Stands in for the popup while it is a stub.
bool refillScreen_answerQuestion(int32_t result);
