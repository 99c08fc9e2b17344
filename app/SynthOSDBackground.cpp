// The visualisation window's static layer: bevel, frame and punches.
#include "SynthOSDBackground.h"

#include "AllTools.h"
#include "PixelRows.h"
#include "QuickFont.h"
#include "SoundProcs.h"
#include "SysUtils.h"
#include "quorin/IAggRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds each bevel colour in Temp as nested rounded rectangles that get brighter towards the
// inside, then lays Temp over Back row by row with a vertical ramp. The bottom colour goes first,
// so the top colour lies over it.
void RenderBevel(TDIB* Back, TDIB* Temp, const TOSDFrameInput& In) {
    const TOSDLayout& o = In.Layout;
    const Int32 b = o.Inner.Left;
    const TRect r = MakeRect(0, 0, o.BackWidth, o.BackHeight);
    const Int32 rings = In.BevelGlow ? b : 2;
    // With the glow, the exponent (z + c) * q stays below 1, which keeps the level under 16 * (17
    // - 1) = 256. For BevelSize 4 and b = 4, c is 1 and q is 0.2: ring 0 gets about 12 and ring 3
    // about 138. A border narrower than BevelSize raises c, so the curve starts further up instead
    // of being squeezed.
    const Double q = In.BevelGlow ? 1.0 / (static_cast<Double>(In.BevelSize) + 1) : 1.0;
    const Double c = static_cast<Double>(In.BevelSize) - b + 1;
    Temp->SetSize(r.Width(), r.Height(), 32);
    const TOSDTarget* targets[2] = {&In.BevelBottom, &In.BevelTop};
    for (Int32 k = 0; k < 2; ++k) {
        const TOSDTarget& t = *targets[k];
        if (t.Color == 0) continue;
        // Temp still holds the previous colour's rings on the second pass, so it is cleared each
        // time.
        Temp->FillRect(r, 0, 256);
        // Each ring is filled whole and the next covers all but its outer pixel. The radius
        // shrinks with z, so the corners stay concentric and would meet o.Radius at the inner
        // rectangle.
        for (Int32 z = 0; z < rings; ++z) {
            const Double level = In.BevelGlow ? 16 * (std::pow(17.0, (z + c) * q) - 1) : 256 * (z + c);
            // Levels above 256 brighten the colour and saturate.
            Temp->FillRoundRect(MakeRect(z, z, r.Right - z, r.Bottom - z), o.Radius + b - z,
                                ColorScale(t.Color, Round(level)), 256, true, true, true, true);
        }
        // At least 1, so a picture one row high does not divide by zero.
        const Double last = std::max(r.Height() - 1, 1);
        for (Int32 y = 0; y < r.Height(); ++y) {
            const Double f = k == 0 ? y / last : 1 - y / last; // bottom rises, top falls
            // The opacity differs from row to row, so each row is blended by itself. The factor
            // 255/256 caps a full opacity of 256 at 255.
            Temp->DrawBlend(Back, 0, y, MakeRect(0, y, r.Width(), y + 1), Round(f * t.Opacity * 255 / 256));
        }
    }
}

// Fills the frame with a centred grid of squares or discs of size a, spaced a apart. PunchSize
// must not be 0, since the pitch 2 * a is a divisor; its sign selects the shape.
void RenderPunches(TDIB* Back, const TOSDFrameInput& In, TPixel Color) {
    const Int32 a = std::abs(In.PunchSize);
    const Int32 e = std::max(a, In.Margin);
    const TRect& c = In.Layout.Frame;
    const TRect p = MakeRect(c.Left + e, c.Top + e, c.Right - e, c.Bottom - e);
    // Leaves when not even one punch fits, which also keeps the differences below from going
    // negative.
    if (p.Width() < a || p.Height() < a) return;
    // The last punch needs no gap after it, hence the - a and + 1. With a = 4 and a width of 50,
    // cols is 46 / 8 + 1 = 6. They take up 44 pixels, and the remaining 6 are halved to start 3
    // pixels in.
    const Int32 cols = (p.Width() - a) / (2 * a) + 1, rows = (p.Height() - a) / (2 * a) + 1;
    const Int32 x0 = p.Left + ((p.Width() - a) % (2 * a)) / 2, y0 = p.Top + ((p.Height() - a) % (2 * a)) / 2;
    // Below three pixels a negative size still gives squares.
    const bool discs = In.PunchSize < 0 && a >= 3;
    for (Int32 j = 0; j < rows; ++j)
        for (Int32 i = 0; i < cols; ++i) {
            const Int32 x = x0 + 2 * a * i, y = y0 + 2 * a * j;
            // The disc's centre and radius are divided as integers before the cast: a = 5 gives a
            // centre at x + 2 and a radius of 3. Disc takes its opacity as a fraction, FillRect on
            // the 0..256 scale.
            if (discs)
                Back->Disc(static_cast<Single>((2 * x + a) / 2), static_cast<Single>((2 * y + a) / 2), 0,
                           static_cast<Single>((a + 1) / 2), Color, In.Punches.Opacity / 256.0f);
            else
                Back->FillRect(MakeRect(x, y, x + a, y + a), Color, In.Punches.Opacity);
        }
}

} // namespace

// Draws the bevel first, then narrows Back's clip to the inner rectangle and fills border, frame
// and punches inside it. The narrowed clip is left in place on return, so whatever the caller
// draws next is also held inside; the caller has to reset it.
void OSDRenderFrame(TDIB* Back, TDIB* Temp, const TOSDFrameInput& In, const TDispMetrics& M) {
    const TOSDLayout& o = In.Layout;
    // The picture is kept between renders when its size still fits, so its old content must be
    // cleared in any case.
    if (Back->GetWidth() != o.BackWidth || Back->GetHeight() != o.BackHeight) Back->SetSize(o.BackWidth, o.BackHeight, 32);
    Back->FillRect(MakeRect(0, 0, o.BackWidth, o.BackHeight), 0, 256);
    const Int32 b = o.Inner.Left;
    if (b > 0 && In.Background) RenderBevel(Back, Temp, In);
    if (b > 0) Back->IntersectClipRect(o.Inner, 0);
    // Without a background the picture stays fully transparent, but the clip above has already
    // been set for the labels and rulers to come.
    if (!In.Background) return;
    const Int32 A = In.DragFactor;
    Back->FillRoundRect(o.Inner, o.Radius, ColorScale(In.Border.Color, A), In.Border.Opacity, true, true, true, true);
    // The frame lies Margin inside the border, so its corner radius is reduced to match, less a
    // scaled 3: radius 10 and margin 6 give 7 at a scale of 1.
    Back->FillRoundRect(o.Frame, o.Radius + M.ScaleInt(3) - In.Margin, ColorScale(In.Back.Color, A), In.Back.Opacity, true,
                        true, true, true);
    // The test for 0 is what RenderPunches relies on for its divisions.
    if (In.PunchSize != 0) RenderPunches(Back, In, ColorScale(In.Punches.Color, A));
}

