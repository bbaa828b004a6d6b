// Every entry of the sample bundles (built into <build>/resources) and the
// compiled-in category 6 decodes with the product's decoder to a drawable
// mode; the JSON bundle holds its templates. The pictures the views build on
// have the shapes the views need: arrows pointing the right way, a canister
// whose window shows the sliding content in proportion to the level, a
// recognisable refilled mark and light (tintable) progress rings.
#include "graphics/bitmapMemory.h"
#include "media/internalResources.h"
#include "media/mediaIds.h"
#include "png/pngConvert.h"
#include "support/temp_root.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t le32(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

const char* const bundleNames[] = {"user_screen", "smallcup", "largecup", "background", "flag",
                                   "other_icons", nullptr, "maintenance", "ingredient"};

Bytes readBundle(const char* name)
{
    const std::string path = tavro_test::buildDir() + "/resources/" + name + "_resources_p.bin";
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void checkBundle(const Bytes& b, const std::string& name)
{
    SCOPED_TRACE(name);
    ASSERT_GE(b.size(), 4u);
    const uint32_t count = le32(b.data());
    ASSERT_GT(count, 0u);
    ASSERT_LT(count, 500u);
    for (uint32_t i = 1; i <= count; i++) {
        const uint32_t start = le32(&b[4 * i]);
        const uint32_t end = i < count ? le32(&b[4 * (i + 1)]) : uint32_t(b.size());
        ASSERT_LT(start, end);
        const uint8_t* e = &b[start];
        const T_IMAGE_HEADER* h = reinterpret_cast<const T_IMAGE_HEADER*>(e);
        if (le32(e) == 2) {
            uint16_t state = 0;
            h = png_Convert(pngOutputBuffer, e + 4, end - start - 4, &state);
            ASSERT_NE(h, nullptr) << "entry " << i;
        }
        EXPECT_TRUE(h->colorMode == COLOR_MODE_ARGB32 || h->colorMode == COLOR_MODE_PALETTE) << "entry " << i;
    }
}

TEST(Assets, EverySampleEntryDecodesToADrawableMode)
{
    for (const char* n : bundleNames) {
        if (n != nullptr) checkBundle(readBundle(n), n);
    }
    checkBundle(Bytes(internalResources, internalResources + internalResourcesSize), "internal");
}

// A decoded mode-0 picture: premultiplied 0xAARRGGBB, as cairo's ARGB32.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
    int alpha(int x, int y) const { return int(at(x, y) >> 24); }
    // Channel c (16 red, 8 green, 0 blue) without premultiplication.
    int channel(int x, int y, int shift) const
    {
        const int a = alpha(x, y);
        return a == 0 ? 0 : int((at(x, y) >> shift) & 255) * 255 / a;
    }
    bool white(int x, int y) const
    {
        return alpha(x, y) > 200 && channel(x, y, 16) > 220 && channel(x, y, 8) > 220 && channel(x, y, 0) > 220;
    }
};

Picture decodeEntry(const Bytes& b, uint32_t entry)
{
    Picture p;
    const uint32_t count = le32(b.data());
    if (entry < 1 || entry > count) {
        ADD_FAILURE() << "no entry " << entry;
        return p;
    }
    const uint32_t start = le32(&b[4 * entry]);
    const uint32_t end = entry < count ? le32(&b[4 * (entry + 1)]) : uint32_t(b.size());
    const T_IMAGE_HEADER* h = reinterpret_cast<const T_IMAGE_HEADER*>(&b[start]);
    if (le32(&b[start]) == 2) {
        uint16_t state = 0;
        h = png_Convert(pngOutputBuffer, &b[start + 4], end - start - 4, &state);
    }
    if (h == nullptr || h->colorMode != COLOR_MODE_ARGB32) {
        ADD_FAILURE() << "entry " << entry << " is not a mode-0 picture";
        return p;
    }
    p.w = h->widthVisible;
    p.h = h->heightVisible;
    p.px.resize(size_t(p.w) * p.h);
    memcpy(p.px.data(), reinterpret_cast<const uint8_t*>(h) + IMAGE_DATA_OFFSET, p.px.size() * 4);
    return p;
}

Picture media(uint16_t id)
{
    const unsigned category = id >> 12;
    if (category == 6) {
        return decodeEntry(Bytes(internalResources, internalResources + internalResourcesSize), id & 0xFFF);
    }
    if (category >= sizeof bundleNames / sizeof bundleNames[0] || bundleNames[category] == nullptr) {
        ADD_FAILURE() << "no bundle for " << id;
        return {};
    }
    return decodeEntry(readBundle(bundleNames[category]), id & 0xFFF);
}

// Mean x of the white pixels of row y within [x0, x1), -1 when none.
double whiteCentre(const Picture& p, int y, int x0, int x1)
{
    double sum = 0;
    int n = 0;
    for (int x = x0; x < x1; x++) {
        if (p.white(x, y)) {
            sum += x;
            n++;
        }
    }
    return n == 0 ? -1 : sum / n;
}

