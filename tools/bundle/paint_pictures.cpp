// Paints the sample pictures named in the media manifest with cairo and
// writes them as 8-bit PNG files (RGBA, or palette for the flags) with
// libpng.
//
//   paint_pictures <manifest> <output folder>
#include "manifest.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979;

// Colour channels as fractions from 0 to 1, the range cairo's colour calls take.
struct Rgb {
    double r, g, b;
};
Rgb hex(uint32_t c) { return {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0}; }
void setColour(cairo_t* cr, uint32_t c, double a = 1.0)
{
    const Rgb k = hex(c);
    cairo_set_source_rgba(cr, k.r, k.g, k.b, a);
}
// Darkens by scaling the three channels alike, which keeps the hue. Nothing is clamped; the
// callers here pass factors below 1.
Rgb shade(Rgb c, double f) { return {c.r * f, c.g * f, c.b * f}; }
// Moves from a at t = 0 to b at t = 1. The callers pass white as b to lighten a colour: a channel
// of 0.2 at t = 0.45 becomes 0.2 + 0.8 * 0.45 = 0.56.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Starting a sub-path keeps cairo from drawing a line from the current point to the first arc.
    // The path already there is kept, so several shapes can be collected and filled together, as
    // the canister's body and window are. The arcs go clockwise from the top right corner, and
    // cairo adds the straight sides between them. The radius must not exceed half the shorter
    // side.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
    cairo_arc(cr, x + r, y + r, r, PI, 1.5 * PI);
    cairo_close_path(cr);
}

// A horizontal gradient across [x0, x1] lit from the left: depth for
// cylindrical cups and glasses.
cairo_pattern_t* cylinder(double x0, double x1, Rgb c)
{
    // The gradient depends on x alone, so it suits a shape of any height. The highlight lies a
    // quarter of the way across: for x0 = 24 and x1 = 70 that is x = 35.5. The pattern belongs to
    // the caller, who either hands it to fillWith or destroys it after use.
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x1, 0);
    const Rgb dark = shade(c, 0.55);
    const Rgb light = mix(c, {1, 1, 1}, 0.45);
    cairo_pattern_add_color_stop_rgb(p, 0.0, dark.r, dark.g, dark.b);
    cairo_pattern_add_color_stop_rgb(p, 0.25, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, dark.r, dark.g, dark.b);
    return p;
}

// Takes over the pattern and destroys it, so p must not be used afterwards; the context holds its
// own reference while the pattern is the source. The path survives the fill so that the caller can
// stroke its outline next. A caller that doesn't stroke must call cairo_new_path, or the next
// shape joins this one and both are painted.
void fillWith(cairo_t* cr, cairo_pattern_t* p)
{
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// Draws wisps rising from y to y - h, spread evenly around x. The round line cap stays set on the
// context afterwards.
void steam(cairo_t* cr, double x, double y, double h, int wisps)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < wisps; i++) {
        // Centres the row of wisps on x: with three wisps and h = 20 the offsets are -5.6, 0 and
        // 5.6.
        const double sx = x + (i - (wisps - 1) / 2.0) * h * 0.28;
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y - h);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.8);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.0);
        cairo_move_to(cr, sx, y);
        // The two control points pull to opposite sides, left at 30 % of the height and right at
        // 60 %, which bends the wisp into an S that ends straight above its start.
        cairo_curve_to(cr, sx - h * 0.15, y - h * 0.3, sx + h * 0.15, y - h * 0.6, sx, y - h);
        cairo_set_line_width(cr, h * 0.07);
        cairo_set_source(cr, p);
        cairo_stroke(cr);
        cairo_pattern_destroy(p);
    }
}

// The vessel decides the body's box and outline, whether there is a saucer or a handle, and how
// drawDrink shows the liquid.
enum Vessel { CUP, MUG, GLASS, BOWL, SMALL_CUP };

// One drink's look, as 0xRRGGBB colours. In foam and layer 0 means none, so black cannot be chosen
// there. The layer is read for a GLASS alone, and what extra adds depends on the vessel.
struct Drink {
    Vessel vessel;
    uint32_t liquid;
    uint32_t foam;     // 0 = none
    uint32_t layer;    // glass: lower layer colour, 0 = none
    uint32_t vesselColour;
    bool hot;
    bool extra;        // tea: tag; soup: spoon; lemon; chocolate: cream swirl
};

