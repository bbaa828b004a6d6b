#pragma once
// The text view: a rendered text, drawn in the text colour of the view's
// state. A click reports onChosen(view, 0), a long press onChosen(view, 1).
#include "views/views.h"

#include <cstdint>

struct T_BITMAP;

struct T_TEXT_VIEW {
    T_BITMAP* textBitmap;
};

// Longest text of viewTextSetTextFormatted and of one added line.
constexpr uint8_t VIEW_TEXT_MAX_FORMATTED = 80;
constexpr uint8_t VIEW_TEXT_MAX_LINE = 79;

// Installs the methods; the screen sets the text.
void viewTextInit(T_VIEW* view);
// Renders text ('^' breaks lines; centred with VIEW_CENTER_X) and makes
// the view visible; the view takes the size of the rendered text. Null or
// "" leaves the view without text.
void viewTextSetText(T_VIEW* view, const char* text);
// As viewTextSetText with a text formatted to at most maxLength (<= 80)
// characters.
void viewTextSetTextFormatted(T_VIEW* view, uint8_t maxLength, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Appends one line of at most 79 characters below the text (or sets it
// as the text when there is none yet).
void viewTextAddLine(T_VIEW* view, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Makes the view visible and colours its text; the next draw colours it
// again from the view's state.
void viewTextChangeColor(T_VIEW* view, uint32_t colour);
