// The vector knob's paint: pause marks, rail, gear, cap and pointer, drawn
// with the bitmap's anti-aliased primitives and its vector renderer. The same
// routine measures: with FMeasuring set it grows the outside rectangle by
// what reaches beyond the bounds, drawing into a throw-away scratch bitmap.
#include <algorithm>
#include <cmath>

#include "AllTools.h"
#include "CommonQuickControls_Knob.h"
#include "DIB.h"
#include "QuickDispMetrics.h"
#include "quorin/IAggRenderer.h"

namespace {
// Draws the knob from the back to the front: pause marks, rail, gear, cap, pointer.
// TVectorWheel::Paint builds a TKnobPainter for one pass; Frame derives the shared centre, line
// widths, angles and colours, then the stages run in a fixed order, because the rail stage sets
// the gear radius G and the gear stage sets the radii that the cap and pointer use. While
// measuring, the marks, gear and cap widen FOutsideRect by their reach. TDIB primitives need
// coordinates shifted by half a pixel and swapped colour bytes; renderer paths take neither.
constexpr Double Pi = 3.14159265358979323846;
// Just under one half, so that Round(x - Half) rounds down and Round(x + Half) rounds up while
// whole numbers stay put: 1.9 - Half gives 1, 2 - Half gives 2, 3 + Half gives 3 and 3.1 + Half
// gives 4.
constexpr Double Half = 0.49999997;

// TColor order (red low) to the pixel order of the TDIB primitives.
inline Cardinal Px(Cardinal C) { return (C & 0xFF00FF00u) | ((C & 0xFFu) << 16) | ((C >> 16) & 0xFFu); }
inline Cardinal Opaque(Cardinal C) { return C | 0xFF000000u; }
inline Cardinal WithAlpha(Cardinal C, Cardinal A) { return (C & 0x00FFFFFFu) | (A << 24); }
// Blend(a → b, w): a + (b − a) × w / 256.
inline Cardinal Blend(Cardinal A, Cardinal B, Int32 W) { return ColorBlend(B, A, static_cast<UInt64>(Word(W))); }
inline Cardinal Add(Cardinal C, Int32 N) { return ColorAdd(C, N); }
// luma / 0.27 with luma the 0..1 brightness of the bytes.
Double Brightness(Cardinal C) {
    // The weights add up to 1/256, so a grey of 69 returns about 1 and white about 3.7. Gradient
    // offsets multiplied by this get stronger on bright colours and weaker on dark ones.
    const Double l = ((C & 0xFF) * 0.001167968 + ((C >> 8) & 0xFF) * 0.002292968 + ((C >> 16) & 0xFF) * 0.0004453125);
    return l / 0.27;
}
} // namespace

// One paint's shared values and the five stages.
struct TKnobPainter {
    TVectorWheel& K;
    TDIB* D;
    IAggRenderer* R;
    bool Measuring;
    // s is half the shorter side and cx, cy the centre in renderer coordinates. LW, TW and HW are
    // line widths derived from the display's line scale; radii below are built from s and these.
    Double W = 0, H = 0, s = 0, cx = 0, cy = 0, LW = 1, TW = 1, HW = 0.75;
    // p is the drawn position and v the fraction of the stored value, which can differ while the
    // knob is moving. a is the angle of p, X the highlight level from 0 to 1.
    Double p = 0, v = 0, S = 0, a = 0, X = 0;
    Single af = 0, at = 0;
    Cardinal Fill = 0, Rail = 0, RailDark = 0;
    // The gear's nominal radius. Each rail style sets it; zero or less makes Paint stop after the
    // rail.
    Double G = 0;
    bool Enabled = true;
    // The gear stage's outputs.
    Double capR = 0, capR0 = 0, ri = 0, ro = 0, ow2 = 1.4, rInner = 0, rBase = 0;
    // True when the pointer lies on the cap, false when it lies in the ring between cap and gear
    // rim.
    bool onCap = true;

    TKnobPainter(TVectorWheel& AK, TDIB* AD, IAggRenderer* AR, bool AMeasuring)
        : K(AK), D(AD), R(AR), Measuring(AMeasuring) {}

    // Positions advance clockwise, so the angle falls as x grows.
    Double A(Double x) const { return K.FStartAngle - x * S; }
    Double PX(Double al, Double r) const { return cx + r * std::cos(al); }
    // Minus, because y grows downwards on the bitmap while angles grow counter-clockwise.
    Double PY(Double al, Double r) const { return cy - r * std::sin(al); }
    void MoveTo(Double al, Double r) { R->MoveTo(PX(al, r), PY(al, r)); }
    void LineTo(Double al, Double r) { R->LineTo(PX(al, r), PY(al, r)); }
    void ArcTo(Double rad, bool Large, bool Sweep, Double al, Double r) {
        // Sweep true goes clockwise on screen, towards smaller angles; Large picks the longer of
        // the two possible arcs.
        R->ArcTo(rad, rad, 0, Large ? -1 : 0, Sweep ? -1 : 0, PX(al, r), PY(al, r));
    }
    void Circle(Double r, Int32 Dir = 0) { R->AddEllipse(cx, cy, r, r, Dir); }
    // TDIB primitives take the centre of the pixel grid.
    void DiscAt(Double x, Double y, Double inner, Double r, Cardinal c, Double op) {
        D->Disc(Single(x - 0.5), Single(y - 0.5), Single(inner), Single(r), Px(c), Single(op));
    }
    void Disc(Double inner, Double r, Cardinal c, Double op) { DiscAt(cx, cy, inner, r, c, op); }
    void Line(Double al, Double r0, Double r1, Double th, Cardinal c, Cardinal ends, Double op) {
        D->LineAA(Single(PX(al, r0) - 0.5), Single(PY(al, r0) - 0.5), Single(PX(al, r1) - 0.5),
                  Single(PY(al, r1) - 0.5), Single(th), Px(c), ends, Single(op));
    }
    void DibArc(Double inner, Double outer, Cardinal c, Double op, Int32 n, Byte kind, Double ang, Double p1,
                Double p2, Double p3) {
        D->Arc(Single(cx - 0.5), Single(cy - 0.5), Single(inner), Single(outer), Px(c), Single(op), n, kind,
               Single(ang), Single(p1), Single(p2), Single(p3));
    }
    void Grow(Double l, Double t, Double r, Double b) {
        // Widens only, so the stages can report their reach independently of each other.
        TRect& o = K.FOutsideRect;
        o.Left = std::min(o.Left, Round(l));
        o.Top = std::min(o.Top, Round(t));
        o.Right = std::max(o.Right, Round(r));
        o.Bottom = std::max(o.Bottom, Round(b));
    }
    // The pie from angle f to t of radius r through the centre, or the whole
    // circle when f ≥ t + 2π.
    void Pie(Double f, Double t, Double r) {
        R->NewPath();
        // An arc that ends where it starts would draw nothing, so a full turn needs a real circle.
        // This happens at position 1 on a dial whose start and end angles are equal.
        if (f >= t + 2 * Pi) {
            Circle(r);
        } else {
            MoveTo(f, r);
            // For f below t, as with a centred arc on the lower half of the range, the difference
            // is negative: the arc then turns counter-clockwise and takes the short way.
            ArcTo(r, f - t > Pi, f > t, t, r);
            R->LineTo(cx, cy);
            R->ClosePath();
        }
    }

    void Frame();
    void PauseMarks(Int32 State);
    void Rail_();
    void Ruler();
    void RulerRange(bool InRulerPause, Double& lo, Double& hi);
    void SolidRuler();
    void Gauge();
    void RailLine();
    void Gear();
    bool GearPath(Int32 Pass, Double ow, Double sh);
    void GearTexture(Double Rg);
    void Cap();
    void Pointer();
};

void TKnobPainter::Frame() {
    W = K.Width();
    H = K.Height();
    s = std::max(std::min(W, H), 0.0) / 2;
    cx = W / 2;
    cy = s;
    const TDispMetrics* dm = GetDispMetrics(&K);
    const Double ls = dm ? dm->LineScale : 1.0;
    // Whole pixels, rounded down: a line scale of 1 or 1.5 gives 1, and 2 gives 2.
    LW = Round(ls - Half);
    TW = std::max(Round(0.55 * ls - Half), 1);
    // Stays at 0.75 up to a line scale of 2 and grows from there; 4 gives 1.5.
    HW = 0.75 * std::max(ls / 2, 1.0);
    p = std::clamp(K.FVisualPos, 0.0, 1.0);
    // std::clamp returns NaN unchanged, so this test must follow it. The same holds for X below.
    if (!std::isfinite(p)) p = 0;
    v = (Double(K.FValue) - K.FMin) * K.FRangeInvW;
    S = K.Sweep();
    a = A(p);
    // The half width of 3π/40 makes the marker of an endless knob 27 degrees wide; other knobs
    // ignore it.
    K.GetValueArc(Single(p), Single(3 * Pi / 40), af, at);
    X = std::clamp(Double(K.FFXLevel), 0.0, 1.0);
    if (!std::isfinite(X)) X = 0;
    Enabled = K.ShowsEnabled();
    Rail = Opaque(static_cast<Cardinal>(K.FRailColor));
    RailDark = ShiftByLuminance(Rail, -80);
    Fill = K.FFillColor;
    // While the value rests on an active pause the fill keeps its normal colour, even when
    // highlighted. Otherwise X 0.5 gives weight 128 of 256, halfway to the pressed colour.
    if (X > 0 && (!K.IsAtPause() || K.FIgnorePauses))
        Fill = Blend(K.FFillColor, K.FFillPressedColor, Round(256 * X));
    Fill = Opaque(Fill);
    // The handler is left out while measuring, as colour does not change the reach.
    if (Measuring) return;
    TParams_VectorWheel params{Fill};
    K.OnAdjustParams(&K, params);
    // Taken as the handler leaves it, alpha included, so the fill may be translucent from here on.
    Fill = params.FillColor;
}

