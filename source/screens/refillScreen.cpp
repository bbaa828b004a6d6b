// The canister refill screen ("refill screen"): the operator marks the
// canisters refilled, confirms them and, with a telemetry interface, sends
// the refill to the controller's ingredient counters.
#include "config/mduSettings.h"
#include "remote/remoteService_counters.h"
#include "screens/cleanScreens.h"
#include "screens/maintenanceScreenCommon.h"
#include "screens/popups.h"
#include "screens/userscreen.h"
#include "src/diagLog.h"
#include "src/serviceMoments.h"
#include "src/translations.h"
#include "views/viewCanister.h"
#include "views/viewHScroller.h"
#include "views/viewRectButton.h"

namespace {

constexpr uint8_t CANISTERS = 6;
// Up to three canisters stand at the fixed places of FIXED_X; from four on they go into the
// horizontal scroller.
constexpr uint8_t UNSCROLLED_MAX = 3;
constexpr int16_t CANISTER_Y = 300;
constexpr uint16_t SCROLLER_HEIGHT = 340;
constexpr int16_t SCROLL_FIRST_X = 120;
constexpr int16_t SCROLL_PITCH = 200;
// Twice SCROLL_FIRST_X, so the last canister has the same 120 to its right as the first has to its
// left.
constexpr int16_t SCROLL_END_MARGIN = 240;
// Centre x of 1, 2 or 3 canisters without scrolling.
constexpr int16_t FIXED_X[UNSCROLLED_MAX][UNSCROLLED_MAX] = {{300, 0, 0}, {200, 400, 0}, {112, 300, 487}};
// The media ids of the ingredient pictures follow the ingredient name
// index: 0x8000 + index.
constexpr uint16_t INGREDIENT_IMAGE_BASE = 0x8000;
// Ids outside this range have no picture here; ingredientImage replaces them with the first one.
constexpr uint16_t INGREDIENT_IMAGE_FIRST = 0x8001;
constexpr uint16_t INGREDIENT_IMAGE_LAST = 0x8013;

const T_VIEW_STYLE canisterStyle = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 20};
const T_VIEW_STYLE confirmStyle = {MAINTENANCE_COLOR_FUNCTION, 0xFFFFFF, 0x404040, 0xFFFFFF,
                                   MAINTENANCE_COLOR_FUNCTION, 0x808080, 24};

void canisterChosen(T_VIEW*, uint8_t);
void confirmChosen(T_VIEW*, uint8_t);
void scrolled(int16_t offset);

// The child, data and view arrays share one index, the position on the screen. It differs from the
// canister number as soon as a canister is absent; canisterAt translates.
T_CANISTER_VIEW canisterChild[CANISTERS] = {};
T_VIEW_DATA canisterData[CANISTERS] = {};
T_VIEW canisterView[CANISTERS] = {
    {viewCanisterInit, 0, 0, &canisterData[0], &canisterStyle, &canisterChild[0], canisterChosen, nullptr},
    {viewCanisterInit, 0, 0, &canisterData[1], &canisterStyle, &canisterChild[1], canisterChosen, nullptr},
    {viewCanisterInit, 0, 0, &canisterData[2], &canisterStyle, &canisterChild[2], canisterChosen, nullptr},
    {viewCanisterInit, 0, 0, &canisterData[3], &canisterStyle, &canisterChild[3], canisterChosen, nullptr},
    {viewCanisterInit, 0, 0, &canisterData[4], &canisterStyle, &canisterChild[4], canisterChosen, nullptr},
    {viewCanisterInit, 0, 0, &canisterData[5], &canisterStyle, &canisterChild[5], canisterChosen, nullptr},
};
// One entry more than there are canisters, for the null that ends the list.
const T_VIEW* scrolledCanisters[CANISTERS + 1] = {};

