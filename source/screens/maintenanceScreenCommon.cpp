// The common frame of the machine state screens.
//
// Layout (600 x 1024): the information bar across the top, a text line
// below it, the pictures (machine, action, second picture, progress
// circle) around the middle, the information text and the QR code below
// them, and the button row at y 930..1013 with the separator lines.
#include "screens/maintenanceScreenCommon.h"

#include "config/mdaMachine.h"
#include "config/mduSettings.h"
#include "drv/peripherals.h"
#include "graphics/bitmapMemory.h"
#include "graphics/draw.h"
#include "media/mediaIds.h"
#include "src/diagLog.h"
#include "src/translations.h"
#include "views/viewImage.h"
#include "views/viewProgressCircle.h"
#include "views/viewRectButton.h"
#include "views/viewText.h"

#include <cstdio>
#include <initializer_list>

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t GREY = 0x808080;
constexpr uint32_t BLACK = 0x000000;
constexpr uint8_t SOUND_BUTTON = 2;
constexpr uint16_t FRAME_WIDTH = 12;
constexpr int16_t BUTTON_ROW_Y = MAINTENANCE_LINE_Y;
constexpr int16_t PICTURE_CENTRE_Y = 470;
// Size in bytes with the closing null, so a longer instruction is cut after 159 bytes.
constexpr size_t INSTRUCTION_MAX = 160;
constexpr uint16_t INSTRUCTION_WIDTH = 560;
// Kept free on both sides of the bar's text, which leaves 560 - 2 * 16 = 528 pixels before the
// small style is used.
constexpr uint16_t INSTRUCTION_MARGIN = 16;

// Mutable styles: the frame colour goes into the bar and the buttons.
T_VIEW_STYLE barStyle = {MAINTENANCE_COLOR_FUNCTION, MAINTENANCE_COLOR_FUNCTION, MAINTENANCE_COLOR_FUNCTION,
                         WHITE, WHITE, WHITE, 24};
// The same for a text too wide for the bar at the large size.
T_VIEW_STYLE barStyleSmall = {MAINTENANCE_COLOR_FUNCTION, MAINTENANCE_COLOR_FUNCTION, MAINTENANCE_COLOR_FUNCTION,
                              WHITE, WHITE, WHITE, 18};
// A pressed button swaps its colours: white ground with the text in the frame colour.
// applyFrameColour therefore changes the normal and disabled ground but the selected text.
T_VIEW_STYLE buttonStyle = {MAINTENANCE_COLOR_FUNCTION, WHITE, MAINTENANCE_COLOR_FUNCTION, WHITE,
                            MAINTENANCE_COLOR_FUNCTION, GREY, 24};
const T_VIEW_STYLE textStyle = {BLACK, BLACK, BLACK, WHITE, WHITE, WHITE, 18};
// Over the background picture the texts take the theme's spot colour.
T_VIEW_STYLE largeTextStyle = {BLACK, BLACK, BLACK, WHITE, WHITE, WHITE, 24};

constexpr uint16_t CENTRED = VIEW_CENTER_X | VIEW_CENTER_Y;

uint32_t frameColour = MAINTENANCE_COLOR_FUNCTION;
// Selects which separator lines maintenance_drawLines paints: those of the yes and no buttons, or
// those of the visible navigation buttons.
bool confirmMode = false;
// Off while a screen uses maintenance_setBackground; then neither the frame nor the lines are
// painted. maintenance_clearScreen turns it on again.
bool withFrame = true;
uint32_t backgroundColour = BLACK;
// Own copy of the bar's text, so the view is given this buffer and not the caller's.
char instruction[INSTRUCTION_MAX] = "";
T_MAINTENANCE_CALLBACK instructionClick = nullptr;
T_MAINTENANCE_CALLBACK machineClick = nullptr;
// Indexed by T_NAV_BUTTON like the views, pictures and widths: left 1, left 2, right 2, right 1.
// These tables must keep the same order.
T_MAINTENANCE_CALLBACK navCallbacks[NAV_BUTTON_COUNT] = {};
T_MAINTENANCE_CALLBACK yesCallback = nullptr;
T_MAINTENANCE_CALLBACK noCallback = nullptr;

