// Paints the sample pictures named in the media manifest with cairo and
// writes them as 8-bit PNG files (RGBA, or palette for the flags) with
// libpng.
//
//   paint_pictures <manifest> <output folder>
#include "manifest.h"

#include <cairo.h>
#include <png.h>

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

struct Rgb {
    double r, g, b;
};
Rgb hex(uint32_t c) { return {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0}; }
void setColour(cairo_t* cr, uint32_t c, double a = 1.0)
{
    const Rgb k = hex(c);
    cairo_set_source_rgba(cr, k.r, k.g, k.b, a);
}
Rgb shade(Rgb c, double f) { return {c.r * f, c.g * f, c.b * f}; }
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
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
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x1, 0);
    const Rgb dark = shade(c, 0.55);
    const Rgb light = mix(c, {1, 1, 1}, 0.45);
    cairo_pattern_add_color_stop_rgb(p, 0.0, dark.r, dark.g, dark.b);
    cairo_pattern_add_color_stop_rgb(p, 0.25, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, dark.r, dark.g, dark.b);
    return p;
}

void fillWith(cairo_t* cr, cairo_pattern_t* p)
{
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

void steam(cairo_t* cr, double x, double y, double h, int wisps)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < wisps; i++) {
        const double sx = x + (i - (wisps - 1) / 2.0) * h * 0.28;
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y - h);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.8);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.0);
        cairo_move_to(cr, sx, y);
        cairo_curve_to(cr, sx - h * 0.15, y - h * 0.3, sx + h * 0.15, y - h * 0.6, sx, y - h);
        cairo_set_line_width(cr, h * 0.07);
        cairo_set_source(cr, p);
        cairo_stroke(cr);
        cairo_pattern_destroy(p);
    }
}

enum Vessel { CUP, MUG, GLASS, BOWL, SMALL_CUP };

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
    const double cx = (left + right) / 2;

    // Saucer for cups.
    if (d.vessel == CUP || d.vessel == SMALL_CUP) {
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
        cairo_curve_to(cr, left, bottom + 4, right, bottom + 4, right, top);
        cairo_close_path(cr);
    } else if (d.vessel == GLASS) {
        cairo_move_to(cr, left, top);
        cairo_line_to(cr, right, top);
        cairo_line_to(cr, right - 3, bottom);
        cairo_line_to(cr, left + 3, bottom);
        cairo_close_path(cr);
    } else {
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
        fillWith(cr, cylinder(left, right, vc));
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        // The drink's surface.
        cairo_save(cr);
        cairo_translate(cr, cx, top);
        cairo_scale(cr, 1, 0.25);
        cairo_arc(cr, 0, 0, (right - left) / 2, 0, 2 * PI);
        const Rgb rim = shade(vc, 0.85);
        cairo_set_source_rgb(cr, rim.r, rim.g, rim.b);
        cairo_fill(cr);
        cairo_arc(cr, 0, 0, (right - left) / 2 - 2.5, 0, 2 * PI);
        cairo_restore(cr);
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
            cairo_arc(cr, 0, 0, (right - left) / 2 - 7, 0, 2 * PI);
            cairo_restore(cr);
            const Rgb l = hex(d.liquid);
            cairo_set_source_rgba(cr, l.r, l.g, l.b, 0.35);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
    }
    if (d.extra) {
        if (d.vessel == MUG && d.liquid == 0x8A3C1E) {
            // Cream swirl on the chocolate.
            cairo_set_source_rgb(cr, 1, 0.98, 0.93);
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
        steam(cr, cx, top - 6, d.vessel == GLASS ? 12 : 20, 3);
    }
}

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
    {GLASS, 0xD98E2B, 0, 0, 0xFFFFFF, false, true},             // lemon tea
    {GLASS, 0xD8ECF8, 0, 0, 0xFFFFFF, true, false},             // hot water
    {BOWL, 0xE08A2E, 0, 0, 0xF6F1E7, true, true},               // soup
    {GLASS, 0xD8ECF8, 0, 0, 0xFFFFFF, false, false},            // cold water
    {MUG, 0xF7F4EE, 0, 0, 0x5D8C3E, true, false},               // milk
    {CUP, 0x5A3420, 0xFFFFFF, 0, 0xE7D3B0, true, false},        // melange
};

using Painter = std::function<void(cairo_t*, int w, int h)>;
struct Picture {
    int width, height;
    Painter paint;
    bool palette = false;
};