// Maps a linear level to the gradient, with corners at -6 dB (about 0.501), 0 dB (1) and +6 dB
// (about 1.995). Slots 2 and 3 both belong to 0 dB: the colour reaches slot 2 at exactly 1 and
// jumps to slot 3 just above it, so overload shows as a hard edge. A level of 0.75 lies about
// halfway between slots 1 and 2, a weight of 128 out of 256.
TPixel OSDMeterColor(Double v, const TPixel (&Slots)[5]) {
    const Double lo = std::pow(10.0, -6.0 / 20), hi = std::pow(10.0, 6.0 / 20);
    auto blend = [](TPixel From, TPixel To, Double F) { return ColorBlendUniform(To, From, Round(F * 256)); };
    if (v <= lo) return blend(Slots[0], Slots[1], v / lo);
    if (v <= 1) return blend(Slots[1], Slots[2], (v - lo) / (1 - lo));
    if (v <= hi) return blend(Slots[3], Slots[4], (v - 1) / (hi - 1));
    return Slots[4];
}

// Decides whether the dB scale gets a column of its own left of the two bars. X0 and Wide depend
// on View.Right but not on View.Left, so calling this again after the view's left edge has moved
// gives the same X0 and Wide.
TOSDMeterBars OSDMeterBars(const TRect& View, const TRect& Inner, Int32 Margin, bool Background, const TDispMetrics& M) {
    TOSDMeterBars r;
    const Int32 s3 = M.ScaleInt(3);
    r.X0 = Background ? Inner.Left + 2 * (Margin - s3) + M.ScaleInt(7) : Inner.Left + M.ScaleInt(6);
    r.ViewLeft = View.Left;
    // Half of what remains after one spare pixel and, in views wider than a scaled 40, a further
    // gap of 2 between the bars.
    auto width = [&](Int32 w) { return (w - (w > M.ScaleInt(40) ? 2 : 0) - 1) / 2; };
    r.BarWidth = width(View.Right - r.X0);
    if (r.BarWidth > 26) {
        // Each bar gives up k pixels and the scale gains 2 * k, so the total stays the same. At a
        // scale of 1, 120 pixels right of X0 give bars of 58; k is min(32, 19) = 19, so the view
        // starts at X0 + 38 and the bars shrink to 39. A k of 10 or less is too little for a
        // column.
        const Int32 k = std::min(r.BarWidth - M.ScaleInt(26), M.ScaleInt(19));
        if (k > 10) {
            r.ViewLeft = r.X0 + 2 * k;
            r.BarWidth -= k;
            r.Wide = true;
            return r;
        }
    }
    // No separate column: the bars share the whole view, and MeterScale writes its labels over
    // them.
    r.BarWidth = width(View.Width());
    return r;
}

// Paints one fully lit bar into the left BarWidth columns of Meter, each row in the colour of the
// level it stands for. Gain and Curve must be those used for the scale, or the colours no longer
// match the labels.
void OSDRenderMeterBar(TDIB* Meter, Int32 BarWidth, Int32 H, Single Gain, Single Curve, const TPixel (&Slots)[5],
                       const TDispMetrics& M) {
    if (BarWidth <= 0 || H <= 0) return;
    const Int32 L = M.LineWidth;
    const Int32 e = M.ScaleInt(20) < BarWidth ? M.ScaleInt(3) + 1 : M.ScaleInt(3);
    for (Int32 y = 0; y < H; ++y) {
        // Row 0 is display value 1 and the last row is 1 / H, so the display value 0 is not
        // reached.
        const Single v = OSDDisplayToLevel(static_cast<Single>(H - y) / static_cast<Single>(H), vmMeter, Gain, Curve);
        const TPixel c = OSDMeterColor(v, Slots);
        // Fills L rows although the loop moves by one; the next pass overwrites the surplus.
        Meter->FillRect(MakeRect(e, y, BarWidth - e, y + L), c, 256);
        // Darker edges with a bright line beside the flat middle, darker
        // towards the top and bottom.
        const Double fade = 1 - std::abs(y - H / 2.0) / H;
        auto* row = reinterpret_cast<TPixel*>(Meter->ScanLine(y));
        for (Int32 k = 1; k <= e; ++k) {
            // With e = 3, the factors from the outside in are about 0.41, 0.69 and 1.25 at
            // mid-height. The fade takes them down to half at the top row.
            const Double f = (k == e ? 1.25 : 1 - (std::pow(5.0, 1 - static_cast<Double>(k) / (e + 1)) - 1) * 0.25) * fade;
            const TPixel p = ColorScale(c, Round(256 * f));
            // A bar can be narrower than its edge, so both writes are bounded to the bar. They go
            // straight into the row, where no clip would catch them.
            if (k - 1 < BarWidth) row[k - 1] = p;
            if (BarWidth - k >= 0) row[BarWidth - k] = p;
        }
    }
}

// ---- the whole static layer

namespace {

constexpr Double kPi = 3.14159265358979323846;
// Added to the text flags, it makes TextRectQF put the measured rectangle into its rectangle
// argument. The literals 0x120010 and 0x120011 in SpectrumScale already contain it.
constexpr Int32 kMeasure = 0x100000;


// Everything one render shares.
struct TStaticPass {
    // OSDRenderStatic fills this struct by position, so the order of the fields must match its
    // initialiser.
    TDIB* Back;
    TDIB* Temp;
    const TOSDStaticInput& In;
    TOSDStaticOutput& Out;
    const TDispMetrics& M;
    // L is the line width, m and t both hold the frame's Margin, r is the layout's radius and A
    // the drag factor that dims colours.
    Int32 L, m, t, r, A;
    TRect I, C;
    const TOSDTarget& Target(Int32 Slot) const { return In.Targets[Slot]; }
    Int32 S(Int32 N) const { return M.ScaleInt(static_cast<Single>(N)); }
    // Both conversions use the view mode, gain and curve of this render, which keeps rulers and
    // labels on one scale.
    Single Display(Single Level) const { return OSDLevelToDisplay(Level, In.ViewMode, In.Gain, In.Curve); }
    Single Level(Single Display) const { return OSDDisplayToLevel(Display, In.ViewMode, In.Gain, In.Curve); }