// Draws a drink in a 100 x 100 unit box (the caller scales).
void drawDrink(cairo_t* cr, const Drink& d)
{
    // Shadow on the table.
    cairo_save(cr);
    // The flattened scale turns the circle of radius 40 into an ellipse 80 wide and 14.4 high. The
    // gradient is set as the source while the scale is active, so it is flattened in the same way
    // and fades out exactly at the ellipse's edge.
    cairo_translate(cr, 50, 90);
    cairo_scale(cr, 1, 0.18);
    cairo_pattern_t* sh = cairo_pattern_create_radial(0, 0, 0, 0, 0, 40);
    cairo_pattern_add_color_stop_rgba(sh, 0, 0, 0, 0, 0.45);
    cairo_pattern_add_color_stop_rgba(sh, 1, 0, 0, 0, 0);
    cairo_arc(cr, 0, 0, 40, 0, 2 * PI);
    cairo_set_source(cr, sh);
    cairo_fill(cr);
    cairo_pattern_destroy(sh);
    cairo_restore(cr);

    const Rgb vc = hex(d.vesselColour);
    // The body's box, with the values for a CUP; the branches for the other vessels replace all
    // four numbers. The saucer, handle, surface and steam below are placed from this box, so a
    // changed edge moves them along.
    double top = 30, bottom = 84, left = 24, right = 70;
    if (d.vessel == SMALL_CUP) {
        top = 48; left = 30; right = 64; bottom = 82;
    } else if (d.vessel == GLASS) {
        top = 14; left = 32; right = 64; bottom = 86;
    } else if (d.vessel == BOWL) {
        top = 44; left = 14; right = 86; bottom = 80;
    } else if (d.vessel == MUG) {
        top = 26; left = 22; right = 68; bottom = 84;
    }
    // The body's middle isn't the middle of the 100-unit box: a CUP's is (24 + 70) / 2 = 47, with
    // its handle reaching out to about x = 84 on the right.
    const double cx = (left + right) / 2;

    // Saucer for cups.
    if (d.vessel == CUP || d.vessel == SMALL_CUP) {
        // The ellipse is built under the flattened scale but painted after the restore. Cairo
        // applies the scale in force at the stroke to the pen, so restoring first keeps the
        // outline evenly 0.8 wide. For a CUP the ellipse is 39.1 units to each side and 8.6 up and
        // down.
        cairo_save(cr);
        cairo_translate(cr, cx + 3, bottom + 1);
        cairo_scale(cr, 1, 0.22);
        cairo_arc(cr, 0, 0, (right - left) * 0.85, 0, 2 * PI);
        cairo_restore(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(cx - 40, 0, cx + 40, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.75, 0.75, 0.78);
        cairo_pattern_add_color_stop_rgb(p, 0.4, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.65, 0.65, 0.7);
        fillWith(cr, p);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }

    // Handle.
    if (d.vessel == CUP || d.vessel == MUG || d.vessel == SMALL_CUP) {
        // The handle is the right half of a circle centred on the body's right edge. It is drawn
        // before the body, which then covers the inner ends of the line. For a MUG, 58 high, the
        // radius is 58 * 0.28 = 16.24.
        const double hy = top + (bottom - top) * 0.45;
        const double hr = (bottom - top) * (d.vessel == MUG ? 0.28 : 0.22);
        cairo_new_path(cr);
        cairo_arc(cr, right, hy, hr, -PI / 2, PI / 2);
        cairo_set_line_width(cr, d.vessel == MUG ? 6 : 4.5);
        const Rgb hc = shade(vc, 0.8);
        cairo_set_source_rgb(cr, hc.r, hc.g, hc.b);
        cairo_stroke(cr);
    }

    // Body.
    cairo_new_path(cr);
    if (d.vessel == BOWL) {
        cairo_move_to(cr, left, top);
        // Both control points lie at bottom + 4, and such a curve goes three quarters of the way
        // to them. From the rim at 44 towards 84 it gets to 44 + 0.75 * 40 = 74, so the bowl ends
        // above its nominal bottom of 80.
        cairo_curve_to(cr, left, bottom + 4, right, bottom + 4, right, top);
        cairo_close_path(cr);
    } else if (d.vessel == GLASS) {
        cairo_move_to(cr, left, top);
        cairo_line_to(cr, right, top);
        cairo_line_to(cr, right - 3, bottom);
        cairo_line_to(cr, left + 3, bottom);
        cairo_close_path(cr);
    } else {
        // The taper moves the lower control points inwards: 5 units give the cups a rounded foot,
        // 1 unit leaves the mug almost straight-sided.
        const double taper = d.vessel == MUG ? 1 : 5;
        cairo_move_to(cr, left, top);
        cairo_line_to(cr, right, top);
        cairo_curve_to(cr, right, bottom - 6, right - taper, bottom, cx, bottom);
        cairo_curve_to(cr, left + taper, bottom, left, bottom - 6, left, top);
        cairo_close_path(cr);
    }
    if (d.vessel == GLASS) {
        // Liquid inside the glass, layered, with the glass over it.
        cairo_save(cr);
        cairo_clip_preserve(cr);
        const double fillTop = top + 8;
        if (d.layer != 0) {
            cairo_rectangle(cr, left - 5, fillTop + (bottom - fillTop) * 0.55, right - left + 10, bottom);
            fillWith(cr, cylinder(left, right, hex(d.layer)));
            cairo_new_path(cr);
            cairo_rectangle(cr, left - 5, fillTop + (bottom - fillTop) * 0.3, right - left + 10, (bottom - fillTop) * 0.25);
            fillWith(cr, cylinder(left, right, hex(d.liquid)));
            cairo_new_path(cr);
        } else {
            cairo_rectangle(cr, left - 5, fillTop + 6, right - left + 10, bottom);
            cairo_pattern_t* p = cylinder(left, right, hex(d.liquid));
            cairo_set_source(cr, p);
            // The water colour is recognised by its value and painted half transparent. Whoever
            // changes 0xD8ECF8 in the drinks table must change it here too, or water becomes
            // opaque.
            cairo_paint_with_alpha(cr, d.liquid == 0xD8ECF8 ? 0.5 : 1.0);
            cairo_pattern_destroy(p);
            cairo_new_path(cr);
        }
        if (d.foam != 0) {
            cairo_rectangle(cr, left - 5, fillTop, right - left + 10, (bottom - fillTop) * 0.3);
            fillWith(cr, cylinder(left, right, hex(d.foam)));
            cairo_new_path(cr);
        }
        cairo_restore(cr);
        cairo_pattern_t* glass = cairo_pattern_create_linear(left, 0, right, 0);
        cairo_pattern_add_color_stop_rgba(glass, 0, 1, 1, 1, 0.15);
        cairo_pattern_add_color_stop_rgba(glass, 0.2, 1, 1, 1, 0.55);
        cairo_pattern_add_color_stop_rgba(glass, 0.35, 1, 1, 1, 0.1);
        cairo_pattern_add_color_stop_rgba(glass, 1, 1, 1, 1, 0.25);
        fillWith(cr, glass);
        cairo_set_source_rgba(cr, 0.35, 0.4, 0.45, 0.8);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    } else {
        // The fill keeps the body's path, and the stroke below uses it for the outline and then
        // clears it for the surface.
        fillWith(cr, cylinder(left, right, vc));
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        // The drink's surface.
        cairo_save(cr);
        cairo_translate(cr, cx, top);
        cairo_scale(cr, 1, 0.25);
        // The surface is two flattened circles seen from above: a rim as wide as the body, then
        // the drink 2.5 units further in. For a CUP the radii are 23 and 20.5. The second path is
        // made before the restore and filled after it, so its gradient is laid out in unflattened
        // units.
        cairo_arc(cr, 0, 0, (right - left) / 2, 0, 2 * PI);
        const Rgb rim = shade(vc, 0.85);
        cairo_set_source_rgb(cr, rim.r, rim.g, rim.b);
        cairo_fill(cr);
        cairo_arc(cr, 0, 0, (right - left) / 2 - 2.5, 0, 2 * PI);
        cairo_restore(cr);
        // Foam, where there is some, hides the liquid here. The liquid's colour then shows up
        // again as the thin ring drawn further down.
        const Rgb lq = hex(d.foam != 0 ? d.foam : d.liquid);
        cairo_pattern_t* surf = cairo_pattern_create_radial(cx - 6, top - 2, 1, cx, top, (right - left) / 2);
        const Rgb hi = mix(lq, {1, 1, 1}, 0.3);
        cairo_pattern_add_color_stop_rgb(surf, 0, hi.r, hi.g, hi.b);
        cairo_pattern_add_color_stop_rgb(surf, 1, shade(lq, 0.8).r, shade(lq, 0.8).g, shade(lq, 0.8).b);
        cairo_set_source(cr, surf);
        cairo_fill(cr);
        cairo_pattern_destroy(surf);
        if (d.foam != 0) {
            // Crema/foam ring.
            cairo_save(cr);
            cairo_translate(cr, cx, top);
            cairo_scale(cr, 1, 0.25);
            // The ring lies 7 units inside the rim, at radius 16 for a CUP and 10 for a SMALL_CUP.
            // A much narrower vessel would leave no radius for it.
            cairo_arc(cr, 0, 0, (right - left) / 2 - 7, 0, 2 * PI);
            cairo_restore(cr);
            const Rgb l = hex(d.liquid);
            cairo_set_source_rgba(cr, l.r, l.g, l.b, 0.35);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
    }
    if (d.extra) {
        // The swirl is tied to the chocolate's colour value as well as to the MUG. A mug with
        // extra set and another liquid goes to the last branch and gets the tea tag, as cups do.
        if (d.vessel == MUG && d.liquid == 0x8A3C1E) {
            // Cream swirl on the chocolate.
            cairo_set_source_rgb(cr, 1, 0.98, 0.93);
            // Three discs with radii 12, 8.5 and 5, each 4 units above the one before, make up the
            // peak.
            for (int i = 0; i < 3; i++) {
                cairo_arc(cr, cx, top - 3 - i * 4, 12 - i * 3.5, 0, 2 * PI);
                cairo_fill(cr);
            }
        } else if (d.vessel == BOWL) {
            // Spoon.
            cairo_set_source_rgb(cr, 0.7, 0.72, 0.75);
            cairo_set_line_width(cr, 3);
            cairo_move_to(cr, 62, top + 2);
            cairo_line_to(cr, 84, 18);
            cairo_stroke(cr);
        } else if (d.vessel == GLASS) {
            // Lemon slice on the rim.
            cairo_arc(cr, right - 2, top + 2, 9, 0, 2 * PI);
            setColour(cr, 0xF4D03F);
            cairo_fill(cr);
            cairo_arc(cr, right - 2, top + 2, 7, 0, 2 * PI);
            setColour(cr, 0xFBEA86);
            cairo_fill(cr);
        } else {
            // Tea bag tag.
            cairo_set_source_rgb(cr, 0.9, 0.9, 0.88);
            cairo_set_line_width(cr, 0.8);
            cairo_move_to(cr, cx + 4, top);
            cairo_line_to(cr, right + 6, top + 22);
            cairo_stroke(cr);
            cairo_rectangle(cr, right + 2, top + 22, 9, 11);
            setColour(cr, 0xE8B04A);
            cairo_fill(cr);
        }
    }
    if (d.hot) {
        // A GLASS has its rim at 14, so steam starting 6 above it has just 8 units left in the
        // box, where a CUP's has 24. The height is therefore 12 instead of 20.
        steam(cr, cx, top - 6, d.vessel == GLASS ? 12 : 20, 3);
    }
}

// The drinks are chosen by position: drawRecipeIcon, drawDrinkIcon and drawMachineFront use fixed
// indexes into this table. Reordering the rows changes their pictures without any error. A row
// added at the end also needs the limit of 16 in drawDrinkIcon moved, since 16 and above mean
// other pictures there.
const Drink drinks[16] = {
    {SMALL_CUP, 0x3B1F0E, 0xB07840, 0, 0xFFFFFF, true, false},  // espresso
    {CUP, 0x3B1F0E, 0x9A6A3A, 0, 0xFFFFFF, true, false},        // coffee
    {CUP, 0x6B3F22, 0xF5EBDC, 0, 0xF4F1EA, true, false},        // cappuccino
    {GLASS, 0xB07A4A, 0xFAF5EC, 0xF2E8D8, 0xFFFFFF, true, false}, // latte macchiato
    {CUP, 0x5A3420, 0xC8955C, 0, 0x2E4F63, true, false},        // cafe creme
    {SMALL_CUP, 0x2B160A, 0x9A6230, 0, 0x7A1F1F, true, false},  // double espresso
    {MUG, 0x2F1A0C, 0, 0, 0x3E6E8C, true, false},               // americano
    {MUG, 0x8A3C1E, 0, 0, 0xC0392B, true, true},                // hot chocolate
    {GLASS, 0x6E3B1F, 0xF3E4CF, 0x4A2512, 0xFFFFFF, true, false}, // mocha
    {CUP, 0xB5651D, 0, 0, 0xFFFFFF, true, true},                // tea
    {GLASS, 0xC9A227, 0, 0, 0xFFFFFF, false, true},             // lemon tea
    {GLASS, 0xD8ECF8, 0, 0, 0xFFFFFF, true, false},             // hot water
    {BOWL, 0xB5382A, 0, 0, 0xF6F1E7, true, true},               // tomato soup
    {GLASS, 0xD8ECF8, 0, 0, 0xFFFFFF, false, false},            // cold water
    {MUG, 0xF7F4EE, 0, 0, 0x5D8C3E, true, false},               // milk
    {CUP, 0x5A3420, 0xFFFFFF, 0, 0xE7D3B0, true, false},        // melange
};

// A jug in a 100 x 100 unit box, filled to the fraction given with coffee.
void drawJug(cairo_t* cr, double fill, uint32_t liquid = 0x4A2A14)
{
    // The jug's shadow: a circle of radius 36 flattened to 16 % and filled after the restore.
    cairo_save(cr);
    cairo_translate(cr, 48, 93);
    cairo_scale(cr, 1, 0.16);
    cairo_arc(cr, 0, 0, 36, 0, 2 * PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    // Handle behind the glass.
    cairo_new_path(cr);
    cairo_move_to(cr, 68, 26);
    cairo_curve_to(cr, 92, 26, 92, 70, 70, 74);
    cairo_set_line_width(cr, 7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, 0x34495E);
    cairo_stroke(cr);
    // The outline is needed twice. cairo_clip uses up the path when it limits the coffee to the
    // jug, so it is built again for the glass shine and the contour.
    auto body = [cr] {
        cairo_new_path(cr);
        cairo_move_to(cr, 20, 12);
        cairo_line_to(cr, 34, 16);
        cairo_line_to(cr, 68, 16);
        cairo_line_to(cr, 72, 84);
        cairo_curve_to(cr, 72, 90, 68, 92, 62, 92);
        cairo_line_to(cr, 34, 92);
        cairo_curve_to(cr, 28, 92, 24, 90, 24, 84);
        cairo_line_to(cr, 28, 24);
        cairo_close_path(cr);
    };
    body();
    cairo_save(cr);
    cairo_clip(cr);
    // Level 92 is the jug's base, and 74 units lead up to 18, just under the rim at 16. A fill of
    // 0.45 puts the coffee's top at 58.7, and 0.9 puts it at 25.4.
    const double top = 92 - 74 * fill;
    // The rectangle is wider than the jug on purpose of the clip: the jug's slanting sides trim
    // it, so no shape has to be worked out for the level.
    cairo_rectangle(cr, 10, top, 70, 92 - top);
    fillWith(cr, cylinder(24, 72, hex(liquid)));
    cairo_new_path(cr);
    // A lighter strip 3 units high marks the coffee's surface. It is still inside the clip, so it
    // follows the jug's width.
    cairo_rectangle(cr, 10, top, 70, 3);
    setColour(cr, 0xC8955C, 0.9);
    cairo_fill(cr);
    cairo_restore(cr);
    body();
    cairo_pattern_t* glass = cairo_pattern_create_linear(24, 0, 72, 0);
    cairo_pattern_add_color_stop_rgba(glass, 0, 1, 1, 1, 0.15);
    cairo_pattern_add_color_stop_rgba(glass, 0.2, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(glass, 0.35, 1, 1, 1, 0.1);
    cairo_pattern_add_color_stop_rgba(glass, 1, 1, 1, 1, 0.2);
    fillWith(cr, glass);
    cairo_set_source_rgba(cr, 0.2, 0.25, 0.3, 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Lid.
    roundedRect(cr, 31, 9, 40, 8, 3);
    fillWith(cr, cylinder(31, 71, hex(0x34495E)));
    // fillWith left the lid in the path. Dropping it keeps the lid out of whatever the caller
    // draws next.
    cairo_new_path(cr);
}

// A golden key in a 100 x 100 unit box.
void drawKey(cairo_t* cr)
{
    cairo_save(cr);
    // Moves the origin to the box's centre and turns by -45 degrees, so the shaft, laid out along
    // x, points to the upper right.
    cairo_translate(cr, 50, 50);
    cairo_rotate(cr, -PI / 4);
    // With the even-odd rule the inner circle of radius 7 becomes a hole in the bow of radius 17.
    // The rule is part of the saved state, so the restore at the end gives the caller's rule back.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_arc(cr, -22, 0, 17, 0, 2 * PI);
    cairo_arc(cr, -22, 0, 7, 0, 2 * PI);
    cairo_rectangle(cr, -7, -5, 44, 10);
    cairo_rectangle(cr, 24, 5, 6, 10);
    cairo_rectangle(cr, 33, 5, 5, 7);
    fillWith(cr, cylinder(-40, 40, hex(0xD4AC0D)));
    cairo_set_source_rgba(cr, 0.35, 0.25, 0, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Recipe icon entries (categories 1 and 2): entry n + 1 is the icon named
// on line n of data/recipeIcons.txt.
void drawRecipeIcon(cairo_t* cr, int w, int h, int entry)
{
    // Fits the 100-unit box into the picture by its shorter side and centres it. At 260 x 250 the
    // scale is 2.5 and 5 pixels stay free at the left and right. The transform isn't undone, so
    // the function expects a context used for this one picture.
    const double s = std::min(w, h) / 100.0;
    cairo_translate(cr, (w - 100 * s) / 2, (h - 100 * s) / 2);
    cairo_scale(cr, s, s);
    // These two recipes are not in the drinks table and can be reached through this function
    // alone.
    static const Drink coffeeWhite = {CUP, 0x7A4A26, 0xC9A27A, 0, 0xFFFFFF, true, false};
    static const Drink cafeAuLait = {MUG, 0x8A5A30, 0xE3CBA8, 0, 0xF4F1EA, true, false};
    // The labels are entry numbers counted from 1 and not indexes of the drinks table: entry 3
    // shows drinks[0]. Any number above 17 ends in the default branch.
    switch (entry) {
    case 1: drawDrink(cr, drinks[1]); break;    // coffee
    case 2: drawDrink(cr, coffeeWhite); break;  // coffee white
    case 3: drawDrink(cr, drinks[0]); break;    // espresso
    case 4: drawDrink(cr, drinks[2]); break;    // cappuccino
    case 5: drawDrink(cr, cafeAuLait); break;   // cafe au lait
    case 6: drawDrink(cr, drinks[7]); break;    // chocolate
    case 7: drawDrink(cr, drinks[8]); break;    // mocha
    case 8: drawDrink(cr, drinks[11]); break;   // hot water
    case 9: drawJug(cr, 0.8); break;            // jug
    case 10: drawDrink(cr, drinks[12]); break;  // soup
    case 11: drawDrink(cr, drinks[9]); break;   // tea
    case 12: drawKey(cr); break;                // key
    case 13: drawDrink(cr, drinks[3]); break;   // latte macchiato
    case 14: drawDrink(cr, drinks[10]); break;  // lemon tea
    case 15: drawDrink(cr, drinks[13]); break;  // cold water
    case 16: drawDrink(cr, drinks[14]); break;  // milk
    case 17: {
        // Empty place: a dashed outline of a cup.
        const double dash[] = {5, 4};
        // Dashes of 5 units with gaps of 4. The dash stays set on the context, which does no harm
        // here because nothing is drawn after this outline.
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 2.5);
        cairo_set_source_rgba(cr, 0.5, 0.5, 0.55, 0.8);
        cairo_arc(cr, 50, 52, 34, 0, 2 * PI);
        cairo_stroke(cr);
        cairo_move_to(cr, 36, 40);
        cairo_line_to(cr, 64, 40);
        cairo_line_to(cr, 60, 68);
        cairo_line_to(cr, 40, 68);
        cairo_close_path(cr);
        cairo_stroke(cr);
        break;
    }
    default: {
        // Special function (free-vend key): a key on a blue disc.
        cairo_arc(cr, 50, 50, 44, 0, 2 * PI);
        cairo_pattern_t* p = cairo_pattern_create_radial(40, 35, 2, 50, 50, 46);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.75, 0.9);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.12, 0.35, 0.55);
        fillWith(cr, p);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // Shrinks the key around the disc's centre: 10 + 0.8 * 50 is 50 again.
        cairo_translate(cr, 10, 10);
        cairo_scale(cr, 0.8, 0.8);
        drawKey(cr);
        break;
    }
    }
}

using Painter = std::function<void(cairo_t*, int w, int h)>;
// The size in pixels and the function that paints it. The painter gets a new context with the same
// width and height. With palette set, writePng stores indexed colours and fails beyond 256 of
// them, so such a painter must keep to few colours.
struct Picture {
    int width, height;
    Painter paint;
    bool palette = false;
};

// A drink of the table, or the empty place (16) and special function (17).
void drawDrinkIcon(cairo_t* cr, int w, int h, int index)
{
    // The same fit as in drawRecipeIcon, but the index counts from 0 and goes straight into the
    // drinks table. 17 and anything above it give the gear.
    const double s = std::min(w, h) / 100.0;
    cairo_translate(cr, (w - 100 * s) / 2, (h - 100 * s) / 2);
    cairo_scale(cr, s, s);
    if (index < 16) {
        drawDrink(cr, drinks[index]);
    } else if (index == 16) {
        // Empty place: a dashed outline of a cup.
        const double dash[] = {5, 4};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 2.5);
        cairo_set_source_rgba(cr, 0.5, 0.5, 0.55, 0.8);
        cairo_arc(cr, 50, 52, 34, 0, 2 * PI);
        cairo_stroke(cr);
        cairo_move_to(cr, 36, 40);
        cairo_line_to(cr, 64, 40);
        cairo_line_to(cr, 60, 68);
        cairo_line_to(cr, 40, 68);
        cairo_close_path(cr);
        cairo_stroke(cr);
    } else {
        // Special function: a gear with a drop.
        cairo_translate(cr, 50, 50);
        // Eight teeth, 45 degrees apart, are collected in one path with the disc below and filled
        // once. They reach from 24 to 38 units out and so overlap the disc of radius 28. Teeth and
        // disc run the same way round, so the default winding rule leaves no hole where they
        // overlap.
        for (int i = 0; i < 8; i++) {
            cairo_save(cr);
            cairo_rotate(cr, i * PI / 4);
            cairo_rectangle(cr, -6, -38, 12, 14);
            cairo_restore(cr);
        }
        cairo_arc(cr, 0, 0, 28, 0, 2 * PI);
        cairo_pattern_t* p = cairo_pattern_create_linear(-30, -30, 30, 30);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.75, 0.78, 0.82);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.35, 0.38, 0.42);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_arc(cr, 0, 0, 12, 0, 2 * PI);
        setColour(cr, 0x2E86C1);
        cairo_fill(cr);
    }
}

// n counts from 0, one less than the entry number: 0 to 2 are the dark backgrounds and 3 is the
// light one. It also shifts the light, the bands and the circles, so no two of the four look
// alike.
void drawBackground(cairo_t* cr, int w, int h, int n)
{
    // The customer screens' backgrounds (1..3) are dark and warm, as the
    // default theme's colours, so that their white texts and the white cups
    // stand out; the machine state screens' one (4) is light: near-white
    // with soft light from above and depth.
    const bool dark = n < 3;
    const double k = dark ? 0.28 : 1.0;
    cairo_pattern_t* base = cairo_pattern_create_linear(0, 0, 0, h);
    // For a dark background the factors below 1 on green and blue make the grey brown. The top is
    // 0.97 * 0.28 = 0.27 red, then 0.21 green and 0.18 blue. The light background uses factor 1
    // and stays neutral.
    cairo_pattern_add_color_stop_rgb(base, 0, 0.97 * k, 0.97 * k * (dark ? 0.78 : 1), 0.97 * k * (dark ? 0.66 : 1));
    cairo_pattern_add_color_stop_rgb(base, 0.6, 0.86 * k, 0.86 * k * (dark ? 0.76 : 1), 0.86 * k * (dark ? 0.64 : 1));
    cairo_pattern_add_color_stop_rgb(base, 1, 0.62 * k, 0.62 * k * (dark ? 0.74 : 1), 0.62 * k * (dark ? 0.62 : 1));
    cairo_set_source(cr, base);
    cairo_paint(cr);
    cairo_pattern_destroy(base);
    const double lx[4] = {0.3, 0.7, 0.5, 0.2};
    // The light spreads from near the top, at a different place across the width for each of the
    // four values of n. At n = 0 and 600 x 1024 it is centred at x = 180 and fades out about 717
    // pixels away.
    cairo_pattern_t* light = cairo_pattern_create_radial(w * lx[n % 4], h * 0.15, 10, w * lx[n % 4], h * 0.2, h * 0.7);
    cairo_pattern_add_color_stop_rgba(light, 0, 1, 1, 1, dark ? 0.14 : 0.9);
    cairo_pattern_add_color_stop_rgba(light, 1, 1, 1, 1, 0);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);
    cairo_set_line_width(cr, 1.5);
    for (int i = 0; i < 14; i++) {
        // Soft curved bands, different per background.
        const double y = h * (0.25 + i * 0.055);
        cairo_move_to(cr, 0, y);
        // The control points depend on n: at n = 0 they pull the band 80 up and 90 down, while at
        // n = 3 they are 10 and 30 below its start, which gives a much calmer curve.
        cairo_curve_to(cr, w * 0.3, y - 80 + n * 30, w * 0.6, y + 90 - n * 20, w, y - 20);
        // The bands get fainter downwards, from 0.25 for the first to 0.094 for the fourteenth.
        // More than 20 bands would bring the alpha below zero.
        cairo_set_source_rgba(cr, 1, 1, 1, (0.25 - i * 0.012) * (dark ? 0.4 : 1));
        cairo_stroke(cr);
    }
    // Bokeh circles.
    uint32_t seed = 77u + uint32_t(n);
    for (int i = 0; i < 24; i++) {
        // A linear congruential generator with a start fixed by n, so a repeated run paints the
        // same circles. Unsigned overflow wraps by definition and is part of the method. The
        // results are taken from shifted values because the lowest bits repeat after a short
        // cycle. Adding a step or changing the order moves all later circles.
        seed = seed * 1103515245u + 12345u;
        const double x = (seed >> 8) % uint32_t(w);
        seed = seed * 1103515245u + 12345u;
        const double y = (seed >> 8) % uint32_t(h);
        // The radius comes from the same number as y, with other bits, and lies between 10 and 59.
        const double r = 10 + (seed >> 4) % 50;
        cairo_pattern_t* b = cairo_pattern_create_radial(x, y, 0, x, y, r);
        cairo_pattern_add_color_stop_rgba(b, 0, 1, 1, 1, dark ? 0.08 : 0.35);
        cairo_pattern_add_color_stop_rgba(b, 1, 1, 1, 1, 0);
        cairo_set_source(cr, b);
        cairo_arc(cr, x, y, r, 0, 2 * PI);
        cairo_fill(cr);
        cairo_pattern_destroy(b);
    }
    // Vignette.
    cairo_pattern_t* v = cairo_pattern_create_radial(w / 2.0, h / 2.0, h * 0.3, w / 2.0, h / 2.0, h * 0.75);
    // Transparent out to 30 % of the height, then darker up to 75 %. In a 600 x 1024 picture the
    // corners are about 593 pixels from the centre, between the limits of 307 and 768, so they are
    // darkened by about 0.22 and not by the full 0.35.
    cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.35);
    cairo_set_source(cr, v);
    cairo_paint(cr);
    cairo_pattern_destroy(v);
}