void drawIcon(cairo_t* cr, int w, int h, int index)
{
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

void drawBackground(cairo_t* cr, int w, int h, int n)
{
    // Light, tintable: near-white with soft light from above and depth.
    cairo_pattern_t* base = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(base, 0, 0.97, 0.97, 0.97);
    cairo_pattern_add_color_stop_rgb(base, 0.6, 0.86, 0.86, 0.86);
    cairo_pattern_add_color_stop_rgb(base, 1, 0.62, 0.62, 0.62);
    cairo_set_source(cr, base);
    cairo_paint(cr);
    cairo_pattern_destroy(base);
    const double lx[4] = {0.3, 0.7, 0.5, 0.2};
    cairo_pattern_t* light = cairo_pattern_create_radial(w * lx[n % 4], h * 0.15, 10, w * lx[n % 4], h * 0.2, h * 0.7);
    cairo_pattern_add_color_stop_rgba(light, 0, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(light, 1, 1, 1, 1, 0);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);
    cairo_set_line_width(cr, 1.5);
    for (int i = 0; i < 14; i++) {
        // Soft curved bands, different per background.
        const double y = h * (0.25 + i * 0.055);
        cairo_move_to(cr, 0, y);
        cairo_curve_to(cr, w * 0.3, y - 80 + n * 30, w * 0.6, y + 90 - n * 20, w, y - 20);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25 - i * 0.012);
        cairo_stroke(cr);
    }
    // Bokeh circles.
    uint32_t seed = 77u + uint32_t(n);
    for (int i = 0; i < 24; i++) {
        seed = seed * 1103515245u + 12345u;
        const double x = (seed >> 8) % uint32_t(w);
        seed = seed * 1103515245u + 12345u;
        const double y = (seed >> 8) % uint32_t(h);
        const double r = 10 + (seed >> 4) % 50;
        cairo_pattern_t* b = cairo_pattern_create_radial(x, y, 0, x, y, r);
        cairo_pattern_add_color_stop_rgba(b, 0, 1, 1, 1, 0.35);
        cairo_pattern_add_color_stop_rgba(b, 1, 1, 1, 1, 0);
        cairo_set_source(cr, b);
        cairo_arc(cr, x, y, r, 0, 2 * PI);
        cairo_fill(cr);
        cairo_pattern_destroy(b);
    }
    // Vignette.
    cairo_pattern_t* v = cairo_pattern_create_radial(w / 2.0, h / 2.0, h * 0.3, w / 2.0, h / 2.0, h * 0.75);
    cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.35);
    cairo_set_source(cr, v);
    cairo_paint(cr);
    cairo_pattern_destroy(v);
}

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
    const double r = ringRadius(w, h, thickness);
    cairo_arc(cr, w / 2.0, h / 2.0, r, 0, 2 * PI);
    cairo_set_line_width(cr, thickness + 3);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_stroke(cr);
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
    const double r = std::min(w, h) / 2.0 - 1;
    cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.4, h * 0.35, 1, w / 2.0, h / 2.0, r);
    const Rgb c = hex(colour);
    const double edge = colour == 0xFFFFFF ? 0.78 : 0.6;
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