// The views have fixed click functions like this one, which pass the click on to the callback the
// current screen has set. A null callback makes the click do nothing.
void instructionChosen(T_VIEW*, uint8_t) {
    if (instructionClick != nullptr) instructionClick();
}

void machineChosen(T_VIEW*, uint8_t) {
    if (machineClick != nullptr) machineClick();
}

// Finds the button by comparing addresses, so the view has to be an element of
// maintenance_navButtonView. The sound is played even when the button has no callback.
void navChosen(T_VIEW* view, uint8_t) {
    for (uint8_t i = 0; i < NAV_BUTTON_COUNT; ++i) {
        if (view != &maintenance_navButtonView[i]) continue;
        audio_play(SOUND_BUTTON);
        if (navCallbacks[i] != nullptr) navCallbacks[i]();
    }
}

void yesChosen(T_VIEW*, uint8_t) {
    audio_play(SOUND_BUTTON);
    if (yesCallback != nullptr) yesCallback();
}

void noChosen(T_VIEW*, uint8_t) {
    audio_play(SOUND_BUTTON);
    if (noCallback != nullptr) noCallback();
}

// ---- views
T_IMAGE_VIEW backgroundChild = {MEDIA_BACKGROUND_LAST, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA backgroundData = {0, 0, nullptr, 0};
T_VIEW backgroundView = {viewImageInit, 0, 0, &backgroundData, nullptr, &backgroundChild, nullptr, "background"};

T_VIEW_DATA frameData = {0, 0, nullptr, 0};

T_RECTBUTTON_VIEW instructionChild = {nullptr, nullptr, 0};
T_VIEW_DATA instructionData = {INSTRUCTION_WIDTH, 150, nullptr, 0};

T_TEXT_VIEW infoTextChild = {nullptr};
T_VIEW_DATA infoTextData = {0, 0, nullptr, 0};

T_IMAGE_VIEW actionChild = {0, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA actionData = {0, 0, nullptr, 0};

T_IMAGE_VIEW machineChild = {0, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA machineData = {0, 0, nullptr, 0};

T_IMAGE_VIEW extraChild = {0, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA extraData = {0, 0, nullptr, 0};

T_IMAGE_VIEW qrChild = {0, 0, 0, nullptr, nullptr, 255};
T_VIEW_DATA qrData = {0, 0, nullptr, 0};

T_PROGRESS_CIRCLE_VIEW circleChild = {0xFFFFFF, 0xFFFFFF, MEDIA_INTERNAL_RING, MEDIA_INTERNAL_POINT, 165, 165};
T_VIEW_DATA circleData = {379, 361, nullptr, 0};

T_TEXT_VIEW progressTextChild = {nullptr};
T_VIEW_DATA progressTextData = {0, 0, nullptr, 0};

T_TEXT_VIEW stepTextChild = {nullptr};
T_VIEW_DATA stepTextData = {0, 0, nullptr, 0};

T_IMAGE_VIEW navChild[NAV_BUTTON_COUNT] = {
    {MAINTENANCE_NAV_PICTURE_BASE + T_BUTTON_PICTURE_BACK, 0, 0, nullptr, nullptr, 255},
    {MAINTENANCE_NAV_PICTURE_BASE + T_BUTTON_PICTURE_EMPTY, 0, 0, nullptr, nullptr, 255},
    {MAINTENANCE_NAV_PICTURE_BASE + T_BUTTON_PICTURE_EMPTY, 0, 0, nullptr, nullptr, 255},
    {MAINTENANCE_NAV_PICTURE_BASE + T_BUTTON_PICTURE_FORWARD, 0, 0, nullptr, nullptr, 255},
};
// Has to agree with the widths in navData; maintenance_setNavButtonVisible writes them back
// whenever it shows a button. With the views' x positions the boxes span 0 to 97, 99 to 187, 411
// to 499 and 501 to 600, with gaps of two pixels between neighbours.
constexpr uint16_t NAV_WIDTH[NAV_BUTTON_COUNT] = {97, 88, 88, 99};
T_VIEW_DATA navData[NAV_BUTTON_COUNT] = {
    {97, MAINTENANCE_LINE_HEIGHT, nullptr, 0},
    {88, MAINTENANCE_LINE_HEIGHT, nullptr, 0},
    {88, MAINTENANCE_LINE_HEIGHT, nullptr, 0},
    {99, MAINTENANCE_LINE_HEIGHT, nullptr, 0},
};

T_RECTBUTTON_VIEW yesChild = {nullptr, nullptr, 0};
// The yes and no buttons take the boxes of left 1 and right 1 (x 0 with width 97, x 501 with width
// 99), so the two sets cannot be shown together.
T_VIEW_DATA yesData = {97, MAINTENANCE_LINE_HEIGHT, nullptr, 0};
T_RECTBUTTON_VIEW noChild = {nullptr, nullptr, 0};
T_VIEW_DATA noData = {99, MAINTENANCE_LINE_HEIGHT, nullptr, 0};

// The frame is painted by maintenance_drawBackground; this view only
// keeps its place in the list (it has no type of its own).
void frameInit(T_VIEW* view) { view->viewData->properties = 0; }


}  // namespace

T_VIEW maintenance_frameView = {frameInit, 0, 0, &frameData, nullptr, nullptr, nullptr, "frame"};
// Starts at x 20 and is 560 wide, so it ends at 580 and leaves 20 pixels on the right as well. The
// style pointer is exchanged by maintenance_setInstructionText when the text is too wide.
T_VIEW maintenance_instructionView = {viewRectButtonInit, 20, 20, &instructionData, &barStyle, &instructionChild,
                                      instructionChosen, "instruction"};
T_VIEW maintenance_stepTextView = {viewTextInit, VIEW_CENTER_OF_CLIPPING - 1, 190, &stepTextData, &largeTextStyle,
                                   &stepTextChild, nullptr, "step"};
// For the pictures the position is the middle of the image, since setImage sets both centring
// flags; x 300 is half the screen width.
T_VIEW maintenance_machineImageView = {viewImageInit, 300, PICTURE_CENTRE_Y, &machineData, nullptr, &machineChild,
                                       machineChosen, "machine"};
T_VIEW maintenance_actionImageView = {viewImageInit, 300, PICTURE_CENTRE_Y, &actionData, nullptr, &actionChild,
                                      nullptr, "action"};
T_VIEW maintenance_extraImageView = {viewImageInit, 300, PICTURE_CENTRE_Y, &extraData, nullptr, &extraChild,
                                     nullptr, "picture"};
T_VIEW maintenance_progressCircleView = {viewProgressCircleInit, 300, PICTURE_CENTRE_Y, &circleData, nullptr,
                                         &circleChild, nullptr, "progress"};
T_VIEW maintenance_progressTextView = {viewTextInit, VIEW_CENTER_OF_CLIPPING - 1, 690, &progressTextData,
                                       &largeTextStyle, &progressTextChild, nullptr, "progress text"};
T_VIEW maintenance_infoTextView = {viewTextInit, VIEW_CENTER_OF_CLIPPING - 1, 640, &infoTextData, &textStyle,
                                   &infoTextChild, nullptr, "information"};
T_VIEW maintenance_qrImageView = {viewImageInit, 300, 820, &qrData, nullptr, &qrChild, nullptr, "qr"};
T_VIEW maintenance_navButtonView[NAV_BUTTON_COUNT] = {
    {viewImageInit, 0, BUTTON_ROW_Y, &navData[0], nullptr, &navChild[0], navChosen, "left 1"},
    {viewImageInit, 99, BUTTON_ROW_Y, &navData[1], nullptr, &navChild[1], navChosen, "left 2"},
    {viewImageInit, 411, BUTTON_ROW_Y, &navData[2], nullptr, &navChild[2], navChosen, "right 2"},
    {viewImageInit, 501, BUTTON_ROW_Y, &navData[3], nullptr, &navChild[3], navChosen, "right 1"},
};
T_VIEW maintenance_yesButtonView = {viewRectButtonInit, 0, BUTTON_ROW_Y, &yesData, &buttonStyle, &yesChild,
                                    yesChosen, "yes"};
T_VIEW maintenance_noButtonView = {viewRectButtonInit, 501, BUTTON_ROW_Y, &noData, &buttonStyle, &noChild, noChosen,
                                   "no"};

namespace {

// The background leads the list and the buttons end it. The pointers are to const views, but the
// view data behind them stays writable, which maintenance_clearScreen relies on.
const T_VIEW* const commonViews[] = {
    &backgroundView,
    &maintenance_frameView,
    &maintenance_instructionView,
    &maintenance_stepTextView,
    &maintenance_machineImageView,
    &maintenance_actionImageView,
    &maintenance_extraImageView,
    &maintenance_progressCircleView,
    &maintenance_progressTextView,
    &maintenance_infoTextView,
    &maintenance_qrImageView,
    &maintenance_navButtonView[0],
    &maintenance_navButtonView[1],
    &maintenance_navButtonView[2],
    &maintenance_navButtonView[3],
    &maintenance_yesButtonView,
    &maintenance_noButtonView,
    nullptr,
};
// Leaves out the closing null: 18 entries give a count of 17.
constexpr size_t COMMON_COUNT = sizeof commonViews / sizeof commonViews[0] - 1;

// Picture 0 means none and hides the view. For another picture the flags are assigned, not added,
// so an enabled flag set earlier is lost and has to be set after this call.
void setImage(T_VIEW* view, uint16_t image) {
    static_cast<T_IMAGE_VIEW*>(view->childData)->resourceIndex = image;
    if (image == 0) {
        viewImageSelectAnotherImage(view, 0, false);
        viewSetVisible(view, false);
        return;
    }
    view->viewData->properties = VIEW_VISIBLE | CENTRED;
    viewImageSelectAnotherImage(view, image, false);
}

// The same colour goes into the normal, selected and disabled state, so the text looks alike in
// the three.
void setTextColour(T_VIEW_STYLE* style, uint32_t colour) {
    style->normalFgColor = colour;
    style->selectedFgColor = colour;
    style->disabledFgColor = colour;
}

// The views point to these styles, so changing them here reaches the bar and both confirm buttons
// without touching the views. Both bar styles are kept in step because the text width decides
// later which one is used.
void applyFrameColour() {
    for (T_VIEW_STYLE* style : {&barStyle, &barStyleSmall}) {
        style->normalBgColor = frameColour;
        style->selectedBgColor = frameColour;
        style->disabledBgColor = frameColour;
    }
    buttonStyle.normalBgColor = frameColour;
    buttonStyle.disabledBgColor = frameColour;
    buttonStyle.selectedFgColor = frameColour;
}

// x is the first pixel to the right of the line, which covers x - MAINTENANCE_LINE_WIDTH to x - 1.
// It must not be smaller than the line width, or the cast to unsigned would wrap.
void fillLine(int16_t x) {
    draw_fillRectangle(static_cast<uint16_t>(x - MAINTENANCE_LINE_WIDTH), MAINTENANCE_LINE_Y, MAINTENANCE_LINE_WIDTH,
                       MAINTENANCE_LINE_HEIGHT, BLACK);
}

}  // namespace

const T_VIEW* const* maintenance_commonViews() { return commonViews; }

size_t maintenance_commonViewCount() { return COMMON_COUNT; }

// Copies the common views, then the extras, and closes with null. One place is kept for that null,
// so a capacity of 24 holds 17 common views and up to 6 extras; what does not fit is left out.
// extras may be null, but otherwise has to end with null. With a capacity of 0 nothing is written,
// not even the null.
const T_VIEW* const* maintenance_fillViewList(const T_VIEW** list, size_t capacity, const T_VIEW* const* extras) {
    if (list == nullptr || capacity == 0) return list;
    size_t n = 0;
    for (size_t i = 0; i < COMMON_COUNT && n + 1 < capacity; ++i) list[n++] = commonViews[i];
    for (size_t i = 0; extras != nullptr && extras[i] != nullptr && n + 1 < capacity; ++i) list[n++] = extras[i];
    list[n] = nullptr;
    return list;
}

// Brings the shared views back to a known state, so a screen calls it before its own setup; what
// was set earlier is lost. It hides the views, drops the callbacks and restores colours, pictures
// and places. LED blinking is not touched: that is ended by maintenance_stopBlinking.
void maintenance_clearScreen() {
    for (size_t i = 0; i < COMMON_COUNT; ++i) commonViews[i]->viewData->properties = 0;
    maintenance_instructionView.viewData->properties = 0;
    for (uint8_t i = 0; i < NAV_BUTTON_COUNT; ++i) navCallbacks[i] = nullptr;
    instructionClick = nullptr;
    machineClick = nullptr;
    yesCallback = nullptr;
    noCallback = nullptr;
    confirmMode = false;
    withFrame = true;
    backgroundColour = BLACK;
    // A screen with a background picture may have left its spot colour in this shared style.
    setTextColour(&largeTextStyle, WHITE);
    instruction[0] = '\0';
    actionChild.resourceIndex = 0;
    machineChild.resourceIndex = 0;
    extraChild.resourceIndex = 0;
    // The outer buttons get back and forward again, the inner ones the empty picture, since a
    // screen may have changed them with maintenance_setNavButtonPicture.
    navChild[NAV_BUTTON_LEFT1].resourceIndex = MAINTENANCE_NAV_PICTURE_BASE + T_BUTTON_PICTURE_BACK;
    navChild[NAV_BUTTON_LEFT2].resourceIndex = MAINTENANCE_NAV_PICTURE_BASE + T_BUTTON_PICTURE_EMPTY;
    navChild[NAV_BUTTON_RIGHT2].resourceIndex = MAINTENANCE_NAV_PICTURE_BASE + T_BUTTON_PICTURE_EMPTY;
    navChild[NAV_BUTTON_RIGHT1].resourceIndex = MAINTENANCE_NAV_PICTURE_BASE + T_BUTTON_PICTURE_FORWARD;
    frameColour = MAINTENANCE_COLOR_FUNCTION;
    applyFrameColour();
    // Places the screens may change.
    maintenance_machineImageView.marginX = 300;
    maintenance_machineImageView.marginY = PICTURE_CENTRE_Y;
    maintenance_actionImageView.marginX = 300;
    maintenance_actionImageView.marginY = PICTURE_CENTRE_Y;
    maintenance_extraImageView.marginX = 300;
    maintenance_extraImageView.marginY = PICTURE_CENTRE_Y;
    maintenance_qrImageView.marginX = 300;
    maintenance_qrImageView.marginY = 820;
    maintenance_infoTextView.marginY = 640;
    maintenance_progressTextView.marginY = 690;
    maintenance_stepTextView.marginY = 190;
    // The texts stay centred while hidden; the screen sets them up afresh.
    progressTextData.properties = VIEW_CENTER_X;
    stepTextData.properties = VIEW_CENTER_X;
    infoTextData.properties = VIEW_CENTER_X;
}

// To be called after maintenance_clearScreen, which sets the function colour again.
void maintenance_setFrameColor(uint32_t colour) {
    frameColour = colour;
    applyFrameColour();
}

uint32_t maintenance_getFrameColor() { return frameColour; }

// Replaces the frame by a plain ground, with or without the picture over it. The frame stays off
// even when withImage is false, until the next maintenance_clearScreen.
void maintenance_setBackground(bool withImage, uint32_t colour) {
    withFrame = false;
    backgroundColour = colour;
    // Over the picture the large texts take the given colour; without it they are white, as the
    // same colour then fills the ground and would hide them.
    setTextColour(&largeTextStyle, withImage ? colour : WHITE);
    backgroundData.properties = withImage ? VIEW_VISIBLE : 0;
    if (withImage) viewImageSelectAnotherImage(&backgroundView, MEDIA_BACKGROUND_LAST, false);
}

// A null text gives an empty but visible bar. The bar can be pressed just when a callback is
// given.
void maintenance_setInstructionText(const char* text, T_MAINTENANCE_CALLBACK onClick) {
    std::snprintf(instruction, sizeof instruction, "%s", text != nullptr ? text : "");
    instructionClick = onClick;
    instructionData.properties = VIEW_VISIBLE | (onClick != nullptr ? VIEW_ENABLED : 0);
    // An earlier text may have left the small style in place, so the measurement starts from the
    // large one again.
    maintenance_instructionView.viewStyle = &barStyle;
    viewRectButtonSetText(&maintenance_instructionView, instruction);
    const T_BITMAP* rendered = instructionChild.textBitmap;
    // The text is rendered once at size 24 to learn its width: 528 pixels still fit, while 529
    // causes a second rendering at size 18. That second width is not checked, and without a bitmap
    // the large style stays.
    if (rendered != nullptr && rendered->imageHeader.widthVisible > INSTRUCTION_WIDTH - 2 * INSTRUCTION_MARGIN) {
        maintenance_instructionView.viewStyle = &barStyleSmall;
        viewRectButtonSetText(&maintenance_instructionView, instruction);
    }
}

// A null argument keeps the callback already set, so a screen can change one button and leave the
// others. To remove callbacks, use maintenance_clearScreen.
void maintenance_setNavButtonFunctions(T_MAINTENANCE_CALLBACK left1, T_MAINTENANCE_CALLBACK left2,
                                       T_MAINTENANCE_CALLBACK right2, T_MAINTENANCE_CALLBACK right1) {
    const T_MAINTENANCE_CALLBACK given[NAV_BUTTON_COUNT] = {left1, left2, right2, right1};
    for (uint8_t i = 0; i < NAV_BUTTON_COUNT; ++i) {
        if (given[i] != nullptr) navCallbacks[i] = given[i];
    }
}

void maintenance_setNavButtonVisible(T_NAV_BUTTON button, bool visible) {
    if (button >= NAV_BUTTON_COUNT) return;
    T_VIEW* view = &maintenance_navButtonView[button];
    if (visible) {
        // Showing a navigation button ends the confirm mode, so that maintenance_drawLines goes
        // back to the navigation lines.
        confirmMode = false;
        // The button keeps its box; the picture is centred in it.
        view->viewData->properties = VIEW_VISIBLE | VIEW_ENABLED | IMAGE_KEEP_SIZE;
        // Width and height are set before the picture is chosen, because IMAGE_KEEP_SIZE makes the
        // view hold on to this box.
        view->viewData->width = NAV_WIDTH[button];
        view->viewData->height = MAINTENANCE_LINE_HEIGHT;
        viewImageSelectAnotherImage(view, navChild[button].resourceIndex, false);
    } else {
        // Hiding clears the flags but keeps callback and picture, so the button works as before
        // when it is shown again.
        view->viewData->properties = 0;
    }
}

bool maintenance_navButtonVisible(T_NAV_BUTTON button) {
    if (button >= NAV_BUTTON_COUNT) return false;
    return (maintenance_navButtonView[button].viewData->properties & VIEW_VISIBLE) != 0;
}

// The picture is stored even while the button is hidden; maintenance_setNavButtonVisible then
// picks it up from navChild. A visible button changes at once.
void maintenance_setNavButtonPicture(T_NAV_BUTTON button, T_NAV_BUTTON_PICTURE picture) {
    if (button >= NAV_BUTTON_COUNT) return;
    navChild[button].resourceIndex = static_cast<uint16_t>(MAINTENANCE_NAV_PICTURE_BASE + picture);
    if (maintenance_navButtonVisible(button)) {
        viewImageSelectAnotherImage(&maintenance_navButtonView[button], navChild[button].resourceIndex, false);
    }
}

// Hides the four navigation buttons first, since yes and no take the places of the outer two. The
// callbacks come separately from maintenance_setConfirmButtonFunctions and have to be set after
// maintenance_clearScreen, which drops them.
void maintenance_initConfirmButtons() {
    confirmMode = true;
    for (uint8_t i = 0; i < NAV_BUTTON_COUNT; ++i) maintenance_navButtonView[i].viewData->properties = 0;
    yesData.properties = VIEW_VISIBLE | VIEW_ENABLED;
    noData.properties = VIEW_VISIBLE | VIEW_ENABLED;
    viewRectButtonSetText(&maintenance_yesButtonView, tlf_translateId("3.2"));
    viewRectButtonSetText(&maintenance_noButtonView, tlf_translateId("3.2.1"));
}

// Unlike the navigation callbacks, both are replaced in one go, so null removes one.
void maintenance_setConfirmButtonFunctions(T_MAINTENANCE_CALLBACK yes, T_MAINTENANCE_CALLBACK no) {
    yesCallback = yes;
    noCallback = no;
}

void maintenance_setActionImage(uint16_t image) { setImage(&maintenance_actionImageView, image); }

// Giving a callback does not yet make the picture react: setImage leaves the enabled flag off, and
// the information screen sets it by itself while the door is open.
void maintenance_showMachineImage(T_MAINTENANCE_CALLBACK onClick) {
    machineClick = onClick;
    setImage(&maintenance_machineImageView, mdu_isDuoModel() ? MEDIA_STATE_MACHINE_DUO : MEDIA_STATE_MACHINE_SINGLE);
}

// The lines follow the visible flag, so a hidden button leaves no line behind.
void maintenance_drawNavButtonLines() {
    for (uint8_t i = 0; i < NAV_BUTTON_COUNT; ++i) {
        if (maintenance_navButtonVisible(static_cast<T_NAV_BUTTON>(i))) fillLine(MAINTENANCE_LINE_X[i]);
    }
}

void maintenance_drawConfirmButtonLines() {
    fillLine(MAINTENANCE_LINE_X[NAV_BUTTON_LEFT1]);
    fillLine(MAINTENANCE_LINE_X[NAV_BUTTON_RIGHT1]);
}

// The fill has to come first, as it covers the whole screen. The bars are 12 pixels wide, so the
// bottom one starts at 1024 - 12 = 1012; the button row then covers it in the same colour.
void maintenance_drawBackground() {
    draw_fillScreen(backgroundColour);
    if (!withFrame) return;
    // The frame: four bars and the button row in the frame colour.
    draw_fillRectangle(0, 0, 600, FRAME_WIDTH, frameColour);
    draw_fillRectangle(0, 1024 - FRAME_WIDTH, 600, FRAME_WIDTH, frameColour);
    draw_fillRectangle(0, 0, FRAME_WIDTH, 1024, frameColour);
    draw_fillRectangle(600 - FRAME_WIDTH, 0, FRAME_WIDTH, 1024, frameColour);
    draw_fillRectangle(0, MAINTENANCE_LINE_Y, 600, 1024 - MAINTENANCE_LINE_Y, frameColour);
}

// To be called after the views are drawn, since the lines lie in the button row. Without the frame
// there is nothing to separate.
void maintenance_drawLines() {
    if (!withFrame) return;
    if (confirmMode) {
        maintenance_drawConfirmButtonLines();
    } else {
        maintenance_drawNavButtonLines();
    }
}

// Left and right get the levels 0 and 100 in opposite order with the same period, so they blink in
// turn. The configured time has to fit into 16 bits, or the cast cuts it.
void maintenance_blinkWarning() {
    const uint16_t period = static_cast<uint16_t>(mda_getDispenseLedBlinkTime());
    dispense_blinkLeftLed(0, 100, period);
    dispense_blinkRightLed(100, 0, period);
}

void maintenance_stopBlinking() {
    dispense_blinkLeftLed(0, 0, 0);
    dispense_blinkRightLed(0, 0, 0);
}

// The limit is configured in seconds and idle is in milliseconds: with 60 the result is false at
// 60000 and true at 60001. The product is formed in 64 bits so that a large setting cannot
// overflow.
bool maintenance_screenTimeout(int32_t idle) {
    return static_cast<int64_t>(idle) > static_cast<int64_t>(mda_getPinCodeValidTime()) * 1000;
}

uint32_t maintenance_spotColor() {
    static const uint32_t spot[] = {0x663F38, 0x2E3245, 0x452E38, 0x2E4644, 0x2F2F2F};
    const uint8_t theme = mdu_getTheme();
    // Themes 0 to 4 have a colour of their own; a higher number takes that of theme 0 instead of
    // reading past the table.
    return spot[theme < sizeof spot / sizeof spot[0] ? theme : 0];
}

const T_ERROR_TEXT_INFO* getFailureTextInfo(int32_t code) { return remote_getFailureTextInfo(code); }
