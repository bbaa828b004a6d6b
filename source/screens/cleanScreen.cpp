// The touch-screen cleaning countdown ("cleanScreen screen"): touches do
// nothing for the model's clean time while a circle fills, then the recipe
// screen returns.
#include "config/mdaMachine.h"
#include "bsp/sysTick.h"
#include "screens/cleanScreens.h"
#include "screens/maintenanceScreenCommon.h"
#include "screens/recipeScreen.h"
#include "src/diagLog.h"
#include "src/translations.h"
#include "views/viewProgressCircle.h"
#include "views/viewText.h"

namespace {

// Counts the clean time down in whole seconds. Creation resets the count and shows the shared
// maintenance views; each handler pass then adds the milliseconds since the previous pass and
// updates text and circle only when the second changes. The main screen is requested once the
// count shows 0 and the circle reports that it is done.
uint8_t cleanTime = 0;
uint16_t lastTick = 0;
// Milliseconds since creation, summed from 16-bit steps so that clean times
// beyond the 65-second wrap of the millisecond counter still end.
uint32_t elapsedMs = 0;
// Starts at -1, which no remaining time can equal, so the first counting pass always writes the
// text and the circle.
int32_t remaining = -1;
bool finished = false;

const T_VIEW* viewList[24];

const T_VIEW* const* cleanScreenCreate(const screen_callback_s*, uint16_t*) {
    cleanTime = mda_getCleanTouchScreenTime();
    lastTick = msTicker.load();
    elapsedMs = 0;
    remaining = -1;
    finished = false;
    maintenance_clearScreen();
    maintenance_setBackground(true, maintenance_spotColor());
    char text[VIEW_TEXT_MAX_FORMATTED + 1];
    tlf_format(tlf_indexFromString("0.1.3.1"), text, sizeof text, static_cast<int>(cleanTime));
    viewTextSetText(&maintenance_infoTextView, text);
    viewSetVisible(&maintenance_infoTextView, true);
    maintenance_showMachineImage(nullptr);
    // Keeps the machine picture from reacting to touches while the user wipes the display.
    viewSetEnabled(&maintenance_machineImageView, false);
    viewSetProgressCircleVisible(&maintenance_progressCircleView, true);
    viewSetProgressCircleDegrees(0);
    viewSetVisible(&maintenance_progressTextView, true);
    if (cleanTime == 0) diag_logmsg(LOG_VIEWS | LOG_WARNING, "Clean time 0 -> nothing to count down");
    const T_VIEW* const* list = maintenance_fillViewList(viewList, sizeof viewList / sizeof viewList[0], nullptr);
    return list;
}

bool cleanScreenHandler(uint16_t, int32_t*) {
    const uint16_t now = msTicker.load();
    // The cast keeps the difference right across a counter wrap: from 65500 to 20 it gives 56 ms.
    // It holds only while passes are less than 65536 ms apart.
    elapsedMs += static_cast<uint16_t>(now - lastTick);
    lastTick = now;
    bool redraw = false;
    if (cleanTime == 0) {
        // With nothing to count, the first pass already leaves for the main screen.
        finished = true;
    } else {
        const int32_t left = static_cast<int32_t>(cleanTime) - static_cast<int32_t>(elapsedMs / 1000);
        if (left != remaining && left >= 0) {
            remaining = left;
            viewTextSetTextFormatted(&maintenance_progressTextView, VIEW_TEXT_MAX_FORMATTED, "%d %s",
                                     static_cast<int>(remaining), tlf_translateId("3.15.5"));
            viewSetProgressCircleDegrees(cleanScreen_circleDegrees(remaining, cleanTime));
            redraw = true;
        }
        // Waiting for the circle as well lets it fill completely before the screen changes.
        finished = remaining == 0 && viewGetProgressCircleDone(&maintenance_progressCircleView);
    }
    if (finished) screens_toNextScreen(&screen_main_callback);
    return redraw;
}

}  // namespace

const screen_callback_s screen_cleanScreen_callback = {
    "cleanScreen screen", cleanScreenCreate, nullptr, cleanScreenHandler, maintenance_drawBackground, nullptr,
};

void enter_cleanDisplayScreen() { screens_toNextScreen(&screen_cleanScreen_callback); }

// Grows from 0 to 360 as the time runs out: with 10 of 30 seconds left it gives 360 - 120 = 240.
// The early returns keep the result in 0..360 and rule out a division by zero.
int16_t cleanScreen_circleDegrees(int32_t left, uint8_t time) {
    if (time == 0 || left <= 0) return 360;
    if (left >= time) return 0;
    return static_cast<int16_t>(360 - left * 360 / time);
}

int32_t cleanScreen_remaining() { return remaining; }