// A placeholder tile that shows its own id in hex, so a picture on the screen can be traced to its
// manifest entry.
void drawTile(cairo_t* cr, int w, int h, unsigned id)
{
    roundedRect(cr, 2, 2, w - 4, h - 4, 12);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.36, 0.55, 0.68);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.18, 0.31, 0.39);
    fillWith(cr, p);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    char text[8];
    snprintf(text, sizeof text, "%04X", id);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, h * 0.26);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    // The extents describe the inked box relative to the text's origin, and y_bearing is normally
    // negative because glyphs rise above the baseline. Subtracting both bearings centres the ink
    // itself. Without that the digits would sit too high.
    cairo_move_to(cr, (w - ext.width) / 2 - ext.x_bearing, (h - ext.height) / 2 - ext.y_bearing);
    cairo_show_text(cr, text);
}

// The progress ring: a light band the progress circle tints by
// multiplication (untinted it is the track, tinted the filled part), with a
// soft dark edge so that it stands out on light backgrounds. The band's
// centre line has the radius ringRadius(w, h, thickness).
double ringRadius(int w, int h, double thickness) { return std::min(w, h) / 2.0 - thickness / 2 - 2; }

void drawRing(cairo_t* cr, int w, int h, double thickness)
{
    // For the 300 x 300 ring with thickness 22 the radius is 150 - 11 - 2 = 137, so the band
    // covers 126 to 148. The dark line below is 3 wider and ends at 149.5, just inside the
    // picture.
    const double r = ringRadius(w, h, thickness);
    cairo_arc(cr, w / 2.0, h / 2.0, r, 0, 2 * PI);
    cairo_set_line_width(cr, thickness + 3);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_stroke(cr);
    // The gradient runs between the band's inner and outer edge, with pure white at 35 % and grey
    // at both sides. The band stays close to white because a tint applied by multiplication can't
    // make anything brighter than the picture.
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2.0, h / 2.0, r - thickness / 2, w / 2.0, h / 2.0, r + thickness / 2);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.80, 0.80, 0.80);
    cairo_pattern_add_color_stop_rgb(p, 0.35, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.84, 0.84, 0.84);
    cairo_arc(cr, w / 2.0, h / 2.0, r, 0, 2 * PI);
    cairo_set_line_width(cr, thickness);
    cairo_set_source(cr, p);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
}

// A round knob lit from the top left; colour 0xFFFFFF gives a light point
// for tinting.
void drawPoint(cairo_t* cr, int w, int h, uint32_t colour)
{
    // One pixel is kept free at the edge: at 30 x 30 r is 14, the disc has radius 13.5, and its
    // outline of width 1 ends at 14.
    const double r = std::min(w, h) / 2.0 - 1;
    cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.4, h * 0.35, 1, w / 2.0, h / 2.0, r);
    const Rgb c = hex(colour);
    // A white point keeps a lighter edge, 0.78 instead of 0.6, so a later tint still shows clearly
    // out to the rim.
    const double edge = colour == 0xFFFFFF ? 0.78 : 0.6;
    // The gradient starts off centre, up and to the left, with white for any colour; the colour
    // itself is reached at 40 %.
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 0.4, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(p, 1, shade(c, edge).r, shade(c, edge).g, shade(c, edge).b);
    cairo_arc(cr, w / 2.0, h / 2.0, r - 0.5, 0, 2 * PI);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The same shape serves for both: black for a shadow, warm yellow for a light.
void drawGlow(cairo_t* cr, int w, int h, bool shadow)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2.0, h / 2.0, 0, w / 2.0, h / 2.0, std::min(w, h) / 2.0);
    if (shadow) {
        // The first stop is not at 0, and cairo extends it inwards, so the middle has constant
        // strength. At 280 x 270 the radius is 135 and the shadow is even out to 67.5. Beyond the
        // radius the last stop goes on, which keeps the corners transparent.
        cairo_pattern_add_color_stop_rgba(p, 0.5, 0, 0, 0, 0.45);
        cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    } else {
        cairo_pattern_add_color_stop_rgba(p, 0.45, 1, 0.93, 0.7, 0.9);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.85, 0.4, 0);
    }
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

void drawArrow(cairo_t* cr, int w, int h, int kind)
{
    cairo_arc(cr, w / 2.0, h / 2.0, std::min(w, h) / 2.0 - 2, 0, 2 * PI);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.35, 0.6, 0.75);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.15, 0.3, 0.4);
    fillWith(cr, p);
    // The disc is still in the path after fillWith, and the first chevron's stroke would outline
    // it in white.
    cairo_new_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, w * 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Draws one angle with its tip on the side of dir, 1 for right and -1 for left. At 80 x 80
    // with cx = 40 and size 0.1 the line goes from (32, 24) to the tip at (48, 40) and back to
    // (32, 56).
    auto chevron = [&](double cx, double dir, double size) {
        cairo_move_to(cr, cx - dir * w * size, h * (0.5 - 2 * size));
        cairo_line_to(cr, cx + dir * w * size, h * 0.5);
        cairo_line_to(cr, cx - dir * w * size, h * (0.5 + 2 * size));
        cairo_stroke(cr);
    };
    // 0 left, 1 right, 2 double: one chevron pointing out on each side.
    if (kind == 0) chevron(w * 0.5, -1, 0.1);
    if (kind == 1) chevron(w * 0.5, 1, 0.1);
    if (kind == 2) {
        chevron(w * 0.3, -1, 0.08);
        chevron(w * 0.7, 1, 0.08);
    }
}

// A plain container with a level (the container picture of category 0).
void drawContainer(cairo_t* cr, int w, int h, uint32_t colour, double fill)
{
    // The glass box covers 12 to 92 % of the height; the level below is measured from the same
    // lower edge.
    roundedRect(cr, w * 0.15, h * 0.12, w * 0.7, h * 0.8, 10);
    cairo_pattern_t* glass = cairo_pattern_create_linear(w * 0.15, 0, w * 0.85, 0);
    cairo_pattern_add_color_stop_rgba(glass, 0, 0.8, 0.85, 0.9, 0.5);
    cairo_pattern_add_color_stop_rgba(glass, 0.3, 1, 1, 1, 0.8);
    cairo_pattern_add_color_stop_rgba(glass, 1, 0.7, 0.75, 0.8, 0.5);
    fillWith(cr, glass);
    cairo_set_source_rgba(cr, 0.3, 0.35, 0.4, 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // At a height of 200 and a fill of 0.5 the content's top is 184 - 80 = 104, and it ends 3
    // pixels above the box's bottom. The rounded corners of radius 8 need at least 16 pixels of
    // content, so at this size the fill has to be about 0.12 or more.
    const double top = h * 0.92 - h * 0.8 * fill;
    roundedRect(cr, w * 0.18, top, w * 0.64, h * 0.92 - top - 3, 8);
    fillWith(cr, cylinder(w * 0.18, w * 0.82, hex(colour)));
    cairo_new_path(cr);
}

// The canister of the refill screen is drawn in four layers of the same
// size, all at the view's place: the background (the canister's body and
// its empty inside), the ingredient content (sliding down by up to 200
// pixels as the canister empties, cut at the background's bottom), the
// foreground (body, lid and base around a clear window) and, when marked,
// the refilled badge. The window is exactly 200 pixels high, so the level
// in it is the percentage: full shows the content at the window's top, empty
// slides it behind the base.
namespace can {
// The layers share these numbers and must change together. Pixels of one layer line up with the
// others only while the pictures have the same size.
constexpr int W = 150, H = 260;
constexpr double BODY_L = 14, BODY_R = 136, BODY_T = 30, BODY_B = H; // to the bottom: it hides the sunk content
// 240 - 40 gives the window's 200 pixels, so one percent of content is 2 pixels of sliding.
constexpr double WIN_L = 27, WIN_R = 123, WIN_T = 40, WIN_B = 240;
// The content overlaps the window by 3 pixels on both sides and stays well inside the body, so no
// gap shows at the window's edges and nothing sticks out.
constexpr double CONTENT_L = 24, CONTENT_R = 126;
} // namespace can

// Both helpers only add their outline to the path. The caller clears it first or combines the two,
// and picks the fill rule.
void canisterBody(cairo_t* cr) { roundedRect(cr, can::BODY_L, can::BODY_T, can::BODY_R - can::BODY_L, can::BODY_B - can::BODY_T, 14); }
void canisterWindow(cairo_t* cr) { roundedRect(cr, can::WIN_L, can::WIN_T, can::WIN_R - can::WIN_L, can::WIN_B - can::WIN_T, 8); }

void drawCanisterBackground(cairo_t* cr, int, int)
{
    // The width and height passed in are not needed: the coordinates come from the can constants,
    // which namedPictures also gives as this picture's size.
    canisterBody(cr);
    fillWith(cr, cylinder(can::BODY_L, can::BODY_R, hex(0x4A5560)));
    cairo_new_path(cr);
    // The empty inside seen through the window: dark at the back, lighter
    // towards the bottom.
    canisterWindow(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(can::WIN_L, 0, can::WIN_R, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.20, 0.23, 0.27);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.32, 0.36, 0.41);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.18, 0.20, 0.24);
    fillWith(cr, p);
    cairo_new_path(cr);
}