void TKnobPainter::PauseMarks(Int32 State) {
    const Double rO = s + 2 * LW;
    Double E = 0;
    switch (K.FPauseStepStyle) {
    // The dot scales with the knob between two limits. At line scale 1, s 20 gives 2, s 100 is
    // held to 5, and s 10 is raised to 1.5.
    case VWPS_Dot: E = 2 * HW > 0.1 * s ? 2 * HW : std::min(0.1 * s, 5 * LW); break;
    case VWPS_Arc: E = 2 * HW; break;
    case VWPS_Arrow: E = 0.1 * s; break;
    case VWPS_Ruler: E = 2 * LW + HW + 0.5; break;
    default: return;
    }
    if (Measuring) {
        // The room for marks is added on all four sides, whatever angles the pauses have. A dot of
        // 2 with LW 1 adds 4 pixels.
        const Int32 g = Round(E + 2 * LW + Half);
        TRect& o = K.FOutsideRect;
        o = TRect{o.Left - g, o.Top - g, o.Right + g, o.Bottom + g};
    }
    // Ignored pauses have reserved their room above but are not drawn, so switching them on or off
    // leaves the outside rectangle as it is.
    if (State < 2) return;
    for (Int32 u : K.FPauses) {
        const Double f = (Double(u) - K.FMin) * K.FRangeInvW;
        const Double al = A(f);
        // Exact comparison works because f and v come from the same formula, so equal values give
        // equal fractions.
        const Cardinal c = (Enabled && f == v) ? Fill : RailDark;
        switch (K.FPauseStepStyle) {
        case VWPS_Dot: DiscAt(PX(al, rO + E / 2), PY(al, rO + E / 2), 0, E / 2 + 0.5, c, 1); break;
        case VWPS_Arc:
            R->SetLineWidth(E);
            R->SetLineColor(c);
            R->NewPath();
            MoveTo(al - 0.05, rO + E / 2);
            ArcTo(rO + E / 2, false, false, al + 0.05, rO + E / 2);
            R->Render(aggRenderStroke);
            break;
        case VWPS_Arrow:
            R->SetFillColor(c);
            R->NewPath();
            // The arrow's tip points outwards; its base is an arc of 0.2 radians on the inner edge
            // of the mark ring.
            MoveTo(al, rO + 0.1 * s);
            LineTo(al - 0.1, rO);
            ArcTo(rO, false, false, al + 0.1, rO);
            R->ClosePath();
            R->Render(aggRenderFill);
            break;
        case VWPS_Ruler: Line(al, rO + HW, rO + 2 * LW + 0.5, HW + 0.5, c, 0, 1); break;
        default: break;
        }
    }
}

void TKnobPainter::Rail_() {
    // This stage runs in full while measuring too, because the gear's and cap's reach depends on
    // the G it sets.
    switch (K.FRailStyle) {
    case VWR_None: G = Round(s * K.FGearSize); break;
    case VWR_RulerIn:
    case VWR_RulerOut:
    case VWR_InterFillIn:
    case VWR_InterFill:
    case VWR_RulerInBelmo: Ruler(); break;
    case VWR_SolidRulerIn:
    case VWR_SolidRulerOut: SolidRuler(); break;
    case VWR_Gauge:
    case VWR_FlatGauge: Gauge(); break;
    case VWR_Line: RailLine(); break;
    }
}

// The ruler's highlight range [lo, hi]; empty when both are 2^31.
void TKnobPainter::RulerRange(bool InRulerPause, Double& lo, Double& hi) {
    lo = hi = 2147483648.0;
    if (K.FVectorOptions & vwFillRuler) {
        // Uses v and not p, so the highlighted ticks follow the stored value and not the moving
        // picture. The two ends are then sorted, as a value arc normally runs from the larger
        // angle to the smaller.
        Single f, t;
        K.GetValueArc(Single(v), 0, f, t);
        lo = std::min(f, t);
        hi = std::max(f, t);
    } else if (InRulerPause) {
        // A range of one single angle selects just a tick that lies exactly at the value.
        lo = hi = A(v);
    }
}

void TKnobPainter::Ruler() {
    const Double t = s - 2 * LW;
    const Double q = Round(0.9333333333333333 * s);
    // Keeps the gear between 1 pixel and 2 LW inside the rim. With LW 1, s 20 gives t 18 and q 19,
    // so r is 19; s 60 gives t 58 and q 56, so r is 58.
    const Double r = t > q ? t : q > s - 1 ? s - 1 : q;
    G = Round(r * K.FGearSize);
    const Double k = HW + 0.5;
    const Double rOut = s - k + 0.5;
    Double rIn = std::min(rOut, G + HW + 1.5 * LW);
    // The rim of these gears moves in and out, so the ticks reach further in by half a dent.
    if (K.FGearStyle == VWG_Smooth || K.FGearStyle == VWG_Cog) rIn = rIn - G * K.FDentSize / 2 + 1;
    // Odd sizes must not push the ticks across the centre or past the rim.
    rIn = std::clamp(rIn, 0.0, std::max(rOut, 0.0));
    const TVectorWheelRailStyle st = K.FRailStyle;
    const bool outward = st == VWR_RulerOut || st == VWR_InterFill;
    // Outward ticks start at the inner radius and have positive lengths; the others start at the
    // rim and run inwards with negative ones.
    const Double rStart = outward ? rIn : rOut;
    Double big, small;
    if (outward) {
        big = rOut - rIn;
        small = std::max(rOut + 0.4 * (rIn - rOut + 2 * k) - 2 * k, rIn) - rIn;
    } else {
        // Plain inward ticks run on beneath the gear to two thirds of G. With the GearGlass cap
        // they go to one third, since that cap opens a hole in the gear.
        big = st == VWR_RulerInBelmo ? rIn - rOut + 2
              : st == VWR_InterFillIn ? rIn - rOut
                                      : G / 3 * (K.FCapStyle == VWC_GearGlass ? 1 : 2) - rOut;
        small = std::max(rOut + 0.5 * (rIn - rOut + 2 * k) - 2 * k, rIn) - rOut;
    }
    Double lo, hi;
    RulerRange(K.FPauseStepStyle == VWPS_InRuler && !K.FIgnorePauses && K.IsAtPause(), lo, hi);
    const bool inter = st == VWR_InterFillIn || st == VWR_InterFill;
    const auto& ruler = K.FRuler;
    const size_t n = ruler.size();
    for (size_t i = 0; i < n; ++i) {
        const Double x = ruler[i].Pos, l = ruler[i].Len;
        const Double al = A(x);
        // The sign of Len selects the kind of tick, negative for a big one, and its size scales
        // the length.
        const Double len = std::fabs(l) * (l < 0 ? big : small);
        // On a closed dial the last tick falls on the first. Drawing both would darken the soft
        // edges of that one tick.
        if (!(i + 1 == n && K.FStartAngle == K.FEndAngle)) {
            const Cardinal c = (lo <= al && al <= hi) ? Fill : RailDark;
            Line(al, rStart, rStart + len, k, c, 0, 1);
        }
        // The filler spans the space between a tick and the one before it, so it begins with the
        // second entry.
        if (inter && i >= 1) {
            const Double x0 = ruler[i - 1].Pos, l0 = ruler[i - 1].Len;
            const Double al0 = A(x0);
            const Double rs = rStart - k / 3;
            const Double r0 = rStart + std::fabs(l0) * small + k / 3, r1 = rStart + std::fabs(l) * small + k / 3;
            const Double rm = (r0 + r1) / 2;
            const Double gap = k + 2.0 / 3.0 * LW;
            // Turns a fixed distance into an angle for the given radius, so the gap beside a tick
            // keeps its width along its length: 2 pixels are 0.1 radians at radius 20 and 0.2 at
            // radius 10.
            auto da = [&](Double rad) { return rad > 0 ? gap / rad : 0.0; };
            R->SetFillColor(WithAlpha(RailDark, 0x38));
            R->NewPath();
            MoveTo(al0 - da(rs), rs);
            // Skipped when it would add a line without length, which happens where the start and
            // end of the side coincide.
            if (da(r0) != da(rs) || r0 != rs) LineTo(al0 - da(r0), r0);
            ArcTo(std::fabs(rm), false, true, al + da(r1), r1);
            if (da(r1) != da(rs) || r1 != rs) LineTo(al + da(rs), rs);
            ArcTo(std::fabs(rs), false, false, al0 - da(rs), rs);
            R->ClosePath();
            R->Render(aggRenderFill);
        }
    }
    if (st == VWR_RulerInBelmo) {
        const Double r2 = s - TW;
        // This style replaces the G found above with one based on its inner plate, and the last
        // line keeps the gear at least 2 LW inside r2. With s 20, TW 1 and gear size 1, G goes
        // from 19 to 17.
        G = Round(r2 * K.FGearSize);
        R->NoLine();
        R->RadialGradient(cx, cy + r2, 2 * r2, 0, 1.5, aggFillPaint);
        D->RendererGradientAlpha(Opaque(static_cast<Cardinal>(K.FRailRingColor)), 60, 0, 0, 1, 1);
        R->NewPath();
        Circle(0.9 * r2);
        R->Render(aggRenderFill);
        G = std::min(r2 - 2 * LW, G);
    }
}

