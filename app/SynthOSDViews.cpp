// The visualisation window's views.
#include "SynthOSDViews.h"

#include "AllTools.h"
#include "PixelRows.h"
#include "QuickFont.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr Double kPi = 3.14159265358979323846;
} // namespace

void OSDPaintMeterBar(TDIB* Back, TDIB* Meter, Int32 Channel, Int32 BarWidth, Int32 X, Int32 ViewTop, Single Level,
                      Single Hold, Int32 HoldRows) {
    if (!Meter || BarWidth <= 0) return;
    const Int32 h = Meter->GetHeight();
    // Levels above the bar's top (loud signals, high gain) stay at the top.
    Int32 f = std::clamp(h - Round(static_cast<Double>(Level) * h), 0, h);
    const Int32 g = std::clamp(h - Round(static_cast<Double>(Hold) * h), 0, h);
    const Int32 left = Channel * BarWidth;
    if (g < f - 2)
        Meter->CopyRectTo(Back, X, ViewTop + g, MakeRect(left, g, left + BarWidth, std::min(g + HoldRows, h)));
    else
        f = std::min(f, g);
    if (f < h) Meter->CopyRectTo(Back, X, ViewTop + f, MakeRect(left, f, left + BarWidth, h));
}

void OSDPaintVectorscope(TDIB* Back, const TOSDVectorInput& In, Single& Envelope) {
    if (!In.Samples || In.Frames <= 0) return;
    const Double cx = In.View.Left + In.View.Width() / 2.0, cy = In.View.Top + In.View.Height() / 2.0;
    const Double hx = In.View.Width() / 2.0, hy = In.View.Height() / 2.0;
    // A rotation by 45 degrees with the scale 1/sqrt 2 folded in.
    const Double s = std::sin(-kPi / 4), c = std::cos(-kPi / 4);
    const Double a = s * In.Gain * c, b = c * In.Gain * c;
    const Double q0 = In.Opacity / 512.0;
    if (In.Additive) Back->SetPenMode(pmAdd);
    // The bitmap's view made once for all the lines (taken after the pen mode).
    const raster::TSurface surface = Back->Surface();
    Single e = Envelope;
    Single px = 0, py = 0;
    for (Int32 k = 0; k < In.Frames; ++k) {
        const Single l = In.Samples[2 * k], r = In.Samples[2 * k + 1];
        e = std::max({e, std::abs(l), std::abs(r)}) * In.Decay;
        const Single q = static_cast<Single>(q0 * std::min(8.0 * e, 1.0));
        const Single x = static_cast<Single>(cx - l * b * hx - r * a * hx);
        const Single y = static_cast<Single>(cy - r * b * hy + l * a * hy);
        switch (In.Mode) {
        case 0:
            // Never joined to the previous paint's last point.
            if (k > 0) raster::LineAA(surface, px, py, x, y, In.Thickness, In.Color, 0x80008000, q);
            break;
        case 3: Back->Ring(x, y, In.TubeWidth, In.Thickness, In.Color, q, false); break;
        default: Back->Disc(x, y, In.TubeWidth, In.Thickness, In.Color, q); break;
        }
        px = x;
        py = y;
    }
    Envelope = e;
    if (In.Additive) Back->SetPenMode(pmNormal);
}

