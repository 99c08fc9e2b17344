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
