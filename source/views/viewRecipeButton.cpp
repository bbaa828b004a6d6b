// The recipe button.
#include "views/viewRecipeButton.h"

#include <cstring>

#include "font/font.h"
#include "graphics/bitmap.h"
#include "src/diagLog.h"

namespace {

// Shared by every recipe button of a screen; the pool nulls them at the
// screen change, so each screen loads them again.
T_GLOW_AND_SHADOW smallGlowAndShadow = {nullptr, nullptr};
// RECIPE_LARGE selects this pair both when loading and when drawing, so the bit must be set before
// viewRecipeButtonInit.
T_GLOW_AND_SHADOW largeGlowAndShadow = {nullptr, nullptr};
T_BITMAP* arrowLeft = nullptr;
T_BITMAP* arrowRight = nullptr;
// One image with both arrows, used in place of the two single ones.
T_BITMAP* arrowDouble = nullptr;
T_BITMAP* veganSmall = nullptr;
T_BITMAP* veganLarge = nullptr;

T_RECIPE_BUTTON_VIEW* buttonOf(const T_VIEW* view) {
    if (view == nullptr || view->childData == nullptr || view->viewData == nullptr) {
        return nullptr;
    }
    return static_cast<T_RECIPE_BUTTON_VIEW*>(view->childData);
}

// Blocking load of a shared image that is not there yet.
void loadIfMissing(T_BITMAP** ref, uint16_t mediaId) {
    // The first button that needs an image loads it and the others reuse it. After a failed load
    // the reference is still null, so the next button tries again.
    if (*ref != nullptr) {
        return;
    }
    bitmap_renderFromResource(ref, mediaId);
    if (*ref == nullptr) {
        diag_logmsg(LOG_VIEWS | LOG_WARNING, "recipe button image %04X not loaded", mediaId);
    }
}

int16_t toInt16(int value) { return static_cast<int16_t>(value); }

// Draws a bitmap with its centre at (cx, cy).
void drawCentred(T_BITMAP* bitmap, const T_CLIPPING* clipping, int cx, int cy, uint8_t alpha) {
    // A decoration that could not be loaded is left out and the rest of the button is still drawn.
    if (bitmap == nullptr) {
        return;
    }
    draw_image(bitmap, clipping, toInt16(cx - bitmap->imageHeader.widthActual / 2),
               toInt16(cy - bitmap->imageHeader.heightActual / 2), alpha);
}

// Draws from back to front: glow, shadow, picture, arrow, vegan mark, price, title. Apart from the
// vegan mark, the parts are centred on the picture's middle or, for the texts and arrow, on its
// middle column.
void recipeDraw(T_VIEW* view, const T_CLIPPING* clipping, int16_t x, int16_t y) {
    T_RECIPE_BUTTON_VIEW* button = buttonOf(view);
    if (button == nullptr) {
        return;
    }
    const uint16_t properties = view->viewData->properties;
    // A button looks dimmed when it is disabled or when RECIPE_DIMMED is set; the second changes
    // the look only, as recipePressChange does not test it.
    const bool dimmed = (properties & VIEW_ENABLED) == 0 || (properties & RECIPE_DIMMED) != 0;
    const T_GLOW_AND_SHADOW& pair = (properties & RECIPE_LARGE) != 0 ? largeGlowAndShadow : smallGlowAndShadow;
    T_BITMAP* picture = button->imageAddress;
    // Without a picture the view's size stands in. After a failed load that is 0, so the centre
    // falls on (x, y).
    const int pictureWidth = picture != nullptr ? picture->imageHeader.widthActual : view->viewData->width;
    const int pictureHeight = picture != nullptr ? picture->imageHeader.heightActual : view->viewData->height;
    const int cx = x + pictureWidth / 2;
    const int cy = y + pictureHeight / 2;
    // The price line is the reference for the texts and the arrow: the price hangs below it and
    // the arrow ends above it.
    const int priceLine = y + button->textOffset;

    if ((properties & VIEW_SELECTED) != 0) {
        drawCentred(pair.glow, clipping, cx, cy, 255);
    }
    if ((properties & RECIPE_SHOW_SHADOW) != 0) {
        drawCentred(pair.shadow, clipping, cx, cy, dimmed ? RECIPE_SHADOW_ALPHA_DIMMED : RECIPE_SHADOW_ALPHA);
    }
    draw_image(picture, clipping, x, y, dimmed ? RECIPE_PICTURE_ALPHA_DIMMED : 255);

    // A dimmed button shows no arrows, whatever its arrow bits say.
    if (!dimmed) {
        T_BITMAP* arrow = nullptr;
        // Both bits must be tested first, or the left arrow alone would win. viewRecipeButtonInit
        // makes the same choice, so an arrow bit set after it may find no image loaded.
        if ((properties & RECIPE_ARROW_LEFT) != 0 && (properties & RECIPE_ARROW_RIGHT) != 0) {
            arrow = arrowDouble;
        } else if ((properties & RECIPE_ARROW_LEFT) != 0) {
            arrow = arrowLeft;
        } else if ((properties & RECIPE_ARROW_RIGHT) != 0) {
            arrow = arrowRight;
        }
        if (arrow != nullptr) {
            draw_image(arrow, clipping, toInt16(cx - arrow->imageHeader.widthActual / 2),
                       toInt16(priceLine - RECIPE_ARROW_ABOVE_PRICE - arrow->imageHeader.heightActual), 255);
        }
    }

    T_BITMAP* vegan = nullptr;
    // The small mark wins if both bits are set and it was loaded; otherwise the large one is
    // tried.
    if ((properties & RECIPE_VEGAN_SMALL) != 0 && veganSmall != nullptr) {
        vegan = veganSmall;
    } else if ((properties & RECIPE_VEGAN_LARGE) != 0) {
        vegan = veganLarge;
    }
    if (vegan != nullptr && picture != nullptr) {
        const T_IMAGE_HEADER& image = picture->imageHeader;
        // The mark is centred on the top right corner of the visible part of the picture, not of
        // the whole bitmap. With an xOffset of 10 and a visible width of 180 its centre is at x +
        // 190.
        drawCentred(vegan, clipping, x + image.xOffset + image.widthVisible, y + image.yOffset, 255);
    }

    T_BITMAP* price = button->renderedPrice;
    if (price != nullptr) {
        draw_image(price, clipping, toInt16(cx - price->imageHeader.widthActual / 2), toInt16(priceLine), 255);
    }
    T_BITMAP* title = button->renderedTitle;
    if (title != nullptr) {
        // With prerenderText set the first draw's colour stays.
        title->imageHeader.foregroundColor = viewPropertiesToTextColor(properties, view->viewStyle);
        // Without a price the title moves up to the price line, so no gap is left.
        const int titleY = price != nullptr ? priceLine + RECIPE_TITLE_BELOW_PRICE : priceLine;
        draw_image(title, clipping, toInt16(cx - title->imageHeader.widthActual / 2), toInt16(titleY), 255);
    }
}

bool recipePressChange(T_VIEW* view, T_PRESS_CLICKED_EVENT event) {
    const T_RECIPE_BUTTON_VIEW* button = buttonOf(view);
    // Only a finished or a long press chooses the recipe. Its number is handed over so that one
    // callback can serve many buttons.
    if (button != nullptr && (event == PRESSED_DOWN_AND_RELEASED || event == PRESSED_LONG) &&
        view->onChosen != nullptr) {
        view->onChosen(view, button->recipeNumber);
    }
    return true;
}

const T_CHILD_METHODS recipeButtonMethods = {
    recipeDraw, nullptr, nullptr, recipePressChange, nullptr,
};

// Without a style the texts are rendered with font size 0.
uint8_t fontSizeOf(const T_VIEW* view) { return view->viewStyle != nullptr ? view->viewStyle->fontSize : 0; }

}  // namespace