namespace {
// One piece of the spectrogram blended onto the back buffer at (X, Y) of its
// device context by the system. Its blend is needed only for translucent
// pixels: an opaque pixel comes out as itself and a clear one
// leaves the back buffer as it was, whatever the blend's rounding, so those
// columns are copied or skipped here and the system blends the column range
// holding the rest.
void BlendSpectroPiece(TDIB* Back, TDIB* Spectro, Int32 X, Int32 Y, TRect Src) {
    HDC dc = Back->DC();
    if (Spectro->BitCount() != 32 || Back->BitCount() != 32 || Back->GetEmpty() || Spectro->GetEmpty()) {
        Spectro->AlphaBlendToDC(dc, X, Y, Src, 255);
        return;
    }
    // The device context clips to the back buffer; so does the copy.
    const Int32 cl = std::max(0, -X), ct = std::max(0, -Y);
    const Int32 cr = std::max(0, X + Src.Width() - Back->GetWidth()),
                cb = std::max(0, Y + Src.Height() - Back->GetHeight());
    Src = MakeRect(Src.Left + cl, Src.Top + ct, Src.Right - cr, Src.Bottom - cb);
    X += cl;
    Y += ct;
    const Int32 w = Src.Width(), h = Src.Height();
    if (w <= 0 || h <= 0) return;
    auto source = [&] { return Spectro->PixelAddress(Src.Left - Spectro->OriginX(), Src.Top - Spectro->OriginY()); };
    Int32 first = 0, last = 0;
    FindMixedColumns(source(), w, h, Int32(Spectro->Stride()), first, last);
    if (first < last) {
        Spectro->AlphaBlendToDC(dc, X + first, Y, MakeRect(Src.Left + first, Src.Top, Src.Left + last, Src.Bottom), 255);
        GdiFlush();
    }
    // Addressed only now: the blend gives a picture in plain memory a device
    // context, which moves its pixels.
    const Byte* s = source();
    Byte* d = Back->PixelAddress(X - Back->OriginX(), Y - Back->OriginY());
    const Int32 ss = Int32(Spectro->Stride()), ds = Int32(Back->Stride());
    if (first > 0) CopyOpaquePixels(s, d, first, h, ss, ds);
    if (last < w) CopyOpaquePixels(s + 4 * last, d + 4 * last, w - last, h, ss, ds);
}
} // namespace

void OSDPaintSpectrogram(TDIB* Back, TDIB* Spectro, Int32 Column, const TRect& View) {
    if (!Spectro || !Back->DC()) return;
    const Int32 w = Spectro->GetWidth(), h = Spectro->GetHeight();
    Column = std::clamp(Column, 0, w);
    // Where our own rows are known to give the system's blend, they do both
    // pieces in one pass.
    TPoint at[2];
    TRect src[2];
    Int32 n = 0;
    if (Column < w) {
        at[n] = TPoint{View.Left, View.Top};
        src[n++] = MakeRect(Column, 0, w, h);
    }
    if (Column > 0) {
        at[n] = TPoint{View.Left + w - Column, View.Top};
        src[n++] = MakeRect(0, 0, Column, h);
    }
    if (n > 0 && Spectro->AlphaBlendOwnRows(Back, n, at, src)) return;
    if (Column < w) BlendSpectroPiece(Back, Spectro, View.Left, View.Top, MakeRect(Column, 0, w, h));
    if (Column > 0) BlendSpectroPiece(Back, Spectro, View.Left + w - Column, View.Top, MakeRect(0, 0, Column, h));
}

void OSDPaintOscilloscope(TDIB* Back, THQWAVScope* Scope, const TRect& View, const Int32 LaneY[2], Cardinal Color) {
    if (!Scope || !Scope->Sample()) return;
    const Int32 w = View.Width();
    const Int32 a = LaneY[0] - View.Top;
    // Tiny views leave no room for a lane; nothing to scale by.
    if (w <= 0 || View.Height() <= 0 || a <= 0) return;
    const Int32 frames = Scope->Sample()->Length;
    if (frames <= 0) return;
    const Double p = static_cast<Double>(frames) / w;
    const bool minMax = p >= Scope->FMinMaxThreshold;
    const Int32 lanes = Scope->FStereoSplit ? 2 : 1;
    for (Int32 i = 0; i < lanes; ++i) {
        const Int8 channel = static_cast<Int8>(Scope->FStereoSplit ? i : -1);
        if (minMax)
            Scope->DrawWaveMinMax(Back, View.Left, p, LaneY[i], a, Color, Scope->FOpacity, channel);
        else
            Scope->DrawWaveInterpolated(Back, View.Left, p, LaneY[i], a, Color, Scope->FOpacity, channel);
    }
}

TRect OSDPaintArea(const TRect& Layer, const TRect& Dirty, const TRect& View) {
    TRect part = Layer;
    IntersectRectInPlace(part, Dirty);
    if (RectIsEmpty(part)) part = TRect{0, 0, 0, 0};
    UnionRectInPlace(part, View);
    return RectIsEmpty(part) ? TRect{0, 0, 0, 0} : part;
}

