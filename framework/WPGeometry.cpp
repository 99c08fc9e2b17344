// portable: the borderless form's size limits, grid, snapping and position
// limits.
#include "WPGeometry.h"

#include <algorithm>

#include "AllTools.h"

namespace wpgeometry {

// The maximum is applied last, so it wins where the collapsed size is larger. With borders 4 + 4,
// a collapsed width of 100 and a maximum of 500, a width of 50 becomes 108 and 900 becomes 508.
void LimitWindowSize(const TSizingLimits& L, Int32& Width, Int32& Height) {
    const TRect& m = L.MinMax;
    // A form fixed along just one axis passes this test and is still limited on both.
    if (m.Left == m.Right && m.Top == m.Bottom) return;
    const Int32 bw = L.NCBorder.Left + L.NCBorder.Right, bh = L.NCBorder.Top + L.NCBorder.Bottom;
    // The lower bound is the collapsed size, so that a form can collapse.
    Width = std::min(bw + m.Right, std::max(Width, bw + L.CaptionSize.X));
    Height = std::min(bh + m.Bottom, std::max(Height, bh + L.CaptionSize.Y));
}

// Rounds down to the grid counted from Minimum: 150 with minimum 100 and step 16 gives 148.
// Maximum is applied last and may lie off the grid.
Int32 SnapClientSize(Int32 Size, Int32 Minimum, Int32 Maximum, Int32 Step) {
    // A step of 0 or less counts as 1, which also keeps the remainder from dividing by zero.
    Step = std::max(Step, 1);
    return std::min(Maximum, std::max(Minimum, Size - (Size - Minimum) % Step));
}

namespace {
// The size on the grid: B + V with V rounded to the nearest step (the
// remainder takes the sign of V), never below B.
Int32 GridSize(Int32 Size, Int32 Base, Int32 Step) {
    Step = std::max(Step, 1);
    // Base 100 and step 10: size 117 gives 5 + 17 = 22, cut to 20, so 120; size 114 gives 110.
    // Size 80 gives -15, cut to -10, and ends at 100.
    Int32 v = Step / 2 + (Size - Base);
    v -= v % Step;
    return Base + std::max(v, 0);
}
} // namespace

void AdjustSizingRect(Int32 Code, TRect& R, const TSizingLimits& L,
                      const std::function<void(Int32& Width, Int32& Height)>& CanResize, const TSnapTargets* Snap) {
    if (Code < 0 || Code > 8) return;
    if (Code != 0) {
        // The edge opposite the dragged one stays put. An axis that is not dragged keeps its left
        // or top edge and takes any change at the right or bottom.
        Int32 w = R.Width(), h = R.Height();
        if (CanResize) CanResize(w, h);
        if (MovesLeft(Code))
            R.Left = R.Right - w;
        else
            R.Right = R.Left + w;
        if (MovesTop(Code))
            R.Top = R.Bottom - h;
        else
            R.Bottom = R.Top + h;
    }

    if (Snap) {
        // Snapping works on a copy, because edges that don't move are pushed out to the infinite
        // values and must not reach R.
        TRect s = R;
        if (Code != 0) {
            if (!MovesLeft(Code)) s.Left = InfiniteLow;
            if (!MovesRight(Code)) s.Right = InfiniteHigh;
            if (!MovesTop(Code)) s.Top = InfiniteLow;
            if (!MovesBottom(Code)) s.Bottom = InfiniteHigh;
        }
        // The rectangle as it was before snapping goes into each call beside the snapped one; s,
        // dx and dy are shared by the forms and then the container.
        const TRect o = s;
        Int32 dx = Snap->Buffer, dy = Snap->Buffer;
        for (const TRect& t : Snap->Forms)
            SnapRectToRect(s, o, t, dx, dy);
        const TRect& c = Snap->Container;
        // The four areas around the container: its inner edges attract.
        const TRect around[4] = {
            {InfiniteLow, c.Top, c.Left, c.Bottom},
            {c.Left, InfiniteLow, c.Right, c.Top},
            {c.Right, c.Top, InfiniteHigh, c.Bottom},
            {c.Left, c.Bottom, c.Right, InfiniteHigh},
        };
        for (const TRect& a : around)
            SnapRectToRect(s, o, a, dx, dy);
        if (Code == 0) {
            R = s;
        } else {
            // On an axis with a grid step above 1 the snapped edges are dropped and the grid alone
            // sets the size.
            if (L.SizingSnap.X <= 1) {
                if (MovesLeft(Code)) R.Left = s.Left;
                if (MovesRight(Code)) R.Right = s.Right;
            }
            if (L.SizingSnap.Y <= 1) {
                if (MovesTop(Code)) R.Top = s.Top;
                if (MovesBottom(Code)) R.Bottom = s.Bottom;
            }
        }
    }
    if (Code == 0) return;

    // A pure left or right drag leaves the height alone. With a step of 1 GridSize just enforces
    // the frame plus the minimum client size.
    if (Code != 1 && Code != 2) {
        const Int32 h = GridSize(R.Height(), L.NCBorder.Top + L.NCBorder.Bottom + L.MinMax.Top, L.SizingSnap.Y);
        if (MovesBottom(Code))
            R.Bottom = R.Top + h;
        else
            R.Top = R.Bottom - h;
    }
    const Int32 w = GridSize(R.Width(), L.NCBorder.Left + L.NCBorder.Right + L.MinMax.Left, L.SizingSnap.X);
    if (MovesLeft(Code))
        R.Left = R.Right - w;
    else
        R.Right = R.Left + w;
}

void LimitPositionToArea(Int32& Left, Int32& Top, Int32 Width, const TRect& Area) {
    // For a width of 200 and an area from 0 to 1920, Left stays within -168 to 1888.
    Left = std::min(Area.Right - 32, std::max(Left, Area.Left - Width + 32));
    Top = std::min(Area.Bottom - 16, std::max(Top, Area.Top - 16));
}

TRect UnionOfWorkAreas(const TRect& Primary, const std::vector<TRect>& Monitors) {
    // Starting from the primary area gives a valid result for an empty monitor list.
    TRect u = Primary;
    for (const TRect& m : Monitors) {
        u.Left = std::min(u.Left, m.Left);
        u.Top = std::min(u.Top, m.Top);
        u.Right = std::max(u.Right, m.Right);
        u.Bottom = std::max(u.Bottom, m.Bottom);
    }
    return u;
}

} // namespace wpgeometry