void viewRecipeButtonInit(T_VIEW* view) {
    T_RECIPE_BUTTON_VIEW* button = buttonOf(view);
    if (button == nullptr) {
        return;
    }
    const uint16_t properties = view->viewData->properties;
    // Loads only the shared images that this button's bits ask for, so a screen of small buttons
    // does not hold the large ones.
    if ((properties & RECIPE_LARGE) != 0) {
        loadIfMissing(&largeGlowAndShadow.glow, RECIPE_GLOW_LARGE);
        loadIfMissing(&largeGlowAndShadow.shadow, RECIPE_SHADOW_LARGE);
    } else {
        loadIfMissing(&smallGlowAndShadow.glow, RECIPE_GLOW_SMALL);
        loadIfMissing(&smallGlowAndShadow.shadow, RECIPE_SHADOW_SMALL);
    }
    if ((properties & RECIPE_ARROW_LEFT) != 0 && (properties & RECIPE_ARROW_RIGHT) != 0) {
        loadIfMissing(&arrowDouble, RECIPE_ARROW_DOUBLE_IMAGE);
    } else if ((properties & RECIPE_ARROW_LEFT) != 0) {
        loadIfMissing(&arrowLeft, RECIPE_ARROW_LEFT_IMAGE);
    } else if ((properties & RECIPE_ARROW_RIGHT) != 0) {
        loadIfMissing(&arrowRight, RECIPE_ARROW_RIGHT_IMAGE);
    }
    if ((properties & RECIPE_VEGAN_SMALL) != 0) {
        loadIfMissing(&veganSmall, RECIPE_VEGAN_SMALL_IMAGE);
    }
    if ((properties & RECIPE_VEGAN_LARGE) != 0) {
        loadIfMissing(&veganLarge, RECIPE_VEGAN_LARGE_IMAGE);
    }
    view->viewData->methods = &recipeButtonMethods;

    // The picture belongs to this button, so it is loaded at every initialisation and not through
    // loadIfMissing.
    bitmap_renderFromResource(&button->imageAddress, button->resourceIndex);
    if (button->imageAddress != nullptr) {
        view->viewData->width = button->imageAddress->imageHeader.widthActual;
        view->viewData->height = button->imageAddress->imageHeader.heightActual;
    } else {
        diag_logmsg(LOG_VIEWS | LOG_WARNING, "recipe picture %04X not loaded", button->resourceIndex);
        // An empty size goes with the missing picture, so the view does not keep the size of an
        // earlier one.
        view->viewData->width = 0;
        view->viewData->height = 0;
    }
}