    // Draws Text in Box and gives back the rectangle the text engine
    // measured for it, which the render also records.
    TRect Text(TQuickFont* Font, const String& Text, const TRect& Box, Int32 Flags, TPixel Color, Int32 Opacity) {
        // The engine changes the rectangle it is given, so measuring and drawing each get a copy
        // of Box.
        TRect measured = Box;
        if (!Font) return TRect{0, 0, 0, 0};
        Back->TextRectQF(Font, Text, measured, Flags | kMeasure, Color, Opacity);
        // At opacity 0 nothing is drawn, but the label is still measured and recorded.
        if (Opacity > 0) {
            TRect box = Box;
            Back->TextRectQF(Font, Text, box, Flags & ~0x300000, Color, Opacity);
        }
        Out.Labels.push_back({Text, measured});
        return measured;
    }
    // A per-pixel blend inside Back's clip.
    void Blend(Int32 X, Int32 Y, TPixel Color, Int32 Opacity) {
        const TRect c = Back->GetClipRect();
        if (X >= c.Left && X < c.Right && Y >= c.Top && Y < c.Bottom) Back->BlendPixel(X, Y, Color, Opacity);
    }
    // The fade of a scale towards the ends of its view.
    Int32 Fade(Int32 Y, Double Yc, Int32 O) const {
        // Full opacity at Yc, falling in a straight line to almost nothing at the view's top. With
        // the top at 0, Yc at 100 and S(2) = 2, the span is 102, so an opacity of 256 drops to 5
        // at row 0. The lower half mirrors this only because callers pass the middle as Yc.
        const Double span = Yc - Out.View.Top + S(2);
        if (span <= 0) return O;
        return Round(O - std::abs(Y - Yc) * O / span);
    }
};

// Alpha must be 0..255: 256 would be shifted out of the top byte and leave the colour transparent.
TPixel WithAlpha(TPixel C, Int32 Alpha) { return (C & 0x00FFFFFFu) | (static_cast<TPixel>(Alpha) << 24); }
// Red and blue exchanged, for the vector renderer.
TPixel SwapRedBlue(TPixel C) { return (C & 0xFF00FF00u) | ((C >> 16) & 0xFFu) | ((C & 0xFFu) << 16); }

// The colour at full colour opacity: its hue, lightness and saturation.
TPixel Unpremultiplied(TPixel C) {
    // Divides each channel by the alpha with rounding: at alpha 128, a channel of 64 becomes (64 *
    // 255 + 64) / 128 = 128. Alpha 0 would divide by zero, so there the channels are kept and only
    // the alpha is made full.
    const Cardinal a = C >> 24;
    if (a == 0 || a == 255) return C | 0xFF000000u;
    auto ch = [&](Int32 Shift) { return std::min<Cardinal>(255, (((C >> Shift) & 0xFFu) * 255 + a / 2) / a) << Shift; };
    return ch(0) | ch(8) | ch(16) | 0xFF000000u;
}

// Moves the view's left edge to make room for the scale, draws the lit bar into the left half of
// Meter, and blends the unlit bars into Back using the lit bar's alpha as a mask. The later passes
// depend on the changed view.
void MeterBarsAndSilhouettes(TStaticPass& P, TDIB* Meter) {
    const TOSDStaticInput& In = P.In;
    const TOSDMeterBars bars = OSDMeterBars(P.Out.View, P.I, P.m, In.Frame.Background, P.M);
    P.Out.View.Left = bars.ViewLeft;
    // Too narrow for a bar: no bars rather than a negative picture.
    const Int32 h = std::max(P.Out.View.Height(), 0);
    P.Out.BarWidth = h > 0 ? std::max(bars.BarWidth, 0) : 0;
    const Int32 w = P.Out.BarWidth;
    // Meter holds two bars side by side. It is resized before the early return, so a view without
    // bars does not keep an old picture.
    if (Meter->GetWidth() != 2 * w || Meter->GetHeight() != h) Meter->SetSize(2 * w, h, 32);
    if (w <= 0 || h <= 0) return;
    Meter->FillRect(MakeRect(0, 0, 2 * w, h), 0, 256);
    TPixel slots[5];
    for (Int32 i = 0; i < 5; ++i) slots[i] = P.Target(osMeterGradient + i).Color;
    OSDRenderMeterBar(Meter, w, h, In.Gain, In.Curve, slots, P.M);
    const TOSDTarget& bg = P.Target(osMeterBackground);
    if (!In.Frame.Background || bg.Opacity <= 0) return;
    const TPixel c = ColorScale(bg.Color, P.A);
    const TRect& v = P.Out.View;
    for (Int32 y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const TPixel*>(Meter->ScanLine(y));
        for (Int32 x = 0; x < w; ++x) {
            // The + 1 lets an opaque pixel pass the target's opacity unchanged: (255 + 1) * 128 /
            // 256 = 128.
            const Int32 op = static_cast<Int32>(((row[x] >> 24) + 1) * bg.Opacity / 256);
            P.Blend(v.Left + x, v.Top + y, c, op);
            // The right bar is the mirror image of the left one.
            P.Blend(v.Right - x - 1, v.Top + y, c, op);
        }
    }
}

// Lays two sheens over the frame: one fading in towards the bottom, built in Temp, and one fading
// out from the top, drawn by the vector renderer.
void Reflections(TStaticPass& P) {
    const TRect& I = P.I;
    const Int32 s3 = P.S(3);
    const TOSDTarget& bottom = P.Target(osReflectionBottom);
    const Int32 ob = bottom.Opacity * P.A / 256;
    if (ob > 0) {
        const Int32 d = Round((P.t - s3) * 1.4);
        // At least 2 * d + 2 rows high, so a low window still gets a band.
        TRect R = MakeRect(0, 0, I.Width() - 2 * d, std::max(Round(I.Height() * 0.4), 2 * d + 2));
        if (!RectIsEmpty(R)) {
            TDIB* T = P.Temp;
            T->SetSize(R.Width(), R.Height(), 32);
            T->FillRect(R, 0, 256);
            T->FillRoundRect(R, P.r - d, ColorScale(bottom.Color, P.A), 256, true, true, true, true);
            const Double last = R.Bottom - 1;
            for (Int32 y = 0; y < R.Bottom; ++y) {
                // 0 at the top, the opacity at the bottom.
                const Double f = (std::pow(51.0, y / last) - 1) * ob / 50;
                auto lane = [](Int32 V) { return static_cast<Word>(std::clamp(V, 0, 0xFFFF)); };
                // The channels are rounded from slightly shifted values so they do not all step at
                // the same row, which softens banding. For f = 10.4 the lanes are 10, 11, 10 and
                // 11. At f near 0 the shifted value can be negative, which the clamp keeps out of
                // the unsigned lane.
                const UInt64 factors =
                    PackLanes(lane(Round(f - 1.0 / 3)), lane(Round(f + 1.0 / 3)), lane(Round(f)), lane(Round(f + 1.0 / 3)));
                ScalePixelChannels(T->ScanLine(y), T->ScanLine(y), R.Width(), factors);
            }
            T->DrawAlpha(P.Back, d + I.Left, I.Bottom - R.Bottom - d, R, 256);
        }
    }
    const TOSDTarget& top = P.Target(osReflectionTop);
    if (top.Opacity > 0) {
        const Int32 d = Round((P.t - s3) * 0.6);
        TRect R = MakeRect(0, 0, I.Width() - 2 * d, Round(I.Height() * 0.6));
        if (!RectIsEmpty(R)) {
            R = MakeRect(R.Left + d + I.Left, R.Top + d + I.Left, R.Right + d + I.Left, R.Bottom + d + I.Left);
            // Without a renderer the upper sheen is simply left out.
            if (IAggRenderer* g = P.Back->Renderer()) {
                P.Back->SyncRenderer();
                // Opacity runs to 256 but an alpha byte ends at 255, so the full value is capped
                // before WithAlpha shifts it.
                const Int32 a = std::min(top.Opacity, 255);
                const TPixel c = SwapRedBlue(top.Color);
                g->NoLine();
                g->LinearGradient(R.Left, R.Top, R.Left, R.Bottom, aggFillPaint);
                // Runs from the target's alpha at the top to 15 percent of it at the bottom, for
                // example from 200 to 30.
                P.Back->RendererGradient(WithAlpha(c, a), WithAlpha(c, Round(a * 0.15)), 0, 0, aggFillPaint);
                g->FillRoundRect(R.Left, R.Top, R.Right, R.Bottom, std::max(P.r - d, 0));
            }
        }
    }
}

// Whole thousands are shortened: 15000 becomes 15k and 500 stays 500.
String FrequencyText(Int32 F) { return F % 1000 == 0 ? IntToStr(F / 1000) + L"k" : IntToStr(F); }

// Draws a vertical axis with note names on its left and frequencies on its right, plus a strip of
// piano keys when octaves are tall enough. Both label passes climb from the bottom and drop a
// label that would touch the one below it.
void SpectrumScale(TStaticPass& P) {
    const TOSDStaticInput& In = P.In;
    const TRect v = P.Out.View, I = P.I;
    const TOSDTarget& lab = P.Target(osLabels);
    const Int32 o = lab.Opacity;
    // The test for a positive sample rate protects the division in row. On this exit LabelStrip
    // keeps its default.
    if (!In.FreqScale || !(P.S(50) < v.Height() && P.S(80) < v.Width() && o > 0) || !(In.SampleRate > 0)) return;
    const Int32 L = P.L, h1 = v.Height() - L;
    const TFreqScale& fs = *In.FreqScale;
    // F is turned into a fraction of half the sample rate and scaled to the frequency scale's own
    // range. The position is then flipped, since high frequencies lie at small y.
    auto row = [&](Double F) { return v.Top + Round((1 - fs.FreqToPos(F * 2 / In.SampleRate * fs.MaxFreq)) * h1); };
    // Note 57 is 440 Hz and twelve steps double the frequency, so note 48 is about 261.6 Hz and is
    // labelled 48 / 12 = 4.
    auto note = [](Double K) { return 440 * std::pow(2.0, (K - 57) / 12); };
    Int32 j0 = 0;
    // Finds the lowest octave from 2 upwards that is taller than a scaled 30 pixels; the keys
    // start there. If only octave 6 or above qualifies, kw stays 0 and the strip is left out.
    for (Int32 j = 2; j <= 9 && !j0; ++j)
        if (std::abs(row(note(12 * j)) - row(note(12 * j + 12))) > P.S(30)) j0 = j;
    const Int32 kw = j0 && j0 < 6 ? P.S(18) : 0;
    In.LabelFont->SetHeight(static_cast<Single>(P.S(11)));
    const Int32 x1 = In.Frame.Background ? I.Left + kw + 2 * (P.m - P.S(3)) + P.S(26) : I.Left + kw + P.S(33);
    const bool hz = x1 < v.Right - P.S(100);
    const Double yc = (v.Top + v.Bottom - L) / 2.0;
    // Drawn one row at a time because the opacity changes with y. The second line closes the key
    // strip on its left.
    for (Int32 y = v.Top; y < v.Bottom; ++y) {
        const Int32 f = P.Fade(y, yc, o);
        P.Back->FillRect(MakeRect(x1 - P.S(6), y, x1 - P.S(6) + L, y + 1), lab.Color, f);
        if (kw) P.Back->FillRect(MakeRect(x1 - P.S(6) - kw, y, x1 - P.S(6) - kw + L, y + 1), lab.Color, f);
    }
    const Int32 top = I.Top + P.S(14);
    // Pass 1: the notes C1 .. C11, right-aligned left of the axis.
    Int32 limit = I.Bottom - P.S(2);
    for (Int32 k = 12; k <= 132; k += 12) {
        const Int32 y = row(note(k));
        const TRect box = MakeRect(I.Left, I.Top, x1 - P.S(11) - kw, y + P.S(6));
        const String text = NoteNames[k % 12] + IntToStr(k / 12);
        TRect m = box;
        // Measures first, as a label that does not fit must be neither drawn nor recorded by
        // P.Text.
        P.Back->TextRectQF(In.LabelFont, text, m, 0x120011, lab.Color, o);
        if (!(top < m.Bottom && m.Bottom < limit)) continue;
        m = P.Text(In.LabelFont, text, box, 0x20011, lab.Color, o);
        // The next label has to end above this one's top.
        limit = m.Top;
        const Int32 ty = m.Bottom - P.S(6);
        P.Back->FillRect(MakeRect(m.Right + P.S(5) - P.S(3), ty, m.Right + P.S(5), ty + L), lab.Color, P.Fade(ty, yc, o));
    }
    // Pass 2: the frequencies, left-aligned right of the axis.
    static constexpr Int32 kFreqs[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 15000, 20000, 30000, 40000};
    limit = I.Bottom - P.S(2);
    for (Int32 f : kFreqs) {
        // Above Nyquist a frequency has no place on the axis.
        if (f * 2 > In.SampleRate) break;
        const Int32 y = row(f);
        const TRect box = MakeRect(x1, I.Top, I.Right, y + P.S(6));
        const String text = FrequencyText(f);
        TRect m = box;
        P.Back->TextRectQF(In.LabelFont, text, m, 0x120010, lab.Color, o);
        if (!(top < m.Bottom && m.Bottom < limit)) continue;
        m = P.Text(In.LabelFont, text, box, 0x20010, lab.Color, o);
        limit = m.Top;
        if (hz) P.Text(In.LabelFont, L"Hz", MakeRect(m.Right + L, I.Top, I.Right, y + P.S(6)), 0x20010, lab.Color, o / 2);
        const Int32 ty = m.Bottom - P.S(6);
        P.Back->FillRect(MakeRect(m.Left - P.S(2) - P.S(3), ty, m.Left - P.S(2), ty + L), lab.Color, P.Fade(ty, yc, o));
    }
    // The keys stay below the labels' upper bound: at low sample rates the
    // upper notes lie beyond Nyquist, above the window's top edge.
    if (kw > 0)
        for (Int32 k = 12 * j0; k <= 108; ++k) {
            const Int32 n = k % 12;
            const bool black = n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
            const Single left = static_cast<Single>(x1 - kw - P.S(4));
            const Single right = static_cast<Single>(x1 - P.S(4) - P.S(3) - (black ? P.S(8) : 0));
            // A key reaches half a semitone to each side of its note. The higher note gives the
            // upper edge, and the quarter pixel taken off at both ends leaves a gap between keys.
            const Single y0 = std::max(static_cast<Single>(row(note(k + 0.5)) + 0.25), static_cast<Single>(top));
            const Single y1 = static_cast<Single>(row(note(k - 0.5)) - 0.25);
            // Skips keys that lie wholly above the bound, where y0 has been moved past y1.
            if (y1 <= y0) continue;
            P.Back->FillRectF(left, y0, right, y1, lab.Color, black ? o / 2 : o, 2);
        }
    // Given relative to the view's left edge, a scaled 3 wide, and moved right by 12 more when the
    // unit is shown.
    P.Out.LabelStrip[0] = x1 + P.S(20) + 12 * (hz ? 1 : 0) - v.Left;
    P.Out.LabelStrip[1] = P.Out.LabelStrip[0] + P.S(3);
}

// Labels the meter in dB, working outwards from 0 with one step down and one step up in turn. A
// label is kept only if it is more than a scaled 12 pixels from the last one kept on its side.
void MeterScale(TStaticPass& P, bool Wide) {
    const TOSDStaticInput& In = P.In;
    const TRect v = P.Out.View, I = P.I;
    const TOSDTarget& lab = P.Target(osLabels);
    const Int32 o = lab.Opacity, L = P.L;
    if (!(P.S(50) < v.Height() && o > 0)) return;
    In.LabelFont->SetHeight(static_cast<Single>(P.S(11)));
    // The view's left edge may have moved by now, but X0 does not depend on it.
    const Int32 x0 = OSDMeterBars(v, I, P.m, In.Frame.Background, P.M).X0;
    const Double yc = (v.Top + v.Bottom - L) / 2.0;
    const bool db = Wide && x0 < v.Right - P.S(86);
    if (Wide)
        for (Int32 y = v.Top; y < v.Bottom; ++y)
            P.Back->FillRect(MakeRect(x0 - P.S(6), y, x0 - P.S(6) + L, y + 1), lab.Color, P.Fade(y, yc, o));
    const Int32 upper = std::max(v.Top, I.Top + P.S(4)), lower = std::min(I.Bottom - P.S(4), v.Bottom);
    Int32 lastNeg = 0, lastPos = 0;
    for (Int32 d = 0; d < 100; ++d)
        for (Int32 sign = -1; sign <= 1; sign += 2) {
            // Zero has no sign, so its second turn is skipped.
            if (d == 0 && sign > 0) continue;
            const Double level = std::pow(10.0, sign * d / 20.0);
            const Int32 y = v.Bottom - Round(P.Display(static_cast<Single>(level)) * v.Height());
            if (y < upper || y > lower) continue;
            if (d > 0 && sign < 0 && !(y > lastNeg + P.S(12))) continue;
            if (d > 0 && sign > 0 && !(y < lastPos - P.S(12))) continue;
            // The zero label is the starting point for both directions; after that each side
            // tracks its own last row.
            if (d == 0 || sign < 0) lastNeg = y;
            if (d == 0 || sign > 0) lastPos = y;
            const String text = d == 0 ? String(L"0") : (sign < 0 ? L"-" : L"+") + IntToStr(d);
            // Zero stands out at one and a half times the opacity, capped at full: 100 becomes 150
            // and 200 becomes 256.
            Int32 op = d == 0 ? std::min(3 * o / 2, 256) : o;
            // Labels that lie over the bars get fainter away from zero. From 200, 20 dB gives 100,
            // and from 30 dB on it stays at a quarter, 50.
            if (!Wide && d > 0) op = std::max(Round(o - o * d / 40.0), o / 4);
            if (!Wide) {
                P.Text(In.LabelFont, text, MakeRect(v.Left, I.Top, v.Right, y + P.S(6)), 0x20012, lab.Color, op);
                continue;
            }
            P.Text(In.LabelFont, text, MakeRect(x0 - P.S(100), I.Top, x0 + P.S(16), y + P.S(6)), 0x20011, lab.Color, op);
            if (db) P.Text(In.LabelFont, L"dB", MakeRect(x0 + P.S(18), I.Top, I.Right, y + P.S(6)), 0x20010, lab.Color, o / 2);
            P.Back->FillRect(MakeRect(x0 - P.S(2) - P.S(3), y, x0 - P.S(2), y + L), lab.Color, P.Fade(y, yc, o));
        }
}

// Puts a glow at each side of the 0 dB row and records the row and a falloff for the paint.
void MeterGlows(TStaticPass& P) {
    const TOSDTarget& g = P.Target(osGlowingLights);
    if (g.Opacity <= 0 || !P.In.Frame.Background) return;
    const TRect v = P.Out.View;
    const Int32 y0 = v.Bottom - Round(P.Display(1) * v.Height());
    const Int32 radius = std::min(y0 - v.Top, P.S(30));
    // The 0 dB row at or above the view's top leaves no room for a glow and
    // no slope for the marker.
    if (radius <= 0) return;
    Single op = g.Opacity / 256.0f;
    // A small glow is also dimmed, so it disappears gradually as room runs out: radius 10 gives
    // half the strength.
    if (radius < 20) op *= radius / 20.0f;
    P.Back->Glow(static_cast<Single>(P.I.Left - 1), static_cast<Single>(y0), 0, static_cast<Single>(radius), g.Color, op, 8);
    P.Back->Glow(static_cast<Single>(P.I.Right), static_cast<Single>(y0), 0, static_cast<Single>(radius), g.Color, op, 8);
    P.Out.GlowMarks = {y0};
    P.Out.GlowFalloff = 0.5f / radius;
}

// Draws ten dashed rays from the centre, 22.5 degrees apart and leaving out those at and next to
// the horizontal. The four diagonals end in channel labels.
void VectorRuler(TStaticPass& P) {
    const TRect v = P.Out.View;
    const Int32 l = std::min(v.Width(), v.Height());
    if (!(l > P.S(100))) return;
    const TOSDStaticInput& In = P.In;
    In.LabelFont->SetHeight(static_cast<Single>(std::min(P.S(7) + l / P.S(40), P.S(24))));
    const Double cx = v.Left + v.Width() / 2.0, cy = v.Top + v.Height() / 2.0, hx = v.Width() / 2.0, hy = v.Height() / 2.0;
    // Line widths and dash lengths shrink with views under 400 pixels and with gains under 1, but
    // do not grow beyond that.
    const Double G = In.Gain, u = std::min(l / 400.0, 1.0) * std::min(G, 1.0);
    const TOSDTarget& ruler = P.Target(osVectorRuler);
    const TOSDTarget& lab = P.Target(osLabels);
    static constexpr Int32 kRays[] = {2, 3, 4, 5, 6, 10, 11, 12, 13, 14};
    for (Int32 j : kRays) {
        const Double s = std::sin(-j * kPi / 8), c = std::cos(-j * kPi / 8);
        // The ray's full length and direction on the view.
        const Double dx = -c * G * hx, dy = s * G * hy;
        for (Int32 i = 1; i <= 10; ++i) {
            const Double px = cx + 0.1 * i * dx, py = cy + 0.1 * i * dy;
            // Fades a mark near the top or bottom edge: full from a scaled 18 pixels inwards, half
            // at 4 pixels less, and zero at 8 less. Further out it turns negative, hence the
            // checks before drawing.
            const Double q = std::min(std::min(py - v.Top - P.S(18), v.Bottom - P.S(18) - py) / 8 + 1, 1.0);
            if (i < 10) {
                const Double k = 4 - 0.4 * std::abs(i - 5);
                // A fraction of the ray, largest for the middle dash and 0 for the first and
                // ninth, whose two ends coincide.
                const Double half = (10 - 2.5 * std::abs(i - 5)) * u / 350;
                const Double op = q * (ruler.Opacity / 1024.0) * k;
                if (op > 0)
                    P.Back->LineAA(static_cast<Single>(px - half * dx), static_cast<Single>(py - half * dy),
                                   static_cast<Single>(px + half * dx), static_cast<Single>(py + half * dy),
                                   static_cast<Single>(std::max(k * u, 1.25)), ruler.Color, 0, static_cast<Single>(op));
                continue;
            }
            const wchar_t* text = j == 2 ? L"+ L" : j == 6 ? L"+ R" : j == 10 ? L"- L" : j == 14 ? L"- R" : nullptr;
            if (!text) continue;
            const Int32 e = P.S(20), x = Round(px), y = Round(py);
            P.Text(In.LabelFont, text, MakeRect(x - e, y - e, x + e, y + e), 0x8000 | 0x18 | 0x2, lab.Color,
                   std::max(Round(lab.Opacity * q), 0));
        }
    }
}

// Marks the ends of each lane's centre line with a glow. It must run before ScopeRuler and
// ChannelLabels, because without a background it narrows the view they use.
void ScopeGlows(TStaticPass& P) {
    const TOSDTarget& g = P.Target(osGlowingLights);
    if (g.Opacity <= 0 || P.In.EdgeSizing) return;
    Int32 radius = P.S(25);
    if (!P.In.Frame.Background) {
        // Kept narrowed for the paint: the lanes' glows stand at its edges.
        P.Out.View.Left += P.S(9);
        P.Out.View.Right -= P.S(9);
        radius = P.S(10);
    }
    const TRect v = P.Out.View;
    const Int32* lanes = P.In.Frame.Layout.LaneY;
    // At most half the distance from the upper lane to the view's top, so the glow stays well
    // inside.
    radius = std::min(radius, (lanes[0] - v.Top) / 2);
    // No room for a glow: no glow and no marker slope.
    if (radius <= 0) return;
    // Equal lane positions mean one shared lane, which must not be lit twice.
    const Int32 n = lanes[0] == lanes[1] ? 1 : 2;
    for (Int32 i = 0; i < n; ++i) {
        const Single y = static_cast<Single>(lanes[i]);
        P.Back->Glow(static_cast<Single>(v.Left), y, 0, static_cast<Single>(radius), g.Color, g.Opacity / 256.0f, 6);
        P.Back->Glow(static_cast<Single>(v.Right - 1), y, 0, static_cast<Single>(radius), g.Color, g.Opacity / 256.0f, 6);
        P.Out.GlowMarks.push_back(lanes[i]);
    }
    P.Out.GlowFalloff = 0.5f / radius;
}

// Draws each lane's centre line and a vertical axis with ticks, upwards from the first lane and
// downwards from the second. With one shared lane the two halves form a single axis.
void ScopeRuler(TStaticPass& P) {
    const TOSDTarget& ruler = P.Target(osScopeRuler);
    const Int32 o = ruler.Opacity, L = P.L;
    if (o <= 0) return;
    const TRect v = P.Out.View;
    const Int32* lanes = P.In.Frame.Layout.LaneY;
    P.Back->FillRect(MakeRect(v.Left, lanes[0], v.Right, lanes[0] + L), ruler.Color, o);
    if (lanes[1] != lanes[0]) P.Back->FillRect(MakeRect(v.Left, lanes[1], v.Right, lanes[1] + L), ruler.Color, o);
    const Int32 n = lanes[0] - v.Top;
    // No rows above the lane: this also keeps n from being a zero divisor below.
    if (n <= 0) return;
    const Int32 xc = v.Left + v.Width() / 2;
    const Int32 small = std::max(P.S(3), v.Width() / 50), large = std::max(v.Width() / 10, 2 * small);
    // Ticks never closer than six pixels.
    const bool smallTicks = 6.0 / (n + 1) <= P.Display(0.1f), largeTicks = 6.0 / (n + 1) <= P.Display(0.5f);
    Double nextSmall = 0.1, nextLarge = 0.5;
    for (Int32 z = 1; z <= n; ++z) {
        // Works from rows to levels, so the ticks follow whatever curve the display uses.
        const Double level = P.Level(static_cast<Single>(z) / n);
        Int32 hw = 0;
        if (level >= nextSmall) {
            if (smallTicks) hw = small;
            // Steps to the next tenth above the level reached, not just the next in line: a row at
            // 0.37 sets 0.4, so tenths that fall between two rows give one tick.
            nextSmall = (std::floor(level / 0.1) + 1) * 0.1;
        }
        // Comes second so that a half-unit tick replaces the small one on the same row.
        if (level >= nextLarge) {
            if (largeTicks) hw = large;
            nextLarge = (std::floor(level / 0.5) + 1) * 0.5;
        }
        // Fades outwards but stays above zero before rounding, as z ends at n and the divisor is n
        // + 1.
        const Int32 op = Round(o * (1 - static_cast<Double>(z) / (n + 1)));
        P.Back->FillRect(MakeRect(xc - hw, lanes[0] - z, xc + hw + L, lanes[0] - z + L), ruler.Color, op);
        P.Back->FillRect(MakeRect(xc - hw, lanes[1] + z, xc + hw + L, lanes[1] + z + L), ruler.Color, op);
    }
}

// Writes L near the top left and R near the bottom left when the channels are split, using the
// view as ScopeGlows left it.
void ChannelLabels(TStaticPass& P) {
    const TRect v = P.Out.View;
    if (!P.In.StereoSplit || !(v.Height() > 100)) return;
    const TOSDStaticInput& In = P.In;
    In.LabelFont->SetHeight(static_cast<Single>(std::min(P.S(7) + v.Height() / P.S(40), P.S(24))));
    Int32 x, e;
    if (In.Frame.Background) {
        x = P.I.Left + 2 * (P.m - P.S(3)) + P.S(7);
        e = 2 * (P.m - P.S(3)) + P.S(7);
    } else {
        x = std::max(v.Left, P.I.Left + P.S(6));
        e = 6;
    }
    const TOSDTarget& lab = P.Target(osLabels);
    const Int32 h = P.S(10);
    P.Text(In.LabelFont, L"L", MakeRect(x - h, v.Top + e - h, x + h, v.Top + e + h), 0x8000 | 0x18 | 0x2, lab.Color, lab.Opacity);
    P.Text(In.LabelFont, L"R", MakeRect(x - h, v.Bottom - e - h, x + h, v.Bottom - e + h), 0x8000 | 0x18 | 0x2, lab.Color,
           lab.Opacity);
}

void Title(TStaticPass& P) {
    const TOSDStaticInput& In = P.In;
    if (In.Title.empty() || In.MiniView || !In.TitleFont) return;
    TRect r = MakeRect(P.C.Left + P.S(4), P.C.Top + P.L, P.C.Right - P.S(7), P.C.Bottom - P.S(4));
    // Without a visible frame its margins serve no purpose, so the title may use that space too.
    if (!In.Frame.Background) r = MakeRect(r.Left - P.m, r.Top - P.t, r.Right + P.m, r.Bottom + P.t);
    const TOSDTarget& title = P.Target(osTitle);
    P.Text(In.TitleFont, In.Title, r, 0x20001, title.Color, title.Opacity);
}

// The lit bar over the static layer under each bar, so a paint copies
// finished rows.
void FinishMeterPicture(TStaticPass& P, TDIB* Meter) {
    const Int32 w = P.Out.BarWidth, h = Meter->GetHeight();
    if (w <= 0 || h <= 0) return;
    TDIB* T = P.Temp;
    T->SetSize(w, h, 32);
    // The lit bar is saved to Temp first, because the next copies overwrite both halves of Meter.
    Meter->CopyRectTo(T, 0, 0, MakeRect(0, 0, w, h));
    const TRect v = P.Out.View;
    // The clip is lifted just for the two copies out of Back and then put back for the caller.
    const TRect kept = P.Back->GetClipRect();
    P.Back->ResetClip();
    P.Back->CopyRectTo(Meter, 0, 0, MakeRect(v.Left, v.Top, v.Left + w, v.Top + h));
    P.Back->CopyRectTo(Meter, w, 0, MakeRect(v.Right - w, v.Top, v.Right, v.Top + h));
    P.Back->SetClip(kept, 3);
    T->DrawAlpha(Meter, 0, 0, MakeRect(0, 0, w, h), 256);
    T->DrawAlpha(Meter, w, 0, MakeRect(0, 0, w, h), 256);
}

} // namespace

