// The visualisation window's static layer: bevel, frame and punches.
#include "SynthOSDBackground.h"

#include "AllTools.h"

#include <algorithm>
#include <cmath>

namespace {

void RenderBevel(TDIB* Back, TDIB* Temp, const TOSDFrameInput& In) {
    const TOSDLayout& o = In.Layout;
    const Int32 b = o.Inner.Left;
    const TRect r = MakeRect(0, 0, o.BackWidth, o.BackHeight);
    const Int32 rings = In.BevelGlow ? b : 2;
    const Double q = In.BevelGlow ? 1.0 / (static_cast<Double>(In.BevelSize) + 1) : 1.0;
    const Double c = static_cast<Double>(In.BevelSize) - b + 1;
    Temp->SetSize(r.Width(), r.Height(), 32);
    const TOSDTarget* targets[2] = {&In.BevelBottom, &In.BevelTop};
    for (Int32 k = 0; k < 2; ++k) {
        const TOSDTarget& t = *targets[k];
        if (t.Color == 0) continue;
        Temp->FillRect(r, 0, 256);
        for (Int32 z = 0; z < rings; ++z) {
            const Double level = In.BevelGlow ? 16 * (std::pow(17.0, (z + c) * q) - 1) : 256 * (z + c);
            // Levels above 256 brighten the colour and saturate.
            Temp->FillRoundRect(MakeRect(z, z, r.Right - z, r.Bottom - z), o.Radius + b - z,
                                ColorScale(t.Color, Round(level)), 256, true, true, true, true);
        }
        const Double last = std::max(r.Height() - 1, 1);
        for (Int32 y = 0; y < r.Height(); ++y) {
            const Double f = k == 0 ? y / last : 1 - y / last; // bottom rises, top falls
            Temp->DrawBlend(Back, 0, y, MakeRect(0, y, r.Width(), y + 1), Round(f * t.Opacity * 255 / 256));
        }
    }
}

void RenderPunches(TDIB* Back, const TOSDFrameInput& In, TPixel Color) {
    const Int32 a = std::abs(In.PunchSize);
    const Int32 e = std::max(a, In.Margin);
    const TRect& c = In.Layout.Frame;
    const TRect p = MakeRect(c.Left + e, c.Top + e, c.Right - e, c.Bottom - e);
    if (p.Width() < a || p.Height() < a) return;
    const Int32 cols = (p.Width() - a) / (2 * a) + 1, rows = (p.Height() - a) / (2 * a) + 1;
    const Int32 x0 = p.Left + ((p.Width() - a) % (2 * a)) / 2, y0 = p.Top + ((p.Height() - a) % (2 * a)) / 2;
    const bool discs = In.PunchSize < 0 && a >= 3;
    for (Int32 j = 0; j < rows; ++j)
        for (Int32 i = 0; i < cols; ++i) {
            const Int32 x = x0 + 2 * a * i, y = y0 + 2 * a * j;
            if (discs)
                Back->Disc(static_cast<Single>((2 * x + a) / 2), static_cast<Single>((2 * y + a) / 2), 0,
                           static_cast<Single>((a + 1) / 2), Color, In.Punches.Opacity / 256.0f);
            else
                Back->FillRect(MakeRect(x, y, x + a, y + a), Color, In.Punches.Opacity);
        }
}

} // namespace

void OSDRenderFrame(TDIB* Back, TDIB* Temp, const TOSDFrameInput& In, const TDispMetrics& M) {
    const TOSDLayout& o = In.Layout;
    if (Back->GetWidth() != o.BackWidth || Back->GetHeight() != o.BackHeight) Back->SetSize(o.BackWidth, o.BackHeight, 32);
    Back->FillRect(MakeRect(0, 0, o.BackWidth, o.BackHeight), 0, 256);
    const Int32 b = o.Inner.Left;
    if (b > 0 && In.Background) RenderBevel(Back, Temp, In);
    if (b > 0) Back->IntersectClipRect(o.Inner, 0);
    if (!In.Background) return;
    const Int32 A = In.DragFactor;
    Back->FillRoundRect(o.Inner, o.Radius, ColorScale(In.Border.Color, A), In.Border.Opacity, true, true, true, true);
    Back->FillRoundRect(o.Frame, o.Radius + M.ScaleInt(3) - In.Margin, ColorScale(In.Back.Color, A), In.Back.Opacity, true,
                        true, true, true);
    if (In.PunchSize != 0) RenderPunches(Back, In, ColorScale(In.Punches.Color, A));
}

TPixel OSDMeterColor(Double v, const TPixel (&Slots)[5]) {
    const Double lo = std::pow(10.0, -6.0 / 20), hi = std::pow(10.0, 6.0 / 20);
    auto blend = [](TPixel From, TPixel To, Double F) { return ColorBlendUniform(To, From, Round(F * 256)); };
    if (v <= lo) return blend(Slots[0], Slots[1], v / lo);
    if (v <= 1) return blend(Slots[1], Slots[2], (v - lo) / (1 - lo));
    if (v <= hi) return blend(Slots[3], Slots[4], (v - 1) / (hi - 1));
    return Slots[4];
}

TOSDMeterBars OSDMeterBars(const TRect& View, const TRect& Inner, Int32 Margin, bool Background, const TDispMetrics& M) {
    TOSDMeterBars r;
    const Int32 s3 = M.ScaleInt(3);
    r.X0 = Background ? Inner.Left + 2 * (Margin - s3) + M.ScaleInt(7) : Inner.Left + M.ScaleInt(6);
    r.ViewLeft = View.Left;
    auto width = [&](Int32 w) { return (w - (w > M.ScaleInt(40) ? 2 : 0) - 1) / 2; };
    r.BarWidth = width(View.Right - r.X0);
    if (r.BarWidth > 26) {
        const Int32 k = std::min(r.BarWidth - M.ScaleInt(26), M.ScaleInt(19));
        if (k > 10) {
            r.ViewLeft = r.X0 + 2 * k;
            r.BarWidth -= k;
            r.Wide = true;
            return r;
        }
    }
    r.BarWidth = width(View.Width());
    return r;
}

void OSDRenderMeterBar(TDIB* Meter, Int32 BarWidth, Int32 H, Single Gain, Single Curve, const TPixel (&Slots)[5],
                       const TDispMetrics& M) {
    if (BarWidth <= 0 || H <= 0) return;
    const Int32 L = M.LineWidth;
    const Int32 e = M.ScaleInt(20) < BarWidth ? M.ScaleInt(3) + 1 : M.ScaleInt(3);
    for (Int32 y = 0; y < H; ++y) {
        const Single v = OSDDisplayToLevel(static_cast<Single>(H - y) / static_cast<Single>(H), vmMeter, Gain, Curve);
        const TPixel c = OSDMeterColor(v, Slots);
        Meter->FillRect(MakeRect(e, y, BarWidth - e, y + L), c, 256);
        // Darker edges with a bright line beside the flat middle, darker
        // towards the top and bottom.
        const Double fade = 1 - std::abs(y - H / 2.0) / H;
        auto* row = reinterpret_cast<TPixel*>(Meter->ScanLine(y));
        for (Int32 k = 1; k <= e; ++k) {
            const Double f = (k == e ? 1.25 : 1 - (std::pow(5.0, 1 - static_cast<Double>(k) / (e + 1)) - 1) * 0.25) * fade;
            const TPixel p = ColorScale(c, Round(256 * f));
            if (k - 1 < BarWidth) row[k - 1] = p;
            if (BarWidth - k >= 0) row[BarWidth - k] = p;
        }
    }
}
