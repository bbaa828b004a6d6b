// The progress circle.
#include "views/viewProgressCircle.h"

#include "bsp/sysTick.h"
#include "graphics/bitmap.h"
#include "src/diagLog.h"

#include <algorithm>

namespace {

// One circle per screen.
int16_t actualAngle = 0;
// 0 to 360 is an angle to fill up to; a negative value selects spinning, with its size as the
// speed limit.
int16_t targetAngle = 0;
// Degrees per step when spinning, but twice the degrees per step when filling, where circleHandler
// halves it.
int16_t speed = 0;
uint16_t lastStep = 0;
T_BITMAP* circleUntinted = nullptr;  // O: the part still to come
T_BITMAP* circleTinted = nullptr;    // M: the part done
T_BITMAP* point = nullptr;

bool load(T_BITMAP** ref, uint16_t mediaId, uint32_t tint, bool tinted) {
    // The tint is written into the bitmap, so the plain and the tinted ring need a bitmap each
    // although they come from the same resource.
    bitmap_renderFromResource(ref, mediaId);
    if (*ref == nullptr) {
        diag_logmsg(LOG_VIEWS | LOG_WARNING, "progress circle image %04X not loaded", mediaId);
        return false;
    }
    if (tinted) {
        bitmap_applyRgbFactor(*ref, tint);
    }
    return true;
}

bool circleHandler(T_VIEW*, const T_CLIPPING*, uint16_t nowMs) {
    // The difference is cut to 16 bits, so it stays right when the clock wraps from 65535 to 0.
    if (static_cast<uint16_t>(nowMs - lastStep) < PROGRESS_STEP_MS) {
        return false;
    }
    lastStep = nowMs;
    if (actualAngle < targetAngle) {
        // The speed moves by one towards a third of the remaining angle, which gives a soft start
        // and a slower end. From 0 to a target of 90 the third is 30: the speed is raised to 3 and
        // the ring moves 1 degree, then speed 4 moves it 2.
        const int16_t d = static_cast<int16_t>((targetAngle - actualAngle) / 3);
        if (d > speed && speed < PROGRESS_SPEED_MAX) {
            speed++;
        } else if (d < speed && speed > PROGRESS_SPEED_MIN) {
            speed--;
        }
        // Half of the minimum speed is still 1, so each step moves the ring and the target is
        // reached. The last step may go slightly past it.
        if (speed < PROGRESS_SPEED_MIN) {
            speed = PROGRESS_SPEED_MIN;
        }
        actualAngle = static_cast<int16_t>(actualAngle + speed / 2);
        return true;
    }
    if (targetAngle < 0) {
        // Spinning uses the full speed and gains one per step. With a target of -6 the ring starts
        // from rest and ends up at 6 degrees per step.
        actualAngle = static_cast<int16_t>(actualAngle + speed);
        if (speed < -targetAngle) {
            speed++;
        }
        if (actualAngle > PROGRESS_FULL_CIRCLE) {
            actualAngle = static_cast<int16_t>(actualAngle - PROGRESS_FULL_CIRCLE);
        }
        return true;
    }
    return false;
}

// A rectangle of a ring image, drawn at the same place in the view.
void layer(T_BITMAP* bitmap, int16_t x, int16_t y, int sourceX, int sourceY, int width, int height) {
    // A tinted ring that failed to load is skipped here, so the plain ring is still drawn.
    if (bitmap == nullptr) {
        return;
    }
    sourceX = std::max(sourceX, 0);
    sourceY = std::max(sourceY, 0);
    // The source offset is added to the target position too, so pieces of both rings line up
    // exactly. Negative sizes become 0 before the unsigned casts.
    draw_croppedImage(bitmap, static_cast<int16_t>(x + sourceX), static_cast<int16_t>(y + sourceY),
                      static_cast<uint16_t>(sourceX), static_cast<uint16_t>(sourceY),
                      static_cast<uint16_t>(std::max(width, 0)), static_cast<uint16_t>(std::max(height, 0)), 255);
}

void circleDraw(T_VIEW* view, const T_CLIPPING* clipping, int16_t x, int16_t y) {
    T_PROGRESS_CIRCLE_VIEW* circle = static_cast<T_PROGRESS_CIRCLE_VIEW*>(view->childData);
    if (circle == nullptr || circleUntinted == nullptr) {
        return;
    }
    // The angle can stand a little above 360 after the last step; the choice of pieces below needs
    // 0 to 360.
    int p = std::clamp<int>(actualAngle, 0, PROGRESS_FULL_CIRCLE);
    if ((view->viewData->properties & PROGRESS_FULL) != 0) {
        p = PROGRESS_FULL_CIRCLE;
    }
    T_BITMAP* o = circleUntinted;
    T_BITMAP* m = circleTinted;
    const int w = o->imageHeader.widthActual;
    const int h = o->imageHeader.heightActual;
    const int cx = w / 2;
    const int cy = h / 2;
    int32_t s = 0;
    int32_t k = 0;
    // Turns a clockwise angle from the top into the usual one, counted anticlockwise from the
    // right: 0 becomes 90, 90 becomes 0 and 270 becomes 180. The results are scaled by 10000, so
    // with a radius of 100 an angle of 90 puts the point 100 pixels right of the centre.
    draw_getSinAndCos(static_cast<int16_t>((450 - p) % 360), &s, &k);
    // 0 degrees at the top, clockwise.
    const int px = cx + (k * circle->radiusHorizontal + 5000) / 10000;
    const int py = cy - (s * circle->radiusVertical + 5000) / 10000;
    const int q = point != nullptr ? point->imageHeader.widthActual / 2 : 0;

    // The ring is put together from rectangles cut at the point (px, py), with the later piece
    // covering the earlier one. In the first half of each quarter turn near the top or bottom the
    // cut follows px, near the sides it follows py.
    if (p < 45) {
        layer(o, x, y, 0, 0, w, h);
        layer(m, x, y, cx, 0, px - cx, q / 2 + py);
    } else if (p < 90) {
        layer(o, x, y, 0, 0, w, h);
        layer(m, x, y, cx, 0, w - cx, py);
    } else if (p < 135) {
        // Past 90 degrees the point is below the centre, so the tinted piece reaches into the
        // lower right quarter and must be drawn after the plain one.
        layer(o, x, y, cx, cy, w - cx, h - cy);
        layer(o, x, y, 0, 0, cx, h);
        layer(m, x, y, cx, 0, w - cx, py);
    } else if (p < 180) {
        layer(o, x, y, cx, cy, w - cx, h - cy);
        layer(o, x, y, 0, 0, cx, h);
        layer(m, x, y, cx, 0, w - cx, cy);
        layer(m, x, y, px, cy, w - px, h - cy);
    } else if (p < 225) {
        // Now px is left of the centre, and the tinted lower piece grows leftwards over the plain
        // left half.
        layer(o, x, y, 0, 0, cx, h);
        layer(m, x, y, cx, 0, w - cx, cy);
        layer(m, x, y, px, cy, w - px, h - cy);
    } else if (p < 270) {
        layer(o, x, y, 0, 0, cx, h);
        layer(m, x, y, cx, 0, w - cx, h);
        layer(m, x, y, 0, py, cx, h - py);
    } else if (p < 315) {
        layer(o, x, y, 0, 0, cx, cy);
        layer(m, x, y, cx, 0, w - cx, h);
        layer(m, x, y, 0, py, cx, h - py);
    } else if (p < 360) {
        // Near the end the order is reversed: the whole ring is tinted and the small rest between
        // the point and the top is covered with the plain one.
        layer(m, x, y, 0, 0, w, h);
        layer(o, x, y, px, 0, cx - px, py);
    } else {
        layer(m, x, y, 0, 0, w, h);
    }

    if (point != nullptr) {
        // Drawn last so that the point lies over the joint between the two rings.
        draw_image(point, clipping, static_cast<int16_t>(x + px - q),
                   static_cast<int16_t>(y + py - point->imageHeader.heightActual / 2), 255);
    }
}

const T_CHILD_METHODS circleMethods = {
    circleDraw, circleHandler, nullptr, nullptr, nullptr,
};

}  // namespace