// Shades the covered pixels with soft rays fanning out from a point beyond the upper right corner.
// The angle to that point picks an opacity from a table holding one wave.
void OSDDrawGlassEffect(TDIB* Back, const TRect& R, TPixel Color, Double Strength) {
    Int32 table[512];
    const Double c = 2 * Strength / 3;
    // Inverts a logarithmic brightness curve into an opacity of 0..244. At strength 1, entry 0 is
    // 47, entry 128 is 244 and entry 384 is 0. At strength 0 every entry is 0. Strengths up to 1
    // keep the logarithm's argument at 1 or more.
    for (Int32 i = 0; i < 512; ++i)
        table[i] = 244 - std::min(std::max(Round(256 * std::log(1 + 2 * (1 - c / 2 - c * std::sin(2 * kPi * i / 512))) /
                                               std::log(3.0)),
                                         0),
                                244);
    TRect box = R;
    // Nothing of the rectangle is left inside the clip, so there is nothing to shade.
    if (!Back->ClipToClip(box)) return;
    const Double cx = R.Right + 170.0, cyc = -180.0;
    for (Int32 py = box.Top; py < box.Bottom; ++py) {
        const Double dy = cyc - py;
        auto* row = reinterpret_cast<const TPixel*>(Back->ScanLine(py));
        for (Int32 px = box.Left; px < box.Right; ++px) {
            const Int32 p = static_cast<Int32>(row[px] >> 24);
            // Transparent pixels are skipped, so the effect keeps to the shape already drawn.
            if (p == 0) continue;
            const Double dx = cx - px;
            Double a;
            if (dy == 0)
                a = dx < 0 ? kPi : 0;
            else {
                // A fast arctangent: the fan needs no more.
                const Double t = dx / dy;
                if (std::abs(t) <= 1)
                    a = t / (1 + 0.28 * t * t) + kPi / 2;
                else
                    a = kPi / 2 - (1 / t) / (1 + 0.28 / (t * t)) + (dy > 0 ? 3 * kPi / 2 : kPi / 2);
            }
            // About 15 waves make a full turn. The second modulo brings negative remainders into
            // range: -5 becomes 507.
            const Int32 index = ((Round(a * 1225.493) % 512) + 512) % 512;
            Int32 op = table[index];
            // Every other pixel, in a checkerboard, is a little stronger, which breaks up visible
            // steps between table entries.
            if (((px + py) & 1) == 0) op = std::min(op + 8, 256);
            // The colour is scaled by the pixel's alpha, so soft edges are shaded in proportion.
            Back->BlendPixel(px, py, ColorScale(Color, p), op);
        }
    }
}