// A chevron points left when its white at the middle row lies left of its
// white further up.
enum Pointing { POINTS_LEFT, POINTS_RIGHT, POINTS_NOWHERE };
Pointing pointing(const Picture& p, int x0, int x1)
{
    const double mid = whiteCentre(p, p.h / 2, x0, x1);
    const double upper = whiteCentre(p, p.h * 33 / 100, x0, x1);
    if (mid < 0 || upper < 0) return POINTS_NOWHERE;
    if (mid < upper - 2) return POINTS_LEFT;
    if (mid > upper + 2) return POINTS_RIGHT;
    return POINTS_NOWHERE;
}

TEST(Assets, RecipeArrowsPointLeftBothWaysAndRight)
{
    const Picture left = media(0x0032), both = media(0x0033), right = media(0x0034);
    ASSERT_GT(left.w, 0);
    ASSERT_GT(both.w, 0);
    ASSERT_GT(right.w, 0);
    EXPECT_EQ(pointing(left, 0, left.w), POINTS_LEFT);
    EXPECT_EQ(pointing(right, 0, right.w), POINTS_RIGHT);
    // The double arrow: one chevron in each half, pointing outwards.
    EXPECT_EQ(pointing(both, 0, both.w / 2), POINTS_LEFT);
    EXPECT_EQ(pointing(both, both.w / 2, both.w), POINTS_RIGHT);
    EXPECT_LT(whiteCentre(left, left.h / 2, 0, left.w), left.w / 2.0);
    EXPECT_GT(whiteCentre(right, right.h / 2, 0, right.w), right.w / 2.0);
}

// Canister layout shared by the four layers (see mediaIds.h).
constexpr int CANISTER_W = 150, CANISTER_H = 260, WINDOW_TOP = 40, WINDOW_BOTTOM = 240;

TEST(Assets, CanisterLayersShareOneSizeAndTheForegroundHasAClearWindow)
{
    const Picture bg = media(MEDIA_CANISTER_BACKGROUND), fg = media(MEDIA_CANISTER_FOREGROUND);
    const Picture mark = media(MEDIA_CANISTER_REFILLED);
    for (const Picture* p : {&bg, &fg, &mark}) {
        EXPECT_EQ(p->w, CANISTER_W);
        EXPECT_EQ(p->h, CANISTER_H);
    }
    ASSERT_EQ(fg.w, CANISTER_W);
    // The middle of the window is clear; lid and base are opaque.
    int clear = 0, total = 0;
    for (int y = WINDOW_TOP + 10; y < WINDOW_BOTTOM - 10; y++) {
        for (int x = 50; x < 100; x++) {
            clear += fg.alpha(x, y) == 0;
            total++;
        }
    }
    EXPECT_EQ(clear, total);
    EXPECT_EQ(fg.alpha(CANISTER_W / 2, WINDOW_TOP / 2), 255);
    EXPECT_EQ(fg.alpha(CANISTER_W / 2, (WINDOW_BOTTOM + CANISTER_H) / 2), 255);
    // The background fills the window opaquely (the empty inside).
    ASSERT_EQ(bg.w, CANISTER_W);
    EXPECT_EQ(bg.alpha(CANISTER_W / 2, WINDOW_TOP + 1), 255);
    EXPECT_EQ(bg.alpha(CANISTER_W / 2, WINDOW_BOTTOM - 1), 255);
    // The refilled mark: a green badge with a white tick over the window,
    // transparent around it.
    ASSERT_EQ(mark.w, CANISTER_W);
    EXPECT_EQ(mark.alpha(2, 2), 0);
    EXPECT_EQ(mark.alpha(CANISTER_W - 3, CANISTER_H - 3), 0);
    const int cx = CANISTER_W / 2, cy = 140;
    EXPECT_EQ(mark.alpha(cx + 20, cy + 10), 255);
    EXPECT_GT(mark.channel(cx + 20, cy + 10, 8), mark.channel(cx + 20, cy + 10, 16) + 60);
    int whiteInBadge = 0;
    for (int y = cy - 20; y <= cy + 20; y++) {
        for (int x = cx - 20; x <= cx + 20; x++) whiteInBadge += mark.white(x, y);
    }
    EXPECT_GT(whiteInBadge, 100);
}

cairo_surface_t* surfaceOf(Picture& p)
{
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(p.px.data()), CAIRO_FORMAT_ARGB32,
                                               p.w, p.h, p.w * 4);
}

// The canister as the view draws it: background, content moved down by
// (empty x 200 + 50) / 100 and cut at the background's bottom, foreground.
Picture composeCanister(Picture& bg, Picture* content, Picture& fg, int percentageFull)
{
    Picture out;
    out.w = bg.w;
    out.h = bg.h;
    out.px.assign(size_t(out.w) * out.h, 0);
    cairo_surface_t* target = surfaceOf(out);
    cairo_t* cr = cairo_create(target);
    cairo_surface_t* layer = surfaceOf(bg);
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(layer);
    if (content != nullptr) {
        layer = surfaceOf(*content);
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, bg.w, bg.h);
        cairo_clip(cr);
        cairo_set_source_surface(cr, layer, 0, ((100 - percentageFull) * 200 + 50) / 100);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(layer);
    }
    layer = surfaceOf(fg);
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(layer);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    return out;
}