T_HORIZONTAL_SCROLL_VIEW scrollerChild = {scrolledCanisters, scrolled, 0, 0, 0, 0, 0, 0, SCROLL_IDLE};
T_VIEW_DATA scrollerData = {600, SCROLLER_HEIGHT, nullptr, 0};
T_VIEW scrollerView = {viewHorizontalScrollInit, 0, CANISTER_Y, &scrollerData, nullptr, &scrollerChild, nullptr,
                       "canister scroller"};

T_RECTBUTTON_VIEW confirmChild = {nullptr, nullptr, 0};
T_VIEW_DATA confirmData = {400, 90, nullptr, 0};
T_VIEW confirmView = {viewRectButtonInit, 300, 760, &confirmData, &confirmStyle, &confirmChild, confirmChosen,
                      "confirm refill"};

const T_VIEW* extraViews[CANISTERS + 3] = {};
const T_VIEW* viewList[32];

// Set on a fresh entry only and kept while popups come and go, because a re-creation passes null.
const screen_callback_s* previousScreen = nullptr;
uint8_t count = 0;
// Canister index (0 to 5) at each position. With only canisters 0 and 3 present it starts 0, 3.
// The array remembered below is indexed by canister, not by position.
uint8_t canisterAt[CANISTERS] = {};
bool remembered[CANISTERS] = {};  // confirmed, not sent yet
// A confirmed refill still waits to be sent. It outlives a popup, so refillCreate can restore the
// button, and refillScreen_exit asks before leaving.
bool sendEnabled = false;
// Tells resetDone, which arrives some time after its request, whether this screen may still go on
// sending and show popups.
bool active = false;
bool questionOpen = false;
T_QUESTION_RESULT_CALLBACK openQuestion = nullptr;
// Values for the counter resets, sent one at a time: canister numbers 1 to 6, or a single 0 when
// the setting does not ask for one per ingredient.
uint8_t sendQueue[CANISTERS] = {};
uint8_t sendCount = 0;
uint8_t sendNext = 0;
bool redraw = false;


bool anyMarked() {
    for (uint8_t p = 0; p < count; p++) {
        if (viewCanisterIsRefilled(&canisterView[p])) return true;
    }
    return false;
}

// Writes the whole property word, so visibility and centring have to be given again each time.
void setConfirmEnabled(bool enabled) {
    confirmData.properties = static_cast<uint16_t>(VIEW_VISIBLE | VIEW_CENTER_X | (enabled ? VIEW_ENABLED : 0));
    redraw = true;
}

// The flag is stored even without a telemetry interface; only the button is left alone then.
// Nothing here enables the button explicitly, so the enabled case relies on what
// maintenance_setNavButtonVisible leaves.
void setSendEnabled(bool enabled) {
    sendEnabled = enabled;
    if (!mdu_getTelemetryInterfaceOn()) return;
    maintenance_setNavButtonVisible(NAV_BUTTON_RIGHT1, true);
    if (!enabled) viewSetEnabled(&maintenance_navButtonView[NAV_BUTTON_RIGHT1], false);
    redraw = true;
}

// Both variables are set before the popup is requested: refillDestroy reads questionOpen to keep
// the screen active, and refillScreen_answerQuestion needs the callback.
void askQuestion(T_QUESTION_RESULT_CALLBACK onResult, const char* title) {
    questionOpen = true;
    openQuestion = onResult;
    popup_showQuestion(onResult, title, tlf_translateId("3.16"), tlf_translateId("3.2"), tlf_translateId("3.2.1"));
}

void notify(const char* textId) { popup_showNotification(tlf_translateId(textId), tlf_translateId("3.4.1"), "%s", ""); }

// Ends a send, whether it succeeded or not. After a failure nothing stays queued, so the operator
// has to confirm a refill again before another send is offered.
void forgetSending() {
    sendCount = 0;
    sendNext = 0;
    for (bool& r : remembered) r = false;
}

// Declared early because sendCurrent passes it as callback and it calls sendCurrent for the next
// entry.
void resetDone();