void drawCanisterForeground(cairo_t* cr, int, int)
{
    // Body with the window cut out (even-odd), base and lid.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // Body and window go into one path, and the even-odd rule leaves the window unpainted, so the
    // layer below shows through. With the winding rule the window would be filled, since both
    // outlines run the same way round.
    canisterBody(cr);
    canisterWindow(cr);
    fillWith(cr, cylinder(can::BODY_L, can::BODY_R, hex(0x7F8C99)));
    cairo_new_path(cr);
    // Back to the default rule before the remaining shapes, so that overlapping outlines would not
    // cut holes into them.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    canisterBody(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // The lid covers y 4 to 38 and ends 2 pixels above the window at 40, so it doesn't hide the
    // level of a full canister.
    roundedRect(cr, 8, 4, can::W - 16, can::WIN_T - 6, 6);
    fillWith(cr, cylinder(8, can::W - 8, hex(0x2E4F63)));
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_stroke(cr);
    roundedRect(cr, 58, 0, 34, 8, 3);
    fillWith(cr, cylinder(58, 92, hex(0x2E4F63)));
    cairo_new_path(cr);
    // The window: a rim, a narrow glass highlight along the left and level
    // marks at 25, 50 and 75 % on the right; the middle stays clear.
    canisterWindow(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The highlight is transparent at both ends and strongest at 40 %, so a strip 12 wide gets no
    // visible edges. It covers x 32 to 44 and leaves the rest of the window to the content.
    cairo_pattern_t* hl = cairo_pattern_create_linear(can::WIN_L + 5, 0, can::WIN_L + 17, 0);
    cairo_pattern_add_color_stop_rgba(hl, 0, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(hl, 0.4, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(hl, 1, 1, 1, 1, 0.0);
    cairo_rectangle(cr, can::WIN_L + 5, can::WIN_T + 8, 12, can::WIN_B - can::WIN_T - 16);
    cairo_set_source(cr, hl);
    cairo_fill(cr);
    cairo_pattern_destroy(hl);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_set_line_width(cr, 2);
    for (int k = 1; k <= 3; k++) {
        // Counts up from the window's bottom: k = 1, 2 and 3 give y = 190, 140 and 90. The mark
        // for one half is longer, 14 against 9, to tell it from its neighbours.
        const double y = can::WIN_B - (can::WIN_B - can::WIN_T) * k / 4.0;
        cairo_move_to(cr, can::WIN_R - (k == 2 ? 14 : 9), y);
        cairo_line_to(cr, can::WIN_R - 1, y);
        cairo_stroke(cr);
    }
}

// Ingredient content: a slab in the ingredient's colour from the window's
// top to the picture's bottom, a little wider than the window (the body
// hides the edges), with a light surface line and grains; transparent
// elsewhere.
void drawIngredientContent(cairo_t* cr, int, int, uint32_t colour, unsigned seed)
{
    const Rgb c = hex(colour);
    // The slab reaches from y 40 to 260. Moved down by 200, its top is at 240, exactly the
    // window's lower edge, so an empty canister shows none of it.
    cairo_rectangle(cr, can::CONTENT_L, can::WIN_T, can::CONTENT_R - can::CONTENT_L, can::H - can::WIN_T);
    fillWith(cr, cylinder(can::CONTENT_L, can::CONTENT_R, c));
    cairo_new_path(cr);
    // Weighted brightness of the colour, with green counting most. Above 0.6 the grains are darker
    // than the slab, otherwise lighter, so they stay visible: 0x3B1F0E comes to about 0.15 and
    // gets light grains.
    const double lum = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    const Rgb grain = lum > 0.6 ? shade(c, 0.8) : mix(c, {1, 1, 1}, 0.3);
    for (int i = 0; i < 220; i++) {
        seed = seed * 1103515245u + 12345u;
        // The remainder keeps the grain inside the slab: 98 possible values give x from 26 to 123,
        // and 214 values give y from 46 to 259. The radius is 1, 1.5 or 2. The same seed gives the
        // same grains on each run.
        const double x = can::CONTENT_L + 2 + (seed >> 8) % unsigned(can::CONTENT_R - can::CONTENT_L - 4);
        seed = seed * 1103515245u + 12345u;
        const double y = can::WIN_T + 6 + (seed >> 8) % unsigned(can::H - can::WIN_T - 6);
        cairo_arc(cr, x, y, 1.0 + (seed >> 4) % 3 * 0.5, 0, 2 * PI);
        cairo_set_source_rgba(cr, grain.r, grain.g, grain.b, 0.6);
        cairo_fill(cr);
    }
    // The surface: a light band on top, so the level reads on any colour.
    const Rgb top = mix(c, {1, 1, 1}, 0.45);
    // Painted after the grains so that none of them breaks the surface line. The band takes y 40
    // to 45, and its top 1.5 pixels are nearly white.
    cairo_rectangle(cr, can::CONTENT_L, can::WIN_T, can::CONTENT_R - can::CONTENT_L, 5);
    cairo_set_source_rgb(cr, top.r, top.g, top.b);
    cairo_fill(cr);
    cairo_rectangle(cr, can::CONTENT_L, can::WIN_T, can::CONTENT_R - can::CONTENT_L, 1.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_fill(cr);
}

// The refilled badge: a green disc with a white tick over the window.
void drawRefilledMark(cairo_t* cr, int, int)
{
    // The badge's centre at y 140 is the middle of the window, which runs from 40 to 240.
    const double cx = can::W / 2.0, cy = 140, r = 36;
    cairo_arc(cr, cx + 2, cy + 3, r + 2, 0, 2 * PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * PI);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 10, cy - 12, 2, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.85, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.10, 0.55, 0.25);
    fillWith(cr, p);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 4);
    // Strokes the disc's own outline, which fillWith kept in the path, as a white rim. The stroke
    // also clears the path for the tick.
    cairo_stroke(cr);
    cairo_set_line_width(cr, 8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, cx - 17, cy + 1);
    cairo_line_to(cr, cx - 5, cy + 14);
    cairo_line_to(cr, cx + 18, cy - 13);
    cairo_stroke(cr);
}

// Flags: flat colours only (no anti-aliasing), so they fit a palette.
void drawFlag(cairo_t* cr, int w, int h, int n)
{
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Paints one plain rectangle. Later bands cover earlier ones, so the calls of a flag go from
    // the background to the front.
    auto band = [&](double x, double y, double bw, double bh, uint32_t c) {
        setColour(cr, c);
        cairo_rectangle(cr, x, y, bw, bh);
        cairo_fill(cr);
    };
    switch (n) {
    case 0: // English (a cross flag)
        band(0, 0, w, h, 0x012169);
        // The cross is laid in two steps: white bars first, then narrower red ones on the same
        // centre lines. At a height of 80 the white bar covers 30.4 to 49.6 and the red one 33.6
        // to 46.4, which leaves a white border.
        band(0, h * 0.38, w, h * 0.24, 0xFFFFFF);
        band(w * 0.42, 0, w * 0.16, h, 0xFFFFFF);
        band(0, h * 0.42, w, h * 0.16, 0xC8102E);
        band(w * 0.45, 0, w * 0.1, h, 0xC8102E);
        break;
    case 1: // German
        band(0, 0, w, h / 3.0, 0x000000);
        band(0, h / 3.0, w, h / 3.0, 0xCC0000);
        // The last third is one pixel longer, so rounding of the thirds cannot leave a bare line
        // at the edge. The surface cuts off what sticks out. The other three-part flags do the
        // same.
        band(0, 2 * h / 3.0, w, h / 3.0 + 1, 0xFFCE00);
        break;
    case 2: // French
        band(0, 0, w / 3.0, h, 0x0055A4);
        band(w / 3.0, 0, w / 3.0, h, 0xFFFFFF);
        band(2 * w / 3.0, 0, w / 3.0 + 1, h, 0xD03A35);
        break;
    case 3: // Dutch
        band(0, 0, w, h / 3.0, 0xAE1C28);
        band(0, h / 3.0, w, h / 3.0, 0xFFFFFF);
        band(0, 2 * h / 3.0, w, h / 3.0 + 1, 0x21468B);
        break;
    case 4: // Italian
        band(0, 0, w / 3.0, h, 0x009246);
        band(w / 3.0, 0, w / 3.0, h, 0xFFFFFF);
        band(2 * w / 3.0, 0, w / 3.0 + 1, h, 0xCE2B37);
        break;
    case 5: // Spanish
        band(0, 0, w, h, 0xAA151B);
        band(0, h * 0.25, w, h * 0.5, 0xF1BF00);
        break;
    case 6: // Polish
        band(0, 0, w, h / 2.0, 0xFFFFFF);
        band(0, h / 2.0, w, h / 2.0, 0xC8102E);
        break;
    default: // Danish
        band(0, 0, w, h, 0xC8102E);
        band(w * 0.3, 0, w * 0.12, h, 0xFFFFFF);
        band(0, h * 0.44, w, h * 0.12, 0xFFFFFF);
        break;
    }
    setColour(cr, 0x404040);
    // Half-pixel corners put a line of width 1 exactly onto the outermost row and column of pixels
    // instead of across two of them.
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Draws a lit disc and then calls symbol with the origin at the disc's centre and 100 units across
// the shorter side. The symbol starts with white, width 6 and round caps. It gets no context as an
// argument, so it has to draw on the same cr. It is called before this function returns, so it may
// capture the caller's locals by reference.
void drawSymbolDisc(cairo_t* cr, int w, int h, uint32_t colour, const std::function<void()>& symbol)
{
    cairo_arc(cr, w / 2.0, h / 2.0, std::min(w, h) / 2.0 - 3, 0, 2 * PI);
    cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.4, h * 0.3, 2, w / 2.0, h / 2.0, std::min(w, h) / 2.0);
    const Rgb c = hex(colour);
    cairo_pattern_add_color_stop_rgb(p, 0, mix(c, {1, 1, 1}, 0.5).r, mix(c, {1, 1, 1}, 0.5).g, mix(c, {1, 1, 1}, 0.5).b);
    cairo_pattern_add_color_stop_rgb(p, 1, shade(c, 0.7).r, shade(c, 0.7).g, shade(c, 0.7).b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    // At 84 x 84 the scale is 0.84, and the symbol point (25, -17) lands at (63, 27.7). The disc,
    // 3 pixels short of the edge, has a radius of about 46 of these units, which limits how far a
    // symbol can reach.
    const double s = std::min(w, h) / 100.0;
    cairo_scale(cr, s, s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    symbol();
    // Undoes the colour, line width and transform a symbol may have changed, so symbols need not
    // clean up after themselves.
    cairo_restore(cr);
}

void roundCaps(cairo_t* cr)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// A thick arrow from (x0, y0) to (x1, y1) with a filled head.
void drawBigArrow(cairo_t* cr, double x0, double y0, double x1, double y1, uint32_t colour, double width)
{
    // The direction as an angle, which works for any slope and for vertical arrows too. Straight
    // up, from (105, 62) to (105, 14), gives -90 degrees.
    const double a = std::atan2(y1 - y0, x1 - x0);
    const double head = width * 2.2;
    // The shaft ends where the head begins, so its round cap cannot show beyond the tip. At width
    // 9 the head is 19.8 long, and the arrow that points up to y 14 has its head's base at 33.8.
    const double bx = x1 - std::cos(a) * head, by = y1 - std::sin(a) * head;
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, bx, by);
    setColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, x1, y1);
    // The head's two back corners lie at right angles to the direction, 0.7 of the head's length
    // to either side: 13.9 at width 9.
    cairo_line_to(cr, bx + std::cos(a + PI / 2) * head * 0.7, by + std::sin(a + PI / 2) * head * 0.7);
    cairo_line_to(cr, bx + std::cos(a - PI / 2) * head * 0.7, by + std::sin(a - PI / 2) * head * 0.7);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A fine-tune button (entries 20..33): a disc in the ingredient's colour
// with a large plus or minus and the ingredient's sign below it.
void drawTuneButton(cairo_t* cr, int w, int h, int image)
{
    // These names are local; BOWL here hides the Vessel value of the same name inside this
    // function.
    enum Glyph { BEAN, CUPS, DROP, BOWL, CUBE };
    struct Tune {
        uint32_t colour;
        Glyph glyph;
        bool plus, off;
    };
    // The row is the entry number minus 20, so the order is fixed by the manifest's ids. The
    // fields are colour, sign, plus or minus, and disabled.
    static const Tune tunes[14] = {
        {0x7B3F00, BEAN, true, false},  {0x7B3F00, BEAN, false, false}, // 20, 21 cacao
        {0x2E86C1, CUPS, true, false},  {0x2E86C1, CUPS, false, false}, // 22, 23 cups
        {0xD9D4C7, DROP, true, false},  {0xD9D4C7, DROP, false, false}, // 24, 25 milk
        {0xD9D4C7, DROP, false, true},                                  // 26 milk reduce disabled
        {0xA93226, BOWL, true, false},  {0xA93226, BOWL, false, false}, // 27, 28 soup
        {0x5B3215, BEAN, true, false},  {0x5B3215, BEAN, false, false}, // 29, 30 coffee
        {0xC9CED3, CUBE, true, false},  {0xC9CED3, CUBE, false, false}, // 31, 32 sugar
        {0xC9CED3, CUBE, false, true},                                  // 33 sugar reduce disabled
    };
    // Numbers outside 20 to 33 take the first or last row instead of reading past the table.
    const Tune& t = tunes[std::clamp(image - 20, 0, 13)];
    const uint32_t disc = t.off ? 0xAEB6BF : t.colour;
    const Rgb dc = hex(disc);
    // The same brightness weights as for the grains. Milk's 0xD9D4C7 comes to about 0.83 and gets
    // dark ink, cacao's 0x7B3F00 to about 0.29 and gets white.
    const bool light = 0.3 * dc.r + 0.59 * dc.g + 0.11 * dc.b > 0.6;
    const uint32_t ink = t.off ? 0xE5E8E8 : (light ? 0x2C3E50 : 0xFFFFFF);
    // The button is first drawn to a temporary group, which is then painted with one alpha. A
    // disabled button thus fades as a whole. With alpha on the single shapes the disc would show
    // through the signs on it.
    cairo_push_group(cr);
    drawSymbolDisc(cr, w, h, disc, [&] {
        setColour(cr, ink);
        cairo_set_line_width(cr, 9);
        cairo_move_to(cr, -20, -10);
        cairo_line_to(cr, 20, -10);
        // The horizontal bar is shared by plus and minus. The upright runs from -30 to 10, so it
        // is centred on the bar at y -10.
        if (t.plus) {
            cairo_move_to(cr, 0, -30);
            cairo_line_to(cr, 0, 10);
        }
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, 0, 28);
        cairo_set_line_width(cr, 3);
        switch (t.glyph) {
        case BEAN:
            cairo_save(cr);
            cairo_scale(cr, 1, 0.7);
            cairo_arc(cr, 0, 0, 11, 0, 2 * PI);
            cairo_restore(cr);
            cairo_fill(cr);
            // The crease is drawn in the disc's colour, so it looks cut out of the bean.
            setColour(cr, disc);
            cairo_move_to(cr, -8, 0);
            cairo_curve_to(cr, -3, -4, 3, 4, 8, 0);
            cairo_stroke(cr);
            break;
        case CUPS:
            for (int k = -1; k <= 1; k += 2) {
                // With k = -1 and 1 the two cups cover x -13 to -3 and 3 to 13, with a gap of 6
                // between them.
                cairo_rectangle(cr, k * 8 - 5, -6, 10, 12);
                cairo_fill(cr);
            }
            break;
        case DROP:
            cairo_move_to(cr, 0, -12);
            cairo_curve_to(cr, 9, 0, 9, 9, 0, 9);
            cairo_curve_to(cr, -9, 9, -9, 0, 0, -12);
            cairo_fill(cr);
            break;
        case BOWL:
            cairo_move_to(cr, -12, -4);
            cairo_curve_to(cr, -12, 12, 12, 12, 12, -4);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case CUBE:
            cairo_rectangle(cr, -8, -8, 16, 16);
            cairo_fill(cr);
            break;
        }
        cairo_restore(cr);
    });
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, t.off ? 0.6 : 1.0);
}

void drawCard(cairo_t* cr, double x, double y, double w, double h, uint32_t colour)
{
    // The shadow goes first, shifted by 4 and 5 pixels, so the space for the card must have that
    // much room at the right and below. The chip and the stripe are fractions of the card's size.
    roundedRect(cr, x + 4, y + 5, w, h, h * 0.1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    roundedRect(cr, x, y, w, h, h * 0.1);
    fillWith(cr, cylinder(x, x + w, hex(colour)));
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    roundedRect(cr, x + w * 0.1, y + h * 0.3, w * 0.18, h * 0.24, 3);
    setColour(cr, 0xF4D03F);
    cairo_fill(cr);
    cairo_rectangle(cr, x + w * 0.1, y + h * 0.72, w * 0.6, h * 0.07);
    setColour(cr, 0xFFFFFF, 0.7);
    cairo_fill(cr);
}

// A squash below 1 shows the coin tilted. The ellipse is built under the scale, and the fill and
// stroke follow after the restore, so the rim has the same width all round.
void drawCoin(cairo_t* cr, double cx, double cy, double r, double squash = 1.0)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1, squash);
    cairo_arc(cr, 0, 0, r, 0, 2 * PI);
    cairo_restore(cr);
    fillWith(cr, cylinder(cx - r, cx + r, hex(0xD4AC0D)));
    cairo_set_source_rgba(cr, 0.4, 0.3, 0, 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The inner circle isn't squashed, so it is drawn for coins seen nearly from the front.
    // Stacked coins, with 0.4, go without it.
    if (squash > 0.8) {
        cairo_arc(cr, cx, cy, r * 0.72, 0, 2 * PI);
        cairo_set_source_rgba(cr, 0.45, 0.35, 0, 0.6);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}

void drawCoinStack(cairo_t* cr, double cx, double bottom, double r, int n)
{
    // Builds from the bottom up, so each coin covers part of the one below and the top coin is
    // seen whole. With r = 34 the step is 10.88 pixels, and the fourth coin lies 32.6 above the
    // first.
    for (int k = 0; k < n; k++) drawCoin(cr, cx, bottom - k * r * 0.32, r, 0.4);
}

// The curved arrow of change coming back.
void drawChangeArrow(cairo_t* cr, double cx, double cy, double r)
{
    // Angles grow clockwise on the screen, so the arc from 1.1 to 1.9 PI passes over the top from
    // left to right.
    cairo_arc(cr, cx, cy, r, PI * 1.1, PI * 1.9);
    cairo_set_line_width(cr, 7);
    setColour(cr, 0x28B463);
    cairo_stroke(cr);
    // The arc's end, where the head sits. For r = 60 it is 57.1 right of the centre and 18.5 above
    // it. The head has fixed offsets and doesn't grow with r.
    const double ex = cx + r * std::cos(PI * 1.9), ey = cy + r * std::sin(PI * 1.9);
    cairo_move_to(cr, ex + 12, ey - 2);
    cairo_line_to(cr, ex - 4, ey - 12);
    cairo_line_to(cr, ex - 2, ey + 8);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void drawQrPattern(cairo_t* cr, double x, double y, double size)
{
    const int n = 25;
    // 25 modules over 200 pixels make 8 pixels each, so the edges fall on whole pixels. The white
    // ground extends one module beyond the pattern on each side.
    const double m = size / n;
    cairo_rectangle(cr, x - m, y - m, size + 2 * m, size + 2 * m);
    setColour(cr, 0xFFFFFF);
    cairo_fill(cr);
    setColour(cr, 0x111111);
    // Draws the three nested squares of a corner, 7, 5 and 3 modules wide. The outer square uses
    // the colour that is already set, and the function ends with the dark colour again, so it can
    // be called several times in a row.
    auto finder = [&](int fx, int fy) {
        cairo_rectangle(cr, x + fx * m, y + fy * m, 7 * m, 7 * m);
        cairo_fill(cr);
        cairo_rectangle(cr, x + (fx + 1) * m, y + (fy + 1) * m, 5 * m, 5 * m);
        setColour(cr, 0xFFFFFF);
        cairo_fill(cr);
        cairo_rectangle(cr, x + (fx + 2) * m, y + (fy + 2) * m, 3 * m, 3 * m);
        setColour(cr, 0x111111);
        cairo_fill(cr);
    };
    uint32_t seed = 2024;
    for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++) {
            // Eight modules are kept free in three corners: seven for the finder square and one as
            // a white border to the rest.
            const bool inFinder = (r < 8 && c < 8) || (r < 8 && c >= n - 8) || (r >= n - 8 && c < 8);
            // The modules come from a number sequence and hold no message; the picture just has
            // the look of a code. The sequence also advances for the free corners, so changing
            // their size would leave the other modules as they are.
            seed = seed * 1103515245u + 12345u;
            if (!inFinder && ((seed >> 16) & 1)) cairo_rectangle(cr, x + c * m, y + r * m, m, m);
        }
    }
    cairo_fill(cr);
    finder(0, 0);
    finder(n - 7, 0);
    finder(0, n - 7);
}

// Payment pictures 34..40 (300 x 260).
void drawPayment(cairo_t* cr, int w, int h, int image)
{
    const uint32_t cardColour = 0x1F618D;
    // The labels are entry numbers, and places are fractions of the picture's size. Coin radii are
    // in pixels, so they suit the 300 x 260 size given in pictureFor. Any number from 40 on shows
    // the code pattern.
    switch (image) {
    case 34: drawCard(cr, w * 0.15, h * 0.22, w * 0.7, h * 0.56, cardColour); break;
    case 35:
        drawCard(cr, w * 0.05, h * 0.12, w * 0.5, h * 0.4, cardColour);
        drawCoinStack(cr, w * 0.72, h * 0.85, 34, 4);
        drawChangeArrow(cr, w * 0.5, h * 0.82, 60);
        break;
    case 36:
        drawCard(cr, w * 0.05, h * 0.12, w * 0.5, h * 0.4, cardColour);
        drawCoin(cr, w * 0.72, h * 0.66, 48);
        break;
    case 37:
        drawCoinStack(cr, w * 0.55, h * 0.85, 46, 5);
        drawChangeArrow(cr, w * 0.35, h * 0.7, 70);
        break;
    case 38:
        // A coin going into a slot.
        roundedRect(cr, w * 0.2, h * 0.55, w * 0.6, h * 0.35, 12);
        fillWith(cr, cylinder(w * 0.2, w * 0.8, hex(0x5D6D7E)));
        cairo_new_path(cr);
        roundedRect(cr, w * 0.35, h * 0.62, w * 0.3, h * 0.06, 4);
        setColour(cr, 0x17202A);
        cairo_fill(cr);
        drawCoin(cr, w * 0.5, h * 0.32, 42);
        drawBigArrow(cr, w * 0.82, h * 0.12, w * 0.82, h * 0.48, 0x28B463, 8);
        break;
    case 39:
        // A wallet with a card and a coin.
        drawCard(cr, w * 0.3, h * 0.1, w * 0.45, h * 0.36, cardColour);
        // The wallet is painted over the card and starts at 30 % of the height, while the card
        // reaches to 46 %. The card's lower part is hidden, so it seems to stick in the wallet.
        roundedRect(cr, w * 0.15, h * 0.3, w * 0.7, h * 0.55, 18);
        fillWith(cr, cylinder(w * 0.15, w * 0.85, hex(0x6E4B2A)));
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        roundedRect(cr, w * 0.62, h * 0.48, w * 0.26, h * 0.18, 8);
        setColour(cr, 0x4E342E);
        cairo_fill(cr);
        drawCoin(cr, w * 0.3, h * 0.78, 28);
        break;
    // Centres the 200-pixel pattern: at 300 x 260 it starts at (50, 30).
    default: drawQrPattern(cr, (w - 200) / 2.0, (h - 200) / 2.0, 200); break;
    }
}

// The machine front in a box: body, display, outlet niche with one (single)
// or two (duo) nozzles, cups or a jug under them; bits of lit: 1 left, 2
// right outlet lit (a single machine's one outlet counts as left).
void drawMachineFront(cairo_t* cr, double x, double y, double w, double h, bool duo, int lit, bool jug)
{
    roundedRect(cr, x + 5, y + 6, w, h, w * 0.08);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    roundedRect(cr, x, y, w, h, w * 0.08);
    fillWith(cr, cylinder(x, x + w, hex(0x34495E)));
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Display with four recipe tiles.
    roundedRect(cr, x + w * 0.16, y + h * 0.06, w * 0.68, h * 0.36, 6);
    setColour(cr, 0x1B2631);
    cairo_fill(cr);
    roundedRect(cr, x + w * 0.19, y + h * 0.08, w * 0.62, h * 0.32, 4);
    fillWith(cr, cylinder(x + w * 0.19, x + w * 0.81, hex(0x85C1E9)));
    cairo_new_path(cr);
    for (int k = 0; k < 4; k++) {
        // Column from k % 2 and row from k / 2: the tile for k = 3 starts at 52 % of the width and
        // 25 % of the height.
        const double tx = x + w * (0.24 + 0.28 * (k % 2)), ty = y + h * (0.11 + 0.14 * (k / 2));
        roundedRect(cr, tx, ty, w * 0.24, h * 0.11, 3);
        setColour(cr, 0xFFFFFF, 0.75);
        cairo_fill(cr);
    }
    // Outlet niche.
    const double nx = x + w * 0.14, ny = y + h * 0.5, nw = w * 0.72, nh = h * 0.42;
    roundedRect(cr, nx, ny, nw, nh, 8);
    setColour(cr, 0x17202A);
    cairo_fill(cr);
    const int outlets = duo ? 2 : 1;
    for (int i = 0; i < outlets; i++) {
        // Two outlets stand at 27 and 73 % of the niche's width, a single one in the middle.
        const double cx = duo ? nx + nw * (0.27 + 0.46 * i) : nx + nw / 2;
        // Bit i belongs to outlet i, so lit = 3 lights both outlets of a duo machine. For a single
        // machine bit 1 has no effect.
        const bool on = (lit & (1 << i)) != 0;
        if (on) {
            cairo_pattern_t* g = cairo_pattern_create_radial(cx, ny + nh * 0.5, 2, cx, ny + nh * 0.5, nw * 0.45);
            cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.97, 0.8, 0.95);
            cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.92, 0.6, 0);
            // The glow is painted over the whole surface, so a clip in the niche's shape holds it
            // in. The save and restore around it are needed because a clip can only be narrowed,
            // not widened again.
            cairo_save(cr);
            roundedRect(cr, nx, ny, nw, nh, 8);
            cairo_clip(cr);
            cairo_set_source(cr, g);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_pattern_destroy(g);
            // The LED strip above the outlet.
            roundedRect(cr, cx - nw * 0.16, ny + 3, nw * 0.32, 5, 2);
            setColour(cr, 0xF9E79F);
            cairo_fill(cr);
        }
        cairo_rectangle(cr, cx - 4, ny + 8, 8, nh * 0.14);
        setColour(cr, on ? 0xD5D8DC : 0x85929E);
        cairo_fill(cr);
        // The jug takes the last outlet's place: the only one of a single machine, the right one
        // of a duo.
        const bool drawJugHere = jug && i == outlets - 1;
        const double size = drawJugHere ? nh * 0.72 : nh * 0.62;
        cairo_save(cr);
        // Puts the 100-unit box of the cup or jug under the nozzle with its lower edge 2 pixels
        // above the niche's floor, whatever its size.
        cairo_translate(cr, cx - size / 2, ny + nh - size - 2);
        cairo_scale(cr, size / 100.0, size / 100.0);
        if (drawJugHere) {
            drawJug(cr, 0.6);
        } else {
            drawDrink(cr, drinks[i == 0 ? 1 : 2]);
        }
        cairo_restore(cr);
    }
}