void viewProgressCircleInit(T_VIEW* view) {
    if (view == nullptr || view->viewData == nullptr || view->childData == nullptr) {
        return;
    }
    const T_PROGRESS_CIRCLE_VIEW* circle = static_cast<const T_PROGRESS_CIRCLE_VIEW*>(view->childData);
    view->viewData->methods = &circleMethods;
    // The state belongs to the module and not to the view, so without this reset a new screen
    // would go on from the angle and speed of the last one.
    actualAngle = 0;
    targetAngle = 0;
    speed = 0;
    lastStep = msTicker.load();
    load(&point, circle->pointResourceIndex, circle->pointRgbFactor, true);
    load(&circleTinted, circle->circleResourceIndex, circle->circleRgbFactor, true);
    load(&circleUntinted, circle->circleResourceIndex, 0, false);
    // The plain ring gives the view its size, and circleDraw draws nothing without it.
    if (circleUntinted != nullptr) {
        view->viewData->width = circleUntinted->imageHeader.widthActual;
        view->viewData->height = circleUntinted->imageHeader.heightActual;
    } else {
        view->viewData->width = 0;
        view->viewData->height = 0;
    }
}

bool viewSetProgressCircleDegrees(int16_t degrees) {
    // Only the upper end is limited, as negative values are the spin mode. With a target of 360
    // already set, 400 changes nothing and returns false.
    const int16_t target = std::min(degrees, PROGRESS_FULL_CIRCLE);
    const bool changed = target != targetAngle;
    targetAngle = target;
    return changed;
}

// The angle reached so far, not the target that was set.
uint16_t viewGetProgressCircleDegrees() { return static_cast<uint16_t>(actualAngle); }

bool viewGetProgressCircleDone(const T_VIEW* view) {
    if (view == nullptr || view->viewData == nullptr || (view->viewData->properties & VIEW_VISIBLE) == 0) {
        return true;
    }
    // The target is tested as well because a spinning ring also passes 358 degrees, but its target
    // is negative.
    return actualAngle > 358 && targetAngle >= PROGRESS_FULL_CIRCLE;
}

void viewSetProgressCircleVisible(T_VIEW* view, bool visible) {
    if (view == nullptr || view->viewData == nullptr) {
        return;
    }
    if (visible) {
        view->viewData->properties |= VIEW_VISIBLE;
    } else {
        view->viewData->properties &= static_cast<uint16_t>(~VIEW_VISIBLE);
    }
}
