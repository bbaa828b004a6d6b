// The screensaver: the default cup, the analogue clock or the slideshow.
#include "screens/screensaverScreen.h"

#include <cmath>
#include <initializer_list>

#include "config/mdaMachine.h"
#include "config/mduSettings.h"
#include "drv/touchDriver.h"
#include "media/mediaIds.h"
#include "media/resources.h"
#include "remote/remoteService_ready.h"
#include "screens/recipeScreen.h"
#include "screens/userscreen.h"
#include "src/clock.h"
#include "src/diagLog.h"
#include "views/viewCairoSurface.h"
#include "views/viewImage.h"
#include "views/viewText.h"

namespace {

// Shows one of three idle pictures from a single fixed view list, the choice being made purely
// through visibility flags. Creation hides everything, reads the configured type and switches on
// the cup, the clock or the slideshow; two file-level flags remember the outcome for the handler.
// Each pass of the handler looks for reasons to leave, then advances the clock or the slides.
// Clock time travels through three file-level bytes: the handler fills them and the painting code
// reads them. The angle helpers at the end have no state of their own.
constexpr int16_t CUP_Y = 235;
constexpr int16_t CLOCK_Y = 240;
constexpr uint16_t CLOCK_SIZE = 400;
constexpr int16_t TOUCH_TEXT_Y = 800;
// An idle time below this counts as a touch and ends the screensaver.
constexpr int32_t TOUCHED_MS = 500;
// The touch icon has no picture of its own yet: it stays hidden.
constexpr uint16_t TOUCH_ICON = 0;

T_IMAGE_VIEW cupImage = {MEDIA_SCREENSAVER_CUP, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA cupData = {0, 0, nullptr, VIEW_CENTER_X};
T_VIEW cupView = {viewImageInit, 300, CUP_Y, &cupData, nullptr, &cupImage, nullptr, "screensaver cup"};
T_IMAGE_VIEW logoImage = {MEDIA_CUP_LOGO, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA logoData = {0, 0, nullptr, VIEW_CENTER_X};
T_VIEW logoView = {viewImageInit, 300, CUP_Y + 120, &logoData, nullptr, &logoImage, nullptr, "screensaver logo"};

// The picture index here is just a start value; creating the clock replaces it with the configured
// style, or with 0 for none.
T_IMAGE_VIEW caseImage = {MEDIA_CLOCK_CASE_FIRST, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA caseData = {0, 0, nullptr, VIEW_CENTER_X};
T_VIEW caseView = {viewImageInit, 300, CLOCK_Y, &caseData, nullptr, &caseImage, nullptr, "clock case"};
T_IMAGE_VIEW dialImage = {MEDIA_CLOCK_DIAL, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA dialData = {0, 0, nullptr, VIEW_CENTER_X};
T_VIEW dialView = {viewImageInit, 300, CLOCK_Y, &dialData, nullptr, &dialImage, nullptr, "clock dial"};
T_IMAGE_VIEW numbersImage = {MEDIA_CLOCK_NUMBERS_FIRST, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA numbersData = {0, 0, nullptr, VIEW_CENTER_X};
T_VIEW numbersView = {viewImageInit, 300, CLOCK_Y, &numbersData, nullptr, &numbersImage, nullptr, "clock numbers"};

// Declared ahead of its body because the surface record below needs its address.
void drawHands(T_VIEW* view, cairo_t* context);
T_CAIROSURFACE_VIEW handsSurface = {{}, drawHands};
T_VIEW_DATA handsData = {CLOCK_SIZE, CLOCK_SIZE, nullptr, VIEW_CENTER_X};
T_VIEW handsView = {viewInitCairoSurface, 300, CLOCK_Y, &handsData, nullptr, &handsSurface, nullptr, "clock hands"};

const T_VIEW_STYLE touchStyle = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 24};
T_TEXT_VIEW touchText = {nullptr};
T_VIEW_DATA touchTextData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_CENTER_X};
T_VIEW touchTextView = {viewTextInit, 300, TOUCH_TEXT_Y, &touchTextData, &touchStyle, &touchText, nullptr,
                        "touch text"};
T_IMAGE_VIEW touchIconImage = {TOUCH_ICON, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA touchIconData = {0, 0, nullptr, VIEW_CENTER_X};
T_VIEW touchIconView = {viewImageInit, 300, TOUCH_TEXT_Y + 50, &touchIconData, nullptr, &touchIconImage, nullptr,
                        "touch icon"};

// All variants are listed together, so a part missing from a variant must have its visible flag
// cleared. The closing null marks the end for the screen manager.
const T_VIEW* const idleViews[] = {
    &userscreen_backGroundView, &userscreen_slide1View, &userscreen_slide2View, &cupView,
    &logoView,                  &caseView,              &dialView,              &numbersView,
    &handsView,                 &userscreen_creditView, &touchTextView,         &touchIconView,
    nullptr,
};

// Set on creation and read by the handler. Both flags are false when the cup is shown, and then
// the handler has nothing to animate.
bool clockType = false;
bool slideshowShown = false;
// Clock value belonging to the hands last taken over; a different value is what triggers the next
// repaint.
uint32_t lastFattime = 0;
uint8_t handHours = 0;
uint8_t handMinutes = 0;
uint8_t handSeconds = 0;

// Hiding also clears the enabled flag, while showing sets just the visible one, so a hide and show
// cycle does not bring the enabled flag back. The cast returns the inverted mask, which is an int
// after promotion, to 16 bits.
void show(T_VIEW_DATA* data, bool visible) {
    if (visible) {
        data->properties |= VIEW_VISIBLE;
    } else {
        data->properties &= static_cast<uint16_t>(~(VIEW_VISIBLE | VIEW_ENABLED));
    }
}

void showTouchHints() {
    show(&touchTextData, mdu_mustShow(SHOW_SLIDESHOW_TEXT));
    // With a picture index of 0 the second condition fails, so the icon stays hidden whatever the
    // setting says.
    show(&touchIconData, mdu_mustShow(SHOW_SLIDESHOW_ICON) && TOUCH_ICON != 0);
}

// Takes hours, minutes and seconds from one reading, so both hands of a frame belong to the same
// moment.
void takeTime() {
    T_DATETIME now{};
    clock_getDateAndTime(&now);
    handHours = now.hours;
    handMinutes = now.minutes;
    handSeconds = now.seconds;
}

void drawHand(cairo_t* context, double cx, double cy, double degrees, double length, double width) {
    // Cairo measures angles from the positive x axis, and with y growing downwards they run
    // clockwise. Taking off 90 moves zero to 12 o'clock: 0 degrees becomes -90 and points up, 90
    // becomes 0 and points right, to 3 o'clock.
    const double radians = (degrees - 90.0) * M_PI / 180.0;
    cairo_set_line_width(context, width);
    cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(context, cx, cy);
    cairo_line_to(context, cx + length * std::cos(radians), cy + length * std::sin(radians));
    // Stroking also empties the path, so the next hand and the centre dot start without a line
    // from this tip.
    cairo_stroke(context);
}

void setColour(cairo_t* context, uint32_t colour) {
    // Splits 0xRRGGBB into the 0 to 1 range cairo expects: 0xB03A2E gives 176/255, 58/255 and
    // 46/255.
    cairo_set_source_rgb(context, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                         (colour & 0xFF) / 255.0);
}

void drawHands(T_VIEW* view, cairo_t* context) {
    const double cx = view->viewData->width / 2.0;
    const double cy = view->viewData->height / 2.0;
    // Half of the shorter side keeps the hands inside a surface that is not square. At 400 by 400
    // the radius is 200, the minute hand 156 long and the hour hand 104.
    const double radius = (view->viewData->width < view->viewData->height ? view->viewData->width
                                                                          : view->viewData->height) / 2.0;
    // Two colour sets: dark hands with a red centre (0, for the light dials)
    // or light hands (1, for a dark picture behind the clock).
    const bool light = mdu_getScreenSaverClockOption(CLOCK_OPTION_HANDCOLOR) != 0;
    const uint32_t handColour = light ? 0xF0F0F0 : 0x1C2833;
    const uint32_t dotColour = light ? 0xF0F0F0 : 0xB03A2E;
    setColour(context, handColour);
    drawHand(context, cx, cy, screensaver_minuteHandDegrees(handMinutes, handSeconds), radius * 0.78,
             SCREENSAVER_MINUTE_HAND_WIDTH);
    drawHand(context, cx, cy, screensaver_hourHandDegrees(handHours, handMinutes), radius * 0.52,
             SCREENSAVER_HOUR_HAND_WIDTH);
    setColour(context, dotColour);
    // Drawn last, so that the dot covers the place where the hands meet.
    cairo_arc(context, cx, cy, 9, 0, 2 * M_PI);
    cairo_fill(context);
}

// Style n of a clock part (option value 1..count), none for 0.
uint16_t clockPart(uint16_t first, uint16_t last, uint8_t option) {
    // Index 0 stands for no picture; the caller hides the part when it gets it back.
    if (option == 0) return 0;
    // Options count from 1, so option 1 gives first and option 3 gives first + 2. A setting beyond
    // the available styles ends up at last instead of running into the next group of pictures.
    const uint16_t id = static_cast<uint16_t>(first + option - 1);
    return id <= last ? id : last;
}

const T_VIEW* const* idleCreate(const screen_callback_s*, uint16_t*) {
    userscreen_setDispenseLedsSteady(mda_getDispenseLedsStandbyPercentage());
    userscreen_useConfiguredBackGroundColor();
    userscreen_selectBackGround(USERSCREEN_BACKGROUND_IDLE);
    viewTextSetText(&touchTextView, userscreen_text("4.12.0"));
    userscreen_initCreditText(false);
    // The view records are static and keep their flags from the previous visit, so each part is
    // hidden before the chosen variant is switched on.
    for (T_VIEW_DATA* data : {&cupData, &logoData, &caseData, &dialData, &numbersData, &handsData}) show(data, false);
    userscreen_stopSlideshow();
    show(userscreen_slide1View.viewData, false);
    show(userscreen_slide2View.viewData, false);
    const T_SCREENSAVER type = mdu_getScreensaverType();
    clockType = false;
    slideshowShown = false;
    // When no first slide can be set, control falls into the other branch, and since the type is
    // not the clock either, the cup appears instead.
    if (type == SCREENSAVER_SLIDESHOW && userscreen_setFirstSlide(false)) {
        slideshowShown = true;
        // The slideshow starts without hints; the handler brings them in after the first finished
        // transition.
        show(&touchTextData, false);
        show(&touchIconData, false);
    } else {
        showTouchHints();
        if (type != SCREENSAVER_CLOCK) {
            show(&cupData, true);
            // The logo needs both the setting and a selected logo picture; one without the other
            // leaves the plain cup.
            show(&logoData, mdu_mustShow(SHOW_CUPLOGO) && res_getSelectedLogoName(RES_LOGO_CUP) != nullptr);
        } else {
            clockType = true;
            caseImage.resourceIndex = clockPart(MEDIA_CLOCK_CASE_FIRST, MEDIA_CLOCK_CASE_LAST,
                                                mdu_getScreenSaverClockOption(CLOCK_OPTION_CASE));
            numbersImage.resourceIndex = clockPart(MEDIA_CLOCK_NUMBERS_FIRST, MEDIA_CLOCK_NUMBERS_LAST,
                                                   mdu_getScreenSaverClockOption(CLOCK_OPTION_NUMBERS));
            // The dial has a single style, so its option works as a plain on or off switch.
            dialImage.resourceIndex = mdu_getScreenSaverClockOption(CLOCK_OPTION_DIAL) != 0 ? MEDIA_CLOCK_DIAL : 0;
            show(&caseData, caseImage.resourceIndex != 0);
            show(&numbersData, numbersImage.resourceIndex != 0);
            show(&dialData, dialImage.resourceIndex != 0);
            show(&handsData, true);
            // Read before the hands' time on purpose: if the clock moves on between the two calls,
            // the next pass finds a new value and repaints. In the reverse order the hands could
            // stay behind until the following change.
            lastFattime = clock_getAsFattime();
            takeTime();
        }
    }
    return idleViews;
}

void idleDestroy() { userscreen_stopSlideshow(); }

bool idleHandler(uint16_t, int32_t* idleTime) {
    if (remote_isFailureDoorOpen()) {
        // This is a request and does not end the pass; the checks below still run.
        screens_toNextScreen(&screen_main_callback);
    } else {
        userscreen_checkError();
    }
    userscreen_checkEcoStandby();
    // Called before the test below rather than inside it, so the credit text is brought up to date
    // even when a touch already decides to leave.
    const bool creditChanged = userscreen_updateCreditText(false);
    if (*idleTime < TOUCHED_MS || creditChanged) {
        screens_toNextScreen(&screen_main_callback);
        // A touch alone needs no frame of this screen, as it is about to be replaced; a changed
        // credit text does.
        return creditChanged;
    }
    if (clockType) {
        const uint32_t fattime = clock_getAsFattime();
        // Passes come more often than the clock value changes, so unchanged ones cost no repaint.
        if (fattime == lastFattime) return false;
        lastFattime = fattime;
        takeTime();
        // Returning true asks for a frame, but the hands have a surface of their own, which has to
        // be triggered separately after the new time is in place.
        viewTriggerCairoSurface(&handsView);
        return true;
    }
    if (!slideshowShown) return false;
    const T_SLIDESHOW_STATE state = userscreen_setNextSlide();
    // The hidden text serves as the sign that the hints are still due. If the text is switched off
    // in the settings, this runs again after later transitions with the same result.
    if (state == SLIDESHOW_TRANSITION_DONE && (touchTextData.properties & VIEW_VISIBLE) == 0) {
        showTouchHints();
    }
    return state != SLIDESHOW_IDLE;
}

void idleDraw() { userscreen_fillBackGround(); }

}  // namespace

const screen_callback_s screen_idle_callback = {"screensaver", idleCreate, idleDestroy, idleHandler, idleDraw, nullptr};

bool screensaver_onRemoteVend(uint8_t) {
    touch_drv_resetIdleTime();
    screens_toNextScreen(&screen_main_callback);
    return false;
}

uint16_t screensaver_minuteHandDegrees(uint8_t minutes, uint8_t seconds) {
    // 6 degrees a minute plus one degree for each full ten seconds: 15 minutes 30 seconds gives 90
    // + 3 = 93. The largest result is 354 + 5 = 359.
    return static_cast<uint16_t>(minutes * 6 + seconds / 10);
}

uint16_t screensaver_hourHandDegrees(uint8_t hours, uint8_t minutes) {
    // 30 degrees an hour plus half a degree a minute, rounded down: 15:45 gives 3 * 30 + 22 = 112.
    // The modulo folds 24 hour time onto the dial, so 0 and 12 both point up.
    return static_cast<uint16_t>((hours % 12) * 30 + minutes / 2);
}
