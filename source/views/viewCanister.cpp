// The canister view.
#include "views/viewCanister.h"

#include "font/font.h"
#include "graphics/bitmap.h"
#include "src/diagLog.h"

#include <algorithm>

namespace {

// Shared by every canister of a screen; nulled by the pool at the screen
// change.
T_BITMAP* background = nullptr;
T_BITMAP* foreground = nullptr;
T_BITMAP* refilledMark = nullptr;

T_CANISTER_VIEW* canisterOf(const T_VIEW* view) {
    if (view == nullptr || view->childData == nullptr || view->viewData == nullptr) {
        return nullptr;
    }
    return static_cast<T_CANISTER_VIEW*>(view->childData);
}

// With onlyIfMissing an image that is already loaded is kept; without it the image is rendered
// again. Success is judged by the pointer alone.
bool load(T_BITMAP** ref, uint16_t mediaId, bool onlyIfMissing) {
    if (!onlyIfMissing || *ref == nullptr) {
        bitmap_renderFromResource(ref, mediaId);
    }
    if (*ref == nullptr) {
        diag_logmsg(LOG_VIEWS | LOG_WARNING, "canister image %04X not loaded", mediaId);
        return false;
    }
    return true;
}

void canisterDraw(T_VIEW* view, const T_CLIPPING* clipping, int16_t x, int16_t y) {
    T_CANISTER_VIEW* canister = canisterOf(view);
    if (canister == nullptr || clipping == nullptr) {
        return;
    }
    const uint16_t properties = view->viewData->properties;
    if (background != nullptr && canister->ingredientBitmap != nullptr) {
        draw_image(background, clipping, x, y, 255);
        // The limit is written back to the record. Above 100 the empty share would turn negative
        // and lift the picture above its full position.
        if (canister->percentageFull > 100) {
            canister->percentageFull = 100;
        }
        // A canister marked refilled is shown full whatever its percentage says. Otherwise the
        // picture sinks by the empty share: 25 percent full gives empty = 75 and an offset of (75
        // * 200 + 50) / 100 = 150 pixels.
        const int empty = (properties & CANISTER_REFILLED) != 0 ? 0 : 100 - canister->percentageFull;
        const T_IMAGE_HEADER& back = background->imageHeader;
        // Narrowed in a copy, because the foreground, the name and the mark below still need the
        // caller's clipping.
        T_CLIPPING contentClipping = *clipping;
        contentClipping.clipBottom = static_cast<int16_t>(
            std::min<int>(contentClipping.clipBottom, y + back.yOffset + back.heightVisible));
        draw_image(canister->ingredientBitmap, &contentClipping, x,
                   static_cast<int16_t>(y + (empty * CANISTER_EMPTY_DROP + 50) / 100), 255);
    }
    if (foreground != nullptr) {
        draw_image(foreground, clipping, x, y, 255);
        T_BITMAP* name = canister->nameBitmap;
        if (name != nullptr) {
            // Centred under the foreground: with a foreground 120 wide and a name 80 wide the name
            // starts at x + 60 - 40 = x + 20.
            draw_image(name, clipping,
                       static_cast<int16_t>(x + foreground->imageHeader.widthActual / 2 - name->imageHeader.widthActual / 2),
                       static_cast<int16_t>(y + foreground->imageHeader.heightActual + CANISTER_NAME_GAP), 255);
        }
    }
    if ((properties & CANISTER_REFILLED) != 0) {
        draw_image(refilledMark, clipping, x, y, 255);
    }
}

// Reacts to a completed tap or a long press. Returns true only when the mark has changed.
bool canisterPressChange(T_VIEW* view, T_PRESS_CLICKED_EVENT event) {
    T_CANISTER_VIEW* canister = canisterOf(view);
    if (canister == nullptr || (event != PRESSED_DOWN_AND_RELEASED && event != PRESSED_LONG)) {
        return false;
    }
    // A full canister cannot be marked; 99 percent is the highest level that still accepts the
    // tap.
    if (canister->percentageFull > 99) {
        return false;
    }
    // Toggles, so a second tap takes the mark back. The bit changes before onChosen runs, so
    // viewCanisterIsRefilled already gives the new state inside the callback, which is called for
    // marking and unmarking alike.
    view->viewData->properties ^= CANISTER_REFILLED;
    if (view->onChosen != nullptr) {
        view->onChosen(view, canister->canisterIndex);
    }
    return true;
}

const char* canisterAsString(T_VIEW* view) {
    const T_CANISTER_VIEW* canister = canisterOf(view);
    return canister != nullptr && canister->nameString != nullptr ? canister->nameString : "faulty canister";
}

const T_CHILD_METHODS canisterMethods = {
    canisterDraw, nullptr, nullptr, canisterPressChange, canisterAsString,
};

}  // namespace

// Loads the images, takes the view's size from the background and renders the name. Missing images
// or a failed name do not stop it: the methods are installed in any case, and canisterDraw leaves
// out a missing background, content, foreground or name.
void viewCanisterInit(T_VIEW* view) {
    T_CANISTER_VIEW* canister = canisterOf(view);
    if (canister == nullptr) {
        return;
    }
    // The ingredient picture belongs to this canister and is rendered on each init; the three
    // shared images are rendered only while their pointers are null, normally by the first
    // canister of a screen.
    bool complete = load(&canister->ingredientBitmap, canister->resourceIngredient, false);
    // The &= does not short-circuit, so every image is tried and each missing one gets its own log
    // line.
    complete &= load(&background, CANISTER_BACKGROUND_IMAGE, true);
    complete &= load(&foreground, CANISTER_FOREGROUND_IMAGE, true);
    complete &= load(&refilledMark, CANISTER_REFILLED_IMAGE, true);
    if (!complete) {
        // Clears every property bit, a refilled mark included, when even one of the four images is
        // missing.
        view->viewData->properties = 0;
    }
    if (background != nullptr) {
        view->viewData->width = background->imageHeader.widthActual;
        view->viewData->height = background->imageHeader.heightActual;
    } else {
        view->viewData->width = 0;
        view->viewData->height = 0;
    }
    view->viewData->methods = &canisterMethods;
    if (view->viewStyle != nullptr && canister->nameString != nullptr) {
        // Two outcomes are told apart: the rendering itself failed, or it succeeded without giving
        // a bitmap.
        if (!font_renderMultiLineString(&canister->nameBitmap, canister->nameString, view->viewStyle->disabledFgColor,
                                        view->viewStyle->fontSize, FONT_CENTER)) {
            diag_logmsg(LOG_VIEWS | LOG_FATAL, "couldn't render: \"%s\"", canister->nameString);
        } else if (canister->nameBitmap == nullptr) {
            diag_logmsg(LOG_VIEWS | LOG_WARNING, "canister name without bitmap: \"%s\"", canister->nameString);
        }
    }
}

bool viewCanisterIsRefilled(const T_VIEW* view) {
    return view != nullptr && view->viewData != nullptr && (view->viewData->properties & CANISTER_REFILLED) != 0;
}

// Clears this one bit and leaves the other properties alone; onChosen is not called.
void viewCanisterResetRefilled(T_VIEW* view) {
    if (view != nullptr && view->viewData != nullptr) {
        view->viewData->properties &= static_cast<uint16_t>(~CANISTER_REFILLED);
    }
}