void TKnobPainter::SolidRuler() {
    const Double t = s - 2 * LW;
    const Double q = Round(0.9333333333333333 * s);
    const Double r = t > q ? t : q > s - 1 ? s - 1 : q;
    G = Round(r * K.FGearSize);
    const Double rOut = s;
    Double rIn = std::min(s, G + 2.5 * LW);
    if (K.FGearStyle == VWG_Smooth || K.FGearStyle == VWG_Cog) rIn -= G * K.FDentSize / 2 - 1;
    rIn = std::clamp(rIn, 0.0, rOut);
    Double big, small;
    // Outward segments reach the rim at big steps and two thirds of the way at the others. Inward
    // ones have full height except at big steps, where they shrink to the inner radius.
    if (K.FRailStyle == VWR_SolidRulerOut) {
        big = rOut - rIn;
        small = std::max(2.0 / 3.0 * (rOut - rIn), 0.0);
    } else {
        small = rOut - rIn;
        big = 0;
    }
    Double lo, hi;
    // This style does not mark a pause, so without vwFillRuler the range stays empty and the
    // segments keep the dark colour.
    RulerRange(false, lo, hi);
    const auto& ruler = K.FRuler;
    auto rad = [&](size_t i) { return rIn + std::fabs(ruler[i].Len) * (ruler[i].Len < 0 ? big : small); };
    const Double gap = 2.0 / 3.0 * LW;
    auto da = [&](Double r_) { return r_ > 0 ? gap / r_ : 0.0; };
    for (size_t i = 1; i < ruler.size(); ++i) {
        const Double al0 = A(ruler[i - 1].Pos), al1 = A(ruler[i].Pos);
        const Double r0 = rad(i - 1), r1 = rad(i), rm = (r0 + r1) / 2;
        // al0 is the larger angle, so the test asks whether segment and arc overlap. A range from
        // 1 to 4 lights a segment from 1.2 to 0.8 entirely, but not one from 1.0 to 0.6, which
        // merely touches.
        const Cardinal c = (Enabled && al0 > lo && hi > al1) ? Fill : RailDark;
        R->SetFillColor(c);
        R->NewPath();
        MoveTo(al0 - da(rIn), rIn);
        LineTo(al0 - da(r0), r0);
        // Using the mean radius lets one arc join two ends of different height without a step.
        ArcTo(std::fabs(rm), false, true, al1 + da(r1), r1);
        LineTo(al1 + da(rIn), rIn);
        ArcTo(std::fabs(rIn), false, false, al0 - da(rIn), rIn);
        R->ClosePath();
        R->Render(aggRenderFill);
    }
}

void TKnobPainter::Gauge() {
    const Double r = s - TW;
    G = Round(r * K.FGearSize);
    const Double Dz = Double(K.FEndAngle) - K.FStartAngle;
    const bool flat = K.FRailStyle == VWR_FlatGauge;
    // A closed flat dial needs neither a gap nor a gradient, so two discs do the work of the path.
    if (Dz == 0 && flat) {
        Disc(r - 0.20710678118, r + TW + 0.5, RailDark, 1);
        Disc(0, r + 0.5, Rail, 1);
    } else {
        auto railPath = [&] {
            R->NewPath();
            if (Dz == 0) {
                Circle(r);
            } else {
                MoveTo(K.FStartAngle, r);
                // The rail covers the turn without the gap Dz, so it is the longer arc as long as
                // the gap is at most half a turn.
                ArcTo(r, Dz <= Pi, true, K.FEndAngle, r);
                R->LineTo(cx, cy);
                R->ClosePath();
            }
        };
        // Up to a gap of 36 degrees the outline is a full disc behind the rail, which shows
        // through the gap as a dark wedge. A wider gap, such as the default of about 51 degrees,
        // gets an outline that follows it. Both ways leave the rail's path in the renderer for the
        // fill below.
        if (Dz <= 0.6283185307179586) {
            Disc(Dz == 0 ? r - 0.20710678118 : 0, r + TW + 0.5, RailDark, 1);
            railPath();
        } else {
            railPath();
            R->SetLineColor(RailDark);
            R->SetContour(TW, TW + 0.70710678118);
            R->Render(aggRenderStroke);
        }
        R->NoLine();
        if (flat) {
            R->SetFillColor(Rail);
        } else {
            R->RadialGradient(cx, cy + r, 2 * r, 0, 1.5, aggFillPaint);
            D->RendererGradientAlpha(Rail, 0, -12, 0, 1, 1);
        }
        R->Render(aggRenderFill);
        if (K.OnGhostVectorCircle && !Measuring) {
            // Preset to an empty range in the rail colour, for a handler
            // that sets only some of them.
            TColor col = static_cast<TColor>(Rail & 0xFFFFFF);
            Single sa = Single(a), ea = Single(a), aa = Single(a);
            K.OnGhostVectorCircle(&K, col, sa, ea, aa);
            // Equal ends are what the presets hold, so a handler that sets no range draws no ghost
            // arc.
            if (std::isfinite(sa) && std::isfinite(ea) && sa != ea) {
                // A colour with a zero high byte comes out about one eighth opaque, so the rail
                // stays visible under the arc.
                R->SetFillColor(static_cast<Cardinal>(col) | 0x20000000u);
                Pie(sa, ea, r);
                R->Render(aggRenderFill);
            }
        }
    }
    // A disabled knob keeps its value arc at a little over a third of full opacity.
    R->SetFillColor(Enabled ? Fill : WithAlpha(Fill, 0x60));
    Pie(af, at, r);
    R->Render(aggRenderFill);
    // Leaves at least 2 LW of the value arc visible around the gear, however large the gear size
    // is.
    G = std::min(r - 2 * LW, G);
}

void TKnobPainter::RailLine() {
    // One twentieth of the radius, but at least 1 pixel and at most 2 LW: with LW 1, s 10 gives 1
    // and s 100 gives 2.
    const Double w = 0.05 * s < 1 ? 1.0 : Double(Round(std::min(0.05 * s, 2 * LW)));
    const Double r = s - w;
    G = Round(r * K.FGearSize);
    const Double Dz = Double(K.FEndAngle) - K.FStartAngle;
    if (Dz <= 0) {
        Disc(s - w + 0.5, s + 0.5, RailDark, 1);
    } else {
        R->SetLineWidth(w);
        R->SetLineColor(RailDark);
        R->NewPath();
        // A stroke spreads to both sides of its path, so the path runs half a width outside r and
        // the line covers r to s.
        MoveTo(K.FStartAngle, r + w / 2);
        ArcTo(r + w / 2, Dz <= Pi, true, K.FEndAngle, r + w / 2);
        R->Render(aggRenderStroke);
    }
    G = std::min(r - 2 * LW, G);
}

// ---- gear

namespace {
struct TGearShape {
    Double R = 0, outer = 0, d = 0, t = 0, g = 0, h = 0;
};
} // namespace

