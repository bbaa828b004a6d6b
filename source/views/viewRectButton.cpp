// The rectangular push button.
#include "views/viewRectButton.h"

#include "font/font.h"
#include "graphics/bitmapMemory.h"
#include "src/diagLog.h"
#include "views/viewFill.h"

namespace {

// A non-null result also proves that view and viewData are set, so callers need not test them
// again. It says nothing about viewStyle.
T_RECTBUTTON_VIEW* buttonOf(const T_VIEW* view) {
    if (view == nullptr || view->viewData == nullptr || view->childData == nullptr) {
        return nullptr;
    }
    return static_cast<T_RECTBUTTON_VIEW*>(view->childData);
}

// Callers must make sure that viewStyle is set when there is a text, since the colour and the font
// size are read from it.
void renderText(T_VIEW* view, T_RECTBUTTON_VIEW* button) {
    if (button->text == nullptr) {
        bitmapMemory_Release(&button->textBitmap);
        return;
    }
    const bool rendered = font_renderMultiLineString(&button->textBitmap, button->text,
                                                     view->viewStyle->normalFgColor, view->viewStyle->fontSize,
                                                     FONT_CENTER);
    // A full pool can leave a successful rendering without a bitmap.
    if (!rendered || button->textBitmap == nullptr) {
        diag_logmsg(LOG_VIEWS | LOG_FATAL, "couldn't render \"%s\"", button->text);
    }
}

void buttonDraw(T_VIEW* view, const T_CLIPPING* clipping, int16_t x, int16_t y) {
    T_RECTBUTTON_VIEW* button = buttonOf(view);
    if (button == nullptr) {
        return;
    }
    const T_VIEW_DATA* data = view->viewData;
    const int faceY = y + button->extraTouchHeight;
    // The face gives up the touch strip at its top and keeps the view's bottom edge. With height
    // 60 and extraTouchHeight 20 it starts at y + 20 and is 40 high.
    const int faceHeight = data->height - button->extraTouchHeight;
    view_fillRectangle(x, faceY, data->width, faceHeight,
                       viewPropertiesToBackGroundColor(data->properties, view->viewStyle));
    T_BITMAP* text = button->textBitmap;
    if (text == nullptr) {
        return;
    }
    // The one bitmap is recoloured at each draw, so a change between normal, selected and disabled
    // needs no new rendering.
    font_changeRenderedStringColor(text, viewPropertiesToTextColor(data->properties, view->viewStyle));
    const T_IMAGE_HEADER& image = text->imageHeader;
    // The image's own offset counts as part of its size. In a width of 100, a visible width of 40
    // with xOffset 4 starts at (100 - 40 - 4) / 2 = 28.
    const int textX = x + (data->width - image.widthVisible - image.xOffset) / 2;
    const int textY = faceY + (faceHeight - image.heightVisible - image.yOffset) / 2;
    draw_image(text, clipping, static_cast<int16_t>(textX), static_cast<int16_t>(textY), 255);
}

// Returning true asks updateViews for a redraw. Repeats change neither the colours nor the report,
// so they ask for none.
bool buttonPressChange(T_VIEW* view, T_PRESS_CLICKED_EVENT event) {
    if (event == REPEATED_PRESS) {
        return false;
    }
    if (view->onChosen == nullptr) {
        return true;
    }
    const bool reportHold = (view->viewData->properties & BUTTON_REPORT_HOLD) != 0;
    switch (event) {
    case PRESSED_DOWN_AND_RELEASED:
    // A long press counts as a normal click here. With BUTTON_REPORT_HOLD a tap gives 1 and then
    // 0, without it just 0.
    case PRESSED_LONG:
        view->onChosen(view, 0);
        break;
    case PRESSED_DOWN:
        if (reportHold) {
            view->onChosen(view, 1);
        }
        break;
    // unselectAllViews also sends this event to views that were not pressed, so a receiver can get
    // a 0 without an earlier 1.
    case PRESS_RELEASED:
        if (reportHold) {
            view->onChosen(view, 0);
        }
        break;
    default:
        break;
    }
    return true;
}

const T_CHILD_METHODS buttonMethods = {
    buttonDraw, nullptr, nullptr, buttonPressChange, nullptr,
};

}  // namespace

void viewRectButtonInit(T_VIEW* view) {
    if (view == nullptr || view->viewData == nullptr) {
        return;
    }
    T_RECTBUTTON_VIEW* button = buttonOf(view);
    if (button == nullptr || view->viewStyle == nullptr) {
        view->viewData->properties = 0;
        return;
    }
    view->viewData->methods = &buttonMethods;
    // A bitmap that already exists is kept, so a repeated init does not render again.
    if (button->text != nullptr && button->textBitmap == nullptr) {
        renderText(view, button);
    }
}

void viewRectButtonSetText(T_VIEW* view, const char* text) {
    T_RECTBUTTON_VIEW* button = buttonOf(view);
    if (button == nullptr) {
        return;
    }
    // Only the pointer is stored, so the string must outlive this call: a later init may still
    // render it.
    button->text = text;
    if (view->viewStyle == nullptr) {
        return;
    }
    renderText(view, button);
}