// Requests the reset for the entry at sendNext; the outcome comes through resetDone. If the
// request is not accepted, the rest of the queue is dropped as well.
void sendCurrent() {
    if (!remote_resetIngredientCounters(resetDone, sendQueue[sendNext])) {
        diag_logmsg(LOG_VIEWS | LOG_WARNING, "Refill reset %d not queued", sendQueue[sendNext]);
        forgetSending();
        notify("4.10.4");
    }
}

// Steps through the queue, one finished request at a time. With the queue {2, 5} the first success
// raises sendNext to 1 and sends 5; the second raises it to 2, which equals sendCount, and reports
// success. One failure ends the whole series.
void resetDone() {
    if (!active) {
        diag_logmsg(LOG_VIEWS | LOG_NOTICE, "Refill screen inactive");
        forgetSending();
        return;
    }
    if (!remote_getResetIngredientSuccess()) {
        diag_logmsg(LOG_VIEWS | LOG_WARNING, "Refill reset %d failed", sendQueue[sendNext]);
        forgetSending();
        notify("4.10.4");
        return;
    }
    if (++sendNext < sendCount) {
        sendCurrent();
        return;
    }
    forgetSending();
    notify("4.10.3");
}

// Result 1 is the consent; any other answer leaves the send button enabled, so the operator can
// try again.
void sendAnswer(int32_t result) {
    questionOpen = false;
    openQuestion = nullptr;
    if (result != 1) return;
    sendCount = 0;
    sendNext = 0;
    if (mdu_getSendRefilledPerIngredient()) {
        for (uint8_t c = 0; c < CANISTERS; c++) {
            // Canister indices count from 0, the requests from 1: remembered[3] queues 4.
            if (remembered[c]) sendQueue[sendCount++] = static_cast<uint8_t>(c + 1);
        }
    } else {
        sendQueue[sendCount++] = 0;
    }
    // Disabled before the first request goes out, so the same refill cannot be sent a second time
    // while the series runs.
    setSendEnabled(false);
    // Without this check sendCurrent would send whatever an earlier series left in the first queue
    // entry.
    if (sendCount == 0) return;
    sendCurrent();
}

void sendChosen() { askQuestion(sendAnswer, tlf_translateId("4.10.2")); }

// Leaving gives up unsent and unconfirmed refills: the next fresh entry clears both in
// buildCanisters.
void exitAnswer(int32_t result) {
    questionOpen = false;
    openQuestion = nullptr;
    if (result == 1 && previousScreen != nullptr) screens_toPreviousScreen(previousScreen);
}

// Recomputed from all positions, so that taking away the last mark disables the button again.
void canisterChosen(T_VIEW*, uint8_t) { setConfirmEnabled(anyMarked()); }

// Books every marked canister as refilled, shows it full and removes its mark. The view is reached
// by position p, but the service and remembered need the canister index c.
void confirmChosen(T_VIEW*, uint8_t) {
    for (uint8_t p = 0; p < count; p++) {
        if (!viewCanisterIsRefilled(&canisterView[p])) continue;
        const uint8_t c = canisterAt[p];
        srv_canisterRefilled(c);
        canisterChild[p].percentageFull = 100;
        viewCanisterResetRefilled(&canisterView[p]);
        remembered[c] = true;
    }
    setConfirmEnabled(false);
    remote_triggerRecipeCountersToRemote();
    // Sending is offered only when the interface is on and the refill message is wanted; otherwise
    // the refill stays a local matter.
    if (mdu_getTelemetryInterfaceOn() && mdu_getSendRefilledMsg()) setSendEnabled(true);
}

// Moves the canisters along with the scroller's offset. For three or fewer, refillScreen_canisterX
// ignores the offset.
void scrolled(int16_t offset) {
    for (uint8_t p = 0; p < count; p++) canisterView[p].marginX = refillScreen_canisterX(count, p, offset);
    redraw = true;
}

