// portable: the visualisation window's geometry.
#include "SynthOSDLayout.h"

#include <algorithm>
#include <cmath>

// Turns the window's size, options and display scale into margins, rectangles, lane positions and
// blur data, and converts levels to display heights and back. OSDLayout works inwards from the
// bevel to the frame and view. Its blur rectangle and corner are meant for OSDBlurRegion, with a
// corner of -1 standing for no frame. The two level functions undo each other for a nonzero gain,
// so they have to change together.
Int32 OSDInnerMargin(Int32 Width, Int32 Height, bool MiniView, bool HasInstance, const TDispMetrics& M) {
    Int32 a = 7;
    if (!MiniView) a = 8 + std::min((std::min(Width, Height) - M.ScaleInt(41)) / 50, 6);
    return HasInstance ? M.ScaleInt(a) : a;
}

TRect OSDWindowMargins(Int32 Height, Int32 Reflection, Int32 BevelWidth) {
    if (Reflection > 0) return MakeRect(0, 0, 0, std::min(std::max(Height / 3, 0), 100));
    return MakeRect(BevelWidth, BevelWidth, BevelWidth, BevelWidth);
}

static TRect Inset(const TRect& R, Int32 dx, Int32 dy) { return MakeRect(R.Left + dx, R.Top + dy, R.Right - dx, R.Bottom - dy); }

TOSDLayout OSDLayout(const TOSDLayoutInput& In, const TDispMetrics& M) {
    TOSDLayout o;
    const Int32 b = In.BevelWidth, m = In.Margin, t = In.Margin, L = M.LineWidth;
    const Int32 s3 = M.ScaleInt(3);
    o.BackWidth = In.Width + 2 * b;
    o.BackHeight = In.Height + 2 * b;
    o.Inner = MakeRect(b, b, In.Width + b, In.Height + b);
    o.View = o.Inner;

    // Unscaled, a margin of 9 gives 9 + 10 - 3 = 16 at corner scale 1. The radius is then held to
    // a quarter of the shorter side.
    Int32 c = Round((t + M.ScaleInt(10) - s3) * static_cast<Double>(In.CornerScale));
    if (c < 1) c = 0;
    o.Radius = std::min(std::min(o.BackWidth, o.BackHeight) / 4, c);

    o.Frame = Inset(o.Inner, m - s3, t - s3);

    if (In.Background) {
        const Int32 p = t - s3;
        switch (In.ViewMode) {
        case vmOscilloscope: o.View = Inset(o.View, L, 0); break;
        case vmSpectrum: o.View = Inset(o.View, p, p); break;
        case vmMeter: {
            o.View = Inset(o.View, p + L, p + M.ScaleInt(6));
            // Narrows the meter by up to s3 a side, but not below 50 scaled pixels: unscaled, a
            // width of 54 loses 2 a side.
            const Int32 k = std::min(s3, std::max((o.View.Width() - M.ScaleInt(50)) / 2, 0));
            o.View = Inset(o.View, k, 0);
            break;
        }
        default: break;
        }
    }

    o.LabelHeight = (o.View.Height() < M.ScaleInt(150) || In.ViewMode == vmMeter) ? M.ScaleInt(11) - L : M.ScaleInt(11);

    const Int32 h = o.View.Height() / 2;
    // A separation of 1000 moves each lane by half of h, to a quarter and three quarters of the
    // view. The lower bound of 0 keeps the lanes from crossing at -1.
    const Int32 d = static_cast<Int32>(std::max<Int64>(static_cast<Int64>(h) * In.OSep / 2000, 0));
    o.LaneY[0] = o.View.Top + h - d;
    o.LaneY[1] = o.View.Top + h + d;

    o.HintRect = MakeRect(o.Frame.Left + M.ScaleInt(4), o.Frame.Top + M.ScaleInt(4), o.Frame.Right - M.ScaleInt(7),
                          o.Frame.Bottom - M.ScaleInt(5));

    if (In.Background) {
        o.HasHintBand = true;
        o.HintBandLeft = o.Frame.Left + 2;
        o.HintBandRight = o.Frame.Right - 2;
        o.BlurRect = o.Inner;
        // Radius 0 gives 1, which OSDBlurRegion takes as a plain rectangle.
        o.BlurCorner = std::max(2 * o.Radius + 1, 0);
    }
    return o;
}

TOSDBlurRegion OSDBlurRegion(const TOSDBlurInput& In) {
    TOSDBlurRegion r;
    if (In.BlurCorner < 0 || !In.BlurBehind || In.Animating || In.Loading) return r;
    r.Enabled = true;
    if (In.BlurCorner > 1) {
        const Int32 e = In.BorderOpaque ? 2 : 0;
        r.Rounded = true;
        // CreateRoundRectRgn leaves out the last column and row, hence the + 1. An opaque border
        // pulls each side in by 2, so the diameter shrinks by 4.
        r.Rect = MakeRect(In.BlurRect.Left + e, In.BlurRect.Top + e, In.BlurRect.Right - e + 1, In.BlurRect.Bottom - e + 1);
        r.Diameter = std::max(In.BlurCorner - 2 * e, 0);
    } else {
        r.Rect = In.BlurRect;
    }
    return r;
}

static bool Bends(Int32 ViewMode) { return ViewMode == vmSpectrum || ViewMode == vmMeter; }

Single OSDLevelToDisplay(Single X, Int32 ViewMode, Single Gain, Single Curve) {
    Double y = static_cast<Double>(X) * Gain;
    if (!Bends(ViewMode)) return static_cast<Single>(y);
    // Level 1 stays at 1 for any curve while quieter levels rise: with curve 9, 0.1 becomes about
    // 0.28 before the factor 0.8.
    if (Curve > 0) y = std::log(y * Curve + 1) / std::log(static_cast<Double>(Curve) + 1);
    return static_cast<Single>(0.8 * y);
}

Single OSDDisplayToLevel(Single Y, Int32 ViewMode, Single Gain, Single Curve) {
    // No gain would divide by zero: every level shows at the bottom.
    if (Gain == 0) return 0;
    if (!Bends(ViewMode)) return static_cast<Single>(static_cast<Double>(Y) / Gain);
    // 1.25 undoes the factor 0.8 before the curve is reversed.
    Double x = 1.25 * Y;
    if (Curve > 0) x = (std::exp(x * std::log(static_cast<Double>(Curve) + 1)) - 1) / Curve;
    return static_cast<Single>(x / Gain);
}