// Returns one factor per column: 1 in the middle, with a smooth ramp at each end. Widths of 0 or
// less give an empty vector.
std::vector<Single> OSDPinchEnvelope(Int32 Width, Int32 LineWidth) {
    if (Width <= 0) return {};
    std::vector<Single> e(static_cast<size_t>(Width), 1.0f);
    // A sixth of the width, but not less than the line width: 600 columns get ramps of 100.
    const Int32 n = std::max(LineWidth, Width / 6);
    std::vector<Single> hann(static_cast<size_t>(2 * n));
    // The window is made twice as long as a ramp; its first half is used, forwards on the left and
    // mirrored on the right.
    MakeWindow(hann.data(), 2 * n, 2, 0.25);
    // A view narrower than two ramps gets what fits of each.
    for (Int32 i = 0; i < n && i < Width; ++i) {
        e[static_cast<size_t>(i)] = hann[static_cast<size_t>(i)];
        e[static_cast<size_t>(Width - 1 - i)] = hann[static_cast<size_t>(i)];
    }
    return e;
}

// Renders in a fixed order: frame, glass, meter bars, reflections, scales and rulers, title, and
// last the finished meter picture. Later steps draw over earlier ones and read the view that those
// may have changed.
void OSDRenderStatic(TDIB* Back, TDIB* Temp, TDIB* Meter, const TOSDStaticInput& In, TOSDStaticOutput& Out,
                     const TDispMetrics& M) {
    const TOSDLayout& o = In.Frame.Layout;
    // Starts from an empty result, so labels and glow marks from an earlier render do not pile up.
    Out = TOSDStaticOutput{};
    Out.View = o.View;
    OSDRenderFrame(Back, Temp, In.Frame, M);
    TStaticPass P{Back, Temp, In, Out, M, M.LineWidth, In.Frame.Margin, In.Frame.Margin, o.Radius, In.Frame.DragFactor,
                  o.Inner, o.Frame};
    const TOSDTarget& border = P.Target(osBorder);
    // A drag or a glass effect rules this out even when the border's own colour and opacity are
    // full.
    Out.BorderOpaque = border.Opacity == 256 && (border.Color >> 24) == 255 && !In.Dragged && P.Target(osGlass).Opacity == 0;
    const bool bg = In.Frame.Background;
    if (bg && P.Target(osGlass).Opacity > 0)
        OSDDrawGlassEffect(Back, MakeRect(0, 0, o.BackWidth, o.BackHeight), P.Target(osGlass).Color,
                           P.Target(osGlass).Opacity / 256.0);
    bool wide = false;
    if (In.ViewMode == vmMeter && Meter) {
        // Stays false when there is no Meter, and MeterScale then uses its narrow form.
        wide = OSDMeterBars(Out.View, o.Inner, P.m, bg, M).Wide;
        MeterBarsAndSilhouettes(P, Meter);
    }
    if (bg) Reflections(P);
    // Outlines rounded corners with the border's colour at full strength when the window blurs
    // what lies behind it and the border lets that show through.
    if (In.BlurBehind && bg && o.Radius > 0 && !Out.BorderOpaque)
        Back->FrameRoundRect(o.Inner, o.Radius, 1, Unpremultiplied(border.Color), 256, true, true, true, true);
    if (In.LabelFont) {
        if (In.ViewMode == vmSpectrum) SpectrumScale(P);
        if (In.ViewMode == vmMeter) MeterScale(P, wide);
    }
    if (In.ViewMode == vmMeter) MeterGlows(P);
    if (In.ViewMode == vmVectorscope && In.LabelFont) VectorRuler(P);
    if (In.ViewMode == vmOscilloscope) {
        // The order matters: the glows may narrow the view, and the ruler and labels take their
        // positions from it.
        ScopeGlows(P);
        ScopeRuler(P);
        if (In.LabelFont) ChannelLabels(P);
    }
    Title(P);
    if (In.ViewMode == vmMeter && Meter) FinishMeterPicture(P, Meter);
    // Undoes the clip set in OSDRenderFrame, so the next user of Back can reach the whole picture.
    Back->ResetClip();
}
