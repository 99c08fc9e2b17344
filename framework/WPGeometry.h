// portable: the geometry rules of the borderless form: the size limits of
// its client area, the sizing grid, snapping of a moved or sized window
// rectangle to other forms and to the inner edges of its container, the
// position limit that keeps a form reachable and the union of the work areas.
#pragma once

#include <functional>
#include <vector>

#include "BaseTypes.h"

namespace wpgeometry {

// An edge switched off for snapping.
constexpr Int32 InfiniteLow = -1073741823;
constexpr Int32 InfiniteHigh = 1073741823;

// Sizing codes as the system numbers them: 0 a move, 1 left, 2 right, 3 top,
// 4 top-left, 5 top-right, 6 bottom, 7 bottom-left, 8 bottom-right.
inline bool MovesLeft(Int32 Code) { return Code == 1 || Code == 4 || Code == 7; }
inline bool MovesRight(Int32 Code) { return Code == 2 || Code == 5 || Code == 8; }
inline bool MovesTop(Int32 Code) { return Code == 3 || Code == 4 || Code == 5; }
inline bool MovesBottom(Int32 Code) { return Code == 6 || Code == 7 || Code == 8; }

// What the rules read of a form: frame widths, client limits (minimum
// width, minimum height, maximum width, maximum height), grid and the
// collapsed client size.
struct TSizingLimits {
    TRect NCBorder;
    TRect MinMax;
    TPoint SizingSnap{1, 1};
    TPoint CaptionSize;
};

// The window size kept within the frame plus the collapsed size and the
// frame plus the maximum client size; nothing for a form fixed both ways.
void LimitWindowSize(const TSizingLimits& L, Int32& Width, Int32& Height);

// A client size on the grid above the minimum, within the limits.
Int32 SnapClientSize(Int32 Size, Int32 Minimum, Int32 Maximum, Int32 Step);

// Snapping of one move or size: the distance and the rectangles to snap to
// (window rectangles of other forms), and the container whose inner edges
// attract the form.
struct TSnapTargets {
    Int32 Buffer = 8;
    std::vector<TRect> Forms;
    TRect Container;
};

// Applies the size limits (through CanResize, which gets the window size),
// the snapping (when Snap is given) and the sizing grid to the window
// rectangle R of a move (Code 0) or a size operation.
void AdjustSizingRect(Int32 Code, TRect& R, const TSizingLimits& L,
                      const std::function<void(Int32& Width, Int32& Height)>& CanResize, const TSnapTargets* Snap);

// Keeps 32 pixels of a form of this width inside Area horizontally and its
// top between 16 pixels above the area and 16 pixels above its bottom.
void LimitPositionToArea(Int32& Left, Int32& Top, Int32 Width, const TRect& Area);

// The bounding rectangle of the primary work area and every monitor's.
TRect UnionOfWorkAreas(const TRect& Primary, const std::vector<TRect>& Monitors);

} // namespace wpgeometry
