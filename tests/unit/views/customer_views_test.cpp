// The recipe button and the canister, drawn into a headless frame from
// synthetic images.
#include "viewTestSupport.h"
#include "support/log_capture.h"

#include "font/font.h"
#include "graphics/bitmap.h"
#include "src/diagLog.h"
#include "views/viewCanister.h"
#include "views/viewRecipeButton.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace view_test;

namespace {

// Checks the recipe button and the canister by drawing them into a headless frame from plain
// coloured images and reading back single pixels. Each fixture wires a view, its data, its child
// record and a view list together. A test sets properties or child fields, runs viewsInit on the
// list, then draws and probes places where one colour can come from one layer. Touches go through
// Pass, and the callback records the detail byte in a shared vector that SetUp empties. Pool and
// font state lies outside the fixtures, so SetUp initialises it again before a test touches the
// views.
constexpr uint16_t VE = VIEW_VISIBLE | VIEW_ENABLED;
constexpr uint32_t BLACK = 0xFF000000;

// Shared by both fixtures, because onChosen is a plain function and has no fixture to write to. It
// outlives a single test, so it must be cleared before taps are counted.
std::vector<uint8_t> chosen;
void onChosen(T_VIEW*, uint8_t detail) { chosen.push_back(detail); }

// The tolerance absorbs integer rounding in alpha blending and small differences in glyph shape.
bool near(int a, int b, int tolerance = 1) { return std::abs(a - b) <= tolerance; }

// ---- Recipe button -----------------------------------------------------------

constexpr uint16_t PICTURE = 0x1001;

// A 130 x 130 white picture at (100, 100); the price line at 250.
struct RecipeButton : ::testing::Test {
    FakeMedia media;
    HeadlessFrame frame{BLACK};
    const T_VIEW_STYLE style = {0, 0, 0, 0x00FF00, 0x0000FF, 0xFF0000, 24};
    // PICTURE is the image id, 150 puts the price line at 100 + 150 = 250, 7 is the number the
    // callback must receive, and 0xFF8000 is the price colour. Its green part is exactly 128,
    // which matters to firstRowWith.
    T_RECIPE_BUTTON_VIEW child{PICTURE, 150, 7, 0xFF8000, nullptr, nullptr, nullptr};
    T_VIEW_DATA data{0, 0, nullptr, VE};
    // The view keeps pointers to the members above, so a test can change data or child and the
    // next draw sees it without the view being rebuilt.
    T_VIEW view{viewRecipeButtonInit, 100, 100, &data, &style, &child, onChosen, "Coffee"};
    ViewList list{&view};