// Index 5 gives 0x8005. Index 0 gives 0x8000 and index 0x14 gives 0x8014, both out of range, so
// both show 0x8001.
uint16_t ingredientImage(uint8_t nameIndex) {
    const uint16_t id = static_cast<uint16_t>(INGREDIENT_IMAGE_BASE + nameIndex);
    return id >= INGREDIENT_IMAGE_FIRST && id <= INGREDIENT_IMAGE_LAST ? id : INGREDIENT_IMAGE_FIRST;
}

// Packs the existing canisters into positions without gaps. Runs on a fresh entry only, since it
// drops marks and unsent refills.
void buildCanisters() {
    count = 0;
    for (uint8_t c = 0; c < CANISTERS; c++) {
        remembered[c] = false;
        if (!mdu_canisterExists(c)) continue;
        const uint8_t p = count++;
        const uint8_t nameIndex = mdu_getCanisterNameIndex(c);
        T_CANISTER_VIEW& child = canisterChild[p];
        child = T_CANISTER_VIEW{};
        // Removes the mark of an earlier visit, which layOut would otherwise carry over.
        canisterData[p].properties = 0;
        child.nameString = tlf_translate(tlf_ingredientToLanguageIndex(nameIndex));
        child.resourceIngredient = ingredientImage(nameIndex);
        child.canisterIndex = c;
        child.percentageFull = srv_canisterFilledPercentage(c);
        canisterAt[p] = c;
        diag_logmsg(LOG_VIEWS | LOG_NOTICE, "Position %d = canister %d (%s), %d grams used so %d%% remaining", p + 1,
                    c + 1, child.nameString, static_cast<int>(srv_canisterUsedGrams(c)), child.percentageFull);
    }
    forgetSending();
    sendEnabled = false;
}

// Gives the canisters to the screen either directly or through the scroller, not both, and ends
// both lists with null.
void layOut() {
    const bool scrolling = count > UNSCROLLED_MAX;
    uint8_t n = 0;
    for (uint8_t p = 0; p < count; p++) {
        // A mark made before a popup stays.
        const uint16_t mark = canisterData[p].properties & CANISTER_REFILLED;
        canisterData[p].properties = static_cast<uint16_t>(VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X | mark);
        canisterView[p].marginX = refillScreen_canisterX(count, p, 0);
        // Inside the scroller the height counts from the scroller's own top, which already lies at
        // CANISTER_Y.
        canisterView[p].marginY = scrolling ? 0 : CANISTER_Y;
        scrolledCanisters[p] = &canisterView[p];
        if (!scrolling) extraViews[n++] = &canisterView[p];
    }
    scrolledCanisters[count] = nullptr;
    if (scrolling) {
        scrollerChild.totalElementsWidth = refillScreen_scrollWidth(count);
        scrollerChild.backgroundColor = userscreen_getRefillScreenBackground();
        scrollerData.properties = VIEW_VISIBLE | VIEW_ENABLED;
        extraViews[n++] = &scrollerView;
    }
    extraViews[n++] = &confirmView;
    extraViews[n] = nullptr;
}