void drawGlow(cairo_t* cr, int w, int h, bool shadow)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2.0, h / 2.0, 0, w / 2.0, h / 2.0, std::min(w, h) / 2.0);
    if (shadow) {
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
    cairo_new_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, w * 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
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

void drawMachine(cairo_t* cr, int w, int h, int n)
{
    const bool duo = n % 2 == 0;
    roundedRect(cr, w * 0.1, h * 0.05, w * 0.8, h * 0.9, 14);
    fillWith(cr, cylinder(w * 0.1, w * 0.9, hex(n < 4 ? 0x34495E : 0x7B241C)));
    cairo_new_path(cr);
    roundedRect(cr, w * 0.25, h * 0.1, w * 0.5, h * 0.3, 6);
    setColour(cr, 0x1B2631);
    cairo_fill(cr);
    roundedRect(cr, w * 0.28, h * 0.12, w * 0.44, h * 0.26, 4);
    setColour(cr, 0x85C1E9);
    cairo_fill(cr);
    // Outlet area and cups.
    roundedRect(cr, w * 0.2, h * 0.55, w * 0.6, h * 0.3, 8);
    setColour(cr, 0x17202A);
    cairo_fill(cr);
    for (int i = 0; i < (duo ? 2 : 1); i++) {
        const double cx = duo ? w * (0.37 + 0.26 * i) : w * 0.5;
        cairo_save(cr);
        cairo_translate(cr, cx - w * 0.1, h * 0.66);
        cairo_scale(cr, w * 0.2 / 100.0, w * 0.2 / 100.0);
        drawDrink(cr, drinks[i == 0 ? 1 : 2]);
        cairo_restore(cr);
    }
}

// A plain container with a level (the container picture of category 0).
void drawContainer(cairo_t* cr, int w, int h, uint32_t colour, double fill)
{
    roundedRect(cr, w * 0.15, h * 0.12, w * 0.7, h * 0.8, 10);
    cairo_pattern_t* glass = cairo_pattern_create_linear(w * 0.15, 0, w * 0.85, 0);
    cairo_pattern_add_color_stop_rgba(glass, 0, 0.8, 0.85, 0.9, 0.5);
    cairo_pattern_add_color_stop_rgba(glass, 0.3, 1, 1, 1, 0.8);
    cairo_pattern_add_color_stop_rgba(glass, 1, 0.7, 0.75, 0.8, 0.5);
    fillWith(cr, glass);
    cairo_set_source_rgba(cr, 0.3, 0.35, 0.4, 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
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
constexpr int W = 150, H = 260;
constexpr double BODY_L = 14, BODY_R = 136, BODY_T = 30, BODY_B = H; // to the bottom: it hides the sunk content
constexpr double WIN_L = 27, WIN_R = 123, WIN_T = 40, WIN_B = 240;
constexpr double CONTENT_L = 24, CONTENT_R = 126;
} // namespace can

void canisterBody(cairo_t* cr) { roundedRect(cr, can::BODY_L, can::BODY_T, can::BODY_R - can::BODY_L, can::BODY_B - can::BODY_T, 14); }
void canisterWindow(cairo_t* cr) { roundedRect(cr, can::WIN_L, can::WIN_T, can::WIN_R - can::WIN_L, can::WIN_B - can::WIN_T, 8); }

void drawCanisterBackground(cairo_t* cr, int, int)
{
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
    canisterBody(cr);
    canisterWindow(cr);
    fillWith(cr, cylinder(can::BODY_L, can::BODY_R, hex(0x7F8C99)));
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    canisterBody(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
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
    cairo_rectangle(cr, can::CONTENT_L, can::WIN_T, can::CONTENT_R - can::CONTENT_L, can::H - can::WIN_T);
    fillWith(cr, cylinder(can::CONTENT_L, can::CONTENT_R, c));
    cairo_new_path(cr);
    const double lum = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    const Rgb grain = lum > 0.6 ? shade(c, 0.8) : mix(c, {1, 1, 1}, 0.3);
    for (int i = 0; i < 220; i++) {
        seed = seed * 1103515245u + 12345u;
        const double x = can::CONTENT_L + 2 + (seed >> 8) % unsigned(can::CONTENT_R - can::CONTENT_L - 4);
        seed = seed * 1103515245u + 12345u;
        const double y = can::WIN_T + 6 + (seed >> 8) % unsigned(can::H - can::WIN_T - 6);
        cairo_arc(cr, x, y, 1.0 + (seed >> 4) % 3 * 0.5, 0, 2 * PI);
        cairo_set_source_rgba(cr, grain.r, grain.g, grain.b, 0.6);
        cairo_fill(cr);
    }
    // The surface: a light band on top, so the level reads on any colour.
    const Rgb top = mix(c, {1, 1, 1}, 0.45);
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
    auto band = [&](double x, double y, double bw, double bh, uint32_t c) {
        setColour(cr, c);
        cairo_rectangle(cr, x, y, bw, bh);
        cairo_fill(cr);
    };
    switch (n) {
    case 0: // English (a cross flag)
        band(0, 0, w, h, 0x012169);
        band(0, h * 0.38, w, h * 0.24, 0xFFFFFF);
        band(w * 0.42, 0, w * 0.16, h, 0xFFFFFF);
        band(0, h * 0.42, w, h * 0.16, 0xC8102E);
        band(w * 0.45, 0, w * 0.1, h, 0xC8102E);
        break;
    case 1: // German
        band(0, 0, w, h / 3.0, 0x000000);
        band(0, h / 3.0, w, h / 3.0, 0xDD0000);
        band(0, 2 * h / 3.0, w, h / 3.0 + 1, 0xFFCE00);
        break;
    case 2: // French
        band(0, 0, w / 3.0, h, 0x0055A4);
        band(w / 3.0, 0, w / 3.0, h, 0xFFFFFF);
        band(2 * w / 3.0, 0, w / 3.0 + 1, h, 0xEF4135);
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
        band(0, h / 2.0, w, h / 2.0, 0xDC143C);
        break;
    default: // Danish
        band(0, 0, w, h, 0xC8102E);
        band(w * 0.3, 0, w * 0.12, h, 0xFFFFFF);
        band(0, h * 0.44, w, h * 0.12, 0xFFFFFF);
        break;
    }
    setColour(cr, 0x404040);
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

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
    const double s = std::min(w, h) / 100.0;
    cairo_scale(cr, s, s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    symbol();
    cairo_restore(cr);
}

void drawFineTune(cairo_t* cr, int w, int h, int i)
{
    // Strength beans, milk drops, sugar cubes in steps.
    const int group = i / 5;
    const int level = i % 5;
    const uint32_t colours[3] = {0x6E3B1F, 0xF5F5F0, 0xFFFFFF};
    cairo_set_source_rgba(cr, 1, 1, 1, 0);
    cairo_paint(cr);
    for (int k = 0; k < 5; k++) {
        const double x = w * (0.12 + k * 0.19);
        const double y = h * 0.5;
        const bool on = k <= level;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        if (group == 0) {
            cairo_scale(cr, 1, 1.35);
            cairo_arc(cr, 0, 0, w * 0.07, 0, 2 * PI);
        } else if (group == 1) {
            cairo_move_to(cr, 0, -w * 0.11);
            cairo_curve_to(cr, w * 0.09, 0, w * 0.07, w * 0.08, 0, w * 0.08);
            cairo_curve_to(cr, -w * 0.07, w * 0.08, -w * 0.09, 0, 0, -w * 0.11);
        } else {
            cairo_rectangle(cr, -w * 0.07, -w * 0.07, w * 0.14, w * 0.14);
        }
        cairo_restore(cr);
        setColour(cr, colours[group], on ? 1.0 : 0.25);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.2, 0.2, 0.2, on ? 0.9 : 0.3);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

void drawPayment(cairo_t* cr, int w, int h, int i)
{
    if (i == 0 || i == 3) {
        // A card.
        roundedRect(cr, w * 0.1, h * 0.2, w * 0.8, h * 0.6, 12);
        fillWith(cr, cylinder(w * 0.1, w * 0.9, hex(i == 0 ? 0x1F618D : 0x117A65)));
        cairo_new_path(cr);
        roundedRect(cr, w * 0.18, h * 0.38, w * 0.16, h * 0.14, 3);
        setColour(cr, 0xF4D03F);
        cairo_fill(cr);
        cairo_rectangle(cr, w * 0.1, h * 0.6, w * 0.8, h * 0.06);
        setColour(cr, 0x000000, 0.4);
        cairo_fill(cr);
    } else if (i == 1 || i == 4) {
        // Coins.
        for (int k = 0; k < 3; k++) {
            cairo_save(cr);
            cairo_translate(cr, w * (0.35 + 0.15 * k), h * (0.6 - 0.1 * k));
            cairo_scale(cr, 1, 0.5);
            cairo_arc(cr, 0, 0, w * 0.2, 0, 2 * PI);
            cairo_restore(cr);
            fillWith(cr, cylinder(w * 0.1, w * 0.9, hex(0xD4AC0D)));
            cairo_set_source_rgba(cr, 0.4, 0.3, 0, 0.8);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
    } else if (i == 2) {
        // Phone with waves.
        roundedRect(cr, w * 0.35, h * 0.1, w * 0.3, h * 0.8, 10);
        setColour(cr, 0x212F3D);
        cairo_fill(cr);
        roundedRect(cr, w * 0.38, h * 0.16, w * 0.24, h * 0.62, 4);
        setColour(cr, 0x5DADE2);
        cairo_fill(cr);
        cairo_set_line_width(cr, 4);
        setColour(cr, 0x2E4F63);
        for (int k = 1; k <= 3; k++) {
            cairo_arc(cr, w * 0.68, h * 0.45, k * w * 0.07, -PI / 4, PI / 4);
            cairo_stroke(cr);
        }
    } else {
        // Tick or cross result pictures.
        drawSymbolDisc(cr, w, h, i == 5 ? 0x28B463 : 0xC0392B, [&] {
            if (i == 5) {
                cairo_move_to(cr, -20, 0);
                cairo_line_to(cr, -5, 15);
                cairo_line_to(cr, 22, -15);
            } else {
                cairo_move_to(cr, -15, -15);
                cairo_line_to(cr, 15, 15);
                cairo_move_to(cr, 15, -15);
                cairo_line_to(cr, -15, 15);
            }
            cairo_stroke(cr);
        });
    }
}

std::map<std::string, Picture> namedPictures()
{
    std::map<std::string, Picture> m;
    auto icon = [](int index) { return [index](cairo_t* cr, int w, int h) { drawIcon(cr, w, h, index); }; };
    m["screensaver_cup"] = {300, 300, icon(2)};
    m["brew_ring"] = {300, 300, [](cairo_t* cr, int w, int h) { drawRing(cr, w, h, 22); }};
    m["brew_point"] = {30, 30, [](cairo_t* cr, int w, int h) { drawPoint(cr, w, h, 0xFFFFFF); }};
    m["internal_ring"] = {379, 361, [](cairo_t* cr, int w, int h) { drawRing(cr, w, h, 26); }};
    m["internal_point"] = {33, 33, [](cairo_t* cr, int w, int h) { drawPoint(cr, w, h, 0xFFFFFF); }};
    m["cup_size_small"] = {110, 110, icon(0)};
    m["cup_size_large"] = {140, 140, icon(6)};
    m["jug_size_small"] = {110, 110, icon(13)};
    m["jug_size_large"] = {140, 140, icon(11)};
    m["glow_large"] = {280, 270, [](cairo_t* cr, int w, int h) { drawGlow(cr, w, h, false); }};
    m["glow_small"] = {150, 150, [](cairo_t* cr, int w, int h) { drawGlow(cr, w, h, false); }};
    m["shadow_large"] = {280, 270, [](cairo_t* cr, int w, int h) { drawGlow(cr, w, h, true); }};
    m["shadow_small"] = {150, 150, [](cairo_t* cr, int w, int h) { drawGlow(cr, w, h, true); }};
    m["pin_bullet"] = {40, 40, [](cairo_t* cr, int w, int h) { drawPoint(cr, w, h, 0x2E4F63); }};
    m["pin_bullet_pressed"] = {40, 40, [](cairo_t* cr, int w, int h) { drawPoint(cr, w, h, 0xF39C12); }};
    m["eco"] = {260, 260, [](cairo_t* cr, int w, int h) {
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
            cairo_arc(cr, 0, 0, 24, -PI / 3, 4 * PI / 3);
            cairo_stroke(cr);
            cairo_move_to(cr, 0, -30);
            cairo_line_to(cr, 0, -5);
            cairo_stroke(cr);
        });
    }};
    m["blend_special"] = {200, 200, icon(8)};
    m["blend_normal"] = {200, 200, icon(1)};
    m["arrow_left"] = {80, 80, [](cairo_t* cr, int w, int h) { drawArrow(cr, w, h, 0); }};
    m["arrow_right"] = {80, 80, [](cairo_t* cr, int w, int h) { drawArrow(cr, w, h, 1); }};
    m["arrow_double"] = {80, 80, [](cairo_t* cr, int w, int h) { drawArrow(cr, w, h, 2); }};
    m["vegan_large"] = {48, 48, [](cairo_t* cr, int w, int h) {
        drawSymbolDisc(cr, w, h, 0x28B463, [&] { cairo_move_to(cr, -22, -12); cairo_line_to(cr, 0, 22); cairo_line_to(cr, 22, -22); cairo_stroke(cr); });
    }};
    m["vegan_small"] = {32, 32, m["vegan_large"].paint};
    m["outlet_left"] = {60, 60, [](cairo_t* cr, int w, int h) { drawArrow(cr, w, h, 0); }};
    m["outlet_right"] = {60, 60, [](cairo_t* cr, int w, int h) { drawArrow(cr, w, h, 1); }};
    m["slider_knob"] = {60, 60, [](cairo_t* cr, int w, int h) { drawPoint(cr, w, h, 0xD5D8DC); }};
    m["slider_knob_pressed"] = {60, 60, [](cairo_t* cr, int w, int h) { drawPoint(cr, w, h, 0x5DADE2); }};
    for (int k = 0; k < 2; k++) {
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
                cairo_set_line_width(cr, t % 3 == 0 ? 6 : 3);
                cairo_stroke(cr);
            }
        }};
    }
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
    // Scroller edge fades: white, opaque at the edge named, transparent
    // 40 pixels inwards.
    auto fade = [](double x0, double y0, double x1, double y1) {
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
    static const std::map<std::string, Picture> named = namedPictures();
    const auto it = named.find(source);
    if (it != named.end()) {
        out = it->second;
        return true;
    }
    const size_t slash = source.find('/');
    if (slash == std::string::npos) return false;
    const std::string group = source.substr(0, slash);
    const int entry = int(id & 0xFFF);
    if (group == "tile") {
        out = {96, 96, [id](cairo_t* cr, int w, int h) { drawTile(cr, w, h, id); }};
    } else if (group == "icon_small" || group == "icon_large") {
        const bool large = group == "icon_large";
        out = {large ? 260 : 130, large ? 250 : 130, [entry](cairo_t* cr, int w, int h) { drawIcon(cr, w, h, entry - 1); }};
    } else if (group == "background") {
        out = {600, 1024, [entry](cairo_t* cr, int w, int h) { drawBackground(cr, w, h, entry - 1); }};
    } else if (group == "flag") {
        out = {120, 80, [entry](cairo_t* cr, int w, int h) { drawFlag(cr, w, h, entry - 1); }, true};
    } else if (group == "finetune") {
        out = {150, 60, [entry](cairo_t* cr, int w, int h) { drawFineTune(cr, w, h, entry - 0x14); }};
    } else if (group == "payment") {
        out = {200, 150, [entry](cairo_t* cr, int w, int h) { drawPayment(cr, w, h, entry - 0x22); }};
    } else if (group == "machine") {
        out = {240, 360, [entry](cairo_t* cr, int w, int h) { drawMachine(cr, w, h, entry - 0x35); }};
    } else if (group == "ingredient") {
        static const uint32_t colours[] = {0x3B1F0E, 0xF3E5C8, 0x6E2C00, 0xB9770E, 0xFDFEFE, 0xA04000, 0x7D6608,
                                           0xE59866, 0xD4AC0D, 0x784212, 0xF5CBA7, 0x1E8449, 0x922B21, 0xF0B27A,
                                           0x5D4037, 0xFFFFFF, 0xC39BD3, 0x85929E, 0xE74C3C};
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
            uint32_t p;
            memcpy(&p, data + y * stride + 4 * x, 4);
            const uint32_t a = p >> 24;
            uint8_t* q = &rgba[(size_t(y) * w + x) * 4];
            for (int c = 0; c < 3; c++) {
                const uint32_t v = (p >> (16 - 8 * c)) & 255;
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
            const uint32_t key = (uint32_t(rgba[4 * i]) << 24) | (uint32_t(rgba[4 * i + 1]) << 16) |
                                 (uint32_t(rgba[4 * i + 2]) << 8) | rgba[4 * i + 3];
            auto it = colours.find(key);
            if (it == colours.end()) {
                if (colours.size() == 256) {
                    fprintf(stderr, "%s: more than 256 colours\n", path.c_str());
                    return false;
                }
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
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, uint32_t(w), uint32_t(h), 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    if (palette) {
        png_set_PLTE(png, info, plte.data(), int(plte.size()));
        bool anyTransparent = false;
        for (uint8_t a : trns) anyTransparent |= a != 255;
        if (anyTransparent) png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
    }
    png_write_info(png, info);
    for (int y = 0; y < h; y++) {
        png_write_row(png, palette ? &indices[size_t(y) * w] : &rgba[size_t(y) * w * 4]);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0;
}

void makeDirs(const std::string& path)
{
    for (size_t i = 1; i < path.size(); i++) {
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
    }
}

} // namespace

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
        if (e.form == manifest::FORM_JSON) continue;
        Picture pic;
        if (!pictureFor(e.sourceTemplate, e.id, pic)) {
            fprintf(stderr, "no picture named %s (id 0x%04X)\n", e.sourceTemplate.c_str(), e.id);
            return 1;
        }
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pic.width, pic.height);
        cairo_t* cr = cairo_create(s);
        pic.paint(cr, pic.width, pic.height);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        const std::string path = outDir + "/" + e.source + ".png";
        makeDirs(path);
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
