#pragma once
// The progress circle: a ring that fills clockwise with a moving point
// while a drink is prepared, or spins while waiting. One circle per screen:
// the angles are module state, reset by every initialisation.
#include "views/views.h"

#include <cstdint>

struct T_PROGRESS_CIRCLE_VIEW {
    uint32_t circleRgbFactor;  // tint of the filled part of the ring
    uint32_t pointRgbFactor;   // tint of the point
    uint16_t circleResourceIndex;
    uint16_t pointResourceIndex;
    uint16_t radiusHorizontal;  // of the point's path
    uint16_t radiusVertical;
};

// Property bit: draw the ring full whatever the angle.
constexpr uint16_t PROGRESS_FULL = 0x8000;

// Animation limits.
constexpr uint16_t PROGRESS_STEP_MS = 30;   // at most one step this often
constexpr int16_t PROGRESS_SPEED_MIN = 3;
constexpr int16_t PROGRESS_SPEED_MAX = 18;
constexpr int16_t PROGRESS_FULL_CIRCLE = 360;

void viewProgressCircleInit(T_VIEW* view);
// Target angle, at most 360; a negative value -s spins endlessly at up to
// s degrees per step. True when the target changed.
bool viewSetProgressCircleDegrees(int16_t degrees);
uint16_t viewGetProgressCircleDegrees();
// Invisible, or past 358 degrees with a target of a full circle.
bool viewGetProgressCircleDone(const T_VIEW* view);
// Sets or clears VIEW_VISIBLE only.
void viewSetProgressCircleVisible(T_VIEW* view, bool visible);
