// The text view.
#include "views/viewText.h"

#include "font/font.h"
#include "graphics/bitmapMemory.h"
#include "src/diagLog.h"

#include <cstdarg>
#include <cstdio>

namespace {

// A non-null result also covers viewData. The style is not checked, so the methods that render
// test it themselves.
T_TEXT_VIEW* textOf(const T_VIEW* view) {
    if (view == nullptr || view->viewData == nullptr || view->childData == nullptr) {
        return nullptr;
    }
    return static_cast<T_TEXT_VIEW*>(view->childData);
}

// VIEW_CENTER_X has two effects: it centres the lines within the bitmap here, and the whole view
// in adjustPositionWithAlignment.
T_FONT_ALIGNMENT alignmentOf(const T_VIEW* view) {
    return (view->viewData->properties & VIEW_CENTER_X) != 0 ? FONT_CENTER : FONT_LEFT;
}

void textDraw(T_VIEW* view, const T_CLIPPING* clipping, int16_t x, int16_t y) {
    T_TEXT_VIEW* text = textOf(view);
    if (text == nullptr || text->textBitmap == nullptr) {
        return;
    }
    // Colouring at draw time lets the text follow the view's state without being rendered again.
    font_changeRenderedStringColor(text->textBitmap,
                                   viewPropertiesToTextColor(view->viewData->properties, view->viewStyle));
    draw_image(text->textBitmap, clipping, x, y, 255);
}

// Landing, repeats and cancelled presses are not reported. The result is false in each case, so a
// press on a text asks for no redraw by itself.
bool textPressChange(T_VIEW* view, T_PRESS_CLICKED_EVENT event) {
    if (view->onChosen != nullptr) {
        if (event == PRESSED_DOWN_AND_RELEASED) {
            view->onChosen(view, 0);
        } else if (event == PRESSED_LONG) {
            view->onChosen(view, 1);
        }
    }
    return false;
}

const T_CHILD_METHODS textMethods = {
    textDraw, nullptr, nullptr, textPressChange, nullptr,
};

}  // namespace

void viewTextInit(T_VIEW* view) {
    if (view == nullptr || view->viewData == nullptr) {
        return;
    }
    view->viewData->methods = &textMethods;
}

void viewTextSetText(T_VIEW* view, const char* string) {
    T_TEXT_VIEW* text = textOf(view);
    if (text == nullptr) {
        return;
    }
    // Released before anything else, so that a null or empty string clears the text and the old
    // bitmap does not take up pool space during the new rendering.
    bitmapMemory_Release(&text->textBitmap);
    if (view->viewStyle == nullptr || string == nullptr || string[0] == '\0') {
        return;
    }
    // Reached only with a text to show. Clearing a text leaves the visible bit and the old size
    // unchanged.
    view->viewData->properties |= VIEW_VISIBLE;
    const bool rendered =
        font_renderMultiLineString(&text->textBitmap, string, 0, view->viewStyle->fontSize, alignmentOf(view));
    // A full pool can leave a successful rendering without a bitmap.
    if (text->textBitmap != nullptr) {
        // Alignment and touch tests use the view's size, so it must match the new bitmap. Without
        // a bitmap the old size stays.
        view->viewData->width = text->textBitmap->imageHeader.widthActual;
        view->viewData->height = text->textBitmap->imageHeader.heightActual;
    }
    if (!rendered || text->textBitmap == nullptr) {
        diag_logmsg(LOG_VIEWS | LOG_FATAL, "couldn't render: \"%s\"", string);
    }
}

void viewTextSetTextFormatted(T_VIEW* view, uint8_t maxLength, const char* format, ...) {
    if (format == nullptr) {
        return;
    }
    // The limit keeps the formatted text within the buffer below, whatever length the caller
    // passes.
    if (maxLength > VIEW_TEXT_MAX_FORMATTED) {
        maxLength = VIEW_TEXT_MAX_FORMATTED;
    }
    char buffer[VIEW_TEXT_MAX_FORMATTED + 1];
    va_list args;
    va_start(args, format);
    // The size includes the terminator: maxLength 10 passes 11 and keeps at most 10 characters;
    // the rest is cut off.
    std::vsnprintf(buffer, static_cast<size_t>(maxLength) + 1, format, args);
    va_end(args);
    viewTextSetText(view, buffer);
}

void viewTextAddLine(T_VIEW* view, const char* format, ...) {
    T_TEXT_VIEW* text = textOf(view);
    if (text == nullptr || format == nullptr) {
        return;
    }
    char line[VIEW_TEXT_MAX_LINE + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The first line takes the full path, which also makes the view visible. Lines added later
    // leave the properties alone.
    if (text->textBitmap == nullptr) {
        viewTextSetText(view, line);
        return;
    }
    if (view->viewStyle == nullptr) {
        return;
    }
    // The call gets the address of the bitmap pointer and may replace the bitmap, so the size is
    // read through text->textBitmap afterwards.
    if (!font_addToRenderedString(&text->textBitmap, line, view->viewStyle->fontSize, alignmentOf(view))) {
        diag_logmsg(LOG_VIEWS | LOG_FATAL, "couldn't render: \"%s\"", line);
    }
    if (text->textBitmap != nullptr) {
        view->viewData->width = text->textBitmap->imageHeader.widthVisible;
        view->viewData->height = text->textBitmap->imageHeader.heightVisible;
    }
}

void viewTextChangeColor(T_VIEW* view, uint32_t colour) {
    T_TEXT_VIEW* text = textOf(view);
    if (text == nullptr) {
        return;
    }
    // Sets the visible bit only; whether the view takes touches does not change.
    view->viewData->properties |= VIEW_VISIBLE;
    font_changeRenderedStringColor(text->textBitmap, colour);
}