// Builds the gear outline of one pass; false when there is nothing to draw.
// Fills R and the plain-circle flag through the painter's members.
bool TKnobPainter::GearPath(Int32 Pass, Double ow, Double sh) {
    const Int32 dc = std::clamp(K.FDentCount, 1, 28);
    const Double A0 = a;
    const bool plainTex = K.FGearTexture == VWGT_Plain;
    bool plain = false;
    Double Rg = 0;
    R->NewPath();
    switch (K.FGearStyle) {
    case VWG_Smooth: {
        Double d = K.FDentSize * G;
        Double Rr = Round(G - 2.0 / 3.0 * d) - ow;
        if (Rr <= 0) return false;
        // The radius was rounded from the resting depth, so a rising highlight deepens the waves
        // up to twofold without shifting the radius they are built on. G 18 and dent size 0.1 give
        // d 1.8 and Rr 16 with an outline of 1.
        d *= std::pow(2.0, X);
        const Double outer = Rr + d + std::max(d * K.FPointerDentSize, 0.0) + ow;
        const Int32 n = 2 * dc;
        const Double step = 2 * Pi / n;
        Double gap = K.FDentGap / 4;
        if (Pass == 0) {
            Rr += ow;
            // Widths in pixels are divided by the length of one step at this radius, as gap counts
            // in steps.
            gap += (ow / 4) / (step * Rr);
        } else if (Pass == 1) {
            gap += 0.375 * outer * sh / (step * Rr);
        }
        // How deep the troughs go compared with the crests: a dent gap of 0 gives 0.5, 1 gives
        // 0.25 and -1 gives 1.
        const Double inner = 0.5 * std::pow(2.0, -Double(K.FDentGap));
        auto rad = [&](Int32 k) {
            const Int32 kk = k == n ? 0 : k;
            // Odd points lie on crests, even ones in troughs. Points 0 and 1 enclose the knob's
            // angle and get the extra pointer dent, which makes that wave stand out.
            return ((kk & 1) ? Rr + d : Rr - d * inner) + (kk < 2 ? d * K.FPointerDentSize : 0);
        };
        auto ang = [&](Int32 k) {
            const Int32 kk = k == n ? 0 : k;
            // Without a gap, points 0 and 1 lie half a step either side of A0, so a wave is
            // centred on the pointer; a positive gap widens the crests and narrows the troughs.
            // The closing point repeats point 0 one turn later, as otherwise the last midpoint
            // would land on the far side of the gear.
            return A0 + ((kk & 1) ? (kk + gap - 0.5) : (kk - gap - 0.5)) * step + (k == n ? 2 * Pi : 0);
        };
        MoveTo(ang(0), rad(0));
        for (Int32 k = 1; k <= n; ++k) {
            const Double mid = (ang(k - 1) + ang(k)) / 2;
            R->QuadTo(PX(mid, rad(k)), PY(mid, rad(k)), PX(ang(k), rad(k)), PY(ang(k), rad(k)));
        }
        R->ClosePath();
        Rg = Rr;
        break;
    }
    case VWG_Cog: {
        // Limits the teeth to 0.75 whatever the size setter accepted, because this style cannot
        // have negative depth.
        const Double d = Round(std::clamp(Double(K.FDentSize), 0.0, 0.75) * G / 2);
        Double Rr = Round(G - d) - ow;
        const Double outer = Rr + d + std::max(2 * d * K.FPointerDentSize, 0.0) + ow;
        // The teeth grow around the resting radius: the valleys sink by t and the tips rise by t,
        // so their height is doubled. With Rr 16, d 1 and full highlight the valleys are at 15 and
        // the tips at 17.
        Double t = d * X * X;
        Rr -= t;
        t *= 2;
        if (Rr <= 0) return false;
        // Without a highlight or depth the cog is a smooth disc; the teeth appear as X rises.
        if (t == 0) {
            plain = true;
            Rg = Rr + (Pass == 0 ? ow : 0);
            break;
        }
        // Four corners a tooth: two on the tip and two in the valley.
        const Int32 n = 4 * dc;
        const Double step = 2 * Pi / n;
        Double w = 0;
        if (Pass == 0) {
            Rr += ow;
            w = ow / (step * Rr);
        } else if (Pass == 1 && dc > 1) {
            w = 1.5 * outer * sh / (step * Rr);
        }
        const Double gapv = K.FDentGap;
        const Double m = (gapv - w) / 2;
        auto pt = [&](Int32 k, Double& al, Double& rr) {
            const Int32 kk = k == n ? 0 : k;
            const bool evenPair = ((kk / 2) % 2) == 0;
            Double o1, o2;
            if (gapv < 0) {
                o1 = evenPair ? gapv - w : 0;
                o2 = 0;
            } else {
                o1 = evenPair ? -w : 0;
                o2 = (kk % 2 == 0) ? gapv : 0;
            }
            // Corners 1 and 2 of every four lie on the tip, 0 and 3 in the valley. The first tip
            // is centred on the knob's angle and takes the extra pointer dent. As above, the
            // closing corner carries a full turn.
            rr = ((((kk + 1) / 2) % 2) == 1 ? Rr + t : Rr) + ((kk == 1 || kk == 2) ? t * K.FPointerDentSize : 0);
            al = A0 + (kk - m - 1.5 + o1 + o2) * step + (k == n ? 2 * Pi : 0);
        };
        Double al, rr;
        pt(0, al, rr);
        MoveTo(al, rr);
        for (Int32 k = 1; k <= n; ++k) {
            pt(k, al, rr);
            // Even steps follow a tip or valley at about the gear's own curvature. Odd steps are
            // the flanks, where the added 8t makes the arc almost straight.
            Double arc = rr + (k == 3 ? t * K.FPointerDentSize : 0) + ((k & 1) ? 8 * t : 0);
            // Keeps the arc radius above zero for unusual dent sizes.
            ArcTo(std::max(std::fabs(arc), 0.001), false, false, al, rr);
        }
        R->ClosePath();
        Rg = Rr;
        break;
    }
    case VWG_Dented: {
        const Double d = K.FDentSize * G;
        Double Rr = G - ow;
        const Double outer = Rr + std::max(d * K.FPointerDentSize, 0.0) + ow + LW;
        Double g = (K.FDentGap + 1) * X;
        Rr += X * LW;
        if (Rr <= 0) return false;
        const Int32 n = 2 * dc;
        const Double step = 2 * Pi / n;
        if (Pass == 0) {
            Rr += ow;
            g -= ow / (step * Rr);
        } else if (Pass == 1) {
            g -= outer * sh / (step * Rr);
        }
        const Double t = 2 * d * X;
        // g is the width of a dent in steps. With dent gap 0 and X 0.5, g is 0.5 and h 0.25: the
        // rim arc around the pointer runs from -0.75 to 0.75 steps, the dent from 0.75 to 1.25.
        const Double h = 0.5 - g / 2;
        // At h 0.5 or more the dents have no width left. Written as a negation so that NaN also
        // ends in the plain circle.
        if (!(h < 0.5)) {
            plain = true;
            Rg = Rr;
            break;
        }
        auto rad = [&](Int32 k) { return Rr + ((k < 2 || k == n) ? t * K.FPointerDentSize / 2 : 0); };
        auto ang = [&](Int32 k) {
            const Int32 kk = k == n ? 0 : k;
            return A0 + ((kk & 1) ? (kk + h - 0.5) : (kk - h - 0.5)) * step + (k == n ? 2 * Pi : 0);
        };
        MoveTo(ang(0), rad(0));
        for (Int32 k = 1; k <= n; ++k) {
            if (k & 1) {
                ArcTo(rad(k), false, false, ang(k), rad(k));
            } else {
                const Double mid = (ang(k - 1) + ang(k)) / 2;
                // A quadratic curve comes only halfway to its control point, which is why t is
                // twice the wanted depth: a control point 2dX below the rim gives a dent about dX
                // deep.
                R->QuadTo(PX(mid, Rr - t), PY(mid, Rr - t), PX(ang(k), rad(k)), PY(ang(k), rad(k)));
            }
        }
        R->ClosePath();
        Rg = Rr;
        break;
    }
    default: return false;
    }
    (void)plainTex;
    if (plain) {
        if (Pass == 0) {
            // An outline ring; the body leaves it ow wide.
            Disc(Rg - 0.20710678118, Rg + ow + 0.5, K.FGearOutColor, 1);
            // The ring is already painted, so Gear must not fill anything for this pass.
            return false;
        }
        Circle(Rg);
    }
    if (K.FCapStyle == VWC_GearGlass || K.FCapStyle == VWC_GearOutline) {
        // Gear has to set capR before it calls this. The outline's hole is smaller by ow, which
        // leaves an outline along the inside edge too.
        const Double hole = capR - (Pass == 0 ? ow : 0);
        // A hole wider than the gear would fill a ring around it instead.
        if (hole > 0 && hole < Rg) {
            if (K.FCapStyle == VWC_GearGlass && Pass == 0)
                D->Ring(Single(cx - 0.5), Single(cy - 0.5), 0, Single(hole + 0.70710678118), 0xFF000000u, 1, true);
            Circle(hole, 1);
        }
    }
    // The texture is placed by Rg, which is known only here, so the body is painted before
    // returning.
    if (Pass == 2) GearTexture(Rg);
    return true;
}