void viewRecipeSetTitle(T_VIEW* view, const char* text) {
    T_RECIPE_BUTTON_VIEW* button = buttonOf(view);
    if (button == nullptr) {
        return;
    }
    if (text == nullptr) {
        // Null removes the title; recipeDraw skips it from then on.
        bitmapMemory_Release(&button->renderedTitle);
        return;
    }
    // Colour 0 is a placeholder, as recipeDraw sets the foreground colour from the view's state
    // before it draws the title.
    if (!font_renderMultiLineString(&button->renderedTitle, text, 0, fontSizeOf(view), FONT_CENTER)) {
        diag_logmsg(LOG_VIEWS | LOG_FATAL, "couldn't set recipe title: %s", text);
        return;
    }
    // Rendering can succeed without giving a bitmap, so this test must come before the header is
    // written to.
    if (button->renderedTitle == nullptr) {
        diag_logmsg(LOG_VIEWS | LOG_WARNING, "recipe title without bitmap: %s", text);
        return;
    }
    button->renderedTitle->imageHeader.prerenderText = 1;
}

void viewRecipeSetPrice(T_VIEW* view, const char* text) {
    T_RECIPE_BUTTON_VIEW* button = buttonOf(view);
    if (button == nullptr) {
        return;
    }
    // A blank price (the recipe screen sets " " where no price is shown)
    // has nothing to render: no price line, like no price at all.
    if (text == nullptr || text[std::strspn(text, " ")] == '\0') {
        bitmapMemory_Release(&button->renderedPrice);
        return;
    }
    // Unlike the title, the price gets its final colour here, because recipeDraw does not set one.
    // A change of priceColor therefore needs a new call.
    if (!font_renderString(&button->renderedPrice, text, button->priceColor, fontSizeOf(view)) ||
        button->renderedPrice == nullptr) {
        diag_logmsg(LOG_VIEWS | LOG_WARNING, "couldn't set recipe price: %s", text);
        // A failed price is removed, so an earlier price does not stay on show and the title takes
        // its line.
        bitmapMemory_Release(&button->renderedPrice);
        return;
    }
    button->renderedPrice->imageHeader.prerenderText = 1;
}