TEST(Assets, IngredientContentShowsInTheWindowInProportionToTheLevel)
{
    Picture bg = media(MEDIA_CANISTER_BACKGROUND), fg = media(MEDIA_CANISTER_FOREGROUND);
    ASSERT_EQ(bg.w, CANISTER_W);
    ASSERT_EQ(fg.w, CANISTER_W);
    const Picture emptyCanister = composeCanister(bg, nullptr, fg, 0);
    for (uint16_t id = MEDIA_INGREDIENT_FIRST; id <= MEDIA_INGREDIENT_LAST; id++) {
        SCOPED_TRACE(id);
        Picture content = media(id);
        ASSERT_EQ(content.w, CANISTER_W);
        ASSERT_EQ(content.h, CANISTER_H);
        // Plain content: transparent beside and above the window's column,
        // opaque inside it.
        EXPECT_EQ(content.alpha(3, 150), 0);
        EXPECT_EQ(content.alpha(CANISTER_W - 4, 150), 0);
        EXPECT_EQ(content.alpha(CANISTER_W / 2, WINDOW_TOP - 5), 0);
        EXPECT_EQ(content.alpha(CANISTER_W / 2, WINDOW_TOP + 2), 255);
        EXPECT_EQ(content.alpha(CANISTER_W / 2, CANISTER_H - 1), 255);
        for (int percent : {0, 25, 50, 100}) {
            SCOPED_TRACE(percent);
            const Picture drawn = composeCanister(bg, &content, fg, percent);
            // The rows of the window's middle column that show content.
            int shown = 0, outsideWindow = 0;
            for (int y = 0; y < CANISTER_H; y++) {
                bool differs = false;
                for (int x = 55; x < 95; x++) differs |= drawn.at(x, y) != emptyCanister.at(x, y);
                if (y >= WINDOW_TOP && y < WINDOW_BOTTOM) {
                    shown += differs;
                } else {
                    outsideWindow += differs;
                }
            }
            EXPECT_EQ(outsideWindow, 0);
            EXPECT_NEAR(shown, percent * (WINDOW_BOTTOM - WINDOW_TOP) / 100, 3);
        }
    }
}

// The progress circle tints its ring and point by multiplication, so they
// must be light for the tint to show.
TEST(Assets, ProgressRingsAndPointsAreLightForTinting)
{
    struct Ring {
        uint16_t ring, point;
        int radius;
    };
    for (const Ring& r : {Ring{MEDIA_BREW_RING, MEDIA_BREW_POINT, 137}}) {
        SCOPED_TRACE(r.ring);
        const Picture ring = media(r.ring), point = media(r.point);
        ASSERT_GT(ring.w, 0);
        ASSERT_GT(point.w, 0);
        const int cx = ring.w / 2, cy = ring.h / 2;
        const int samples[4][2] = {{cx, cy - r.radius}, {cx + r.radius, cy}, {cx, cy + r.radius}, {cx - r.radius, cy}};
        for (const auto& s : samples) {
            EXPECT_EQ(ring.alpha(s[0], s[1]), 255);
            for (int shift : {16, 8, 0}) EXPECT_GE(ring.channel(s[0], s[1], shift), 200);
        }
        EXPECT_EQ(ring.alpha(cx, cy), 0);
        for (int shift : {16, 8, 0}) EXPECT_GE(point.channel(point.w / 2, point.h / 2, shift), 200);
    }
}

// The scrollers tint their edge fades (black, or the background colour), so
// the fades are white and opaque at their edge, clear at the inner side.
TEST(Assets, ScrollerEdgeFadesAreWhiteAndOpaqueAtTheirEdge)
{
    struct Fade {
        uint16_t id;
        int dx, dy; // from the edge inwards
    };
    for (const Fade& f : {Fade{MEDIA_SCROLL_FADE_TOP, 0, 1}, Fade{MEDIA_SCROLL_FADE_BOTTOM, 0, -1},
                          Fade{MEDIA_SCROLL_FADE_LEFT, 1, 0}, Fade{MEDIA_SCROLL_FADE_RIGHT, -1, 0}}) {
        SCOPED_TRACE(f.id);
        const Picture p = media(f.id);
        ASSERT_GT(p.w, 0);
        const int ex = f.dx < 0 ? p.w - 1 : (f.dx > 0 ? 0 : p.w / 2);
        const int ey = f.dy < 0 ? p.h - 1 : (f.dy > 0 ? 0 : p.h / 2);
        const int ix = f.dx < 0 ? 0 : (f.dx > 0 ? p.w - 1 : p.w / 2);
        const int iy = f.dy < 0 ? 0 : (f.dy > 0 ? p.h - 1 : p.h / 2);
        EXPECT_GE(p.alpha(ex, ey), 245);
        EXPECT_TRUE(p.white(ex, ey));
        EXPECT_LE(p.alpha(ix, iy), 10);
    }
}

} // namespace