void TKnobPainter::GearTexture(Double Rg) {
    const Cardinal Gc = K.FGearColor;
    const Cardinal outL = K.FGearOutLight | 0xFF000000u;
    R->NoLine();
    // Each case only sets the fill paint; the path built by GearPath is still current and gets
    // filled once after the switch.
    switch (K.FGearTexture) {
    case VWGT_Glossy:
        R->CircleGradient(cx, cy - Rg, 1.5 * Rg, 1);
        D->RendererGradientAlpha(Gc, 48, -40, 0, 0, 1);
        break;
    case VWGT_AltGlossy:
        R->CircleGradient(cx, cy - Rg, 2 * Rg, 1);
        D->RendererGradientAlpha(Gc, 48, -40, -0.5f, 1, 1);
        break;
    case VWGT_BrightGlossy: {
        const Double k = Brightness(Gc);
        R->CircleGradient(cx, cy - Rg, 2 * Rg, 1);
        D->RendererGradientAlpha(Gc, Single(48 * k), Single(-40 * k), 0, 1, 1);
        break;
    }
    case VWGT_HardGlossy:
        R->CircleGradient(cx, cy - 1.1 * Rg, Rg, 1);
        D->RendererGradientAlpha(Gc, 72, -48, 0, 0, 1);
        break;
    case VWGT_SmoothGlossy:
        R->RadialGradient(cx, cy - Rg, 2.4 * Rg, 0, 1.3333333333333333, 1);
        D->RendererGradient3(Add(Gc, 80), Add(Gc, -48), Add(outL, 16), 128, 0, 0.4f, 0, 1);
        break;
    case VWGT_MidGlossy: {
        // Falls from 1 at rest to 0 at full highlight, fast at first: X 0.5 gives 0.25. It moves
        // the two gradient parameters in opposite directions.
        const Single j = Single((1 - X) * (1 - X));
        R->LinearGradient(cx, cy - Rg, cx, cy + Rg, 1);
        D->RendererGradient3(Add(Gc, -40), Add(Gc, 40), Add(Gc, -40), 128, j, -j, 1, 1);
        break;
    }
    case VWGT_LinearGlossy:
        R->LinearGradient(cx, cy, cx, cy - Rg, 1);
        D->RendererGradientAlpha(Gc, -40, 48, Single(0.5 - 0.25 * X), 1, 1);
        break;
    case VWGT_UnderColor:
        R->CircleGradient(cx, cy - Rg, 2.6 * Rg, 1);
        D->RendererGradient3(Add(Gc, 64), Add(Gc, -56), outL, 128, 0, 0, 1, 1);
        break;
    case VWGT_Glass:
        R->CircleGradient(cx, cy - Rg, 2.6 * Rg, 1);
        D->RendererGradient3(Add(Gc, 64), WithAlpha(Add(Gc, -56), 0xD0), K.FGearOutLight, 128, 0, 0, 0, 1);
        break;
    case VWGT_Glow: {
        // More of the fill colour near the top: straight up q is -20 and the gear's weight 210 of
        // 256, while at either side q is 0 and the weight 230.
        const Int32 q = Round((std::fabs(a * 2 / Pi - 1) - 1) * 20);
        // Centred on the rim at the knob's angle, so the glow turns with the pointer.
        R->CircleGradient(PX(a, Rg), PY(a, Rg), Rg, 1);
        D->RendererGradient(Blend(Fill, Gc, 230 + q), Add(Gc, -40), 0, 1, 1);
        break;
    }
    case VWGT_Plain: R->SetFillColor(Gc); break;
    case VWGT_BevelledGlossy:
        R->CircleGradient(cx, cy - Rg, 2.6 * Rg, 1);
        D->RendererGradient3(Add(Gc, 72), Add(Gc, -64), outL, 128, 0.2f, -0.2f, 2, 1);
        break;
    }
    R->Render(aggRenderFill);
    if (K.FGearTexture == VWGT_BevelledGlossy) {
        // The clip belongs to the bitmap that later stages draw on, so it is restored even when
        // the intersection was empty.
        const TRect saved = D->GetClipRect();
        const Int32 yEnd = Round(cy - Rg / 2);
        if (D->IntersectClipRect(TRect{-1000000, -1000000, 1000000, yEnd}, 1)) {
            const Double m = std::max(LW / 2, 1.0);
            R->SetContour(m, m);
            // The highlight strokes the path just filled and fades to transparent at yEnd, where
            // the clip ends, so it shows on the upper edge without a visible cut.
            R->LinearGradient(cx, cy - Rg, cx, yEnd, 0);
            const Cardinal h = Add(Gc, 88);
            D->RendererGradient(Opaque(h), WithAlpha(h, 0), -0.7f, 0, 0);
            R->Render(aggRenderStroke);
        }
        D->SetClipRect(saved, 1);
    }
}

void TKnobPainter::Gear() {
    ow2 = std::max(0.9 * LW, 1.4);
    if (K.FGearStyle == VWG_None) {
        const Double c0 = G * K.FCapSize;
        Double lift = -Round(c0 * K.FDentSize);
        // Without a gear, FDentSize moves the cap: a positive one shrinks it under the highlight,
        // a negative one enlarges it. Measuring takes the larger of the full and the present
        // change, so a growing cap has its room from the start.
        lift = Measuring ? std::max(lift, lift * X) : lift * X;
        capR = Round(c0) + lift;
        capR0 = capR;
        ri = capR + 0.125 - LW - 1.0 / 6.0 - ow2 / 2;
        ro = capR + 0.125 + 1.0 / 3.0;
        // The gearless cap gets its outline here; the cap stage draws a separating ring for most
        // styles just when there is a gear.
        if (K.FCapStyle != VWC_Nothing && ro > 0) Disc(std::max(ri, 0.0), ro, K.FGearOutColor, 1);
        onCap = true;
        rInner = 0;
        rBase = ri;
        return;
    }
    const bool plainTex = K.FGearTexture == VWGT_Plain;
    // The plain texture has no outline, and its cap radius is not rounded to whole pixels either.
    const Double ow = plainTex ? 0 : LW;
    Double sh = K.FGearShadowSize / 2;
    if (K.FPressed) sh *= 4.0 / 5.0;
    auto rnd = [&](Double x) { return plainTex ? x : Double(Round(x)); };
    // The cap radius and pointer span, from the body pass's shape.
    Double outer = 0;
    // The radii repeat the formulas in GearPath, so a change to one place has to be made in both.
    // This must also come before the first GearPath call, which reads capR.
    switch (K.FGearStyle) {
    case VWG_Smooth: {
        const Double d0 = K.FDentSize * G;
        const Double Rr = Round(G - 2.0 / 3.0 * d0) - ow;
        // The waves deepen with the highlight: the measured reach takes
        // their deepest form, the shadow their present one.
        const Double d = d0 * (Measuring ? 2.0 : std::pow(2.0, X));
        outer = Rr + d + std::max(d * K.FPointerDentSize, 0.0) + ow;
        // The cap covers four fifths of the body at cap size 1: a body of 16 gives 13.
        capR = rnd(0.8 * Rr * K.FCapSize);
        capR0 = capR;
        rBase = Rr + d0 * std::pow(2.0, X) * (K.FPointerDentSize + 1) / 2 - 1;
        break;
    }
    case VWG_Cog: {
        const Double d = Round(std::clamp(Double(K.FDentSize), 0.0, 0.75) * G / 2);
        Double Rr = Round(G - d) - ow;
        outer = Rr + d + std::max(2 * d * K.FPointerDentSize, 0.0) + ow;
        capR = rnd(Rr * K.FCapSize - d);
        capR0 = capR;
        Double t = d * X * X;
        Rr -= t;
        t *= 2;
        // The cap gives way a little as the teeth sink into the gear, while capR0 keeps the
        // resting size.
        capR -= 0.3 * t;
        rBase = Rr + t * (K.FPointerDentSize + 1);
        break;
    }
    case VWG_Dented: {
        const Double d = K.FDentSize * G;
        Double Rr = G - ow;
        outer = Rr + std::max(d * K.FPointerDentSize, 0.0) + ow + LW;
        capR = rnd((Rr - d) * K.FCapSize);
        capR0 = capR;
        const Double g = (K.FDentGap + 1) * X;
        Rr += X * LW;
        capR -= g * d / 2;
        const Double t = 2 * d * X;
        rBase = Rr + t * K.FPointerDentSize / 2;
        break;
    }
    default: break;
    }
    // Outline, shadow and body are painted in this order, so the body covers the inner parts of
    // the other two.
    if (ow > 0 && !Measuring && GearPath(0, ow, sh)) {
        R->SetFillColor(K.FGearOutColor);
        R->Render(aggRenderFill);
    }
    if (sh > 0 && !Measuring) {
        if (GearPath(1, ow, sh)) {
            // Stretching from the top edge moves the lower edge down by twice outer times sh: with
            // outer 18 and sh 0.05 the shadow shows 1.8 pixels below the gear.
            D->RendererStretchAt(cx, cy - outer, 0.95, 1 + sh, 0, 0);
            R->SetFillColor(0x48000000u);
            R->Render(aggRenderFill);
            D->SyncRenderer();
        }
    }
    if (Measuring) {
        const Double e = outer + Half;
        // Reserves the shadow at its unpressed size, so pressing does not alter the rectangle.
        // With cy 20, outer 18 and shadow size 0.1 the bottom is at 39.8 instead of 38.
        Grow(cx - e, cy - e, cx + e,
             std::max(cy + e, cy - outer + outer * (std::max(Double(K.FGearShadowSize), 0.0) + 2) + Half));
    } else {
        GearPath(2, ow, sh);
    }
    // The pointer starts at the edge of the cap and runs to the rBase found above, unless
    // vwPointerOnCap moves it to span from the centre to ri.
    rInner = capR - LW / 2;
    ro = capR + 0.7916666666666666;
    ri = capR - LW - ow2 / 2 - 1.0 / 24.0;
    onCap = (K.FVectorOptions & vwPointerOnCap) != 0;
    if (onCap) {
        rInner = 0;
        rBase = ri;
    }
}