// Fine-tune machine pictures 53..60 (260 x 250).
void drawMachine(cairo_t* cr, int w, int h, int image)
{
    struct Kind {
        bool duo;
        int lit;
        bool jug;
    };
    // The row is the entry number minus 53: 56 is the duo machine with both outlets lit, 59 the
    // single machine with a jug and no light.
    static const Kind kinds[8] = {{true, 0, false},  {true, 1, false},  {true, 2, false}, {true, 3, false},
                                  {false, 0, false}, {false, 1, false}, {false, 0, true}, {false, 1, true}};
    const Kind& k = kinds[std::clamp(image - 53, 0, 7)];
    // The duo machine is drawn wider: at 260 pixels it takes 171.6 and the single one 145.6. Both
    // are centred.
    const double bw = w * (k.duo ? 0.66 : 0.56);
    drawMachineFront(cr, (w - bw) / 2, 4, bw, h - 12, k.duo, k.lit, k.jug);
}

// The machine with its door swung open: the inside with canisters and
// mixers, the door at an angle on the right.
void drawMachineDoorOpen(cairo_t* cr, double x, double y, double w, double h, bool duo)
{
    roundedRect(cr, x, y, w, h, w * 0.06);
    fillWith(cr, cylinder(x, x + w, hex(0x5D6D7E)));
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundedRect(cr, x + w * 0.06, y + h * 0.04, w * 0.88, h * 0.9, 6);
    setColour(cr, 0x2C3E50);
    cairo_fill(cr);
    static const uint32_t contents[6] = {0x5B3215, 0xF2F3F4, 0xEDE7DA, 0x7B3F00, 0x8E5B3A, 0xA93226};
    const int canisters = duo ? 6 : 4;
    // The canisters share 80 % of the width. The content window is 10 narrower than its share and
    // has corners of radius 3, so a share must stay above 16. The narrowest call, 130 wide with
    // six canisters, gives 17.3.
    const double cw = w * 0.8 / canisters;
    for (int i = 0; i < canisters; i++) {
        const double cx = x + w * 0.1 + i * cw;
        roundedRect(cr, cx + 2, y + h * 0.08, cw - 4, h * 0.38, 4);
        fillWith(cr, cylinder(cx, cx + cw, hex(0xAEB6BF)));
        cairo_new_path(cr);
        roundedRect(cr, cx + 5, y + h * 0.18, cw - 10, h * 0.25, 3);
        // A single machine shows the first four colours, a duo machine all six.
        setColour(cr, contents[i]);
        cairo_fill(cr);
    }
    const int mixers = duo ? 3 : 2;
    for (int i = 0; i < mixers; i++) {
        // Spreads the mixers over the middle 60 % of the width: two stand at 35 and 65 %, three at
        // 30, 50 and 70 %.
        const double mx = x + w * (0.2 + 0.6 * (i + 0.5) / mixers);
        cairo_move_to(cr, mx - w * 0.09, y + h * 0.52);
        cairo_line_to(cr, mx + w * 0.09, y + h * 0.52);
        cairo_line_to(cr, mx + w * 0.03, y + h * 0.66);
        cairo_line_to(cr, mx - w * 0.03, y + h * 0.66);
        cairo_close_path(cr);
        fillWith(cr, cylinder(mx - w * 0.09, mx + w * 0.09, hex(0xD5D8DC)));
        cairo_new_path(cr);
    }
    // The open door, seen at an angle.
    const double dx = x + w, dw = w * 0.38;
    // The door's outer edge is shorter than its hinge side, from 8 to 92 % of the height, which
    // gives the impression of depth. It adds 38 % to the machine's width on the right, and a
    // caller that centres the picture has to count with 1.38 times w.
    cairo_move_to(cr, dx, y);
    cairo_line_to(cr, dx + dw, y + h * 0.08);
    cairo_line_to(cr, dx + dw, y + h * 0.92);
    cairo_line_to(cr, dx, y + h);
    cairo_close_path(cr);
    fillWith(cr, cylinder(dx, dx + dw, hex(0x34495E)));
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, dx + dw * 0.15, y + h * 0.1);
    cairo_line_to(cr, dx + dw * 0.85, y + h * 0.15);
    cairo_line_to(cr, dx + dw * 0.85, y + h * 0.42);
    cairo_line_to(cr, dx + dw * 0.15, y + h * 0.42);
    cairo_close_path(cr);
    setColour(cr, 0x85C1E9);
    cairo_fill(cr);
}

// The machine with its drip tray pulled out, water in it.
void drawMachineDripTray(cairo_t* cr, double x, double y, double w, double h, bool duo)
{
    // The machine gets 82 % of the height; the tray lies below it, from 84 to 97 %.
    drawMachineFront(cr, x, y, w, h * 0.82, duo, 0, false);
    const double ty = y + h * 0.84;
    cairo_move_to(cr, x + w * 0.1, ty);
    cairo_line_to(cr, x + w * 0.9, ty);
    cairo_line_to(cr, x + w * 1.0, ty + h * 0.13);
    // The front edge is wider than the back one, so the tray seems to come towards the viewer. The
    // water repeats the shape a little smaller.
    cairo_line_to(cr, x + w * 0.0, ty + h * 0.13);
    cairo_close_path(cr);
    fillWith(cr, cylinder(x, x + w, hex(0x85929E)));
    cairo_new_path(cr);
    cairo_move_to(cr, x + w * 0.16, ty + 3);
    cairo_line_to(cr, x + w * 0.84, ty + 3);
    cairo_line_to(cr, x + w * 0.9, ty + h * 0.1);
    cairo_line_to(cr, x + w * 0.1, ty + h * 0.1);
    cairo_close_path(cr);
    setColour(cr, 0x5DADE2);
    cairo_fill(cr);
}