    void SetUp() override {
        bitmapMemory_InitMemory();
        font_loadBuiltInFonts();
        chosen.clear();
        // Images that a test must tell apart have different colours, so one pixel shows which was
        // drawn. Some colours do repeat, such as blue for the small shadow and the right arrow, so
        // a new test that combines flags should check for clashes first.
        media.AddSolid(PICTURE, 130, 130, 0xFFFFFFFF);
        media.AddSolid(RECIPE_GLOW_SMALL, 150, 150, 0xFFFFFF00);
        media.AddSolid(RECIPE_SHADOW_SMALL, 150, 150, 0xFF0000FF);
        media.AddSolid(RECIPE_GLOW_LARGE, 150, 150, 0xFF00FFFF);
        media.AddSolid(RECIPE_SHADOW_LARGE, 150, 150, 0xFF00FF00);
        media.AddSolid(RECIPE_ARROW_LEFT_IMAGE, 40, 20, 0xFFFF0000);
        media.AddSolid(RECIPE_ARROW_DOUBLE_IMAGE, 40, 20, 0xFF00FF00);
        media.AddSolid(RECIPE_ARROW_RIGHT_IMAGE, 40, 20, 0xFF0000FF);
        media.AddSolid(RECIPE_VEGAN_LARGE_IMAGE, 30, 30, 0xFFFF00FF);
        media.AddSolid(RECIPE_VEGAN_SMALL_IMAGE, 16, 16, 0xFF00FFFF);
    }
    void init(uint16_t properties) {
        // Replaces the whole property word before initialising, so bits set by an earlier step,
        // such as VIEW_SELECTED, are lost and must be set again afterwards.
        data.properties = properties;
        viewsInit(list);
    }
    void draw() {
        frame.Clear(BLACK);
        viewsDraw(list, &kScreen, 0, 0);
    }
    // Rows of the rectangle holding a pixel of the colour's dominant channel.
    int firstRowWith(int x0, int x1, int y0, int y1, int shift) {
        // Scans from the top row down, so the first hit is the upper edge; -1 means nothing was
        // found. Shift 16 tests red, 8 green. The comparison is strict, so the orange price with
        // green 128 does not count as green, and the title can be found while a price is shown
        // above it.
        for (int y = y0; y <= y1; y++) {
            for (int x = x0; x <= x1; x++) {
                if (((frame.Pixel(x, y) >> shift) & 0xFF) > 128) return y;
            }
        }
        return -1;
    }
};

TEST_F(RecipeButton, TakesThePictureSize) {
    init(VE);
    // The size starts as 0 x 0 in data, so 130 x 130 can only have come from the loaded picture.
    // The pixels below are its first and last corners and the columns just outside, 99 and 230.
    EXPECT_EQ(data.width, 130);
    EXPECT_EQ(data.height, 130);
    draw();
    EXPECT_EQ(frame.Pixel(100, 100), 0xFFFFFFFFu);
    EXPECT_EQ(frame.Pixel(229, 229), 0xFFFFFFFFu);
    EXPECT_EQ(frame.Pixel(99, 165), BLACK);
    EXPECT_EQ(frame.Pixel(230, 165), BLACK);
}

TEST_F(RecipeButton, DimmedPictureAndShadowInTheProportionOfTheAlphas) {
    const struct {
        const char* what;
        uint16_t properties;
        int picture, shadow;
    } cases[] = {
        {"normal", VE | RECIPE_SHOW_SHADOW, 255, 250},
        {"dimmed", VE | RECIPE_SHOW_SHADOW | RECIPE_DIMMED, 80, 75},
        {"disabled", VIEW_VISIBLE | RECIPE_SHOW_SHADOW, 80, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        init(c.properties);
        draw();
        // The picture over the shadow over black: p + s * (1 - a).
        const int over = c.shadow * (255 - c.picture) / 255;
        EXPECT_TRUE(near(frame.Red(165, 165), c.picture)) << int(frame.Red(165, 165));
        // Blue comes from both layers, red from the white picture alone. Dimmed: 75 * (255 - 80) /
        // 255 = 51, so blue is about 80 + 51 = 131 while red stays near 80. Two roundings add up
        // here, hence the wider tolerance.
        EXPECT_TRUE(near(frame.Blue(165, 165), c.picture + over, 2)) << int(frame.Blue(165, 165));
        // The shadow alone, left of the picture.
        EXPECT_TRUE(near(frame.Blue(95, 165), c.shadow)) << int(frame.Blue(95, 165));
        EXPECT_EQ(frame.Red(95, 165), 0);
    }
}

TEST_F(RecipeButton, GlowOpaqueWhileSelected) {
    init(VE);
    draw();
    // The 150-pixel glow centred on the 130-pixel picture sticks out 10 pixels on each side,
    // covering 90 to 239. Column 95 therefore shows the glow without the picture over it.
    EXPECT_EQ(frame.Pixel(95, 165), BLACK);
    data.properties |= VIEW_SELECTED;
    draw();
    EXPECT_EQ(frame.Pixel(95, 165), 0xFFFFFF00u);
    // Large buttons take the large pair.
    init(VE | RECIPE_LARGE);
    data.properties |= VIEW_SELECTED;
    draw();
    EXPECT_EQ(frame.Pixel(95, 165), 0xFF00FFFFu);
}

TEST_F(RecipeButton, ArrowsAndNoArrowWhenDimmed) {
    const struct {
        const char* what;
        uint16_t properties;
        uint32_t colour;
    } cases[] = {
        {"left", VE | RECIPE_ARROW_LEFT, 0xFFFF0000},
        {"right", VE | RECIPE_ARROW_RIGHT, 0xFF0000FF},
        {"both: the double arrow", VE | RECIPE_ARROW_LEFT | RECIPE_ARROW_RIGHT, 0xFF00FF00},
        {"dimmed", VE | RECIPE_ARROW_LEFT | RECIPE_DIMMED, BLACK},
        {"disabled", VIEW_VISIBLE | RECIPE_ARROW_RIGHT, BLACK},
        {"no arrow bit", VE, BLACK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        init(c.properties);
        draw();
        // 40 x 20, centred on x 165, its bottom row at 239 (10 above the price line).
        EXPECT_EQ(frame.Pixel(165, 235), c.colour);
        EXPECT_EQ(frame.Pixel(146, 239), c.colour);
        EXPECT_EQ(frame.Pixel(165, 240), BLACK);
        EXPECT_EQ(frame.Pixel(144, 235), BLACK);
    }
}

TEST_F(RecipeButton, VeganMarkOnTheTopRightCorner) {
    const struct {
        const char* what;
        uint16_t properties;
        bool smallExists;
        uint32_t colour;
    } cases[] = {
        {"small", VE | RECIPE_VEGAN_SMALL, true, 0xFF00FFFF},
        {"large", VE | RECIPE_VEGAN_LARGE, true, 0xFFFF00FF},
        {"small wins", VE | RECIPE_VEGAN_SMALL | RECIPE_VEGAN_LARGE, true, 0xFF00FFFF},
        {"small missing: large", VE | RECIPE_VEGAN_SMALL | RECIPE_VEGAN_LARGE, false, 0xFFFF00FF},
        {"small missing alone: none", VE | RECIPE_VEGAN_SMALL, false, BLACK},
        {"dimmed still shows it", VIEW_VISIBLE | RECIPE_VEGAN_LARGE, true, 0xFFFF00FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bitmapMemory_ClearMemory();  // as at a screen change: the shared images go
        // Registered again on each pass that needs it, because an earlier case may have removed
        // it.
        if (c.smallExists) {
            media.AddSolid(RECIPE_VEGAN_SMALL_IMAGE, 16, 16, 0xFF00FFFF);
        } else {
            media.Remove(RECIPE_VEGAN_SMALL_IMAGE);
        }
        init(c.properties);
        draw();
        // Centred on (230, 100): the small one covers 222..237, 92..107.
        EXPECT_EQ(frame.Pixel(236, 93), c.colour);
    }
}

TEST_F(RecipeButton, TapAndLongPressReportTheRecipeNumberEvenDimmed) {
    // The cast is needed because the OR of two uint16_t values is an int, and the braced list must
    // have a single element type.
    for (const uint16_t properties : {VE, uint16_t(VE | RECIPE_DIMMED)}) {
        SCOPED_TRACE(properties);
        chosen.clear();
        init(properties);
        TouchBuilder t;
        EXPECT_TRUE(Pass(list, t.Down(150, 150)));  // every event asks for a redraw
        EXPECT_TRUE(Pass(list, t.Up()));
        Pass(list, t.Idle());
        Pass(list, t.Down(150, 150));
        // Time advances one tick per pass so that the view sees a continuous hold rather than one
        // jump. The press must add exactly one entry, whether reported during the hold or at
        // release; a second report would make the vector longer than two.
        for (int i = 0; i < 2000; i++) {
            Tick(1);
            Pass(list, t.Hold());
        }
        Pass(list, t.Up());
        EXPECT_EQ(chosen, (std::vector<uint8_t>{7, 7}));
    }
}

TEST_F(RecipeButton, TitleAndPricePlacesAndTheTitleKeepsItsFirstColour) {
    init(VE);
    viewRecipeSetTitle(&view, "Coffee");
    ASSERT_NE(child.renderedTitle, nullptr);
    EXPECT_NE(child.renderedTitle->imageHeader.prerenderText, 0);
    draw();
    // Green (the normal text colour), on the price line when there is no price.
    const int titleTop = firstRowWith(100, 229, 240, 330, 8);
    ASSERT_GE(titleTop, 250);
    // The disabled colour is pure red and the title pure green, so any noticeable red below row
    // 240 would mean the wrong colour was used. The low limit of 60 also catches faint edge
    // pixels.
    EXPECT_EQ(frame.CountPixels(0, 240, 599, 400, [](uint32_t p) { return ((p >> 16) & 0xFF) > 60; }), 0);

    viewSetEnabled(&view, false);
    draw();
    // The view is disabled without setting the title again, so the bitmap rendered earlier must be
    // drawn as it was, in the same place and colour.
    EXPECT_EQ(firstRowWith(100, 229, 240, 330, 8), titleTop);
    EXPECT_EQ(frame.CountPixels(0, 240, 599, 400, [](uint32_t p) { return ((p >> 16) & 0xFF) > 60; }), 0)
        << "the disabled colour must not show";

    viewSetEnabled(&view, true);
    viewRecipeSetPrice(&view, "1.20");
    ASSERT_NE(child.renderedPrice, nullptr);
    draw();
    // The title moves 28 px down; the price (orange) sits on the price line.
    EXPECT_EQ(firstRowWith(100, 229, 240, 400, 8) - titleTop, 28);
    const int priceTop = firstRowWith(100, 229, 240, 330, 16);
    // Digits and capital letters need not start at the same height within a line, so the two tops
    // are compared loosely.
    EXPECT_TRUE(near(priceTop, titleTop, 5)) << priceTop << " " << titleTop;
    viewRecipeSetPrice(&view, nullptr);
    EXPECT_EQ(child.renderedPrice, nullptr);
    draw();
    EXPECT_EQ(firstRowWith(100, 229, 240, 330, 8), titleTop);

    // A blank price is no price, and no failure.
    viewRecipeSetPrice(&view, "1.20");
    // A real price is set first, so the null check shows that the blank text released the old
    // bitmap from the child rather than leaving it in place.
    viewRecipeSetPrice(&view, " ");
    EXPECT_EQ(child.renderedPrice, nullptr);
    EXPECT_FALSE(tavro_test::loggedContaining("couldn't set recipe price")) << tavro_test::logText();
    draw();
    EXPECT_EQ(firstRowWith(100, 229, 240, 330, 8), titleTop);
}

TEST_F(RecipeButton, TextsAreCentredOnThePicture) {
    init(VE);
    viewRecipeSetTitle(&view, "Coffee");
    draw();
    int x0, y0, x1, y1;
    ASSERT_TRUE(frame.BoundingBox(BLACK, &x0, &y0, &x1, &y1));
    // The picture is the widest thing; the title sits under its middle.
    const int left = [&] {
        for (int x = 0; x < 600; x++)
            for (int y = 250; y < 300; y++)
                if (frame.Green(x, y) > 128) return x;
        return -1;
    }();
    const int right = [&] {
        for (int x = 599; x >= 0; x--)
            for (int y = 250; y < 300; y++)
                if (frame.Green(x, y) > 128) return x;
        return -1;
    }();
    ASSERT_GT(left, 0);
    EXPECT_TRUE(near((left + right) / 2, 165, 4)) << left << " " << right;
}

TEST_F(RecipeButton, AFullPoolDrawsNothingAndWarns) {
    ClearLog();
    // The pool must be full before init, which is when the picture is loaded. The checks up to
    // UnfillPool are EXPECTs, not ASSERTs, so a failure does not return early and leave the pool
    // filled.
    FillPool();
    init(VE | RECIPE_SHOW_SHADOW | RECIPE_ARROW_LEFT | RECIPE_VEGAN_LARGE);
    EXPECT_EQ(child.imageAddress, nullptr);
    EXPECT_EQ(data.width, 0);
    EXPECT_EQ(data.height, 0);
    EXPECT_TRUE(Logged("recipe picture 1001 not loaded", LOG_VIEWS | LOG_WARNING)) << LogText();
    viewRecipeSetTitle(&view, "Coffee");
    EXPECT_EQ(child.renderedTitle, nullptr);
    EXPECT_TRUE(Logged("couldn't set recipe title: Coffee", LOG_VIEWS | LOG_FATAL)) << LogText();
    viewRecipeSetPrice(&view, "1.20");
    EXPECT_EQ(child.renderedPrice, nullptr);
    EXPECT_TRUE(Logged("couldn't set recipe price: 1.20", LOG_VIEWS | LOG_WARNING)) << LogText();
    // Selection is switched on as well, so the glow joins the shadow, arrow and vegan mark among
    // the layers that must cope with having no bitmap.
    data.properties |= VIEW_SELECTED;
    draw();
    int x0, y0, x1, y1;
    EXPECT_FALSE(frame.BoundingBox(BLACK, &x0, &y0, &x1, &y1));
    UnfillPool();
}

// ---- Canister ----------------------------------------------------------------

constexpr uint16_t INGREDIENT = 0x8001;
constexpr uint32_t GREY = 0xFF202020;
constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t GREEN = 0xFF00FF00;
constexpr uint32_t BLUE = 0xFF0000FF;

// 150 x 220 at (100, 100): a grey background, an ingredient whose top 10
// rows are red and the rest green, a transparent foreground with white
// 3-pixel sides, and a blue 150 x 40 refilled mark.
struct Canister : ::testing::Test {
    FakeMedia media;
    HeadlessFrame frame{BLACK};
    const T_VIEW_STYLE style = {0, 0, 0, 0, 0, 0xFFFF00, 24};
    // INGREDIENT is the image id, 4 the number reported to the callback and 100 the fill
    // percentage. Starting full matters: a test that wants taps accepted must lower the level
    // first.
    T_CANISTER_VIEW child{nullptr, nullptr, nullptr, INGREDIENT, 4, 100};
    T_VIEW_DATA data{0, 0, nullptr, VE};
    // No style is given here because the canister has no name by default; tests that set
    // nameString also set viewStyle before init.
    T_VIEW view{viewCanisterInit, 100, 100, &data, nullptr, &child, onChosen, nullptr};
    ViewList list{&view};

    void SetUp() override {
        bitmapMemory_InitMemory();
        font_loadBuiltInFonts();
        chosen.clear();
        media.AddSolid(CANISTER_BACKGROUND_IMAGE, 150, 220, GREY);
        // Alpha 0 between the sides lets the layers underneath show through, so column 175 reveals
        // content, mark or background.
        media.AddPainted(CANISTER_FOREGROUND_IMAGE, 150, 220, [](int x, int) {
            return x < 3 || x >= 147 ? 0xFFFFFFFFu : 0u;
        });
        media.AddSolid(CANISTER_REFILLED_IMAGE, 150, 40, BLUE);
        media.AddPainted(INGREDIENT, 150, 220, [](int, int y) { return y < 10 ? RED : GREEN; });
    }
    void draw() {
        frame.Clear(BLACK);
        viewsDraw(list, &kScreen, 0, 0);
    }
    // First red row in column 175.
    int contentTop() {
        // The red band marks the upper edge of the content, so its first row gives the level
        // directly. The match is exact, and -1 means no red was drawn in that column.
        for (int y = 0; y < 1024; y++) {
            if (frame.Pixel(175, y) == RED) return y;
        }
        return -1;
    }
    void tap() {
        TouchBuilder t;
        Pass(list, t.Down(175, 200));
        Pass(list, t.Up());
    }
};

TEST_F(Canister, ContentSinksWithTheLevel) {
    viewsInit(list);
    EXPECT_EQ(data.width, 150);
    EXPECT_EQ(data.height, 220);
    EXPECT_EQ(data.properties, VE);
    draw();
    const int full = contentTop();
    EXPECT_EQ(full, 100);
    const struct {
        uint8_t percentage;
        int drop;
    } cases[] = {{25, 150}, {50, 100}, {0, 200}, {99, 2}, {150, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.percentage));
        child.percentageFull = c.percentage;
        draw();
        EXPECT_EQ(contentTop() - full, c.drop);
        // Nothing of the content below the background's bottom (one row of slack).
        EXPECT_NE(frame.Pixel(175, 322), GREEN);
        EXPECT_NE(frame.Pixel(175, 330), GREEN);
    }
    EXPECT_EQ(child.percentageFull, 100);  // above 100 counts as 100
    // Between the background's top and the content: the background.
    child.percentageFull = 25;
    draw();
    EXPECT_EQ(frame.Pixel(175, 200), GREY);
    EXPECT_EQ(frame.Pixel(101, 200), 0xFFFFFFFFu);  // the foreground's border on top
}

TEST_F(Canister, RefilledDrawsFullWithTheMark) {
    child.percentageFull = 25;
    viewsInit(list);
    tap();
    EXPECT_TRUE(viewCanisterIsRefilled(&view));
    EXPECT_EQ(chosen, std::vector<uint8_t>{4});
    draw();
    EXPECT_EQ(frame.Pixel(175, 120), BLUE);   // the mark, 40 rows from the top
    // At 25 percent the content would start at row 250 and this pixel would be grey, so green
    // proves that the stored level is overridden while the canister is marked.
    EXPECT_EQ(frame.Pixel(175, 200), GREEN);  // the content as if full
    EXPECT_EQ(frame.Pixel(175, 145), GREEN);
    tap();
    EXPECT_FALSE(viewCanisterIsRefilled(&view));
    draw();
    // The second tap toggles the mark off and the real level returns, leaving bare background
    // here.
    EXPECT_EQ(frame.Pixel(175, 120), GREY);
    data.properties |= CANISTER_REFILLED;
    viewCanisterResetRefilled(&view);
    EXPECT_FALSE(viewCanisterIsRefilled(&view));
}

TEST_F(Canister, AFullCanisterIgnoresTaps) {
    viewsInit(list);
    tap();
    EXPECT_FALSE(viewCanisterIsRefilled(&view));
    EXPECT_TRUE(chosen.empty());
    // The level is changed without another init, so the tap handling has to read the current
    // percentage. 99 is the highest value that still accepts a tap.
    child.percentageFull = 99;
    tap();
    EXPECT_TRUE(viewCanisterIsRefilled(&view));
    EXPECT_EQ(chosen, std::vector<uint8_t>{4});
}

TEST_F(Canister, NameUnderTheForeground) {
    child.nameString = "Milk";
    view.viewStyle = &style;
    viewsInit(list);
    ASSERT_NE(child.nameBitmap, nullptr);
    EXPECT_STREQ(getViewName(&view), "Milk");
    draw();
    // Yellow (the disabled text colour), from 18 rows below the foreground.
    const int yellow =
        frame.CountPixels(100, 338, 249, 380, [](uint32_t p) { return (p & 0xFFFF00) == 0xFFFF00 && (p & 0xFF) < 64; });
    EXPECT_GT(yellow, 10);
    EXPECT_EQ(frame.CountPixels(0, 321, 599, 337, [](uint32_t p) { return (p & 0xFFFF00) == 0xFFFF00; }), 0);
}

TEST_F(Canister, FaultyCanister) {
    viewsInit(list);
    EXPECT_STREQ(getViewName(&view), "faulty canister");
    for (const uint16_t missing : {CANISTER_REFILLED_IMAGE, INGREDIENT}) {
        SCOPED_TRACE(missing);
        bitmapMemory_ClearMemory();
        // Clearing the pool leaves the child's pointer stale, so it is reset to make init load the
        // ingredient again.
        child.ingredientBitmap = nullptr;
        // Removed images are not put back, so the second pass runs with both missing and must
        // still log the ingredient's warning exactly once.
        media.Remove(missing);
        // A failed init sets the properties to 0, so they are restored before the next attempt;
        // otherwise the check for 0 would prove nothing.
        data.properties = VE;
        ClearLog();
        viewsInit(list);
        EXPECT_EQ(data.properties, 0);
        EXPECT_EQ(CountLogged("canister image " + std::string(missing == INGREDIENT ? "8001" : "8016") + " not loaded",
                              LOG_VIEWS | LOG_WARNING),
                  1)
            << LogText();
        draw();
        int x0, y0, x1, y1;
        EXPECT_FALSE(frame.BoundingBox(BLACK, &x0, &y0, &x1, &y1));
    }
}

TEST_F(Canister, AFullPoolDrawsNothingAndWarns) {
    child.nameString = "Milk";
    view.viewStyle = &style;
    FillPool();
    ClearLog();
    viewsInit(list);
    EXPECT_EQ(data.properties, 0);
    EXPECT_EQ(data.width, 0);
    EXPECT_TRUE(Logged("canister image 8014 not loaded", LOG_VIEWS | LOG_WARNING)) << LogText();
    EXPECT_TRUE(Logged("couldn't render: \"Milk\"", LOG_VIEWS | LOG_FATAL)) << LogText();
    // Drawn anyway (as a screen might force it visible): nothing.
    data.properties = VE | CANISTER_REFILLED;
    draw();
    int x0, y0, x1, y1;
    EXPECT_FALSE(frame.BoundingBox(BLACK, &x0, &y0, &x1, &y1));
    UnfillPool();
}

}  // namespace