// ---- cap

void TKnobPainter::Cap() {
    const TVectorWheelCapStyle cs = K.FCapStyle;
    Cardinal capCol = K.FCapColor;
    if (K.FCapPressedColor != clVWNone) capCol = Blend(K.FCapColor, K.FCapPressedColor, Round(256 * X));
    capCol = Opaque(capCol);
    const bool gear = K.FGearStyle != VWG_None;
    // The three left-out styles are shaped from the gear itself and cast no shadow. Requiring capR
    // above LW keeps rho positive.
    if (cs != VWC_GearBumpIn && cs != VWC_GearBumpOut && cs != VWC_GearHole && K.FCapShadowSize > 0 && capR > LW) {
        const Double rho = capR - LW;
        const Double h = rho * (1 + K.FCapShadowSize);
        if (Measuring) {
            K.FOutsideRect.Bottom = std::max(K.FOutsideRect.Bottom, Round(cy + h + Half));
        } else {
            R->SetFillColor(0x48000000u);
            R->NewPath();
            R->MoveTo(cx - rho, cy);
            // The lower half of an ellipse: with capR 16, LW 1 and shadow size 0.2, rho is 15 and
            // h 18, so 3 pixels show below. The upper half would be hidden by the cap.
            R->ArcTo(rho, h, 0, 0, 0, cx + rho, cy);
            R->HLineTo(cx - rho);
            R->ClosePath();
            R->Render(aggRenderFill);
        }
    }
    if (Measuring) {
        const Double e = ro + Half;
        Grow(cx - e, cy - e, cx + e, cy + e);
        return;
    }
    // Tested after measuring, so the reach is reported before a cap without size is skipped.
    if (capR <= 0) return;
    auto sepRing = [&] {
        // Without a gear the ring was already painted by the gear stage, so a second one would
        // darken it.
        if (gear && ri > 0) Disc(ri, ro, 0xFF000000u, 0.6);
    };
    auto circleAA = [&](Double r) {
        // Takes geometry alone; the cases must set the gradients for line and fill, slots 0 and 1,
        // before calling it.
        if (r > 0) D->RendererCircleAA(cx, cy, r, ow2);
    };
    auto additive = [&](auto&& Draw) {
        D->SetPenMode(pmAdd);
        Draw();
        // The pen mode stays with the bitmap, so it must go back to normal before anything else is
        // drawn.
        D->SetPenMode(pmNormal);
    };
    const Double K0 = Brightness(capCol);
    constexpr Cardinal White = 0xFFFFFFFFu;
    R->NoLine();
    switch (cs) {
    case VWC_None:
    case VWC_GearOutline:
        // With no cap edge to respect, the pointer may run slightly past capR.
        if (onCap) rBase = capR + 0.8333333333333334 * LW;
        break;
    case VWC_Nothing: Disc(capR + 0.5 - 1.5 * LW, capR + 0.5, 0xFF000000u, 0.5); break;
    case VWC_SoftBump:
    case VWC_SoftBump2: {
        sepRing();
        const Double r = ri - ow2 / 2;
        R->LinearGradient(cx, cy - capR, cx, cy, 0);
        if (gear) D->RendererGradientAlpha(capCol, 52, -12, 0, 0, 0);
        else D->RendererGradientAlpha(capCol, 60, -8, 0, 0, 0);
        if (cs == VWC_SoftBump) {
            R->CircleGradient(cx, cy - capR, 2 * capR, 1);
            D->RendererGradientAlpha(capCol, 24, -28, 0.05f, 0, 1);
        } else {
            R->RadialGradient(cx, cy + capR, 2 * capR, 0, 1.3333333333333333, 1);
            D->RendererGradientAlpha(capCol, -28, 24, 0.25f, 0, 1);
        }
        circleAA(r);
        break;
    }
    case VWC_SofterBump: {
        sepRing();
        const Double r = ri - ow2 / 2;
        R->RadialGradient(cx, cy - capR, 2 * capR, 0, 2.0, 1);
        D->RendererGradientAlpha(capCol, 12, -20, 0, 1, 1);
        R->LinearGradient(cx, cy - capR, cx, cy, 0);
        D->RendererGradientAlpha(capCol, 48, -32, 0, 0, 0);
        circleAA(r);
        break;
    }
    case VWC_Flat: {
        sepRing();
        const Double r = ri - ow2 / 2;
        R->SetFillColor(capCol);
        R->NewPath();
        // Filled without an edge stroke, so the radius is enlarged to cover the width that the
        // stroke would have.
        if (r + ow2 > 0) Circle(r + ow2, 1);
        R->Render(aggRenderFill);
        break;
    }
    case VWC_GearBumpIn:
    case VWC_GearBumpOut: {
        const Double r = ri + LW - ow2 / 2;
        R->RadialGradient(cx, cy - capR, 2 * capR, 0, 1.3, 1);
        D->RendererGradientAlpha(capCol, 24, -28, 0, 1, 1);
        R->LinearGradient(cx, cy - capR, cx, cy, 0);
        if (cs == VWC_GearBumpIn) D->RendererGradientAlpha(capCol, -12, -16, 1.0f, 0, 0);
        else D->RendererGradientAlpha(capCol, 64, -18, -0.5f, 0, 0);
        circleAA(r);
        break;
    }
    case VWC_GearHole: {
        const Double r = ri - ow2 / 2;
        R->RadialGradient(cx, cy - r, 2 * r, 0, 2.0, 1);
        D->RendererGradientAlpha(capCol, -32, -8, 0, 0, 1);
        R->LinearGradient(cx, cy - capR, cx, cy + capR, 0);
        D->RendererGradientAlpha(capCol, -44, 8, 0, 0, 0);
        circleAA(r);
        break;
    }
    case VWC_GearChrome: {
        sepRing();
        const Double r = ri + ow2 / 2;
        R->CircleGradient(cx, cy - capR, 2 * capR, 1);
        D->RendererGradientAlpha(capCol, 20, -32, 0, 0, 1);
        R->NewPath();
        if (r > 0) Circle(r);
        R->Render(aggRenderFill);
        const Double rho = r + 0.5;
        additive([&] {
            DibArc(0, rho, White, 0.5 + 0.15 * X, 2, 26, 0.4487989544868469, std::min(1.6 / LW, 1.0),
                   0.15 + 0.15 * X, 0);
            Disc(rho - 1.5 * LW, rho + 0.1, White, 0.08 + 0.03 * X);
        });
        break;
    }
    case VWC_Bevelled:
    case VWC_BevelledBelmo: {
        const bool belmo = cs == VWC_BevelledBelmo;
        // The Belmo variant has its dark ring even without a gear; the other leaves that decision
        // to sepRing.
        if (belmo ? ri > 0 : true) belmo ? Disc(ri, ro, 0xFF000000u, 0.6) : sepRing();
        const Double r = ri - ow2 / 2;
        R->LinearGradient(cx, cy - capR, cx, cy + capR, 1);
        if (belmo) D->RendererGradientAlpha(capCol, Single(12 * K0), Single(-56 * K0), -0.5f, 0, 1);
        else D->RendererGradientAlpha(capCol, Single(8 * K0), Single(-16 * K0), -0.5f, 0, 1);
        R->LinearGradient(cx, cy - capR, cx, cy + capR, 0);
        if (belmo) D->RendererGradientAlpha(capCol, Single(20 * K0), Single(-43 * K0), -0.5f, 0, 0);
        else D->RendererGradientAlpha(capCol, Single(44 * K0), Single(-32 * K0), -0.5f, 0, 0);
        circleAA(r);
        const Double u = a * 2 / Pi - 1;
        Double vv = std::fabs(u) - 1;
        // u is 0 with the knob pointing up and 1 or -1 at the sides. Below the sides the change is
        // eased out, so 0.714 becomes 0.918.
        if (vv > 0) vv = 1 - (1 - vv) * (1 - vv);
        // Brightens the facet when it faces up, as if lit from above. With K0 1 the offset is 76
        // at the top, 32 at the sides and -8 at the default start angle.
        const Cardinal f0base = Add(capCol, 32 - Round(vv * K0 * 44));
        const Double rho = capR - LW;
        R->NoLine();
        if (!belmo) {
            const Cardinal f0 = WithAlpha(f0base, 0x60);
            // The gradient's axis turns against the knob at twice its speed: a quarter turn from
            // the top to the left swings it by half a turn.
            const Double ang = Pi / 2 - u * Pi;
            R->LinearGradient(PX(ang, -capR), PY(ang, -capR), PX(ang, capR), PY(ang, capR), 1);
            D->RendererGradient(f0, Add(f0, Round(-96 * K0)), 0, 1, 1);
            if (rho > 0) {
                R->NewPath();
                // An arc of 2.5 radians closed by its chord, which gives the flat facet on the
                // pointer's side.
                MoveTo(a - 1.25, rho);
                ArcTo(rho, false, false, a + 1.25, rho);
                R->ClosePath();
                R->Render(aggRenderFill);
            }
            // The chord lies at cos 1.25, about 0.315 of rho, from the centre, so the pointer
            // starts at the facet's straight edge.
            if (onCap) rInner = 0.31 * (capR - LW);
        } else {
            const Cardinal f0 = Opaque(f0base);
            if (rho > 0) {
                R->RadialGradient(PX(a, capR), PY(a, capR), capR, 0, 1.5, 1);
                D->RendererGradient(f0, Add(f0, Round(-16 * K0)), 0, 1, 1);
                R->NewPath();
                MoveTo(a - 1, 0.8 * rho);
                // Half the chord is 0.8 sin 1, about 0.673 of rho, so a radius of 0.69 is barely
                // enough to span it. The tight arc bulges out to about 0.97 of rho.
                ArcTo(0.69 * rho, false, false, a + 1, 0.8 * rho);
                R->ClosePath();
                R->Render(aggRenderFill);
                const Cardinal c1 = Add(capCol, Round(-8 * K0));
                R->RadialGradient(cx, cy, 0.8 * rho, 0, 1.5, 1);
                D->RendererGradient(c1, Add(c1, Round(6 * K0)), 0, 1, 1);
                R->NewPath();
                MoveTo(a - 1, 0.8 * rho);
                // The long way round between the same two points, so this disc segment and the
                // bulge meet along one chord.
                ArcTo(0.8 * rho, true, true, a + 1, 0.8 * rho);
                R->ClosePath();
                R->Render(aggRenderFill);
            }
            if (onCap) rInner = 0.71 * (capR - LW);
        }
        break;
    }
    case VWC_GearGlow: {
        const Double rho = capR + 0.5, rhoi = rho - 1.5 * LW;
        additive([&] {
            D->Ring(Single(cx - 0.5), Single(cy - 0.5), 0, Single(rhoi + 0.5), White, Single(0.2 + 0.05 * X), true);
        });
        Disc(rhoi, rho, 0xFF000000u, 0.5);
        break;
    }
    case VWC_GearGlass: {
        // Taken from capR0, so the width does not change as the highlight shrinks a geared cap.
        const Double w = 0.05 * capR0 < 1 ? 1.0 : Double(Round(std::min(0.05 * capR0, LW)));
        Double rho = capR - w - 1;
        // A tiny cap has no room for glass inside its edge.
        if (rho <= 0) break;
        const Cardinal hl = Add(capCol, 32);
        R->CircleGradient(cx, cy, 0.9 * rho, 1);
        D->RendererGradient(WithAlpha(Blend(hl, Fill, 128), 0xA0), WithAlpha(hl, 0xC0), 0, 1, 1);
        R->NewPath();
        Circle(rho);
        R->Render(aggRenderFill);
        rho += 0.5;
        additive([&] { DibArc(rho - 1.3 * LW, rho, Fill, 0.6 + 0.1 * X, 5, 4, Pi / 2 - a, 1.0, 0.2, 0.3); });
        const Double q = rho / 2;
        R->SetCompositionMode(aggCompOverlay);
        R->LinearGradient(cx, cy - 1.5 * q, cx, cy - 0.3 * q, 1);
        D->RendererGradient(0x30FFFFFFu, 0x00FFFFFFu, 0.2f, 0, 1);
        R->NewPath();
        // A sheen on the upper half: the ellipse reaches from 1.8q above the centre to 0.2q below
        // it, with q half the glass radius. Its composition mode must be reset afterwards, or the
        // pointer would be drawn with it.
        R->AddEllipse(cx, cy - 0.8 * q, 1.2 * q, q, 0);
        R->Render(aggRenderFill);
        R->SetCompositionMode(aggCompNormal);
        break;
    }
    case VWC_Chrome:
    case VWC_Chrome6: {
        sepRing();
        const Double r = ri - ow2 / 2;
        // VWC_Chrome shades towards the light outline colour, VWC_Chrome6 towards the cap's own.
        const Cardinal b = cs == VWC_Chrome ? K.FGearOutLight : capCol;
        R->LinearGradient(cx, cy - capR, cx, cy, 0);
        D->RendererGradient(Add(capCol, 56), Add(b, -12), 0, 0, 0);
        R->CircleGradient(cx, cy - capR, 2 * capR, 1);
        D->RendererGradient(Add(capCol, 20), Add(b, -32), 0, 0, 1);
        circleAA(r);
        additive([&] { DibArc(0, r + ow2 + 0.5, White, 0.25 + 0.05 * X, 2, 10, 0, 1.0, 0.2, -0.2 * X); });
        break;
    }
    case VWC_Chrome2:
    case VWC_Chrome5: {
        sepRing();
        const Double r = ri + ow2 / 2 + 0.5;
        // A solid disc comes first because the shine is added to or laid over what is there.
        Disc(0, r, capCol, 1);
        const Double t = Round(0.5 + std::max(2 * LW, 0.06 * capR0));
        const Double r2 = r - t;
        if (cs == VWC_Chrome2) {
            additive([&] {
                DibArc(0, r2 + LW, White, 0.2 + 0.04 * X, 3, 5, 0, std::min(1.6 / LW, 1.0), 0.1, 0.2 - 0.2 * X);
                DibArc(r2, r, White, 0.25 + 0.05 * X, 5, 4, 0, 1.0, 0.2, 0.1);
            });
        } else {
            DibArc(0, r2 + LW, Add(capCol, 48), 1.0, 2, 36, 0, 1.0, 0.2, 0.4 * X);
            DibArc(r2, r, Add(capCol, 96 + Round(32 * X)), 0.7, 6, 5, 0, 1.0, 0.2, 0.3);
        }
        // Ends the pointer at the inner edge of the metal rim.
        if (onCap) rBase = r2 - 0.5;
        break;
    }
    case VWC_Chrome3: {
        sepRing();
        Disc(0, ri + 0.5, Add(capCol, -16), 1);
        DibArc(0, ri + ow2 / 2 + 0.5 - 4.0 / 3.0 * LW, Add(K.FGearOutLight, 34 + Round(16 * X)), 1.0, 2, 12,
               Pi / 3 - 0.09 * X, 1.0, 0.2, -0.1 * X);
        R->LinearGradient(cx, cy - capR, cx, cy, 0);
        D->RendererGradientAlpha(capCol, 16, -28, 0, 0, 0);
        R->SetLineWidth(ow2);
        R->NewPath();
        if (ri > 0) Circle(ri);
        // Strokes the edge last with the line gradient set above, covering the border of the disc
        // and the shine.
        R->Render(aggRenderStroke);
        break;
    }
    case VWC_Chrome4: {
        sepRing();
        const Double r = ri - ow2 / 2;
        R->LinearGradient(cx, cy - capR, cx, cy, 0);
        D->RendererGradientAlpha(capCol, 56, -12, 0, 0, 0);
        R->CircleGradient(cx, cy - capR, 2 * capR, 1);
        D->RendererGradientAlpha(capCol, 20, -32, 0, 0, 1);
        circleAA(r);
        additive([&] {
            DibArc(0, r + ow2 + 0.5, White, 0.4 + 0.05 * X, 2, 30, Pi / 4 - 0.09 * X, std::min(1.6 / LW, 1.0), 0.2,
                   -0.1 * X);
        });
        break;
    }
    case VWC_ColorRing: {
        sepRing();
        const Double r = ri + 0.5 + ow2 / 2;
        Disc(0, r - 0.5, Add(capCol, -48), 1);
        DibArc(0, r, Blend(capCol, Fill, Round(64 * X)), 1.0, 2, 12, Pi / 3, 1.0, 0.2, 0);
        // The coloured ring widens with the highlight: with LW 1 from 1.33 to 2.33 pixels, while
        // its mix moves from 64 to 160 of 256 towards the fill. The pointer is cut back to stay
        // inside it.
        const Double r4 = r - LW * (X + 4.0 / 3.0);
        Disc(r4, r, Blend(capCol, Fill, 64 + Round(96 * X)), 1);
        if (onCap) rBase = r4 - 0.5 - LW;
        break;
    }
    case VWC_LEDRing: {
        sepRing();
        const Double r = ri + ow2 / 2 + 0.5;
        Disc(0, r, capCol, 1);
        // The ring glows at two thirds of its strength at rest and fully at X 1.
        const Double al = 2.0 / 3.0 + X / 3;
        const Double r5 = r - 2 * LW;
        additive([&] {
            DibArc(0, r5 + LW, Fill, 0.9 * al, 3, 10, 0, 1.0, 0.2, 0);
            // The angle passed depends on a, so this arc turns with the knob, unlike the inner
            // shine above it.
            DibArc(r5, r, Fill, al, 5, 0, 2 * Pi * 1.05 - a, 1.0, 0.2, 0);
        });
        break;
    }
    }
}

