// The shaped rectangle that TDIB::AddShapePath turns into a renderer path.
#pragma once

#include "BaseTypes.h"

// Corners are numbered 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
struct TBtnShape {
    Single Bounds[4] = {0, 0, 0, 0}; // left, top, right, bottom
    Single RadiusX[4] = {0, 0, 0, 0};
    Single RadiusY[4] = {0, 0, 0, 0};
    Single Tension[4] = {1, 1, 1, 1};
    Byte Kind[4] = {0, 0, 0, 0}; // 0 straight, 1 one cubic, 2..13 two cubics (CornerShapes)
};

// Six shape numbers t0..t5 for each corner kind 2..13.
extern const Single CornerShapes[12][6];
// 1 - 4 (sqrt 2 - 1) / 3: where a quarter circle's control points sit, as a
// fraction of the radius from the corner point.
extern const Double BezierArcFactor;
