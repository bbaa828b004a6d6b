#pragma once
// The rectangular push button with a centred text. Its face begins
// extraTouchHeight below the view's top: the touch area reaches that far
// above the face.
#include "views/views.h"

#include <cstdint>

struct T_BITMAP;

struct T_RECTBUTTON_VIEW {
    T_BITMAP* textBitmap;
    const char* text;
    uint16_t extraTouchHeight;
};

// Property bit: report the landing (onChosen 1), then the click or the
// cancel (onChosen 0).
constexpr uint16_t BUTTON_REPORT_HOLD = 0x8000;

// Without child data or style the view's properties become 0 (hidden and
// disabled). Otherwise the methods are installed and a text not rendered
// yet is rendered (centred, normalFgColor, the style's font size).
void viewRectButtonInit(T_VIEW* view);
// Replaces the text and renders it (null removes it).
void viewRectButtonSetText(T_VIEW* view, const char* text);