// ---- pointer

void TKnobPainter::Pointer() {
    const TVectorWheelPointerStyle ps = K.FPointerStyle;
    if (ps == VWP_None || Measuring) return;
    // Negated comparisons catch NaN as well as negative radii, which arise when the cap is smaller
    // than its own edge.
    if (!(rInner >= 0) || !(rBase >= 0)) return; // no cap to point on
    const Double pl = std::max(rBase - rInner, 0.0);
    Cardinal capCol = K.FCapColor;
    if (K.FCapPressedColor != clVWNone) capCol = Blend(K.FCapColor, K.FCapPressedColor, Round(256 * X));
    capCol = Opaque(capCol);
    const Cardinal base = onCap ? Opaque(K.FCapColor) : capCol;
    const Double op = Enabled ? 1.0 : 1.0 / 3.0;
    // With this option the lines ignore the value colour and its highlight.
    const Cardinal lineCol = (K.FVectorOptions & vwPointerWithGearColor) ? K.FGearColor : Fill;
    auto glowDot = [&](Double x, Double y, Double outer) {
        if (ps == VWP_GlowDot && Enabled) {
            D->SetPenMode(pmAdd);
            D->Glow(Single(x - 0.5), Single(y - 0.5), 0, Single(outer), Px(Fill), 0.5f, 16);
            D->SetPenMode(pmNormal);
        }
    };
    auto hole = [&](bool OnCap, Cardinal c) {
        Double hr = 0.14 * pl;
        // Grows by up to the square root of 2: a span of 20 gives a hole of 2.8 at rest and about
        // 3.96 at full highlight.
        if (X > 0) hr *= std::pow(2.0, X / 2);
        if (!(hr > 0)) return;
        // On the cap the hole sits near the outer end, in the ring halfway between cap and rim.
        const Double r0 = OnCap ? rInner + 0.925 * std::max(pl - hr, 0.0) : rInner + pl / 2;
        const Double px = PX(a, r0), py = PY(a, r0);
        R->NoLine();
        R->CircleGradient(px, py + hr / 3, 4.0 / 3.0 * hr, 1);
        D->RendererGradientAlpha(c, 16, -32, 0, 1, 1);
        R->FillEllipse(px, py, hr, hr);
    };
    if (onCap) {
        switch (ps) {
        case VWP_Dot:
        case VWP_GlowDot: {
            const Double dr = std::clamp(pl / 16, LW, 3 * LW);
            // Keeps the dot clear of the cap's edge by its own radius and a margin: a span of 40
            // with LW 1 gives radius 2.5 at distance 35.
            const Double rr = 0.975 * pl - 1.5 * LW - dr;
            glowDot(PX(a, rr), PY(a, rr), 4 * dr + 0.5);
            DiscAt(PX(a, rr), PY(a, rr), 0, dr + 0.5, Fill, op);
            break;
        }
        case VWP_ShortLine:
        case VWP_LongLine:
        case VWP_LongestLine: {
            const Double w = std::clamp(0.1 * pl, 0.8333333333333334 * LW, 1.1666666666666667 * LW) + 0.5;
            Double r0 = rInner, r1 = std::max(rBase, rInner);
            if (ps == VWP_ShortLine) {
                const Double L = rBase - rInner;
                // The short line covers the outer part of the span: with L 24 it runs from 8 to
                // 23.
                r0 += L / 3;
                r1 -= L / 24;
            }
            Line(a, r0, r1, w, lineCol, ps == VWP_LongestLine ? 0xFF000000u : 0xFF00FF00u, op);
            break;
        }
        case VWP_BevelledLine: {
            const Double w = 2 * std::clamp(0.1 * pl, 0.8333333333333334 * LW, 1.1666666666666667 * LW);
            // Stops 2.5 LW before the end, so the line stays off the cap's edge.
            const Double r1 = std::max(rBase, rInner) - 2.5 * LW;
            R->SetLineWidth(w);
            R->SetLineCap(aggCapButt);
            R->LinearGradient(PX(a, rInner), PY(a, rInner), PX(a, r1), PY(a, r1), 0);
            D->RendererGradientAlpha(Opaque(K.FCapColor), -64, 4, 1.0f, 0, 0);
            R->StrokeLine(PX(a, rInner), PY(a, rInner), PX(a, r1), PY(a, r1));
            R->SetLineCap(aggCapRound);
            break;
        }
        case VWP_Hole: hole(true, base); break;
        case VWP_LongLineBelmo: {
            // Uses the stored fill colour, so neither the highlight nor a colour set by
            // OnAdjustParams changes this pointer.
            const Cardinal Kc = Opaque(K.FFillColor);
            const Double w = W / 19;
            const Double rb = std::max(rBase, rInner);
            // Three pieces laid end to end: a short shaded start, a plain body and a shaded tip.
            // The start depends on rInner, which the BevelledBelmo cap sets to 0.71 of its radius
            // less LW; butt caps keep the joints from overlapping.
            const Double r0 = 0.5 * rInner, r1 = 0.6 * rInner, r2 = 0.85 * rb, r3 = 0.95 * rb;
            R->SetLineWidth(w);
            R->SetLineCap(aggCapButt);
            R->LinearGradient(PX(a, r0), PY(a, r0), PX(a, r1), PY(a, r1), 0);
            D->RendererGradientAlpha(Kc, 64, 128, 1.0f, 0, 0);
            R->StrokeLine(PX(a, r0), PY(a, r0), PX(a, r1), PY(a, r1));
            R->SetLineColor(Add(Kc, 16));
            R->StrokeLine(PX(a, r1), PY(a, r1), PX(a, r2), PY(a, r2));
            R->LinearGradient(PX(a, r2), PY(a, r2), PX(a, r3), PY(a, r3), 0);
            D->RendererGradientAlpha(Kc, 4, -22, 1.0f, 0, 0);
            R->StrokeLine(PX(a, r2), PY(a, r2), PX(a, r3), PY(a, r3));
            // Back to round caps: the shared bitmap's renderer serves the
            // controls painted next.
            R->SetLineCap(aggCapRound);
            break;
        }
        default: break;
        }
        return;
    }
    // A cap as large as the gear leaves no ring to point on.
    if (!(pl > 0)) return;
    switch (ps) {
    case VWP_Dot:
    case VWP_GlowDot: {
        const Double dr = std::clamp(0.2 * pl, LW, 1.5 * LW) + 0.5;
        // Slightly outside the middle for the smooth gear, whose wave rises towards the pointer's
        // angle.
        const Double rr = rInner + pl * (K.FGearStyle == VWG_Smooth ? 0.6 : 0.5);
        glowDot(PX(a, rr), PY(a, rr), 4 * dr);
        DiscAt(PX(a, rr), PY(a, rr), 0, dr, Fill, op);
        break;
    }
    case VWP_ShortLine:
    case VWP_LongLine:
    case VWP_LongLineBelmo: {
        const Double w = (ps == VWP_LongLineBelmo ? 3 * LW : LW) + 0.5;
        Double r0 = rInner, r1 = std::max(rBase, rInner);
        if (ps == VWP_ShortLine) {
            const Double L = rBase - rInner;
            // In the ring the short line leaves out 35 percent at the cap and a quarter at the
            // rim: with L 20 it covers 7 to 15 from rInner.
            r0 += 0.35 * L;
            r1 -= L / 4;
        }
        Line(a, r0, r1, w, lineCol, 0xFF00FF00u, op);
        break;
    }
    case VWP_Hole: hole(false, capCol); break;
    // VWP_LongestLine and VWP_BevelledLine exist only on the cap and draw nothing in the ring.
    default: break;
    }
}

void TVectorWheel::Paint() {
    TQuickControlCanvasEx* c = Canvas();
    TDIB* d = c ? c->DIB : nullptr;
    // Returns quietly without a canvas, bitmap or renderer; when measuring, this leaves the
    // inherited rectangle as it is.
    if (!d) return;
    IAggRenderer* r = d->Renderer();
    if (!r) return;
    if (!FMeasuring) d->SyncRenderer();
    TKnobPainter P(*this, d, r, FMeasuring);
    P.Frame();
    // A control without width or height has no radius, and the later stages would divide by it or
    // build empty paths.
    if (!(P.s > 0)) return;
    // Starts without a line paint, so a stroke set up by whatever was drawn before does not show
    // on the fills.
    r->NoLine();
    const Int32 state = GetPauseMarkState();
    if (state > 0) P.PauseMarks(state);
    P.Rail_();
    // A knob too small to leave the gear any room shows only its rail.
    if (!(P.G > 0)) return;
    // The order is fixed: Gear leaves the radii that Cap reads, and Cap may still move rInner and
    // rBase before Pointer uses them.
    P.Gear();
    P.Cap();
    P.Pointer();
}