// A previous screen means a fresh entry. The screen manager passes null after
// screens_toPreviousScreen or screens_recreateScreen; then the canisters, marks and unsent refills
// are kept and only the display is built again.
const T_VIEW* const* refillCreate(const screen_callback_s* previous, uint16_t*) {
    const bool afresh = previous != nullptr;
    if (afresh) {
        previousScreen = previous;
        buildCanisters();
    }
    active = true;
    questionOpen = false;
    openQuestion = nullptr;
    maintenance_clearScreen();
    maintenance_setBackground(false, userscreen_getRefillScreenBackground());
    maintenance_setInstructionText(tlf_translateId("4.10.0"), nullptr);
    maintenance_setNavButtonPicture(NAV_BUTTON_LEFT1, T_BUTTON_PICTURE_CLOSE);
    maintenance_setNavButtonPicture(NAV_BUTTON_RIGHT1, T_BUTTON_PICTURE_SAVE);
    maintenance_setNavButtonFunctions(refillScreen_exit, nullptr, nullptr, sendChosen);
    maintenance_setNavButtonVisible(NAV_BUTTON_LEFT1, true);
    // maintenance_clearScreen has just reset the shared buttons, so the send button is brought
    // back to the remembered state.
    if (mdu_getTelemetryInterfaceOn()) setSendEnabled(sendEnabled);
    viewRectButtonSetText(&confirmView, tlf_translateId("4.10.1"));
    layOut();
    // Marks can only exist already when the screen is built again.
    setConfirmEnabled(!afresh && anyMarked());
    return maintenance_fillViewList(viewList, sizeof viewList / sizeof viewList[0], extraViews);
}

void refillDestroy() {
    // A question popup over the screen keeps it active for the results.
    active = questionOpen;
}

bool refillHandler(uint16_t, int32_t* idleTime) {
    // Writing 0 makes the screen manager restart the idle time. The timeout leaves without asking
    // about unsent or unconfirmed refills.
    if (idleTime != nullptr && userscreen_userscreenTimePassed(*idleTime)) {
        *idleTime = 0;
        if (previousScreen != nullptr) screens_toPreviousScreen(previousScreen);
    }
    // Hands over the redraw request once; changes made after this wait for the next pass.
    const bool result = redraw;
    redraw = false;
    return result;
}

void refillDraw() { maintenance_drawBackground(); }

}  // namespace

const screen_callback_s screen_refill_callback = {
    "refill screen", refillCreate, refillDestroy, refillHandler, refillDraw, maintenance_drawLines,
};

void enter_refillScreen() { screens_toNextScreen(&screen_refill_callback); }

// Asks first about a confirmed but unsent refill, then about marks not yet confirmed, and leaves
// directly when there is neither.
void refillScreen_exit() {
    if (sendEnabled) {
        askQuestion(exitAnswer, tlf_translateId("4.10.5"));
    } else if (anyMarked()) {
        askQuestion(exitAnswer, tlf_translateId("3.16.1"));
    } else if (previousScreen != nullptr) {
        screens_toPreviousScreen(previousScreen);
    }
}

// Gives the answer to the open question without the popup; false when none is open. The callback
// itself clears openQuestion, so one question takes one answer.
bool refillScreen_answerQuestion(int32_t result) {
    if (openQuestion == nullptr) return false;
    openQuestion(result);
    return true;
}

// With 3 canisters, position 1 is at 300 whatever the offset. With 5, position 2 at offset -50 is
// at -50 + 120 + 400 = 470.
int16_t refillScreen_canisterX(uint8_t n, uint8_t position, int16_t offset) {
    if (n >= 1 && n <= UNSCROLLED_MAX && position < n) return FIXED_X[n - 1][position];
    return static_cast<int16_t>(offset + SCROLL_FIRST_X + SCROLL_PITCH * position);
}

// Five canisters need 200 * 4 + 240 = 1040. Zero is handled apart because the formula would give
// 40.
int16_t refillScreen_scrollWidth(uint8_t n) {
    return n == 0 ? 0 : static_cast<int16_t>(SCROLL_PITCH * (n - 1) + SCROLL_END_MARGIN);
}

uint8_t refillScreen_canisterCount() { return count; }

// 0xFF marks a position without a canister.
uint8_t refillScreen_canisterAt(uint8_t position) { return position < count ? canisterAt[position] : 0xFF; }

T_VIEW* refillScreen_canisterView(uint8_t position) { return position < count ? &canisterView[position] : nullptr; }

T_VIEW* refillScreen_confirmButton() { return &confirmView; }

T_VIEW* refillScreen_sendButton() { return &maintenance_navButtonView[NAV_BUTTON_RIGHT1]; }