// State screen pictures 0x7016..0x701B (220 x 260).
void drawStatePicture(cairo_t* cr, int w, int h, int entry)
{
    const bool duo = entry % 2 == 1;
    // Two entries belong to one kind, the even one single and the odd one duo. Entry 0x17 gives
    // (23 - 22) / 2 = 0 and duo; entry 0x1A gives kind 2 and single.
    const int kind = (entry - 0x16) / 2;
    if (kind == 0) {
        const double bw = w * (duo ? 0.86 : 0.72);
        drawMachineFront(cr, (w - bw) / 2, 6, bw, h - 14, duo, 0, false);
    } else if (kind == 1) {
        const double bw = w * (duo ? 0.66 : 0.56);
        // The door adds 0.38 of the machine's width at the right, so the centring uses 1.38 times
        // bw.
        drawMachineDoorOpen(cr, (w - bw * 1.38) / 2, 8, bw, h - 18, duo);
    } else {
        const double bw = w * (duo ? 0.8 : 0.66);
        drawMachineDripTray(cr, (w - bw) / 2, 6, bw, h - 12, duo);
    }
}

// A small badge of the machine kind: one or two outlets.
void drawKindBadge(cairo_t* cr, double x, double y, bool duo)
{
    // The badge has a fixed size of 44 x 52 pixels and doesn't scale with the picture; x and y are
    // its top left corner.
    roundedRect(cr, x, y, 44, 52, 6);
    setColour(cr, 0x34495E);
    cairo_fill(cr);
    roundedRect(cr, x + 6, y + 26, 32, 20, 3);
    setColour(cr, 0x17202A);
    cairo_fill(cr);
    for (int i = 0; i < (duo ? 2 : 1); i++) {
        // Outlets at 14 and 30 from the left edge for a duo, at 22, the middle, for a single
        // machine.
        const double cx = duo ? x + 14 + 16 * i : x + 22;
        cairo_rectangle(cr, cx - 2, y + 27, 4, 6);
        setColour(cr, 0xD5D8DC);
        cairo_fill(cr);
    }
    roundedRect(cr, x + 8, y + 5, 28, 15, 2);
    setColour(cr, 0x85C1E9);
    cairo_fill(cr);
}

// Machine parts of the cleaning steps, centred at (cx, cy), about 100 wide.
void drawPart(cairo_t* cr, int part, double cx, double cy)
{
    if (part == 0) {
        // Mixing bowl: a funnel with an outlet spout.
        cairo_move_to(cr, cx - 50, cy - 30);
        cairo_line_to(cr, cx + 50, cy - 30);
        cairo_line_to(cr, cx + 16, cy + 18);
        cairo_line_to(cr, cx + 16, cy + 40);
        cairo_line_to(cr, cx - 16, cy + 40);
        cairo_line_to(cr, cx - 16, cy + 18);
        cairo_close_path(cr);
        fillWith(cr, cylinder(cx - 50, cx + 50, hex(0xD6EAF8)));
        setColour(cr, 0x2E4F63);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    } else if (part == 1) {
        // Whipper wheel with blades.
        for (int k = 0; k < 6; k++) {
            // The six blades are built turned by 60 degrees each but filled together after the
            // last restore. The gradient therefore runs once across the whole wheel and doesn't
            // turn with the blades.
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, k * PI / 3);
            roundedRect(cr, -7, -44, 14, 34, 5);
            cairo_restore(cr);
        }
        fillWith(cr, cylinder(cx - 44, cx + 44, hex(0xE5E8E8)));
        setColour(cr, 0x2E4F63);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, 14, 0, 2 * PI);
        setColour(cr, 0x2E4F63);
        cairo_fill(cr);
    } else {
        // Outlet tube: a bent pipe.
        cairo_move_to(cr, cx - 46, cy - 30);
        cairo_line_to(cr, cx + 10, cy - 30);
        cairo_curve_to(cr, cx + 34, cy - 30, cx + 34, cy - 10, cx + 34, cy + 10);
        cairo_line_to(cr, cx + 34, cy + 44);
        cairo_set_line_width(cr, 18);
        roundCaps(cr);
        setColour(cr, 0x2E4F63);
        // The pipe is the same line stroked twice, 18 wide in dark and 12 wide in light, which
        // leaves a border of 3 on both sides. The first stroke has to keep the path for the
        // second.
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 12);
        setColour(cr, 0xF2F3F4);
        cairo_stroke(cr);
    }
}

// Cleaning step images 0x7001..0x7015 (300 x 300), single and duo.
void drawCleanStep(cairo_t* cr, int w, int h, int image)
{
    roundedRect(cr, 4, 4, w - 8, h - 8, 20);
    cairo_pattern_t* panel = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(panel, 0, 0.95, 0.97, 0.98);
    cairo_pattern_add_color_stop_rgb(panel, 1, 0.82, 0.87, 0.91);
    fillWith(cr, panel);
    cairo_set_source_rgba(cr, 0.18, 0.31, 0.39, 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    const uint32_t green = 0x28B463;
    const bool both = image == 11;
    // Images 1 to 10 come in pairs with the single machine first, so even numbers are duo. Image
    // 11 is shared by both kinds and shifts the pairs after it, so from 12 on the odd numbers are
    // duo.
    const bool duo = image <= 10 ? image % 2 == 0 : image % 2 == 1;
    // Images 1 and 2 are step 1, and 9 and 10 are step 5. Image 11 is step 6. After it, 12 and 13
    // give step 7, and 20 and 21 give step 11, which the default branch draws.
    const int step = image <= 10 ? (image + 1) / 2 : (image == 11 ? 6 : image / 2 + 1);
    cairo_save(cr);
    switch (step) {
    case 1: // open door, lift cover
        drawMachineDoorOpen(cr, 40, 70, 130, 190, duo);
        drawBigArrow(cr, 105, 62, 105, 14, green, 9);
        break;
    case 2:   // remove canisters
    case 10: { // place canisters
        const int n = duo ? 3 : 2;
        for (int i = 0; i < n; i++) {
            // Centres the row on x 150 with 80 pixels between canisters: two stand at 110 and 190,
            // three at 70, 150 and 230.
            const double cx = 150 + (i - (n - 1) / 2.0) * 80;
            // One canister is raised, the middle one of three or the right one of two. It goes 50
            // up for removing and 30 for placing, and the arrow above it points up or down to
            // match.
            const double lift = i == n / 2 ? (step == 2 ? -50 : -30) : 0;
            roundedRect(cr, cx - 30, 120 + lift, 60, 120, 8);
            fillWith(cr, cylinder(cx - 30, cx + 30, hex(0xAEB6BF)));
            cairo_new_path(cr);
            roundedRect(cr, cx - 22, 150 + lift, 44, 80, 5);
            setColour(cr, i % 2 == 0 ? 0x5B3215 : 0xF2F3F4);
            cairo_fill(cr);
            roundedRect(cr, cx - 34, 110 + lift, 68, 14, 4);
            setColour(cr, 0x2E4F63);
            cairo_fill(cr);
            if (lift != 0) {
                if (step == 2) {
                    drawBigArrow(cr, cx, 52, cx, 8, green, 9);
                } else {
                    drawBigArrow(cr, cx, 14, cx, 70, green, 9);
                }
            }
        }
        cairo_rectangle(cr, 30, 246, 240, 10);
        setColour(cr, 0x566573);
        cairo_fill(cr);
        break;
    }
    case 3: case 4: case 5: // disassemble
    case 7: case 8: case 9: { // assemble
        // Taking apart and putting together go through the parts in the same order: steps 3 to 5
        // and steps 7 to 9 both give 0 to 2 for drawPart.
        const int part = step <= 5 ? step - 3 : step - 7;
        const bool apart = step <= 5;
        roundedRect(cr, 30, 200, 110, 60, 8);
        fillWith(cr, cylinder(30, 140, hex(0x566573)));
        cairo_new_path(cr);
        // Taken apart, the part stands away from the block and the arrow leads towards it. Put
        // together, it stands closer, and the arrow comes from the upper right.
        drawPart(cr, part, apart ? 200 : 150, apart ? 110 : 140);
        if (apart) {
            drawBigArrow(cr, 110, 190, 180, 160, green, 9);
        } else {
            drawBigArrow(cr, 250, 60, 180, 110, green, 9);
        }
        break;
    }
    case 6: { // clean all parts: the parts in a basin with bubbles
        cairo_move_to(cr, 30, 150);
        cairo_line_to(cr, 270, 150);
        cairo_line_to(cr, 240, 270);
        cairo_line_to(cr, 60, 270);
        cairo_close_path(cr);
        fillWith(cr, cylinder(30, 270, hex(0x5DADE2)));
        cairo_new_path(cr);
        // The parts are drawn after the basin and so lie on top of it. drawPart works in pixels
        // around a centre, so it is moved and scaled from outside and called with the centre (0,
        // 0).
        cairo_save(cr);
        cairo_translate(cr, 95, 120);
        cairo_scale(cr, 0.6, 0.6);
        drawPart(cr, 0, 0, 0);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, 205, 125);
        cairo_scale(cr, 0.6, 0.6);
        drawPart(cr, 1, 0, 0);
        cairo_restore(cr);
        uint32_t seed = 11;
        for (int k = 0; k < 14; k++) {
            seed = seed * 1103515245u + 12345u;
            // The bubbles stay within x 60 to 239 and y 160 to 259, with radii from 4 to 11. The
            // fixed seed gives the same bubbles on each run.
            const double bx = 60 + (seed >> 8) % 180;
            seed = seed * 1103515245u + 12345u;
            const double by = 160 + (seed >> 8) % 100;
            cairo_arc(cr, bx, by, 4 + (seed >> 4) % 8, 0, 2 * PI);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        break;
    }
    default: // close cover, close door
        drawMachineFront(cr, 70, 70, 150, 200, duo, 0, false);
        drawBigArrow(cr, 145, 12, 145, 60, green, 9);
        // A short arc at the right of the machine, from 22.5 degrees above to 22.5 below the
        // horizontal, shows the door's swing.
        cairo_arc(cr, 150, 180, 120, -PI / 8, PI / 8);
        cairo_set_line_width(cr, 7);
        setColour(cr, green);
        cairo_stroke(cr);
        break;
    }
    cairo_restore(cr);
    // Image 11 gets no badge, as its duo value has no meaning there.
    if (!both) drawKindBadge(cr, w - 60, h - 66, duo);
}

// Navigation pictures 0x5046..0x504D (84 x 84): accept, back, close, empty,
// forward, pause, resume, save.
void drawNav(cairo_t* cr, int w, int h, int picture)
{
    // The index is the entry number minus 0x46. The 0 at place 3 isn't used as a colour, because
    // the empty picture returns before the table is read and leaves the surface transparent.
    static const uint32_t colours[8] = {0x28B463, 0x2E86C1, 0xC0392B, 0, 0x2E86C1, 0x5D6D7E, 0x28B463, 0x2E4F63};
    if (picture == 3) return; // empty: nothing
    drawSymbolDisc(cr, w, h, colours[picture & 7], [&] {
        // Replaces the width 6 that drawSymbolDisc has set; its restore afterwards ends the
        // change.
        cairo_set_line_width(cr, 9);
        roundCaps(cr);
        switch (picture) {
        case 0:
            cairo_move_to(cr, -24, 0);
            cairo_line_to(cr, -7, 17);
            cairo_line_to(cr, 25, -17);
            cairo_stroke(cr);
            break;
        case 1:
        case 4: {
            // One drawing serves both directions: d = -1 mirrors the arrow's x values, so its tip
            // goes from 24 to -24. The shaft and the head are separate lines in one path and are
            // stroked together.
            const double d = picture == 1 ? -1 : 1;
            cairo_move_to(cr, -22 * d, 0);
            cairo_line_to(cr, 22 * d, 0);
            cairo_move_to(cr, 6 * d, -18);
            cairo_line_to(cr, 24 * d, 0);
            cairo_line_to(cr, 6 * d, 18);
            cairo_stroke(cr);
            break;
        }
        case 2:
            cairo_move_to(cr, -17, -17);
            cairo_line_to(cr, 17, 17);
            cairo_move_to(cr, 17, -17);
            cairo_line_to(cr, -17, 17);
            cairo_stroke(cr);
            break;
        case 5:
            cairo_rectangle(cr, -17, -20, 11, 40);
            cairo_rectangle(cr, 6, -20, 11, 40);
            cairo_fill(cr);
            break;
        case 6:
            cairo_move_to(cr, -12, -22);
            cairo_line_to(cr, 22, 0);
            cairo_line_to(cr, -12, 22);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        default:
            // Save: a floppy disk.
            roundedRect(cr, -22, -22, 44, 44, 5);
            cairo_fill(cr);
            // The label and the shutter use the same colour value as this picture's disc in the
            // table, so they look like openings. A new disc colour needs changing here as well.
            setColour(cr, 0x2E4F63);
            cairo_rectangle(cr, -12, -22, 22, 14);
            cairo_fill(cr);
            cairo_rectangle(cr, -14, 4, 28, 16);
            cairo_fill(cr);
            break;
        }
    });
}

// A pill-shaped button of the customer screens with a mark at its left; the
// view writes its text over the middle.
void drawPillButton(cairo_t* cr, int w, int h, uint32_t colour, int mark)
{
    // The corner radius is half the height, which turns the ends into half circles: 46 for a
    // button 100 high. The shadow is offset by 1 and 3 pixels.
    roundedRect(cr, 3, 5, w - 6, h - 8, (h - 8) / 2.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    roundedRect(cr, 2, 2, w - 6, h - 8, (h - 8) / 2.0);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    const Rgb c = hex(colour);
    const Rgb top = mix(c, {1, 1, 1}, 0.35), bottom = shade(c, 0.75);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    fillWith(cr, p);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The mark's centre and half size follow the height alone, so the mark stays in the left end
    // however wide the button is. At a height of 100 they are (48, 47) and 18.
    const double mx = h * 0.48, my = (h - 6) / 2.0, s = h * 0.18;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 6);
    roundCaps(cr);
    // Mark 0 is a triangle pointing right, 1 a square, and any other number a cross.
    if (mark == 0) {
        cairo_move_to(cr, mx - s * 0.7, my - s);
        cairo_line_to(cr, mx + s, my);
        cairo_line_to(cr, mx - s * 0.7, my + s);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (mark == 1) {
        cairo_rectangle(cr, mx - s * 0.8, my - s * 0.8, s * 1.6, s * 1.6);
        cairo_fill(cr);
    } else {
        cairo_move_to(cr, mx - s * 0.8, my - s * 0.8);
        cairo_line_to(cr, mx + s * 0.8, my + s * 0.8);
        cairo_move_to(cr, mx + s * 0.8, my - s * 0.8);
        cairo_line_to(cr, mx - s * 0.8, my + s * 0.8);
        cairo_stroke(cr);
    }
}

void drawBean(cairo_t* cr, double cx, double cy, double r, double angle, uint32_t colour)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    // The inner save limits the flattening to the outline. The gradient and the crease are then
    // drawn in evenly scaled units, while the outer state still holds the bean's place and angle,
    // in radians.
    cairo_save(cr);
    cairo_scale(cr, 1, 0.68);
    cairo_arc(cr, 0, 0, r, 0, 2 * PI);
    cairo_restore(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(-r * 0.3, -r * 0.3, 1, 0, 0, r);
    const Rgb c = hex(colour);
    const Rgb hi = mix(c, {1, 1, 1}, 0.3), lo = shade(c, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    fillWith(cr, p);
    cairo_new_path(cr);
    cairo_move_to(cr, -r * 0.8, 0);
    // The control points lie on opposite sides of the long axis, which makes the crease a flat S.
    cairo_curve_to(cr, -r * 0.3, -r * 0.25, r * 0.3, r * 0.25, r * 0.8, 0);
    cairo_set_source_rgba(cr, 0.1, 0.05, 0, 0.8);
    cairo_set_line_width(cr, r * 0.12);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Blend pictures: coffee beans; the decaf blend's with a green DECAF band.
void drawBlend(cairo_t* cr, int w, int h, bool decaf)
{
    const uint32_t bean = decaf ? 0x7D5A3C : 0x4E2A12;
    // The drawing uses 200 units along the shorter side and starts at the top left corner without
    // centring, which fits the square size given in namedPictures.
    const double s = std::min(w, h) / 200.0;
    cairo_scale(cr, s, s);
    drawBean(cr, 70, 120, 42, -0.5, bean);
    drawBean(cr, 130, 120, 42, 0.6, bean);
    drawBean(cr, 100, 72, 42, 0.1, bean);
    if (decaf) {
        roundedRect(cr, 30, 150, 140, 38, 10);
        setColour(cr, 0x1E8449);
        cairo_fill(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 26);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, "DECAF", &ext);
        // Centres the ink of the word on (100, 169), the middle of the band that starts at (30,
        // 150) and is 140 x 38. The bearings are taken off as in drawTile.
        cairo_move_to(cr, 100 - ext.width / 2 - ext.x_bearing, 169 - ext.height / 2 - ext.y_bearing);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_show_text(cr, "DECAF");
    }
}

// The analogue clock's layers (400 x 400, centre 200, 200).
void drawClockDial(cairo_t* cr, int w, int h)
{
    // The factor 0.43 is repeated in drawClockCase and drawClockNumbers, and the three have to
    // agree for the layers to fit. At 400 x 400 the radius is 172.
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) * 0.43;
    cairo_arc(cr, cx, cy, r, 0, 2 * PI);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, 5, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.88, 0.88, 0.86);
    fillWith(cr, p);
    cairo_new_path(cr);
    for (int t = 0; t < 60; t++) {
        // Ticks are 6 degrees apart, and every fifth is an hour mark. Hour marks run from 147.9 to
        // 166.8 at a radius of 172; the others start at 158.2 and are thinner.
        const double a = t * PI / 30;
        const bool hour = t % 5 == 0;
        const double r0 = r * (hour ? 0.86 : 0.92);
        cairo_move_to(cr, cx + std::cos(a) * r0, cy + std::sin(a) * r0);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.97, cy + std::sin(a) * r * 0.97);
        setColour(cr, 0x2C3E50);
        cairo_set_line_width(cr, hour ? 5 : 2);
        cairo_stroke(cr);
    }
}