void OSDPaintView(TDIB* Back, const TOSDViewState& S) {
    if (!Back || S.EdgeSizing) return;
    const TRect kept = Back->GetClipRect();
    if (Back->SetClipToIntersection(kept, S.View, 3)) {
        switch (S.Mode) {
        case vmOscilloscope: OSDPaintOscilloscope(Back, S.Scope, S.View, S.LaneY, S.WaveColor); break;
        case vmSpectrum: OSDPaintSpectrogram(Back, S.Spectro, S.SpectroColumn, S.View); break;
        case vmMeter:
            for (Int32 i = 0; i < 2; ++i)
                OSDPaintMeterBar(Back, S.Meter, i, S.BarWidth, i == 0 ? S.View.Left : S.View.Right - S.BarWidth,
                                 S.View.Top, S.Level[i], S.Hold[i], S.HoldRows);
            break;
        case vmVectorscope:
            if (S.Envelope) {
                TOSDVectorInput in = S.Vector;
                in.View = S.View;
                OSDPaintVectorscope(Back, in, *S.Envelope);
            }
            break;
        default: break;
        }
    }
    Back->SetClip(kept, 3);
}

void OSDPaintOverlays(TDIB* Back, const TRect& Area, const TOSDOverlayInput& In, const TDispMetrics& M) {
    const TRect kept = Back->GetClipRect();
    if (!Back->SetClipToIntersection(kept, Area, 3)) {
        Back->SetClip(kept, 3);
        return;
    }
    const TRect& band = In.HintBand;
    if (band.Top != INT_MAX) {
        const Int32 L = M.LineWidth, s5 = M.ScaleInt(5);
        Int64 o = In.HintLocation.Opacity;
        // Faded out as the line nears the inner rectangle's top or bottom.
        const Int64 k = std::max<Int64>(static_cast<Int64>(In.Inner.Top) - band.Top + 40,
                                        static_cast<Int64>(band.Bottom) - In.Inner.Bottom + 40);
        if (k > 0) o = o * (32 - k) / 32;
        if (o > 0) {
            const Int32 op = static_cast<Int32>(o);
            Back->FillRoundRect(MakeRect(band.Left, band.Top - s5, band.Right, band.Bottom + s5),
                                Round((s5 - L) * static_cast<Double>(In.CornerScale)), In.HintLocation.Color, op / 3,
                                true, true, true, true);
            Back->FillRect(MakeRect(band.Left + s5, band.Top, band.Right - s5, band.Bottom), In.HintLocation.Color, op);
            if (In.GlowMarks && !In.GlowMarks->empty()) {
                Double l = 0;
                for (Int32 mark : *In.GlowMarks)
                    l = std::max(l, 1 - std::abs(static_cast<Double>(band.Top) - mark) * In.GlowFalloff);
                if (l > 0) {
                    const Single r = static_cast<Single>(25 * l), a = static_cast<Single>(In.Glow.Opacity / 256.0 * l);
                    const Single y = static_cast<Single>(band.Top);
                    Back->Glow(static_cast<Single>(band.Left + s5), y, 0, r, In.Glow.Color, a, 8);
                    Back->Glow(static_cast<Single>(band.Right - s5 - L), y, 0, r, In.Glow.Color, a, 8);
                }
            }
        }
    }
    if (!In.HintText.empty() && In.Hint.Opacity > 0 && In.HintFont) {
        TRect r = In.HintRect;
        Back->TextRectQF(In.HintFont, In.HintText, r, 0x22851, In.Hint.Color, In.Hint.Opacity);
    }
    Back->SetClip(kept, 3);
}

TRect OSDPaintReflection(TDIB* Back, Int32 FormHeight, const TRect& Area, Int32 Reflection) {
    const Int32 n = Back->GetHeight() - FormHeight;
    const Int32 left = std::max(Area.Left, 0), right = std::min(Area.Right, Back->GetWidth());
    // The mirror rows of the form rows in Area: row FormHeight - 1 - i
    // shows at FormHeight + i.
    const Int32 first = std::max(FormHeight - Area.Bottom, 0), last = std::min(FormHeight - Area.Top, n);
    if (Reflection == 0 || n <= 0 || right <= left || first >= last) return TRect{0, 0, 0, 0};
    for (Int32 i = first; i < last; ++i) {
        const Int32 f = std::max(Round((1 - static_cast<Double>(i) / n) * Reflection), 0);
        ScaleBytes(Back->PixelAddress(left, FormHeight - 1 - i), Back->PixelAddress(left, FormHeight + i),
                   right - left, static_cast<Cardinal>(f));
    }
    return MakeRect(left, FormHeight + first, right, FormHeight + last);
}