void drawClockCase(cairo_t* cr, int w, int h, int style)
{
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) * 0.43;
    static const uint32_t colours[3] = {0xBFC9CA, 0x1C2833, 0x7E5109};
    const double width = style == 1 ? 26 : 18;
    // The line is centred half its width outside the dial's radius, so its inner edge meets the
    // dial exactly. It covers 172 to 190, or to 198 for the wide style, and still fits the 200
    // pixels from centre to edge.
    cairo_arc(cr, cx, cy, r + width / 2, 0, 2 * PI);
    cairo_set_line_width(cr, width);
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    const Rgb c = hex(colours[style % 3]);
    const Rgb hi = mix(c, {1, 1, 1}, 0.5), lo = shade(c, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.5, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
    if (style == 1) {
        cairo_arc(cr, cx, cy, r + 2, 0, 2 * PI);
        setColour(cr, 0xD4AC0D);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
}

void drawClockNumbers(cairo_t* cr, int w, int h, int style)
{
    // The numbers stand on 70 % of the dial's radius, 120.4 of 172, inside the tick marks.
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) * 0.43 * 0.7;
    static const char* const roman[4] = {"XII", "III", "VI", "IX"};
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, style == 0 ? 34 : 40);
    setColour(cr, 0x2C3E50);
    for (int n = 1; n <= 12; n++) {
        // Style 0 writes the numbers 1 to 12; the other styles keep 3, 6, 9 and 12 and write them
        // in Roman numerals.
        if (style != 0 && n % 3 != 0) continue;
        char text[8];
        if (style == 0) {
            snprintf(text, sizeof text, "%d", n);
        } else {
            // n / 3 is 1, 2, 3 or 4, and the remainder brings 12 back to place 0, where "XII"
            // stands.
            snprintf(text, sizeof text, "%s", roman[(n / 3) % 4]);
        }
        // 30 degrees per hour, turned back by 90 so that 12 is at the top. For n = 3 the angle is
        // 0, which points right.
        const double a = n * PI / 6 - PI / 2;
        cairo_text_extents_t ext;
        cairo_text_extents(cr, text, &ext);
        cairo_move_to(cr, cx + std::cos(a) * r - ext.width / 2 - ext.x_bearing,
                      cy + std::sin(a) * r - ext.height / 2 - ext.y_bearing);
        cairo_show_text(cr, text);
    }
}

// The pictures that are chosen by their full source name, with size and painter. The painters are
// kept and called long after this function has ended, so what they need from here is captured by
// value.
std::map<std::string, Picture> namedPictures()
{
    std::map<std::string, Picture> m;
    auto icon = [](int index) { return [index](cairo_t* cr, int w, int h) { drawDrinkIcon(cr, w, h, index); }; };
    m["screensaver_cup"] = {300, 300, icon(2)};
    m["brew_ring"] = {300, 300, [](cairo_t* cr, int w, int h) { drawRing(cr, w, h, 22); }};
    m["brew_point"] = {30, 30, [](cairo_t* cr, int w, int h) { drawPoint(cr, w, h, 0xFFFFFF); }};
    m["internal_ring"] = {379, 361, [](cairo_t* cr, int w, int h) { drawRing(cr, w, h, 26); }};
    m["internal_point"] = {33, 33, [](cairo_t* cr, int w, int h) { drawPoint(cr, w, h, 0xFFFFFF); }};
    m["cup_size_normal"] = {170, 170, icon(1)};
    m["cup_size_small"] = {130, 130, [](cairo_t* cr, int w, int h) {
        // The same cup as the normal one, smaller in its box.
        cairo_translate(cr, w * 0.15, h * 0.3);
        // The shift and the scale belong together: at 130 x 130 the cup covers x 19.5 to 110.5 and
        // y 39 to 130. It is centred across the width and stands on the picture's lower edge.
        cairo_scale(cr, 0.7, 0.7);
        drawDrinkIcon(cr, w, h, 1);
    }};
    auto jug = [](double fill) {
        return [fill](cairo_t* cr, int w, int h) {
            // Scales width and height separately to the 100-unit box, so a picture that isn't
            // square would stretch the jug.
            cairo_scale(cr, w / 100.0, h / 100.0);
            drawJug(cr, fill);
        };
    };
    m["jug_size_small"] = {200, 200, jug(0.45)};
    m["jug_size_large"] = {200, 200, jug(0.9)};
    m["glow_large"] = {280, 270, [](cairo_t* cr, int w, int h) { drawGlow(cr, w, h, false); }};
    m["glow_small"] = {150, 150, [](cairo_t* cr, int w, int h) { drawGlow(cr, w, h, false); }};
    m["shadow_large"] = {280, 270, [](cairo_t* cr, int w, int h) { drawGlow(cr, w, h, true); }};
    m["shadow_small"] = {150, 150, [](cairo_t* cr, int w, int h) { drawGlow(cr, w, h, true); }};
    m["pin_bullet"] = {40, 40, [](cairo_t* cr, int w, int h) { drawPoint(cr, w, h, 0x2E4F63); }};
    m["pin_bullet_pressed"] = {40, 40, [](cairo_t* cr, int w, int h) { drawPoint(cr, w, h, 0xF39C12); }};
    m["eco"] = {260, 260, [](cairo_t* cr, int w, int h) {
        // Capturing by reference is enough for the inner function, since drawSymbolDisc calls it
        // before it returns. The same holds for the other symbols in this table.
        drawSymbolDisc(cr, w, h, 0x28B463, [&] {
            cairo_move_to(cr, -25, 25);
            cairo_curve_to(cr, -30, -20, 10, -35, 30, -30);
            cairo_curve_to(cr, 30, 5, 5, 30, -25, 25);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.1, 0.45, 0.2);
            cairo_set_line_width(cr, 3);
            cairo_move_to(cr, -25, 25);
            cairo_line_to(cr, 20, -20);
            cairo_stroke(cr);
        });
    }};
    m["standby"] = {260, 260, [](cairo_t* cr, int w, int h) {
        drawSymbolDisc(cr, w, h, 0x2E4F63, [&] {
            // The arc runs clockwise from -60 to 240 degrees, through the bottom, and leaves a gap
            // of 60 degrees at the top for the upright stroke.
            cairo_arc(cr, 0, 0, 24, -PI / 3, 4 * PI / 3);
            cairo_stroke(cr);
            cairo_move_to(cr, 0, -30);
            cairo_line_to(cr, 0, -5);
            cairo_stroke(cr);
        });
    }};
    m["blend_special"] = {200, 200, [](cairo_t* cr, int w, int h) { drawBlend(cr, w, h, true); }};
    m["blend_normal"] = {200, 200, [](cairo_t* cr, int w, int h) { drawBlend(cr, w, h, false); }};
    m["arrow_left"] = {80, 80, [](cairo_t* cr, int w, int h) { drawArrow(cr, w, h, 0); }};
    m["arrow_right"] = {80, 80, [](cairo_t* cr, int w, int h) { drawArrow(cr, w, h, 1); }};
    m["arrow_double"] = {80, 80, [](cairo_t* cr, int w, int h) { drawArrow(cr, w, h, 2); }};
    m["vegan_large"] = {48, 48, [](cairo_t* cr, int w, int h) {
        drawSymbolDisc(cr, w, h, 0x28B463, [&] { cairo_move_to(cr, -22, -12); cairo_line_to(cr, 0, 22); cairo_line_to(cr, 22, -22); cairo_stroke(cr); });
    }};
    // Takes over the painter stored under "vegan_large", so that line has to come first. Otherwise
    // operator[] would create an empty entry there, and calling its painter would throw.
    m["vegan_small"] = {32, 32, m["vegan_large"].paint};
    m["outlet_left"] = {60, 60, [](cairo_t* cr, int w, int h) { drawArrow(cr, w, h, 0); }};
    m["outlet_right"] = {60, 60, [](cairo_t* cr, int w, int h) { drawArrow(cr, w, h, 1); }};
    m["slider_knob"] = {60, 60, [](cairo_t* cr, int w, int h) { drawPoint(cr, w, h, 0xD5D8DC); }};
    m["slider_knob_pressed"] = {60, 60, [](cairo_t* cr, int w, int h) { drawPoint(cr, w, h, 0x5DADE2); }};
    for (int k = 0; k < 2; k++) {
        // k is captured by value, because the loop variable is gone by the time the face is
        // painted.
        m["clock_face_" + std::to_string(k + 1)] = {300, 300, [k](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 4, 0, 2 * PI);
            fillWith(cr, cylinder(0, w, hex(k == 0 ? 0xF8F9F9 : 0x2C3E50)));
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
            for (int t = 0; t < 12; t++) {
                const double a = t * PI / 6;
                cairo_move_to(cr, w / 2.0 + std::cos(a) * w * 0.38, h / 2.0 + std::sin(a) * h * 0.38);
                cairo_line_to(cr, w / 2.0 + std::cos(a) * w * 0.44, h / 2.0 + std::sin(a) * h * 0.44);
                setColour(cr, k == 0 ? 0x2C3E50 : 0xF8F9F9);
                // Marks at 12, 3, 6 and 9 o'clock are twice as thick as the others.
                cairo_set_line_width(cr, t % 3 == 0 ? 6 : 3);
                cairo_stroke(cr);
            }
        }};
    }
    // Shared by the three key pictures, which differ in width and colour. They copy this function
    // into their own painters, since it ends with namedPictures.
    auto key = [](cairo_t* cr, int w, int h, uint32_t c) {
        roundedRect(cr, 2, 2, w - 4, h - 4, 8);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        const Rgb k = hex(c);
        cairo_pattern_add_color_stop_rgb(p, 0, mix(k, {1, 1, 1}, 0.3).r, mix(k, {1, 1, 1}, 0.3).g, mix(k, {1, 1, 1}, 0.3).b);
        cairo_pattern_add_color_stop_rgb(p, 1, shade(k, 0.8).r, shade(k, 0.8).g, shade(k, 0.8).b);
        fillWith(cr, p);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    };
    m["key"] = {52, 64, [key](cairo_t* cr, int w, int h) { key(cr, w, h, 0xECF0F1); }};
    m["key_pressed"] = {52, 64, [key](cairo_t* cr, int w, int h) { key(cr, w, h, 0x85C1E9); }};
    m["key_wide"] = {200, 64, [key](cairo_t* cr, int w, int h) { key(cr, w, h, 0xECF0F1); }};
    m["warning"] = {150, 150, [](cairo_t* cr, int w, int h) {
        cairo_move_to(cr, w / 2.0, 8);
        cairo_line_to(cr, w - 8, h - 12);
        cairo_line_to(cr, 8, h - 12);
        cairo_close_path(cr);
        fillWith(cr, cylinder(0, w, hex(0xF4D03F)));
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        cairo_rectangle(cr, w / 2.0 - 6, h * 0.35, 12, h * 0.3);
        cairo_arc(cr, w / 2.0, h * 0.75, 7, 0, 2 * PI);
        cairo_fill(cr);
    }};
    m["disclaimer"] = {150, 150, [](cairo_t* cr, int w, int h) {
        drawSymbolDisc(cr, w, h, 0x2E86C1, [&] {
            cairo_arc(cr, 0, -22, 5, 0, 2 * PI);
            cairo_fill(cr);
            cairo_move_to(cr, 0, -8);
            cairo_line_to(cr, 0, 25);
            cairo_stroke(cr);
        });
    }};
    m["container"] = {150, 200, [](cairo_t* cr, int w, int h) { drawContainer(cr, w, h, 0x7F8C8D, 0.5); }};
    m["cancelled"] = {150, 150, [](cairo_t* cr, int w, int h) {
        drawSymbolDisc(cr, w, h, 0xC0392B, [&] {
            cairo_set_line_width(cr, 11);
            cairo_move_to(cr, -20, -20);
            cairo_line_to(cr, 20, 20);
            cairo_move_to(cr, 20, -20);
            cairo_line_to(cr, -20, 20);
            cairo_stroke(cr);
        });
    }};
    // The last argument chooses the mark in drawPillButton: 0 start, 1 stop, 2 cancel.
    m["button_start"] = {280, 100, [](cairo_t* cr, int w, int h) { drawPillButton(cr, w, h, 0x27AE60, 0); }};
    m["button_stop"] = {280, 100, [](cairo_t* cr, int w, int h) { drawPillButton(cr, w, h, 0xB03A2E, 1); }};
    m["button_cancel"] = {280, 100, [](cairo_t* cr, int w, int h) { drawPillButton(cr, w, h, 0x707B7C, 2); }};
    m["button_home"] = {90, 90, [](cairo_t* cr, int w, int h) {
        drawSymbolDisc(cr, w, h, 0x2E86C1, [&] {
            cairo_move_to(cr, -26, -2);
            cairo_line_to(cr, 0, -26);
            cairo_line_to(cr, 26, -2);
            cairo_line_to(cr, 18, -2);
            cairo_line_to(cr, 18, 24);
            cairo_line_to(cr, 5, 24);
            cairo_line_to(cr, 5, 8);
            cairo_line_to(cr, -5, 8);
            cairo_line_to(cr, -5, 24);
            cairo_line_to(cr, -18, 24);
            cairo_line_to(cr, -18, -2);
            cairo_close_path(cr);
            cairo_fill(cr);
        });
    }};
    m["button_menu"] = {80, 80, [](cairo_t* cr, int w, int h) {
        drawSymbolDisc(cr, w, h, 0x2E4F63, [&] {
            cairo_set_line_width(cr, 8);
            for (int k = -1; k <= 1; k++) {
                cairo_move_to(cr, -22, k * 16);
                cairo_line_to(cr, 22, k * 16);
            }
            cairo_stroke(cr);
        });
    }};
    m["button_refill"] = {80, 80, [](cairo_t* cr, int w, int h) {
        drawSymbolDisc(cr, w, h, 0x2E4F63, [&] {
            cairo_move_to(cr, 0, -30);
            cairo_curve_to(cr, 22, -2, 24, 26, 0, 26);
            cairo_curve_to(cr, -24, 26, -22, -2, 0, -30);
            cairo_fill(cr);
        });
    }};
    m["page_left"] = {80, 80, [](cairo_t* cr, int w, int h) { drawArrow(cr, w, h, 0); }};
    m["page_right"] = {80, 80, [](cairo_t* cr, int w, int h) { drawArrow(cr, w, h, 1); }};
    m["clock_dial"] = {400, 400, drawClockDial};
    // Scroller edge fades: white, opaque at the edge named, transparent
    // 40 pixels inwards.
    auto fade = [](double x0, double y0, double x1, double y1) {
        // The gradient starts at the opaque edge and ends at the transparent one, so swapping the
        // two points turns the fade round. The four coordinates are copied into the painter.
        return [=](cairo_t* cr, int, int) {
            cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
            cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
            cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
        };
    };
    m["fade_top"] = {600, 40, fade(0, 0, 0, 40)};
    // Starts at y 40 and goes up to 0, which makes the lower edge the opaque one.
    m["fade_bottom"] = {600, 40, fade(0, 40, 0, 0)};
    m["fade_left"] = {40, 320, fade(0, 0, 40, 0)};
    m["fade_right"] = {40, 320, fade(40, 0, 0, 0)};
    m["canister_background"] = {can::W, can::H, drawCanisterBackground};
    m["canister_foreground"] = {can::W, can::H, drawCanisterForeground};
    m["canister_refilled"] = {can::W, can::H, drawRefilledMark};
    return m;
}

// A picture by source name, null when the name is unknown.
bool pictureFor(const std::string& source, unsigned id, Picture& out)
{
    // The table is built at the first call and kept. A match is copied to out, so the caller may
    // use it freely.
    static const std::map<std::string, Picture> named = namedPictures();
    const auto it = named.find(source);
    if (it != named.end()) {
        out = it->second;
        return true;
    }
    // What isn't in the table must be a group name followed by a slash. The part after the slash
    // isn't looked at: the entry number from the id picks the picture, so "flag/%04X" with entry 2
    // is the second flag.
    const size_t slash = source.find('/');
    if (slash == std::string::npos) return false;
    const std::string group = source.substr(0, slash);
    const int entry = int(id & 0xFFF);
    if (group == "tile") {
        out = {96, 96, [id](cairo_t* cr, int w, int h) { drawTile(cr, w, h, id); }};
    } else if (group == "icon_small" || group == "icon_large") {
        // The two icon groups share one painter, which scales itself to 260 x 250 or 130 x 130.
        const bool large = group == "icon_large";
        out = {large ? 260 : 130, large ? 250 : 130, [entry](cairo_t* cr, int w, int h) { drawRecipeIcon(cr, w, h, entry); }};
    } else if (group == "background") {
        // The background and flag painters count from 0, while entries count from 1.
        out = {600, 1024, [entry](cairo_t* cr, int w, int h) { drawBackground(cr, w, h, entry - 1); }};
    } else if (group == "flag") {
        // The closing true sets palette, so the flags are stored with indexed colours.
        out = {120, 80, [entry](cairo_t* cr, int w, int h) { drawFlag(cr, w, h, entry - 1); }, true};
    } else if (group == "finetune") {
        out = {100, 100, [entry](cairo_t* cr, int w, int h) { drawTuneButton(cr, w, h, entry); }};
    } else if (group == "payment") {
        out = {300, 260, [entry](cairo_t* cr, int w, int h) { drawPayment(cr, w, h, entry); }};
    } else if (group == "machine") {
        out = {260, 250, [entry](cairo_t* cr, int w, int h) { drawMachine(cr, w, h, entry); }};
    } else if (group == "nav") {
        // The painter expects 0 for the first navigation picture, which is entry 0x46.
        out = {84, 84, [entry](cairo_t* cr, int w, int h) { drawNav(cr, w, h, entry - 0x46); }};
    } else if (group == "clean") {
        out = {300, 300, [entry](cairo_t* cr, int w, int h) { drawCleanStep(cr, w, h, entry); }};
    } else if (group == "state") {
        out = {220, 260, [entry](cairo_t* cr, int w, int h) { drawStatePicture(cr, w, h, entry); }};
    } else if (group == "clock_case") {
        // Entries 0x5C and 0x5F are the first clock case and the first number ring; the difference
        // becomes the style.
        out = {400, 400, [entry](cairo_t* cr, int w, int h) { drawClockCase(cr, w, h, entry - 0x5C); }};
    } else if (group == "clock_numbers") {
        out = {400, 400, [entry](cairo_t* cr, int w, int h) { drawClockNumbers(cr, w, h, entry - 0x5F); }};
    } else if (group == "ingredient") {
        static const uint32_t colours[] = {0x3B1F0E, 0xF3E5C8, 0x6E2C00, 0xB9770E, 0xFDFEFE, 0xA04000, 0x7D6608,
                                           0xE59866, 0xD4AC0D, 0x784212, 0xF5CBA7, 0x1E8449, 0x922B21, 0xF0B27A,
                                           0x5D4037, 0xFFFFFF, 0xC39BD3, 0x85929E, 0xB03A2E};
        // Wraps round after 19 colours, so entry 20 has the colour of entry 1 again. The grains
        // still differ, because their seed is 31 times the entry number.
        const uint32_t c = colours[size_t(entry - 1) % (sizeof colours / sizeof colours[0])];
        out = {can::W, can::H, [c, entry](cairo_t* cr, int w, int h) { drawIngredientContent(cr, w, h, c, 31u * unsigned(entry)); }};
    } else {
        return false;
    }
    return true;
}

bool writePng(const std::string& path, cairo_surface_t* s, bool palette)
{
    const int w = cairo_image_surface_get_width(s);
    const int h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            // Cairo stores a pixel as one 32-bit number in the machine's byte order, with alpha in
            // the top byte. Reading it as a number and shifting gives the right channels on any
            // machine, where reading single bytes would not.
            uint32_t p;
            memcpy(&p, data + y * stride + 4 * x, 4);
            const uint32_t a = p >> 24;
            uint8_t* q = &rgba[(size_t(y) * w + x) * 4];
            for (int c = 0; c < 3; c++) {
                const uint32_t v = (p >> (16 - 8 * c)) & 255;
                // Cairo's colours are multiplied by alpha, while PNG wants them unmultiplied, so
                // this divides again with rounding: a value of 64 at alpha 128 gives (16320 + 64)
                // / 128 = 128. Alpha 0 is treated apart to avoid dividing by zero, and the limit
                // of 255 catches rounding.
                q[c] = a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a));
            }
            q[3] = uint8_t(a);
        }
    }
    std::vector<uint8_t> indices;
    std::vector<png_color> plte;
    std::vector<uint8_t> trns;
    if (palette) {
        std::map<uint32_t, uint8_t> colours;
        indices.resize(size_t(w) * h);
        for (size_t i = 0; i < indices.size(); i++) {
            // Alpha is part of the key, so the same colour at two opacities takes two palette
            // places.
            const uint32_t key = (uint32_t(rgba[4 * i]) << 24) | (uint32_t(rgba[4 * i + 1]) << 16) |
                                 (uint32_t(rgba[4 * i + 2]) << 8) | rgba[4 * i + 3];
            auto it = colours.find(key);
            if (it == colours.end()) {
                // An index has 8 bits, so the 257th colour ends the attempt. This happens before
                // the file is opened, so no broken file is created.
                if (colours.size() == 256) {
                    fprintf(stderr, "%s: more than 256 colours\n", path.c_str());
                    return false;
                }
                // The index is the map's size before the insertion. The palette and alpha lists
                // grow by one in the same step, so the same index fits all three.
                it = colours.emplace(key, uint8_t(colours.size())).first;
                plte.push_back({uint8_t(key >> 24), uint8_t(key >> 16), uint8_t(key >> 8)});
                trns.push_back(uint8_t(key));
            }
            indices[i] = it->second;
        }
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error in the calls below by jumping back to this point, where the
    // structures and the file are released. A partly written file may stay on the disk. Such a
    // jump skips destructors, so objects that own memory must be created above this line, as the
    // vectors are.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, uint32_t(w), uint32_t(h), 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    if (palette) {
        png_set_PLTE(png, info, plte.data(), int(plte.size()));
        bool anyTransparent = false;
        for (uint8_t a : trns) anyTransparent |= a != 255;
        // The alpha list is written when at least one colour is not fully opaque; without it
        // readers take palette colours as opaque.
        if (anyTransparent) png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
    }
    png_write_info(png, info);
    for (int y = 0; y < h; y++) {
        // A row is w bytes of indexes or 4 * w bytes of RGBA, matching the colour type in the
        // header.
        png_write_row(png, palette ? &indices[size_t(y) * w] : &rgba[size_t(y) * w * 4]);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only at closing, so a full disk can show up here and has to
    // count as a failure.
    return fclose(f) == 0;
}

// Colours no picture may hold: the red of the missing-resource placeholder
// (screens and tests look for it) and the price line's colour. A pixel at
// least half opaque whose colour lies within the tolerance of one of them
// makes the picture fail.
bool holdsReservedColour(cairo_surface_t* s, uint32_t* found, int* fx, int* fy)
{
    struct Reserved {
        uint32_t colour;
        int tolerance;
    };
    // The tolerance applies to each channel on its own. For 0xFF1F1F with 40 that means red of at
    // least 215 with green and blue of at most 71; for 0xE27E3E with 16 it is 210 to 242, 110 to
    // 142 and 46 to 78. New colours and gradients in the painters must stay out of these ranges.
    static const Reserved reserved[] = {{0xFF1F1F, 40}, {0xE27E3E, 16}};
    const int w = cairo_image_surface_get_width(s);
    const int h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            uint32_t p;
            memcpy(&p, data + y * stride + 4 * x, 4);
            const int a = int(p >> 24);
            // Faint pixels are passed over. This also makes sure that the division by alpha below
            // never meets zero.
            if (a < 128) continue;
            // Compares the colour without its alpha factor, as writePng will store it, apart from
            // rounding.
            const int c[3] = {int((p >> 16) & 255) * 255 / a, int((p >> 8) & 255) * 255 / a, int(p & 255) * 255 / a};
            for (const Reserved& r : reserved) {
                const int want[3] = {int(r.colour >> 16) & 255, int(r.colour >> 8) & 255, int(r.colour) & 255};
                if (std::abs(c[0] - want[0]) <= r.tolerance && std::abs(c[1] - want[1]) <= r.tolerance &&
                    std::abs(c[2] - want[2]) <= r.tolerance) {
                    *found = r.colour;
                    *fx = x;
                    *fy = y;
                    // Ends at the first hit, going row by row from the top. The three outputs are
                    // written in this case alone.
                    return true;
                }
            }
        }
    }
    return false;
}

void makeDirs(const std::string& path)
{
    // Creates the folders on the way to the file but not the last part: for "out/tile/5001.png" it
    // makes "out" and then "out/tile". Starting at 1 skips the slash of an absolute path. The
    // result of mkdir is ignored because the folder often exists already; a real failure shows
    // when writePng opens the file.
    for (size_t i = 1; i < path.size(); i++) {
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
    }
}

} // namespace

// Paints the manifest's pictures in order: look up the painter, paint, check for reserved colours,
// write. The first failure ends the run with status 1 and leaves the files written so far; wrong
// arguments give status 2.
int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: paint_pictures <manifest> <output folder>\n");
        return 2;
    }
    std::vector<manifest::Entry> entries;
    std::string error;
    if (!manifest::read(argv[1], entries, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string outDir = argv[2];
    int painted = 0;
    for (const manifest::Entry& e : entries) {
        // Text entries have no picture to paint.
        if (e.form == manifest::FORM_JSON) continue;
        Picture pic;
        // The template is used for the lookup and the expanded source for the file name. For
        // "tile/%04X" and id 0x5003 the group is "tile" and the file is "tile/5003.png".
        if (!pictureFor(e.sourceTemplate, e.id, pic)) {
            fprintf(stderr, "no picture named %s (id 0x%04X)\n", e.sourceTemplate.c_str(), e.id);
            return 1;
        }
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pic.width, pic.height);
        cairo_t* cr = cairo_create(s);
        // Each picture has a surface and context of its own, so painters may leave transforms,
        // dashes or clips behind.
        pic.paint(cr, pic.width, pic.height);
        cairo_destroy(cr);
        // Cairo must finish pending drawing before the pixels are read directly, which both the
        // colour check and writePng do.
        cairo_surface_flush(s);
        uint32_t reservedColour = 0;
        int rx = 0, ry = 0;
        // Checked before writing, so a picture that fails leaves no new file.
        if (holdsReservedColour(s, &reservedColour, &rx, &ry)) {
            fprintf(stderr, "%s (id 0x%04X): pixel %d, %d is near the reserved colour 0x%06X\n", e.source.c_str(), e.id,
                    rx, ry, reservedColour);
            cairo_surface_destroy(s);
            return 1;
        }
        const std::string path = outDir + "/" + e.source + ".png";
        makeDirs(path);
        // The result is kept so that the surface is released on failure as well as on success.
        const bool ok = writePng(path, s, pic.palette);
        cairo_surface_destroy(s);
        if (!ok) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        painted++;
    }
    printf("painted %d pictures\n", painted);
    return 0;
}
